// The simulated bristle spines: how a spine is built, the joint transform,
// the bristle profile, the limited move toward the optimiser's pose, and the
// physics of a settled spine (straight when hanging free, bent and above the
// paper when pressed onto it, dragged by friction), finite for hostile settings.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "brush/engine/engine_context.h"
#include "brush/particles/deformable/spine.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace deformable_spine_test {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Keeps the variant's radius and boost, which the spines read, and sets them.
class SpineTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_radius = active_brush().bdef.radius;
        saved_boost = active_brush().bdef.boost;
        Variant(10.0f, 0.0f);
    }
    void TearDown() override {
        active_brush().bdef.radius = saved_radius;
        active_brush().bdef.boost = saved_boost;
    }
    static void Variant(float radius, float boost) {
        active_brush().bdef.radius = radius;
        active_brush().bdef.boost = boost;
    }
    float saved_radius = 0, saved_boost = 0;
};

void Identity(double (*m)[4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0 : 0.0;
}

// Steps a spine with its brush at (x, y, height) and the identity brush
// transform, optimising every step.
void Step(Brush::CSpine& spine, double x, double y, double height, int steps) {
    double origin[4] = {x, y, height, 1.0};
    double m[4][4];
    Identity(m);
    for (int i = 0; i < steps; ++i) spine.Update(origin, m, true);
}

// Places a spine with its brush at (x, y, height) without optimising.
void Place(Brush::CSpine& spine, double x, double y, double height) {
    double origin[4] = {x, y, height, 1.0};
    double m[4][4];
    Identity(m);
    spine.Update(origin, m, false);
}

// Lowers the brush slowly from `from` to `to`, optimising every step.
void Lower(Brush::CSpine& spine, double from, double to) {
    for (double z = from; z > to; z -= 0.05) Step(spine, 0, 0, z, 1);
    Step(spine, 0, 0, to, 1);
}

double LowestJoint(const Brush::CSpine& spine) {
    double low = spine.position[2];
    for (const Brush::CJoint& j : spine.joints)
        low = std::min(low, j.position[2]);
    return low;
}

bool AllFinite(const Brush::CSpine& spine) {
    for (int i = 0; i < 4; ++i)
        if (!std::isfinite(spine.position[i])) return false;
    for (const Brush::CJoint& j : spine.joints) {
        for (int i = 0; i < 4; ++i)
            if (!std::isfinite(j.position[i]) || !std::isfinite(j.previous_position[i])) return false;
        if (!std::isfinite(j.angle_a) || !std::isfinite(j.angle_b) || !std::isfinite(j.angle_c))
            return false;
    }
    return true;
}

TEST_F(SpineTest, InitializeLaysOutJointLengthsStiffnessAndFriction) {
    Brush::CSpine soft, rigid;
    soft.Initialize(active_brush().bdef, 20, 3, 4, 3, 6.0, 0.5, kPi / 2, 0.0, 0.0, 8);
    rigid.Initialize(active_brush().bdef, 20, 3, 4, 3, 6.0, 0.5, kPi / 2, 1.0, 1.0, 8);
    ASSERT_EQ(soft.joint_count, 3);
    ASSERT_EQ(soft.joints.size(), 3u);
    EXPECT_EQ(soft.variables.size(), 6u);
    const double lengths[3] = {3.0, 2.0, 1.0};
    const double soft_k[3] = {10.0, 20.0 / 3, 10.0 / 3};
    const double rigid_k[3] = {10.0, 1.3333333, 0.1333333};
    for (int j = 0; j < 3; ++j) {
        EXPECT_DOUBLE_EQ(soft.joints[j].length, lengths[j]) << j;
        EXPECT_NEAR(soft.joints[j].stiffness, soft_k[j], 1e-6) << j;
        EXPECT_NEAR(rigid.joints[j].stiffness, rigid_k[j], 1e-6) << j;
        EXPECT_EQ(soft.joints[j].angle_a, j == 0 ? kPi / 2 : 0.0);
        EXPECT_EQ(soft.joints[j].rest_a, soft.joints[j].angle_a);
    }
    EXPECT_DOUBLE_EQ(soft.friction, 0.0125);
    EXPECT_DOUBLE_EQ(rigid.friction, 0.0625);
    EXPECT_DOUBLE_EQ(soft.length, 5.0);
    EXPECT_EQ(soft.spine_length, 6.0);
    EXPECT_EQ(soft.profile_value, 0.5);
    EXPECT_EQ(soft.VariableCount(), 6u);
    EXPECT_EQ(soft.EqualityCount(), 0u);
    EXPECT_EQ(soft.InequalityCount(), 3u);
    EXPECT_EQ(soft.IterationLimit(), 20u);
    EXPECT_DOUBLE_EQ(soft.Tolerance(), 0.0001);
}

TEST_F(SpineTest, SolverPeriodFollowsRadiusAndBoost) {
    const struct { float radius, boost; int period; } cases[] = {
        {10, 0, 25}, {100, 0, 100}, {100, 1, 20}, {10, 1, 5},
        // Hostile values are brought into range.
        {std::numeric_limits<float>::quiet_NaN(), 0, 25}, {10, 7, 5}, {10, -3, 25},
        {std::numeric_limits<float>::infinity(), 0, 25},
    };
    for (const auto& c : cases) {
        Variant(c.radius, c.boost);
        Brush::CSpine spine;
        spine.Initialize(active_brush().bdef, 20, 1, 0, 3, 6, 0, kPi / 2, 0, 0, 8);
        EXPECT_EQ(spine.solver_period, c.period) << c.radius << " " << c.boost;
    }
}

TEST_F(SpineTest, RootJointAnglesForRoundAndKnifeHeads) {
    const struct { double x, y; int dab; double len, a, b, c; } cases[] = {
        {0, 0, 8, 0, kPi / 2, 0, 0},
        {0, 2, 8, 2, kPi / 2, 0, kPi / 2},
        {0, -2, 8, 2, kPi / 2, 0, -kPi / 2},
        {3, 4, 8, 5, kPi / 2, 0, std::atan(4.0 / 3.0)},
        {-3, 4, 8, 5, kPi / 2, 0, std::atan(4.0 / -3.0) + kPi},
        {-3, 4, 10, -5, kPi / 4, kPi / 4, -kPi / 2},
        {3, 4, 22, 5, 3 * kPi / 4, kPi / 4, -kPi / 2},
    };
    for (const auto& k : cases) {
        Brush::CSpine spine;
        spine.Initialize(active_brush().bdef, 20, k.x, k.y, 3, 6, 0, 1.0, 0, 0, k.dab);
        EXPECT_NEAR(spine.length, k.len, 1e-12) << k.x << "," << k.y << " " << k.dab;
        EXPECT_NEAR(spine.angle_a, k.a, 1e-12);
        EXPECT_NEAR(spine.angle_b, k.b, 1e-12);
        EXPECT_NEAR(spine.angle_c, k.c, 1e-12);
        EXPECT_EQ(spine.rest_a, 0.0);
        EXPECT_EQ(spine.rest_c, 0.0);
        EXPECT_EQ(spine.stiffness, 0.0);
    }
    // A round root at x = 0, y > 0 lies at (y, 0, 0) in the brush frame.
    Brush::CSpine spine;
    spine.Initialize(active_brush().bdef, 20, 0, 2, 3, 6, 0, kPi / 2, 0, 0, 8);
    double origin[4] = {0, 0, 0, 1}, m[4][4];
    Identity(m);
    spine.Update(origin, m, false);
    EXPECT_NEAR(spine.position[0], 2.0, 1e-3);
    EXPECT_NEAR(spine.position[1], 0.0, 1e-3);
    EXPECT_NEAR(spine.position[2], 0.0, 1e-3);
}

TEST_F(SpineTest, KnifeJointsShortenTowardTheBladeEnds) {
    Brush::CSpine left, middle;
    left.Initialize(active_brush().bdef, 10, -4.7, 0, 3, 6, 0, 0, 0, 0, 28);
    middle.Initialize(active_brush().bdef, 10, 0.5, 0, 3, 6, 0, 0, 0, 0, 28);
    // trunc(-4.7) = -4: factor 1 - 4/10.
    EXPECT_NEAR(left.joints[0].length, 3.0 * 0.6, 1e-12);
    EXPECT_NEAR(left.joints[0].angle_a, 3 * kPi / 4, 1e-12);
    EXPECT_NEAR(middle.joints[0].length, 3.0, 1e-12);
    EXPECT_NEAR(middle.joints[0].angle_a, kPi / 4, 1e-12);
}

TEST_F(SpineTest, JointTransformIsTranslationThenThreeRotations) {
    const double a = 0.7, b = 2.9, c = 5.1, len = 2.5;
    auto rot = [&](double (*m)[4], int axis, double t) {
        const double co = std::cos(t), si = std::sin(t);
        Identity(m);
        const int p = axis == 0 ? 1 : 0, q = axis == 2 ? 1 : 2;
        m[p][p] = co, m[q][q] = co;
        if (axis == 1) m[p][q] = -si, m[q][p] = si;
        else m[p][q] = si, m[q][p] = -si;
    };
    double expected[4][4], r[4][4];
    Identity(expected);
    expected[3][2] = len;
    rot(r, 0, a);
    Brush::CJoint::MultTransfo(expected, r);
    rot(r, 1, b);
    Brush::CJoint::MultTransfo(expected, r);
    rot(r, 2, c);
    Brush::CJoint::MultTransfo(expected, r);
    double m[4][4];
    Brush::CJoint::GetTransfo(m, len, a, b, c);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) EXPECT_NEAR(m[i][j], expected[i][j], 1e-8) << i << j;

    // The transform moves smoothly with the angle, down to the optimiser's
    // difference steps.
    double m0[4][4], m1[4][4];
    Brush::CJoint::GetTransfo(m0, 1.0, 0.3, 0, 0);
    Brush::CJoint::GetTransfo(m1, 1.0, 0.3 + 1e-8, 0, 0);
    EXPECT_NEAR((m1[3][1] - m0[3][1]) / 1e-8, -std::cos(0.3), 1e-6);
}

TEST(SpineJoint, UpdateAndNorm) {
    Brush::CJoint j;
    EXPECT_EQ(j.position[3], 1.0);
    double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {1, 2, 3, 1}};
    double origin[4] = {10, 20, 30, 1};
    j.Update(origin, m);
    j.Update(origin, m);
    EXPECT_EQ(j.position[0], 11);
    EXPECT_EQ(j.position[2], 33);
    EXPECT_EQ(j.previous_position[1], 22);
    double v[3] = {3, 4, 12};
    EXPECT_EQ(Brush::CJoint::Norm(3, v), 13);
    EXPECT_EQ(Brush::CJoint::Norm(0, v), 0);
    EXPECT_EQ(Brush::CJoint::Norm(-2, v), 0);
}

TEST(SpineProfile, NormalizedLengthByProfileType) {
    const double p = 0.5;
    const struct { int type; double rho, value; } cases[] = {
        {1, 0.5, 0.5 + 0.5 * 0.25},
        {2, 0.5, 0.5 + 0.5 * (3 * 0.25 - 2 * 0.125)},
        {3, 0.25, 0.5 + 0.5 * 0.75},
        {4, 0.5, 0.5 + 0.5 * 0.75},
        {8, 0.8, 1 - 0.04 * p},
        {8, 0.5, 1.0},
        {9, 0.95, std::sin(31.41592653589793 * 0.05) * (0.5 + 0.5 * 0.05)},
        {10, 0.95, std::sin(31.41592653589793 * 0.05)},
        {5, 0.3, 1.0},
        {0, 0.3, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(Brush::GetSpineNormalizedLength(c.type, p, c.rho, 0), c.value, 1e-12) << c.type;
    EXPECT_TRUE(std::isfinite(Brush::GetSpineNormalizedLength(1, kNaN, kInf, 0)));
}

// A spine whose problem is a known quadratic, to see the move the spine
// makes toward the optimiser's answer.
class TargetSpine : public Brush::CSpine {
public:
    double target[6] = {};
    void ObjectiveFunction(double& f, double* g, const double* x) override {
        f = 0;
        for (int i = 0; i < 6; ++i) f += (x[i] - target[i]) * (x[i] - target[i]);
        for (int l = 0; l < 3; ++l) g[l] = -1.0;
    }
};

TEST_F(SpineTest, OptimizeMovesAnglesByTheLimitedStep) {
    TargetSpine spine;
    spine.Initialize(active_brush().bdef, 20, 1, 0, 3, 6, 0, kPi / 2, 0, 0, 8);
    // Unknowns: A0, A1, A2, C0, B1, B2.
    const double d[6] = {0.05, 0.2, -0.05, 0.2, 0.0, 0.05};
    const double start[6] = {kPi / 2, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i) spine.target[i] = start[i] + d[i];
    spine.Optimize();
    const double got[6] = {spine.joints[0].angle_a, spine.joints[1].angle_a,
                           spine.joints[2].angle_a, spine.joints[0].angle_c,
                           spine.joints[1].angle_b, spine.joints[2].angle_b};
    const double s = 0.09817477042468103;
    for (int i = 0; i < 6; ++i) {
        const double move = d[i] * std::max(0.1, 1 - std::fabs(d[i]) / s);
        EXPECT_NEAR(got[i] - start[i], move, 1e-4) << i;
    }
    EXPECT_NEAR(got[0] - start[0], 0.0245, 1e-3);
    EXPECT_NEAR(got[1] - start[1], 0.02, 1e-4);
    EXPECT_EQ(spine.solver_counter, 1);
    EXPECT_EQ(spine.joints[0].rest_a, kPi / 2);

    // The solver runs again only after the period: the angles hold meanwhile.
    const double held = spine.joints[1].angle_a;
    for (int i = 1; i <= spine.solver_period; ++i) spine.Optimize();
    EXPECT_EQ(spine.joints[1].angle_a, held);
    EXPECT_EQ(spine.solver_counter, 0);
    spine.Optimize();
    EXPECT_GT(spine.joints[1].angle_a, held);
}

TEST_F(SpineTest, KnifeUnknownsAreTheSideAngles) {
    TargetSpine spine;
    spine.Initialize(active_brush().bdef, 20, 1, 0, 3, 6, 0, 0, 0, 0, 10);
    const double c0 = spine.joints[0].angle_c, a0 = spine.joints[0].angle_a;
    spine.target[0] = c0 + 0.01;
    spine.target[1] = 0.01;
    spine.target[2] = 0.01;
    spine.Optimize();
    EXPECT_GT(spine.joints[0].angle_c, c0);
    EXPECT_GT(spine.joints[1].angle_b, 0.0);
    EXPECT_GT(spine.joints[2].angle_b, 0.0);
    EXPECT_EQ(spine.joints[0].angle_a, a0);
    EXPECT_EQ(spine.joints[1].angle_a, 0.0);
}

TEST_F(SpineTest, HangingSpineStaysStraightDown) {
    for (double rigidity : {0.0, 1.0}) {
        Brush::CSpine spine;
        spine.Initialize(active_brush().bdef, 20, 2, 0, 3, 30, 0, kPi / 2, rigidity, 0.5, 8);
        Step(spine, 50, 60, 100, 60);
        // The root sits at (y, -x) from the brush point; the joints hang
        // below it, the tip a spine length down.
        EXPECT_NEAR(spine.position[0], 50, 0.01);
        EXPECT_NEAR(spine.position[1], 58, 0.01);
        double z = 100;
        const double lengths[3] = {15, 10, 5};
        for (int j = 0; j < 3; ++j) {
            z -= lengths[j];
            EXPECT_NEAR(spine.joints[j].position[0], 50, 0.01) << rigidity << " " << j;
            EXPECT_NEAR(spine.joints[j].position[1], 58, 0.01);
            EXPECT_NEAR(spine.joints[j].position[2], z, 0.01);
            EXPECT_EQ(spine.joints[j].angle_a, spine.joints[j].rest_a);
            EXPECT_EQ(spine.joints[j].angle_b, 0.0);
        }
    }
}

TEST_F(SpineTest, PressedSpineBendsAndStaysOnThePaper) {
    Variant(10, 1); // the solver every sixth step, longer moves
    // Leaning outward and hanging straight down (where the heights do not
    // change to first order with a bend), soft and rigid.
    for (double first : {1.2, kPi / 2}) {
        double bend[2];
        for (int rigid = 0; rigid < 2; ++rigid) {
            Brush::CSpine spine;
            spine.Initialize(active_brush().bdef, 20, 2, 0, 3, 30, 0, first, rigid, 0.0, 8);
            Lower(spine, 31, 12);
            Step(spine, 0, 0, 12, 300);
            EXPECT_TRUE(AllFinite(spine));
            EXPECT_GE(LowestJoint(spine), -0.05) << first << " " << rigid;
            const Brush::CJoint& tip = spine.joints[2];
            bend[rigid] = std::hypot(tip.position[0], tip.position[1] + 2);
            // Settled: more steps change nothing much.
            const double x = tip.position[0], y = tip.position[1];
            Step(spine, 0, 0, 12, 60);
            EXPECT_NEAR(tip.position[0], x, 0.5) << first << " " << rigid;
            EXPECT_NEAR(tip.position[1], y, 0.5) << first << " " << rigid;
        }
        // The tip has gone sideways instead of down.
        EXPECT_GT(bend[0], 5.0) << first;
        EXPECT_GT(bend[1], 5.0) << first;
    }
}

// Pressed down in one go, a spine is deep in the paper, further from a pose
// above it than the solver's few iterations reach: it still comes out, each
// unfinished solve that leaves it less deep being taken.
TEST_F(SpineTest, SpinePressedAtOnceComesOutOfThePaper) {
    Variant(10, 1);
    for (double rigidity : {0.0, 0.5, 1.0}) {
        Brush::CSpine spine;
        spine.Initialize(active_brush().bdef, 20, 2, 0, 3, 30, 0, 1.2, rigidity, 0.5, 8);
        Place(spine, 0, 0, 31);
        Step(spine, 0, 0, 12, 1);
        const double deep = LowestJoint(spine);
        Step(spine, 0, 0, 12, 600);
        EXPECT_LT(deep, -5.0);
        EXPECT_GE(LowestJoint(spine), -0.05) << rigidity;
        EXPECT_TRUE(AllFinite(spine));
    }
}

TEST_F(SpineTest, FrictionDragsTheTip) {
    Variant(10, 1);
    // A spine settled on the paper, then the brush moved sideways in steps
    // that each run the solver: with more friction the tip follows less.
    double moved[2];
    const double frictions[2] = {0.0, 1.0};
    for (int f = 0; f < 2; ++f) {
        Brush::CSpine spine;
        spine.Initialize(active_brush().bdef, 20, 2, 0, 3, 30, 0, 1.2, 1.0, frictions[f], 8);
        Lower(spine, 31, 20);
        Step(spine, 0, 0, 20, 100);
        const double start = spine.joints[2].position[0];
        for (int i = 1; i <= 10; ++i) {
            spine.solver_counter = 0;
            Step(spine, i * 0.5, 0, 20, 1);
        }
        EXPECT_TRUE(AllFinite(spine));
        EXPECT_GE(LowestJoint(spine), -0.05);
        moved[f] = spine.joints[2].position[0] - start;
    }
    EXPECT_LT(moved[1], moved[0]);
    EXPECT_LT(moved[1], 5.0 - 0.5);
}

TEST_F(SpineTest, FrictionEnergyCountsOnlyJointsOnThePaper) {
    // Joints 0, 1, 2 were at these places and have all moved by (1, 0, 0);
    // joint 1 is bent, which loads it and the joints beyond it.
    struct Case { const char* what; double bend; double prev[3][3]; bool drags; };
    const Case cases[] = {
        {"all on the paper", 0.5, {{6, 0, 0}, {3, 0, 0}, {0, 0, 0}}, true},
        {"unbent", 0.0, {{6, 0, 0}, {3, 0, 0}, {0, 0, 0}}, false},
        {"lifted", 0.5, {{6, 0, 0.01}, {3, 0, 0.01}, {0, 0, 0.01}}, false},
        {"only the tip down, loaded by the bend before it", 0.5,
         {{6, 0, 0.5}, {3, 0, 0.5}, {0, 0, 0}}, true},
        {"parents straight above on the brush axis", 0.5, {{0, 0, 6}, {0, 0, 3}, {0, 0, 0}}, false},
    };
    for (const Case& c : cases) {
        Brush::CSpine spine;
        spine.Initialize(active_brush().bdef, 20, 0, 0, 3, 30, 0, kPi / 2, 0, 1.0, 8);
        Place(spine, 0, 0, 20);
        spine.joints[1].angle_a = c.bend;
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i) {
                spine.joints[j].previous_position[i] = c.prev[j][i];
                spine.joints[j].position[i] = c.prev[j][i] + (i == 0 ? 1.0 : 0.0);
            }
        double e = -1;
        spine.FrictionEnergy(spine.variables.data(), e);
        if (c.drags)
            EXPECT_GT(e, 1e-6) << c.what;
        else
            EXPECT_NEAR(e, 0.0, 1e-12) << c.what;
    }

    // A knife bent either way loads its joints alike: friction never pays
    // the spine to drag.
    Brush::CSpine knife;
    knife.Initialize(active_brush().bdef, 20, 1, 0, 3, 30, 0, 0, 0, 1.0, 10);
    Place(knife, 0, 0, 20);
    double energy[2];
    for (int side = 0; side < 2; ++side) {
        knife.joints[1].angle_b = side ? -0.5 : 0.5;
        for (Brush::CJoint& j : knife.joints) {
            j.previous_position[0] = 0, j.previous_position[1] = 0, j.previous_position[2] = 0;
            j.position[0] = 1, j.position[1] = 0;
        }
        knife.joints[0].previous_position[0] = 3;
        knife.FrictionEnergy(knife.variables.data(), energy[side]);
    }
    EXPECT_GT(energy[0], 0.0);
    EXPECT_DOUBLE_EQ(energy[0], energy[1]);
}

TEST_F(SpineTest, ConstraintsAreHeightsBelowThePaper) {
    Brush::CSpine spine;
    spine.Initialize(active_brush().bdef, 20, 0, 0, 3, 30, 0, kPi / 2, 0, 0, 8);
    Place(spine, 0, 0, 20);
    double x[6] = {kPi / 2, 0, 0, 0, 0, 0}, g[3], f;
    spine.ObjectiveFunction(f, g, x);
    EXPECT_NEAR(g[0], -5, 0.01);
    EXPECT_NEAR(g[1], 5, 0.01);
    EXPECT_NEAR(g[2], 10, 0.01);
    EXPECT_NEAR(f, 0.0, 1e-9);
    // Bending the first joint sideways by a quarter turn costs 1/2 k θ².
    x[0] = 0;
    spine.SpringEnergy(x, f);
    EXPECT_NEAR(f, 0.5 * 10 * (kPi / 2) * (kPi / 2), 1e-3);
}

TEST_F(SpineTest, HostileSettingsGiveFiniteSpines) {
    const struct { double size, x, y; int n; double length, angle, rigidity, friction; } cases[] = {
        {kNaN, kNaN, kNaN, 3, kNaN, kNaN, kNaN, kNaN},
        {kInf, kInf, -kInf, 3, kInf, kInf, kInf, kInf},
        {0, 1e300, -1e300, 3, 1e300, 1e300, 1e300, -1e300},
        {20, 1, 1, 100000, 30, 1.0, 0.5, 0.5},
        {20, 1, 1, -5, 30, 1.0, 0.5, 0.5},
        {20, 1, 1, 0, 30, 1.0, 0.5, 0.5},
        {-20, -1, 1, 1, -30, -1e9, -1, 2},
    };
    for (int dab : {8, 10}) {
        for (const auto& c : cases) {
            Variant(std::numeric_limits<float>::max(), std::numeric_limits<float>::quiet_NaN());
            Brush::CSpine spine;
            spine.Initialize(active_brush().bdef, c.size, c.x, c.y, c.n, c.length, 0, c.angle,
                             c.rigidity, c.friction, dab);
            EXPECT_LE(spine.joint_count, 32);
            EXPECT_GE(spine.joint_count, 0);
            EXPECT_GE(spine.solver_period, 0);
            for (const Brush::CJoint& j : spine.joints) {
                EXPECT_TRUE(std::isfinite(j.length));
                EXPECT_TRUE(std::isfinite(j.stiffness));
            }
            EXPECT_TRUE(std::isfinite(spine.friction));
            Variant(10, 1);
            Step(spine, 5, 5, 10, 12);
            EXPECT_TRUE(AllFinite(spine)) << dab << " " << c.n << " " << c.length;
        }
    }
    // A brush place or transform that is not finite leaves the spine where
    // it was.
    Brush::CSpine spine;
    spine.Initialize(active_brush().bdef, 20, 2, 0, 3, 30, 0, 1.2, 0.5, 0.5, 8);
    Step(spine, 1, 2, 20, 3);
    const double tip = spine.joints[2].position[0];
    double origin[4] = {kNaN, 0, 20, 1}, m[4][4];
    Identity(m);
    spine.Update(origin, m, true);
    origin[0] = 1;
    m[1][1] = kInf;
    spine.Update(origin, m, true);
    EXPECT_TRUE(AllFinite(spine));
    EXPECT_NEAR(spine.joints[2].position[0], tip, 1.0);
}

}  // namespace deformable_spine_test
