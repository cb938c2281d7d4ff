// Shared set-up of the sampling tests: a fresh tile store per test with its
// swap folder in a private temporary folder, the layers model installed, and
// small pictures filled word by word.
#pragma once

#include "picture/layers_neighbour.h"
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
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

// Base for tests that need real tiles. Pictures and canvases made through its helpers belong to
// the fixture, so a test must not dispose them itself.
class SamplingTest : public ::testing::Test {
protected:
    // The store starts first because everything made later keeps its tiles there. The assertion
    // stops the set-up before the installed model is used if it could not be set up.
    void SetUp() override {
        mStore.start();
        mRoot = mStore.root();
        // The combine slots outlast a single test, so they are filled only when still empty.
        if (Zantiq::Orvella::RIP::IRIP::FloatCombineSlotCount() == 0) Zantiq::Orvella::RIP::IRIP::InitializeFloatCombine();
        ASSERT_TRUE(Zantiq::Orvella::Layers::composite_init());
        Zantiq::Orvella::Layers::installed_model()->composite_start();
    }

    void TearDown() override {
        // Layers made by Layer are not in this list; the loop over the canvas's children frees
        // them, so none is disposed twice.
        for (Zantiq::Orvella::Picture::picture* p : mPictures) dispose_picture_scrap(p);
        for (Zantiq::Orvella::Picture::canvas* c : mCanvases) {
            // Undo records point at the layers: they go first.
            c->dispose_undo_redo();
            while (!emptyqueue(&c->children)) {
                Zantiq::Orvella::Utility::queue* first = c->children.next;
                // Unlinking before disposal keeps the list head valid, and it is what brings the
                // loop to an end.
                remqueue(first);
                dispose_cruiser(Zantiq::Orvella::Picture::cruiser::FromLink(first));
            }
            Zantiq::Orvella::Picture::dispose_picture(c);
        }
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
        Registered<Zantiq::Orvella::Picture::ILayersModel>::set(nullptr);
        // The store ends last, after all holders of tiles are gone.
        mStore.end();
    }

    // The newest document also becomes the main canvas.
    Zantiq::Orvella::Picture::canvas* Document(int height, int width, unsigned int fill = 0x00FFFFFFu) {
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::make_picture(short(height), short(width), TKvoStringUTF8(), fill, false, false);
        EXPECT_NE(c, nullptr);
        mCanvases.push_back(c);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(c);
        return c;
    }

    // An off-screen picture whose words are given row by row.
    Zantiq::Orvella::Picture::picture* Picture(int height, int width, const std::vector<unsigned int>& words = {}) {
        Zantiq::Orvella::Picture::layer* p = Zantiq::Orvella::Picture::make_picture_scrap(short(height), short(width), 0, false);
        EXPECT_NE(p, nullptr);
        mPictures.push_back(p);
        // With no words the picture keeps its fill of 0; otherwise there must be at least height *
        // width of them.
        for (int y = 0; y < height && !words.empty(); ++y) {
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(p->pixel_db.get(), y, 0, width,
                                            words.data() + size_t(y) * size_t(width)));
        }
        return p;
    }

    // A layer over the whole main canvas, opaque in the normal method.
    Zantiq::Orvella::Picture::layer* Layer(Zantiq::Orvella::Picture::canvas* c, unsigned int fill) {
        Zantiq::Orvella::Picture::layer* l = Zantiq::Orvella::Picture::make_picture_scrap(c->height, c->width, fill, false);
        EXPECT_NE(l, nullptr);
        l->kind = Zantiq::Orvella::Picture::kCruiserImage;
        l->opacity = 0xFFFF;
        l->bounds = Rect{0, 0, c->height, c->width};
        // Appending puts the new layer above the earlier ones and hands it to the canvas.
        append_cruiser(&c->children, l);
        return l;
    }

    // Reads the tile store directly, so a save can be checked without relying on the loads under
    // test. It takes x before y, while the store takes the row first.
    static unsigned int Word(Zantiq::Orvella::Picture::picture* p, int x, int y) {
        unsigned int value = 0;
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(p->pixel_db.get(), y, x, 1, &value));
        return value;
    }

    orvella_test::TileStoreScratch mStore;
    std::string mRoot;
    std::vector<Zantiq::Orvella::Picture::canvas*> mCanvases;
    std::vector<Zantiq::Orvella::Picture::picture*> mPictures;
};
