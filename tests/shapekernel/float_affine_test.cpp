// The float affine map: the zero and identity values, the singular inverse,
// bounds of mapped boxes, 16.16 conversions both ways, the fixed-point offset
// map folded into a translation, the placement record, composition, scaling
// about a point, the scale of mirroring maps and the full mapping's offset.
#include "shapekernel/float_affine.h"

#include <gtest/gtest.h>

#include <cmath>

#include "utility/offset_affine.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace float_affine_cases {

constexpr double kPi = 3.14159265358979323846;

// Transform overwrites the point it is given, so the helper builds a fresh one and returns it.
// Callers can then map several literal points through one const map.
Utility::Vector2D Mapped(const ShapeKernel::DTAffine2D& m, float x, float y) {
    Utility::Vector2D p{x, y};
    m.Transform(p);
    return p;
}

// Init takes the four matrix entries first and the translation last, so s lands on the diagonal
// and the origin stays fixed.
ShapeKernel::DTAffine2D Scaled(float s) {
    ShapeKernel::DTAffine2D m;
    m.Init(s, 0.0f, 0.0f, s, 0.0f, 0.0f);
    return m;
}

TEST(FloatAffine, TheDefaultIsTheZeroMapAndInitIdentTheIdentity) {
    ShapeKernel::DTAffine2D m;
    // Every term is a product with 0 or 1 or a sum with 0, so the results are exact and EXPECT_EQ
    // is used. A product such as -3 times 0 gives negative zero, which still compares equal to 0.
    const Utility::Vector2D zero = Mapped(m, 12.5f, -3.0f);
    EXPECT_EQ(zero.x, 0.0f);
    EXPECT_EQ(zero.y, 0.0f);
    m.InitIdent();
    const Utility::Vector2D same = Mapped(m, 12.5f, -3.0f);
    EXPECT_EQ(same.x, 12.5f);
    EXPECT_EQ(same.y, -3.0f);
}

TEST(FloatAffine, ASingularMapSendsEverythingBackToTheOrigin) {
    ShapeKernel::DTAffine2D singular;
    // The determinant is 1 * 4 - 2 * 2 = 0. The translation 7, 9 is not zero on purpose: an
    // inverse that still subtracted it would not end at the origin.
    singular.Init(1.0f, 2.0f, 2.0f, 4.0f, 7.0f, 9.0f); // det 0
    for (const ShapeKernel::DTAffine2D& m : {ShapeKernel::DTAffine2D(), singular}) {
        Utility::Vector2D p{5.0f, 6.0f};
        m.InverseTransform(p);
        EXPECT_EQ(p.x, 0.0f);
        EXPECT_EQ(p.y, 0.0f);
        Utility::Vector2D v{5.0f, 6.0f};
        m.InverseTransformVec(v);
        EXPECT_EQ(v.x, 0.0f);
        EXPECT_EQ(v.y, 0.0f);
        // With no inverse the box collapses to a point at the origin. That is not the empty value,
        // whose edges are inverted, so a caller cannot detect a singular map by asking the box for
        // Null.
        ShapeKernel::DTBounds box(1.0f, 2.0f, 30.0f, 40.0f);
        m.InverseTransformBounds(&box);
        EXPECT_EQ(box.left, 0.0f);
        EXPECT_EQ(box.top, 0.0f);
        EXPECT_EQ(box.right, 0.0f);
        EXPECT_EQ(box.bottom, 0.0f);
    }
}

TEST(FloatAffine, TheInverseUndoesTheMap) {
    ShapeKernel::DTAffine2D m;
    // The determinant is 2 * 3 - 0.5 * -1 = 6.5, so an inverse exists. Dividing by 6.5 is not
    // exact in binary, hence the tolerances below.
    m.Init(2.0f, 0.5f, -1.0f, 3.0f, 10.0f, -4.0f);
    Utility::Vector2D p = Mapped(m, 3.0f, 7.0f);
    m.InverseTransform(p);
    EXPECT_NEAR(p.x, 3.0f, 1e-5);
    EXPECT_NEAR(p.y, 7.0f, 1e-5);
    // The vector forms are checked as a pair on their own value. Both must treat the translation
    // 10, -4 the same way or the round trip misses (3, 7).
    Utility::Vector2D v{3.0f, 7.0f};
    m.VecTransform(v);
    m.InverseTransformVec(v);
    EXPECT_NEAR(v.x, 3.0f, 1e-5);
    EXPECT_NEAR(v.y, 7.0f, 1e-5);
}

TEST(FloatAffine, BoundsAreThoseOfTheFourMappedCorners) {
    ShapeKernel::DTAffine2D rotation;
    ShapeKernel::DTMasterAffine2D quarter;
    const double origin[2] = {0.0, 0.0};
    // The arguments are the two flips, the two axis scales, the slant, the overall scale, the
    // angle in radians and the offset. Here everything but the angle is neutral.
    quarter.Init(false, false, 1, 1, 0, 1, kPi / 2, origin);
    rotation.Master(&quarter);

    // The empty value has its minimum edges at 1e38 and its maximum edges at -1e38. Taking the
    // smallest and largest of its mapped corners would turn it into a huge box that is not empty,
    // so it has to be passed over.
    ShapeKernel::DTBounds empty;
    rotation.TransformBounds(&empty);
    EXPECT_TRUE(empty.Null());
    EXPECT_EQ(empty.left, ShapeKernel::DTBounds::kEmptyMin) << "an empty box is left as it was";

    ShapeKernel::DTBounds box(0.0f, 0.0f, 10.0f, 10.0f);
    // The turn sends (x, y) to (y, -x), so the corners span 0 to 10 across and -10 to 0 down. The
    // size stays 10 x 10 and the top becomes -10.
    rotation.TransformBounds(&box);
    EXPECT_NEAR(box.Width(), 10.0f, 1e-5);
    EXPECT_NEAR(box.Height(), 10.0f, 1e-5);
    EXPECT_NEAR(box.top, -10.0f, 1e-5) << "a positive angle turns up the display";

    ShapeKernel::DTBounds diamond(0.0f, 0.0f, 10.0f, 10.0f);
    // Changing the record does not touch a map already built from it, so Master has to run again;
    // it replaces the earlier coefficients. At 45 degrees the width is 10 cos + 10 sin, about
    // 14.14.
    quarter.angle = kPi / 4;
    rotation.Master(&quarter);
    rotation.TransformBounds(&diamond);
    EXPECT_NEAR(diamond.Width(), 10.0f * std::sqrt(2.0f), 1e-4) << "the box of a rotated box is larger";
}

TEST(FloatAffine, SixteenSixteenConversions) {
    ShapeKernel::DTAffine2D m;
    m.Init(1.5f, -1.5f, 0.25f, -0.25f, 3.0f, -2.0f);
    int a = 0, b = 0, c = 0, d = 0, tx = 0, ty = 0;
    // Fetch scales by 65536, adds 0.5 and truncates toward zero. 1.5 gives 98304.5 and then 98304,
    // while -1.5 gives -98303.5 and then -98303, so exact negative values come out one unit high.
    m.Fetch(&a, &b, &c, &d, &tx, &ty);
    EXPECT_EQ(a, 98304);
    EXPECT_EQ(b, -98303) << "truncation after adding a half";
    EXPECT_EQ(c, 16384);
    EXPECT_EQ(d, -16383);
    EXPECT_EQ(tx, 3 * 65536);
    EXPECT_EQ(ty, -2 * 65536 + 1);

    ShapeKernel::DTAffine2D back;
    // Integer arguments select the 16.16 form of Init, which divides by 65536: 98304 becomes 1.5
    // and -32768 becomes -0.5. Mixing in a float literal would change which overload is
    // considered.
    back.Init(98304, 0, 0, 65536, -32768, 65536 * 5);
    EXPECT_EQ(back.a, 1.5f);
    EXPECT_EQ(back.tx, -0.5f);
    EXPECT_EQ(back.ty, 5.0f);

    // 0x8000 is a half and -0x10000 is -1, so the translation goes from (-0.5, 5) to (0, 4).
    back.Translate(Utility::CFixedVector2(0x8000, -0x10000));
    EXPECT_EQ(back.tx, 0.0f);
    EXPECT_EQ(back.ty, 4.0f);

    Utility::CFixedPoint2 p(0x20000, 0x10000); // (2, 1)
    // x is 1.5 * 2 + 0 = 3 and y is 1 * 1 + 4 = 5. The inverse takes the same variable back to (2,
    // 1).
    back.Transform(p);
    EXPECT_EQ(p.x, 3 * 65536);
    EXPECT_EQ(p.y, 5 * 65536);
    back.InverseTransform(p);
    EXPECT_EQ(p.x, 0x20000);
    EXPECT_EQ(p.y, 0x10000);
}

TEST(FloatAffine, TheOffsetMapFoldsItsSourceOffsetIntoTheTranslation) {
    Utility::COffsetAffine2D fixed;
    // The fixed map subtracts a source offset, here 4, before the matrix and adds a destination
    // offset, here 10, after it. The float map has a single translation, so it must hold 10 - 4 =
    // 6, and x = 4 still lands on 10.
    fixed.Init(65536, 0, 0, 65536, 10 * 65536, 0, 4 * 65536, 0);
    const ShapeKernel::DTAffine2D m(fixed);
    EXPECT_EQ(m.tx, 6.0f);
    EXPECT_EQ(Mapped(m, 4.0f, 0.0f).x, 10.0f);

    Utility::COffsetAffine2D scaled;
    scaled.Init(2 * 65536, 0, 65536, 3 * 65536, 65536, 2 * 65536, 65536, 65536);
    ShapeKernel::DTAffine2D s;
    s.Init(&scaled);
    // Transform works in place, so q is copied before p is mapped. Relative to the source offset
    // (1, 1) the point is (4, 6), and with whole coefficients neither map has anything to round.
    Utility::CFixedPoint2 p(5 * 65536, 7 * 65536), q = p;
    scaled.Transform(p);
    s.Transform(q);
    EXPECT_EQ(p, q) << "the float map agrees with the fixed one on whole points";
}

TEST(FloatAffine, ThePlacementRecordBuildsFlipsSlantRotationScaleAndOffset) {
    struct Case {
        const char* what;
        bool flip_h, flip_v;
        double sh, sv, slant, scale, angle;
        Utility::Vector2D in, out;
    };
    // The rows pin the order of the steps around the offset (5, 7). With scales 2 and 3 and
    // overall 10, (1, 1) gives (20, 30) and then (25, 37), so the offset itself is not scaled.
    // With slant 0.5, (0, 2) becomes (1, 2); with the vertical flip it becomes (-1, -2), so the
    // shear uses the flipped y.
    const Case cases[] = {
        {"default is the offset alone", false, false, 1, 1, 0, 1, 0, {1, 2}, {6, 9}},
        {"a quarter turn maps x up the display", false, false, 1, 1, 0, 1, kPi / 2, {1, 0}, {5, 6}},
        {"both flips", true, true, 1, 1, 0, 1, 0, {1, 2}, {4, 5}},
        {"axis scales then overall scale", false, false, 2, 3, 0, 10, 0, {1, 1}, {25, 37}},
        {"slant shears x by y", false, false, 1, 1, 0.5, 1, 0, {0, 2}, {6, 9}},
        {"the vertical flip negates the shear", false, true, 1, 1, 0.5, 1, 0, {0, 2}, {4, 5}},
    };
    const double offset[2] = {5.0, 7.0};
    for (const Case& k : cases) {
        ShapeKernel::DTMasterAffine2D record;
        record.Init(k.flip_h, k.flip_v, k.sh, k.sv, k.slant, k.scale, k.angle, offset);
        ShapeKernel::DTAffine2D m;
        m.Master(&record);
        const Utility::Vector2D p = Mapped(m, k.in.x, k.in.y);
        EXPECT_NEAR(p.x, k.out.x, 1e-5) << k.what;
        EXPECT_NEAR(p.y, k.out.y, 1e-5) << k.what;
    }

    ShapeKernel::DTMasterAffine2D identity;
    const double none[2] = {0.0, 0.0};
    identity.Init(false, false, 1, 1, 0, 1, 0, none);
    ShapeKernel::DTAffine2D m;
    m.Master(&identity);
    // These are exact comparisons: a neutral record must give a true identity with no residue from
    // the sine and cosine of 0.
    EXPECT_EQ(m.a, 1.0f);
    EXPECT_EQ(m.b, 0.0f);
    EXPECT_EQ(m.c, 0.0f);
    EXPECT_EQ(m.d, 1.0f);
}

TEST(FloatAffine, ComposeBeforeAppliesTheOtherFirst) {
    ShapeKernel::DTAffine2D twice = Scaled(2.0f);
    ShapeKernel::DTAffine2D shift;
    shift.InitIdent();
    shift.Translate(Utility::Vector2D{5.0f, 0.0f});
    // The argument is applied first and the receiver second: 2 * (1 + 5) = 12. The opposite order
    // would give 2 * 1 + 5 = 7.
    twice.ComposeBefore(&shift);
    EXPECT_EQ(Mapped(twice, 1.0f, 0.0f).x, 12.0f) << "2 x + 10";

    ShapeKernel::DTAffine2D first, second;
    first.Init(0.0f, 1.0f, -1.0f, 0.0f, 3.0f, 4.0f);
    second.Init(2.0f, 0.5f, 1.0f, 1.5f, -1.0f, 2.0f);
    // ComposeBefore changes its receiver, so the composition is made on a copy and second stays
    // usable for the two separate steps it is compared with.
    ShapeKernel::DTAffine2D both = second;
    both.ComposeBefore(&first);
    const Utility::Vector2D step = Mapped(second, Mapped(first, 2.0f, 5.0f).x, Mapped(first, 2.0f, 5.0f).y);
    const Utility::Vector2D once = Mapped(both, 2.0f, 5.0f);
    EXPECT_NEAR(once.x, step.x, 1e-5);
    EXPECT_NEAR(once.y, step.y, 1e-5);
}

TEST(FloatAffine, ScalingAboutAPointKeepsWhatMappedOntoIt) {
    ShapeKernel::DTAffine2D m;
    m.Init(1.0f, 0.0f, 0.0f, 1.0f, 3.0f, 4.0f);
    const Utility::Vector2D centre{13.0f, 24.0f}; // (10, 20) maps here
    // The centre is given in mapped coordinates, and the scaling acts after the map already held.
    // (14, 20) maps to (17, 24), 4 to the right of the centre, and ends at 13 + 0.5 * 4 = 15.
    m.SetScaling(0.5f, centre);
    const Utility::Vector2D kept = Mapped(m, 10.0f, 20.0f);
    EXPECT_EQ(kept.x, 13.0f);
    EXPECT_EQ(kept.y, 24.0f);
    const Utility::Vector2D halved = Mapped(m, 14.0f, 20.0f);
    EXPECT_EQ(halved.x, 15.0f) << "distances from the centre halve";

    ShapeKernel::DTAffine2D f;
    f.InitIdent();
    // The fixed form takes the factor in 16.16 as well: 0x20000 is 2 and the centre is (1, 1), so
    // x = 2 goes to 1 + 2 * (2 - 1) = 3.
    f.SetScaling(0x20000, Utility::CFixedPoint2(0x10000, 0x10000));
    EXPECT_EQ(Mapped(f, 2.0f, 2.0f).x, 3.0f);
}

TEST(FloatAffine, TheScaleIsTheGeometricMeanOfTheAxisScalesEvenWhenMirrored) {
    const double origin[2] = {0.0, 0.0};
    // The angles include a quarter turn, where the diagonal entries are almost 0, and ones with a
    // negative sine or cosine, so a scale read from one entry alone would fail.
    for (double angle : {0.0, 0.3, kPi / 2, 2.0, -1.0}) {
        ShapeKernel::DTMasterAffine2D record;
        record.Init(false, false, 1, 1, 0, 3, angle, origin);
        ShapeKernel::DTAffine2D m;
        m.Master(&record);
        EXPECT_NEAR(m.GetScale(), 3.0f, 1e-5) << angle;
        // A single flip turns the determinant from 9 to -9. The square root of that would be NaN,
        // so the scale must not depend on its sign.
        record.flip_horizontal = true;
        m.Master(&record);
        EXPECT_NEAR(m.GetScale(), 3.0f, 1e-5) << "mirrored at " << angle;
        EXPECT_FALSE(std::isnan(m.GetScale()));
    }
}

// A placement that shifts by the reference point, to see the full mapping's order.
class ShiftByReference final : public ShapeKernel::DTPlacementMapping {
public:
    void TransformPoint(const Utility::Vector2D& in, Utility::Vector2D& out, const Utility::Vector2D& ref) const override {
        out = {in.x + ref.x, in.y + ref.y};
    }
    void TransformShape(const ShapeKernel::TShapePoint& in, ShapeKernel::TShapePoint& out,
                        const Utility::Vector2D& ref) const override {
        // Copying the whole record first carries the flags over; the three calls below then
        // replace just the coordinates.
        out = in;
        TransformPoint(in.anchor, out.anchor, ref);
        TransformPoint(in.c1, out.c1, ref);
        TransformPoint(in.c2, out.c2, ref);
    }
    void TransformBounds(const ShapeKernel::DTBounds& in, ShapeKernel::DTBounds& out,
                         const Utility::Vector2D& ref) const override {
        out = in;
        out.Translate(ref);
    }
};

TEST(FloatAffine, TheFullMappingAddsItsOffsetAfterThePlacement) {
    const ShiftByReference placement;
    ShapeKernel::DTFullTransform full;
    // The mapping holds the address of the placement, so the placement is declared first and
    // outlives it.
    full.placement = &placement;
    full.offset = {100.0f, 200.0f};
    full.reference = {1.0f, 2.0f};

    Utility::Vector2D out;
    // The reference and the offset both add up here: x is 3 + 1 + 100 = 104 and y is 4 + 2 + 200 =
    // 206.
    full.TransformPoint(Utility::Vector2D{3.0f, 4.0f}, out);
    EXPECT_EQ(out.x, 104.0f);
    EXPECT_EQ(out.y, 206.0f);

    ShapeKernel::TShapePoint in;
    // Bits are set in several parts of the word so that a mapping which rebuilt just the segment
    // kind would fail the comparison of the flags.
    in.flags = 0x10000 | ShapeKernel::TShapePoint::kCorner | 0x7;
    in.anchor = {1.0f, 1.0f};
    in.c1 = {2.0f, 2.0f};
    in.c2 = {3.0f, 3.0f};
    ShapeKernel::TShapePoint shaped;
    full.TransformShape(in, shaped);
    EXPECT_EQ(shaped.flags, in.flags) << "flags are carried along";
    EXPECT_EQ(shaped.SegmentKind(), ShapeKernel::TShapePoint::kCubicSegment);
    EXPECT_EQ(shaped.c2.x, 104.0f);
    EXPECT_EQ(shaped.c2.y, 205.0f);

    ShapeKernel::DTBounds box(0.0f, 0.0f, 1.0f, 1.0f), mapped;
    full.TransformBounds(box, mapped);
    EXPECT_EQ(mapped.left, 101.0f);
    EXPECT_EQ(mapped.bottom, 203.0f);
    ShapeKernel::DTBounds empty, still;
    full.TransformBounds(empty, still);
    EXPECT_TRUE(still.Null()) << "the offset leaves an empty box alone";

    // A default mapping has no placement, and the point then skips that step: 3 + 1 = 4.
    ShapeKernel::DTFullTransform bare;
    bare.offset = {1.0f, 1.0f};
    bare.TransformPoint(Utility::Vector2D{3.0f, 4.0f}, out);
    EXPECT_EQ(out.x, 4.0f) << "without a placement only the offset maps";
}

} // namespace float_affine_cases
