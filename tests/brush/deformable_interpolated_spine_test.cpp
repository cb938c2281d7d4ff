// The interpolated bristle spines: the footprint mapping of the bristles, the
// blend of the simulated spines (a unit weight row reproduces a spine, other
// rows blend linearly), the tip pull by the size factor, and finite output
// for bristles on or beyond the radius and other hostile settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include <omp.h>

#include "brush/engine/engine_context.h"
#include "brush/media/bristle_brush.h"
#include "brush/particles/deformable/interpolated_spine.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace deformable_interpolated_spine_test {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr int kJoints = 3;

// Stands for a head that is not turned, in the row-by-row layout the spines take.
void Identity(double (*m)[4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

// Five simulated spines at the grid's reference places (corners, centre
// last) of a brush of radius r, stepped to a pose where they differ.
class Heads {
public:
    // The brush definition is set before the spines are made from it. The starting angles fall by
    // 0.2 from one spine to the next, from pi / 2 down to pi / 2 - 0.8, so no two spines bend
    // alike and a blend that mixes them up shows. The step at the end gives the joints a pose
    // before a test uses them.
    explicit Heads(double r, int dab = 8) {
        saved_radius = active_brush().bdef.radius;
        saved_boost = active_brush().bdef.boost;
        active_brush().bdef.radius = 10, active_brush().bdef.boost = 1;
        const double places[5][2] = {{-r, -r}, {-r, r}, {r, r}, {r, -r}, {0, 0}};
        for (int k = 0; k < 5; ++k)
            spines[k].Initialize(active_brush().bdef, 2 * r, places[k][0], places[k][1], kJoints, 30, 0,
                                 kPi / 2 - 0.2 * k, 0.5, 0.5, dab);
        Step(0, 0, 100);
    }
    // The active brush is shared with other tests, so the two fields changed above are put back.
    ~Heads() {
        active_brush().bdef.radius = saved_radius;
        active_brush().bdef.boost = saved_boost;
    }
    // Moves all five spines with one common origin, in homogeneous coordinates with w = 1. The
    // spines differ by their own places and angles, not by the origin.
    void Step(double x, double y, double z) {
        double origin[4] = {x, y, z, 1}, m[4][4];
        Identity(m);
        for (Brush::CSpine& s : spines)
            s.Update(origin, m, false);
    }
    Brush::CSpine spines[5];
    float saved_radius, saved_boost;
};

// Only the offsets are filled in, and the order is kept, so bristle i of the tips belongs to
// offset i of the list.
std::vector<Brush::TBristlePoint> Points(const std::vector<std::pair<float, float>>& offsets) {
    std::vector<Brush::TBristlePoint> points(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) {
        points[i].offsetX = offsets[i].first;
        points[i].offsetY = offsets[i].second;
    }
    return points;
}

// Looks at the weights as well as the positions: a weight that is not finite would spoil the
// joints at the next update.
bool AllFinite(const Brush::CInterpolatedSpineTips& tips) {
    for (const Brush::CInterpolatedSpine& s : tips.spines) {
        if (!std::isfinite(s.profile_value) || !std::isfinite(s.root_x) || !std::isfinite(s.root_y))
            return false;
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(s.position[c])) return false;
        for (const Brush::CJoint& j : s.joints)
            for (int c = 0; c < 4; ++c)
                if (!std::isfinite(j.position[c])) return false;
    }
    for (double w : tips.weights)
        if (!std::isfinite(w)) return false;
    return true;
}

TEST(InterpolatedSpines, UnitWeightRowReproducesASimulatedSpine) {
    Heads heads(10);
    auto points = Points({{1, 2}, {-3, 4}, {5, -6}, {0, 0}, {7, 7}});
    Brush::CInterpolatedSpineTips tips;
    tips.Initialize(engine().deformable_grid, 5, points.data(), 20, 30, 0.5, 1.0, 0.5, 5, kJoints, heads.spines, 8, 1);
    ASSERT_EQ(tips.count, 5);
    ASSERT_EQ(tips.weights.size(), 25u);
    // Replaces the fitted weights. They lie row by row, one row of five per bristle, so the weight
    // of spine k in bristle i is at i * 5 + k.
    for (int i = 0; i < 5; ++i)
        for (int k = 0; k < 5; ++k) tips.weights[i * 5 + k] = i == k ? 1.0 : 0.0;
    // The spines move after the tips were set up, so a match can only come from Update reading the
    // new pose.
    heads.Step(12, -7, 40);
    tips.Update(5, heads.spines, 1.0);
    for (int i = 0; i < 5; ++i) {
        const Brush::CSpine& sim = heads.spines[i];
        const Brush::CInterpolatedSpine& s = tips.spines[i];
        // Exact, because one times a finite value plus zeros loses nothing.
        for (int c = 0; c < 4; ++c) EXPECT_EQ(s.position[c], sim.position[c]) << i;
        // The tip pull by 1 may round in the last place.
        ASSERT_EQ(s.joint_count, kJoints);
        for (int t = 0; t < kJoints; ++t)
            for (int c = 0; c < 4; ++c)
                EXPECT_DOUBLE_EQ(s.joints[t].position[c], sim.joints[t].position[c]) << i << " " << t;
    }
}

TEST(InterpolatedSpines, OtherRowsBlendLinearly) {
    Heads heads(10);
    auto points = Points({{1, 2}, {3, -1}});
    Brush::CInterpolatedSpineTips tips;
    tips.Initialize(engine().deformable_grid, 2, points.data(), 20, 30, 0.5, 1.0, 0.5, 5, kJoints, heads.spines, 8, 1);
    // The first row sums to 1; the second has a negative weight and sums to 1.3. The blend must
    // take the rows as they are, neither normalizing nor clamping them.
    const double rows[2][5] = {{0.25, 0.75, 0, 0, 0}, {0.1, 0.2, -0.3, 0.4, 0.9}};
    for (int i = 0; i < 2; ++i)
        for (int k = 0; k < 5; ++k) tips.weights[i * 5 + k] = rows[i][k];
    heads.Step(-4, 9, 30);
    // The two blending steps are called on their own, since the pull toward the centre tip in
    // Update would make the result differ from the plain sum.
    tips.UpdateRoot(5, heads.spines);
    tips.UpdateJoints(5, heads.spines);
    for (int i = 0; i < 2; ++i) {
        for (int c = 0; c < 4; ++c) {
            double root = 0;
            for (int k = 0; k < 5; ++k) root += rows[i][k] * heads.spines[k].position[c];
            // The tolerance allows for the sum being formed in another order than here.
            EXPECT_NEAR(tips.spines[i].position[c], root, 1e-9);
            for (int t = 0; t < kJoints; ++t) {
                double joint = 0;
                for (int k = 0; k < 5; ++k) joint += rows[i][k] * heads.spines[k].joints[t].position[c];
                EXPECT_NEAR(tips.spines[i].joints[t].position[c], joint, 1e-9) << i << " " << t;
            }
        }
    }
}

TEST(InterpolatedSpines, CentreBristleFollowsTheCentreSpine) {
    Heads heads(10);
    auto points = Points({{0, 0}});
    Brush::CInterpolatedSpineTips tips;
    tips.Initialize(engine().deformable_grid, 1, points.data(), 20, 30, 0.5, 1.0, 0.5, 5, kJoints, heads.spines, 8, 1);
    // The fit itself is tested here: a bristle in the middle of the footprint must get all its
    // weight from the last spine, the centre one.
    const double centre[5] = {0, 0, 0, 0, 1};
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(tips.weights[k], centre[k], 1e-12) << k;
    heads.Step(3, 4, 50);
    // The size factor of 0.7 does not matter for this bristle: its tip already lies on the centre
    // tip, and 0.7 times no distance is none.
    tips.Update(5, heads.spines, 0.7);
    for (int t = 0; t < kJoints; ++t)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(tips.spines[0].joints[t].position[c], heads.spines[4].joints[t].position[c], 1e-9);
}

TEST(InterpolatedSpines, SizeFactorPullsTipsTowardTheCentreTip) {
    Heads heads(10);
    auto points = Points({{4, 1}, {-5, -2}, {0, 6}});
    const int tip = kJoints - 1;
    // Covers no change, all tips drawn into one point, halfway and pushed outward. A tip 4 from
    // the centre tip in x ends 4, 0, 2 and 8 from it.
    for (double f : {1.0, 0.0, 0.5, 2.0}) {
        Brush::CInterpolatedSpineTips tips;
        tips.Initialize(engine().deformable_grid, 3, points.data(), 20, 30, 0.5, 1.0, 0.5, 5, kJoints, heads.spines, 8, 1);
        tips.UpdateRoot(5, heads.spines);
        tips.UpdateJoints(5, heads.spines);
        // A copy of the blended state, as the pull changes the joints in place.
        std::vector<Brush::CInterpolatedSpine> before = tips.spines;
        tips.ApplyDamping(f);
        const double* centre = heads.spines[4].joints[tip].position;
        for (int i = 0; i < 3; ++i) {
            const double* was = before[i].joints[tip].position;
            const double* is = tips.spines[i].joints[tip].position;
            EXPECT_NEAR(is[0] - centre[0], (was[0] - centre[0]) * f, 1e-9) << f;
            EXPECT_NEAR(is[1] - centre[1], (was[1] - centre[1]) * f, 1e-9) << f;
            // The pull works in x and y only. The height of the tip and the joints above it must
            // keep their exact values.
            EXPECT_EQ(is[2], was[2]);
            for (int t = 0; t < tip; ++t)
                for (int c = 0; c < 4; ++c)
                    EXPECT_EQ(tips.spines[i].joints[t].position[c], before[i].joints[t].position[c]);
        }
    }
}

TEST(InterpolatedSpines, FootprintMapping) {
    Heads heads(10);
    // r is half the side of the square inscribed in a circle of radius R, about 14.14 here, and
    // the distances rho are measured in it.
    const double R = 20, r = R / std::sqrt(2.0);
    struct Case { int dab; double roundness; float x, y; double root_x, root_y, rho; };
    // The squeeze grows with the distance from the centre line: at x = 3 it is 0.3 / sqrt(1 -
    // 0.045), about 0.307, so y = 4 becomes about 1.23.
    const double k_at_3 = 0.3 / std::sqrt(1 - (3 / r) * (3 / r));
    // Each row gives the expected root and its distance rho from the root's origin in units of r.
    // For the round head of roundness 0.5, (3, 4) goes to (3, 2) and rho is sqrt(13) / 14.14,
    // about 0.255.
    const Case cases[] = {
        // Flat heads squeeze y into a band: by 0.3 at the centre line, by k
        // within (1 - 0.3 roundness) r.
        {9, 0.5, 0, 10, 0, 3, 3 / r},
        {21, 0.5, 3, 4, 3, 4 * k_at_3, std::hypot(3, 4 * k_at_3) / r},
        // Round heads scale y by the roundness.
        {8, 1.0, 3, 4, 3, 4, 5 / r},
        {8, 0.5, 3, 4, 3, 2, std::hypot(3, 2) / r},
        // A knife bristle at the blade's left end is at the root's origin.
        {10, 1.0, float(-r), 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto points = Points({{c.x, c.y}});
        Brush::CInterpolatedSpineTips tips;
        tips.Initialize(engine().deformable_grid, 1, points.data(), R, 30, 1.0, c.roundness, 0.5, 5, kJoints, heads.spines,
                        c.dab, 3);
        const Brush::CInterpolatedSpine& s = tips.spines[0];
        // The offsets are stored as float, which limits how closely the roots can match.
        EXPECT_NEAR(s.root_x, c.root_x, 1e-5) << c.dab << " " << c.x;
        EXPECT_NEAR(s.root_y, c.root_y, 1e-5) << c.dab << " " << c.x;
        EXPECT_NEAR(s.profile_value, Brush::GetSpineNormalizedLength(3, 0.5, c.rho, 0), 1e-6);
        // With fanness 1 the first joint leans by the distance: rho = 0 stands at pi / 2, rho =
        // 0.5 would give pi / 4. The blade does not follow this rule and is left out.
        if (c.dab != 10) EXPECT_NEAR(s.joints[0].angle_a, kPi / 2 - c.rho * kPi / 2, 1e-6);
        EXPECT_EQ(s.dab_type, c.dab);
        EXPECT_EQ(s.spine_length, 30);
    }
    // The far end of a flat head is rounded off: smaller than k alone.
    auto points = Points({{float(0.95 * r), 1}});
    Brush::CInterpolatedSpineTips tips;
    tips.Initialize(engine().deformable_grid, 1, points.data(), R, 30, 1.0, 0.5, 0.5, 5, kJoints, heads.spines, 9, 3);
    // At x = 0.95 r the bristle is past the plain band, which ends at (1 - 0.3 * 0.5) r = 0.85 r.
    // The squeeze alone would put y = 1 at about 0.96.
    const double k = 0.3 / std::sqrt(1 - 0.95 * 0.95);
    EXPECT_LT(tips.spines[0].root_y, k);
    EXPECT_GT(tips.spines[0].root_y, 0);
}

// A flat head's mapping divides by the chord at the bristle's x: a bristle
// on or beyond the radius has none. It goes to the band's edge instead.
TEST(InterpolatedSpines, FlatBristleOnOrBeyondTheRadiusStaysFinite) {
    Heads heads(10);
    const double R = 20, r = R / std::sqrt(2.0);
    // At x = r the chord is zero, and beyond it the value under the root is negative. The points
    // with y = 0 add the case of zero over zero.
    auto points = Points({{float(r), 2}, {float(-r), -2}, {float(1.5 * r), 0}, {float(3 * r), 5},
                          {float(r), 0}});
    for (double roundness : {0.0, 0.5, 1.0}) {
        Brush::CInterpolatedSpineTips tips;
        tips.Initialize(engine().deformable_grid, 5, points.data(), R, 30, 1.0, roundness, 0.5, 5, kJoints, heads.spines, 9, 1);
        tips.Update(5, heads.spines, 0.5);
        EXPECT_TRUE(AllFinite(tips)) << roundness;
        // A bristle on the circle itself has y equal to the chord, which maps to 0.3 r, about
        // 4.24. No root may lie outside that.
        for (const Brush::CInterpolatedSpine& s : tips.spines)
            EXPECT_LE(std::fabs(s.root_y), 0.3 * r + 1e-9) << roundness;
        // The side is kept: a positive y goes to the upper edge, a negative one to the lower, and
        // y = 0 stays on the centre line.
        EXPECT_GT(tips.spines[0].root_y, 0);
        EXPECT_LT(tips.spines[1].root_y, 0);
        EXPECT_EQ(tips.spines[2].root_y, 0);
    }
}

TEST(InterpolatedSpines, HostileSettingsGiveFiniteSpines) {
    Heads heads(10);
    const float fnan = std::numeric_limits<float>::quiet_NaN();
    const float finf = std::numeric_limits<float>::infinity();
    // Two ordinary bristles follow the bad ones, so the test also shows whether those spoil the
    // results of their neighbours.
    auto points = Points({{fnan, 1}, {finf, -finf}, {1e30f, 1e30f}, {2, 3}, {0, 0}});
    // The last row is finite, but its squares overflow to infinity in double, which a mere check
    // for finite input would let through.
    const struct { double R, L, fanness, roundness, profile, size; } cases[] = {
        {kNaN, kNaN, kNaN, kNaN, kNaN, kNaN},
        {kInf, kInf, kInf, kInf, kInf, kInf},
        {0, 30, 1, 1, 1, 1},
        {-20, -30, -5, -5, -5, -5},
        {1e300, 1e300, 1e300, 1e300, 1e300, 1e300},
    };
    // Round, flat and blade heads map the footprint by different rules, so each gets all the
    // settings.
    for (int dab : {8, 9, 10}) {
        for (const auto& c : cases) {
            Brush::CInterpolatedSpineTips tips;
            tips.Initialize(engine().deformable_grid, 5, points.data(), c.R, c.L, c.fanness, c.roundness, c.profile, 5,
                            kJoints, heads.spines, dab, 9);
            tips.Update(5, heads.spines, c.size);
            EXPECT_TRUE(AllFinite(tips)) << dab << " " << c.R;
        }
    }
}

TEST(InterpolatedSpines, EmptySetsDoNothing) {
    Heads heads(10);
    Brush::CInterpolatedSpineTips tips;
    // With a count of zero the null pointer to the points must not be followed.
    tips.Initialize(engine().deformable_grid, 0, nullptr, 20, 30, 0.5, 1, 0.5, 5, kJoints, heads.spines, 8, 1);
    EXPECT_EQ(tips.count, 0);
    EXPECT_TRUE(tips.spines.empty());
    tips.Update(5, heads.spines, 0.5);
    // No simulated spines: the bristles keep their own places.
    auto points = Points({{1, 1}});
    Brush::CInterpolatedSpineTips alone;
    alone.Initialize(engine().deformable_grid, 1, points.data(), 20, 30, 0.5, 1, 0.5, 0, kJoints, heads.spines, 8, 1);
    // Joint 2 is the tip, the one the size factor would move. With no simulated spine there is no
    // centre tip to pull it to, so 0.5 changes nothing.
    const double x = alone.spines[0].joints[2].position[0];
    alone.Update(0, heads.spines, 0.5);
    EXPECT_EQ(alone.spines[0].joints[2].position[0], x);
}

TEST(InterpolatedSpines, SameResultAtAnyThreadCount) {
    Heads heads(10);
    std::vector<std::pair<float, float>> offsets;
    // The two steps of 7.31 and 3.17 scatter the offsets over -14..14 in both directions. The
    // corners of that square lie outside the footprint, so bristles beyond the radius are
    // included.
    for (int i = 0; i < 2000; ++i)
        offsets.push_back({float(std::fmod(i * 7.31, 28.0) - 14), float(std::fmod(i * 3.17, 28.0) - 14)});
    auto points = Points(offsets);
    std::vector<double> result[2];
    // The thread count is a setting of the whole process, so it is kept for the tests that follow.
    const int saved = omp_get_max_threads();
    for (int run = 0; run < 2; ++run) {
        omp_set_num_threads(run == 0 ? 1 : 8);
        Brush::CInterpolatedSpineTips tips;
        tips.Initialize(engine().deformable_grid, int(points.size()), points.data(), 20, 30, 0.5, 0.7, 0.5, 5, kJoints,
                        heads.spines, 8, 2);
        tips.Update(5, heads.spines, 0.6);
        for (const Brush::CInterpolatedSpine& s : tips.spines)
            for (const Brush::CJoint& j : s.joints)
                result[run].insert(result[run].end(), j.position, j.position + 4);
    }
    omp_set_num_threads(saved);
    // Compared exactly: a sum whose order depended on the threads could differ in the last digit.
    EXPECT_EQ(result[0], result[1]);
}

TEST(InterpolatedSpines, WeightFitObjective) {
    Heads heads(10);
    auto points = Points({{0, 0}});
    Brush::CInterpolatedSpineTips tips;
    tips.Initialize(engine().deformable_grid, 1, points.data(), 20, 30, 0.5, 1, 0.5, 5, kJoints, heads.spines, 8, 1);
    // The target set to spine 2's first joint: its unit row costs nothing
    // and meets both constraints; an even row misses.
    for (int c = 0; c < 4; ++c) tips.target_point[c] = heads.spines[2].joints[0].position[c];
    // Both rows sum to 1, so g[0] is zero for both of them, and only the cost and g[1] tell the
    // exact row from the even one.
    const double unit[5] = {0, 0, 1, 0, 0}, even[5] = {0.2, 0.2, 0.2, 0.2, 0.2};
    double f, g[2];
    tips.ObjectiveFunction(f, g, unit);
    EXPECT_NEAR(f, 0, 1e-12);
    EXPECT_NEAR(g[0], 0, 1e-12);
    EXPECT_NEAR(g[1], 0, 1e-12);
    tips.ObjectiveFunction(f, g, even);
    EXPECT_GT(f, 0);
    EXPECT_NEAR(g[0], 0, 1e-12);
    EXPECT_GT(g[1], 0);
}

}  // namespace deformable_interpolated_spine_test
