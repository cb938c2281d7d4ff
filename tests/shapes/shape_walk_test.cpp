// The walk over document shapes: the order in which a table's procedures are
// called, the wings handed to each point, end markers, where a stopped walk
// stops, window space, and how contours combine under the fill rules.
#include "shapes/shape_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "picture/canvas.h"
#include "polygon_fixture.h"
#include "platform/classic/memory.h"
#include "shapes/shape_paths.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Shapes = Zantiq::Orvella::Shapes;

namespace shape_walk_cases {

using Shapes::control_point;
constexpr int32_t kOne = 0x10000;

// A shape whose contour runs through the points (whole pixels) with straight
// segments; `closed` repeats the first point as the closing record.
Picture::shape* Polygon(std::initializer_list<std::pair<double, double>> corners, bool closed = true) {
    return shape_tests::StraightPolygon(corners, closed, [](control_point&, int) {});
}

using shape_tests::Records;

// The sub-shape then goes with its parent: the tests delete only the outermost shape.
void AddSub(Picture::shape* parent, Picture::shape* sub) { append_cruiser(&parent->children, sub); }

// Writes every call of a walk into a log.
struct Log {
    std::vector<std::string> calls;
    int16_t stopAt = -1; // np call number (from 0) that answers 7
    int npCalls = 0;
};

Shapes::shape_procs LoggingTable(uint16_t flags, Log* log) {
    Shapes::shape_procs t;
    // Runs before the assignments below, which replace procedures in the table it has filled.
    Shapes::std_shape_procs(&t, flags);
    // Flattened walks in picture space need no view; the window-space test fills it in after this
    // returns.
    t.view = nullptr;
    t.context = log;
    t.start = [](void* c, Picture::shape* s, Shapes::shape_procs*) {
        static_cast<Log*>(c)->calls.push_back("start " + std::to_string(s->point_count));
    };
    t.up = [](void* c, Picture::shape*, Picture::shape*) { static_cast<Log*>(c)->calls.push_back("up"); };
    t.first = [](void* c, Picture::shape*, control_point* r) {
        static_cast<Log*>(c)->calls.push_back("first " + std::to_string(r->point.x >> 16));
    };
    t.last = [](void* c, Picture::shape*) -> int16_t {
        static_cast<Log*>(c)->calls.push_back("last");
        return 0;
    };
    t.vertex = [](void* c, control_point*, Utility::CFixedPoint2* in, Utility::CFixedPoint2* p, Utility::CFixedPoint2*) -> int16_t {
        // The shift rounds downward, so -0.5 would log as -1. The incoming wing is null at the
        // start of an open path, hence the test before it is read.
        static_cast<Log*>(c)->calls.push_back("v " + std::to_string(p->x >> 16) + "," + std::to_string(p->y >> 16) +
                                              (in ? " in " + std::to_string(in->x >> 16) + "," +
                                                        std::to_string(in->y >> 16)
                                                  : " none"));
        return 0;
    };
    t.fp = [](void* c, const Shapes::path_point& p, control_point*) -> int16_t {
        static_cast<Log*>(c)->calls.push_back("fp " + std::to_string(p.x >> 16) + "," + std::to_string(p.y >> 16));
        return 0;
    };
    // Gets the points after a contour's first, which goes to fp. A straight segment yields one
    // point, its end, at parameter 65536, the full 1.0; a curve yields several.
    t.np = [](void* c, const Shapes::path_point& p, control_point*) -> int16_t {
        auto* log = static_cast<Log*>(c);
        log->calls.push_back("np " + std::to_string(p.x >> 16) + "," + std::to_string(p.y >> 16) + " t" +
                             std::to_string(p.t));
        // Compares before it counts, so a stopAt of 4 answers 7 on the fifth call, and -1 never
        // matches. A nonzero answer stops a walk made with kWalkStop.
        return log->npCalls++ == log->stopAt ? 7 : 0;
    };
    t.end = [](void* c, Picture::shape*) { static_cast<Log*>(c)->calls.push_back("end"); };
    return t;
}

using Calls = std::vector<std::string>;

// A shape's own contour is finished, up to last, before its members are walked. A member makes its
// own calls from start to end, then up marks the way back, and the parent's end comes after its
// members.
TEST(ShapeWalk, ProceduresAreCalledInOrderForContourAndSubShapes) {
    struct Case {
        const char* what;
        uint16_t flags;
        bool closed;
        bool withSub;
        Calls expected;
    };
    const Case cases[] = {
        {"flattened closed triangle with a sub-shape", Shapes::kWalkFlatten | Shapes::kWalkPictureSpace, true, true,
         {"start 3", "fp 0,0", "np 4,0 t65536", "np 4,3 t65536", "np 0,0 t65536", "last", "start 2", "fp 1,1",
          "np 2,1 t65536", "np 1,1 t65536", "last", "end", "up", "end"}},
        {"shallow walks no sub-shape and calls no end",
         Shapes::kWalkFlatten | Shapes::kWalkPictureSpace | Shapes::kWalkShallow, true, true,
         {"start 3", "fp 0,0", "np 4,0 t65536", "np 4,3 t65536", "np 0,0 t65536", "last"}},
        {"control points of a closed path: record 0 gets the last handle", Shapes::kWalkVertices, true, false,
         {"start 3", "first 0", "v 0,0 in 0,0", "v 4,0 in 4,0", "v 4,3 in 4,3", "last", "end"}},
        {"control points of an open path: record 0 gets no wing", Shapes::kWalkVertices, false, false,
         {"start 3", "first 0", "v 0,0 none", "v 4,0 in 4,0", "v 4,3 in 4,3", "last", "end"}},
        {"an open path delivers no closing segment", Shapes::kWalkFlatten | Shapes::kWalkPictureSpace, false, false,
         {"start 3", "fp 0,0", "np 4,0 t65536", "np 4,3 t65536", "last", "end"}},
        {"closing an open path delivers its closing record",
         Shapes::kWalkFlatten | Shapes::kWalkPictureSpace | Shapes::kWalkCloseOpen, false, false,
         {"start 3", "fp 0,0", "np 4,0 t65536", "np 4,3 t65536", "np 0,0 t65536", "last", "end"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture::shape* s = Polygon({{0, 0}, {4, 0}, {4, 3}}, c.closed);
        // This record lies past point_count. Of the open cases, only the one that closes the path
        // delivers it, as its final np 0,0, so it needs a known value.
        if (!c.closed) Records(s)[3].point = Utility::CFixedPoint2(0, 0); // the scratch record
        if (c.withSub) AddSub(s, Polygon({{1, 1}, {2, 1}}));
        Log log;
        Shapes::shape_procs t = LoggingTable(c.flags, &log);
        EXPECT_EQ(Shapes::process_shape(s, &t), 0);
        EXPECT_EQ(log.calls, c.expected);
        EXPECT_EQ(s->flags & Shapes::kShapePointsLocked, 0u);
        delete s;
    }
}

TEST(ShapeWalk, AnEndMarkedLastRecordIsNotVisitedAndItsPredecessorFeedsRecordZero) {
    // Four records with the last one marked below: start still reports 4, but the walk visits
    // three, and record 2 acts as the last.
    Picture::shape* s = Polygon({{0, 0}, {4, 0}, {4, 3}, {9, 9}});
    Records(s)[3].flags |= Shapes::kPointEndMarker;
    // Away from every anchor, so the log tells where record 0 got its incoming wing: 5,5 can only
    // be this handle.
    Records(s)[2].handle = Utility::CFixedPoint2(5 * kOne, 5 * kOne);
    Log log;
    Shapes::shape_procs t = LoggingTable(Shapes::kWalkVertices, &log);
    Shapes::process_shape(s, &t);
    EXPECT_EQ(log.calls, (Calls{"start 4", "first 0", "v 0,0 in 5,5", "v 4,0 in 4,0", "v 4,3 in 4,3", "last", "end"}));
    delete s;
}

TEST(ShapeWalk, AStoppedWalkRecordsTheSegmentAndParameterOfTheStoppingPoint) {
    // Segment 2 is a curve, so it flattens to several points; the third of
    // them stops the walk.
    Picture::shape* s = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    // Segment 2 leaves 10,10 toward 12,14 and reaches 0,10 from -2,14, well off the straight line,
    // so that it takes several points to flatten.
    Records(s)[2].wing = Utility::CFixedPoint2(12 * kOne, 14 * kOne);
    Records(s)[2].handle = Utility::CFixedPoint2(-2 * kOne, 14 * kOne);
    // The same stop is made twice. Inversion changes the result from 1 to 0, while the recorded
    // place stays the same.
    for (const uint16_t extra : {uint16_t(0), Shapes::kWalkInverted}) {
        SCOPED_TRACE(extra);
        Log log;
        Shapes::shape_procs t = LoggingTable(Shapes::kWalkStop | Shapes::kWalkFlatten | Shapes::kWalkPictureSpace | extra,
                                             &log);
        log.stopAt = 2 + 2; // two points from segments 0 and 1, then the third of segment 2
        EXPECT_EQ(Shapes::process_shape(s, &t), extra ? 0 : 1);
        const Shapes::walk_stop& stop = Shapes::last_walk_stop();
        EXPECT_EQ(stop.where, s);
        EXPECT_EQ(stop.index, 2);
        Shapes::bez_segment curve;
        const control_point* r = Records(s);
        // Rebuilds the segment as the walk sees it: the anchor, wing and handle of record 2, then
        // the anchor of record 3.
        curve.x[0] = r[2].point.x, curve.y[0] = r[2].point.y, curve.x[1] = r[2].wing.x, curve.y[1] = r[2].wing.y;
        curve.x[2] = r[2].handle.x, curve.y[2] = r[2].handle.y, curve.x[3] = r[3].point.x, curve.y[3] = r[3].point.y;
        Shapes::path_point flat[Shapes::kBezPointsMost];
        // flat[3] is read next, so there have to be at least four points. flat[0] is the segment's
        // start, which np does not receive, so its third call for this segment matches flat[3].
        ASSERT_GT(Shapes::bezeval_t(curve, kOne, flat), 3);
        EXPECT_EQ(stop.t, flat[3].t);
        // After the stop neither last nor end is called, yet the lock is still released.
        EXPECT_EQ(log.calls.back().substr(0, 2), "np");
        EXPECT_EQ(s->flags & Shapes::kShapePointsLocked, 0u);
    }
    delete s;
}

// A finished walk returns 0, and inversion makes that 1. If a member's walk passed such a 1 up, it
// would look like a stop and the second member would be skipped; two up calls and a closing end
// rule this out.
TEST(ShapeWalk, ACompleteInvertedWalkOfACompoundShapeIsNotTakenForAStop) {
    Picture::shape* s = Polygon({{0, 0}, {10, 0}, {10, 10}});
    AddSub(s, Polygon({{1, 1}, {2, 1}, {2, 2}}));
    AddSub(s, Polygon({{3, 3}, {4, 3}, {4, 4}}));
    Log log;
    Shapes::shape_procs t =
        LoggingTable(Shapes::kWalkStop | Shapes::kWalkInverted | Shapes::kWalkFlatten | Shapes::kWalkPictureSpace, &log);
    EXPECT_EQ(Shapes::process_shape(s, &t), 1);
    EXPECT_EQ(log.calls.back(), "end");
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "up"), 2);
    delete s;
}

TEST(ShapeWalk, AProcedureMayStartAWalkOfItsOwn) {
    // Each point of the outer walk asks whether it lies inside another shape;
    // the outer walk's own points and results are not disturbed.
    struct Nested {
        Picture::shape* other;
        std::vector<std::pair<int, bool>> seen;
    };
    Picture::shape* outer = Polygon({{0, 0}, {8, 0}, {8, 8}});
    Picture::shape* other = Polygon({{4, -1}, {12, -1}, {12, 12}, {4, 12}});
    Nested nested{other, {}};
    Shapes::shape_procs t;
    Shapes::std_shape_procs(&t, Shapes::kWalkStop | Shapes::kWalkFlatten | Shapes::kWalkPictureSpace);
    t.context = &nested;
    t.np = [](void* c, const Shapes::path_point& p, control_point*) -> int16_t {
        auto* n = static_cast<Nested*>(c);
        // Tests one raw unit below the point, at 8,0 and then 8,8; both lie in the other shape,
        // which spans 4 to 12 across and -1 to 12 down.
        n->seen.push_back({p.x >> 16, Shapes::shape_contains_point(n->other, Utility::CFixedPoint2(p.x, p.y + 1))});
        // Stops at 8,8, the end of segment 1. process_shape answers 1 rather than the 5 returned
        // here.
        return p.x >> 16 == 8 && p.y >> 16 == 8 ? 5 : 0;
    };
    EXPECT_EQ(Shapes::process_shape(outer, &t), 1);
    EXPECT_EQ(nested.seen, (std::vector<std::pair<int, bool>>{{8, true}, {8, true}}));
    EXPECT_EQ(Shapes::last_walk_stop().where, outer) << "the nested walks ran before the stop";
    EXPECT_EQ(Shapes::last_walk_stop().index, 1);
    delete outer;
    delete other;
}

TEST(ShapeWalk, LockingNestsAndTheWalkLeavesALockedShapeLocked) {
    Picture::shape* s = Polygon({{0, 0}, {1, 0}, {1, 1}});
    // The result says whether this call took the lock, and unlock_shape has to be given it back.
    // The second call gets false, so its unlock changes nothing and only the first holder releases
    // the points.
    const bool outer = Shapes::lock_shape(s);
    EXPECT_TRUE(outer);
    EXPECT_FALSE(Shapes::lock_shape(s));
    // Runs while the points are already locked, and must not release a lock it did not take.
    Shapes::shape_bounds(s);
    EXPECT_NE(s->flags & Shapes::kShapePointsLocked, 0u);
    Shapes::unlock_shape(s, false);
    EXPECT_NE(s->flags & Shapes::kShapePointsLocked, 0u);
    Shapes::unlock_shape(s, outer);
    EXPECT_EQ(s->flags & Shapes::kShapePointsLocked, 0u);
    delete s;
}

TEST(ShapeWalk, PointsOutsideAShortPointArrayAreNeverRead) {
    for (int16_t count : {int16_t(-1), int16_t(5)}) {
        SCOPED_TRACE(count);
        Picture::shape* s = Polygon({{0, 0}, {1, 0}, {1, 1}});
        // Polygon made four records, three points and the closing one, so a count of 5 reaches
        // past them.
        s->point_count = count; // more records than the array holds, or a negative count
        Log log;
        Shapes::shape_procs t = LoggingTable(Shapes::kWalkFlatten | Shapes::kWalkPictureSpace, &log);
        Shapes::process_shape(s, &t);
        // A bad count skips the points but not the frame: start, last and end are still called.
        EXPECT_EQ(log.calls, (Calls{"start " + std::to_string(count), "last", "end"}));
        Shapes::shape_bounds(s);
        // The real corners reach x 1, so a right side of 0 shows that none was read.
        EXPECT_EQ(s->bounds.right, 0);
        s->point_count = 3;
        delete s;
    }
}

TEST(ShapeWalk, WithoutPictureSpaceThePointsGoThroughTheViewToWindowSpace) {
    auto* view = new Picture::canvas(false);
    // Picture point 0,0 maps to window 100,50 with a scale of 2 and no turn, so 4,3 lands at 100 +
    // 8, 50 + 6.
    int anchor[2] = {0, 0}, window[2] = {100 * kOne, 50 * kOne}, matrix[4] = {kOne, 0, 0, kOne};
    view->transforms.Init(anchor, window, 2 * kOne, matrix);
    Picture::shape* s = Polygon({{0, 0}, {4, 0}, {4, 3}});
    Log log;
    Shapes::shape_procs t = LoggingTable(Shapes::kWalkFlatten, &log);
    t.view = view;
    Shapes::process_shape(s, &t);
    EXPECT_EQ(log.calls, (Calls{"start 3", "fp 100,50", "np 108,50 t65536", "np 108,56 t65536", "np 100,50 t65536",
                                "last", "end"}));
    delete s;
    view->Dispose();
}

TEST(ShapeWalk, PointInShapeFollowsTheFillRuleWithHoles) {
    struct Case {
        const char* what;
        bool evenOdd;
        bool holeReversed; // the hole runs the same way as the outline
        int x, y;
        bool inside;
    };
    const Case cases[] = {
        {"inside the outline, nonzero", false, false, 2, 2, true},
        {"in the hole, nonzero", false, false, 5, 5, false},
        {"outside, nonzero", false, false, 20, 5, false},
        {"inside the outline, even-odd", true, false, 2, 2, true},
        {"in the hole, even-odd", true, false, 5, 5, false},
        {"outside, even-odd", true, false, -1, 5, false},
        {"a hole running the same way, even-odd", true, true, 5, 5, false},
        {"a hole running the same way, nonzero", false, true, 5, 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture::shape* s = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
        // holeReversed picks the hole that runs the same way as the outline. At 5,5 the windings
        // would then add up to 2, which a plain nonzero count would fill, yet the hole is expected
        // to stay empty.
        Picture::shape* hole = c.holeReversed ? Polygon({{4, 4}, {6, 4}, {6, 6}, {4, 6}}) : Polygon({{4, 4}, {4, 6}, {6, 6}, {6, 4}});
        if (c.evenOdd) {
            s->flags |= Shapes::kShapePathEvenOdd;
            hole->flags |= Shapes::kShapePathEvenOdd;
        }
        AddSub(s, hole);
        // The half pixel keeps the point off edges and corners: 5,5 is tested at 5.5,5.5 and -1,5
        // at -0.5,5.5.
        EXPECT_EQ(Shapes::shape_contains_point(s, Utility::CFixedPoint2(c.x * kOne + kOne / 2, c.y * kOne + kOne / 2)), c.inside);
        delete s;
    }
}

TEST(ShapeWalk, AnOpenPathCountsAsClosedBackToItsFirstPointForPointInShape) {
    Picture::shape* s = Polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    // Closing must go back to record 0. Taken as the closing point, this record would drag the
    // outline out toward 100,100.
    Records(s)[4].point = Utility::CFixedPoint2(100 * kOne, 100 * kOne); // scratch, never used
    EXPECT_TRUE(Shapes::shape_contains_point(s, Utility::CFixedPoint2(5 * kOne, 5 * kOne)));
    EXPECT_FALSE(Shapes::shape_contains_point(s, Utility::CFixedPoint2(50 * kOne, 50 * kOne)));
    delete s;
}

} // namespace shape_walk_cases
