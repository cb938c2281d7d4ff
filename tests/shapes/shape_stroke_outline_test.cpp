// The stroke outline of document shapes (caps, joins, the miter limit, closed
// rings, compound shapes) through its consumers, and the point-in-fill tests.
#include "shapes/shape_stroke_outline.h"

#include <gtest/gtest.h>

#include <cmath>

#include "polygon_fixture.h"
#include "shapekernel/scan_converter.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace {

using shape_tests::StraightPolygon;
using namespace Zantiq::Orvella::Shapes;

Utility::CFixedPoint2 At(double x, double y) { return Utility::CFixedPoint2(int32_t(x * 65536), int32_t(y * 65536)); }

Picture::shape* Stroked(std::initializer_list<std::pair<double, double>> corners, bool closed, double width, int cap,
               int join, double miter = 7.0) {
    Picture::shape* s = StraightPolygon(corners, closed, [](auto&, int) {});
    s->flags |= Picture::kCruiserHasStroke;
    s->stroke_width = int32_t(width * 65536);
    // The cap sits in the low four bits and the join in the four above, so a cap of 2 with a join
    // of 1 would pack to 0x12.
    s->cap_join = uint8_t(cap | (join << 4));
    s->shape_value = int32_t(miter * 65536);
    return s;
}

TEST(StrokeOutline, JoinsAtARightAngleFollowTheJoinAndTheMiterLimit) {
    // An L of width 2 turning at (10, 0): the outer corner lies at (11, -1).
    struct Case {
        const char* name;
        int join;
        // Raw 16.16 limit. At a right angle a miter is the square root of 2 times the stroke
        // width, 92681.9 in these units, so 92682 lets it through and 92681 turns it into a bevel.
        int32_t limit;
        bool corner; // (10.6, -0.6), between the bevel and the miter tip
    } cases[] = {
        {"miter within the default limit", kJoinMiter, 7 * 65536, true},
        {"miter exactly at the limit stays mitered", kJoinMiter, 92682, true},
        {"miter just below the limit is bevelled", kJoinMiter, 92681, false},
        {"bevel", kJoinBevel, 7 * 65536, false},
        {"round", kJoinRound, 7 * 65536, true},
    };
    for (const Case& c : cases) {
        Picture::shape* s = Stroked({{0, 0}, {10, 0}, {10, 10}}, false, 2, kCapButt, c.join);
        s->shape_value = c.limit;
        // Seen from the turn at (10, 0), this point is 0.6 out on both axes. The bevel runs where
        // the two offsets add up to 1, so 1.2 is outside it; the round join reaches a distance of
        // 1, so 0.85 is inside.
        EXPECT_EQ(pt_in_outline(At(10.6, -0.6), s), c.corner) << c.name;
        // At 0.9 out on both axes the distance is 1.27, past the round join, and only the miter's
        // square corner reaches it.
        EXPECT_EQ(pt_in_outline(At(10.9, -0.9), s), c.join == kJoinMiter && c.corner) << c.name;
        EXPECT_TRUE(pt_in_outline(At(5, 0.5), s)) << c.name;
        EXPECT_FALSE(pt_in_outline(At(5, 1.5), s)) << c.name;
        // (8, 2) is more than half a width from both segments but inside the triangle that an edge
        // from (10, 10) back to (0, 0) would close.
        EXPECT_FALSE(pt_in_outline(At(8, 2), s)) << c.name << ": the outline test has no closing edge";
        EXPECT_TRUE(pt_in_shape(At(8, 2), s)) << c.name << ": the fill closes the open path";
        s->Dispose();
    }
}

TEST(StrokeOutline, CapsEndOpenPaths) {
    struct Case {
        int cap;
        // beyond_end is for points half a pixel past either end, corner_beyond for (10.9, 0.9),
        // which lies 1.27 from the end: inside a projecting cap's square, outside a round cap's
        // circle of radius 1.
        bool beyond_end, corner_beyond;
    } cases[] = {{kCapButt, false, false}, {kCapRound, true, false}, {kCapProjecting, true, true}};
    for (const Case& c : cases) {
        Picture::shape* s = Stroked({{0, 0}, {10, 0}}, false, 2, c.cap, kJoinMiter);
        EXPECT_EQ(pt_in_outline(At(10.5, 0.1), s), c.beyond_end) << "cap " << c.cap;
        EXPECT_EQ(pt_in_outline(At(-0.5, -0.1), s), c.beyond_end) << "cap " << c.cap;
        EXPECT_EQ(pt_in_outline(At(10.9, 0.9), s), c.corner_beyond) << "cap " << c.cap;
        EXPECT_TRUE(pt_in_outline(At(9.5, 0.9), s)) << "cap " << c.cap;
        const fixed_bounds b = outline_bounds(s);
        EXPECT_EQ(b.max_x, c.cap == kCapButt ? 10 * 65536 : 11 * 65536) << "cap " << c.cap;
        EXPECT_EQ(b.min_y, -65536) << "cap " << c.cap;
        // outline_bounds also writes to the shape, so this check holds only after the call above.
        EXPECT_EQ(s->shape_param3, b.max_x) << "the bounds are stored with the shape";
        const auto polygons = outline_polygons(s);
        ASSERT_EQ(polygons.size(), 1u);
        // An open path gives one ring that runs round the whole stroke, caps included, so there is
        // no hole.
        EXPECT_TRUE(polygons[0].hole.empty());
        EXPECT_EQ(polygons[0].outer.front(), polygons[0].outer.back()) << "the polygon closes";
        s->Dispose();
    }
}

TEST(StrokeOutline, ClosedPathsGiveTwoRings) {
    Picture::shape* s = Stroked({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 2, kCapButt, kJoinMiter);
    EXPECT_FALSE(pt_in_outline(At(5, 5), s));
    EXPECT_TRUE(pt_in_outline(At(5, 0.5), s));
    EXPECT_TRUE(pt_in_outline(At(5, -0.5), s));
    EXPECT_FALSE(pt_in_outline(At(5, -1.5), s));
    // The miter tip at the start vertex is (-1, -1). Without a join where the last segment meets
    // the first, this corner would be missing.
    EXPECT_TRUE(pt_in_outline(At(-0.9, -0.9), s)) << "the start vertex is joined too";
    const auto polygons = outline_polygons(s);
    ASSERT_EQ(polygons.size(), 1u);
    ASSERT_FALSE(polygons[0].hole.empty());
    fixed_bounds outer, hole;
    for (auto p : polygons[0].outer) outer.Add(p);
    for (auto p : polygons[0].hole) hole.Add(p);
    // Offsets round by plus a half toward zero: one unit either way.
    EXPECT_NEAR(outer.min_x, -65536, 1);
    EXPECT_NEAR(outer.max_x, 11 * 65536, 1);
    EXPECT_NEAR(hole.min_x, 65536, 1);
    EXPECT_NEAR(hole.max_x, 9 * 65536, 1);
    s->Dispose();
}

TEST(StrokeOutline, DegenerateSubPathsHaveNoOutline) {
    // Both points coincide, so no segment gives a direction to offset from. A round cap here would
    // have a radius of 2 and cover (3, 3) if it were drawn.
    Picture::shape* s = Stroked({{3, 3}, {3, 3}}, false, 4, kCapRound, kJoinRound);
    EXPECT_FALSE(pt_in_outline(At(3, 3), s));
    EXPECT_TRUE(outline_polygons(s).empty());
    EXPECT_TRUE(outline_bounds(s).Empty());
    s->Dispose();
    // A zero width still walks (8 arc steps) and covers nothing.
    Picture::shape* thin = Stroked({{0, 0}, {10, 0}}, false, 0, kCapRound, kJoinRound);
    EXPECT_FALSE(pt_in_outline(At(5, 0), thin));
    thin->Dispose();
}

// A compound shape keeps the outline of every sub-path, not only the last.
TEST(StrokeOutline, CompoundShapesKeepEverySubPath) {
    Picture::shape* s = Stroked({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true, 2, kCapButt, kJoinMiter);
    Picture::shape* hole = Stroked({{5, 5}, {5, 15}, {15, 15}, {15, 5}}, true, 2, kCapButt, kJoinMiter);
    append_cruiser(&s->children, hole);
    const auto polygons = outline_polygons(s);
    ASSERT_EQ(polygons.size(), 2u);
    fixed_bounds first, second;
    for (auto p : polygons[0].outer) first.Add(p);
    for (auto p : polygons[1].outer) second.Add(p);
    EXPECT_NEAR(first.max_x, 21 * 65536, 1);
    // The outer ring is the larger one whichever way the path runs: the member goes round opposite
    // to its parent, and its ring still reaches 15 + 1, not 15 - 1. The parent's polygon comes
    // before the member's.
    EXPECT_NEAR(second.max_x, 16 * 65536, 1);
    EXPECT_TRUE(pt_in_outline(At(10, 0.5), s));
    EXPECT_TRUE(pt_in_outline(At(10, 5.5), s)) << "the member's stroke is drawn and hit";
    EXPECT_FALSE(pt_in_outline(At(10, 10), s));
    const fixed_bounds b = outline_bounds(s);
    EXPECT_NEAR(b.min_x, -65536, 1);
    EXPECT_NEAR(b.max_y, 21 * 65536, 1);
    s->Dispose();
}

// A path that turns back on itself by a 65536th of a pixel meets the next
// segment at a join whose miter vector runs far past 32 bits: the outline is
// still built, with every consumer, for either sense of the turn.
TEST(StrokeOutline, NearlyOppositeSegmentsStillJoin) {
    struct Case {
        const char* name;
        int join;
        // 32767 is the largest whole limit that still fits in 16.16: times 65536 it is 2147418112,
        // just under 2 to the 31st.
        double miter;
    } cases[] = {
        {"miter, bevelled by the limit", kJoinMiter, 7.0},
        {"miter, no limit", kJoinMiter, 32767.0},
        {"bevel", kJoinBevel, 7.0},
        {"round", kJoinRound, 7.0},
    };
    for (const Case& c : cases) {
        for (const int turn : {-1, 1}) {
            SCOPED_TRACE(::testing::Message() << c.name << ", turning " << turn);
            Picture::shape* s = Stroked({{10, 10}, {50, 10}, {10, 10}}, false, 2, kCapButt, c.join, c.miter);
            shape_tests::Records(s)[2].point.y += turn;
            // This handle is the control next to the point just moved by one raw unit. It has to
            // follow, or the segment back would no longer be straight.
            shape_tests::Records(s)[1].handle = shape_tests::Records(s)[2].point;
            EXPECT_TRUE(pt_in_outline(At(30, 10.5), s)) << "the stroke's body";
            EXPECT_FALSE(pt_in_outline(At(30, 14), s));
            EXPECT_FALSE(outline_bounds(s).Empty());
            EXPECT_EQ(outline_polygons(s).size(), 1u);
            ShapeKernel::CScanConverterBase* sc = ShapeKernel::the_scan_converter();
            ASSERT_NE(sc, nullptr);
            ASSERT_TRUE(sc->StartRender(true, 64, 64));
            OutlineSegments(sc, s, Utility::COffsetAffine2D(), Utility::CRect(0, 0, 64, 64));
            int body = 0;
            EXPECT_TRUE(sc->Render(&body, [](void* c, int y, int x, int count, int* coverage) {
                // The renderer hands over spans, so the one holding column 30 of row 10 has to be
                // picked out, and coverage is indexed from the span's start. If none holds it,
                // body stays 0 and the check fails.
                if (y == 10 && x <= 30 && 30 < x + count) *static_cast<int*>(c) = coverage[30 - x];
            }));
            // The stroke covers y from 9 to 11, so row 10 is full. The path passes this pixel
            // twice, out and back, and the two passes must neither cancel nor add up past full
            // coverage.
            EXPECT_EQ(body, 0x10000);
            s->Dispose();
        }
    }
}

// A stroke along the edge of the 16.16 plane keeps its outline on that edge:
// the offsets past it are held there instead of wrapping round to the far
// side of the plane.
TEST(StrokeOutline, OutlinesAtTheEdgeOfThePlaneStayThere) {
    // Half the width is 4, so the outer side would fall at 32770 or -32771, beyond the 16.16
    // range. Wrapped round, 32770 would come out as -32766.
    for (const double y : {32766.0, -32767.0}) {
        SCOPED_TRACE(y);
        Picture::shape* s = Stroked({{100, y}, {200, y}}, false, 8, kCapButt, kJoinMiter);
        EXPECT_TRUE(pt_in_outline(At(150, y + 0.5), s));
        EXPECT_FALSE(pt_in_outline(At(150, -y), s)) << "the far side of the plane";
        const fixed_bounds b = outline_bounds(s);
        EXPECT_LT(b.min_y, b.max_y);
        EXPECT_EQ(b.min_x, 100 * 65536);
        EXPECT_LE(std::abs(double(b.min_y) / 65536 - y), 4.0);
        EXPECT_LE(std::abs(double(b.max_y) / 65536 - y), 4.0);
        s->Dispose();
    }
}

TEST(FillTests, HolesAndFillRules) {
    for (bool evenOdd : {false, true}) {
        // All three squares run the same way, so plain winding counts would be 1, 2 and 3 and
        // leave no hole under the nonzero rule. The checks want filled, empty and filled by
        // nesting under both rules.
        Picture::shape* s = StraightPolygon({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, true, [](auto&, int) {});
        Picture::shape* hole = StraightPolygon({{5, 5}, {15, 5}, {15, 15}, {5, 15}}, true, [](auto&, int) {});
        Picture::shape* island = StraightPolygon({{8, 8}, {12, 8}, {12, 12}, {8, 12}}, true, [](auto&, int) {});
        append_cruiser(&hole->children, island);
        append_cruiser(&s->children, hole);
        if (evenOdd) s->flags |= kShapePathEvenOdd;
        EXPECT_TRUE(pt_in_shape(At(2, 2), s));
        EXPECT_FALSE(pt_in_shape(At(6, 6), s)) << "inside the hole";
        EXPECT_TRUE(pt_in_shape(At(10, 10), s)) << "inside the hole's own member";
        EXPECT_FALSE(pt_in_shape(At(25, 2), s));
        EXPECT_TRUE(pt_in_shape_select(At(2, 2), s));
        EXPECT_FALSE(pt_in_shape_select(At(25, 2), s));
        s->Dispose();
    }
}

TEST(FillTests, CrossingRule) {
    struct Case {
        const char* name;
        // The edge runs from a to b, and the ray leaves p toward larger x. An edge counts its end
        // of larger y but not its end of smaller y, so a ray through a vertex shared by two
        // stacked edges meets it once: at y 10, the edge from 0 to 10 counts and one from 10 to 20
        // does not.
        Utility::CFixedPoint2 a, b, p;
        bool crosses;
    } cases[] = {
        {"vertical edge to the right", At(10, 0), At(10, 10), At(5, 5), true},
        {"vertical edge to the left", At(10, 0), At(10, 10), At(15, 5), false},
        {"horizontal edges never", At(0, 5), At(20, 5), At(5, 5), false},
        {"level with the end of smaller y", At(10, 0), At(10, 10), At(5, 0), false},
        {"level with the end of larger y", At(10, 0), At(10, 10), At(5, 10), true},
        {"slanted, point left of it", At(0, 0), At(10, 10), At(2, 5), true},
        {"slanted, point right of it", At(0, 0), At(10, 10), At(8, 5), false},
        {"wide slanted, left", At(0, 0), At(1000, 1000), At(400, 500), true},
        {"wide slanted, right", At(0, 0), At(1000, 1000), At(600, 500), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(edge_crosses_ray(c.a, c.b, c.p), c.crosses) << c.name;
        EXPECT_EQ(edge_crosses_ray(c.b, c.a, c.p), c.crosses) << c.name << " reversed";
    }
}

// The scan-converter edges of an outline make closed loops: a thick
// horizontal stroke covers its full rows under either rule.
TEST(StrokeOutline, EdgesFillTheStroke) {
    // Width 4 around y 4 covers rows 2 to 5, and the butt caps keep it to columns 1 to 8.
    Picture::shape* s = Stroked({{1, 4}, {9, 4}}, false, 4, kCapButt, kJoinMiter);
    ShapeKernel::CScanConverterBase* sc = ShapeKernel::the_scan_converter();
    ASSERT_NE(sc, nullptr);
    ASSERT_TRUE(sc->StartRender(true, 10, 10));
    Utility::COffsetAffine2D identity;
    OutlineSegments(sc, s, identity, Utility::CRect(0, 0, 10, 10));
    int covered[10][10] = {};
    // A lambda without captures gets its target through the void pointer, so the array travels as
    // a pointer to rows of ten and keeps its two indexes.
    struct Ctx {
        int (*cells)[10];
    } ctx{covered};
    ASSERT_TRUE(sc->Render(&ctx, [](void* c, int y, int x, int count, int* coverage) {
        for (int i = 0; i < count; ++i) static_cast<Ctx*>(c)->cells[y][x + i] = coverage[i];
    }));
    EXPECT_EQ(covered[3][5], 0x10000);
    EXPECT_EQ(covered[4][5], 0x10000);
    EXPECT_EQ(covered[1][5], 0);
    EXPECT_EQ(covered[7][5], 0);
    EXPECT_EQ(covered[4][0], 0);
    s->Dispose();
}

} // namespace
