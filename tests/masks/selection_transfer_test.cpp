// Saving the selection into channels and loading channels, layer masks and
// layer transparency back: the value rules, round trips across tiles, undo,
// layers' own channels, layer masks that do not start at the canvas's corner,
// and what is recorded.
#include "transfer_fixture.h"

#include "picture/tile_store.h"
#include "resources/common_routines.h"
#include "rip/tile.h"

#include <algorithm>

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using namespace transfer_test;
using Masks::mask_operation;

// The rules in terms of amounts (selected amount A of the selection, K of
// the channel), written apart from the code's own form of them.
int Amount(uint8_t s) { return 255 - s; }
int ChannelAmount(uint8_t d, bool represents) { return represents ? 255 - d : d; }
int Product(int a, int b) { return (a * b + 127) / 255; }

TEST(SelectionTransferRules, LoadingAndSavingFollowTheAmountRules) {
    for (bool represents : {false, true})
        for (int s = 0; s < 256; ++s)
            for (int d = 0; d < 256; ++d) {
                const int a = Amount(uint8_t(s)), k = ChannelAmount(uint8_t(d), represents);
                const auto load = [&](mask_operation op) { return Amount(Masks::load_value(op, uint8_t(s), uint8_t(d), represents)); };
                const auto save = [&](mask_operation op) {
                    return ChannelAmount(Masks::save_value(op, uint8_t(d), uint8_t(s), represents), represents);
                };
                ASSERT_EQ(load(Masks::op_replace), k);
                ASSERT_EQ(load(Masks::op_add), std::min(255, a + k)) << s << " " << d << " " << represents;
                ASSERT_EQ(load(Masks::op_subtract), std::max(0, a - k));
                ASSERT_EQ(load(Masks::op_intersect), Product(a, k));
                ASSERT_EQ(save(Masks::op_replace), a);
                ASSERT_EQ(save(Masks::op_subtract), std::max(0, k - a));
                ASSERT_EQ(save(Masks::op_intersect), Product(a, k)) << s << " " << d << " " << represents;
                ASSERT_EQ(save(Masks::op_add), represents ? std::min(255, a + k) : std::max(a, k));
            }
}

TEST(SelectionTransferRules, TheWorkedCases) {
    // Add into a selection-amount channel keeps the larger amount.
    EXPECT_EQ(Masks::save_value(Masks::op_add, 200, 100, false), 200);
    EXPECT_EQ(Masks::save_value(Masks::op_add, 55, 100, true), 0);
    // Intersect rounds: 128 by 128 gives 64.
    EXPECT_EQ(Amount(Masks::load_value(Masks::op_intersect, 127, 128, false)), 64);
    // Add into an empty selection gives 255 - m.
    EXPECT_EQ(Masks::load_value(Masks::op_add, 255, 77, false), 255 - 77);
    // An operation outside 0 to 3 leaves the old value.
    EXPECT_EQ(Masks::load_value(mask_operation(7), 12, 200, false), 12);
    EXPECT_FALSE(Masks::choose_load_proc(4));
    EXPECT_FALSE(Masks::choose_save_proc(-1));
}

class SelectionTransfer : public TransferTest {};

// A document wider than four pixel tiles and taller than one, so pieces fall
// in every column of a mask tile and in two mask tiles across.
TEST_F(SelectionTransfer, ReplaceIntoANewChannelAndBackRestoresTheSelectionExactly) {
    for (bool represents : {false, true}) {
        SCOPED_TRACE(represents);
        Picture::canvas* c = Document(250, 1000);
        Pattern(c, 3);
        const MaskBytes before = Selection(c);
        ASSERT_TRUE(Masks::save_mask_from_selection(c, nullptr, Masks::op_replace, TKvoStringUTF8("Kept")));
        mask_entry* entry = Entries(c).back();
        ASSERT_EQ(entry->type, mask_channel);
        EXPECT_STREQ(entry->name.GetUTF8(), "Kept");
        const MaskBytes saved = Read(entry->mask, c->height, c->width);
        for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(saved[i], 255 - before[i]) << i;
        if (represents) {
            // The flag changes what the values mean, not the round trip.
            entry->mask->represents = true;
            ASSERT_TRUE(Masks::save_mask_from_selection(c, entry, Masks::op_replace, TKvoStringUTF8()));
            EXPECT_TRUE(Read(entry->mask, c->height, c->width) == before);
        }
        Pattern(c, 11);
        ASSERT_TRUE(Masks::load_mask_to_selection(c, entry, Masks::op_replace));
        EXPECT_TRUE(Selection(c) == before);
        EXPECT_TRUE(Zantiq::Orvella::Selection::is_selection(c));
        EXPECT_EQ(c->current_mask, Entries(c).front()) << "the composite is current again";
    }
}

// Each step is one undo entry: undo takes the new channel out and redo puts
// it back; a save into an existing channel and a load both come back.
TEST_F(SelectionTransfer, EveryTransferIsUndone) {
    Picture::canvas* c = Document(40, 60);
    SetMask(c, Rect{5, 5, 20, 30}, 0);
    const MaskBytes selected = Selection(c);
    ASSERT_TRUE(Masks::save_mask_from_selection(c, nullptr, Masks::op_replace, TKvoStringUTF8()));
    ASSERT_EQ(countqueue(&c->user_masks), 1);
    user_mask* channel = user_mask::FromLink(c->user_masks.next);
    Picture::undo(false);
    EXPECT_EQ(countqueue(&c->user_masks), 0);
    Picture::redo();
    ASSERT_EQ(countqueue(&c->user_masks), 1);
    const MaskBytes first = Read(channel, c->height, c->width);

    SetMask(c, Rect{0, 0, 40, 60}, 255);
    SetMask(c, Rect{30, 40, 35, 50}, 0);
    const MaskBytes other = Selection(c);
    ASSERT_TRUE(Masks::save_mask_from_selection(c, EntryOf(c, channel), Masks::op_add, TKvoStringUTF8()));
    const MaskBytes added = Read(channel, c->height, c->width);
    EXPECT_FALSE(added == first);
    EXPECT_EQ(added[size_t(32) * 60 + 45], 255);
    EXPECT_EQ(added[size_t(10) * 60 + 10], 255);
    Picture::undo(false);
    EXPECT_TRUE(Read(channel, c->height, c->width) == first);
    Picture::redo();
    EXPECT_TRUE(Read(channel, c->height, c->width) == added);

    ASSERT_TRUE(Masks::load_mask_to_selection(c, EntryOf(c, channel), Masks::op_subtract));
    // The channel covers all that was selected: nothing stays selected.
    const MaskBytes subtracted = Selection(c);
    EXPECT_TRUE(std::all_of(subtracted.begin(), subtracted.end(), [](uint8_t s) { return s == 255; }));
    Picture::undo(false);
    EXPECT_TRUE(Selection(c) == other);
    EXPECT_TRUE(selected != other);
}

// A channel of a layer takes the layer's transparency, whatever the
// selection; loading it writes the transparency and leaves the selection.
TEST_F(SelectionTransfer, ALayersChannelExchangesValuesWithItsTransparency) {
    Picture::canvas* c = Document(40, 60);
    Picture::layer* l = Layer(c, "Leaf", 4, 6, 12, 20, [](int x, int y) { return (x * 11 + y * 3) % 256; });
    user_mask* channel = new_user_mask(c, l, TKvoStringUTF8("Own"));
    ASSERT_NE(channel, nullptr);
    ResetList();
    mask_entry* entry = EntryOf(c, channel);
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->type, mask_layer_channel);
    Pattern(c, 5);
    const MaskBytes selection = Selection(c);
    ASSERT_TRUE(Masks::save_mask_from_selection(c, entry, Masks::op_replace, TKvoStringUTF8()));
    const MaskBytes values = Read(channel, 12, 20);
    for (int y = 0; y < 12; ++y)
        for (int x = 0; x < 20; ++x) ASSERT_EQ(values[size_t(y) * 20 + x], 255 - (x * 11 + y * 3) % 256);
    EXPECT_TRUE(Selection(c) == selection);
    Picture::undo(false);
    const MaskBytes undone = Read(channel, 12, 20);
    EXPECT_TRUE(std::all_of(undone.begin(), undone.end(), [](uint8_t v) { return v == 0; }));

    Fill(channel, 12, 20, 200);
    ASSERT_TRUE(Masks::load_mask_to_selection(c, entry, Masks::op_replace));
    uint32_t word = 0;
    ASSERT_EQ(l->pixel_db->pb_get(3, 5, 1, &word), RIP::PixelStatus::done);
    EXPECT_EQ(word >> 24, 55u);
    EXPECT_EQ(word & 0xFFFFFFu, 0x204060u) << "the colour stays";
    EXPECT_TRUE(Selection(c) == selection);
}

// A layer mask whose database starts away from the canvas's corner: saving
// writes where loading reads, so the round trip lines up.
TEST_F(SelectionTransfer, ALayerMaskRoundTripLinesUpWhereverTheMaskStarts) {
    const Rect placements[] = {{0, 0, 40, 60}, {7, 9, 40, 60}, {-5, -8, 35, 52}, {10, 20, 30, 45}};
    for (const Rect& full : placements) {
        SCOPED_TRACE(std::to_string(full.top) + "," + std::to_string(full.left));
        Picture::canvas* c = Document(40, 60);
        Picture::layer* l = Layer(c, "Masked", 0, 0, 40, 60, [](int, int) { return 0; });
        layer_mask* m = GiveLayerMask(l, full, 0);
        ResetList();
        mask_entry* entry = EntryOf(c, m);
        ASSERT_NE(entry, nullptr);
        ASSERT_EQ(entry->type, mask_layer_mask);
        Pattern(c, 7);
        const MaskBytes before = Selection(c);
        ASSERT_TRUE(Masks::save_mask_from_selection(c, entry, Masks::op_replace, TKvoStringUTF8()));
        // Value (0, 0) of the mask is the canvas pixel at the placement's corner.
        const MaskBytes values = Read(m, full.bottom - full.top, full.right - full.left);
        for (int y = std::max<int>(full.top, 0); y < std::min<int>(full.bottom, 40); ++y)
            for (int x = std::max<int>(full.left, 0); x < std::min<int>(full.right, 60); ++x)
                ASSERT_EQ(values[size_t(y - full.top) * size_t(full.right - full.left) + size_t(x - full.left)],
                          before[size_t(y) * 60 + size_t(x)])
                    << x << "," << y;
        // Undone, the mask is as it was; redone, as saved.
        Picture::undo(false);
        const MaskBytes undone = Read(m, full.bottom - full.top, full.right - full.left);
        EXPECT_TRUE(std::all_of(undone.begin(), undone.end(), [](uint8_t v) { return v == 0; }));
        Picture::redo();
        EXPECT_TRUE(Read(m, full.bottom - full.top, full.right - full.left) == values);
        Pattern(c, 2);
        // Whatever the operation, a layer mask replaces the selection.
        ASSERT_TRUE(Masks::load_mask_to_selection(c, entry, Masks::op_intersect));
        const MaskBytes after = Selection(c);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                const bool covered = y >= full.top && y < full.bottom && x >= full.left && x < full.right;
                ASSERT_EQ(after[size_t(y) * 60 + size_t(x)], covered ? before[size_t(y) * 60 + size_t(x)] : 255)
                    << x << "," << y;
            }
        EXPECT_TRUE(Masks::layer_mask_to_selection());
        c->set_selected_cruiser(nullptr);
    }
}

// The layer's transparency: outside the layer nothing is covered; a layer
// wholly outside the canvas changes and records nothing.
TEST_F(SelectionTransfer, LoadingALayersTransparency) {
    Picture::canvas* c = Document(40, 60);
    Picture::layer* l = Layer(c, "Disc", 10, 10, 10, 10, [](int x, int) { return x < 5 ? 0 : 255; });
    SetMask(c, Rect{0, 0, 40, 60}, 255);
    SetMask(c, Rect{0, 0, 5, 5}, 0);
    {
        orvella_test::RecordingChannel recording;
        ASSERT_TRUE(Masks::load_layer_to_selection(c, l, Masks::op_add));
        EXPECT_EQ(recording.text(), "load_selection_from_layer op 1\n");
    }
    MaskBytes s = Selection(c);
    EXPECT_EQ(s[size_t(2) * 60 + 2], 0) << "add keeps what was selected outside the layer";
    EXPECT_EQ(s[size_t(12) * 60 + 12], 0);
    EXPECT_EQ(s[size_t(12) * 60 + 17], 255);
    ASSERT_TRUE(Masks::load_layer_to_selection(c, l, Masks::op_replace));
    s = Selection(c);
    EXPECT_EQ(s[size_t(2) * 60 + 2], 255) << "replace: outside the layer is outside the selection";
    EXPECT_EQ(s[size_t(12) * 60 + 12], 0);
    ASSERT_TRUE(Masks::load_layer_to_selection(c, l, Masks::op_intersect));
    EXPECT_TRUE(Selection(c) == s);
    Picture::undo(false);
    Picture::undo(false);
    EXPECT_EQ(Selection(c)[size_t(2) * 60 + 2], 0);

    l->bounds = Rect{100, 100, 110, 110};
    const MaskBytes kept = Selection(c);
    const int entries = UndoCount(c);
    orvella_test::RecordingChannel recording;
    EXPECT_FALSE(Masks::load_layer_to_selection(c, l, Masks::op_replace));
    EXPECT_EQ(recording.text(), "");
    EXPECT_TRUE(Selection(c) == kept);
    EXPECT_EQ(UndoCount(c), entries);
    EXPECT_FALSE(Masks::load_layer_to_selection(c, l, 4));
    EXPECT_FALSE(Masks::load_layer_to_selection(nullptr, l, 0));
}

// What is recorded: the entry's place among its kind; not an entry outside
// the list, nor a save from another canvas.
TEST_F(SelectionTransfer, TransfersAreRecordedByTheEntrysPlaceAmongItsKind) {
    Picture::canvas* c = Document(20, 30);
    ASSERT_TRUE(Masks::save_mask_from_selection(c, nullptr, Masks::op_replace, TKvoStringUTF8()));
    ASSERT_TRUE(Masks::save_mask_from_selection(c, nullptr, Masks::op_replace, TKvoStringUTF8()));
    mask_entry* second = Entries(c).back();
    {
        orvella_test::RecordingChannel recording;
        ASSERT_TRUE(Masks::load_mask_to_selection(c, second, Masks::op_add));
        ASSERT_TRUE(Masks::save_mask_from_selection(c, second, Masks::op_intersect, TKvoStringUTF8()));
        ASSERT_TRUE(Masks::save_mask_from_selection(c, nullptr, Masks::op_intersect, TKvoStringUTF8("Sky")));
        EXPECT_EQ(recording.text(),
                  "load_selection mask_type 2 index 2 op 1\n"
                  "save_selection mask_type 2 index 2 op 3 record_name_code 0\n"
                  "save_selection mask_type 2 index 0 op 3 record_name_code 1 \"Sky\"\n");
    }
    // A channel entry that belongs to no list loads but is not recorded.
    mask_entry transient;
    transient.type = mask_channel;
    transient.mask = second->mask;
    orvella_test::RecordingChannel recording;
    EXPECT_TRUE(Masks::load_mask_to_selection(c, &transient, Masks::op_replace));
    Picture::canvas* other = Picture::make_picture(20, 30, TKvoStringUTF8(), 0xFF000000u, false, false);
    ASSERT_NE(other, nullptr);
    mCanvases.push_back(other);
    EXPECT_FALSE(Masks::save_mask_from_selection(other, nullptr, Masks::op_replace, TKvoStringUTF8()));
    EXPECT_EQ(countqueue(&other->user_masks), 0);
    EXPECT_EQ(recording.text(), "");
}

// A save whose undo was cut short (the user stopped it) leaves the channel
// as it was, keeps no undo entry and clears the stop.
TEST_F(SelectionTransfer, AStoppedUndoSaveLeavesTheChannel) {
    Picture::canvas* c = Document(20, 30);
    user_mask* channel = new_user_mask(c, c, TKvoStringUTF8("Kept"));
    ASSERT_NE(channel, nullptr);
    mask_list_reset();
    Fill(channel, 20, 30, 90);
    SetMask(c, Rect{0, 0, 20, 30}, 0);
    const int entries = UndoCount(c);
    aborted = true;
    orvella_test::RecordingChannel recording;
    EXPECT_FALSE(Masks::save_mask_from_selection(c, EntryOf(c, channel), Masks::op_replace, TKvoStringUTF8()));
    EXPECT_FALSE(aborted);
    EXPECT_EQ(UndoCount(c), entries);
    const MaskBytes values = Read(channel, 20, 30);
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](uint8_t v) { return v == 90; }));
    EXPECT_EQ(recording.text(), "");
}

// A 33rd channel is refused by the channel maker: no undo entry is opened.
TEST_F(SelectionTransfer, AThirtyThirdChannelIsRefused) {
    Picture::canvas* c = Document(8, 8);
    for (int i = 0; i < kMaxUserMasks; ++i) ASSERT_NE(new_user_mask(c, c, TKvoStringUTF8()), nullptr);
    const int entries = UndoCount(c);
    EXPECT_FALSE(Masks::save_mask_from_selection(c, nullptr, Masks::op_replace, TKvoStringUTF8()));
    EXPECT_EQ(UndoCount(c), entries);
    EXPECT_EQ(countqueue(&c->user_masks), kMaxUserMasks);
}

// A channel made for a file's alpha holds the selection, without undo.
TEST_F(SelectionTransfer, AnAlphaChannelFromTheSelection) {
    Picture::canvas* c = Document(20, 30);
    SetMask(c, Rect{2, 3, 10, 12}, 0);
    const int entries = UndoCount(c);
    user_mask* alpha = Masks::create_alpha_from_selection(c);
    ASSERT_NE(alpha, nullptr);
    EXPECT_EQ(UndoCount(c), entries);
    const MaskBytes values = Read(alpha, 20, 30);
    EXPECT_EQ(values[size_t(5) * 30 + 5], 255);
    EXPECT_EQ(values[size_t(15) * 30 + 20], 0);
}

} // namespace

namespace {

class SelectionTransferTiles : public TransferTest {
protected:
    // Loads the channel into the whole selection of `c` with `op` and checks
    // every byte against the value rule, the channel's values as `values`.
    void LoadByTheRule(Picture::canvas* c, user_mask* channel, short op, const MaskBytes& values, int columns) {
        const MaskBytes before = Selection(c);
        ASSERT_TRUE(Masks::choose_load_proc(op));
        const Rect whole{0, 0, int16_t(c->height), int16_t(c->width)};
        ASSERT_TRUE(Masks::load_user_mask(c, channel, &whole));
        const MaskBytes after = Selection(c);
        for (size_t i = 0; i < after.size(); ++i)
            ASSERT_EQ(after[i], Masks::load_value(mask_operation(op), before[i], values[i], channel->represents))
                << i % columns << "," << i / columns;
    }
};

// Loading where whole tiles are of one value (an untouched selection band, an
// untouched channel band, wholly selected or not as the channel's flag reads
// it) gives the per-value rule everywhere, for every operation.
TEST_F(SelectionTransferTiles, ConstantTilesLoadByTheRule) {
    constexpr int kRows = 250, kColumns = 1200;
    for (bool represents : {false, true})
        for (short op = Masks::op_replace; op <= Masks::op_intersect; ++op) {
            SCOPED_TRACE(std::to_string(op) + (represents ? " represents" : ""));
            Picture::canvas* c = Document(kRows, kColumns);
            // The selection patterned in the first row of tiles only.
            std::vector<uint8_t> row(static_cast<size_t>(kColumns));
            for (int y = 0; y < 240; ++y) {
                for (int x = 0; x < kColumns; ++x) row[size_t(x)] = uint8_t((x * 7 + y * 13 + x * y) % 256);
                ASSERT_TRUE(Zantiq::Orvella::Selection::put_mask_row(c, y, 0, kColumns, row.data()));
            }
            user_mask* channel = new_user_mask(c, c, TKvoStringUTF8("Band"));
            ASSERT_NE(channel, nullptr);
            channel->represents = represents;
            // The channel patterned in its first mask tile's columns only.
            for (int y = 0; y < kRows; ++y) {
                for (int x = 0; x < 960; ++x) row[size_t(x)] = uint8_t((x * 5 + y * 3) % 256);
                ASSERT_EQ(channel->database->pb_put_mask_packed(short(y), 0, 960, row.data()), RIP::PixelStatus::done);
            }
            ASSERT_NO_FATAL_FAILURE(LoadByTheRule(c, channel, op, Read(channel, kRows, kColumns), kColumns));
            delete_user_mask(c, channel);
        }
}

// A channel tile of one word whose four values differ (columns alternating
// within each word) is no tile of one value: loading over it gives each
// column's own rule, even where the word's first value alone would leave
// the selection as it is.
TEST_F(SelectionTransferTiles, AConstantWordOfUnequalValuesLoadsEachColumnByItsOwnValue) {
    namespace tile_store = Zantiq::Orvella::Picture::tile_store;
    constexpr int kRows = RIP::kTileSize, kColumns = 4 * RIP::kTileSize;
    for (const uint32_t word : {0xFFFFFF00u, 0x000000FFu, 0x00FF00FFu, 0x00FFFFFFu, 0xFF000000u})
        for (bool represents : {false, true})
            for (short op = Masks::op_replace; op <= Masks::op_intersect; ++op) {
                SCOPED_TRACE(testing::Message() << std::hex << word << std::dec << " op " << op
                                                << (represents ? " represents" : ""));
                Picture::canvas* c = Document(kRows, kColumns);
                Pattern(c, 3);
                user_mask* channel = new_user_mask(c, c, TKvoStringUTF8("Columns"));
                ASSERT_NE(channel, nullptr);
                channel->represents = represents;
                RIP::ITileControl* control = tile_store::tile_control(channel->database.get(), 0, 0);
                ASSERT_NE(control, nullptr);
                ASSERT_EQ(control->Tile(), nullptr) << "an untouched channel tile holds no pixels";
                control->SetConstant(word);
                // Column x holds the word's byte x % 4, as the cell's tile
                // holds it once made.
                MaskBytes values(size_t(kRows) * kColumns);
                for (size_t i = 0; i < values.size(); ++i) values[i] = uint8_t(word >> (8 * (i % kColumns % 4)));
                ASSERT_EQ(channel->database->GetMaskPixel(0, 1) >> 24, values[1]);
                ASSERT_NO_FATAL_FAILURE(LoadByTheRule(c, channel, op, values, kColumns));
                delete_user_mask(c, channel);
            }
}

} // namespace
