// What the channel and marquee tests start from: a fresh tile store, the
// layers model and the selections installed, the channels and marquee
// registered, and documents made the main canvas on request.
#pragma once

#include "picture/masks_neighbour.h"
#include "support/tile_store_scratch.h"

#include <gtest/gtest.h>

#include <vector>

#include "fileio/native_content.h"
#include "layers/layers_model.h"
#include "masks/channel_list.h"
#include "masks/channel_services.h"
#include "picture/canvas.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "picture/undo_masks.h"
#include "rip/orvella_rip.h"
#include "selection/selection_state.h"
#include "selection/selections.h"

namespace channels_test {

// Brings up the tile store first, then the layers model, selections and channels on top of it, and
// takes them down in reverse dependency order, so documents never outlive the store. Documents
// made through the helper are kept in one list that teardown disposes, and the latest one made is
// the main canvas. The remaining helpers write mask bytes and channel values or list a document's
// channels.
class ChannelsTest : public ::testing::Test {
protected:
    void SetUp() override {
        mStore.start();
        // Runs only while the slot count is zero, so a later test in the same process skips it
        // once slots exist.
        if (Zantiq::Orvella::RIP::IRIP::FloatCombineSlotCount() == 0) Zantiq::Orvella::RIP::IRIP::InitializeFloatCombine();
        ASSERT_TRUE(Zantiq::Orvella::Layers::composite_init());
        ASSERT_TRUE(Zantiq::Orvella::Selection::selection_init());
        Zantiq::Orvella::Masks::install_channels();
    }
    void TearDown() override {
        // Documents go first, while the services and the store are still up.
        for (Zantiq::Orvella::Picture::canvas* c : mCanvases) Zantiq::Orvella::Picture::dispose_picture(c);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(nullptr);
        Registered<Zantiq::Orvella::Picture::IMasks>::set(nullptr);
        Registered<Zantiq::Orvella::Picture::IChannels>::set(nullptr);
        Registered<Zantiq::Orvella::FileIO::INativeMasks>::set(nullptr);
        Registered<Zantiq::Orvella::Picture::ISelections>::set(nullptr);
        Registered<Zantiq::Orvella::Picture::ILayersModel>::set(nullptr);
        mStore.end();
    }

    // A document with nothing selected, made the main canvas.
    Zantiq::Orvella::Picture::canvas* Document(int height = 40, int width = 60) {
        Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::make_picture(short(height), short(width), TKvoStringUTF8(), 0xFF000000u, false, false);
        EXPECT_NE(c, nullptr);
        mCanvases.push_back(c);
        Zantiq::Orvella::Picture::canvas::SetCanvasMainBuffer(c);
        return c;
    }
    // Writes the selection mask (top byte) of a rectangle.
    static void SetMask(Zantiq::Orvella::Picture::canvas* c, const Rect& r, uint8_t value) {
        // Right and bottom are exclusive: left 2, right 6 writes 4 bytes per row. Right must not
        // be less than left, since the width becomes a size_t.
        std::vector<uint8_t> row(size_t(r.right - r.left), value);
        for (int y = r.top; y < r.bottom; ++y)
            ASSERT_TRUE(Zantiq::Orvella::Selection::put_mask_row(c, y, r.left, int(row.size()), row.data()));
    }
    // Writes one channel value.
    static void SetValue(user_mask* m, int h, int v, uint8_t value) {
        // The value travels in the top byte: 0x80 becomes 0x80000000.
        const uint32_t word = uint32_t(value) << 24;
        ASSERT_TRUE(put_mask_span(m, short(v), short(h), 1, &word, 3));
    }
    static std::vector<mask_entry*> Entries(Zantiq::Orvella::Picture::canvas* c) {
        std::vector<mask_entry*> all;
        // The list is circular and its head is no entry, so an empty list ends at once.
        for (Zantiq::Orvella::Utility::queue* q = c->channels.next; q != &c->channels; q = q->next)
            all.push_back(mask_entry::FromLink(q));
        return all;
    }

    orvella_test::TileStoreScratch mStore;
    // Owned here; a test must not dispose these itself.
    std::vector<Zantiq::Orvella::Picture::canvas*> mCanvases;
};

} // namespace channels_test
