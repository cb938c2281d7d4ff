// Set-up shared by the undo tests: a document made current, helpers that read
// a whole picture as row hashes, and stand-ins that count what undo asks of
// the tools, the recorder and the thumbnails.
#pragma once

#include <cstdint>
#include <vector>

#include "picture/picture_create.h"
#include "picture/picture_fill.h"
#include "picture/undo.h"
#include "picture/undo_neighbour.h"
#include "picture_fixture.h"
#include "rip/orvella_rip.h"
#include "rip/tile_store_probe.h"

class RecordingUndoServices : public Zantiq::Orvella::Picture::IUndoServices {
public:
    bool AcceptStateChange(int state) override {
        states.push_back(state);
        return accept;
    }
    void rec_token(int token) override { tokens.push_back(token); }
    void thumbnails_dirty(Zantiq::Orvella::Picture::canvas*) override { ++thumbnails; }
    bool accept = true;
    std::vector<int> states;
    std::vector<int> tokens;
    int thumbnails = 0;
};

class UndoTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        Registered<Zantiq::Orvella::Picture::IUndoServices>::set(&services);
        mLevels = Zantiq::Orvella::Picture::max_undo_vector[0];
    }
    void TearDown() override {
        for (Zantiq::Orvella::Picture::canvas* c : mCanvases) {
            if (Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer() == c) Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
            DisposeMembers(&c->children);
            Zantiq::Orvella::Picture::dispose_picture(c);
        }
        Zantiq::Orvella::Picture::max_undo_vector[0] = mLevels;
        Registered<Zantiq::Orvella::Picture::IUndoServices>::set(nullptr);
        PictureTest::TearDown();
    }

    // A fresh tile store with the smallest budget (16 MiB of tiles), so that
    // large pictures go to the swap file. Call before making pictures. One
    // percent of a large machine's memory is more than that, so the budget
    // is set to the floor whatever the machine.
    static void TightBudget() {
        Zantiq::Orvella::RIP::ITileManager::finalize();
        Zantiq::Orvella::RIP::IRIP::SetPhysicalMemoryUsage(1);
        Zantiq::Orvella::RIP::TileStoreProbe(Zantiq::Orvella::RIP::IRIP::GetTileManager()).SetMaxTiles(Zantiq::Orvella::RIP::ComputeMaxTiles(0, 1));
        ASSERT_LT(Zantiq::Orvella::RIP::IRIP::GetTotalMemForApp(), 40ull << 20);
    }

    // A document of the given size, made current.
    Zantiq::Orvella::Picture::canvas* Document(int height, int width, unsigned int fill = 0x00FFFFFFu) {
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::make_picture(short(height), short(width), TKvoStringUTF8(), fill, false, false);
        EXPECT_NE(c, nullptr);
        mCanvases.push_back(c);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(c);
        return c;
    }

    // One hash per row of a picture's colour plane: every pixel counts.
    static std::vector<uint64_t> Rows(Zantiq::Orvella::Picture::picture* p) {
        std::vector<uint64_t> hashes(size_t(p->height));
        std::vector<unsigned int> row(size_t(p->width));
        for (int y = 0; y < p->height; ++y) {
            EXPECT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(p->pixel_db.get(), y, 0, p->width, row.data()));
            // Indexed through a plain pointer up to a plain bound: the
            // unoptimised test build would otherwise spend its time in
            // iterator and size calls.
            uint64_t h = 1469598103934665603ull;
            const unsigned int* words = row.data();
            const size_t width = row.size();
            for (size_t x = 0; x < width; ++x) h = (h ^ words[x]) * 1099511628211ull;
            hashes[size_t(y)] = h;
        }
        return hashes;
    }

    // Writes a pattern over a rectangle, row by row.
    static void Paint(Zantiq::Orvella::Picture::picture* p, Rect r, unsigned int seed) {
        std::vector<unsigned int> row(size_t(r.right - r.left));
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x)
                row[size_t(x - r.left)] = (seed * 2654435761u) ^ unsigned(x * 7 + y * 131);
            ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::put_row(p->pixel_db.get(), y, r.left, r.right - r.left,
                                            row.data()));
        }
    }

    static int Count(Zantiq::Orvella::Utility::queue* q) {
        std::lock_guard<std::recursive_mutex> hold(Zantiq::Orvella::Picture::undo_queue_mutex());
        return countqueue(q);
    }

    RecordingUndoServices services;
    std::vector<Zantiq::Orvella::Picture::canvas*> mCanvases;
    int16_t mLevels = 5;
};
