// The weaving: its default draft, flat and shaded cells, the drawdown cache,
// the fill source anchored at its rectangle, and the current weaving.
#include "content/types/weave_item.h"
#include "content/types/weaving.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zantiq::Orvella::Content;

// Bg is the ground expected where neither thread covers a shaded cell. Its top byte is set, unlike
// that of the thread colours, and plain ground must come out with all four bytes unchanged.
constexpr uint32_t K = 0x000000, Wh = 0xFFFFFF, Bg = 0x80808080u;

// A weaving's pixels from weave point (0, 0).
std::vector<uint32_t> Pixels(weaving& w, int height, int width) {
    std::vector<uint32_t> out(std::size_t(height) * width, 0xDEADBEEFu);
    render_weaving_preview(out.data(), int16_t(height), int16_t(width), &w);
    return out;
}

// The current weaving is dropped before and after each test.
class Weaving : public ::testing::Test {
protected:
    // The current weaving is shared state, so a test has to begin with none for instance() to
    // build a fresh default and for the first finalize_instance() to report false.
    void SetUp() override { weaving::finalize_instance(); }
    void TearDown() override { weaving::finalize_instance(); }
};

TEST_F(Weaving, DefaultDraftIsAnEightShaftTwill) {
    weaving w;
    EXPECT_TRUE(w.changed);
    EXPECT_EQ(w.threading_length, 400);
    EXPECT_EQ(w.treadling_length, 400);
    EXPECT_EQ(w.warp_color_count, 400);
    EXPECT_EQ(w.drawdown_cols, 400);
    EXPECT_EQ(w.threading[9], 1);
    EXPECT_EQ(w.warp_colors[0], K);
    EXPECT_EQ(w.weft_colors[0], Wh);
    EXPECT_EQ(w.palette[10], 0xFF00FFu);
    // Treadle t lifts shafts t, t+1 and t+3, wrapping at eight: treadle 6 lifts 6, 7 and 1.
    for (int t = 0; t < 8; ++t)
        for (int s = 0; s < 8; ++s) EXPECT_EQ(w.tieup[t][s] != 0, s == t || s == (t + 1) % 8 || s == (t + 3) % 8);

    // Default cells are 3 pixels square, so 24 by 6 pixels show eight ends and two picks. Treadle
    // 0 lifts shafts 0, 1 and 3, which puts black warp in cells 0, 1 and 3 of the first pick; the
    // second pick has the same pattern one cell further right.
    const std::vector<uint32_t> px = Pixels(w, 6, 24);
    const uint32_t row0[8] = {K, K, Wh, K, Wh, Wh, Wh, Wh};
    const uint32_t row1[8] = {Wh, K, K, Wh, K, Wh, Wh, Wh};
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 24; ++x) EXPECT_EQ(px[y * 24 + x], (y < 3 ? row0 : row1)[x / 3]) << y << "," << x;
}

// Each 3-pixel cell is 2 pixels of thread and 1 of gap. The weft still shows in the gap beside a
// raised warp thread, and the warp in the gap below a weft thread; only the pixel where both gaps
// meet is ground.
TEST_F(Weaving, ShadedDefaultCellsHaveNoDarkBands) {
    weaving w;
    w.render_type = kWeaveShaded;
    const std::vector<uint32_t> px = Pixels(w, 3, 9);
    // Cell 0 has the warp on top, cell 2 the weft.
    const uint32_t warp[3][3] = {{K, K, Wh}, {K, K, Wh}, {K, K, Bg}};
    const uint32_t weft[3][3] = {{Wh, Wh, Wh}, {Wh, Wh, Wh}, {K, K, Bg}};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(px[y * 9 + x], warp[y][x]) << y << "," << x;
            EXPECT_EQ(px[y * 9 + 6 + x], weft[y][x]) << y << "," << x;
        }
}

// With 4-pixel threads and 6-pixel gaps a cell is 10 pixels square. The upper thread darkens 2
// pixels of the lower thread next to it, while both threads darken the ground for 4 pixels, so
// plain ground is left only in the last 2 by 2 corner.
TEST_F(Weaving, ShadedWideCellsHaveDarkBands) {
    weaving w;
    w.render_type = kWeaveShaded;
    w.warp_thickness = w.weft_thickness = 4;
    w.warp_spacing = w.weft_spacing = 6;
    const uint32_t W = K, F = Wh, dF = weave_dark(F), dW = weave_dark(W), dG = weave_dark(Bg);
    const std::vector<uint32_t> px = Pixels(w, 10, 30);
    // Builds one expected scanline from colour and length pairs; the lengths must add up to the 10
    // pixels compared below, as 4 + 2 + 4 does.
    auto row = [](std::initializer_list<std::pair<uint32_t, int>> runs) {
        std::vector<uint32_t> out;
        for (auto [c, n] : runs) out.insert(out.end(), std::size_t(n), c);
        return out;
    };
    const std::vector<uint32_t> warpRows[3] = {row({{W, 4}, {dF, 2}, {F, 4}}), row({{W, 4}, {dG, 6}}),
                                               row({{W, 4}, {dG, 4}, {Bg, 2}})};
    const std::vector<uint32_t> weftRows[4] = {row({{F, 10}}), row({{dW, 4}, {dG, 6}}), row({{W, 4}, {dG, 6}}),
                                               row({{W, 4}, {dG, 4}, {Bg, 2}})};
    for (int y = 0; y < 10; ++y) {
        const std::vector<uint32_t>& warp = warpRows[y < 4 ? 0 : y < 8 ? 1 : 2];
        const std::vector<uint32_t>& weft = weftRows[y < 4 ? 0 : y < 6 ? 1 : y < 8 ? 2 : 3];
        for (int x = 0; x < 10; ++x) {
            EXPECT_EQ(px[y * 30 + x], warp[x]) << "warp " << y << "," << x;
            EXPECT_EQ(px[y * 30 + 20 + x], weft[x]) << "weft " << y << "," << x;
        }
    }
}

TEST_F(Weaving, DarkKeepsTwoThirds) {
    // Each colour byte is scaled by 2/3 and cut to a whole number, 128 giving 85 = 0x55, and the
    // top byte comes back as 0.
    EXPECT_EQ(weave_dark(0x80808080u), 0x00555555u);
    EXPECT_EQ(weave_dark(0xFFFFFFu), 0xAAAAAAu);
    EXPECT_EQ(weave_dark(0x00030609u), 0x00020406u);
}

TEST_F(Weaving, OtherRenderTypesPaintNothing) {
    weaving w;
    for (int16_t type : {int16_t(0), int16_t(3), int16_t(-1)}) {
        w.render_type = type;
        for (uint32_t p : Pixels(w, 4, 4)) EXPECT_EQ(p, 0xDEADBEEFu);
    }
    // The type is valid again, so only the cell width can stop the painting: thickness plus
    // spacing is 0, which leaves no warp end to assign a pixel column to.
    w.render_type = kWeaveFlat;
    w.warp_thickness = 0;
    w.warp_spacing = 0;
    for (uint32_t p : Pixels(w, 4, 4)) EXPECT_EQ(p, 0xDEADBEEFu);
}

// A part of the cloth lands where the destination says, and equals the same
// part of the whole.
TEST_F(Weaving, SourceRectanglesPaintTheirPartOnly) {
    weaving w;
    const std::vector<uint32_t> whole = Pixels(w, 12, 3020);
    // Rect lists top, left, bottom and right, the last two exclusive: {0, 1000, 6, 1010} is 6 rows
    // by 10 columns and starts inside a cell, since 1000 % 3 = 1.
    const struct {
        Rect source;
    } cases[] = {{{1, 1, 2, 2}}, {{0, 1000, 6, 1010}}, {{4, 3000, 12, 3020}}, {{2, 5, 11, 7}}};
    for (const auto& c : cases) {
        const int h = c.source.bottom - c.source.top, wd = c.source.right - c.source.left;
        std::vector<uint32_t> out(std::size_t(h + 2) * (wd + 2), 0xDEADBEEFu);
        renderweaving(w, c.source, out.data(), wd + 2, Rect{1, 1, int16_t(1 + h), int16_t(1 + wd)});
        for (int y = 0; y < h + 2; ++y)
            for (int x = 0; x < wd + 2; ++x) {
                const bool inside = y >= 1 && y <= h && x >= 1 && x <= wd;
                const uint32_t expected =
                    inside ? whole[std::size_t(c.source.top + y - 1) * 3020 + c.source.left + x - 1] : 0xDEADBEEFu;
                EXPECT_EQ(out[std::size_t(y) * (wd + 2) + x], expected) << c.source.left << ": " << y << "," << x;
            }
    }
    // Painting 3020 pixels takes 1007 ends of 3 pixels, rounded up, so the drawdown has to grow
    // past its default 400 columns.
    EXPECT_GE(w.drawdown_cols, 1007);
}

TEST_F(Weaving, ThreadingAndColourOrdersRepeatIndependently) {
    weaving w;
    w.set_texts("1-4", "KWR", "1-8", "W");
    w.expand_texts();
    ASSERT_EQ(w.threading_length, 4);
    ASSERT_EQ(w.warp_color_count, 3);
    const std::vector<uint32_t> px = Pixels(w, 3, 3 * 12);
    const uint32_t warp[3] = {K, Wh, 0xFF0000};
    // Twelve is the least common multiple of four shafts and three colours, so each pairing occurs
    // once. End 5 is on shaft 5 % 4 = 1, which is up, and takes colour 5 % 3 = 2, red.
    for (int c = 0; c < 12; ++c) {
        // Row 0 lifts shafts 0, 1 and 3: ends on those shafts show their warp colour.
        const int shaft = c % 4;
        const bool up = shaft == 0 || shaft == 1 || shaft == 3;
        EXPECT_EQ(px[c * 3], up ? warp[c % 3] : Wh) << c;
    }
}

// A text that does not expand leaves its sequence empty; nothing is read
// past the tables for shafts and treadles outside the tie-up.
TEST_F(Weaving, UnusableTextsAndIndicesStayInsideTheTables) {
    const uint32_t red = 0xFF0000;
    // The four cases come to the same picture: no usable shaft is lifted, so the red weft covers
    // the black warp everywhere.
    const struct {
        const char* threading;
        const char* treadling;
        int16_t treadles;
    } cases[] = {
        {"1 2", "1-8", 8},       // the threading does not expand
        {"ZYX", "1-8", 32000},   // shafts beyond the tie-up, treadles beyond it
        {"1-8", "ZZ", 8},        // treadles beyond the tie-up
        {"1-8", "(1", 8},        // the treadling does not expand
    };
    for (const auto& c : cases) {
        weaving w;
        w.set_texts(c.threading, "K", c.treadling, "R");
        w.treadle_count = c.treadles;
        w.expand_texts();
        for (uint32_t p : Pixels(w, 6, 6)) EXPECT_EQ(p, red) << c.threading << " " << c.treadling;
    }
}

TEST_F(Weaving, FillIsAnchoredAtItsRectangle) {
    weaving* current = weaving::instance();
    ASSERT_NE(current, nullptr);
    const std::vector<uint32_t> preview = Pixels(*current, 20, 40);
    const Rect rect{5, 7, 25, 47};
    ASSERT_TRUE(weave_start(rect));
    EXPECT_EQ(current->drawdown_cols_alloc, 40);
    EXPECT_EQ(current->drawdown_rows_alloc, 20);
    for (int y = rect.top; y < rect.bottom; ++y) {
        std::vector<uint32_t> row(40, 0xDEADBEEFu);
        // weave_get() takes the row and column in the rectangle's coordinates. Subtracting
        // rect.top and rect.left gives the weave point, so the cloth begins at the rectangle's
        // corner.
        weave_get(int16_t(y), rect.left, 40, row.data());
        for (int x = 0; x < 40; ++x) EXPECT_EQ(row[x], preview[std::size_t(y - rect.top) * 40 + x]) << y << "," << x;
    }
    // Part of a row, from the middle of the rectangle.
    std::vector<uint32_t> part(5, 0xDEADBEEFu);
    // Row 10 is 10 - 5 = 5 rows down and column 20 is 20 - 7 = 13 across.
    weave_get(10, 20, 5, part.data());
    for (int x = 0; x < 5; ++x) EXPECT_EQ(part[x], preview[5 * 40 + 13 + x]);
    // Rows at or below the bottom are not written.
    std::vector<uint32_t> below(40, 0xDEADBEEFu);
    weave_get(rect.bottom, rect.left, 40, below.data());
    weave_get(rect.bottom + 3, rect.left, 40, below.data());
    for (uint32_t p : below) EXPECT_EQ(p, 0xDEADBEEFu);
    weave_end();
    // The allocated size is still 40 after the drawdown is gone, so has_drawdown() and not the
    // size tells whether one exists.
    EXPECT_FALSE(current->has_drawdown());
    EXPECT_EQ(current->drawdown_cols_alloc, 40);
    EXPECT_FALSE(weave_start(Rect{5, 5, 5, 9}));
}

TEST_F(Weaving, CurrentWeavingComesAndGoes) {
    EXPECT_FALSE(weaving::finalize_instance());
    weaving* first = weaving::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(weaving::instance(), first);
    EXPECT_TRUE(weaving::finalize_instance());
    EXPECT_FALSE(weaving::finalize_instance());
    EXPECT_NE(weaving::instance(), nullptr);
    // Without a weave library no weave opens, and the current one stays.
    weaving* kept = weaving::instance();
    EXPECT_FALSE(weaving::open_weaving(TKvoStringUTF8("Plain")));
    EXPECT_EQ(weaving::instance(), kept);
}

TEST_F(Weaving, RenderingIsDeterministic) {
    weaving a, b;
    a.render_type = b.render_type = kWeaveShaded;
    EXPECT_EQ(Pixels(a, 64, 80), Pixels(b, 64, 80));
    // A rebuilt drawdown paints the same.
    const std::vector<uint32_t> before = Pixels(a, 64, 80);
    // The next rendering has to build the drawdown again from the unchanged sequences.
    a.free_drawdown();
    EXPECT_EQ(Pixels(a, 64, 80), before);
}

} // namespace
