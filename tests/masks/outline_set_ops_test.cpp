// Meeting points of outlines and the set operations built on them.
#include "masks/outline_set_ops.h"

#include <cmath>
#include <utility>
#include <vector>

#include "frisket_fixture.h"
#include "masks/frisket_orient.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace Masks = Zantiq::Orvella::Masks;

namespace {

using masks_test::fx;
using masks_test::records;
using masks_test::square;
using masks_test::with_holes;

using SetOpCorners = std::vector<std::pair<double, double>>;

// Converts 16.16 fixed-point coordinates to pixels, so 98304 reads back as 1.5. It stops at
// point_count, which leaves out the closing point that setop_polygon stores after the corners; a
// square therefore gives four pairs, not five.
SetOpCorners setop_corners(const frisket* f) {
    SetOpCorners out;
    for (int i = 0; i < f->point_count; ++i)
        out.push_back({f->point_array()[i].x / 65536.0, f->point_array()[i].y / 65536.0});
    return out;
}

// The queue is circular with the list head inside the frisket, so the walk ends on coming back to
// that head, and an empty queue gives an empty vector. The vector points at the outline's own
// records, so it must not be used after the outline is freed.
std::vector<Masks::outline_crossing*> setop_crossings(frisket* f) {
    std::vector<Masks::outline_crossing*> out;
    for (Utility::queue* q = f->intersections.next; q != &f->intersections; q = q->next)
        out.push_back(Masks::outline_crossing::of(q));
    return out;
}

// The setop_covered area of an outline minus its holes (plus their islands), pixels squared.
double setop_covered(const frisket* f) {
    // frisket_area_sum is twice the signed area, with the sign telling the direction of travel.
    // Taking the absolute value lets this work for outlines of either orientation.
    double area = std::fabs(frisket_area_sum(f)) / 2.0;
    // Each subpath subtracts its own setop_covered value, so the sign alternates with depth: a 6x6
    // outline with a 2x2 hole gives 36 - 4 = 32, and a 1x1 island in that hole would bring it to
    // 33. The const_cast is there because the iterator takes a mutable queue; the lambda only
    // reads.
    for_each_frisket(const_cast<Utility::queue*>(&f->subpaths),
                     [&](frisket* s) { area -= setop_covered(s); });
    return area;
}

// Adds up the top-level outlines one by one and does not look for overlaps, so two results
// covering the same pixels would count twice.
double setop_covered(Utility::queue* q) {
    double area = 0;
    for_each_frisket(q, [&](frisket* f) { area += setop_covered(f); });
    return area;
}

// Builds a closed outline from corners in pixels, which the caller must free. The corner list must
// not be empty, because the index is taken modulo its size.
frisket* setop_polygon(const SetOpCorners& corners) {
    frisket* f = new frisket;
    f->point_count = int16_t(corners.size());
    f->points = NewHandle(Size((corners.size() + 1) * sizeof(frisket_point)));
    // One step more than there are corners: the modulo wraps the last step to corner 0, so the
    // extra slot allocated above repeats the first point and closes the outline. point_count does
    // not include it.
    for (size_t i = 0; i <= corners.size(); ++i) {
        const auto& p = corners[i % corners.size()];
        f->point_array()[i] = frisket_point{fx(p.first), fx(p.second)};
    }
    // Has to follow the loop, since the bounds are worked out from the stored points.
    frisket_bounds(f);
    return f;
}

// Clockwise on the screen, as the crossing search's cases give them.
frisket* setop_cw(double left, double top, double size) { return square(left, top, size); }
// Counter-clockwise, the orientation the op codes are defined for.
frisket* setop_ccw(double left, double top, double size) {
    return setop_polygon({{left, top}, {left, top + size}, {left + size, top + size}, {left + size, top}});
}

// Gives each test a result queue that is initialised before the body and freed after it, so a test
// may leave its last results in place, even when an ASSERT ends it early.
class OutlineSetOpsTest : public masks_test::PathsTest {
protected:
    void SetUp() override {
        PathsTest::SetUp();
        initqueue(&out);
    }
    void TearDown() override {
        free_frisket_queue(&out);
        PathsTest::TearDown();
    }
    Utility::queue out;
};

// A covers (0,0) to (2,2) and B covers (1,1) to (3,3), so the outlines meet at (2,1) and (1,2).
// Each meeting files one record on A and one on B, linked to each other as partners.
TEST_F(OutlineSetOpsTest, CrossingSquaresGiveTwoPairsWhoseKindsTellTheWalkWhereToGo) {
    frisket* a = setop_cw(0, 0, 2);
    frisket* b = setop_cw(1, 1, 2);
    // The flag outlives a single call, so it is cleared first; the check after the search then
    // proves that this call set it.
    Masks::outline_crossings_found() = false;
    ASSERT_TRUE(Masks::findints(a, b));
    EXPECT_TRUE(Masks::outline_crossings_found());
    const auto on_a = setop_crossings(a), on_b = setop_crossings(b);
    ASSERT_EQ(on_a.size(), 2u);
    ASSERT_EQ(on_b.size(), 2u);
    // Filed in travel order: A's edge 1 meets at (2,1), its edge 2 at (1,2).
    EXPECT_EQ(std::pair(on_a[0]->x, on_a[0]->y), std::pair(fx(2), fx(1)));
    EXPECT_EQ(on_a[0]->edge, 1);
    // t is the fixed-point fraction along the edge. Edge 1 runs from (2,0) down to (2,2), so y = 1
    // lies halfway.
    EXPECT_EQ(on_a[0]->t, fx(0.5));
    EXPECT_EQ(on_a[0]->kind, Masks::kCrossLeaves);
    EXPECT_EQ(on_a[0]->partner->kind, Masks::kCrossContinues);
    EXPECT_EQ(on_a[0]->partner->owner, b);
    EXPECT_EQ(on_a[0]->partner->partner, on_a[0]);
    EXPECT_EQ(std::pair(on_a[1]->x, on_a[1]->y), std::pair(fx(1), fx(2)));
    // The two kinds swap between the outlines from one meeting to the next: what A's record says
    // at (2,1), B's record says at (1,2).
    EXPECT_EQ(on_a[1]->kind, Masks::kCrossContinues);
    EXPECT_EQ(on_a[1]->partner->kind, Masks::kCrossLeaves);
    freefrisket(a);
    freefrisket(b);
}

bool setop_has_kind(frisket* f, int16_t kind) {
    for (auto* r : setop_crossings(f))
        if (r->kind == kind) return true;
    return false;
}

TEST_F(OutlineSetOpsTest, VerticesOnEdgesTouchingBoundsCollinearEdgesAndRounding) {
    struct Case {
        const char* what;
        SetOpCorners a, b;
        size_t pairs; // 0 with `kind` set: only the kind is checked
        int16_t kind; // a kind some record has (on B for touching ones); -1: none checked
    };
    const SetOpCorners a4 = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    // The first row's vertex (2,0) ends two edges of B, yet must count once. In the second, the
    // bounds share only the line x = 4, where B's corner (4,1) lies. The shared-edge row overlaps
    // A's top edge from x = 1 to x = 3, one pair for each end.
    const std::vector<Case> cases = {
        {"a vertex of B inside an edge of A is one pair", a4, {{2, 0}, {3, -2}, {1, -2}}, 1, -1},
        {"bounds that only touch are still compared", a4, {{4, 1}, {6, 0}, {6, 2}}, 1, -1},
        {"disjoint bounds give nothing", a4, {{5, 5}, {6, 5}, {6, 6}}, 0, -1},
        {"collinear the same way: kind 2 at the start of the overlap", a4, {{1, 0}, {3, 0}, {2, -2}}, 2,
         Masks::kCrossShared},
        {"collinear opposite ways: touching records", a4, {{4, 1}, {6, 1}, {6, 3}, {4, 3}}, 0, Masks::kCrossTouches},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frisket* a = setop_polygon(c.a);
        frisket* b = setop_polygon(c.b);
        // The return value reports that the search ran, not that it found something: the disjoint
        // row expects true as well.
        ASSERT_TRUE(Masks::findints(a, b));
        EXPECT_EQ(setop_crossings(a).size(), setop_crossings(b).size());
        // A row with no pairs and no kind still has its count checked, which is how the disjoint
        // row proves that nothing was filed.
        if (c.pairs > 0 || c.kind < 0) EXPECT_EQ(setop_crossings(a).size(), c.pairs);
        if (c.kind >= 0) EXPECT_TRUE(setop_has_kind(c.kind == Masks::kCrossTouches ? b : a, c.kind));
        if (c.kind == Masks::kCrossShared) EXPECT_EQ(setop_crossings(a)[0]->partner->kind, Masks::kCrossShared);
        freefrisket(a);
        freefrisket(b);
    }
    // A crossing at x = -1.3 pixels rounds by adding one half and truncating toward zero.
    frisket* a = setop_polygon({{-4, -3}, {5, 7}, {-6, 5}});
    frisket* b = setop_polygon({{-10, 0}, {10, 0}, {0, -8}});
    ASSERT_TRUE(Masks::findints(a, b));
    ASSERT_FALSE(setop_crossings(a).empty());
    // A's first edge climbs 10 in y over 9 in x and reaches y = 0 after 3/10 of its length, at -4
    // + 2.7 = -1.3. In fixed point that is -85196.8; adding one half gives -85196.3, which
    // truncates to -85196, where rounding to nearest would give -85197.
    EXPECT_EQ(setop_crossings(a)[0]->x, -85196);
    freefrisket(a);
    freefrisket(b);
}

// Two 2x2 squares share a 1x1 corner, so the areas are 1, 4 - 1 = 3 twice, and 4 + 4 - 1 = 7. Both
// meeting points become corners of the result: the union has three corners from each square plus
// these two, eight in all.
TEST_F(OutlineSetOpsTest, TheFourOperationsOnCrossingSquares) {
    struct Case {
        int16_t op;
        double area;
        size_t points;
    };
    for (const Case& c : {Case{Masks::kSetIntersection, 1, 4}, Case{Masks::kSetDifference, 3, 6},
                          Case{Masks::kSetReverseDiff, 3, 6}, Case{Masks::kSetUnion, 7, 8}}) {
        SCOPED_TRACE(c.op);
        frisket* a = setop_ccw(0, 0, 2);
        frisket* b = setop_ccw(1, 1, 2);
        // Only B is locked, so the checks below see both a clear and a set lock flag come back
        // unchanged.
        lock_frisket(b);
        const SetOpCorners a_before = setop_corners(a), b_before = setop_corners(b);
        bool crossed = false;
        ASSERT_TRUE(Masks::set_op(c.op, a, b, &out, crossed));
        EXPECT_TRUE(crossed);
        const auto results = records(&out);
        // The queue is not emptied between rounds, so a count of one also shows that set_op
        // replaces what the queue held before.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(size_t(results[0]->point_count), c.points);
        EXPECT_DOUBLE_EQ(setop_covered(&out), c.area);
        EXPECT_LT(frisket_area_sum(results[0]), 0.0) << "results come out clockwise";
        if (c.op == Masks::kSetDifference) {
            // The L through (2,1), (2,0), (0,0), (0,2), (1,2), (1,1), clockwise.
            const SetOpCorners l_shape = {{2, 1}, {1, 1}, {1, 2}, {0, 2}, {0, 0}, {2, 0}};
            // Comparing the vectors pins the starting corner and the travel order as well as the
            // shape.
            EXPECT_EQ(setop_corners(results[0]), l_shape);
        }
        // The operands are as they were.
        EXPECT_EQ(setop_corners(a), a_before);
        EXPECT_EQ(setop_corners(b), b_before);
        EXPECT_EQ(a->flags & FRI_LOCKED, 0);
        EXPECT_NE(b->flags & FRI_LOCKED, 0);
        EXPECT_TRUE(emptyqueue(&a->intersections));
        EXPECT_TRUE(emptyqueue(&b->intersections));
        freefrisket(a);
        freefrisket(b);
    }
}

// A is the 4x4 square at the origin, and b_left serves as both left and top of B. With no
// crossings to walk, the result depends only on whether one outline lies inside the other.
TEST_F(OutlineSetOpsTest, OperandsThatDoNotMeetFollowTheContainmentRule) {
    struct Case {
        const char* what;
        double b_left, b_size;
        int16_t op;
        size_t top_level;
        double area;
    };
    const std::vector<Case> cases = {
        {"disjoint union keeps both", 10, 2, Masks::kSetUnion, 2, 16 + 4},
        {"disjoint intersection is empty", 10, 2, Masks::kSetIntersection, 0, 0},
        {"disjoint difference is A", 10, 2, Masks::kSetDifference, 1, 16},
        {"B inside A: A minus B has a hole", 1, 2, Masks::kSetDifference, 1, 12},
        {"B inside A: intersection is B", 1, 2, Masks::kSetIntersection, 1, 4},
        {"B inside A: B minus A is empty", 1, 2, Masks::kSetReverseDiff, 0, 0},
        {"B inside A: union is A", 1, 2, Masks::kSetUnion, 1, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frisket* a = setop_ccw(0, 0, 4);
        frisket* b = setop_ccw(c.b_left, c.b_left, c.b_size);
        // Starts out true, so the false expected below must have been written by set_op.
        bool crossed = true;
        ASSERT_TRUE(Masks::set_op(c.op, a, b, &out, crossed));
        EXPECT_FALSE(crossed);
        // Only top-level records are counted. A minus an inner B is one record of area 16 - 4 =
        // 12, with the hole filed in its subpaths.
        EXPECT_EQ(records(&out).size(), c.top_level);
        EXPECT_DOUBLE_EQ(setop_covered(&out), c.area);
        for (frisket* r : records(&out)) {
            EXPECT_LT(frisket_area_sum(r), 0.0);
            for (frisket* hole : records(&r->subpaths)) EXPECT_GT(frisket_area_sum(hole), 0.0) << "holes run the other way";
        }
        freefrisket(a);
        freefrisket(b);
    }
}

TEST_F(OutlineSetOpsTest, OutlinesThatMeetNothingStayWhenOthersCross) {
    // A 6x6 square with a 2x2 hole, B crossing the hole only: A minus B
    // makes the hole bigger, the union fills part of it; A's outer outline,
    // which meets nothing, bounds both results.
    frisket* a = with_holes(setop_ccw(0, 0, 6), {setop_cw(2, 2, 2)});
    frisket* b = setop_ccw(3, 3, 2);
    bool crossed = false;
    ASSERT_TRUE(Masks::set_op(Masks::kSetDifference, a, b, &out, crossed));
    EXPECT_TRUE(crossed);
    // B covers 4 square pixels, 1 of them already inside the hole, so the difference removes only
    // 3 more. The union below fills just that 1.
    EXPECT_DOUBLE_EQ(setop_covered(&out), 36 - 4 - 3);
    ASSERT_TRUE(Masks::set_op(Masks::kSetUnion, a, b, &out, crossed));
    EXPECT_DOUBLE_EQ(setop_covered(&out), 36 - 4 + 1);
    freefrisket(a);
    freefrisket(b);
}

TEST_F(OutlineSetOpsTest, MergeUnitesAndSubtractTakesTheIncomingPathSelection) {
    Utility::queue q;
    initqueue(&q);
    append_frisket(&q, square(0, 0, 2, FRI_RENDERED));
    append_frisket(&q, square(10, 10, 4, FRI_RENDERED));
    append_frisket(&q, square(30, 30, 2));  // not rendered: neither processed nor kept
    frisket* f = square(1, 1, 2);
    f->name = TKvoStringUTF8("incoming");
    ASSERT_TRUE(Masks::set_operation(&q, f, Masks::kSetMerge, &out));
    EXPECT_EQ(records(&out).size(), 2u);
    // The incoming square overlaps the first element by 1, giving 4 + 4 - 1 = 7, and the second is
    // untouched at 16. Had the unrendered square been kept, it would add another 4.
    EXPECT_DOUBLE_EQ(setop_covered(&out), 7 + 16);
    for (frisket* r : records(&out)) EXPECT_NE(r->flags & FRI_RENDERED, 0);

    ASSERT_TRUE(Masks::set_operation(&q, f, Masks::kSetSubtract, &out));
    EXPECT_DOUBLE_EQ(setop_covered(&out), 3 + 16);

    // Inside an element: subtracting leaves a hole, merging leaves the element's area.
    frisket* inner = square(11, 11, 1);
    ASSERT_TRUE(Masks::set_operation(&q, inner, Masks::kSetSubtract, &out));
    EXPECT_DOUBLE_EQ(setop_covered(&out), 4 + 15);
    ASSERT_TRUE(Masks::set_operation(&q, inner, Masks::kSetMerge, &out));
    double union_area = 0;
    // The first element is still among the results, so the largest single area is taken instead of
    // the sum.
    for (frisket* r : records(&out)) union_area = std::max(union_area, setop_covered(r));
    EXPECT_DOUBLE_EQ(union_area, 16);
    // Neither the queue nor the incoming path selection changed.
    EXPECT_EQ(records(&q).size(), 3u);
    const SetOpCorners first = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
    // The elements are clockwise while the op codes are defined for counter-clockwise outlines, so
    // this also checks that no reversal reached the caller's points.
    EXPECT_EQ(setop_corners(records(&q)[0]), first);
    EXPECT_EQ(std::string(f->name.GetUTF8()), "incoming");

    Utility::queue empty;
    initqueue(&empty);
    // With no elements, merging yields the incoming path alone, with area 4, while subtracting has
    // nothing to cut from and yields an empty queue.
    ASSERT_TRUE(Masks::set_operation(&empty, f, Masks::kSetMerge, &out));
    ASSERT_EQ(records(&out).size(), 1u);
    EXPECT_DOUBLE_EQ(setop_covered(&out), 4);
    ASSERT_TRUE(Masks::set_operation(&empty, f, Masks::kSetSubtract, &out));
    EXPECT_TRUE(records(&out).empty());
    ASSERT_TRUE(Masks::set_operation(&q, f, 7, &out));
    EXPECT_TRUE(records(&out).empty()) << "an unknown mode gives nothing";
    free_frisket_queue(&q);
    // set_operation does not take over the incoming path, so the test frees both of them itself.
    freefrisket(f);
    freefrisket(inner);
}

} // namespace
