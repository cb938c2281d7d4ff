// Set-up shared by the wet-media tests: a fresh tile store, a document made
// current, the area's registrations, a watercolour layer in the document with
// a painting step open for it, and helpers that put water and dye into the
// layer and read its planes back.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "support/alert_recorder.h"
#include "support/current_brush.h"
#include "support/tile_store_scratch.h"
#include "wet/lattice_engine.h"
#include "wet/lattice_tiles.h"
#include "wet/water_color_layer.h"
#include "wet/wet_services.h"

// The bits of a float as a plane stores them.
inline uint32_t float_bits(float f) {
    uint32_t b;
    std::memcpy(&b, &f, 4);
    return b;
}

// Pins the brush settings and engine tables the lattice passes read that a
// repeat case does not vary (the pinned hashes rest on them).
inline void pin_lattice_settings(LBM_Watercolor* e, Zantiq::Orvella::BrushDef::BrushDefinition& b, float evaporation) {
    b.relaxation = 0.25f;
    b.evaporation = evaporation;
    b.viscosity = 0.1f;
    b.fixture_rate = 0.5f;
    b.paper_roughness = 0.5f;
    b.diffuse_direction = 4.712389f;
    e->BuildGrainLUT(0.5f);
    e->BuildFlowLUT();
    e->BuildViscosityLUT(0.18f);
    e->BuildAbsorptionLUT(0.25f);
    e->BuildPigmentWeightLUT(0.95f);
    e->BuildPickupLUT(0.1f);
    e->m_WindAngle = b.diffuse_direction;
    e->ComputeWindVectors(active_brush().bdef);
}

class WetTest : public ::testing::Test {
protected:
    void SetUp() override {
        mStore.start();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&mAlerts);
        Zantiq::Orvella::Wet::wet_init();
        mSavedBrush = active_brush().bdef;
        LatticeBrush();
        ResetEngine();
    }
    void TearDown() override {
        DisposeDocument();
        active_brush().bdef = mSavedBrush;
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
        mStore.end();
    }

    // The engine and the document go, so that a test can paint again on a
    // fresh document.
    void DisposeDocument() {
        ResetEngine();
        if (mCanvas == nullptr) return;
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
        DisposeMembers(&mCanvas->children);
        Zantiq::Orvella::Picture::dispose_picture(mCanvas);
        mCanvas = nullptr;
    }

    // The engine forgets its databases and layer between tests (the tile
    // store they lived in goes).
    static void ResetEngine() {
        LBM_Watercolor* e = LBM_Watercolor::instance();
        e->DisposeDatabases();
        e->m_Layer = nullptr;
        e->m_IsDry = true;
        e->m_IsOil = false;
        e->m_OilOwner = nullptr;
        e->m_WetData.ResetGlobalSpans();
        e->m_WetData.ResetWetTileFlags();
        e->m_WetData.ResetTouchedTileFlags();
    }

    // The current brush paints lattice watercolour (build-up method) and
    // flows one pass a tick.
    static void LatticeBrush() {
        Zantiq::Orvella::BrushDef::BrushDefinition& b = active_brush().bdef;
        b.dab_type = 0;
        b.pen_type = 25;
        b.diffuse_accurate = 1;
        b.delayed_diffuse = 0;
        b.animation_step = 1.0f;
    }

    Zantiq::Orvella::Picture::canvas* Document(int height, int width) {
        mCanvas = Zantiq::Orvella::Picture::make_picture(short(height), short(width), TKvoStringUTF8(), 0x00FFFFFFu, false, false);
        EXPECT_NE(mCanvas, nullptr);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(mCanvas);
        return mCanvas;
    }

    // A watercolour layer over the whole document, current, with a painting
    // step open for it (as a stroke opens one).
    water_color_layer* Layer(int height, int width) {
        Zantiq::Orvella::Picture::canvas* c = Document(height, width);
        return Place(c, water_color_layer::Create(c, nullptr));
    }
    // A made layer placed in the document as Layer places it.
    water_color_layer* Place(Zantiq::Orvella::Picture::canvas* c, water_color_layer* l) {
        EXPECT_NE(l, nullptr);
        if (l == nullptr) return nullptr;
        append_cruiser(&c->children, l);
        c->selected_cruiser = l;
        EXPECT_TRUE(init_floating_undo(c, l, false, 1, nullptr, true));
        return l;
    }

    // Water `amount` and dye `densities` over a rectangle of the layer, as a
    // brush leaves them; the layer becomes wet there.
    static void Wet(water_color_layer* l, Rect r, float amount, uint32_t densities) {
        std::vector<uint32_t> water(size_t(r.right - r.left)), dye(size_t(r.right - r.left), densities);
        uint32_t bits;
        std::memcpy(&bits, &amount, 4);
        std::fill(water.begin(), water.end(), bits);
        // The brush saves the tiles it paints into the layer's step first.
        const lattice_saved saved = lattice_saved_of(lattice_undo_entry(l));
        for (int row = r.top / Zantiq::Orvella::RIP::kTileSize; row <= (r.bottom - 1) / Zantiq::Orvella::RIP::kTileSize; ++row)
            for (int col = r.left / Zantiq::Orvella::RIP::kTileSize; col <= (r.right - 1) / Zantiq::Orvella::RIP::kTileSize; ++col)
                for (auto [db, copy] : {std::pair{l->water(), saved.water}, std::pair{l->sus_dye(), saved.sus_dye},
                                        std::pair{l->image(), saved.image}})
                    if (copy) ASSERT_EQ(Zantiq::Orvella::Picture::touch_tile(db, short(col), short(row), true, copy), 0);
        for (int y = r.top; y < r.bottom; ++y) {
            ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(l->water(), y, r.left, r.right - r.left, water.data()));
            ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(l->sus_dye(), y, r.left, r.right - r.left, dye.data()));
        }
        l->dry = 0;
        const bool empty = l->wet_rect.right <= l->wet_rect.left;
        l->wet_rect = empty ? r
                            : Rect{std::min(l->wet_rect.top, r.top), std::min(l->wet_rect.left, r.left),
                                   std::max(l->wet_rect.bottom, r.bottom), std::max(l->wet_rect.right, r.right)};
    }

    static std::vector<uint32_t> Plane(Zantiq::Orvella::RIP::IPictureDatabase* db, int height, int width) {
        std::vector<uint32_t> words(size_t(height) * size_t(width));
        for (int y = 0; y < height; ++y)
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(db, y, 0, width, words.data() + size_t(y) * size_t(width)));
        return words;
    }

    // Ticks until the layer is dry (at most `limit`); the number run.
    static int FlowUntilDry(water_color_layer* l, int limit) {
        int ticks = 0;
        while (!l->dry && ticks < limit) {
            Rect changed{0, 0, 0, 0};
            l->suspension_loop(active_brush().bdef, &changed, true);
            l->draw_R(active_brush().bdef, &changed, true);
            ++ticks;
        }
        return ticks;
    }

    static void DisposeMembers(Zantiq::Orvella::Utility::queue* list) {
        while (!emptyqueue(list)) {
            Zantiq::Orvella::Utility::queue* first = list->next;
            remqueue(first);
            dispose_cruiser(Zantiq::Orvella::Picture::cruiser::FromLink(first));
        }
    }

    orvella_test::TileStoreScratch mStore;
    orvella_test::RecordingAlertPresenter mAlerts;
    Zantiq::Orvella::Picture::canvas* mCanvas = nullptr;
    Zantiq::Orvella::BrushDef::BrushDefinition mSavedBrush;
};
