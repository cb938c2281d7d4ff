// Shared set-up of the picture model tests: a fresh tile store per test with
// its swap folder in a private temporary folder, alerts recorded instead of
// shown, and recording stand-ins for the neighbours that tests look at.
#pragma once

#include "support/tile_store_scratch.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <memory>
#include <vector>

#include "picture/canvas.h"
#include "picture/display_scratch.h"
#include "picture/document_windows_neighbour.h"
#include "picture/layers_neighbour.h"
#include "picture/tile_store.h"
#include "resources/alerts.h"
#include "rip/tile_manager.h"

// An undo entry that counts how many of its kind were freed.
struct CountedEntry : Zantiq::Orvella::Picture::undo_stack_entry {
    explicit CountedEntry(int& freed) : freed(freed) {}
    ~CountedEntry() override { ++freed; }
    int& freed;
};

// Records every alert style shown.
class RecordingAlerts : public Zantiq::Orvella::Resources::IAlertPresenter {
public:
    signed char showMessage(const std::wstring&, int style) override {
        styles.push_back(style);
        return 1;
    }
    signed char showKeyedMessage(const std::string&, int style, const std::string&,
                                 const std::string&, const std::string&) override {
        styles.push_back(style);
        return 1;
    }
    std::vector<int> styles;
};

// The layers model as the tests watch it.
class RecordingLayers : public Zantiq::Orvella::Picture::ILayersModel {
public:
    Zantiq::Orvella::Picture::cruiser* duplicate_cruiser(Zantiq::Orvella::Picture::cruiser*, Rect*) override {
        ++duplicates;
        return copy_to_return;
    }
    void RunClear(Zantiq::Orvella::Picture::canvas* c) override { cleared.push_back(c); }
    void RunPrivateChanged(Zantiq::Orvella::Picture::layer* l) override { made_private.push_back(l); }
    void RunCreateRawLayer(Zantiq::Orvella::Picture::canvas*, Zantiq::Orvella::Picture::cruiser* c) override { raw_created.push_back(c); }
    void RecordLayerDeleted(Zantiq::Orvella::Picture::canvas*, Zantiq::Orvella::Picture::cruiser* c) override { deleted.push_back(c); }
    void set_floating_picture(Zantiq::Orvella::Picture::canvas*, Zantiq::Orvella::Picture::cruiser* c, bool, bool) override { floating = c; }
    void DisposeWrapperForCruiser(Zantiq::Orvella::Picture::cruiser* c) override { unwrapped.push_back(c); }

    Zantiq::Orvella::Picture::cruiser* copy_to_return = nullptr;
    int duplicates = 0;
    std::vector<Zantiq::Orvella::Picture::canvas*> cleared;
    std::vector<Zantiq::Orvella::Picture::layer*> made_private;
    std::vector<Zantiq::Orvella::Picture::cruiser*> raw_created;
    std::vector<Zantiq::Orvella::Picture::cruiser*> deleted;
    std::vector<Zantiq::Orvella::Picture::cruiser*> unwrapped;
    Zantiq::Orvella::Picture::cruiser* floating = nullptr;
};

// The document window as the tests watch it.
class RecordingWindows : public Zantiq::Orvella::Picture::IDocumentWindows {
public:
    void set_cursor(int number) override { cursors.push_back(number); }
    Rect getContentFrame(Zantiq::Orvella::Document::DocWindow*) override { return frame; }
    void inval_back(Zantiq::Orvella::Picture::canvas*, Zantiq::Orvella::Picture::cruiser*, Rect* r) override {
        invalidated.push_back(r ? *r : Rect{0, 0, 0, 0});
    }
    std::vector<int> cursors;
    std::vector<Rect> invalidated;
    Rect frame = {0, 0, 0, 0};
};

class PictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        mStore.start();
        mRoot = mStore.root();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        Registered<Zantiq::Orvella::Picture::ILayersModel>::set(&layers);
        Registered<Zantiq::Orvella::Picture::IDocumentWindows>::set(&windows);
    }

    void TearDown() override {
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
        Registered<Zantiq::Orvella::Picture::ILayersModel>::set(nullptr);
        Registered<Zantiq::Orvella::Picture::IDocumentWindows>::set(nullptr);
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        mStore.end();
    }

    void SaveEnv(const char* name, const std::string& value) {
        mEnv.push_back(std::make_unique<orvella_test::ScopedEnv>(name, value));
    }

    // Pixel (column x, row y) of a picture's colour plane.
    static unsigned int PixelAt(Zantiq::Orvella::Picture::picture* p, int x, int y) {
        unsigned int value = 0;
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(p->pixel_db.get(), y, x, 1, &value));
        return value;
    }
    static void SetPixel(Zantiq::Orvella::Picture::picture* p, int x, int y, unsigned int value) {
        ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(p->pixel_db.get(), y, x, 1, &value));
    }

    // Unlinks and disposes of every member of a list, as the layers model
    // does before a document goes.
    static void DisposeMembers(Zantiq::Orvella::Utility::queue* list) {
        while (!emptyqueue(list)) {
            Zantiq::Orvella::Utility::queue* first = list->next;
            remqueue(first);
            dispose_cruiser(Zantiq::Orvella::Picture::cruiser::FromLink(first));
        }
    }

    RecordingAlerts alerts;
    RecordingLayers layers;
    RecordingWindows windows;
    orvella_test::TileStoreScratch mStore;
    std::string mRoot;
    std::vector<std::unique_ptr<orvella_test::ScopedEnv>> mEnv;
};
