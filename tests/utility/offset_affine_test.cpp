// The offset affine map: the source offset, truncation toward zero forward
// and rounding backward, the fast paths agreeing with the general formula,
// the inverse, the scale and the bounds of mapped corners.
#include "utility/offset_affine.h"

#include <gtest/gtest.h>

#include <cmath>

namespace Utility = Zantiq::Orvella::Utility;

namespace offset_affine_cases {

constexpr int kOne = 0x10000;

Utility::COffsetAffine2D Make(int a, int b, int c, int d, int dx, int dy, int sx, int sy) {
    Utility::COffsetAffine2D m;
    m.Init(a, b, c, d, dx, dy, sx, sy);
    return m;
}

// The general formula, written out once with no fast path.
Utility::CFixedPoint2 General(const Utility::COffsetAffine2D& m, Utility::CFixedPoint2 p) {
    const double u = double(p.x) - m.sx, v = double(p.y) - m.sy;
    return Utility::CFixedPoint2(int32_t(std::trunc((double(m.a) * u + double(m.c) * v) / 65536.0) + m.dx),
                        int32_t(std::trunc((double(m.b) * u + double(m.d) * v) / 65536.0) + m.dy));
}

TEST(OffsetAffine, TheIdentityAndItsOffsets) {
    Utility::COffsetAffine2D m;
    m.SetIdentity();
    Utility::CFixedPoint2 p(123456, -98765);
    m.Transform(p);
    EXPECT_EQ(p, Utility::CFixedPoint2(123456, -98765));

    m.Init(kOne, 0, 0, kOne, 3 * kOne, 0, 10 * kOne, 0);
    Utility::CFixedPoint2 q(12 * kOne, 0), out;
    m.Transform(q, out);
    EXPECT_EQ(out, Utility::CFixedPoint2(5 * kOne, 0));
    EXPECT_EQ(q, Utility::CFixedPoint2(12 * kOne, 0)) << "the input is left alone";

    m.Translate(Utility::CFixedVector2(kOne, 2 * kOne));
    m.TranslateSource(Utility::CFixedVector2(-kOne, 0));
    m.Transform(q, out);
    EXPECT_EQ(out, Utility::CFixedPoint2(7 * kOne, 2 * kOne)); // (12 - 9) + 4
}

TEST(OffsetAffine, FastPathsGiveTheGeneralFormulasResults) {
    const Utility::COffsetAffine2D maps[] = {
        Make(kOne, 0, 0, kOne, 7 * kOne + 5, -3, 11, 2 * kOne),         // translation only
        Make(kOne / 2, 0, 0, kOne / 2, 0, 0, 0, 0),                     // halving
        Make(3 * kOne + 7, 0, 0, -kOne / 3, 1000, -1000, -17, 23),      // diagonal with offsets
        Make(46341, 46341, -46341, 46341, 50 * kOne, 60 * kOne, 5, -5), // rotation by 45 degrees
    };
    const Utility::CFixedPoint2 points[] = {{0, 0}, {-3, 0}, {3, -1}, {kOne + 1, -kOne - 1}, {-1000 * kOne - 77, 999 * kOne + 3}};
    for (const Utility::COffsetAffine2D& m : maps) {
        for (const Utility::CFixedPoint2& p : points) {
            Utility::CFixedPoint2 q = p;
            m.Transform(q);
            EXPECT_EQ(q, General(m, p)) << m.a << " " << p.x << "," << p.y;
            int pair[2] = {p.x, p.y};
            m.Transform(pair);
            EXPECT_EQ(Utility::CFixedPoint2(pair[0], pair[1]), q);
        }
    }
}

TEST(OffsetAffine, ForwardMapsTruncateTowardZero) {
    const Utility::COffsetAffine2D half = Make(kOne / 2, 0, 0, kOne / 2, 0, 0, 0, 0);
    Utility::CFixedPoint2 p(-3, 3);
    half.Transform(p);
    EXPECT_EQ(p, Utility::CFixedPoint2(-1, 1));
    Utility::CFixedVector2 v(-3, 5);
    half.VecTransform(v);
    EXPECT_EQ(v.x, -1);
    EXPECT_EQ(v.y, 2);
    // The matrix alone: offsets take no part.
    const Utility::COffsetAffine2D shifted =
        Make(2 * kOne, 0, kOne, kOne, 9 * kOne, 9 * kOne, 4 * kOne, 4 * kOne);
    Utility::CFixedVector2 w(kOne, kOne);
    shifted.VecTransform(w);
    EXPECT_EQ(w.x, 3 * kOne);
    EXPECT_EQ(w.y, kOne);
}

TEST(OffsetAffine, DoublesAreMappedWithoutRounding) {
    const Utility::COffsetAffine2D m = Make(kOne / 2, 0, kOne, kOne, 10, 20, 2, 4);
    double x = 5.5, y = 8.25;
    m.Transform(x, y);
    EXPECT_DOUBLE_EQ(x, 10 + (0.5 * 3.5 + 1.0 * 4.25));
    EXPECT_DOUBLE_EQ(y, 20 + 4.25);
    const Utility::COffsetAffine2D moved = Make(kOne, 0, 0, kOne, 10, 20, 2, 4);
    double p[2] = {0.25, -0.5};
    moved.Transform(p);
    EXPECT_DOUBLE_EQ(p[0], 8.25);
    EXPECT_DOUBLE_EQ(p[1], 15.5);
}

TEST(OffsetAffine, TheInverseMapReturnsToTheStartingPoint) {
    const Utility::COffsetAffine2D maps[] = {
        Make(kOne, 0, 0, kOne, 7 * kOne, -3 * kOne, 11, 2 * kOne),
        Make(3 * kOne, 0, 0, 4 * kOne, 1000, -1000, -17, 23),
        Make(46341, 46341, -46341, 46341, 50 * kOne, 60 * kOne, 5, -5),
        Make(2 * kOne, kOne / 3, -kOne / 5, 3 * kOne, -7, 8, 9 * kOne, -kOne),
    };
    const Utility::CFixedPoint2 points[] = {{0, 0}, {kOne, -kOne}, {123 * kOne + 45, -67 * kOne - 89}};
    for (const Utility::COffsetAffine2D& m : maps) {
        for (const Utility::CFixedPoint2& p : points) {
            Utility::CFixedPoint2 q = p;
            m.Transform(q);
            m.InverseTransform(q);
            EXPECT_NEAR(q.x, p.x, 1) << m.a;
            EXPECT_NEAR(q.y, p.y, 1) << m.a;
        }
    }
    const Utility::COffsetAffine2D singular =
        Make(kOne, 2 * kOne, kOne, 2 * kOne, 5, 6, 7 * kOne, 8 * kOne);
    Utility::CFixedPoint2 q(100, 200);
    singular.InverseTransform(q);
    EXPECT_EQ(q, Utility::CFixedPoint2(7 * kOne, 8 * kOne));
}

TEST(OffsetAffine, InvertingTwiceGivesBackTheTransform) {
    Utility::COffsetAffine2D m = Make(3 * kOne, kOne / 7, -kOne / 5, 2 * kOne, 11, -12, 13, -14);
    const Utility::COffsetAffine2D start = m;
    m.Inverse();
    EXPECT_EQ(m.dx, 13);
    EXPECT_EQ(m.sx, 11);
    EXPECT_EQ(m.dy, -14);
    EXPECT_EQ(m.sy, -12);
    m.Inverse();
    EXPECT_NEAR(m.a, start.a, 2);
    EXPECT_NEAR(m.b, start.b, 2);
    EXPECT_NEAR(m.c, start.c, 2);
    EXPECT_NEAR(m.d, start.d, 2);
    EXPECT_EQ(m.dx, 11);
    EXPECT_EQ(m.sy, -14);

    Utility::COffsetAffine2D halves = Make(2 * kOne, 0, 0, 4 * kOne, 0, 0, 0, 0);
    halves.Inverse();
    EXPECT_EQ(halves.a, kOne / 2);
    EXPECT_EQ(halves.d, kOne / 4);

    Utility::COffsetAffine2D singular = Make(kOne, kOne, kOne, kOne, 1, 2, 3, 4);
    singular.Inverse();
    EXPECT_EQ(singular.a | singular.b | singular.c | singular.d, 0);
    EXPECT_EQ(singular.dx, 3);
    EXPECT_EQ(singular.sx, 1);
}

TEST(OffsetAffine, FetchSkipsNullPointers) {
    const Utility::COffsetAffine2D m = Make(1, 2, 3, 4, 5, 6, 7, 8);
    int a = 0, d = 0, sy = 0;
    m.Fetch(&a, nullptr, nullptr, &d, nullptr, nullptr, nullptr, &sy);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(d, 4);
    EXPECT_EQ(sy, 8);
    int all[8] = {};
    m.Fetch(&all[0], &all[1], &all[2], &all[3], &all[4], &all[5], &all[6], &all[7]);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(all[i], i + 1);
}

TEST(OffsetAffine, ScaleIsTheRootOfTheDeterminant) {
    struct Case {
        Utility::COffsetAffine2D m;
        int scale;
        float squared;
    };
    const Case cases[] = {
        {Make(kOne, 0, 0, kOne, 9, 9, 9, 9), kOne, 65536.0f},
        {Make(2 * kOne, 0, 0, 8 * kOne, 0, 0, 0, 0), 4 * kOne, 1048576.0f},
        {Make(0, kOne, -kOne, 0, 0, 0, 0, 0), kOne, 65536.0f},
        {Make(-kOne, 0, 0, kOne / 4, 0, 0, 0, 0), kOne / 2, 16384.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.m.GetScale(), c.scale) << c.m.a;
        EXPECT_EQ(c.m.GetScaleSquared(), c.squared) << c.m.a;
    }
}

TEST(OffsetAffine, BoundsOfTheMappedCorners) {
    const Utility::COffsetAffine2D quarterTurn = Make(0, kOne, -kOne, 0, 0, 0, 0, 0);
    Utility::CBounds box;
    box.left = 0, box.top = 0, box.right = 10 * kOne, box.bottom = 20 * kOne;
    quarterTurn.TransformBounds(&box);
    EXPECT_EQ(box.right - box.left, 20 * kOne);
    EXPECT_EQ(box.bottom - box.top, 10 * kOne);
    EXPECT_EQ(box.left, -20 * kOne);
    EXPECT_EQ(box.top, 0);

    Utility::CBounds inverted;
    inverted.left = 5, inverted.top = 0, inverted.right = 4, inverted.bottom = 9;
    const Utility::COffsetAffine2D moved = Make(kOne, 0, 0, kOne, kOne, kOne, 0, 0);
    moved.TransformBounds(&inverted);
    EXPECT_EQ(inverted.left, 5);
    EXPECT_EQ(inverted.right, 4);
    EXPECT_EQ(inverted.bottom, 9);
}

} // namespace offset_affine_cases
