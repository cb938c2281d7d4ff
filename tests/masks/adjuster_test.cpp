// The selection adjuster's rules: hot-spot geometry and hit test, picking by
// outline and by containment, and the scale, skew and rotation arithmetic.
#include "masks/adjuster_drags.h"
#include "masks/adjuster_pick.h"

#include <cmath>

#include "frisket_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace masks_test {
namespace {

using namespace Zantiq::Orvella::Masks;

constexpr int32_t kOne = 65536;

TEST(AdjusterHotSpots, EightPositionsRoundTheBoundsWithTruncatedMiddles) {
    // Bounds (1, 2) to (10, 9) pixels: the middles are 5.5 and 5.5, and a
    // sum that is odd in 16.16 truncates.
    const int32_t b[4] = {1 * kOne, 2 * kOne, 10 * kOne + 1, 9 * kOne};
    const int32_t mx = (b[0] + b[2]) / 2, my = (b[1] + b[3]) / 2;
    const int32_t want[8][2] = {{b[0], b[1]}, {b[0], my}, {b[0], b[3]}, {mx, b[3]},
                                {b[2], b[3]}, {b[2], my}, {b[2], b[1]}, {mx, b[1]}};
    for (int n = 0; n < 8; ++n) {
        int32_t at[2];
        hot_spot_position(b, n, at);
        EXPECT_EQ(at[0], want[n][0]) << n;
        EXPECT_EQ(at[1], want[n][1]) << n;
    }
    // Negative bounds truncate toward zero.
    const int32_t neg[4] = {-3, -3, 0, 0};
    int32_t mid[2];
    hot_spot_position(neg, 1, mid);
    EXPECT_EQ(mid[1], -1);
    EXPECT_EQ(GetFrisketHotSpotOffset(), 3);
    EXPECT_EQ(GetFrisketHotSpotSize(), 7);
}

TEST(AdjusterHotSpots, HitFromThreePixelsBeforeToFourAfterExclusive) {
    // At 200 % one window pixel is half a picture pixel.
    const int32_t c = kOne / 2;
    const int32_t spot[2] = {20 * kOne, 30 * kOne};
    struct Case {
        double dx, dy; // window pixels from the hot spot
        bool hit;
    } const cases[] = {{0, 0, true},  {-3, 0, true},  {-3.01, 0, false}, {3.99, 0, true},
                       {4, 0, false}, {0, -3, true},  {0, 4, false},     {-3, 3.5, true}};
    for (const Case& k : cases) {
        const int32_t p[2] = {spot[0] + int32_t(k.dx * c), spot[1] + int32_t(k.dy * c)};
        EXPECT_EQ(pt_in_hotspot(c, p, spot), k.hit) << k.dx << "," << k.dy;
    }
}

class AdjusterPick : public PathsTest {};

TEST_F(AdjusterPick, HotSpotsOfSelectedRecordsOnlyAndOpenGroupsSearched) {
    Picture::canvas* c = Canvas();
    frisket* plain = square(10, 10, 20);         // not selected
    frisket* chosen = square(50, 10, 20, FRI_SELECTED);
    frisket* member = square(10, 50, 20, FRI_SELECTED);
    Add(c, {plain, chosen, group({member}, /*open=*/true)});
    struct Case {
        double x, y;
        bool hit;
        int which;
    } const cases[] = {
        {10, 10, false, -1}, // the unselected record's corner
        {50, 10, true, 0},   {70, 30, true, 4}, {60, 30, true, 3}, {70, 20, true, 5},
        {10, 70, true, 2},   // inside the open group
        {40, 40, false, -1},
    };
    for (const Case& k : cases) {
        int which = -1;
        const int32_t p[2] = {fx(k.x), fx(k.y)};
        EXPECT_EQ(rt_frisket_hotspots_queue(kOne, p, &c->frisket_queue, &which, false), k.hit) << k.x << "," << k.y;
        if (k.hit) EXPECT_EQ(which, k.which);
    }
    int which = -1;
    const int32_t corner[2] = {fx(10), fx(10)};
    EXPECT_TRUE(rt_frisket_hotspots_queue(kOne, corner, &c->frisket_queue, &which, true)) << "all records";
}

TEST_F(AdjusterPick, NearestOutlineWinsAndTheEarlierOneOnATie) {
    Picture::canvas* c = Canvas();
    frisket* left = square(0, 0, 10);
    frisket* right = square(12, 0, 10);
    Add(c, {left, right});
    // 1 pixel from both the right edge of the first and the left edge of the second.
    const int32_t tie[2] = {fx(11), fx(5)};
    EXPECT_EQ(pick_outline(c, tie, 2 * kOne), left);
    const int32_t nearer[2] = {fx(11.5), fx(5)};
    EXPECT_EQ(pick_outline(c, nearer, 2 * kOne), right);
    const int32_t far[2] = {fx(5), fx(5)};
    EXPECT_EQ(pick_outline(c, far, 2 * kOne), nullptr) << "5 pixels from every outline";
    // Inside but far from the outline: containment picks it.
    bool selected = true;
    EXPECT_EQ(rt_pick_frisket(c, DocPoint{5, 5}, &selected), left);
    EXPECT_FALSE(selected);
    EXPECT_EQ(rt_pick_frisket(c, DocPoint{40, 5}, &selected), nullptr);
}

TEST_F(AdjusterPick, SegmentMeasureReportsPointNumberAndEdgeFraction) {
    Picture::canvas* c = Canvas();
    frisket* f = square(0, 0, 10); // points (0,0) (10,0) (10,10) (0,10)
    Add(c, {f});
    struct Case {
        double x, y;
        int point_number;
        int32_t fraction;
        double distance;
    } const cases[] = {
        {2.5, -1, 0, kOne / 4, 1},   // over the first edge, a quarter along
        {10.5, -0.5, 1, 0, std::hypot(0.5, 0.5)}, // beyond the first edge's end
        {-0.5, 10.5, 3, 0, std::hypot(0.5, 0.5)}, // before the last edge: its start
        {-0.5, -0.5, 0, 0, std::hypot(0.5, 0.5)}, // beyond the last edge's end: point 0
    };
    for (const Case& k : cases) {
        outline_pick pick;
        pick.point[0] = fx(k.x);
        pick.point[1] = fx(k.y);
        pick.distance = 2 * kOne;
        pick_a_frisket(pick, f);
        ASSERT_EQ(pick.hit, f) << k.x << "," << k.y;
        EXPECT_EQ(pick.point_number, k.point_number) << k.x << "," << k.y;
        EXPECT_EQ(pick.edge_fraction, k.fraction) << k.x << "," << k.y;
        EXPECT_NEAR(pick.distance / 65536.0, k.distance, 1.0 / 65536) << k.x << "," << k.y;
    }
}

TEST_F(AdjusterPick, HolesAreLeftOutOfContainmentAndReportTheirTop) {
    Picture::canvas* c = Canvas();
    frisket* hole = square(20, 20, 20);
    frisket* ring = with_holes(square(0, 0, 60), {hole});
    Add(c, {ring});
    EXPECT_EQ(rt_pick_frisket(c, DocPoint{30, 30}, nullptr), nullptr) << "in the hole";
    EXPECT_EQ(rt_pick_frisket(c, DocPoint{10, 30}, nullptr), ring);
    // Near the hole's edge the pick reports the outer record.
    const int32_t p[2] = {fx(30), fx(20.5)};
    EXPECT_EQ(pick_outline(c, p, 2 * kOne), ring);
}

TEST(AdjusterScale, FactorsPerHotSpotWithTheProportionalConstraint) {
    const int32_t anchor[2] = {0, 10 * kOne};
    struct Case {
        int hot;
        double dx, dy; // from (20, 20) by
        bool proportional;
        double fx, fy;
    } const cases[] = {
        {4, 20, 10, false, 2.0, 2.0},
        {4, 20, 0, false, 2.0, 1.0},
        {4, 20, 0, true, 2.0, 2.0},   // the larger magnitude wins
        {4, -40, 0, false, -1.0, 1.0}, // across the anchor: mirrored
        {4, -40, 0, true, -1.0, 1.0},  // tie goes to |fx|
        {5, 20, 30, false, 2.0, 1.0},  // horizontal only
        {5, 20, 30, true, 2.0, 2.0},
        {3, 20, 5, false, 1.0, 1.5},   // vertical only
        {3, 20, 5, true, 1.5, 1.5},
    };
    for (const Case& k : cases) {
        const int32_t down[2] = {20 * kOne, 20 * kOne};
        const int32_t cur[2] = {down[0] + int32_t(k.dx * kOne), down[1] + int32_t(k.dy * kOne)};
        int32_t fx = 0, fy = 0;
        scale_factors(down, cur, anchor, k.hot, k.proportional, &fx, &fy);
        EXPECT_EQ(fx, int32_t(k.fx * kOne)) << k.hot << " " << k.dx << "," << k.dy;
        EXPECT_EQ(fy, int32_t(k.fy * kOne)) << k.hot << " " << k.dx << "," << k.dy;
    }
}

TEST(AdjusterScale, APressOnTheAnchorLineKeepsThatAxisAndNeverDivides) {
    // The press lies on the anchor's row and column: there is no lever.
    const int32_t anchor[2] = {20 * kOne, 20 * kOne};
    struct Case {
        int32_t down[2], cur[2];
        int32_t fx, fy;
    } const cases[] = {
        {{20 * kOne, 40 * kOne}, {60 * kOne, 60 * kOne}, kOne, 2 * kOne},
        {{40 * kOne, 20 * kOne}, {60 * kOne, 90 * kOne}, 2 * kOne, kOne},
        {{20 * kOne, 20 * kOne}, {90 * kOne, 90 * kOne}, kOne, kOne},
    };
    for (const Case& k : cases) {
        int32_t fx = 0, fy = 0;
        scale_factors(k.down, k.cur, anchor, 4, false, &fx, &fy);
        EXPECT_EQ(fx, k.fx);
        EXPECT_EQ(fy, k.fy);
        scale_factors(k.down, k.cur, anchor, 4, true, &fx, &fy);
        EXPECT_TRUE(std::abs(fx) <= 32767 * kOne && std::abs(fy) <= 32767 * kOne);
    }
    // A lever of one 16.16 unit dragged far stays within 16.16.
    const int32_t down[2] = {anchor[0] + 1, anchor[1] + 1};
    const int32_t cur[2] = {anchor[0] + 30000 * kOne, anchor[1] - 30000 * kOne};
    int32_t fx = 0, fy = 0;
    scale_factors(down, cur, anchor, 4, false, &fx, &fy);
    EXPECT_EQ(fx, 32767 * kOne);
    EXPECT_EQ(fy, -32767 * kOne);
}

TEST(AdjusterScale, PointRulesAboutTheAnchorAndWholePixelsWhenConstrained) {
    const int32_t anchor[2] = {10 * kOne, 10 * kOne};
    int32_t x = 13 * kOne, y = 17 * kOne;
    me_point(x, y, anchor, kOne * 3 / 2, kOne, false);
    EXPECT_EQ(x, int32_t(14.5 * kOne));
    EXPECT_EQ(y, 17 * kOne);
    x = 13 * kOne, y = 17 * kOne;
    me_point(x, y, anchor, kOne * 3 / 2, kOne * 3 / 2, true);
    EXPECT_EQ(x, 15 * kOne) << "14.5 rounds up to a whole pixel";
    EXPECT_EQ(y, 21 * kOne) << "20.5 rounds up";
    EXPECT_EQ(x & 0xFFFF, 0);
}

TEST(AdjusterSkew, MatrixAndPointsMoveInProportionToTheLever) {
    // Hot spot 3 (bottom middle) of bounds (0,0)-(40,20): anchor (20, 0).
    const int32_t anchor[2] = {20 * kOne, 0};
    const int32_t down[2] = {20 * kOne, 20 * kOne};
    const int32_t cur[2] = {30 * kOne, 20 * kOne};
    int32_t m[4];
    skew_matrix(down, cur, anchor, false, m);
    EXPECT_EQ(m[0], kOne);
    EXPECT_EQ(m[1], kOne / 2);
    EXPECT_EQ(m[2], 0);
    EXPECT_EQ(m[3], kOne);
    // x moves by half the point's distance below the anchor; the anchor's row stays.
    struct Case {
        double x, y, want_x;
    } const cases[] = {{0, 0, 0}, {40, 0, 40}, {0, 20, 10}, {40, 10, 45}};
    for (const Case& k : cases) {
        int32_t x = fx(k.x), y = fx(k.y);
        sk_point(x, y, anchor, m[1], m[3] - kOne, false);
        EXPECT_EQ(x, fx(k.want_x)) << k.x << "," << k.y;
        EXPECT_EQ(y, fx(k.y));
    }
    // The press on the anchor's line gives the identity.
    skew_matrix(anchor, cur, anchor, false, m);
    EXPECT_EQ(m[1], 0);
    EXPECT_EQ(m[3], kOne);
    skew_matrix(anchor, cur, anchor, true, m);
    EXPECT_EQ(m[0], kOne);
    EXPECT_EQ(m[2], 0);
}

TEST(AdjusterRotate, TheTurnCarriesThePressDirectionOntoThePointer) {
    const int32_t anchor[2] = {50 * kOne, 50 * kOne};
    struct Case {
        double down_x, down_y, cur_x, cur_y;
    } const cases[] = {{60, 50, 50, 60}, {60, 50, 50, 40}, {50, 40, 40, 50}, {60, 60, 40, 40}};
    for (const Case& k : cases) {
        const int32_t down[2] = {fx(k.down_x), fx(k.down_y)};
        const int32_t cur[2] = {fx(k.cur_x), fx(k.cur_y)};
        int32_t m[4];
        rotation_matrix(down, cur, anchor, m);
        int32_t x = down[0], y = down[1];
        re_point(x, y, anchor, m);
        EXPECT_NEAR(x / 65536.0, k.cur_x, 0.01) << k.cur_x << "," << k.cur_y;
        EXPECT_NEAR(y / 65536.0, k.cur_y, 0.01) << k.cur_x << "," << k.cur_y;
    }
    int32_t m[4];
    rotation_matrix(anchor, anchor, anchor, m);
    EXPECT_EQ(m[0], kOne);
    EXPECT_EQ(m[1], 0);
}

} // namespace
} // namespace masks_test
