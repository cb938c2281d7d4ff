// The portable drawing layer's geometry: conversions truncate toward zero
// (the far edges of a classic rectangle from the float sums), the point and
// size comparisons differ at the tolerance, and the rectangle arithmetic of
// the display cache.
#include <gtest/gtest.h>

#include "document/neutral/neutral_types.h"

namespace {

using namespace Zantiq::Neutral;
namespace U = Zantiq::Orvella::Platform;

// Checks each field on its own, so a failure names the one that is off; EXPECT_FLOAT_EQ leaves
// room for float rounding.
void ExpectRect(const CNRect& r, float x, float y, float w, float h) {
    EXPECT_FLOAT_EQ(r.x, x);
    EXPECT_FLOAT_EQ(r.y, y);
    EXPECT_FLOAT_EQ(r.width, w);
    EXPECT_FLOAT_EQ(r.height, h);
}

TEST(NeutralConversions, ClassicRectBothWays) {
    const ::Rect in{10, 20, 30, 60}; // top, left, bottom, right
    // The width comes from right minus left, 60 - 20 = 40, and the height from bottom minus top,
    // 30 - 10 = 20.
    ExpectRect(CNRect(in), 20, 10, 40, 20);
    // The right edge is also truncated after the sum: 20.9 + 19.5 = 40.4 gives 40, while
    // truncating first would give 20 + 19 = 39.
    const ::Rect out = CNRect(20.9f, 10.9f, 19.5f, 9.5f);
    EXPECT_EQ(out.top, 10);
    EXPECT_EQ(out.left, 20);
    EXPECT_EQ(out.bottom, 20); // trunc(20.4), not trunc(10.9) + trunc(9.5)
    EXPECT_EQ(out.right, 40);
    // An extent wider than 16 bits is taken in 32 bits.
    ExpectRect(CNRect(::Rect{-30000, -30000, 30000, 30000}), -30000, -30000, 60000, 60000);
}

TEST(NeutralConversions, NegativeValuesTruncateTowardZero) {
    // Rounding down would give -3 for -2.5; truncation gives -2.
    const ::Point qp = CNPoint(-2.5f, 2.9f);
    EXPECT_EQ(qp.h, -2);
    EXPECT_EQ(qp.v, 2);
    const U::Point up = CNPoint(-2.5f, -2.9f);
    EXPECT_EQ(up.x, -2);
    EXPECT_EQ(up.y, -2);
    // Unlike the classic rectangle, the extents here are truncated by themselves: the height 3.99
    // gives 3, though the edges 1 and trunc(5.49) = 5 lie 4 apart.
    const U::Rect ur = CNRect(-2.5f, 1.5f, -0.5f, 3.99f);
    EXPECT_EQ(ur.x, -2);
    EXPECT_EQ(ur.y, 1);
    EXPECT_EQ(ur.width, 0);
    EXPECT_EQ(ur.height, 3);
    const U::Size us = CNSize(7.9f, -7.9f);
    EXPECT_EQ(us.width, 7);
    EXPECT_EQ(us.height, -7);
    CNPoint p;
    p = ::Point{5, -6}; // v, h
    EXPECT_EQ(p, CNPoint(-6, 5));
}

TEST(NeutralComparison, PointStrictSizeInclusive) {
    // Points a tolerance apart already differ, while sizes exactly a tolerance apart still match.
    EXPECT_NE(CNPoint(1.0f, 1.0f), CNPoint(1.0f + kTolerance, 1.0f));
    EXPECT_EQ(CNPoint(1.0f, 1.0f), CNPoint(1.00005f, 0.99995f));
    EXPECT_EQ(CNSize(0.0f, 0.0f), CNSize(kTolerance, kTolerance));
    EXPECT_NE(CNSize(0.0f, 0.0f), CNSize(0.0002f, 0.0f));
    const CNCurve c{{0, 0}, {1, 1}, {2, 2}, {3, 3}};
    CNCurve d = c;
    EXPECT_EQ(c, d);
    d.control2.y += 0.01f;
    EXPECT_NE(c, d);
    EXPECT_EQ(CNCurve::ZeroCurve, CNCurve({0, 0}, {0, 0}, {0, 0}, {0, 0}));
}

TEST(NeutralRect, CentredAndFlipped) {
    // Half of an odd extent counts as a whole number here: x is 10 - 2 = 8, not 7.5, and y is 10 -
    // 1 = 9.
    ExpectRect(CNRect(CNPoint(10, 10), CNSize(5, 3), true), 8, 9, 5, 3);
    ExpectRect(CNRect(CNPoint(10, 10), CNSize(5, 3), false), 10, 10, 5, 3);
    const CNSize surface(100, 50);
    // A point flips as a pixel row, 50 - 1 - 0 = 49, but a rectangle flips by its edges, 50 - 0 -
    // 5 = 45.
    EXPECT_EQ(surface.flip(CNPoint(3, 0)), CNPoint(3, 49));
    ExpectRect(surface.flip(CNRect(1, 0, 10, 5)), 1, 45, 10, 5);
}

struct RectCase {
    const char* what;
    CNRect result;
    CNRect expected;
};

TEST(NeutralRect, Arithmetic) {
    // Each point covers a whole unit, so x from 3 to 7 gives width 5 and y from 2 to 4 gives
    // height 3.
    const CNPoint pts[] = {{3, 4}, {7, 2}};
    const CNRect view(0, 0, 100, 50);
    // A disjoint clip keeps the other rectangle's origin with zero size. Expanding moves both
    // sides: 2 across takes x from 5 to 3 and the width from 10 to 14. A scroll dirties a strip as
    // wide as its distance, and the whole view once the distance reaches the extent.
    const RectCase cases[] = {
        {"normalize negative width", CNRect(10, 0, -4, 1).Normalize(), {5, 0, 6, 1}},
        {"union with zero-width other", CNRect(1, 1, 2, 2).unionRect({5, 5, 0, 10}), {1, 1, 2, 2}},
        {"union of zero-width this", CNRect(5, 5, 0, 10).unionRect({1, 1, 2, 2}), {1, 1, 2, 2}},
        {"union bounding box", CNRect(0, 0, 2, 2).unionRect({5, 6, 1, 1}), {0, 0, 6, 7}},
        {"point list from empty rect", CNRect::ZeroRect.unionRectPointList(pts, 2), {3, 2, 5, 3}},
        {"point list inclusive", CNRect(0, 0, 2, 2).unionRectPointList(pts, 2), {0, 0, 8, 5}},
        {"point list of none", CNRect(1, 2, 3, 4).unionRectPointList(pts, 0), {1, 2, 3, 4}},
        {"clip disjoint", CNRect(0, 0, 10, 10).clipRect({20, 20, 5, 5}), {20, 20, 0, 0}},
        {"clip overlap", CNRect(0, 0, 10, 10).clipRect({5, -5, 10, 10}), {5, 0, 5, 5}},
        {"expand", CNRect(5, 5, 10, 10).expand(2, -1), {3, 6, 14, 8}},
        {"union delta negative", CNRect(5, 5, 10, 10).unionDelta(-3, 4), {2, 5, 13, 14}},
        {"hscroll left", view.MakeHScrollDirtyRect(-3), {0, 0, 3, 50}},
        {"hscroll right", view.MakeHScrollDirtyRect(3), {97, 0, 3, 50}},
        {"vscroll down", view.MakeVScrollDirtyRect(3), {0, 47, 100, 3}},
        {"hscroll whole", view.MakeHScrollDirtyRect(-100), {0, 0, 100, 50}},
        {"vscroll whole", view.MakeVScrollDirtyRect(50), {0, 0, 100, 50}},
    };
    for (const RectCase& c : cases) {
        // The results were computed while the table was built, so this label is what ties a
        // failure to its case.
        SCOPED_TRACE(c.what);
        ExpectRect(c.result, c.expected.x, c.expected.y, c.expected.width, c.expected.height);
    }
}

TEST(NeutralRect, IntersectionCountsTouchingEdges) {
    const CNRect a(0, 0, 10, 10);
    EXPECT_TRUE(a.IntersectsWith({10, 10, 5, 5}));
    // Even an empty rectangle lying on the edge counts as touching.
    EXPECT_TRUE(a.IntersectsWith({10, 3, 0, 0}));
    EXPECT_FALSE(a.IntersectsWith({10.5f, 0, 5, 5}));
    EXPECT_FALSE(a.IntersectsWith({0, -6, 5, 5}));
}

TEST(NeutralRect, EdgeRectsCoverTheRestWithoutOverlap) {
    CNRect out[4];
    const CNRect a(0, 0, 10, 10);
    // The top and bottom strips take the full width, and the side strips only the hole's height,
    // so no corner is covered twice: 40 + 40 + 6 + 10 is 100 less the hole's 4.
    ASSERT_EQ(a.GenerateEdgeRects({3, 4, 2, 2}, out), 4);
    ExpectRect(out[0], 0, 0, 10, 4);
    ExpectRect(out[1], 0, 6, 10, 4);
    ExpectRect(out[2], 0, 4, 3, 2);
    ExpectRect(out[3], 5, 4, 5, 2);
    EXPECT_EQ(a.GenerateEdgeRects({-5, -5, 30, 30}, out), 0);
    ASSERT_EQ(a.GenerateEdgeRects({20, 20, 5, 5}, out), 1);
    ExpectRect(out[0], 0, 0, 10, 10);
    // Empty strips are skipped and the rest packed from the front, so the left strip lands in
    // out[0]. Only the returned number of entries is meaningful, as the array is reused between
    // calls.
    ASSERT_EQ(a.GenerateEdgeRects({5, -5, 30, 30}, out), 1);
    ExpectRect(out[0], 0, 0, 5, 10);
}

} // namespace
