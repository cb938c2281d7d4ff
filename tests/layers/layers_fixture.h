// Shared set-up of the layers model tests: a fresh tile store per test with its
// swap folder in a private temporary folder, the layers model installed, and
// helpers that build small documents of layers, groups and shapes.
#pragma once

#include "picture/layers_neighbour.h"
#include "support/tile_store_scratch.h"

#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <memory>
#include <vector>

#include "layers/layers_model.h"
#include "layers/layer_tree.h"
#include "picture/canvas.h"
#include "picture/display_scratch.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "rip/orvella_rip.h"
#include "rip/tile_manager.h"

class LayersTest : public ::testing::Test {
protected:
    void SetUp() override {
        mStore.start();
        mRoot = mStore.root();
        if (Zantiq::Orvella::RIP::IRIP::FloatCombineSlotCount() == 0) Zantiq::Orvella::RIP::IRIP::InitializeFloatCombine();
        ASSERT_TRUE(Zantiq::Orvella::Layers::composite_init());
        model = Zantiq::Orvella::Layers::installed_model();
        model->composite_start();
    }

    void TearDown() override {
        for (Zantiq::Orvella::Picture::canvas* c : mCanvases) {
            DisposeTree(&c->children);
            Zantiq::Orvella::Picture::dispose_picture(c);
        }
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
        Registered<Zantiq::Orvella::Picture::ILayersModel>::set(nullptr);
        mStore.end();
    }

    // A document of the given size, made the main canvas.
    Zantiq::Orvella::Picture::canvas* Document(int height, int width, unsigned int fill = 0x00FFFFFFu) {
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::make_picture(short(height), short(width), TKvoStringUTF8(), fill, false, false);
        EXPECT_NE(c, nullptr);
        mCanvases.push_back(c);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(c);
        return c;
    }

    // A transparent image layer as large as the main canvas, at the top of a
    // member list, fully opaque in the normal method.
    Zantiq::Orvella::Picture::layer* Layer(Zantiq::Orvella::Picture::cruiser_group* parent, unsigned int fill = 0xFF000000u) {
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
        Zantiq::Orvella::Picture::layer* l = Zantiq::Orvella::Picture::make_picture_scrap(c->height, c->width, fill, false);
        EXPECT_NE(l, nullptr);
        l->kind = Zantiq::Orvella::Picture::kCruiserImage;
        l->opacity = 0xFFFF;
        l->bounds = Rect{0, 0, c->height, c->width};
        append_cruiser(&parent->children, l);
        return l;
    }

    Zantiq::Orvella::Picture::cruiser_group* Group(Zantiq::Orvella::Picture::cruiser_group* parent, bool open = false) {
        Zantiq::Orvella::Picture::cruiser_group* g = Zantiq::Orvella::Layers::make_empty_cruiser_group();
        g->is_open = open;
        append_cruiser(&parent->children, g);
        return g;
    }

    Zantiq::Orvella::Picture::shape* Shape(Zantiq::Orvella::Picture::cruiser_group* parent) {
        auto* s = new Zantiq::Orvella::Picture::shape;
        s->kind = Zantiq::Orvella::Picture::kCruiserShape;
        append_cruiser(&parent->children, s);
        return s;
    }

    // Unlinks and disposes of every member of a list, members first.
    static void DisposeTree(Zantiq::Orvella::Utility::queue* list) {
        while (!emptyqueue(list)) {
            Zantiq::Orvella::Utility::queue* first = list->next;
            Zantiq::Orvella::Picture::cruiser* item = Zantiq::Orvella::Picture::cruiser::FromLink(first);
            if (item->kind == Zantiq::Orvella::Picture::kCruiserGroup || item->kind == Zantiq::Orvella::Picture::kCruiserImage)
                DisposeTree(&static_cast<Zantiq::Orvella::Picture::cruiser_group*>(item)->children);
            remqueue(first);
            dispose_cruiser(item);
        }
    }

    // The pixel of a picture at a canvas point.
    static uint32_t PixelAt(Zantiq::Orvella::Picture::picture* p, int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(p->pixel_db.get(), y - p->v, x - p->h, 1, &v));
        return v;
    }

    static void FillRect(Zantiq::Orvella::Picture::picture* p, Rect r, unsigned int value) {
        std::vector<unsigned int> row(size_t(r.right - r.left), value);
        for (int y = r.top; y < r.bottom; ++y)
            ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(p->pixel_db.get(), y, r.left, r.right - r.left, row.data()));
    }

    Zantiq::Orvella::Layers::LayersModel* model = nullptr;
    orvella_test::TileStoreScratch mStore;
    std::string mRoot;
    std::vector<Zantiq::Orvella::Picture::canvas*> mCanvases;
};
