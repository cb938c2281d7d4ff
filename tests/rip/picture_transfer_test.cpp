// Tests of the tile-to-view procedures: the traversal of the area at a reduction, the colour rule
// of each procedure (transfer tables, selection tints, tracing blends, mask views) and the
// transfer tables, which show the pixels unchanged until other tables are loaded.
#include "rip/orvella_rip.h"
#include "rip/picture_database.h"
#include "rip/tile_manager.h"
#include "rip/picture_transfer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace RIP = Zantiq::Orvella::RIP;

namespace {

// A tile of its own buffer, not lent by the tile manager.
std::unique_ptr<RIP::ITile> MakeTile(unsigned int fill = 0) {
    void* memory = nullptr;
    if (posix_memalign(&memory, 4096, RIP::kTileBytes) != 0) return nullptr;
    char* buffer = static_cast<char*>(memory);
    auto tile = std::make_unique<RIP::ITile>(buffer);
    for (int i = 0; i < RIP::kTileWords; ++i) tile->Data()[i] = fill;
    return tile;
}

constexpr unsigned int kUntouched = 0xDEADBEEF;

class TileToViewTest : public ::testing::Test {
protected:
    TileToViewTest() {
        for (auto& tile : tiles) tile = MakeTile();
    }

    // Runs one procedure on the word at tile position 0 of each tile; returns the view pixel.
    unsigned int One(RIP::TileToViewProc proc, std::vector<unsigned int> words) {
        for (size_t k = 0; k < words.size(); ++k) tiles[k]->Data()[0] = words[k];
        Rect area{0, 0, 1, 1};
        unsigned int view[2] = {kUntouched, kUntouched};
        proc(tiles[0].get(), tiles[1].get(), tiles[2].get(), tiles[3].get(), tiles[4].get(), view,
             RIP::kTileSize, 1, 1, &area);
        EXPECT_EQ(view[1], kUntouched);
        return view[0];
    }

    std::unique_ptr<RIP::ITile> tiles[5];
};

TEST_F(TileToViewTest, TraversalOfTheAreaAtAReduction) {
    // Tile word (y, x) holds y << 8 | x so that each view pixel shows where it was read.
    for (int y = 0; y < RIP::kTileSize; ++y)
        for (int x = 0; x < RIP::kTileSize; ++x)
            tiles[0]->Data()[y * RIP::kTileSize + x] = unsigned(y << 8 | x);

    struct Case {
        Rect area;
        short reduction, tileStep;
        int rows, cols; // drawn
    };
    const Case cases[] = {
        {{30, 60, 70, 100}, 3, 3 * RIP::kTileSize, 13, 13}, // 40 by 40 at 3: 13 by 13
        {{0, 0, 240, 240}, 1, RIP::kTileSize, 240, 240},   // the whole tile
        {{5, 7, 9, 8}, 1, RIP::kTileSize, 4, 1},
        {{0, 0, 240, 240}, 16, 16 * RIP::kTileSize, 15, 15},
        {{10, 10, 10, 50}, 1, RIP::kTileSize, 0, 40},       // top = bottom: nothing
        {{10, 10, 50, 10}, 1, RIP::kTileSize, 40, 0},       // left = right: nothing
        {{0, 0, 240, 3}, 4, 4 * RIP::kTileSize, 60, 0},     // reduction wider than the area
        {{0, 0, 240, 240}, 0, RIP::kTileSize, 0, 0},        // no reduction: nothing, no division
    };
    const short stride = 256;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.area.top << "," << c.area.left << " r" << c.reduction);
        std::vector<unsigned int> view(size_t(stride) * 241, kUntouched);
        tile_to_view_transfer(tiles[0].get(), nullptr, nullptr, nullptr, nullptr, view.data(),
                              c.tileStep, stride, c.reduction, const_cast<Rect*>(&c.area));
        const int r = c.reduction > 0 ? c.reduction : 1;
        const int origin = c.area.left / r + (c.area.top / r) * stride;
        int written = 0;
        for (int at = 0; at < int(view.size()); ++at) {
            if (view[size_t(at)] == kUntouched) continue;
            ++written;
            int i = (at - origin) / stride, j = (at - origin) % stride;
            ASSERT_GE(at, origin);
            ASSERT_LT(i, c.rows);
            ASSERT_LT(j, c.cols);
            // Row top + i * r, column left + j * r; the top byte is cleared.
            EXPECT_EQ(view[size_t(at)], unsigned((c.area.top + i * r) << 8 | (c.area.left + j * r)));
        }
        EXPECT_EQ(written, c.rows > 0 && c.cols > 0 ? c.rows * c.cols : 0);
    }
}

TEST_F(TileToViewTest, TransferShowsThePixelsWithoutSetUp) {
    // No set-up and no tables loaded: the colour comes through, the top byte is cleared.
    EXPECT_EQ(One(RIP::tile_to_view_transfer, {0x80123456}), 0x00123456u);
    EXPECT_EQ(One(RIP::tile_to_view_mask_transfer, {0x80123456}), 0x00808080u);
    EXPECT_EQ(One(RIP::tile_to_view_btransfer_frisket_inverted, {0x00ABCDEF}), 0x00ABCDEFu);
    ASSERT_TRUE(RIP::RIP_setup_transfer_tables());
    EXPECT_EQ(One(RIP::tile_to_view_transfer, {0xFFFFFFFF}), 0x00FFFFFFu);
}

TEST_F(TileToViewTest, EachProcedureRule) {
    struct Case {
        const char* name;
        RIP::TileToViewProc proc;
        std::vector<unsigned int> words; // picture tile first
        unsigned int expected;
    };
    // mix(o, RED, w) by hand: channel + (((target - channel) * (w >> 1) + 0x3FFF) >> 15).
    const Case cases[] = {
        {"transfer", RIP::tile_to_view_transfer, {0x7F102030}, 0x00102030},
        // Opaque tint: m = 0 is red, m = 255 keeps the word (top byte too).
        {"frisket m0", RIP::tile_to_view_frisket, {0x00123456}, 0x00FF0000},
        {"frisket m255", RIP::tile_to_view_frisket, {0xFF123456}, 0xFF123456},
        // m = 128 over black: w = 0xFFFF - 257 * 128 = 32639, red (255 * 16319 + 16383) >> 15.
        {"frisket m128", RIP::tile_to_view_frisket, {0x80000000}, 0x007F0000},
        {"tfrisket m0 black", RIP::tile_to_view_tfrisket, {0x00000000}, 0x007F0000},
        {"tfrisket m255", RIP::tile_to_view_tfrisket, {0xFF00FF00}, 0xFF00FF00},
        // m = 1: w = 32766, g = 16383: red (255 * 16383 + 16383) >> 15 = 127.
        {"tfrisket m1", RIP::tile_to_view_tfrisket, {0x01000000}, 0x007F0000},
        // m = 254 over white: w = 129, g = 64: green 255 + ((-255 * 64 + 16383) >> 15) = 255.
        {"tfrisket m254", RIP::tile_to_view_tfrisket, {0xFEFFFFFF}, 0x00FFFFFF},
        {"frisket_inverted m0", RIP::tile_to_view_frisket_inverted, {0x00123456}, 0x00123456},
        {"frisket_inverted m255", RIP::tile_to_view_frisket_inverted, {0xFF123456}, 0x00FF0000},
        // m = 128: w = 32896, g = 16448: blue/green 255 -> 255 + ((-255 * 16448 + 16383) >> 15).
        {"frisket_inverted m128", RIP::tile_to_view_frisket_inverted, {0x80FFFFFF}, 0x00FF7F7F},
        {"tfrisket_inverted m0", RIP::tile_to_view_tfrisket_inverted, {0x00FFFFFF}, 0x00FFFFFF},
        {"tfrisket_inverted m255", RIP::tile_to_view_tfrisket_inverted, {0xFF000000}, 0x007F0000},
        {"transfer_frisket m0", RIP::tile_to_view_transfer_frisket, {0x00123456}, 0x00FF0000},
        {"transfer_frisket m255", RIP::tile_to_view_transfer_frisket, {0xFF123456}, 0x00123456},
        {"transfer_tfrisket m0", RIP::tile_to_view_transfer_tfrisket, {0x00000000}, 0x007F0000},
        {"transfer_frisket_inverted m255", RIP::tile_to_view_transfer_frisket_inverted, {0xFF123456},
         0x00FF0000},
        {"transfer_tfrisket_inverted m0", RIP::tile_to_view_transfer_tfrisket_inverted, {0x00123456},
         0x00123456},
        // Blend between transferred (top 0) and stored: the stored word where m = 255.
        {"btransfer m0", RIP::tile_to_view_btransfer_frisket_inverted, {0x00123456}, 0x00123456},
        {"btransfer m255", RIP::tile_to_view_btransfer_frisket_inverted, {0xFF123456}, 0xFF123456},
        {"tracing white over black", RIP::tile_to_view_tracing, {0x00FFFFFF, 0x00000000}, 0x007F7F7F},
        {"tracing halves all bytes", RIP::tile_to_view_tracing, {0xFF000000, 0xFF000000}, 0xFE000000},
        {"tracing opaque", RIP::tile_to_view_tracing, {0x00804020, 0x00204080}, 0x00504050},
        // The tint takes m from the picture tile: m = 0 paints red over the blend.
        {"tracing_frisket m0", RIP::tile_to_view_tracing_frisket, {0x00FFFFFF, 0xFF000000}, 0x00FF0000},
        {"tracing_frisket m255", RIP::tile_to_view_tracing_frisket, {0xFF000000, 0x00FFFFFF},
         0x7F7F7F7F},
        {"tracing_tfrisket m255", RIP::tile_to_view_tracing_tfrisket, {0xFF202020, 0x00404040},
         0x7F303030},
        {"tracing_frisket_inverted m0", RIP::tile_to_view_tracing_frisket_inverted,
         {0x00202020, 0x00404040}, 0x00303030},
        {"tracing_tfrisket_inverted m0", RIP::tile_to_view_tracing_tfrisket_inverted,
         {0x00202020, 0x00404040}, 0x00303030},
        // Only the picture tile is halved; the further tiles are added as they are.
        {"tracing3", RIP::tile_to_view_tracing3, {0x00804020, 0x00101010, 0x00010203}, 0x00513223},
        {"tracing4", RIP::tile_to_view_tracing4, {0x00804020, 0x00101010, 0x00010203, 0x00010000},
         0x00523223},
        {"tracing5", RIP::tile_to_view_tracing5,
         {0x00804020, 0x00101010, 0x00010203, 0x00010000, 0x00000001}, 0x00523224},
        // Sums are plain additions: an overflowing byte carries into the one above.
        {"tracing3 carry", RIP::tile_to_view_tracing3, {0x000000FE, 0x000000FF, 0x00000002}, 0x00000180},
        {"mask", RIP::tile_to_view_mask, {0x80123456}, 0x00808080},
        {"mask transparent", RIP::tile_to_view_mask, {0xFF000000}, 0x00FFFFFF},
        {"mask_transfer", RIP::tile_to_view_mask_transfer, {0x4C000000}, 0x004C4C4C},
    };
    for (const Case& c : cases) EXPECT_EQ(One(c.proc, c.words), c.expected) << c.name;
}

TEST_F(TileToViewTest, LoadedTablesAreUsed) {
    unsigned char inverted[256], dark[256];
    for (int i = 0; i < 256; ++i) {
        inverted[i] = (unsigned char)(255 - i);
        dark[i] = (unsigned char)(i / 2);
    }
    RIP::RIP_load_transfer_tables(inverted, dark, nullptr, inverted);
    // Red through the inverted table, green halved, blue unchanged (null: identity).
    EXPECT_EQ(One(RIP::tile_to_view_transfer, {0x00104080}), 0x00EF2080u);
    EXPECT_EQ(One(RIP::tile_to_view_mask_transfer, {0x10000000}), 0x00EFEFEFu);
    EXPECT_EQ(One(RIP::tile_to_view_transfer_frisket_inverted, {0x00104080}), 0x00EF2080u);
    // Where m = 0 the view shows the transferred colour, where m = 255 the stored pixel, and
    // between the two a mix from the transferred towards the stored colour.
    EXPECT_EQ(One(RIP::tile_to_view_btransfer_frisket_inverted, {0x00104080}), 0x00EF2080u);
    EXPECT_EQ(One(RIP::tile_to_view_btransfer_frisket_inverted, {0xFF104080}), 0xFF104080u);
    EXPECT_EQ(One(RIP::tile_to_view_btransfer_frisket_inverted, {0x80104080}),
              RIP::RIP_mix_colors(0x00EF2080, 0x80104080, 257 * 128));
    // The untinted procedures do not use the tables.
    EXPECT_EQ(One(RIP::tile_to_view_frisket, {0xFF104080}), 0xFF104080u);
    EXPECT_EQ(One(RIP::tile_to_view_mask, {0x10000000}), 0x00101010u);

    RIP::RIP_load_transfer_tables(nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(One(RIP::tile_to_view_transfer, {0x00104080}), 0x00104080u);
    EXPECT_EQ(One(RIP::tile_to_view_mask_transfer, {0x10000000}), 0x00101010u);
}

TEST(ViewTracing, ProcedureByTileCount) {
    struct Case {
        short kind;
        RIP::TileToViewProc expected;
    };
    const Case cases[] = {
        {0, nullptr}, {1, nullptr}, {2, RIP::tile_to_view_tracing}, {3, RIP::tile_to_view_tracing3},
        {4, RIP::tile_to_view_tracing4}, {5, RIP::tile_to_view_tracing5}, {6, nullptr}, {-2, nullptr},
    };
    for (const Case& c : cases)
        EXPECT_EQ(RIP::RIP_instance()->get_view_tracing(c.kind), c.expected) << c.kind;
}

} // namespace
