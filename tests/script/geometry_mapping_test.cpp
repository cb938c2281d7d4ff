// Mapping of recorded points, rectangles, distances and path selections onto
// the selection rectangle being played into.
#include "script/geometry_mapping.h"
#include "script/playback.h"

#include <gtest/gtest.h>

#include <cmath>

namespace script_test {
namespace {

// 1.0 in 16.16 fixed point, where the smallest step is 1/65536.
constexpr Fixed kOne = 0x10000;

// Builds a state that maps a coordinate to (value - reference) * scale + destination. It leaves
// mapped unset, and the mapping functions still apply these fields, so they do not depend on that
// flag.
playback_state transform(Fixed refH, Fixed refV, Fixed scaleH, Fixed scaleV, Fixed destH, Fixed destV) {
    playback_state s;
    s.ref_origin_h = refH;
    s.ref_origin_v = refV;
    s.scale_h = scaleH;
    s.scale_v = scaleV;
    s.dest_origin_h = destH;
    s.dest_origin_v = destV;
    return s;
}

const playback_state kIdentity = transform(0, 0, kOne, kOne, 0, 0);

TEST(GeometryMapping, IdentityLeavesWholeValuesAlone) {
    // The last two values are the limits of the 32-bit range, so an overflow inside the mapping
    // would show here.
    for (Fixed x : {0, 1, -1, 5 * kOne + 3, -7 * kOne - 5, 0x7FFFFFFF, int32_t(0x80000000)}) {
        fixed_pnt p{x, x / 2};
        xform_fixed_pnt(kIdentity, p);
        EXPECT_EQ(p.h, x);
        EXPECT_EQ(p.v, x / 2);
    }
    // Only values from zero up, because pixel points are cut off at zero even under the identity.
    for (int16_t c : {int16_t(0), int16_t(1), int16_t(300), int16_t(32767)}) {
        // Point lists v before h, and Rect below lists top, left, bottom, right.
        Point p{c, int16_t(c / 3)};
        xform_pnt(kIdentity, p);
        EXPECT_EQ(p.v, c);
        EXPECT_EQ(p.h, c / 3);
    }
    Rect r{10, 20, 110, 220};
    xform_Rect(kIdentity, r);
    EXPECT_EQ(r.top, 10);
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.bottom, 110);
    EXPECT_EQ(r.right, 220);
    // Distances may be negative, unlike pixel positions, so both 16-bit limits must survive.
    for (int16_t d : {int16_t(0), int16_t(-3), int16_t(77), int16_t(-32768), int16_t(32767)}) {
        int16_t dx = d, dy = d;
        xform_delta_x(kIdentity, dx);
        xform_delta_y(kIdentity, dy);
        EXPECT_EQ(dx, d);
        EXPECT_EQ(dy, d);
    }
}

TEST(GeometryMapping, DoublePointsPassThroughSixteenSixteen) {
    struct Case {
        double in;
        double out;
    };
    // A double is multiplied by 65536, increased by 0.5 and cut toward zero. 2.5 is exact, but
    // -2.5 gives -163840 + 0.5 = -163839.5, cut to -163839, which is one step above -2.5.
    const Case cases[] = {
        {2.5, 2.5},
        {-2.5, -2.5 + 1.0 / 65536},
        {0.1, std::trunc(0.1 * 65536 + 0.5) / 65536},
        {-0.1, std::trunc(-0.1 * 65536 + 0.5) / 65536},
        {1e12, double(0x7FFFFFFF) / 65536}, // beyond 16.16: saturates, never undefined
    };
    for (const auto& k : cases) {
        double_pnt p{k.in, k.in};
        xform_double_pnt(kIdentity, p);
        EXPECT_DOUBLE_EQ(p.h, k.out) << k.in;
        EXPECT_DOUBLE_EQ(p.v, k.out) << k.in;
    }
}

TEST(GeometryMapping, ReferenceRectangleOntoSelection) {
    // Recorded at (100, 50) and played into a selection at (10, 20) at half
    // size horizontally and double size vertically.
    const playback_state s = transform(100 * kOne, 50 * kOne, kOne / 2, 2 * kOne, 10 * kOne, 20 * kOne);
    struct Case {
        Fixed h, v;
        Fixed outH, outV;
    };
    // Second row: (110 - 100) / 2 + 10 = 15 across and (51 - 50) * 2 + 20 = 22 down. Fixed results
    // drop what lies below 1/65536, whereas the pixel point further down rounds to the nearest
    // whole.
    const Case cases[] = {
        {100 * kOne, 50 * kOne, 10 * kOne, 20 * kOne},
        {110 * kOne, 51 * kOne, 15 * kOne, 22 * kOne},
        {100 * kOne + 1, 50 * kOne + 1, 10 * kOne, 20 * kOne + 2}, // 1/65536 halves to 0.5 units: truncated
        {99 * kOne, 49 * kOne, 10 * kOne - kOne / 2, 18 * kOne},
        {100 * kOne - 1, 50 * kOne, 10 * kOne, 20 * kOne}, // -0.5 units truncates toward zero
    };
    for (const auto& k : cases) {
        fixed_pnt p{k.h, k.v};
        xform_fixed_pnt(s, p);
        EXPECT_EQ(p.h, k.outH) << k.h;
        EXPECT_EQ(p.v, k.outV) << k.v;
    }

    Point q{52, 103}; // v, h
    xform_pnt(s, q);
    EXPECT_EQ(q.h, 12); // 10 + 1.5 rounds up
    EXPECT_EQ(q.v, 24);
}

TEST(GeometryMapping, PixelResultsNeverGoNegative) {
    const playback_state s = transform(10 * kOne, 10 * kOne, kOne, kOne, 0, 0);
    struct Case {
        int16_t in;
        int16_t out;
    };
    // Mapped to in - 10: -3.2 cannot arise from whole pixels, so scale 1.6 is used below.
    const Case cases[] = {{10, 0}, {11, 1}, {7, 0}, {0, 0}, {-100, 0}};
    for (const auto& k : cases) {
        Point p{k.in, k.in};
        xform_pnt(s, p);
        EXPECT_EQ(p.h, k.out) << k.in;
        EXPECT_EQ(p.v, k.out) << k.in;
    }
    // -2 * 1.6 = -3.2 becomes 0; the rectangle collapses on that edge only.
    const playback_state t = transform(2 * kOne, 2 * kOne, kOne * 8 / 5, kOne * 8 / 5, 0, 0);
    Rect r{0, 0, 12, 7};
    xform_Rect(t, r);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.bottom, 16);
    EXPECT_EQ(r.right, 8);
    // The fixed and double forms keep negative results.
    fixed_pnt f{0, 0};
    xform_fixed_pnt(t, f);
    // -2 at this scale is about -3.2. The strict comparison shows that the fraction was kept,
    // since rounding to whole pixels would give exactly -3.
    EXPECT_LT(f.h, -3 * kOne);
    double_pnt d{0, 0};
    xform_double_pnt(t, d);
    EXPECT_NEAR(d.h, -3.2, 1e-4);
}

TEST(GeometryMapping, DistancesScaleWithoutOrigins) {
    struct Case {
        Fixed scale;
        int16_t in;
        int16_t out;
    };
    // Halves round upward, so 1.5 becomes 2 but -1.5 becomes -1. The origins set in the loop are
    // not zero, so any use of them would shift the results.
    const Case cases[] = {
        {kOne / 2, -3, -1}, // (-98304 + 32768) >> 16
        {kOne / 2, 3, 2},   // 1.5 rounds up
        {kOne / 2, 1, 1},
        {2 * kOne, 12000, 24000},
        {0, 123, 0},
    };
    for (const auto& k : cases) {
        playback_state s = transform(50 * kOne, 50 * kOne, k.scale, k.scale, 9 * kOne, 9 * kOne);
        int16_t dx = k.in, dy = k.in;
        xform_delta_x(s, dx);
        xform_delta_y(s, dy);
        EXPECT_EQ(dx, k.out) << k.in;
        EXPECT_EQ(dy, k.out) << k.in;
    }
}

TEST(GeometryMapping, BeforeAReferenceEverythingGoesToTheOrigin) {
    // With a scale of 0 each coordinate is multiplied away, and the destination origin of 0 is all
    // that remains.
    const playback_state s; // transform fields all 0
    fixed_pnt p{123 * kOne, -4 * kOne};
    xform_fixed_pnt(s, p);
    EXPECT_EQ(p.h, 0);
    EXPECT_EQ(p.v, 0);
    EXPECT_FALSE(s.mapped);
}

TEST(GeometryMapping, PathSelectionsMapTheirActivePointsAndSubPaths) {
    const playback_state s = transform(0, 0, 2 * kOne, 2 * kOne, kOne, kOne);
    std::vector<fixed_pnt> outerPoints{{kOne, kOne}, {2 * kOne, 3 * kOne}, {9 * kOne, 9 * kOne}};
    std::vector<fixed_pnt> subPoints{{kOne, 0}};
    std::vector<fixed_pnt> idlePoints{{kOne, kOne}};
    std::vector<fixed_pnt> emptyPoints{{kOne, kOne}};
    // Static, so the lambdas below can count without capturing anything; the counts are reset
    // because they would survive a repeated run of the test.
    static int locks, unlocks;
    locks = unlocks = 0;
    // Carries no active flag, yet is mapped as part of outer: the flag is tested for the paths in
    // the queue, not for their sub-paths.
    script_frisket sub;
    sub.last_point = 0;
    sub.points = &subPoints;
    script_frisket empty; // last point -1: nothing mapped
    empty.flags = script_frisket::kActive;
    empty.points = &emptyPoints;
    script_frisket outer;
    outer.flags = script_frisket::kActive;
    outer.last_point = 1; // the third point lies beyond the path
    outer.points = &outerPoints;
    outer.subpaths = {&sub};
    outer.lock = [](script_frisket&) {
        ++locks;
        return true;
    };
    // Adds 1 only when the lock's result comes back as true, otherwise 100, so a final count of 1
    // proves a single unlock with the right value.
    outer.unlock = [](script_frisket&, bool locked) { unlocks += locked ? 1 : 100; };
    script_frisket idle; // not active: left alone with its sub-paths
    idle.last_point = 0;
    idle.points = &idlePoints;
    // Shares sub with outer on purpose: if the idle path were followed, the sub-path's h would be
    // mapped twice, from 1 to 3 and then to 7.
    idle.subpaths = {&sub};
    xform_frisket_queue(s, {&outer, &idle, &empty});
    EXPECT_EQ(outerPoints[0].h, 3 * kOne);
    // 3 * 2 + 1 = 7; the third point keeps its 9, where mapping would have made it 19.
    EXPECT_EQ(outerPoints[1].v, 7 * kOne);
    EXPECT_EQ(outerPoints[2].h, 9 * kOne);
    EXPECT_EQ(subPoints[0].h, 3 * kOne);
    EXPECT_EQ(subPoints[0].v, kOne);
    EXPECT_EQ(idlePoints[0].h, kOne);
    EXPECT_EQ(emptyPoints[0].h, kOne);
    EXPECT_EQ(locks, 1);
    EXPECT_EQ(unlocks, 1);

    // A last-point index past the stored points maps only what is there.
    std::vector<fixed_pnt> shortPoints{{kOne, kOne}};
    script_frisket overlong;
    overlong.last_point = 40;
    overlong.points = &shortPoints;
    // Called directly, a path is mapped without the active flag and without lock functions. An
    // index of 40 with one stored point must not read past the vector.
    xform_frisket(s, overlong);
    EXPECT_EQ(shortPoints[0].h, 3 * kOne);
}

} // namespace
} // namespace script_test
