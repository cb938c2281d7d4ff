// The transform arithmetic of reference layers: points mapped both ways with
// truncated products, the pixel box of mapped corners rounded outward, the
// inverse kept when the matrix is singular, and the user form (scales,
// angle, slant) read from and written into a matrix.
#include "layerops/reference_layers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace reference_transform_test {

namespace Ops = Zantiq::Orvella::LayerOps;

constexpr int32_t kOne = 0x10000;

Picture::ref_trans Transform(int32_t xx, int32_t xy, int32_t yx, int32_t yy, int32_t sx, int32_t sy,
                    int32_t dx, int32_t dy) {
    Picture::ref_trans t{sx, sy, xx, xy, yx, yy, 0, 0, 0, 0, dx, dy};
    Ops::recompute_inverse(t);
    return t;
}

TEST(ReferenceTransform, PointsMapThereAndBack) {
    const struct {
        const char* name;
        Picture::ref_trans t;
        int32_t in[2], out[2];
    } cases[] = {
        {"identity about a point",
         Transform(kOne, 0, 0, kOne, 5 * kOne, 6 * kOne, 5 * kOne, 6 * kOne),
         {7 * kOne, -2 * kOne},
         {7 * kOne, -2 * kOne}},
        {"twice the size about (10, 20)",
         Transform(2 * kOne, 0, 0, 2 * kOne, 10 * kOne, 20 * kOne, 10 * kOne, 20 * kOne),
         {13 * kOne, 21 * kOne},
         {16 * kOne, 22 * kOne}},
        {"a quarter turn moved by (100, 0)",
         Transform(0, -kOne, kOne, 0, 0, 0, 100 * kOne, 0),
         {3 * kOne, 4 * kOne},
         {96 * kOne, 3 * kOne}},
        {"half size, a half pixel truncated",
         Transform(kOne / 2, 0, 0, kOne / 2, 0, 0, 0, 0),
         {3, -3},
         {1, -1}},
    };
    for (const auto& c : cases) {
        int32_t p[2] = {c.in[0], c.in[1]};
        Ops::reference_to_instance(c.t, p);
        EXPECT_EQ(p[0], c.out[0]) << c.name;
        EXPECT_EQ(p[1], c.out[1]) << c.name;
        if (std::string(c.name).find("truncated") != std::string::npos) continue;
        Ops::instance_to_reference(c.t, p);
        EXPECT_EQ(p[0], c.in[0]) << c.name << " back";
        EXPECT_EQ(p[1], c.in[1]) << c.name << " back";
    }
}

TEST(ReferenceTransform, ExtentsRoundOutwardToWholePixels) {
    // Half size about the origin: the rectangle (-3, -3) to (5, 3) maps to
    // (-1.5, -1.5) .. (2.5, 1.5), whose pixels run from -2 to 3 and -2 to 2.
    const Picture::ref_trans t = Transform(kOne / 2, 0, 0, kOne / 2, 0, 0, 0, 0);
    int32_t box[4];
    Ops::ref_extents(Rect{-3, -3, 3, 5}, t, box);
    EXPECT_EQ(box[0], -3 * kOne / 2);
    EXPECT_EQ(box[3], 3 * kOne / 2);
    Rect r{};
    ASSERT_TRUE(Ops::extent_pixels(box, r));
    EXPECT_EQ(r.left, -2);
    EXPECT_EQ(r.top, -2);
    EXPECT_EQ(r.right, 3);
    EXPECT_EQ(r.bottom, 2);
    // A box past what a floating picture's frame can hold is refused.
    const int32_t far[4] = {0, 0, 32760 * kOne, kOne};
    EXPECT_FALSE(Ops::extent_pixels(far, r));
}

TEST(ReferenceTransform, ASingularMatrixKeepsItsInverse) {
    Picture::ref_trans t = Transform(2 * kOne, 0, 0, 2 * kOne, 0, 0, 0, 0);
    ASSERT_EQ(t.backwards_xx, kOne / 2);
    t.forwards_yy = 0;
    Ops::recompute_inverse(t);
    EXPECT_EQ(t.backwards_xx, kOne / 2);
    EXPECT_EQ(t.backwards_yy, kOne / 2);
    // Through the user form too: no vertical scale is no inverse.
    Ops::standard_xform s;
    s.v_scale = 0;
    Ops::standard_xform_to_transform(s, t);
    EXPECT_EQ(t.backwards_yy, kOne / 2);
}

TEST(ReferenceTransform, UserFormRoundTripsARotationAndScale) {
    const struct {
        double angle, h, v;
    } cases[] = {{0, 1, 1}, {30, 2, 2}, {-75, 0.5, 1.5}, {170, 3, 0.25}};
    for (const auto& c : cases) {
        const double a = c.angle * M_PI / 180;
        // A turn of the first column by -angle, as the user form reads it.
        Picture::ref_trans t = Transform(int32_t(std::lround(std::cos(-a) * c.h * kOne)),
                                int32_t(std::lround(-std::sin(-a) * c.v * kOne)),
                                int32_t(std::lround(std::sin(-a) * c.h * kOne)),
                                int32_t(std::lround(std::cos(-a) * c.v * kOne)), 0, 0, 0, 0);
        const Picture::ref_trans before = t;
        const Ops::standard_xform s = Ops::transform_to_standard_xform(t);
        EXPECT_NEAR(s.h_scale, c.h * kOne, 4) << c.angle;
        EXPECT_NEAR(s.v_scale, c.v * kOne, 8) << c.angle;
        EXPECT_NEAR(s.angle, a * kOne, 4) << c.angle;
        EXPECT_NEAR(s.slant, 0, 8) << c.angle;
        Ops::standard_xform_to_transform(s, t);
        EXPECT_NEAR(t.forwards_xx, before.forwards_xx, 8) << c.angle;
        EXPECT_NEAR(t.forwards_xy, before.forwards_xy, 8) << c.angle;
        EXPECT_NEAR(t.forwards_yx, before.forwards_yx, 8) << c.angle;
        EXPECT_NEAR(t.forwards_yy, before.forwards_yy, 8) << c.angle;
    }
}

} // namespace reference_transform_test
