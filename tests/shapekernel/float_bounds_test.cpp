// The float box: the empty value as the start of a union, intersection,
// rounding out to 16-bit whole pixels, the rectangle round trip, insets and
// moves that leave the empty box alone, and corners in 16.16.
#include "shapekernel/float_bounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace float_bounds_cases {

// EXPECT_FLOAT_EQ allows a few units in the last place, which suits edges that come out of
// arithmetic.
void ExpectBox(const ShapeKernel::DTBounds& b, float l, float t, float r, float bt) {
    EXPECT_FLOAT_EQ(b.left, l);
    EXPECT_FLOAT_EQ(b.top, t);
    EXPECT_FLOAT_EQ(b.right, r);
    EXPECT_FLOAT_EQ(b.bottom, bt);
}

// The comparison is exact because the empty value is a fixed pattern, with minimum edges very
// large and maximum edges very small, that operations must hand on unchanged.
void ExpectEmptyValue(const ShapeKernel::DTBounds& b) {
    EXPECT_EQ(b.left, 1e38f);
    EXPECT_EQ(b.top, 1e38f);
    EXPECT_EQ(b.right, -1e38f);
    EXPECT_EQ(b.bottom, -1e38f);
}

TEST(FloatBounds, TheEmptyValueIsTheStartOfAUnion) {
    const ShapeKernel::DTBounds box(1.5f, -2.0f, 3.0f, 4.25f);
    ShapeKernel::DTBounds grown;
    EXPECT_TRUE(grown.Null());
    // A union takes the smaller minimum and the larger maximum, so min(1e38, 1.5) is 1.5 and
    // max(-1e38, 3) is 3. That is why the empty value works as a start, and why adding it to a box
    // below changes nothing.
    grown.Add(box);
    ExpectBox(grown, 1.5f, -2.0f, 3.0f, 4.25f);
    ShapeKernel::DTBounds kept = box;
    kept.Add(ShapeKernel::DTBounds());
    ExpectBox(kept, 1.5f, -2.0f, 3.0f, 4.25f);

    ShapeKernel::DTBounds points;
    points.AddPoint(Utility::CFixedPoint2(0x18000, -0x8000)); // (1.5, -0.5)
    ExpectBox(points, 1.5f, -0.5f, 1.5f, -0.5f);
    EXPECT_FALSE(points.Null()) << "a point is a box";
    // (-1, 3) moves just the left and bottom edges; the top -0.5 and the right 1.5 already reach
    // further.
    points.AddPoint(Utility::CFixedPoint2(-0x10000, 0x30000));
    ExpectBox(points, -1.0f, -0.5f, 1.5f, 3.0f);
}

TEST(FloatBounds, IntersectionAndEmptiness) {
    struct Case {
        const char* what;
        ShapeKernel::DTBounds a, b;
        ShapeKernel::DTBounds expected;
        bool empty;
    };
    // The result has the larger left and top and the smaller right and bottom. Disjoint boxes give
    // left 20 and right 10, which stays inverted and is not replaced by the empty value, so test
    // it with Null. Equal edges, 10 and 10, do not count as empty.
    const Case cases[] = {
        {"overlapping", {0, 0, 10, 10}, {5, -5, 20, 8}, {5, 0, 10, 8}, false},
        {"disjoint", {0, 0, 10, 10}, {20, 20, 30, 30}, {20, 20, 10, 10}, true},
        {"touching along a line", {0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShapeKernel::DTBounds r = c.a;
        r.Intersect(&c.b);
        ExpectBox(r, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
        EXPECT_EQ(r.Null(), c.empty);
    }
    ShapeKernel::DTBounds nan(std::numeric_limits<float>::quiet_NaN(), 0, 1, 1);
    EXPECT_FALSE(nan.Null()) << "comparisons with NaN are false";
}

TEST(FloatBounds, RoundingOutToDocumentPixels) {
    struct Case {
        const char* what;
        ShapeKernel::DTBounds box;
        int left, top, right, bottom;
    };
    // Left and top round down, right and bottom round up, and the result keeps 16 bits: 10.2
    // becomes 11, -0.25 becomes 0, and 40000 becomes 40000 - 65536 = -25536.
    const Case cases[] = {
        {"fractions round outward", {0.5f, 0.5f, 10.2f, 10.0f}, 0, 0, 11, 10},
        {"negative fractions", {-0.5f, -0.5f, -0.25f, 3.0f}, -1, -1, 0, 3},
        {"integral edges stay", {-7, 2, 8, 9}, -7, 2, 8, 9},
        {"beyond 16 bits wraps", {0, 0, 40000.0f, 1}, 0, 0, -25536, 1},
        {"the empty value gives zero", ShapeKernel::DTBounds(), 0, 0, 0, 0},
        {"beyond 32 bits gives the lowest integer's low half", {0, 0, 3e9f, 1}, 0, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Utility::CRect r;
        c.box.ConvertToRect(r);
        EXPECT_EQ(r.left, c.left);
        EXPECT_EQ(r.top, c.top);
        EXPECT_EQ(r.right, c.right);
        EXPECT_EQ(r.bottom, c.bottom);
    }
}

TEST(FloatBounds, FromARectangle) {
    ShapeKernel::DTBounds b;
    Utility::CRect r;
    r.left = 3, r.top = -4, r.right = 10, r.bottom = 6;
    b.ConvertFromRect(r);
    ExpectBox(b, 3, -4, 10, 6);
    r.right = 3; // a line
    b.ConvertFromRect(r);
    EXPECT_FALSE(b.Null());
    EXPECT_EQ(b.Width(), 0.0f);
    // With right at 2 and left at 3 the conversion does not copy the inverted edges but stores the
    // standard empty value, ready for a union.
    r.right = 2; // inverted
    b.ConvertFromRect(r);
    ExpectEmptyValue(b);
}

TEST(FloatBounds, MovesAndInsetsLeaveTheEmptyBoxAlone) {
    ShapeKernel::DTBounds empty;
    empty.Translate(Utility::Vector2D{5, 5});
    empty.Inset(1.0f, 1.0f);
    empty.Inset(-0x10000, -0x10000);
    ExpectEmptyValue(empty);
    // Right less left would be about -2e38, so the empty box has to answer 0 explicitly.
    EXPECT_EQ(empty.Width(), 0.0f);
    EXPECT_EQ(empty.Height(), 0.0f);

    ShapeKernel::DTBounds b(0, 0, 10, 20);
    b.Translate(Utility::Vector2D{1.5f, -2});
    ExpectBox(b, 1.5f, -2, 11.5f, 18);
    // A positive inset moves the edges inward: left 1.5 + 0.5 = 2, right 11.5 - 0.5 = 11, top -2 +
    // 1 = -1 and bottom 18 - 1 = 17.
    b.Inset(0.5f, 1.0f);
    ExpectBox(b, 2, -1, 11, 17);
    b.Inset(-0x8000, -0x20000); // grows by 0.5 and 2
    ExpectBox(b, 1.5f, -3, 11.5f, 19);
    EXPECT_FLOAT_EQ(b.Width(), 10);
    EXPECT_FLOAT_EQ(b.Height(), 22);
}

TEST(FloatBounds, CornersInFloatAndFixed) {
    ShapeKernel::DTBounds b(1.5f, -1.5f, 4.0f, 2.25f);
    Utility::Vector2D tl, tr, br, bl;
    // The corners come clockwise as seen on the display: top left, top right, bottom right, bottom
    // left.
    b.GetPoints(tl, tr, br, bl);
    EXPECT_EQ(tl.x, 1.5f);
    EXPECT_EQ(tr.x, 4.0f);
    EXPECT_EQ(br.y, 2.25f);
    EXPECT_EQ(bl.x, 1.5f);
    EXPECT_EQ(bl.y, 2.25f);

    Utility::CFixedPoint2 f;
    b.GetTopLeft(f);
    // The conversion adds a half and truncates: 1.5 gives 98304, but -1.5 gives -98303.5 and then
    // -98303. Code that compares fixed corners has to expect that one unit.
    EXPECT_EQ(f.x, 98304);
    EXPECT_EQ(f.y, -98303) << "negative halves do not round symmetrically";
    Utility::CFixedPoint2 ftl, ftr, fbr, fbl;
    b.GetPoints(ftl, ftr, fbr, fbl);
    EXPECT_EQ(ftr, Utility::CFixedPoint2(0x40000, -98303));
    EXPECT_EQ(fbr, Utility::CFixedPoint2(0x40000, 0x24000));
    EXPECT_EQ(fbl, Utility::CFixedPoint2(98304, 0x24000));

    // A corner setter replaces the two edges that meet there and leaves the other two, so the
    // checks below build on one another. Setting the top right to (6, -3), for instance, keeps
    // left -1 and bottom -0.5.
    b.SetBottomRight(Utility::CFixedPoint2(0x50000, -0x8000));
    ExpectBox(b, 1.5f, -1.5f, 5.0f, -0.5f);
    b.SetTopLeft(Utility::Vector2D{-1, -2});
    ExpectBox(b, -1, -2, 5.0f, -0.5f);
    b.SetTopRight(Utility::CFixedPoint2(0x60000, -0x30000));
    ExpectBox(b, -1, -3, 6, -0.5f);
    b.SetBottomLeft(Utility::Vector2D{-4, 7});
    ExpectBox(b, -4, -3, 6, 7);
}

} // namespace float_bounds_cases
