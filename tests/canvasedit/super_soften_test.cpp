// Super Soften on a document: the box widths and regions for a radius, the
// passes against a plain reference of the same passes, wrap-around against
// repeated edges, the selection limiting the result, top bytes kept, the
// returned rectangle inside the picture. (The effect's runs through the
// effects framework are tested with the framework.)
#include "../layerops/layer_script_fixture.h"

#include <random>
#include <vector>

#include "canvasedit/super_soften.h"
#include "script/builtin_vocabulary.h"
#include "picture/undo.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace canvasedit_test {
namespace {

namespace Edit = Zantiq::Orvella::CanvasEdit;
using layerops_test::LayerTokens;

// Converts pixels to 16.16 fixed point. Adding 0.5 before the cast rounds positive values to the
// nearest unit, so 2.9 becomes 190054. The cast truncates toward zero, so -4.0 gives -262143,
// still a negative radius.
constexpr int32_t Fixed(double pixels) { return int32_t(pixels * 65536.0 + 0.5); }

using Image = std::vector<uint32_t>;

// Rows are packed without padding, so pixel (x, y) is at y * width + x. EXPECT is used because
// gtest's ASSERT macros cannot return from a function that has a result.
Image Read(Picture::picture* p) {
    Image out(size_t(p->width) * size_t(p->height));
    for (int y = 0; y < p->height; ++y)
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, 0, p->width, out.data() + size_t(y) * p->width));
    return out;
}

// The image must hold width * height pixels in the layout Read returns. A failed ASSERT here
// leaves only this helper; the calling test goes on.
void Write(Picture::picture* p, const Image& image) {
    for (int y = 0; y < p->height; ++y)
        ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, 0, p->width, image.data() + size_t(y) * p->width));
}

// Pseudo-random colours (and top bytes when `tops`), the same every run.
Image Noise(int width, int height, unsigned seed, bool tops) {
    // The standard fixes the output of mt19937 for a given seed, so a failure repeats with the
    // same pixels.
    std::mt19937 random(seed);
    Image out(size_t(width) * size_t(height));
    for (uint32_t& v : out) v = tops ? uint32_t(random()) : uint32_t(random()) & 0x00FFFFFFu;
    return out;
}

// The passes done plainly on an image in memory: each line taken whole
// (nearest line inside, ends wrapped or repeated), each box summed anew and
// divided, lines inside written back.
Image Reference(Image image, int width, int height, Rect rect, int32_t radius, bool wraps) {
    // The plan comes from the code under test, so this reference checks only the passes. Wrong box
    // widths or regions have to be caught by the SoftenPlan test.
    const Edit::SoftenPlan plan = Edit::soften_plan(rect, radius, width, height);
    // The line number is clamped even when wrapping; only the position along the line wraps.
    const auto at = [&](bool vertical, int line, int pos) -> uint32_t {
        const int across = vertical ? width : height, along = vertical ? height : width;
        const int l = std::clamp(line, 0, across - 1);
        int p = pos;
        // In C++ the remainder of a negative number is not positive, hence the second step: with
        // 64 columns, position -3 gives -3, then 61.
        if (wraps) p = ((pos % along) + along) % along;
        else p = std::clamp(pos, 0, along - 1);
        return vertical ? image[size_t(p) * width + l] : image[size_t(l) * width + p];
    };
    // Works in place, yet a box never mixes old and new pixels of one pass: each line is copied to
    // src first, and a line depends on no other line. A line past the bottom or right edge rereads
    // one already blurred, but its result is dropped.
    const auto pass = [&](bool vertical, int first, int last, int start, int n, int K) {
        for (int l = first; l < last; ++l) {
            std::vector<uint32_t> src(static_cast<size_t>(n));
            for (int i = 0; i < n; ++i) src[size_t(i)] = at(vertical, l, start + i);
            std::vector<uint32_t> dst = src;
            const int h = K / 2;
            // Only positions with a whole box inside the line are averaged. With n = 10 and K = 5
            // that is 2 to 7; the ends keep their source value, as does everything when K is 1.
            for (int i = h; i + h < n && K > 1; ++i) {
                uint32_t out = src[size_t(i)] & 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    // The division truncates, so a sum of 1274 over 5 pixels gives 254. The tested
                    // code must round the same way, because the results are compared exactly.
                    unsigned sum = 0;
                    for (int j = i - h; j <= i + h; ++j) sum += (src[size_t(j)] >> shift) & 0xFF;
                    out |= (sum / unsigned(K)) << shift;
                }
                dst[size_t(i)] = out;
            }
            if (l < 0 || l >= (vertical ? width : height)) continue;
            for (int i = 0; i < n; ++i) {
                const int p = start + i;
                // Positions outside the picture only feed the boxes. When wrapping, position -3 is
                // read from the far edge but not written back there.
                if (p < 0 || p >= (vertical ? height : width)) continue;
                uint32_t& target = vertical ? image[size_t(p) * width + l] : image[size_t(l) * width + p];
                target = (target & 0xFF000000u) | (dst[size_t(i)] & 0x00FFFFFFu);
            }
        }
    };
    // The order counts: each pass reads what the one before wrote, and since every pass truncates,
    // another order could change the low bits.
    pass(false, plan.R1.top, plan.R1.bottom, plan.R2.left, plan.R2.width(), plan.K1());
    pass(true, plan.R2.left, plan.R2.right, plan.R2.top, plan.R2.height(), plan.K1());
    if (plan.e > 0) {
        pass(false, plan.R2.top, plan.R2.bottom, plan.R3.left, plan.R3.width(), plan.K2());
        pass(true, plan.R3.left, plan.R3.right, plan.R3.top, plan.R3.height(), plan.K2());
    }
    return image;
}

class SuperSoftenTest : public LayerTokens {
protected:
    void SetUp() override {
        LayerTokens::SetUp();
    }
    // The event clock and both abort flags are reset before the base class tears down, so nothing
    // left in them reaches a later test.
    void TearDown() override {
        EventClock::set(nullptr);
        g_abortOperationIsAllowed = false;
        aborted = false;
        LayerTokens::TearDown();
    }
    // The rect is both input and output: it goes in as the area to soften and comes back as the
    // area the effect touched.
    Edit::SoftenResult Soften(Picture::picture* p, Rect& rect, double radius, bool wraps) {
        const Edit::SuperSoftenArguments arguments{Fixed(radius), wraps, p};
        return Edit::soften(rect, arguments.radius, wraps, arguments);
    }
};

// Rect fields run top, left, bottom, right, so {10, 10, 12, 50} is 2 rows high and 40 columns
// wide. In these cases the box is 2g + 1 pixels wide: g = 7 goes with 15.
TEST(SoftenPlan, BoxesAndRegionsFollowTheRadius) {
    struct Case {
        double radius;
        Rect rect;
        int H, g, e;
    } cases[] = {
        {0.9, {10, 10, 50, 50}, 0, 0, 0},   // below a pixel: one box of 1
        {5.0, {10, 10, 12, 50}, 0, 0, 0},   // 2 rows high: a third is 0
        {2.9, {10, 10, 50, 50}, 2, 2, 0},   // one pair of 5-pixel boxes
        {3.0, {10, 10, 50, 50}, 3, 2, 2},   // two pairs of 5-pixel boxes
        {10.0, {10, 10, 50, 50}, 10, 7, 7}, // two pairs of 15-pixel boxes
        {30.0, {0, 0, 30, 60}, 10, 7, 7},   // cut to a third of 30
        {-4.0, {10, 10, 50, 50}, 0, 0, 0},  // a negative radius blurs nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const Edit::SoftenPlan plan = Edit::soften_plan(c.rect, Fixed(c.radius), 100, 100);
        EXPECT_EQ(plan.H, c.H);
        EXPECT_EQ(plan.g, c.g);
        EXPECT_EQ(plan.e, c.e);
        // The plan's regions are not cut to the picture: the radius 30 case starts at row 0 and
        // gives R1.top = -10. For radius 10, R3.right is 50 + 10 + 7 + 7 = 74.
        EXPECT_EQ(plan.R1.top, c.rect.top - c.H);
        EXPECT_EQ(plan.R3.right, c.rect.right + c.H + c.g + c.e);
    }
    // Unlike the plan, this region is cut to the picture: the top would be -7 and the right edge
    // 107.
    const Rect region = Edit::soften_region(Rect{0, 90, 40, 100}, Fixed(3), 100, 100);
    EXPECT_EQ(region.left, 83) << "3 + 2 + 2 left of 90";
    EXPECT_EQ(region.top, 0);
    EXPECT_EQ(region.right, 100);
}

TEST(SoftenLine, RunningSumsMatchBoxAveragesAndKeepEndsAndTopBytes) {
    std::vector<uint8_t> table;
    for (int K : {1, 3, 5, 15}) {
        SCOPED_TRACE(K);
        Edit::build_division_table(table, K);
        // The table is indexed by the sum of a box, at most 255 * K. For K = 5 it has 1280
        // entries; both 1275 and the last index, 1279, divide down to 255.
        ASSERT_EQ(table.size(), size_t(256 * K));
        EXPECT_EQ(table[size_t(255 * K)], 255);
        EXPECT_EQ(table.back(), 255);
        const Image src = Noise(40, 1, unsigned(K), true);
        Image dst(src.size());
        Edit::soften_1d(src.data(), dst.data(), 40, K, table.data());
        for (int i = 0; i < 40; ++i) {
            EXPECT_EQ(dst[size_t(i)] >> 24, src[size_t(i)] >> 24);
            // Without K / 2 neighbours on both sides there is no full box. For K = 15 the first
            // and last 7 of the 40 pixels must come through unchanged.
            if (i < K / 2 || i >= 40 - K / 2) {
                EXPECT_EQ(dst[size_t(i)], src[size_t(i)]) << i;
                continue;
            }
            for (int shift = 0; shift < 24; shift += 8) {
                unsigned sum = 0;
                for (int j = i - K / 2; j <= i + K / 2; ++j) sum += (src[size_t(j)] >> shift) & 0xFF;
                EXPECT_EQ((dst[size_t(i)] >> shift) & 0xFF, sum / unsigned(K)) << i;
            }
        }
    }
    // A line shorter than the box is copied unchanged.
    Edit::build_division_table(table, 15);
    const Image shortLine = Noise(10, 1, 3, false);
    Image out(10);
    Edit::soften_1d(shortLine.data(), out.data(), 10, 15, table.data());
    EXPECT_EQ(out, shortLine);
}

TEST_F(SuperSoftenTest, PassesMatchThePlainReference) {
    struct Case {
        double radius;
        Rect rect;
        bool wraps;
    } cases[] = {
        {2.0, {10, 12, 30, 40}, false}, {2.9, {0, 0, 48, 64}, true},   {3.0, {5, 5, 40, 60}, false},
        {10.0, {0, 0, 48, 64}, false},  {10.0, {0, 0, 48, 64}, true},  {7.5, {30, 50, 48, 64}, true},
        {0.5, {4, 4, 20, 20}, false},   {40.0, {20, 20, 44, 60}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.radius << (k.wraps ? " wraps" : ""));
        // Shown takes the height first, while Noise, Reference and soften_region take the width
        // first: the picture is 64 wide and 48 high.
        Picture::canvas* c = Shown(48, 64);
        const Image before = Noise(64, 48, 7, true);
        Write(c, before);
        // Soften overwrites its rect, so it gets a copy; k.rect is still needed for the reference
        // and the expected region.
        Rect rect = k.rect;
        ASSERT_EQ(Soften(c, rect, k.radius, k.wraps), Edit::SoftenResult::done);
        EXPECT_EQ(Read(c), Reference(before, 64, 48, k.rect, Fixed(k.radius), k.wraps));
        const Rect expected = Edit::soften_region(k.rect, Fixed(k.radius), 64, 48);
        EXPECT_EQ(rect.top, expected.top);
        EXPECT_EQ(rect.left, expected.left);
        EXPECT_EQ(rect.bottom, expected.bottom);
        EXPECT_EQ(rect.right, expected.right);
        // The expected region comes from the code under test, so the picture's bounds are also
        // checked directly.
        EXPECT_GE(rect.top, 0);
        EXPECT_GE(rect.left, 0);
        EXPECT_LE(rect.bottom, 48);
        EXPECT_LE(rect.right, 64);
    }
}

TEST_F(SuperSoftenTest, WrapMixesOppositeEdgesAndRepeatKeepsAUniformEdgeUniform) {
    // Black except a white last column.
    Image image(size_t(32) * 32, 0x00000000u);
    for (int y = 0; y < 32; ++y) image[size_t(y) * 32 + 31] = 0x00FFFFFFu;
    for (bool wraps : {false, true}) {
        SCOPED_TRACE(wraps);
        Picture::canvas* c = Shown(32, 32);
        Write(c, image);
        // Columns 0 to 7 are softened at radius 2, which reaches about column 12, far from the
        // white column 31. White can get into column 0 only by wrapping, where position -1 reads
        // column 31.
        Rect rect{0, 0, 32, 8};
        ASSERT_EQ(Soften(c, rect, 2.0, wraps), Edit::SoftenResult::done);
        const uint32_t corner = PixelAt(c, 0, 16) & 0xFFu;
        if (wraps)
            EXPECT_GT(corner, 0u) << "column 0 takes in the white of the right edge";
        else
            EXPECT_EQ(corner, 0u) << "the black edge is repeated";
    }
}

TEST_F(SuperSoftenTest, TheSelectionLimitsTheResultAndTopBytesStay) {
    Picture::canvas* c = Shown(32, 32);
    // The right half unselected (mask byte 255), the left half selected.
    Image image = Noise(32, 32, 11, false);
    for (int y = 0; y < 32; ++y)
        for (int x = 16; x < 32; ++x) image[size_t(y) * 32 + x] |= 0xFF000000u;
    Write(c, image);
    // With this flag set the top bytes act as the selection mask. It is cleared again before the
    // second part, whose random top bytes would otherwise limit the result.
    c->frisket_drawing = true;
    Rect rect{0, 0, 32, 32};
    ASSERT_EQ(Soften(c, rect, 3.0, false), Edit::SoftenResult::done);
    c->frisket_drawing = false;
    const Image after = Read(c);
    int changed = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            const size_t i = size_t(y) * 32 + x;
            EXPECT_EQ(after[i] >> 24, image[i] >> 24);
            if (x >= 16) EXPECT_EQ(after[i], image[i]) << x << "," << y;
            else changed += after[i] != image[i];
        }
    // The selected half has 16 * 32 = 512 pixels. Some may keep their colour by chance, so the
    // bound is well below that.
    EXPECT_GT(changed, 200) << "the selected half is blurred";

    // Without a selection, random top bytes all stay.
    const Image tops = Noise(32, 32, 12, true);
    Write(c, tops);
    // The first run may have changed the rect, so it is set again.
    rect = Rect{0, 0, 32, 32};
    ASSERT_EQ(Soften(c, rect, 5.0, true), Edit::SoftenResult::done);
    const Image blurred = Read(c);
    for (size_t i = 0; i < tops.size(); ++i) ASSERT_EQ(blurred[i] >> 24, tops[i] >> 24) << i;
    EXPECT_NE(blurred, tops);
}

} // namespace
} // namespace canvasedit_test
