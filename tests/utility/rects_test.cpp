// Tests of the integer, fixed and float rectangles: the empty sentinel, union
// and intersection, edge rules, pixel conversions, scaling and the 16-bit
// routines of the older layer.
#include "utility/rects.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

// Edges in field order: left, top, right, bottom.
::testing::AssertionResult Edges(const Utility::CRect& r, int l, int t, int rt, int b) {
    // Returning an AssertionResult lets a failure print all four edges at once, where a plain bool
    // would only say false.
    if (r.left == l && r.top == t && r.right == rt && r.bottom == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << r.left << ", " << r.top << ", " << r.right << ", "
                                         << r.bottom << ")";
}
::testing::AssertionResult Edges(const Utility::CBounds& r, int l, int t, int rt, int b) {
    if (r.left == l && r.top == t && r.right == rt && r.bottom == b) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << r.left << ", " << r.top << ", " << r.right << ", "
                                         << r.bottom << ")";
}
// Edges of a 16-bit Rect in its field order: top, left, bottom, right.
::testing::AssertionResult Edges16(const Rect& r, int t, int l, int b, int rt) {
    if (r.top == t && r.left == l && r.bottom == b && r.right == rt) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << r.top << ", " << r.left << ", " << r.bottom << ", "
                                         << r.right << ")";
}

TEST(CRect, ConstructorOrderAndPlatformRect) {
    const Utility::CRect r(1, 2, 3, 4);  // top, left, bottom, right
    // The constructor takes top first but Edges takes left first, so (1, 2, 3, 4) is checked as 2,
    // 1, 4, 3.
    EXPECT_TRUE(Edges(r, 2, 1, 4, 3));
    Utility::TRect t;
    Utility::CRect(-5, 70000, 10, 20).TGet(t);
    // The platform rectangle has 16-bit edges, so only the low 16 bits of 70000 survive, giving
    // 4464.
    EXPECT_TRUE(Edges16(t, -5, 70000 - 65536, 10, 20));
    Utility::CRect back;
    back.TPut(Rect{-1, -2, 300, 400});
    EXPECT_TRUE(Edges(back, -2, -1, 400, 300));
}

TEST(CRect, SentinelMakesUnionExactAndIntersectionEmpty) {
    const Utility::CRect r(10, 20, 30, 40);
    Utility::CRect u;
    u.Nullify();
    // Left and top hold the largest value and right and bottom the smallest, so the minimum and
    // maximum taken by a union pick the other rectangle's edges.
    EXPECT_TRUE(Edges(u, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN));
    EXPECT_TRUE(u.IsEmpty());
    u.Add(r);
    EXPECT_TRUE(Edges(u, 20, 10, 40, 30));
    u.Add(Utility::CRect(-5, 25, 0, 26));
    // The added rectangle spans 25 to 26 across and -5 to 0 down, so only the top edge moves.
    EXPECT_TRUE(Edges(u, 20, -5, 40, 30));
    Utility::CRect i;
    i.Nullify();
    i.Intersect(r);
    // An intersection takes the larger left and the smaller right, so the sentinel's edges win and
    // the result stays empty.
    EXPECT_TRUE(i.IsEmpty());
}

TEST(CRect, DisjointIntersectionIsInvertedAndStaysPut) {
    Utility::CRect r(0, 0, 10, 10);
    r.Intersect(Utility::CRect(0, 20, 10, 30));
    // Left becomes max(0, 20) = 20 and right becomes min(10, 30) = 10. The inverted edges are kept
    // as they are, not replaced by the sentinel.
    EXPECT_TRUE(Edges(r, 20, 0, 10, 10));
    EXPECT_TRUE(r.IsEmpty());
    // Moves and insets skip an empty rectangle. Without that, an inset could turn inverted edges
    // back into a real area, and moving the sentinel would overflow.
    r.Translate(Utility::CVector{5, 5});
    r += Utility::CVector{1, 1};
    r -= Utility::CVector{1, 1};
    r.Inset(1, 1);
    EXPECT_TRUE(Edges(r, 20, 0, 10, 10));
}

TEST(CRect, MoveAndInset) {
    Utility::CRect r(0, 0, 10, 10);
    r.Translate(Utility::CVector{3, -4});
    EXPECT_TRUE(Edges(r, 3, -4, 13, 6));
    r -= Utility::CVector{3, -4};
    EXPECT_TRUE(Edges(r, 0, 0, 10, 10));
    r += Utility::CVector{1, 2};
    EXPECT_TRUE(Edges(r, 1, 2, 11, 12));
    r.Inset(2, -3);
    // A negative inset grows that axis: top goes from 2 to -1 and bottom from 12 to 15, while left
    // and right close in by 2 each.
    EXPECT_TRUE(Edges(r, 3, -1, 9, 15));
    // Zero width is not empty: it still moves.
    Utility::CRect line(0, 5, 10, 5);
    // Only right below left makes a rectangle empty; equal edges do not, so both edges move from 5
    // to 6.
    line.Translate(Utility::CVector{1, 0});
    EXPECT_TRUE(Edges(line, 6, 0, 6, 10));
}

TEST(CRect, InsideOutsideAndPointTests) {
    const Utility::CRect r(0, 0, 10, 10);
    EXPECT_TRUE(Utility::CRect(2, 2, 8, 8).Inside(r));
    EXPECT_TRUE(r.Inside(r));
    EXPECT_FALSE(Utility::CRect(-1, 2, 8, 8).Inside(r));
    // Right and bottom are exclusive, so rectangles that share only an edge have no pixel in
    // common.
    EXPECT_TRUE(Utility::CRect(0, 10, 10, 20).Outside(r));  // touching
    EXPECT_TRUE(Utility::CRect(10, 0, 20, 10).Outside(r));
    // The overlap is the single pixel (9, 9), which is enough.
    EXPECT_FALSE(Utility::CRect(9, 9, 20, 20).Outside(r));
    EXPECT_TRUE(r.PtInside(Utility::CPoint{0, 0}));
    EXPECT_TRUE(r.PtInside(Utility::CPoint{9, 9}));
    // Pixel 9 is the last one inside; 10 equals the exclusive right edge.
    EXPECT_FALSE(r.PtInside(Utility::CPoint{10, 5}));
    EXPECT_FALSE(r.PtInside(Utility::CPoint{5, 10}));
    EXPECT_FALSE(r.PtInside(Utility::CPoint{-1, 5}));
}

TEST(CRect, AddPointGrowsToHoldThePixel) {
    Utility::CRect r;
    r.Nullify();
    r.AddPoint(Utility::CPoint{3, 4});
    // The point is a whole pixel, so right and bottom become x + 1 and y + 1. From the sentinel
    // this gives a rectangle of one pixel.
    EXPECT_TRUE(Edges(r, 3, 4, 4, 5));
    r.AddPoint(Utility::CPoint{-2, 9});
    // x = -2 moves only the left edge, since -1 is less than the right edge of 4; y = 9 moves the
    // bottom to 10.
    EXPECT_TRUE(Edges(r, -2, 4, 4, 10));
    r.AddPoint(Utility::CPoint{0, 5});  // already inside
    EXPECT_TRUE(Edges(r, -2, 4, 4, 10));
}

TEST(CRect, CornersAndCenter) {
    Utility::CRect r(1, 2, 3, 4);
    Utility::CPoint tl, tr, br, bl;
    r.GetPoints(tl, tr, br, bl);
    EXPECT_EQ(tl.x, 2);
    EXPECT_EQ(tl.y, 1);
    EXPECT_EQ(tr.x, 4);
    EXPECT_EQ(tr.y, 1);
    EXPECT_EQ(br.x, 4);
    EXPECT_EQ(br.y, 3);
    EXPECT_EQ(bl.x, 2);
    EXPECT_EQ(bl.y, 3);
    r.SetTopLeft(Utility::CPoint{-10, -20});
    r.SetBottomRight(Utility::CPoint{10, 20});
    EXPECT_TRUE(Edges(r, -10, -20, 10, 20));
    // Each corner setter writes two edges and leaves the other two, so a pair of opposite corners
    // replaces all four.
    r.SetTopRight(Utility::CPoint{7, -3});
    r.SetBottomLeft(Utility::CPoint{-7, 3});
    EXPECT_TRUE(Edges(r, -7, -3, 7, 3));
    Utility::CPoint c;
    Utility::CRect(0, -3, 1, 0).Center(c);  // -1.5 and 0.5 truncate toward zero
    EXPECT_EQ(c.x, -1);
    EXPECT_EQ(c.y, 0);
    // The two edges add up to more than 32 bits can hold. The middle is INT32_MAX - 0.5, truncated
    // to INT32_MAX - 1.
    Utility::CRect(0, INT32_MAX - 1, 0, INT32_MAX).Center(c);  // no overflow of the sum
    EXPECT_EQ(c.x, INT32_MAX - 1);
}

TEST(CBounds, SentinelUnionIntersectAndMoves) {
    Utility::CBounds b;
    b.Nullify();
    // Subtracting the sentinel's edges would overflow, so an empty rectangle reports zero.
    EXPECT_EQ(b.Width(), 0);
    b.Add(Utility::CBounds(0x10000, 0x20000, 0x30000, 0x40000));
    EXPECT_TRUE(Edges(b, 0x20000, 0x10000, 0x40000, 0x30000));
    // Values are 16.16 fixed point: the vector is (0.5, -0.5), so left goes from 2.0 to 2.5 and
    // top from 1.0 to 0.5.
    b.Translate(Utility::CFixedVector2(0x8000, -0x8000));
    EXPECT_TRUE(Edges(b, 0x28000, 0x8000, 0x48000, 0x28000));
    b.Inset(0x8000, 0x8000);
    EXPECT_TRUE(Edges(b, 0x30000, 0x10000, 0x40000, 0x20000));
    EXPECT_EQ(b.Width(), 0x10000);
    EXPECT_EQ(b.Height(), 0x10000);
    b.Intersect(Utility::CBounds(0, 0, 0x18000, 0x38000));
    // Only right and bottom are cut, from 4.0 to 3.5 and from 2.0 to 1.5.
    EXPECT_TRUE(Edges(b, 0x30000, 0x10000, 0x38000, 0x18000));
    Utility::CBounds e;
    e.Nullify();
    e.Intersect(b);
    e.Translate(Utility::CFixedVector2(1, 1));
    e.Inset(1, 1);
    // The sentinel must come through bit for bit. Adding 1 to INT32_MAX would overflow and spoil
    // later unions.
    EXPECT_TRUE(Edges(e, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN));
    EXPECT_EQ(e.Width(), 0);
    EXPECT_EQ(e.Height(), 0);
}

TEST(CBounds, CornersAndCenter) {
    Utility::CBounds b(1, 2, 3, 4);
    Utility::CFixedPoint2 p;
    b.TopRight(p);
    // Points are (x, y), so the top right corner is right = 4, then top = 1.
    EXPECT_EQ(p, Utility::CFixedPoint2(4, 1));
    b.BottomLeft(p);
    EXPECT_EQ(p, Utility::CFixedPoint2(2, 3));
    b.SetTopLeft(Utility::CFixedPoint2(-3, -5));
    b.TopLeft(p);
    EXPECT_EQ(p, Utility::CFixedPoint2(-3, -5));
    b.SetBottomRight(Utility::CFixedPoint2(0, 0));
    b.BottomRight(p);
    EXPECT_EQ(p, Utility::CFixedPoint2(0, 0));
    b.Center(p);
    // These are raw units: -3 / 2 gives -1 and -5 / 2 gives -2. ScaleAboutCenter rounds its centre
    // differently.
    EXPECT_EQ(p, Utility::CFixedPoint2(-1, -2));  // truncated toward zero
    b.SetTopRight(Utility::CFixedPoint2(9, 8));
    b.SetBottomLeft(Utility::CFixedPoint2(7, 6));
    // The setters do not put edges in order: top is now 8 and bottom 6.
    EXPECT_TRUE(Edges(b, 7, 8, 9, 6));
}

TEST(CBounds, ConvertToAndFromPixels) {
    Utility::CRect r;
    Utility::CBounds(0x10000, -0x8000, 0x28000, 0x24000).ConvertToRect(r);  // left -0.5, right 2.25
    // Left and top round down, right and bottom round up, so each pixel touched is covered: -0.5
    // becomes -1, 2.25 becomes 3 and the bottom of 2.5 becomes 3.
    EXPECT_TRUE(Edges(r, -1, 1, 3, 3));
    Utility::CBounds(0, 0x20000, 0, 0x20000).ConvertToRect(r);  // whole values stay
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.right, 2);
    Utility::CBounds e;
    e.Nullify();
    e.ConvertToRect(r);
    // Shifting the sentinel down by 16 bits gives these values. The result is still inverted and
    // so still empty, but it is not the 32-bit sentinel that Nullify stores in a CRect.
    EXPECT_TRUE(Edges(r, 32767, 32767, -32768, -32768));
    Utility::CBounds(0, 0, 0, INT32_MAX).ConvertToRect(r);  // ceiling past 32767 cuts to 16 bits
    // The ceiling of 32767.99 is 32768, which wraps to -32768 in 16 bits and leaves right below
    // left.
    EXPECT_EQ(r.right, -32768);

    Utility::CBounds b;
    b.ConvertFromRect(Utility::CRect(-1, 2, 3, 4));
    EXPECT_TRUE(Edges(b, 2 << 16, -65536, 4 << 16, 3 << 16));
    b.ConvertFromRect(Utility::CRect(0, 5, 10, 4));  // empty
    // Any inverted input becomes the exact sentinel, so the result can start a union; shifting 5
    // and 4 would have kept ordinary edges.
    EXPECT_TRUE(Edges(b, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN));
    b.ConvertFromRect(Utility::CRect(0, 5, 10, 5));  // zero width is not empty
    EXPECT_TRUE(Edges(b, 5 << 16, 0, 5 << 16, 10 << 16));
}

TEST(CBounds, Scale) {
    Utility::CBounds b(0, 3, 10, 0x10000000);
    b.Scale(0x18000);
    // The scale is 1.5. The right edge times the raw factor needs more than 32 bits before it is
    // brought back to 0x18000000.
    EXPECT_TRUE(Edges(b, 4, 0, 0x18000000, 15));  // 4.5 and 15 truncated
    Utility::CBounds twelve(1, 3, 10, 0x10000000);
    twelve.Scale(0xC0000);  // exact integer multiply (wraps past 2^31)
    // The factor is 12.0: left 3 gives 36 and top 1 gives 12. The right edge gives 0xC0000000,
    // which reads as a negative 32-bit value.
    EXPECT_TRUE(Edges(twelve, 36, 12, int32_t(0xC0000000u), 120));
    Utility::CBounds neg(-3, -3, 3, 3);
    neg.Scale(0x8000);
    // -1.5 goes to -1, toward zero; a plain right shift would give -2 and make the result
    // lopsided.
    EXPECT_TRUE(Edges(neg, -1, -1, 1, 1));
    Utility::CBounds e;
    e.Nullify();
    e.Scale(0x20000);
    e.ScaleAboutCenter(0x20000);
    EXPECT_TRUE(Edges(e, INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN));
}

TEST(CBounds, ScaleAboutCenter) {
    Utility::CBounds b(0, 0, 0, 0x40000);
    b.ScaleAboutCenter(0x20000);
    // The centre is at x = 2.0, so the edges move from 2.0 away to 4.0 away: -2.0 and 6.0. Top and
    // bottom coincide with their centre and stay.
    EXPECT_TRUE(Edges(b, -0x20000, 0, 0x60000, 0));
    // The centre rounds down: (-3 + 0) >> 1 = -2.
    Utility::CBounds c(-3, -3, 0, 0);
    c.ScaleAboutCenter(0x20000);
    // From the centre -2, left is -2 + (-1 * 2) = -4 and right is -2 + (2 * 2) = 2.
    EXPECT_TRUE(Edges(c, -4, -4, 2, 2));
}

TEST(CBounds2D, SentinelUnionIntersectAndMoves) {
    Utility::CBounds2D b;
    b.Nullify();
    EXPECT_EQ(b.left, 1e37f);
    EXPECT_EQ(b.right, -1e37f);
    // Right minus left would be about -2e37 here, so an empty rectangle needs its own zero width.
    EXPECT_EQ(b.Width(), 0.0f);
    b.Add(Utility::CBounds2D(1.0f, 2.0f, 3.0f, 4.0f));
    EXPECT_EQ(b.left, 2.0f);
    EXPECT_EQ(b.top, 1.0f);
    EXPECT_EQ(b.right, 4.0f);
    EXPECT_EQ(b.bottom, 3.0f);
    EXPECT_EQ(b.Width(), 2.0f);
    EXPECT_EQ(b.Height(), 2.0f);
    // The vector is fixed point while the edges are floats, so it is converted first: (1.5, -0.5).
    b.Translate(Utility::CFixedVector2(0x18000, -0x8000));
    EXPECT_EQ(b.left, 3.5f);
    EXPECT_EQ(b.top, 0.5f);
    b.Inset(0.25f, 0.5f);
    // Left moves in from 3.5 and right from 5.5, each by 0.25; the vertical inset of 0.5 is
    // separate.
    EXPECT_EQ(b.left, 3.75f);
    EXPECT_EQ(b.right, 5.25f);
    EXPECT_EQ(b.top, 1.0f);
    EXPECT_EQ(b.bottom, 2.0f);
    Utility::CPoint2D c;
    b.Center(c);
    EXPECT_EQ(c.x, 4.5f);
    EXPECT_EQ(c.y, 1.5f);
    b.Intersect(Utility::CBounds2D(0.0f, 0.0f, 1.5f, 4.0f));
    EXPECT_EQ(b.right, 4.0f);
    EXPECT_EQ(b.bottom, 1.5f);
    b.Intersect(Utility::CBounds2D(0.0f, 0.0f, 1.0f, 1.0f));
    // Right is now 1.0, below the left edge of 3.75. Top and bottom are both 1.0, so the width
    // alone makes it empty.
    EXPECT_TRUE(b.IsEmpty());
    const Utility::CBounds2D before = b;
    b.Translate(Utility::CFixedVector2(0x10000, 0x10000));
    b.Inset(1.0f, 1.0f);
    b.Scale(2.0f);
    b.ScaleAboutCenter(2.0f);
    // All four calls must leave an empty rectangle alone, scaling included.
    EXPECT_EQ(b.left, before.left);
    EXPECT_EQ(b.right, before.right);
    EXPECT_EQ(b.Height(), 0.0f);
}

TEST(CBounds2D, CornersScaleAndPixels) {
    Utility::CBounds2D b(0.0f, 0.0f, 2.0f, 4.0f);
    Utility::CPoint2D p;
    b.SetTopLeft(Utility::CPoint2D{-1.0f, -2.0f});
    b.TopLeft(p);
    EXPECT_EQ(p.x, -1.0f);
    EXPECT_EQ(p.y, -2.0f);
    b.TopRight(p);
    EXPECT_EQ(p.x, 4.0f);
    b.SetBottomRight(Utility::CPoint2D{3.0f, 2.0f});
    b.BottomRight(p);
    EXPECT_EQ(p.y, 2.0f);
    b.SetTopRight(Utility::CPoint2D{3.0f, -2.0f});
    b.SetBottomLeft(Utility::CPoint2D{-1.0f, 2.0f});
    b.BottomLeft(p);
    EXPECT_EQ(p.x, -1.0f);
    b.ScaleAboutCenter(2.0f);  // centre (1, 0)
    // Half the width is 2, doubled to 4 about x = 1, giving -3 and 5.
    EXPECT_EQ(b.left, -3.0f);
    EXPECT_EQ(b.right, 5.0f);
    EXPECT_EQ(b.top, -4.0f);
    EXPECT_EQ(b.bottom, 4.0f);
    b.Scale(0.5f);
    // Scale works from the origin, not the centre, so each edge is simply halved.
    EXPECT_EQ(b.left, -1.5f);
    EXPECT_EQ(b.bottom, 2.0f);

    Utility::CRect r;
    Utility::CBounds2D(0.1f, -0.5f, 3.0f, 2.25f).ConvertToRect(r);
    // Floats follow the same outward rounding: top 0.1 goes to 0, left -0.5 to -1, right 2.25 to
    // 3, and the whole bottom of 3.0 stays.
    EXPECT_TRUE(Edges(r, -1, 0, 3, 3));
    b.ConvertFromRect(Utility::CRect(1, 2, 3, 4));
    EXPECT_EQ(b.left, 2.0f);
    EXPECT_EQ(b.top, 1.0f);
    EXPECT_EQ(b.right, 4.0f);
    EXPECT_EQ(b.bottom, 3.0f);
    b.ConvertFromRect(Utility::CRect(3, 0, 1, 0));
    // Inverted height is enough to give the sentinel, even though left and right are equal.
    EXPECT_EQ(b.left, 1e37f);
    EXPECT_EQ(b.bottom, -1e37f);
}

TEST(PlatformRects, OverlapAndOutside) {
    Rect a{0, 0, 10, 10}, touching{10, 0, 20, 10}, over{5, 5, 15, 15};
    EXPECT_TRUE(Utility::rects_overlap(&a, &over));
    // The second rectangle starts at row 10, which is the exclusive bottom of the first.
    EXPECT_FALSE(Utility::rects_overlap(&a, &touching));
    EXPECT_TRUE(Utility::RectOutsideRect(&a, &touching));
    EXPECT_TRUE(Utility::RectOutsideRect(&touching, &a));
    EXPECT_FALSE(Utility::RectOutsideRect(&a, &over));
}

TEST(PlatformRects, OffsetInsetMergeIntersect) {
    Rect r{0, 0, 10, 10};
    Utility::offset_rect(&r, 3, -2);
    // The horizontal offset comes first, so 3 moves left and right and -2 moves top and bottom.
    EXPECT_TRUE(Edges16(r, -2, 3, 8, 13));
    Utility::inset_rect(&r, 1, 2);
    EXPECT_TRUE(Edges16(r, 0, 4, 6, 12));
    Rect d{5, 5, 8, 8};
    // The second argument is both input and output; the first is only read. The union of rows 0 to
    // 6 and 5 to 8 is 0 to 8.
    Utility::merge_rect(&r, &d);
    EXPECT_TRUE(Edges16(d, 0, 4, 8, 12));
    Rect far{20, 20, 30, 30};
    Utility::intersect_rect(&far, &d);
    EXPECT_TRUE(Edges16(d, 20, 20, 8, 12));  // inverted: empty
    // Passing one rectangle as both arguments changes nothing, and the inverted edges are not put
    // in order.
    Utility::merge_rect(&d, &d);
    EXPECT_TRUE(Edges16(d, 20, 20, 8, 12));
}

// Rects are {top, left, bottom, right}; one without area adds nothing, so a
// union never grows toward an empty rectangle's corner.
TEST(PlatformRects, UnitedRectSkipsEmptyOnes) {
    // Here a zero height or width counts as empty, unlike in CRect, where only inverted edges do.
    struct Case {
        Rect a, b;
        int top, left, bottom, right;
    };
    const Case cases[] = {
        {{0, 0, 10, 10}, {5, 5, 20, 30}, 0, 0, 20, 30},           // overlapping
        {{-4, 2, 1, 3}, {40, 50, 60, 70}, -4, 2, 60, 70},         // apart
        {{0, 0, 0, 0}, {5, 6, 7, 8}, 5, 6, 7, 8},                 // first empty
        {{5, 6, 7, 8}, {100, 100, 90, 120}, 5, 6, 7, 8},          // second inverted
        {{3, 3, 3, 9}, {-50, -50, -40, -50}, -50, -50, -40, -50}, // both empty: the second
    };
    for (const Case& c : cases)
        EXPECT_TRUE(Edges16(Utility::united_rect(c.a, c.b), c.top, c.left, c.bottom, c.right))
            << c.a.top << "," << c.a.left << " with " << c.b.top << "," << c.b.left;
}

TEST(PlatformRects, ParallelClipMovesThePartnerAlike) {
    Rect r{0, -10, 50, 50}, partner{100, 90, 150, 150};
    const Rect clip{0, 0, 40, 40};
    Utility::parallel_clip_rect(&r, &partner, &clip);
    // Left is cut by 10, so the partner's left goes from 90 to 100; bottom and right lose 10 in
    // both.
    EXPECT_TRUE(Edges16(r, 0, 0, 40, 40));
    EXPECT_TRUE(Edges16(partner, 100, 100, 140, 140));
    Rect inside{5, 5, 10, 10}, p2{0, 0, 5, 5};
    // A rectangle wholly within the clip leaves both unchanged.
    Utility::parallel_clip_rect(&inside, &p2, &clip);
    EXPECT_TRUE(Edges16(inside, 5, 5, 10, 10));
    EXPECT_TRUE(Edges16(p2, 0, 0, 5, 5));
    Rect top{-7, 0, 10, 10}, p3{0, 0, 17, 10};
    Utility::parallel_clip_rect(&top, &p3, &clip);
    EXPECT_TRUE(Edges16(top, 0, 0, 10, 10));
    // The clip cuts 7 rows off the top, so the partner's top moves from 0 to 7 and its bottom
    // stays. Both keep the same size, and matching points still pair up.
    EXPECT_TRUE(Edges16(p3, 7, 0, 17, 10));
}

} // namespace
