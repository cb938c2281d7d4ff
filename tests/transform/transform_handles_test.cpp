// The transform frame: its start corners and centre, mid nodes, the
// half-open hit test, perpendicular feet, the redraw rectangle at different
// zooms and the convolution test the engine schedules by.
#include "transform/transform_handles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace transform_handles_test {

using Zantiq::Orvella::Transform::CHandles;
using Zantiq::Orvella::Transform::HandleGrowth;
using Node = CHandles::CNode;

TEST(TransformHandles, InitPlacesTheCornersClockwiseFromTopLeftWithTheCentreBetween) {
    CHandles h;
    // Rect runs top, left, bottom, right while nodes are x, y, so the top-left corner is (20, 10)
    // and the centre (70, 35).
    h.Init(Rect{10, 20, 60, 120});
    const double expected[4][2] = {{20, 10}, {120, 10}, {120, 60}, {20, 60}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(h.corners[i].x, expected[i][0]) << i;
        EXPECT_EQ(h.corners[i].y, expected[i][1]) << i;
    }
    EXPECT_EQ(h.centre.x, 70);
    EXPECT_EQ(h.centre.y, 35);
    EXPECT_FALSE(h.centre.marked);
    EXPECT_TRUE(h.shown);
    // Side 1 runs from corner 1 to corner 2, so its middle is (120, 35). An index outside 0 to 3
    // gives the centre.
    const Node mid = h.GetMidNode(1);
    EXPECT_EQ(mid.x, 120);
    EXPECT_EQ(mid.y, 35);
    EXPECT_EQ(h.GetMidNode(7).x, h.centre.x);
    // Four sides: the one past the last is no side either.
    EXPECT_EQ(h.GetMidNode(4).x, h.centre.x);
    EXPECT_EQ(h.GetMidNode(4).y, h.centre.y);
    EXPECT_EQ(h.GetMidNode(-1).y, h.centre.y);
}

TEST(TransformHandles, RestoringKeepsAUserPlacedCentreAndCancelGoesBackToTheStart) {
    CHandles h;
    h.Init(Rect{0, 0, 100, 200});
    h.BackupNodes();
    for (Node& c : h.corners) c.x += 30;
    h.centre = {5, 6, true};
    // The corners return to the backup, but a marked centre is left alone. Once the mark is
    // cleared, the next restore brings the centre back to x = 100.
    h.RestoreNodes();
    EXPECT_EQ(h.corners[0].x, 0);
    EXPECT_EQ(h.centre.x, 5) << "a placed centre stays where the user put it";
    h.centre.marked = false;
    h.RestoreNodes();
    EXPECT_EQ(h.centre.x, 100);

    // MoveTo shifts the frame by the way from its centre to the node: from (100, 50) to (150, 60)
    // is +50, +10. The centre takes the node's mark, which the cancel below clears.
    h.MoveTo(Node{150, 60, true});
    EXPECT_EQ(h.corners[0].x, 50);
    EXPECT_EQ(h.corners[2].y, 110);
    EXPECT_TRUE(h.centre.marked);
    h.OnCancel();
    EXPECT_EQ(h.corners[2].x, 200);
    EXPECT_EQ(h.corners[2].y, 100);
    EXPECT_FALSE(h.centre.marked);
}

TEST(TransformHandles, TheHitTestIsHalfOpenOnAnAxisAlignedFrame) {
    CHandles h;
    h.Init(Rect{10, 10, 50, 50});
    const struct {
        int16_t h, v;
        bool inside;
    } cases[] = {
        {30, 30, true}, {10, 30, false}, {30, 10, false}, {50, 30, true},
        {30, 50, true}, {51, 30, false}, {30, 51, false}, {9, 9, false},
    };
    // Point takes v first, the table h first, hence the swap. On a frame from 10 to 50 the left
    // and top edges are outside, the right and bottom ones inside.
    for (const auto& k : cases) EXPECT_EQ(h.ContainsPoint(Point{k.v, k.h}), k.inside) << k.h << "," << k.v;
}

TEST(TransformHandles, PerpendicularFootAndItsDegenerateLines) {
    const struct {
        Node a, b, p;
        double x, y;
    } cases[] = {
        {{0, 0}, {10, 10}, {10, 0}, 5, 5},
        {{0, 0}, {0.5, 10}, {7, 3}, 0, 3},   // dx truncates to 0: a vertical line
        {{0, 0}, {0.5, 0.5}, {7, 3}, 7, 3},  // no extent at all: the point itself
        {{0, 5}, {20, 5}, {7, 30}, 7, 5},    // a lying line
        {{0, 0}, {10, 10}, {10.0004, 10.0004}, 10.0004, 10.0004},
    };
    for (const auto& k : cases) {
        // The foot lies on the endless line through a and b, not just between them: the last case
        // lands beyond b, and its fraction is kept.
        const Node f = k.a.GetPerpendicularIntersect(k.b, k.p);
        EXPECT_DOUBLE_EQ(f.x, k.x);
        EXPECT_DOUBLE_EQ(f.y, k.y);
    }
}

TEST(TransformHandles, NodeDistancesAnglesAndReach) {
    const Node a{0, 0}, b{3, 4};
    EXPECT_EQ(a.GetDistance(b), 5);
    EXPECT_EQ(a.GetDistanceSquared(b), 25);
    // Straight up in y-down coordinates is -90 degrees, which comes back as 270.
    EXPECT_NEAR(a.GetAngle(Node{0, -1}), 1.5 * std::numbers::pi, 1e-12) << "negative angles come round";
    // The reach is a square of 8 to each side, edge included: (8, -8) is over 11 away and still
    // hits.
    EXPECT_TRUE(a.ContainsPoint(Node{8, -8}));
    EXPECT_FALSE(a.ContainsPoint(Node{8.5, 0}));
    EXPECT_TRUE(a.ContainsPoint(Point{-8, 8}));
    const Node half = a.GetPointAlongLine(b, 0.5);
    EXPECT_EQ(half.x, 1.5);
}

TEST(TransformHandles, TheHandlesGrowWithTheInverseZoomBelowOneHundredPercent) {
    // Zoom is 16.16, so 0x4000 is 25 % and 4 / 0.25 gives 16. From 100 % up the growth stays 4, as
    // it does for a zoom of 0.
    EXPECT_EQ(HandleGrowth(0x4000), 16);
    // Rounded up: 4 / 0.375 is 10.7, 4 / 0.99998 a hair over 4.
    EXPECT_EQ(HandleGrowth(0x6000), 11);
    EXPECT_EQ(HandleGrowth(0xFFFF), 5);
    EXPECT_EQ(HandleGrowth(0x10000), 4);
    EXPECT_EQ(HandleGrowth(0x40000), 4);
    EXPECT_EQ(HandleGrowth(0), 4);
    CHandles h;
    h.Init(Rect{100, 100, 200, 300});
    // Without a canvas the growth is 4, so the frame's 100..200 by 100..300 becomes 96..204 by
    // 96..304.
    h.CapturePreviousRect(nullptr);
    const Rect r = h.previousRect;
    EXPECT_EQ(r.top, 96);
    EXPECT_EQ(r.left, 96);
    EXPECT_EQ(r.bottom, 204);
    EXPECT_EQ(r.right, 304);
    const Rect extra{0, 0, 10, 10};
    const Rect grown = h.GetInvalidationRect(nullptr, &extra);
    EXPECT_EQ(grown.top, 0);
    EXPECT_EQ(grown.bottom, 208) << "the previous area is grown again";
}

TEST(TransformHandles, ConvolutionFollowsTheInteriorAngles) {
    const struct {
        double c[4][2];
        bool convoluted;
    } cases[] = {
        {{{0, 0}, {100, 0}, {100, 100}, {0, 100}}, false},
        {{{0, 0}, {100, 0}, {0, 100}, {100, 100}}, true},   // crossed
        {{{0, 0}, {100, 0}, {30, 30}, {0, 100}}, true},     // dented
    };
    // Corner angles of at most 180 degrees add up to 360 on the square, but only to 180 on the
    // crossed frame and about 273 on the dented one.
    for (const auto& k : cases) {
        CHandles h;
        for (int i = 0; i < 4; ++i) h.corners[i] = {k.c[i][0], k.c[i][1]};
        EXPECT_EQ(h.isConvoluted(), k.convoluted);
    }
    // The middle node is the vertex. An arm without length has no direction, and the angle is then
    // 0.
    EXPECT_EQ(CHandles::Angle(Node{0, 0}, Node{0, 0}, Node{1, 1}), 0);
    EXPECT_NEAR(CHandles::Angle(Node{1, 0}, Node{0, 0}, Node{0, 1}), std::numbers::pi / 2, 1e-12);
}

TEST(TransformHandles, CalculateScaleAxisByAxisWithItsDegenerateAxes) {
    double sx = 0, sy = 0, ratio = 0;
    // Both points are measured from the first node: 15 / 10 across, 10 / 20 down. The ratio
    // compares the straight distances, about 0.81.
    CHandles::CalculateScale(Node{0, 0}, Node{10, 20}, Node{15, 10}, sx, sy, &ratio);
    EXPECT_EQ(sx, 1.5);
    EXPECT_EQ(sy, 0.5);
    EXPECT_NEAR(ratio, std::hypot(15, 10) / std::hypot(10, 20), 1e-12);
    CHandles::CalculateScale(Node{3, 3}, Node{3, 3}, Node{9, 9}, sx, sy, &ratio);
    EXPECT_EQ(sx, 1);
    EXPECT_EQ(sy, 1);
    EXPECT_EQ(ratio, 1);
    // The ratio pointer may be left out.
    CHandles::CalculateScale(Node{0, 0}, Node{0, 10}, Node{50, 20}, sx, sy);
    EXPECT_EQ(sx, 1) << "no horizontal extent: no horizontal scale";
    EXPECT_EQ(sy, 2);
}

} // namespace transform_handles_test
