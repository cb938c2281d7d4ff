// Tests of the 16.16 affine transform: its three point-mapping paths, inverse
// mappings and inversion, bounds, scaling, composition and the round trip
// through the decomposed master form.
#include "utility/affine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "utility/fixed.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr int kOne = 0x10000;

Utility::CAffine2D Make(int xx, int yx, int xy, int yy, int tx, int ty) {
    Utility::CAffine2D t;
    t.Init(xx, yx, xy, yy, tx, ty);
    return t;
}

::testing::AssertionResult Fields(const Utility::CAffine2D& t, int xx, int yx, int xy, int yy,
                                  int tx, int ty) {
    int f[6];
    t.Fetch(&f[0], &f[1], &f[2], &f[3], &f[4], &f[5]);
    if (f[0] == xx && f[1] == yx && f[2] == xy && f[3] == yy && f[4] == tx && f[5] == ty)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << std::hex << f[0] << " " << f[1] << " " << f[2] << " " << f[3]
                                         << " " << f[4] << " " << f[5];
}

Utility::CFixedPoint2 Mapped(const Utility::CAffine2D& t, int x, int y) {
    Utility::CFixedPoint2 out;
    t.Transform(Utility::CFixedPoint2(x, y), out);
    return out;
}

const Utility::CAffine2D kRot90 = Make(0, kOne, -kOne, 0, 0, 0);

TEST(CAffine2D, IdentityAndTranslationMapExactly) {
    Utility::CAffine2D t = Make(1, 2, 3, 4, 5, 6);
    t.SetIdentity();
    EXPECT_TRUE(Fields(t, kOne, 0, 0, kOne, 0, 0));
    EXPECT_EQ(Mapped(t, 0x12345, -0x7654321), Utility::CFixedPoint2(0x12345, -0x7654321));
    t.Translate(Utility::CFixedVector2(kOne, -3));
    t.Translate(Utility::CFixedVector2(1, 0));
    EXPECT_TRUE(Fields(t, kOne, 0, 0, kOne, kOne + 1, -3));
    EXPECT_EQ(Mapped(t, INT32_MAX, 7), Utility::CFixedPoint2(INT32_MIN + kOne, 4));  // wraps, no overflow trap
}

TEST(CAffine2D, TransformPaths) {
    // Axis-aligned scale 2 with tx = 1.0: (1, 1) -> (3, 2).
    const Utility::CAffine2D s = Make(2 * kOne, 0, 0, 2 * kOne, kOne, 0);
    EXPECT_EQ(Mapped(s, kOne, kOne), Utility::CFixedPoint2(3 * kOne, 2 * kOne));
    // Axis-aligned products truncate toward zero: 0.5 * -3/65536 = -1.5/65536 -> -1.
    const Utility::CAffine2D half = Make(kOne / 2, 0, 0, kOne / 2, 0, 0);
    EXPECT_EQ(Mapped(half, -3, 3), Utility::CFixedPoint2(-1, 1));
    // General path: the sum is truncated once, not each product.
    const Utility::CAffine2D shear = Make(kOne / 2, 0, kOne / 2, kOne, 0, 0);
    EXPECT_EQ(Mapped(shear, 1, 1), Utility::CFixedPoint2(1, 1));  // 0.5/65536 + 0.5/65536 = 1/65536
    EXPECT_EQ(Mapped(kRot90, kOne, 0), Utility::CFixedPoint2(0, kOne));
    // The one-argument form works in place.
    Utility::CFixedPoint2 p(kOne, 0);
    kRot90.Transform(p);
    EXPECT_EQ(p, Utility::CFixedPoint2(0, kOne));
}

TEST(CAffine2D, VecTransformTruncatesEachProductAndIgnoresTranslation) {
    const Utility::CAffine2D shear = Make(kOne / 2, 0, kOne / 2, kOne, 5 * kOne, 5 * kOne);
    Utility::CFixedVector2 v(1, 1);
    shear.VecTransform(v);
    EXPECT_EQ(v, Utility::CFixedVector2(0, 1));  // 0 + 0 for x, unlike the point path
    Utility::CFixedVector2 w(kOne, 0);
    kRot90.VecTransform(w);
    EXPECT_EQ(w, Utility::CFixedVector2(0, kOne));
}

TEST(CAffine2D, InverseMappingsUndoTheTransform) {
    Utility::CFixedPoint2 p(0, kOne);
    kRot90.InverseTransform(p);
    EXPECT_EQ(p, Utility::CFixedPoint2(kOne, 0));

    const Utility::CAffine2D t = Make(3 * kOne, kOne / 4, -kOne / 2, 2 * kOne, 7 * kOne, -kOne);
    const Utility::CFixedPoint2 src(5 * kOne + 123, -2 * kOne);
    Utility::CFixedPoint2 q = Mapped(t, src.x, src.y);
    t.InverseTransform(q);
    EXPECT_NEAR(q.x, src.x, 2);
    EXPECT_NEAR(q.y, src.y, 2);

    Utility::CFixedVector2 v(kOne, 2 * kOne);
    t.VecTransform(v);
    t.InverseTransformVec(v);
    EXPECT_NEAR(v.x, kOne, 2);
    EXPECT_NEAR(v.y, 2 * kOne, 2);

    // Inverse() then Transform agrees with InverseTransform: exactly when the
    // inverse coefficients are representable, to the rounding of the
    // coefficients otherwise.
    const Utility::CAffine2D exact = Make(0, 2 * kOne, -2 * kOne, 0, 3 * kOne, -kOne / 4);
    const struct {
        Utility::CAffine2D t;
        int slack;
    } cases[] = {{exact, 0}, {t, 64}};
    const Utility::CFixedPoint2 points[] = {Utility::CFixedPoint2(0, 0), Utility::CFixedPoint2(kOne, kOne), Utility::CFixedPoint2(-0x345678, 0x12345)};
    for (const auto& c : cases) {
        Utility::CAffine2D inv = c.t;
        inv.Inverse();
        for (const Utility::CFixedPoint2& pt : points) {
            Utility::CFixedPoint2 a = pt;
            c.t.InverseTransform(a);
            EXPECT_NEAR(Mapped(inv, pt.x, pt.y).x, a.x, c.slack);
            EXPECT_NEAR(Mapped(inv, pt.x, pt.y).y, a.y, c.slack);
        }
    }
}

TEST(CAffine2D, InverseFigures) {
    Utility::CAffine2D t = Make(2 * kOne, 0, 0, 2 * kOne, kOne, 0);
    t.Inverse();
    EXPECT_TRUE(Fields(t, 0x8000, 0, 0, 0x8000, -0x8000, 0));
    Utility::CAffine2D rot = kRot90;
    rot.Translate(Utility::CFixedVector2(kOne, 2 * kOne));
    rot.Inverse();
    EXPECT_TRUE(Fields(rot, 0, -kOne, kOne, 0, -2 * kOne, kOne));
}

TEST(CAffine2D, SingularTransformInvertsToZeros) {
    Utility::CAffine2D zero = Make(0, 0, 0, 0, 0, 0);
    zero.Inverse();
    EXPECT_TRUE(Fields(zero, 0, 0, 0, 0, 0, 0));

    // Rank one with a translation: every point and vector maps back to (0, 0).
    Utility::CAffine2D rank1 = Make(kOne, kOne, 2 * kOne, 2 * kOne, 3 * kOne, 4 * kOne);
    Utility::CFixedPoint2 p(5 * kOne, 6 * kOne);
    rank1.InverseTransform(p);
    EXPECT_EQ(p, Utility::CFixedPoint2(0, 0));
    Utility::CFixedVector2 v(5 * kOne, 6 * kOne);
    rank1.InverseTransformVec(v);
    EXPECT_EQ(v, Utility::CFixedVector2(0, 0));
    rank1.Inverse();
    EXPECT_TRUE(Fields(rank1, 0, 0, 0, 0, 0, 0));
}

TEST(CAffine2D, TransformBounds) {
    Utility::CBounds empty(0, 10, 5, 2);  // right < left
    const Utility::CBounds before = empty;
    kRot90.TransformBounds(&empty);
    kRot90.InverseTransformBounds(&empty);
    EXPECT_EQ(empty.left, before.left);
    EXPECT_EQ(empty.right, before.right);
    EXPECT_EQ(empty.top, before.top);
    EXPECT_EQ(empty.bottom, before.bottom);

    Utility::CBounds b(0, 0, kOne, kOne);  // top, left, bottom, right
    kRot90.TransformBounds(&b);
    EXPECT_EQ(b.left, -kOne);
    EXPECT_EQ(b.right, 0);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.bottom, kOne);
    kRot90.InverseTransformBounds(&b);
    EXPECT_EQ(b.left, 0);
    EXPECT_EQ(b.right, kOne);
    EXPECT_EQ(b.top, 0);
    EXPECT_EQ(b.bottom, kOne);

    // A single point (zero width and height) is not empty.
    Utility::CBounds pt(kOne, 2 * kOne, kOne, 2 * kOne);
    Make(2 * kOne, 0, 0, 3 * kOne, kOne, 0).TransformBounds(&pt);
    EXPECT_EQ(pt.left, 5 * kOne);
    EXPECT_EQ(pt.right, 5 * kOne);
    EXPECT_EQ(pt.top, 3 * kOne);
    EXPECT_EQ(pt.bottom, 3 * kOne);
}

TEST(CAffine2D, ScaleFromDeterminant) {
    EXPECT_FLOAT_EQ(Make(2 * kOne, 0, 0, 2 * kOne, 9, 9).GetScaleSquared(), 4.0f);
    EXPECT_EQ(Make(2 * kOne, 0, 0, 2 * kOne, 9, 9).GetScale(), 2 * kOne);
    // Mirrored: the absolute value of the determinant.
    EXPECT_FLOAT_EQ(Make(-3 * kOne, 0, 0, 3 * kOne, 0, 0).GetScaleSquared(), 9.0f);
    EXPECT_EQ(kRot90.GetScale(), kOne);
    EXPECT_EQ(Make(0, 0, 0, 0, 0, 0).GetScale(), 0);
}

TEST(CAffine2D, SetScalingAboutCentre) {
    Utility::CAffine2D t;
    t.SetIdentity();
    t.SetScaling(2 * kOne, Utility::CFixedPoint2(kOne, kOne));
    EXPECT_EQ(Mapped(t, kOne, kOne), Utility::CFixedPoint2(kOne, kOne));
    EXPECT_EQ(Mapped(t, 2 * kOne, kOne), Utility::CFixedPoint2(3 * kOne, kOne));

    // s * (T(p) - c) + c for a rotated, translated transform.
    Utility::CAffine2D r = kRot90;
    r.Translate(Utility::CFixedVector2(4 * kOne, 0));
    r.SetScaling(kOne / 2, Utility::CFixedPoint2(0, 2 * kOne));
    const Utility::CFixedPoint2 p = Mapped(r, kOne, 0);  // T(p) = (4, 1)
    EXPECT_EQ(p, Utility::CFixedPoint2(2 * kOne, kOne + kOne / 2));
}

TEST(CAffine2D, ComposeBeforeAppliesOtherFirst) {
    Utility::CAffine2D t;
    t.SetIdentity();
    t.Translate(Utility::CFixedVector2(kOne, 0));
    const Utility::CAffine2D scale2 = Make(2 * kOne, 0, 0, 2 * kOne, 0, 0);
    t.ComposeBefore(&scale2);
    EXPECT_EQ(Mapped(t, kOne, 0), Utility::CFixedPoint2(3 * kOne, 0));

    // Rotation after a translation by (1, 2): (0, 0) -> (1, 2) -> (-2, 1).
    Utility::CAffine2D rot = kRot90;
    const Utility::CAffine2D move = Make(kOne, 0, 0, kOne, kOne, 2 * kOne);
    rot.ComposeBefore(&move);
    EXPECT_TRUE(Fields(rot, 0, kOne, -kOne, 0, -2 * kOne, kOne));

    // Composing with itself reads every field before writing any.
    Utility::CAffine2D twice = kRot90;
    twice.ComposeBefore(&twice);
    EXPECT_TRUE(Fields(twice, -kOne, 0, 0, -kOne, 0, 0));
}

TEST(CAffine2D, MasterRoundTrip) {
    const Utility::CAffine2D cases[] = {
        Make(kOne, 0, 0, kOne, 0, 0),
        Make(0x1A000, -0x8000, 0x4000, 0x13000, 0x123456, -0x654321),
        Make(2 * kOne, 0, 0, -3 * kOne, kOne, kOne),    // mirrored: flipY
        Make(-kOne, 0, 0, kOne, 0, 0),                  // mirrored in x
        Make(0, kOne, -kOne, 0, 0, 0),                  // xx = 0 takes the other skew formula
        Make(0, -2 * kOne, 3 * kOne, kOne / 3, 5, -5),  // xx = 0 with skew
        Make(0x30000, 0x20000, -0x10000, 0x8000, 0, 0), // strong skew
    };
    for (const Utility::CAffine2D& t : cases) {
        Utility::CMasterAffine2D m;
        t.ComputeMaster(m);
        EXPECT_FALSE(m.flipX);
        EXPECT_EQ(m.scaleX, 1.0);
        Utility::CAffine2D back = Make(0, 0, 0, 0, 0, 0);
        back.Master(&m);
        EXPECT_NEAR(back.xx, t.xx, 1);
        EXPECT_NEAR(back.yx, t.yx, 1);
        EXPECT_NEAR(back.xy, t.xy, 1);
        EXPECT_NEAR(back.yy, t.yy, 1);
        EXPECT_EQ(back.tx, t.tx);
        EXPECT_EQ(back.ty, t.ty);
    }
    Utility::CMasterAffine2D m;
    Make(2 * kOne, 0, 0, -3 * kOne, 0, 0).ComputeMaster(m);
    EXPECT_TRUE(m.flipY);
    EXPECT_DOUBLE_EQ(m.scaleY, 1.5);
    EXPECT_DOUBLE_EQ(m.scale, 2.0);
    EXPECT_EQ(m.skew, 0.0);
}

TEST(CAffine2D, ComputeMasterOfZeroFirstColumnKeepsStartValues) {
    Utility::CMasterAffine2D m;
    Make(0, 0, kOne, kOne, 3 * kOne, -kOne / 2).ComputeMaster(m);
    EXPECT_EQ(m.scale, 0.0);
    EXPECT_EQ(m.skew, 1.0);
    EXPECT_EQ(m.angle, 1.0);
    EXPECT_EQ(m.scaleY, 1.0);
    EXPECT_FALSE(m.flipY);
    EXPECT_EQ(m.offset[0], 3.0);
    EXPECT_EQ(m.offset[1], -0.5);
}

TEST(CMasterAffine2D, MasterMatchesItsOwnTransform) {
    double offset[2] = {10.0, -4.5};
    Utility::CMasterAffine2D m;
    m.Init(true, false, 1.5, 0.75, 0.25, 2.0, 0.6, offset);
    Utility::CAffine2D t;
    t.Master(&m);
    const double points[][2] = {{1.0, 0.0}, {-3.0, 2.5}};
    for (const double* pt : points) {
        double p[2] = {pt[0], pt[1]};
        m.Transform(p);
        const Utility::CFixedPoint2 q = Mapped(t, Utility::RoundToFixed(pt[0]), Utility::RoundToFixed(pt[1]));
        EXPECT_NEAR(q.x / 65536.0, p[0], 1e-3);
        EXPECT_NEAR(q.y / 65536.0, p[1], 1e-3);
        double v[2] = {pt[0], pt[1]};
        m.VecTransform(v);
        EXPECT_NEAR(v[0], p[0] - offset[0], 1e-12);
        EXPECT_NEAR(v[1], p[1] - offset[1], 1e-12);
    }
}

TEST(CMasterAffine2D, OrthonormalAndJustOffset) {
    Utility::CMasterAffine2D m;
    m.SetIdentity();
    EXPECT_TRUE(m.Orthonormal());
    EXPECT_TRUE(m.JustOffset());
    double offset[2] = {3.0, 4.0};
    m.Init(false, false, 1.0, 1.0, 0.0, 1.0, 0.0, offset);
    EXPECT_TRUE(m.JustOffset());
    m.Init(false, false, 1.0, 1.0, 0.0, 2.5, 1.2, offset);  // rotated and scaled
    EXPECT_TRUE(m.Orthonormal());
    EXPECT_FALSE(m.JustOffset());
    struct Case {
        bool flipX, flipY;
        double scaleX, scaleY, skew;
    } notOrtho[] = {{true, false, 1, 1, 0}, {false, true, 1, 1, 0}, {false, false, 2, 1, 0},
                    {false, false, 1, 0.5, 0}, {false, false, 1, 1, 0.1}};
    for (const Case& c : notOrtho) {
        m.Init(c.flipX, c.flipY, c.scaleX, c.scaleY, c.skew, 1.0, 0.0, offset);
        EXPECT_FALSE(m.Orthonormal());
        EXPECT_FALSE(m.JustOffset());
    }
}

} // namespace
