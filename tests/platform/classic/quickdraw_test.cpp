// Tests of the classic rectangle and point routines: argument order, the
// exclusive far edges, SectRect's zeroed result and aliasing of outputs.
#include "platform/classic/quickdraw.h"

#include <gtest/gtest.h>

namespace {

::testing::AssertionResult Edges(const Rect& r, int t, int l, int b, int rt) {
    if (r.top == t && r.left == l && r.bottom == b && r.right == rt) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got (" << r.top << ", " << r.left << ", " << r.bottom << ", "
                                         << r.right << ")";
}

Point Pt(short v, short h) { return Point{v, h}; }

TEST(QuickDrawRect, SetOffsetInset) {
    Rect r;
    SetRect(&r, 1, 2, 3, 4);  // left, top, right, bottom
    EXPECT_TRUE(Edges(r, 2, 1, 4, 3));
    OffsetRect(&r, 10, -20);
    EXPECT_TRUE(Edges(r, -18, 11, -16, 13));
    SetRect(&r, 0, 0, 10, 20);
    InsetRect(&r, 2, 3);
    EXPECT_TRUE(Edges(r, 3, 2, 17, 8));
    InsetRect(&r, -2, -3);
    EXPECT_TRUE(Edges(r, 0, 0, 20, 10));
}

TEST(QuickDrawRect, UnionIgnoresEmptinessAndMayAlias) {
    Rect a{0, 0, 10, 10}, b{5, -5, 20, 8}, out;
    UnionRect(&a, &b, &out);
    EXPECT_TRUE(Edges(out, 0, -5, 20, 10));
    const Rect empty{50, 50, 50, 50};
    UnionRect(&a, &empty, &a);  // output is an input
    EXPECT_TRUE(Edges(a, 0, 0, 50, 50));
}

TEST(QuickDrawRect, UnitedNonEmptyRectsPassesOverAnEmptySide) {
    struct Case {
        const char* what;
        Rect a, b, out;
    };
    const Case cases[] = {
        {"both hold pixels", {0, 0, 10, 10}, {5, -5, 20, 8}, {0, -5, 20, 10}},
        {"no rows first", {50, 50, 50, 60}, {0, 0, 10, 10}, {0, 0, 10, 10}},
        {"no columns second", {0, 0, 10, 10}, {-5, 40, 30, 40}, {0, 0, 10, 10}},
        {"inverted first", {10, 10, 0, 0}, {2, 3, 4, 5}, {2, 3, 4, 5}},
        {"both empty", {5, 5, 5, 5}, {7, 7, 7, 9}, {7, 7, 7, 9}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_TRUE(Edges(UnitedNonEmptyRects(c.a, c.b), c.out.top, c.out.left, c.out.bottom, c.out.right));
    }
    // The plain union takes empty rectangles as they are.
    EXPECT_TRUE(Edges(UnitedRects({0, 0, 10, 10}, {50, 50, 50, 50}), 0, 0, 50, 50));
}

TEST(QuickDrawRect, SectRect) {
    struct Case { Rect a, b; bool hit; Rect out; };
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, false, {0, 0, 0, 0}},   // touching
        {{0, 0, 10, 10}, {0, 0, 10, 10}, true, {0, 0, 10, 10}},   // itself
        {{0, 0, 10, 10}, {5, -5, 20, 8}, true, {5, 0, 10, 8}},
        {{0, 0, 10, 10}, {3, 3, 3, 8}, false, {0, 0, 0, 0}},      // empty input
        {{0, 0, 10, 10}, {20, 20, 30, 30}, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        Rect out{1, 2, 3, 4};
        EXPECT_EQ(bool(SectRect(&c.a, &c.b, &out)), c.hit);
        EXPECT_TRUE(Edges(out, c.out.top, c.out.left, c.out.bottom, c.out.right));
        // The same with the output aliasing either input.
        Rect a = c.a;
        EXPECT_EQ(bool(SectRect(&a, &c.b, &a)), c.hit);
        EXPECT_TRUE(Edges(a, c.out.top, c.out.left, c.out.bottom, c.out.right));
        Rect b = c.b;
        EXPECT_EQ(bool(SectRect(&c.a, &b, &b)), c.hit);
        EXPECT_TRUE(Edges(b, c.out.top, c.out.left, c.out.bottom, c.out.right));
    }
}

TEST(QuickDrawRect, EmptyEqualAndPointInside) {
    const Rect r{0, 0, 10, 10};
    EXPECT_FALSE(EmptyRect(&r));
    const Rect flat{5, 0, 5, 10}, inverted{0, 10, 10, 0};
    EXPECT_TRUE(EmptyRect(&flat));
    EXPECT_TRUE(EmptyRect(&inverted));
    EXPECT_FALSE(RectIsEmpty(r));
    EXPECT_TRUE(RectIsEmpty(flat));
    EXPECT_TRUE(RectIsEmpty(inverted));
    EXPECT_TRUE(RectIsEmpty(Rect{0, 3, 10, 3})); // no columns
    const Rect same{0, 0, 10, 10}, other{0, 0, 10, 11};
    EXPECT_TRUE(EqualRect(&r, &same));
    EXPECT_FALSE(EqualRect(&r, &other));
    EXPECT_TRUE(PtInRect(Pt(0, 0), &r));   // top-left
    EXPECT_TRUE(PtInRect(Pt(9, 9), &r));
    EXPECT_FALSE(PtInRect(Pt(10, 5), &r)); // bottom edge
    EXPECT_FALSE(PtInRect(Pt(5, 10), &r)); // right edge
    EXPECT_FALSE(PtInRect(Pt(-1, 5), &r));
}

TEST(QuickDrawPoint, Pt2RectSetPtEqualPt) {
    Rect r;
    Pt2Rect(Pt(5, 1), Pt(2, 7), &r);
    EXPECT_TRUE(Edges(r, 2, 1, 5, 7));
    Pt2Rect(Pt(2, 7), Pt(5, 1), &r);
    EXPECT_TRUE(Edges(r, 2, 1, 5, 7));
    Point p{0, 0};
    SetPt(p, 3, -4);  // h, v
    EXPECT_EQ(p.h, 3);
    EXPECT_EQ(p.v, -4);
    EXPECT_TRUE(EqualPt(p, Pt(-4, 3)));
    EXPECT_FALSE(EqualPt(p, Pt(3, -4)));
}

} // namespace
