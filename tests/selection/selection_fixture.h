// What the selection tests start from: a fresh tile store in a private
// temporary folder, the layers model and the selections installed, the script
// vocabulary with the selection handlers, and a document whose mask is empty.
#pragma once

#include "picture/layers_neighbour.h"
#include "picture/selections_neighbour.h"
#include "support/tile_store_scratch.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "layers/layers_model.h"
#include "picture/canvas.h"
#include "picture/display_scratch.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"
#include "script/playback.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "selection/selection_state.h"
#include "selection/selections.h"
#include "support/session_text.h"

namespace selection_test {

using Recording = orvella_test::RecordingChannel;

// Playback sees the main canvas as the active document, as the document
// windows would show it.
class DocumentHost : public Zantiq::Orvella::Script::IPlaybackHost {
public:
    Zantiq::Orvella::Picture::canvas* ActiveDocument() override { return Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(); }
    bool HasSelection() override { return Zantiq::Orvella::Selection::is_selection(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer()); }
    bool HasFloatingSelection() override {
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
        return c && c->selected_cruiser;
    }
};

class SelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        mStore.start();
        mRoot = mStore.root();
        if (Zantiq::Orvella::RIP::IRIP::FloatCombineSlotCount() == 0) Zantiq::Orvella::RIP::IRIP::InitializeFloatCombine();
        ASSERT_TRUE(Zantiq::Orvella::Layers::composite_init());
        reset_session_channels();
        ASSERT_TRUE(initialize_scripts());
        ASSERT_TRUE(Zantiq::Orvella::Selection::selection_init());
        Zantiq::Orvella::Script::PlaybackHostSlot::set(&mHost);
        Zantiq::Orvella::Selection::Selections::instance().set_antialias(true);
    }

    // Frees every layer of a document, as closing it would.
    static void DisposeLayers(Zantiq::Orvella::Picture::canvas* c) {
        while (!emptyqueue(&c->children)) {
            Zantiq::Orvella::Utility::queue* first = c->children.next;
            remqueue(first);
            dispose_cruiser(Zantiq::Orvella::Picture::cruiser::FromLink(first));
        }
    }
    void TearDown() override {
        kill_all_sessions();
        terminate_script_tables();
        Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
        for (Zantiq::Orvella::Picture::canvas* c : mCanvases) Zantiq::Orvella::Picture::dispose_picture(c);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
        Registered<Zantiq::Orvella::Picture::ISelections>::set(nullptr);
        Registered<Zantiq::Orvella::Picture::ILayersModel>::set(nullptr);
        mStore.end();
    }

    // A document with nothing selected (mask 255), made the main canvas;
    // its colours vary by position so that a change of colour shows.
    Zantiq::Orvella::Picture::canvas* Document(int height = 40, int width = 60) {
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::make_picture(short(height), short(width), TKvoStringUTF8(), 0xFF000000u, false, false);
        EXPECT_NE(c, nullptr);
        mCanvases.push_back(c);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(c);
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) row[size_t(x)] = 0xFF000000u | unsigned(y * 1000 + x);
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(c->pixel_db.get(), y, 0, width, row.data()));
        }
        return c;
    }

    // Every pixel word of a picture, row by row.
    static std::vector<unsigned int> Pixels(Zantiq::Orvella::Picture::picture* p) {
        std::vector<unsigned int> all(size_t(p->height) * size_t(p->width));
        for (int y = 0; y < p->height; ++y)
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(p->pixel_db.get(), y, 0, p->width, &all[size_t(y) * size_t(p->width)]));
        return all;
    }

    // The mask value at a point.
    static int MaskAt(Zantiq::Orvella::Picture::canvas* c, int h, int v) {
        uint8_t value = 0;
        EXPECT_TRUE(Zantiq::Orvella::Selection::get_mask_row(c, v, h, 1, &value));
        return value;
    }

    // The selection flags as one comparable value.
    struct State {
        std::vector<unsigned int> pixels;
        bool active, rectangle, mask, paths;
        Rect rect, bounds;
        bool operator==(const State& o) const {
            return pixels == o.pixels && active == o.active && rectangle == o.rectangle && mask == o.mask &&
                   paths == o.paths && EqualRect(&rect, &o.rect) && EqualRect(&bounds, &o.bounds);
        }
    };
    static State StateOf(Zantiq::Orvella::Picture::canvas* c) {
        return State{Pixels(c), c->frisket_shown, c->selection_visible, c->has_mask_selection,
                     c->has_path_selection, c->selection_rect, c->selection_bounds};
    }
    static bool EqualRect(const Rect* a, const Rect* b) {
        return a->top == b->top && a->left == b->left && a->bottom == b->bottom && a->right == b->right;
    }

    DocumentHost mHost;
    orvella_test::TileStoreScratch mStore;
    std::string mRoot;
    std::vector<Zantiq::Orvella::Picture::canvas*> mCanvases;
};

} // namespace selection_test
