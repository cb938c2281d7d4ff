// The frame's drag operations: moves in 45-degree steps, rotation in
// 15-degree steps, the side-keeping and proportional scales, skews along and
// off the edge, distorts that do not apply on an edge, and the centre
// snapping to notable points.
#include "transform/transform_drags.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace transform_drags_test {

namespace T = Zantiq::Orvella::Transform;
using T::CHandles;
using T::CTransformDrags;
using T::DragKind;
using T::DragRoles;
using Node = CHandles::CNode;

// A frame and the drag operations that act on it. The handles are declared first because members
// are built in that order and drags is constructed from h; each drag's result is then read from h.
// Rect lists top, left, bottom, right, and corners run clockwise from the top left, with y growing
// downward.
struct Frame {
    CHandles h;
    CTransformDrags drags{h};
    // The backup follows Init so that it holds the finished corners.
    explicit Frame(const Rect& r) {
        h.Init(r);
        h.BackupNodes();
    }
    void Expect(const double (&corners)[4][2], const char* what) const {
        for (int i = 0; i < 4; ++i) {
            EXPECT_DOUBLE_EQ(h.corners[i].x, corners[i][0]) << what << " corner " << i;
            EXPECT_DOUBLE_EQ(h.corners[i].y, corners[i][1]) << what << " corner " << i;
        }
    }
};

// The angle is divided by the step, rounded and multiplied back: 7.5 / 15 = 0.5 goes up to 15, and
// -22.6 / 15 = -1.51 goes to -30. The result is not wrapped, so 359 becomes 360 and not 0.
TEST(TransformDrags, SnappedAnglesRoundHalfAwayFromZero) {
    const struct {
        double in, step, out;
    } cases[] = {
        {7.4, 15, 0}, {7.5, 15, 15}, {-22.4, 15, -15}, {-22.6, 15, -30}, {0, 15, 0},
        {5.71, 45, 0}, {41.99, 45, 45}, {359, 45, 360},
    };
    for (const auto& k : cases) EXPECT_EQ(T::SnapDegrees(k.in, k.step), k.out) << k.in;
}

// With Shift the direction snaps and the length is kept before rounding to whole pixels: 10, 9 is
// 13.45 long at 41.99 degrees, so it turns to 45 and each part is 9.51, giving 10. Without Shift
// each part is just rounded.
TEST(TransformDrags, AMoveWithShiftKeepsToEighthsOfATurn) {
    const struct {
        double dx, dy;
        uint32_t mods;
        double mx, my;
    } cases[] = {
        {10, 1, T::kDragShift, 10, 0},
        {10, 9, T::kDragShift, 10, 10}, // 13.45 along 45 degrees
        {5, 0, T::kDragShift, 5, 0},
        {0, 0, T::kDragShift, 0, 0},
        {10, 9, 0, 10, 9},
        {-3.4, 2.6, 0, -3, 3},
    };
    for (const auto& k : cases) {
        Frame f(Rect{10, 20, 60, 120});
        f.drags.SetModifiers(k.mods);
        // The last argument tells whether the drag holds an edge rather than a corner.
        ASSERT_TRUE(f.drags.Drag(DragKind::move, Node{50, 50}, Node{50 + k.dx, 50 + k.dy}, false));
        EXPECT_EQ(f.h.corners[0].x, 20 + k.mx) << k.dx << "," << k.dy;
        EXPECT_EQ(f.h.corners[0].y, 10 + k.my) << k.dx << "," << k.dy;
        EXPECT_EQ(f.h.centre.x, 70 + k.mx) << "the centre follows";
    }
}

TEST(TransformDrags, ACornerScaleKeepsTheSidesDirectionsAndPutsTheCornerOnThePointer) {
    Frame f(Rect{0, 0, 100, 200});
    // Sheared first, so the sides are not upright.
    f.h.corners[0] = {20, 0};
    f.h.corners[1] = {220, 0};
    // Backed up again because the corners were edited after the constructor's backup.
    f.h.BackupNodes();
    f.drags.SetRoles(DragRoles::ForCorner(2));
    ASSERT_TRUE(f.drags.Drag(DragKind::scale, Node{200, 100}, Node{250, 130}, false));
    EXPECT_EQ(f.h.corners[2].x, 250);
    EXPECT_EQ(f.h.corners[2].y, 130);
    EXPECT_EQ(f.h.corners[0].x, 20) << "the opposite corner stays";
    EXPECT_EQ(f.h.corners[0].y, 0);
    const auto direction = [](const Node& a, const Node& b) { return std::atan2(b.y - a.y, b.x - a.x); };
    // Keeping both directions puts corner 1 near 276, 0 and corner 3 near -6, 130. The tolerance
    // of 0.02 radians, just over one degree, leaves room for rounding.
    EXPECT_NEAR(direction(f.h.corners[0], f.h.corners[1]), 0, 0.02);
    EXPECT_NEAR(direction(f.h.corners[0], f.h.corners[3]), direction(Node{20, 0}, Node{0, 100}), 0.02);
    EXPECT_NEAR(direction(f.h.corners[1], f.h.corners[2]), direction(Node{20, 0}, Node{0, 100}), 0.02);
}

TEST(TransformDrags, AProportionalCornerScaleGrowsTheFrameAboutTheOppositeCorner) {
    Frame f(Rect{0, 0, 50, 100});
    f.drags.SetRoles(DragRoles::ForCorner(2));
    f.drags.SetModifiers(T::kDragShift);
    ASSERT_TRUE(f.drags.Drag(DragKind::scale, Node{100, 50}, Node{150, 75}, false));
    // Both sides grow by 150 / 100 = 75 / 50 = 1.5 from corner 0, and the centre moves with them
    // from 50 to 75.
    f.Expect({{0, 0}, {150, 0}, {150, 75}, {0, 75}}, "proportional");
    EXPECT_EQ(f.h.centre.x, 75);

    Frame about(Rect{0, 0, 50, 100});
    about.drags.SetRoles(DragRoles::ForCorner(2));
    about.drags.SetModifiers(T::kDragOption);
    ASSERT_TRUE(about.drags.Drag(DragKind::scale, Node{100, 50}, Node{125, 50}, false));
    // The pointer's distance from the centre at x 50 grows from 50 to 75, so the left side goes to
    // -25; its height is unchanged, so the frame's height stays 50.
    about.Expect({{-25, 0}, {125, 0}, {125, 50}, {-25, 50}}, "about the centre");
}

TEST(TransformDrags, AnEdgeScaleSlidesTheEdgeAndWithOptionTheOppositeOneMirrors) {
    Frame f(Rect{0, 0, 50, 100});
    f.drags.SetRoles(DragRoles::ForEdge(1)); // the right edge
    ASSERT_TRUE(f.drags.Drag(DragKind::scale, Node{100, 25}, Node{130, 40}, true));
    // Only the 30 across the edge counts; the 15 along it is dropped.
    f.Expect({{0, 0}, {130, 0}, {130, 50}, {0, 50}}, "edge");

    Frame m(Rect{0, 0, 50, 100});
    m.drags.SetRoles(DragRoles::ForEdge(1));
    m.drags.SetModifiers(T::kDragOption);
    ASSERT_TRUE(m.drags.Drag(DragKind::scale, Node{100, 25}, Node{120, 25}, true));
    m.Expect({{-20, 0}, {120, 0}, {120, 50}, {-20, 50}}, "mirrored");
}

TEST(TransformDrags, RotationTurnsAboutTheCentreInFixedPointAndShiftSnaps) {
    Frame f(Rect{0, 0, 100, 100});
    f.drags.SetRoles(DragRoles::ForCorner(1));
    ASSERT_TRUE(f.drags.Drag(DragKind::rotate, Node{100, 0}, Node{100, 100}, false)); // a quarter turn
    // Seen from the centre at 50, 50, the pointer goes from 45 degrees above to 45 below, so each
    // corner takes the next one's place.
    f.Expect({{100, 0}, {100, 100}, {0, 100}, {0, 0}}, "quarter turn");
    EXPECT_EQ(f.h.centre.x, 50);
    EXPECT_FALSE(f.drags.Drag(DragKind::rotate, Node{100, 50}, Node{80, 90}, true)) << "not on an edge";

    Frame s(Rect{0, 0, 100, 100});
    s.drags.SetRoles(DragRoles::ForCorner(1));
    s.drags.SetModifiers(T::kDragShift);
    // About 5.7 degrees: snaps to none at all.
    ASSERT_TRUE(s.drags.Drag(DragKind::rotate, Node{100, 50}, Node{100, 55}, false));
    s.Expect({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, "snapped to zero");
}

// The pointer moves 20 along the top edge and 7 off it. Option leaves the bottom edge in place,
// and Shift drops the 7. With Shift alone the bottom edge moves by -20, so the corners still
// average to x 50.
TEST(TransformDrags, SkewMovesTheEdgeAlongOrOffItself) {
    const struct {
        uint32_t mods;
        double corners[4][2];
    } cases[] = {
        {T::kDragOption, {{20, 7}, {120, 7}, {100, 50}, {0, 50}}},
        {T::kDragOption | T::kDragShift, {{20, 0}, {120, 0}, {100, 50}, {0, 50}}},
        // Without Option the opposite edge moves the other way about the
        // centre and the frame keeps its centre.
        {T::kDragShift, {{20, 0}, {120, 0}, {80, 50}, {-20, 50}}},
    };
    for (const auto& k : cases) {
        Frame f(Rect{0, 0, 50, 100});
        f.drags.SetRoles(DragRoles::ForEdge(0));
        f.drags.SetModifiers(k.mods);
        ASSERT_TRUE(f.drags.Drag(DragKind::skew, Node{50, 0}, Node{70, 7}, true));
        f.Expect(k.corners, "skew");
    }
    Frame corner(Rect{0, 0, 50, 100});
    EXPECT_FALSE(corner.drags.Drag(DragKind::skew, Node{0, 0}, Node{10, 10}, false));
    corner.Expect({{0, 0}, {100, 0}, {100, 50}, {0, 50}}, "a corner does not skew");
}

TEST(TransformDrags, DistortsMoveCornersAboutTheCentreAndNotOnEdges) {
    Frame d(Rect{0, 0, 100, 100});
    d.drags.SetRoles(DragRoles::ForCorner(0));
    ASSERT_TRUE(d.drags.Drag(DragKind::distort, Node{0, 0}, Node{-10, 20}, false));
    // Each axis is scaled about the centre at 50: across, -60 / -50 = 1.2 takes the corner to -10,
    // and down, -30 / -50 = 0.6 takes it to 20.
    d.Expect({{-10, 20}, {100, 0}, {100, 100}, {0, 100}}, "distort");

    Frame locked(Rect{0, 0, 100, 100});
    locked.drags.SetRoles(DragRoles::ForCorner(0));
    locked.drags.SetModifiers(T::kDragShift);
    ASSERT_TRUE(locked.drags.Drag(DragKind::distort, Node{0, 0}, Node{-10, 20}, false));
    // The factors themselves are compared, not how far they are from 1: 1.2 stays although 0.6 is
    // the larger change.
    locked.Expect({{-10, 0}, {100, 0}, {100, 100}, {0, 100}}, "the smaller factor is dropped");

    Frame level(Rect{0, 0, 100, 100});
    level.drags.SetRoles(DragRoles::ForCorner(0));
    // The start is at the centre's own height, so there is no vertical distance to divide by.
    // Across, -70 / -50 = 1.4 takes the corner to -20, and the 30 downward has no effect.
    ASSERT_TRUE(level.drags.Drag(DragKind::distort, Node{0, 50}, Node{-20, 80}, false));
    EXPECT_EQ(level.h.corners[0].y, 0) << "a drag level with the centre scales one axis only";
    EXPECT_EQ(level.h.corners[0].x, -20);

    Frame p(Rect{0, 0, 100, 100});
    p.drags.SetRoles(DragRoles::ForCorner(0));
    ASSERT_TRUE(p.drags.Drag(DragKind::perspective, Node{0, 0}, Node{0, -50}, false));
    // The vertical factor is -100 / -50 = 2, applied to corners 0 and 3 alike, so the side runs
    // from -50 to 150.
    p.Expect({{0, -50}, {100, 0}, {100, 100}, {0, 150}}, "the upright side grows both ways");

    Frame e(Rect{0, 0, 100, 100});
    e.drags.SetRoles(DragRoles::ForEdge(0));
    EXPECT_FALSE(e.drags.Drag(DragKind::distort, Node{50, 0}, Node{60, 10}, true));
    EXPECT_FALSE(e.drags.Drag(DragKind::perspective, Node{50, 0}, Node{60, 10}, true));
    e.Expect({{0, 0}, {100, 0}, {100, 100}, {0, 100}}, "edges do not distort");
}

TEST(TransformDrags, TheCentreSnapsToTheLastNotablePointInReach) {
    const struct {
        Node pointer;
        double x, y;
    } cases[] = {
        {{6, 98}, 0, 100},   // near corner 3 (and not the top edge's middle)
        {{52, 3}, 50, 0},    // the top edge's middle
        {{47, 52}, 50, 50},  // the average of the corners
        {{30, 30}, 30, 30},  // nothing near: where the pointer is
    };
    for (const auto& k : cases) {
        Frame f(Rect{0, 0, 100, 100});
        // The new centre comes from the pointer's position, not from the distance dragged: 30, 30
        // lands on 30, 30 although the centre began at 50, 50. It is marked whether or not it
        // snapped.
        ASSERT_TRUE(f.drags.MoveCenter(Node{0, 0}, k.pointer));
        EXPECT_EQ(f.h.centre.x, k.x);
        EXPECT_EQ(f.h.centre.y, k.y);
        EXPECT_TRUE(f.h.centre.marked);
        EXPECT_EQ(f.h.corners[2].x, 100) << "the corners stay";
    }
    // Within reach of corner 3 and the middle of edge 0 at once: the later
    // test, corner 3, wins.
    Frame small(Rect{0, 0, 10, 10});
    // The order of the tests decides, not the distance: the average of the corners at 5, 5 is only
    // 2 and 1 away, while corner 3 is 3 and 4 away.
    ASSERT_TRUE(small.drags.MoveCenter(Node{0, 0}, Node{3, 6}));
    EXPECT_EQ(small.h.centre.x, 0);
    EXPECT_EQ(small.h.centre.y, 10);
}

} // namespace transform_drags_test
