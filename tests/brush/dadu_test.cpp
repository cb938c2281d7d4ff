// The rotating stepper of image-hose items: its matrices, its corners and
// bounds, and a clip drawn into a real picture.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "brush/engine/active_brush.h"
#include "brush/engine/dadu.h"
#include "picture/mip_levels.h"
#include "picture/undo_fixture.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Brush = Zantiq::Orvella::Brush;

namespace dadu_tests {

constexpr int F = 65536;

TEST(DaduTest, PrepareAtAngleZeroGivesTheScaledItemAroundTheDestination) {
    struct Case {
        const char* name;
        Rect item;
        int sx, sy, dx, dy, scale;
        Rect bounds;
    };
    const Case cases[] = {
        {"unscaled", {10, 20, 30, 50}, 35 * F, 20 * F, 200 * F, 150 * F, F, {140, 185, 160, 215}},
        {"twice", {0, 0, 10, 20}, 10 * F, 5 * F, 100 * F, 100 * F, 2 * F, {90, 80, 110, 120}},
        {"half", {0, 0, 10, 20}, 10 * F, 5 * F, 100 * F, 100 * F, F / 2, {98, 95, 103, 105}},
        // Below 1/256 the scale is 1/256: a 512-pixel item is two wide.
        {"scale 100 is 256", {0, 0, 512, 512}, 256 * F, 256 * F, 50 * F, 50 * F, 100, {49, 49, 51, 51}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Brush::Dadu d;
        const Rect r = d.Prepare(k.item, k.dx, k.dy, k.sx, k.sy, k.scale, 0);
        EXPECT_EQ(r.top, k.bounds.top);
        EXPECT_EQ(r.left, k.bounds.left);
        EXPECT_EQ(r.bottom, k.bounds.bottom);
        EXPECT_EQ(r.right, k.bounds.right);
        EXPECT_EQ(d.scale_x, std::max(k.scale, 256));
        EXPECT_EQ(d.scale_y, d.scale_x);
        // Corners top-left, top-right, bottom-right, bottom-left.
        EXPECT_EQ(d.corner[0].x, d.corner[3].x);
        EXPECT_EQ(d.corner[0].y, d.corner[1].y);
        EXPECT_EQ(d.corner[1].x, d.corner[2].x);
        EXPECT_EQ(d.corner[2].y, d.corner[3].y);
        EXPECT_LT(d.corner[0].x, d.corner[1].x);
        EXPECT_LT(d.corner[0].y, d.corner[3].y);
        // The destination point goes back to the source point.
        const int at[2] = {k.dx, k.dy};
        int back[2];
        d.forward.TransformPoint(back, at);
        EXPECT_NEAR(back[0], k.sx, 4);
        EXPECT_NEAR(back[1], k.sy, 4);
    }
}

TEST(DaduTest, CornersAreTopRightBottomLeftAfterTheTurn) {
    for (int angle : {0x1000, 0x4000, 0x6000, 0x8000, 0xA000, 0xC000, 0xE000}) {
        SCOPED_TRACE(angle);
        Brush::Dadu d;
        const Rect r = d.Prepare(Rect{0, 0, 10, 30}, 100 * F, 100 * F, 15 * F, 5 * F, F, angle);
        const Brush::FixedPoint* c = d.corner;
        EXPECT_LE(c[0].y, std::min({c[1].y, c[2].y, c[3].y}) + 1);
        EXPECT_GE(c[2].y, std::max({c[0].y, c[1].y, c[3].y}) - 1);
        EXPECT_GE(c[1].x, std::max({c[0].x, c[2].x, c[3].x}) - 1);
        EXPECT_LE(c[3].x, std::min({c[0].x, c[1].x, c[2].x}) + 1);
        EXPECT_EQ(r.top, (c[0].y + 0x8000) >> 16);
        EXPECT_EQ(r.right, (c[1].x + 0x8000) >> 16);
    }
    // A quarter turn stands the 30 x 10 item upright around (100, 100).
    Brush::Dadu d;
    const Rect r = d.Prepare(Rect{0, 0, 10, 30}, 100 * F, 100 * F, 15 * F, 5 * F, F, 0x4000);
    EXPECT_EQ(r.top, 85);
    EXPECT_EQ(r.bottom, 115);
    EXPECT_EQ(r.left, 95);
    EXPECT_EQ(r.right, 105);
}

// Forward undoes inverse, for equal and unequal axis scales, within the
// 16.16 rounding of the sine and cosine (1/128 pixel).
TEST(DaduTest, ForwardMatrixUndoesTheInverse) {
    struct Case {
        int scale_x, scale_y, angle;
    };
    const Case cases[] = {{F, F, 0}, {2 * F, 2 * F, 0x2000}, {3 * F, F, 0x1800}, {F / 2, 2 * F, 0x9000}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.scale_x << " " << k.scale_y << " " << k.angle);
        Brush::Dadu d;
        d.src_x = 40 * F;
        d.src_y = 30 * F;
        d.dst_x = 300 * F;
        d.dst_y = 200 * F;
        d.scale_x = k.scale_x;
        d.scale_y = k.scale_y;
        d.angle = k.angle;
        d.ComputeAffineMatrices();
        for (const auto& p : {std::array<int, 2>{40 * F, 30 * F}, {0, 0}, {75 * F, 12 * F}}) {
            int there[2], back[2];
            d.inverse.TransformPoint(there, p.data());
            d.forward.TransformPoint(back, there);
            EXPECT_NEAR(back[0], p[0], 512) << p[0] << "," << p[1];
            EXPECT_NEAR(back[1], p[1], 512) << p[0] << "," << p[1];
        }
    }
}

class DaduDrawTest : public UndoTest {};

// Upright and unscaled, the clip is copied with the right edge inclusive;
// nothing outside its rectangle is drawn.
TEST_F(DaduDrawTest, ClipIsDrawnIntoThePicture) {
    Picture::canvas* source = Document(100, 100, 0);
    // Opaque columns of their own colour: rows do not matter to the check,
    // and the span writer lays an opaque pixel over what was there.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) SetPixel(source, x, y, uint32_t(x * 0x010203));
    Picture::canvas* dest = Document(300, 300, 0x00FFFFFFu);
    const Rect item = {10, 20, 30, 50};
    Brush::Dadu d;
    const Rect bounds = d.Prepare(item, 200 * F, 150 * F, 35 * F, 20 * F, F, 0);
    d.RotatePictureClip(engine(), active_brush().BSR, dest, source, item, 0, 0, 0, 0, F, 0, false, false,
                        false, 0, Brush::StructuredCloneParams{});
    for (int y = bounds.top - 2; y < bounds.bottom + 2; ++y)
        for (int x = bounds.left - 2; x <= bounds.right + 2; ++x) {
            const bool drawn = y >= bounds.top && y < bounds.bottom && x >= bounds.left && x <= bounds.right;
            const uint32_t expected = drawn ? uint32_t((x - 165) * 0x010203) : 0x00FFFFFFu;
            ASSERT_EQ(PixelAt(dest, x, y), expected) << x << "," << y;
        }
    // Turned a quarter, the drawn pixels stay inside the new bounds and
    // cover about the item's area.
    Picture::canvas* turned = Document(300, 300, 0x00FFFFFFu);
    const Rect b2 = d.Prepare(item, 150 * F, 150 * F, 35 * F, 20 * F, F, 0x4000);
    d.RotatePictureClip(engine(), active_brush().BSR, turned, source, item, 0, 0, 0, 0, F, 0x4000, false,
                        false, false, 0, Brush::StructuredCloneParams{});
    int drawn = 0;
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 300; ++x)
            if (PixelAt(turned, x, y) != 0x00FFFFFFu) {
                ++drawn;
                ASSERT_TRUE(y >= b2.top && y < b2.bottom && x >= b2.left && x <= b2.right) << x << "," << y;
            }
    EXPECT_GE(drawn, 600);
    EXPECT_LE(drawn, 30 * 21 + 40);
}

// A nozzle picture with mip levels is read through them: the level is
// log2 of the reduction in 16.16, rounded, and the item number goes along.
TEST_F(DaduDrawTest, ScaledNozzleItemsAreSampledFromTheirMipLevels) {
    struct RecordingMip : Picture::IMip {
        uint32_t MipSample(int, int, int level, int cell) override {
            levels.push_back(level);
            cells.push_back(cell);
            return 0x00123456u;
        }
        int LevelCount() const override { return 3; }
        std::vector<int> levels, cells;
    };
    struct Case {
        const char* what;
        int scale;
        int level;
    } const cases[] = {
        {"full size: level 0", F, 0},
        {"a half: level 1", F / 2, F},
        {"a quarter: level 2", F / 4, 2 * F},
        {"twice the size: below 0", 2 * F, -F},
    };
    Picture::canvas* source = Document(64, 64, 0);
    for (const Case& c : cases) {
        RecordingMip mip;
        source->mip = &mip;
        Picture::canvas* dest = Document(200, 200, 0x00FFFFFFu);
        const Rect item = {0, 0, 32, 32};
        Brush::Dadu d;
        const Rect bounds = d.Prepare(item, 100 * F, 100 * F, 16 * F, 16 * F, c.scale, 0);
        d.RotatePictureClip(engine(), active_brush().BSR, dest, source, item, 0, 0, 0, 0, c.scale, 0, false,
                            false, false, 5, Brush::StructuredCloneParams{});
        source->mip = nullptr;
        ASSERT_FALSE(mip.levels.empty()) << c.what;
        EXPECT_TRUE(std::all_of(mip.levels.begin(), mip.levels.end(), [&](int l) { return l == c.level; })) << c.what;
        EXPECT_TRUE(std::all_of(mip.cells.begin(), mip.cells.end(), [](int k) { return k == 5; })) << c.what;
        EXPECT_EQ(PixelAt(dest, (bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2), 0x00123456u)
            << c.what;
    }
}

} // namespace dadu_tests
