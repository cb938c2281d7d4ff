// Dab, footprint and squeeze previews: where the dab lands and how it is
// cut, the rendered line dab, the outline shades worked out by hand for the
// footprint and the three squeeze cases, the one-pixel squeeze minimum and
// the squeeze matrix the dab preview leaves behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "brush/engine/brush_def_extras.h"
#include "brush/engine/brush_previews.h"
#include "brush/engine/brush_tool_host.h"
#include "brush/engine/engine_context.h"
#include "platform/classic/memory.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// The previews write greys, whose three colour bytes are equal. These bytes all differ, so a pixel
// still holding this value was not written.
constexpr uint32_t kUntouched = 0x12345678u;

// Answers any tilt with the transition the test chose and keeps the tilt it was asked about. A
// transition of 0 selects the max_ squeeze, 1 the min_ squeeze and 0.5 the middle: between 1.0 and
// 0.05 that is 0.525.
class TiltHost : public Brush::IBrushToolHost {
public:
    double mapped_tilt(double tilt) override {
        last_tilt = tilt;
        return transition;
    }
    double transition = 0.0;
    double last_tilt = -1.0;
};

// A preview image with a row stride wider than its pixels, so that rows
// laid at the wrong stride show.
struct PreviewImage {
    // The three spare pixels of each row hold kUntouched as well, so comparing the whole vector
    // also catches writes past the last column.
    PreviewImage(int r, int c) : rows(r), cols(c), stride(c + 3), pixels(size_t(r * (c + 3)), kUntouched) {}
    uint32_t* data() { return pixels.data(); }
    // The stride in bytes, four to a pixel: 40 columns give 43 * 4 = 172, well inside int16_t.
    int16_t rowbytes() const { return int16_t(stride * 4); }
    uint32_t at(int row, int col) const { return pixels[size_t(row * stride + col)]; }
    int rows, cols, stride;
    std::vector<uint32_t> pixels;
};

class BrushPreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvella_test::ResetEngineAndBrush();
        Brush::bdef_extras() = Brush::brush_def_extras{};
        Brush::BrushToolHost::set(&host);
        // Elements 0 and 3 at 65536, which is 1.0 in 16.16, and the other two at 0 make an
        // identity matrix. A dab preview overwrites these elements, so TearDown sets them again.
        for (int k = 0; k < 4; ++k)
            engine().pdef_forwards[k] = k == 0 || k == 3 ? 65536 : 0;
    }
    void TearDown() override {
        // The registered pointer aims at a member of this fixture, so it is withdrawn before the
        // fixture is destroyed.
        Brush::BrushToolHost::set(nullptr);
        orvella_test::ResetEngineAndBrush();
        Brush::bdef_extras() = Brush::brush_def_extras{};
        for (int k = 0; k < 4; ++k)
            engine().pdef_forwards[k] = k == 0 || k == 3 ? 65536 : 0;
    }
    // The product repeats g in the three lower bytes and leaves the top byte 0: grey(64) is
    // 0x00404040.
    static uint32_t grey(int g) { return uint32_t(g) * 0x010101u; }
    TiltHost host;
};

// The centre is half of each side, truncated: row 7 / 2 = 3 and column 10 / 2 = 5. The size
// argument asks for 5 pixels, yet this dab type writes a single one.
TEST_F(BrushPreviewTest, SinglePixelDabIsOneBlackPixelAtTheCentre) {
    active_brush().bdef.dab_type = 2;
    PreviewImage img(7, 10);
    EXPECT_EQ(display_brush_dab(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef,
                                nullptr, 5 * 65536, 0, img.data(), 7, 10, img.rowbytes(), false),
              0);
    for (int i = 0; i < 7; ++i)
        for (int j = 0; j < 10; ++j)
            EXPECT_EQ(img.at(i, j), i == 3 && j == 5 ? 0u : kUntouched) << i << "," << j;
}

TEST_F(BrushPreviewTest, SmallDabLeavesTheRestOfTheImageAlone) {
    active_brush().bdef.radius = 2.5f;
    active_brush().bdef.profile = 3;
    PreviewImage img(20, 20);
    // The size argument is the radius in 16.16: 5 * 32768 is 2.5, the radius set above. With cell
    // 4 on pixel 10 the eight rows run from 6 to 13, which are the bounds tested below.
    display_brush_dab(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, nullptr,
                      5 * 32768, 0, img.data(), 20, 20, img.rowbytes(), false);
    // The dab is 8 x 8 with its centre cell (4, 4) on pixel (10, 10).
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            const uint32_t p = img.at(i, j);
            const bool inside = i >= 6 && i < 14 && j >= 6 && j < 14;
            if (!inside) {
                ASSERT_EQ(p, kUntouched) << i << "," << j;
                continue;
            }
            // 255 - coverage in every byte, mask byte included.
            ASSERT_EQ(p, (p & 0xFF) * 0x01010101u) << i << "," << j;
        }
    EXPECT_EQ(img.at(10, 10), 0u); // full coverage at the centre: black
    EXPECT_EQ(img.at(6, 6), 0xFFFFFFFFu); // none in the corner: white
    EXPECT_EQ(img.at(10, 8), img.at(10, 12)); // symmetric about the centre
    EXPECT_EQ(img.at(8, 10), img.at(12, 10));
}

TEST_F(BrushPreviewTest, LargeDabIsCutSymmetricallyAroundTheImageCentre) {
    active_brush().bdef.radius = 6.0f;
    active_brush().bdef.profile = 3;
    PreviewImage img(9, 9);
    display_brush_dab(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, nullptr,
                      6 * 65536, 0, img.data(), 9, 9, img.rowbytes(), false);
    // The dab is larger than the image, so no pixel may keep its fill. Comparing each pixel with
    // its mirror through the centre and with its transpose shows a cut that is off by one row or
    // column. The corner is sqrt(32), about 5.66, from the centre and so inside radius 6.
    for (int i = 0; i < 9; ++i)
        for (int j = 0; j < 9; ++j) {
            ASSERT_NE(img.at(i, j), kUntouched) << i << "," << j;
            EXPECT_EQ(img.at(i, j), img.at(8 - i, 8 - j)) << i << "," << j;
            EXPECT_EQ(img.at(i, j), img.at(j, i)) << i << "," << j;
        }
    EXPECT_EQ(img.at(4, 4), 0u);
    EXPECT_NE(img.at(0, 0), 0xFFFFFFFFu); // the corner lies within the radius
}

TEST_F(BrushPreviewTest, WrittenAreaFollowsTheDabShapeOfEachType) {
    struct Case {
        const char* what;
        int32_t dab_type;
        float hardness;
        bool preview;
        int first, last; // rows (and columns) written
    };
    // All cases use radius 5 centred on pixel 15. The circular dab is 14 wide with cell 7 on the
    // centre, giving rows 8 to 21. The hard ellipse is 10 wide, rows 10 to 19, but the preview
    // flag makes the same brush spread over 14 rows despite its hardness of 1. The bristle dab
    // takes 12 rows, 9 to 20.
    const Case cases[] = {
        {"circular: 2 x 5 + 4 wide", 0, 0.0f, false, 15 - 7, 15 + 6},
        {"media dab types use the circular dab", 48, 0.0f, false, 15 - 7, 15 + 6},
        {"computed elliptic, hard", 1, 1.0f, false, 15 - 5, 15 + 4},
        {"computed elliptic, preview hardness", 1, 1.0f, true, 15 - 7, 15 + 6},
        {"static bristle: its speckle rectangle", 3, 0.0f, false, 15 - 6, 15 + 5},
    };
    for (const Case& c : cases) {
        active_brush().bdef.dab_type = c.dab_type;
        active_brush().bdef.radius = 5.0f;
        active_brush().bdef.hardness = c.hardness;
        PreviewImage img(30, 30);
        display_brush_dab(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, nullptr,
                          5 * 65536, 0, img.data(), 30, 30, img.rowbytes(), c.preview);
        // Both start outside the image on the wrong side, so a preview that wrote nothing fails
        // both expectations instead of matching by chance.
        int first = 30, last = -1;
        for (int i = 0; i < 30; ++i)
            if (img.at(i, 15) != kUntouched) {
                first = std::min(first, i);
                last = std::max(last, i);
            }
        EXPECT_EQ(first, c.first) << c.what;
        EXPECT_EQ(last, c.last) << c.what;
        // The scan above covers rows only. Matching the first written row against the same column
        // ties the horizontal extent to the vertical one.
        EXPECT_EQ(img.at(15, c.first), img.at(c.first, 15)) << c.what;
    }
}

TEST_F(BrushPreviewTest, NothingIsDrawnForEmptyOrUnknownDabs) {
    struct Case {
        const char* what;
        int32_t dab_type;
        float radius, thinness;
    };
    const Case cases[] = {
        {"zero radius", 0, 0.0f, 1.0f},   {"zero thinness", 0, 5.0f, 0.0f},
        {"no dab for type 5", 5, 5.0f, 1.0f}, {"no dab for type 19", 19, 5.0f, 1.0f},
        {"no dab past 53", 54, 5.0f, 1.0f},
    };
    for (const Case& c : cases) {
        active_brush().bdef.dab_type = c.dab_type;
        active_brush().bdef.radius = c.radius;
        active_brush().bdef.thinness = c.thinness;
        PreviewImage img(8, 8);
        display_brush_dab(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, nullptr,
                          5 * 65536, 0, img.data(), 8, 8, img.rowbytes(), false);
        // The whole buffer is compared, spare pixels included, since a refused dab must leave
        // every one of them as it was.
        EXPECT_EQ(img.pixels, std::vector<uint32_t>(img.pixels.size(), kUntouched)) << c.what;
    }
}

TEST_F(BrushPreviewTest, RenderedDabIsALineJustBelowTheCentre) {
    active_brush().bdef.radius = 5.0f;
    struct Case {
        int32_t size;
        int profile;
        int length; // B
    };
    // The size is a length in 16.16, rounded to whole pixels: 32767 gives 0, 32768 gives 1, and
    // one unit short of 10 still gives 10. Profiles 1 to 4 shorten a length of 10 to 6, 7, 8 and
    // 9, while 0 and 5 keep it whole.
    const Case cases[] = {
        {32767, 0, 0},          // below half a pixel: an empty 3 x 3 block
        {32768, 0, 1},          {10 * 65536, 0, 10}, {10 * 65536, 1, 6},
        {10 * 65536, 2, 7},     {10 * 65536, 3, 8},  {10 * 65536, 4, 9},
        {10 * 65536 - 1, 5, 10},
    };
    for (const Case& c : cases) {
        active_brush().bdef.profile = int16_t(c.profile);
        int16_t h = 0, w = 0, left = 0, top = 0;
        Ptr block =
            Brush::compute_rectangular_pen_dab(active_brush().bdef, c.size, h, w, left, top);
        ASSERT_NE(block, nullptr);
        // The block is square with one empty cell on either side of the line, and never smaller
        // than 3. A length of 10 gives 12, with left and top at -6.
        const int n = c.length < 1 ? 3 : c.length + 2;
        EXPECT_EQ(h, n);
        EXPECT_EQ(w, n);
        EXPECT_EQ(left, -(n / 2));
        EXPECT_EQ(top, -(n / 2));
        int set = 0;
        for (int r = 0; r < n; ++r)
            for (int k = 0; k < n; ++k) {
                const unsigned char v = static_cast<unsigned char>(block[r * n + k]);
                // The line fills one row, the one after the middle. For length 10 in a block of 12
                // that is row 7, columns 1 to 10; for length 1 in a block of 3 it is the single
                // cell at row 2, column 1.
                const bool on = r == n / 2 + 1 && k >= n / 2 - c.length / 2 && k < n / 2 - c.length / 2 + c.length;
                EXPECT_EQ(v, on ? 255 : 0) << c.size << " " << r << "," << k;
                set += v != 0;
            }
        EXPECT_EQ(set, c.length);
        // Each block belongs to the caller and goes back through DisposePtr. The null results
        // below leave nothing to release.
        DisposePtr(block);
    }
    int16_t h, w, left, top;
    EXPECT_EQ(Brush::compute_rectangular_pen_dab(active_brush().bdef, 0, h, w, left, top), nullptr);
    active_brush().bdef.radius = 0.0f;
    EXPECT_EQ(Brush::compute_rectangular_pen_dab(active_brush().bdef, 65536, h, w, left, top),
              nullptr);

    // As a preview: the line lies one row below the image centre.
    active_brush().bdef.radius = 2.0f;
    // The loop above left the profile at 5, so it is set again here.
    active_brush().bdef.profile = 0;
    active_brush().bdef.dab_type = 18;
    PreviewImage img(9, 9);
    display_brush_dab(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, nullptr,
                      2 * 65536, 0, img.data(), 9, 9, img.rowbytes(), false);
    // Radius 2 becomes a line of length 4 in a block of 6, placed with cell 3 on pixel 4, so the
    // block starts at pixel 1. Its line row 4 lands on image row 5 and its columns 1 to 4 on 2 to
    // 5. Pixels in the block but off the line turn white, and pixels outside the block keep their
    // fill.
    for (int j = 2; j < 6; ++j) EXPECT_EQ(img.at(5, j), 0u) << j;
    EXPECT_EQ(img.at(5, 6), 0xFFFFFFFFu);
    EXPECT_EQ(img.at(4, 4), 0xFFFFFFFFu);
    EXPECT_EQ(img.at(0, 0), kUntouched);
}

TEST_F(BrushPreviewTest, FootprintSizeCoversTheScaledRadius) {
    const std::pair<float, int32_t> radius_scale[] = {{10.0f, 65536}, {10.0f, 32768}, {2.4f, 3 * 65536}};
    // Each size is the whole part of radius times scale, plus one: 10 gives 11, 5 gives 6 and 7.2
    // gives 8. Rounding up alone would give 10 and 5 for the first two.
    const int16_t expected[] = {11, 6, 8};
    for (int k = 0; k < 3; ++k) {
        active_brush().bdef.radius = radius_scale[k].first;
        int16_t w = 0, h = 0;
        Brush::get_brush_fpu_size(active_brush().bdef, w, h, radius_scale[k].second);
        EXPECT_EQ(w, expected[k]);
        EXPECT_EQ(h, expected[k]);
    }
}

TEST_F(BrushPreviewTest, FootprintShadesItsOutlines) {
    active_brush().bdef.radius = 10.0f;
    active_brush().bdef.min_radius_fraction = 0.5f;
    PreviewImage img(40, 40);
    Brush::brush_fpu(engine(), active_brush().bdef, img.data(), 40, 40, img.rowbytes(), 65536, 100.0f);
    struct Case {
        int dx, dy;
        uint32_t expected;
    };
    // The outlines lie at 10 and at 10 * 0.5 = 5. An outline pixel is blended by how much of it
    // lies inside: halfway from black to 128 is 64, and halfway from 128 to 255 is 192. Pixel (7,
    // 7) is 9.90 from the centre, so about 0.6 of it is inside and 255 - 0.6 * 127 gives 179.
    const Case two[] = {
        {0, 0, 0},              // the centre
        {3, 0, 0},              // inside the small outline
        {5, 0, grey(64)},       // on the small outline
        {7, 0, 0x808080u},      // between the outlines
        {10, 0, grey(192)},     // on the large outline
        {7, 7, grey(179)},      // on it diagonally, nearer its inside
        {11, 0, kUntouched},    // outside
        {0, -10, grey(192)},
    };
    for (const Case& c : two) EXPECT_EQ(img.at(20 + c.dy, 20 + c.dx), c.expected) << c.dx << "," << c.dy;

    // The largest size capped, and one outline when both sizes agree.
    active_brush().bdef.min_radius_fraction = 1.0f;
    // The last argument of the call caps the radius at 10. Uncapped, a radius of 30 would paint
    // (11, 0) black. The single outline blends black straight into white, hence 128 and not 64 or
    // 192.
    active_brush().bdef.radius = 30.0f;
    PreviewImage one(40, 40);
    Brush::brush_fpu(engine(), active_brush().bdef, one.data(), 40, 40, one.rowbytes(), 65536, 10.0f);
    const Case single[] = {
        {0, 0, 0}, {9, 0, 0}, {10, 0, grey(128)}, {11, 0, kUntouched}, {5, 5, 0},
    };
    for (const Case& c : single) EXPECT_EQ(one.at(20 + c.dy, 20 + c.dx), c.expected) << c.dx << "," << c.dy;
}

TEST_F(BrushPreviewTest, SqueezePreviewCases) {
    active_brush().bdef.radius = 10.0f;
    struct Case {
        const char* what;
        float max_x, min_x, thinness;
        std::vector<std::pair<int, int>> offsets; // dx, dy
        std::vector<uint32_t> expected;
    };
    // The ellipse of the maximum squeeze is black and that of the minimum is 0x808080, with the
    // narrower one on top. So the middle is black when the maximum is narrower and grey when it is
    // wider. Where the two outlines touch, at (0, 10) in the third case, the shade is the inner
    // outline's 64 and not the outer one's 192.
    const Case cases[] = {
        {"no squeeze: the thinness ellipse", 1.0f, 1.0f, 0.5f,
         {{0, 5}, {10, 0}, {0, 6}, {0, 4}, {0, 0}},
         {grey(128), grey(128), kUntouched, 0, 0}},
        {"equal extremes: one outline", 0.5f, 0.5f, 1.0f,
         {{5, 0}, {4, 0}, {6, 0}, {0, 10}},
         {grey(128), 0, kUntouched, grey(128)}},
        {"maximum squeeze narrower", 0.5f, 1.0f, 1.0f,
         {{3, 0}, {5, 0}, {8, 0}, {10, 0}, {11, 0}, {0, 10}},
         {0, grey(64), 0x808080u, grey(192), kUntouched, grey(64)}},
        {"maximum squeeze wider", 1.0f, 0.5f, 1.0f,
         {{3, 0}, {5, 0}, {8, 0}, {10, 0}, {11, 0}},
         {0x808080u, grey(64), 0, grey(128), kUntouched}},
    };
    for (const Case& c : cases) {
        active_brush().bdef.max_x_squeeze = c.max_x;
        active_brush().bdef.min_x_squeeze = c.min_x;
        active_brush().bdef.thinness = c.thinness;
        PreviewImage img(40, 40);
        Brush::display_brush_squeeze(active_brush().bdef, img.data(), 40, 40, img.rowbytes(), 65536,
                                     50.0f);
        for (size_t k = 0; k < c.offsets.size(); ++k)
            EXPECT_EQ(img.at(20 + c.offsets[k].second, 20 + c.offsets[k].first), c.expected[k])
                << c.what << " at " << c.offsets[k].first << "," << c.offsets[k].second;
    }
}

TEST_F(BrushPreviewTest, OddSizedSqueezePreviewCentresBetweenPixels) {
    active_brush().bdef.radius = 2.0f;
    // Half of an odd side is 2.5, so pixels 2 and 3 are equally far from the centre in both
    // directions. An image of even size cannot show a centre that was rounded to a pixel.
    PreviewImage img(5, 5);
    Brush::display_brush_squeeze(active_brush().bdef, img.data(), 5, 5, img.rowbytes(), 65536,
                                 50.0f);
    // The centre (2.5, 2.5) falls between pixels: no pixel sits on it, and
    // the four around it are alike.
    EXPECT_EQ(img.at(2, 2), img.at(2, 3));
    EXPECT_EQ(img.at(2, 2), img.at(3, 3));
    EXPECT_EQ(img.at(2, 2), 0u);
    EXPECT_EQ(img.at(0, 0), kUntouched);
}

TEST_F(BrushPreviewTest, SqueezeTransformFollowsTheTiltAndKeepsOnePixel) {
    Brush::brush_def_record& b = active_brush().bdef;
    b.max_x_squeeze = 1.0f;
    b.min_x_squeeze = 0.05f;
    b.max_y_squeeze = 0.5f;
    b.min_y_squeeze = 0.5f;
    b.base_angle = float(M_PI / 6);
    Brush::bdef_extras().mouse_tilt = 0.7f;
    host.transition = 1.0;
    double m0, m1, m2, m3, x, y;
    Brush::GetCurrentSqueezeAffineTransform(engine(), active_brush().bdef, m0, m1, m2, m3, x, y, 10.0);
    EXPECT_FLOAT_EQ(float(host.last_tilt), 0.7f);
    // Row one of the rotation is divided by the x squeeze and row two by the y squeeze. The matrix
    // uses the plain 0.05, although the x handed back below is widened. Dividing by 0.05 enlarges
    // the error of the float angle ten times more than dividing by 0.5, so the first two
    // tolerances are wider.
    EXPECT_NEAR(m0, std::cos(M_PI / 6) / 0.05, 1e-5);
    EXPECT_NEAR(m1, -std::sin(M_PI / 6) / 0.05, 1e-5);
    EXPECT_NEAR(m2, std::sin(M_PI / 6) / 0.5, 1e-6);
    EXPECT_NEAR(m3, std::cos(M_PI / 6) / 0.5, 1e-6);
    // 0.05 of radius 10 is under a pixel: widened to just over one.
    EXPECT_EQ(x, 6554 / 65536.0);
    // Half of radius 10 is 5 pixels, so y needs no widening and comes back as it was set.
    EXPECT_EQ(y, 0.5);
    // Halfway through the transition.
    host.transition = 0.5;
    Brush::GetCurrentSqueezeAffineTransform(engine(), active_brush().bdef, m0, m1, m2, m3, x, y, 10.0);
    EXPECT_EQ(x, 34406 / 65536.0); // 0.525 rounded to 16.16
    // Under a pixel at a small radius: widened past 1.
    Brush::GetCurrentSqueezeAffineTransform(engine(), active_brush().bdef, m0, m1, m2, m3, x, y, 0.5);
    // One pixel at radius 0.5 needs a factor of 2, which is 131072 in 16.16, and one unit more
    // keeps it just over. The 6554 above comes about the same way: 65536 / 10 truncated to 6553,
    // plus one.
    EXPECT_EQ(x, 131073 / 65536.0);
    // A squeeze that stays wide enough on a huge radius is still at least 0.01.
    b.min_x_squeeze = 0.00001f;
    host.transition = 1.0;
    Brush::GetCurrentSqueezeAffineTransform(engine(), active_brush().bdef, m0, m1, m2, m3, x, y, 100000.0);
    // The exact comparison holds because this floor is not rounded to 16.16, where 0.01 has no
    // exact value.
    EXPECT_EQ(x, 0.01);
}

TEST_F(BrushPreviewTest, SqueezedDabPreviewLeavesTheSqueezeMatrixBehind) {
    Brush::brush_def_record& b = active_brush().bdef;
    b.radius = 8.0f;
    b.profile = 3;
    b.min_x_squeeze = 0.5f;
    host.transition = 0.5; // x squeeze 0.75
    PreviewImage img(30, 30);
    display_brush_dab(Brush::ActiveBrushOwner::get().engine(), active_brush().bdef, nullptr,
                      8 * 65536, 0, img.data(), 30, 30, img.rowbytes(), false);
    // The matrix maps image offsets back to the dab, so it holds the reciprocal of the squeeze:
    // 65536 / 0.75 truncated is 87381. Element 3 stays at 65536 because y is not squeezed.
    EXPECT_EQ(engine().pdef_forwards[0], 87381);
    EXPECT_EQ(engine().pdef_forwards[1], 0);
    EXPECT_EQ(engine().pdef_forwards[2], 0);
    EXPECT_EQ(engine().pdef_forwards[3], 65536);
    // Narrower across than along: 6 pixels out is covered vertically only.
    EXPECT_EQ(img.at(15, 15), 0u);
    // A column offset of 6 becomes 6 / 0.75 = 8, the full radius, where coverage has run out. A
    // row offset of 6 stays 6 and still lies inside the dab.
    EXPECT_LT(img.at(15 + 6, 15) & 0xFF, 0xFFu);
    EXPECT_EQ(img.at(15, 15 + 6) & 0xFF, 0xFFu);
}

} // namespace
