// The oil tool's quad geometry: painted row spans, edge intersections and
// the history of recent quads.
#include <gtest/gtest.h>

#include <cmath>

#include "brush/media/render_quads.h"

namespace {

// The three remaining members stay zero, so a test names only a position or a direction.
CColorMixTabletPoint pt(float x, float y) { return {x, y, 0, 0, 0}; }

// SetPoints takes the edge's two ends and then the direction. The edge is the same for each quad
// made here, so the quads differ only in the direction a test passes.
CRenderedQuad quad_with_direction(float dx, float dy) {
    CRenderedQuad q;
    q.SetPoints(pt(0, 0), pt(1, 0), pt(dx, dy));
    return q;
}

TEST(RenderedQuadTest, RowSpansAreKeptFromTheSecondRowOn) {
    CRenderedQuad q;
    // The arguments are left, right, top and bottom, with the bottom row excluded: 9 - 5 gives the
    // four rows 5 to 8, and row y has index y - 5.
    q.SetExtents(2, 12, 5, 9);
    ASSERT_EQ(q.m_lineCount, 4u);
    ASSERT_EQ(q.m_lines.size(), 4u);
    q.SetLineInfo(0, 5, 2, 12); // the first row is never kept
    q.SetLineInfo(1, 6, 3, 8);
    q.SetLineInfo(3, 8, 4, 4);
    q.SetLineInfo(4, 9, 0, 20); // past the last row
    EXPECT_EQ(q.m_lines[0].right, 0);
    for (int x = 0; x < 14; ++x) {
        SCOPED_TRACE(x);
        EXPECT_FALSE(q.IsRendered(x, 5));
        // Both ends of a span count as painted, so 3 to 8 covers six pixels and 4 to 4 in row 8
        // covers one.
        EXPECT_EQ(q.IsRendered(x, 6), x >= 3 && x <= 8);
        // Column 0 is the telling one: with inclusive ends a span 0 to 0 would cover it, yet a row
        // nobody filled must not count as painted.
        EXPECT_FALSE(q.IsRendered(x, 7)); // kept as the empty span {0, 0, 0}
        EXPECT_EQ(q.IsRendered(x, 8), x == 4);
        EXPECT_FALSE(q.IsRendered(x, 9));
        EXPECT_FALSE(q.IsRendered(x, 4));
    }
}

TEST(RenderedQuadTest, ExtentsWithNoRowsRenderNothingAndResetKeepsTheDirection) {
    CRenderedQuad q;
    q.SetPoints(pt(1, 2), pt(3, 4), pt(0.6f, 0.8f));
    q.SetExtents(0, 10, 7, 7);
    EXPECT_TRUE(q.m_lines.empty());
    EXPECT_EQ(q.m_lineCount, 0u);
    EXPECT_FALSE(q.IsRendered(0, 7));
    EXPECT_FALSE(q.IsRendered(0, 8));
    // SetExtents resets the edge but the direction stays.
    EXPECT_EQ(q.m_edgeA, pt(0, 0));
    EXPECT_EQ(q.m_direction, pt(0.6f, 0.8f));
    // An inverted extent keeps no rows either.
    q.SetExtents(0, 10, 9, 3);
    // The difference 3 - 9 is negative and has to end as no rows rather than as a size for the
    // vector.
    EXPECT_TRUE(q.m_lines.empty());
    EXPECT_FALSE(q.IsRendered(0, 9));
}

TEST(RenderedQuadTest, TheTwoPointConstructorSwapsTheEnds) {
    const CRenderedQuad q(pt(1, 1), pt(2, 2));
    // SetPoints stores its first point in m_edgeA, so the two ways of giving an edge are not
    // interchangeable.
    EXPECT_EQ(q.m_edgeB, pt(1, 1));
    EXPECT_EQ(q.m_edgeA, pt(2, 2));
}

TEST(RenderedQuadTest, SegmentsMeetTheEdgeWithTheirEndsIncluded) {
    CRenderedQuad q;
    // The edge runs along the x axis from 0 to 10, so a segment meets it where its y reaches 0
    // with x in that range. The slanted case climbs from y -2 to 2 and gets there halfway, at x =
    // 2. Parallel and collinear segments have no single meeting point and count as a miss, even
    // when they overlap the edge.
    q.SetPoints(pt(0, 0), pt(10, 0), pt(0, 1));
    struct Case {
        const char* name;
        CColorMixTabletPoint p, q;
        bool meets;
        float x, y;
    };
    const Case cases[] = {
        {"crossing", pt(4, -3), pt(4, 5), true, 4, 0},
        {"crossing reversed", pt(4, 5), pt(4, -3), true, 4, 0},
        {"slanted", pt(0, -2), pt(4, 2), true, 2, 0},
        {"touches at its end", pt(7, 0), pt(7, 6), true, 7, 0},
        {"touches the edge's end", pt(10, -1), pt(10, 1), true, 10, 0},
        {"stops short", pt(4, 1), pt(4, 5), false, 0, 0},
        {"beside the edge", pt(11, -1), pt(11, 1), false, 0, 0},
        {"parallel", pt(0, 1), pt(10, 1), false, 0, 0},
        {"collinear", pt(2, 0), pt(8, 0), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting from ones shows that SelfIntersect itself writes the zero pressure and bearing
        // on a hit and the kNoIntersection marks on a miss.
        CColorMixTabletPoint out{1, 1, 1, 1, 1};
        EXPECT_EQ(q.SelfIntersect(c.p, c.q, out), c.meets);
        if (c.meets) {
            EXPECT_NEAR(out.x, c.x, 1e-5);
            EXPECT_NEAR(out.y, c.y, 1e-5);
            EXPECT_EQ(out.pressure, 0.0f);
            EXPECT_EQ(out.bearing, 0.0f);
        } else {
            EXPECT_EQ(out.x, kNoIntersection);
            EXPECT_EQ(out.y, kNoIntersection);
        }
    }
}

TEST(RenderedQuadTest, AssignmentCopiesRowsAndEdgeButNotTheDirection) {
    CRenderedQuad a;
    a.SetExtents(0, 5, 0, 3);
    a.SetLineInfo(1, 1, 2, 4);
    // The points are set after the extents because SetExtents resets the edge.
    a.SetPoints(pt(1, 0), pt(2, 0), pt(1, 0));
    CRenderedQuad b;
    b.SetPoints(pt(9, 9), pt(8, 8), pt(0, 1));
    b = a;
    EXPECT_TRUE(b.IsRendered(3, 1));
    EXPECT_EQ(b.m_edgeA, pt(1, 0));
    EXPECT_EQ(b.m_edgeB, pt(2, 0));
    EXPECT_EQ(b.m_direction, pt(0, 1));
    // Self-assignment keeps the rows.
    CRenderedQuad& same = a;
    // An assignment that emptied its own rows before copying would lose them here.
    a = same;
    EXPECT_EQ(a.m_lines.size(), 3u);
    EXPECT_TRUE(a.IsRendered(4, 1));
}

TEST(QuadArrayTest, PushKeepsTheSixteenNewestWithTheirRowsAndDirection) {
    CQuadArray array;
    EXPECT_EQ(array.count(), 0);
    for (int i = 0; i < 17; ++i) {
        CRenderedQuad q = quad_with_direction(1, 0);
        // Each quad has its own top and a span as wide as its push number, so a row list that
        // ended up with the wrong quad would show.
        q.SetExtents(0, 4, i, i + 2);
        q.SetLineInfo(1, i + 1, 0, i);
        array.Push(q);
    }
    ASSERT_EQ(array.count(), 16);
    for (int slot = 0; slot < 16; ++slot) {
        SCOPED_TRACE(slot);
        // Slot 0 holds the newest quad, push 16, and slot 15 holds push 1.
        const int i = 16 - slot; // the quad pushed i-th; the first was dropped
        EXPECT_EQ(array.at(slot)->m_top, i);
        EXPECT_TRUE(array.at(slot)->IsRendered(i, i + 1));
        // Assigning a quad leaves the direction behind, so Push has to carry it over separately.
        EXPECT_EQ(array.at(slot)->m_direction, pt(1, 0));
    }
    array.Reset();
    EXPECT_EQ(array.count(), 0);
}

TEST(QuadArrayTest, FilteringCutsTheHistoryOnlyFromTheFifthQuadOn) {
    struct Case {
        const char* name;
        int opposing_slot; // -1: none
        float dx, dy;      // the opposing quad's direction
        int left;
    };
    const float d80 = 80.0f * 3.14159265f / 180.0f;
    // The count left equals the slot of the turn, since that quad and the older ones go. A right
    // angle, as in slot 9, already cuts, while 80 degrees does not. Slots 0 to 3 stay whatever
    // their direction.
    const Case cases[] = {
        {"no turn", -1, 0, 0, 12},
        {"turn in slot 2 is kept", 2, -1, 0, 12},
        {"turn in slot 4 empties 4 on", 4, -1, 0, 4},
        {"turn in slot 9 empties 9 on", 9, 0, -1, 9},
        {"80 degrees stays", 6, std::cos(d80), std::sin(d80), 12},
        {"100 degrees goes", 6, -std::cos(d80), std::sin(d80), 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CQuadArray array;
        // Pushed oldest first, so slot s holds push number 11 - s.
        for (int push = 0; push < 12; ++push) {
            const int slot = 11 - push;
            array.Push(slot == c.opposing_slot ? quad_with_direction(c.dx, c.dy)
                                               : quad_with_direction(1, 0));
        }
        array.FilterQuads();
        EXPECT_EQ(array.count(), c.left);
    }
    CQuadArray empty;
    empty.FilterQuads();
    EXPECT_EQ(empty.count(), 0);
}

} // namespace
