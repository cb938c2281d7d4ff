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
struct CountedEntry : undo_stack_entry {
    explicit CountedEntry(int& freed) : freed(freed) {}
    ~CountedEntry() override { ++freed; }
    int& freed;
};

// Records every alert style shown.
class RecordingAlerts : public Zantiq::Orvella::Framework::IAlertPresenter {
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
class RecordingLayers : public ILayersModel {
public:
    cruiser* duplicate_cruiser(cruiser*, Rect*) override {
        ++duplicates;
        return copy_to_return;
    }
    void RunClear(canvas* c) override { cleared.push_back(c); }
    void RunPrivateChanged(layer* l) override { made_private.push_back(l); }
    void RunCreateRawLayer(canvas*, cruiser* c) override { raw_created.push_back(c); }
    void RecordLayerDeleted(canvas*, cruiser* c) override { deleted.push_back(c); }
    void set_floating_picture(canvas*, cruiser* c, bool, bool) override { floating = c; }
    void DisposeWrapperForCruiser(cruiser* c) override { unwrapped.push_back(c); }

    cruiser* copy_to_return = nullptr;
    int duplicates = 0;
    std::vector<canvas*> cleared;
    std::vector<layer*> made_private;
    std::vector<cruiser*> raw_created;
    std::vector<cruiser*> deleted;
    std::vector<cruiser*> unwrapped;
    cruiser* floating = nullptr;
};

// The document window as the tests watch it.
class RecordingWindows : public IDocumentWindows {
public:
    void set_cursor(int number) override { cursors.push_back(number); }
    Rect getContentFrame(Zantiq::Orvella::Document::DocWindow*) override { return frame; }
    void inval_back(canvas*, cruiser*, Rect* r) override {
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
        Zantiq::Orvella::Framework::AlertPresenterSlot::set(&alerts);
        Registered<ILayersModel>::set(&layers);
        Registered<IDocumentWindows>::set(&windows);
    }

    void TearDown() override {
        canvas::SetCanvasMainBuffer(nullptr);
        Registered<ILayersModel>::set(nullptr);
        Registered<IDocumentWindows>::set(nullptr);
        Zantiq::Orvella::Framework::AlertPresenterSlot::set(nullptr);
        mStore.end();
    }

    void SaveEnv(const char* name, const std::string& value) {
        mEnv.push_back(std::make_unique<orvella_test::ScopedEnv>(name, value));
    }

    // Pixel (column x, row y) of a picture's colour plane.
    static unsigned int PixelAt(picture* p, int x, int y) {
        unsigned int value = 0;
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(p->pixel_db.get(), y, x, 1, &value));
        return value;
    }
    static void SetPixel(picture* p, int x, int y, unsigned int value) {
        ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(p->pixel_db.get(), y, x, 1, &value));
    }

    // Unlinks and disposes of every member of a list, as the layers model
    // does before a document goes.
    static void DisposeMembers(Zantiq::Orvella::Utility::queue* list) {
        while (!emptyqueue(list)) {
            Zantiq::Orvella::Utility::queue* first = list->next;
            remqueue(first);
            dispose_cruiser(cruiser::FromLink(first));
        }
    }

    RecordingAlerts alerts;
    RecordingLayers layers;
    RecordingWindows windows;
    orvella_test::TileStoreScratch mStore;
    std::string mRoot;
    std::vector<std::unique_ptr<orvella_test::ScopedEnv>> mEnv;
};
