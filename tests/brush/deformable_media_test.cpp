// The deformable brush head: where a round head and a blade put their spines,
// the brush transform, the smoothed orientation, the blade lifted out of the
// paper, the solvers started again at a reset, the same tips on one thread and
// on four, and finite tips whatever the arguments.
#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "brush/engine/engine_context.h"
#include "brush/media/bristle_brush.h"
#include "brush/particles/deformable/deformable_media.h"
#include "support/current_brush.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace deformable_media_test {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Keeps the variant's radius and boost, which the head and spines read.
class DeformableMediaTest : public ::testing::Test {
protected:
    void SetUp() override {
        saved_radius = active_brush().bdef.radius;
        saved_boost = active_brush().bdef.boost;
        active_brush().bdef.radius = 10.0f;
        active_brush().bdef.boost = 0.0f;
    }
    void TearDown() override {
        active_brush().bdef.radius = saved_radius;
        active_brush().bdef.boost = saved_boost;
    }
    // A head of `spines` spines of three joints for the dab type, with the
    // bristles given (none by default).
    static std::unique_ptr<Brush::CDeformableMedia> Head(int spines, int dabType, int count = 0,
                                                         Brush::TBristlePoint* bristles = nullptr) {
        auto m = std::make_unique<Brush::CDeformableMedia>(false);
        m->Initialize(engine().deformable_grid, active_brush().bdef, nullptr, nullptr, count, bristles, 10.0, 0.2, 0.8, 0.5,
                      2.0, 0.5, 0.5, spines, 3, dabType, 1);
        return m;
    }
    // Bristles on a few rings inside a radius of 10.
    static std::vector<Brush::TBristlePoint> Bristles(int n) {
        std::vector<Brush::TBristlePoint> b(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
            const double r = 9.0 * double(i % 4 + 1) / 4.0, a = 2.399963 * i;
            b[size_t(i)].offsetX = float(r * std::cos(a));
            b[size_t(i)].offsetY = float(r * std::sin(a));
        }
        return b;
    }
    float saved_radius = 0, saved_boost = 0;
};

TEST_F(DeformableMediaTest, ARoundHeadRingsItsSpinesAroundACentreSpine) {
    const auto m = Head(5, 8);
    const double R = 10.0 * std::sqrt(2.0);
    EXPECT_DOUBLE_EQ(m->m_R, R);
    EXPECT_DOUBLE_EQ(m->m_L, 20.0);
    ASSERT_EQ(m->m_spineCount, 5);
    EXPECT_FALSE(m->IsKnife());
    // The root joint reaches from the axis to the spine's place: its length
    // and turn about z give the root coordinates (as near as the table's
    // cosine and sine are).
    const double want[5][2] = {{0, R}, {-R, 0}, {0, -R}, {R, 0}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Brush::CJoint& root = m->m_spines[i];
        EXPECT_NEAR(root.length * std::cos(root.angle_c), want[i][0], 2e-4 * R);
        EXPECT_NEAR(root.length * std::sin(root.angle_c), want[i][1], 2e-4 * R);
    }
    // The ring spines share the edge's profile, the centre has the middle's.
    EXPECT_DOUBLE_EQ(m->m_spines[0].profile_value,
                     Brush::GetSpineNormalizedLength(1, 0.5, 1.0, 0.0));
    EXPECT_DOUBLE_EQ(m->m_spines[4].profile_value,
                     Brush::GetSpineNormalizedLength(1, 0.5, 0.0, 0.0));
    // One spine: only the centre one.
    const auto one = Head(1, 8);
    ASSERT_EQ(one->m_spineCount, 1);
    EXPECT_EQ(one->m_spines[0].length, 0.0);
}

TEST_F(DeformableMediaTest, ABladeLinesItsSpinesUpFromEndToEnd) {
    const double R = 10.0 * std::sqrt(2.0);
    for (int dab : {10, 22, 28}) {
        SCOPED_TRACE(dab);
        const auto m = Head(5, dab);
        EXPECT_TRUE(m->IsKnife());
        ASSERT_EQ(m->m_spineCount, 5);
        const double x[5] = {-R, -R / 2, 0, R / 2, R};
        const double rho[5] = {1, 0, 0, 0, 1};
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(i);
            // A blade's root joint length is the signed place along it.
            EXPECT_NEAR(m->m_spines[i].length, x[i], 1e-12);
            EXPECT_DOUBLE_EQ(m->m_spines[i].profile_value,
                             Brush::GetSpineNormalizedLength(1, 0.5, rho[i], 0.0));
        }
    }
    const auto one = Head(1, 10);
    ASSERT_EQ(one->m_spineCount, 1);
    EXPECT_NEAR(one->m_spines[0].length, -R, 1e-12);
}

TEST_F(DeformableMediaTest, TheBrushTransformRotatesAboutZThenTiltsAlongTheBearing) {
    const auto m = Head(1, 8);
    double t[4][4];
    // No tilt: a turn about z by the rotation, the length along z.
    m->GetTransfo(t, 3.0, 0.4, 0.0, 0.25);
    const double c = std::cos(kPi / 2), s = std::sin(kPi / 2);
    const double want[4][4] = {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0, 0, 3, 1}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(t[r][k], want[r][k], 1e-4) << r << "," << k;
    // Bearing a quarter turn, half tilt: a rotation about x by -pi/4 alone.
    m->GetTransfo(t, 0.0, 0.25, 0.5, 0.0);
    const double a = -kPi / 4;
    const double rx[4][4] = {{1, 0, 0, 0},
                             {0, std::cos(a), std::sin(a), 0},
                             {0, -std::sin(a), std::cos(a), 0},
                             {0, 0, 0, 1}};
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(t[r][k], rx[r][k], 1e-4) << r << "," << k;
}

TEST_F(DeformableMediaTest, TheOrientationMovesTheShortWayTowardTheSample) {
    struct Case {
        float boost;
        double stored, argument;
        bool restart;
        double want;
    };
    const Case cases[] = {
        {0.0f, 0.9, 0.1, false, 0.9 + (0.1 + 1 - 0.9) * 0.01},   // across 1, upward
        {0.0f, 0.1, 0.9, false, 0.1 + (0.9 - 1 - 0.1) * 0.01},     // the short way, downward
        {1.0f, 0.001, 0.9, false, 0.001 + (0.9 - 1 - 0.001) * 0.1 + 1}, // below 0 wraps to 1
        {1.0f, 0.2, 0.4, false, 0.2 + 0.2 * 0.1},                  // straight, full boost
        {0.0f, 0.9, 0.1, true, 0.1},                               // a restart takes the sample
        {50.0f, 0.2, 0.4, false, 0.2 + 0.2 * 0.1},                 // boost held to 1
        {float(kNaN), 0.2, 0.4, false, 0.2 + 0.2 * 0.01},          // no number counts as 0
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.stored << " -> " << k.argument << " boost " << k.boost);
        active_brush().bdef.boost = k.boost;
        const auto m = Head(1, 8);
        m->m_brush.angle_a = m->m_brush.angle_b = m->m_brush.angle_c = k.stored;
        double g[4] = {0, 0, 0, 1}, p[4] = {0, 0, 15, 1};
        m->Update(g, p, k.argument, k.argument, k.argument, 1.0, 1.0, true, k.restart);
        EXPECT_NEAR(m->m_brush.angle_a, k.want, 1e-12);
        EXPECT_NEAR(m->m_brush.angle_b, k.want, 1e-12) << "tilt follows the same rule";
        EXPECT_NEAR(m->m_brush.angle_c, k.want, 1e-12);
    }
}

// The blade's first joints measured as the step does before it moves.
double DeepestFirstJoint(Brush::CDeformableMedia& m, double* p, double bearing, double tilt,
                         double rot) {
    double b[4][4];
    m.GetTransfo(b, m.m_brush.length, bearing, tilt, rot);
    double u = 0;
    for (int i = 0; i < m.m_spineCount; ++i) {
        double q[4];
        std::memcpy(q, p, sizeof q);
        m.m_spines[i].Update(q, b, false);
        u = std::min(u, m.m_spines[i].joints[0].position[2]);
    }
    return u;
}

TEST_F(DeformableMediaTest, ABladeInThePaperIsLiftedByItsDeepestFirstJoint) {
    struct Case {
        const char* name;
        double height, tilt;
    };
    const Case cases[] = {{"on the paper, tilted", 0.0, 0.6}, {"high above", 40.0, 0.0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const auto m = Head(5, 10);
        const auto twin = Head(5, 10);
        double p[4] = {30, -20, k.height, 1}, g[4] = {0, 0, 0, 1};
        const double u = DeepestFirstJoint(*twin, p, 0.3, k.tilt, 0.1);
        m->Update(g, p, 0.3, k.tilt, 0.1, 1.0, 1.0, true, true);
        EXPECT_LE(u, 0.0);
        EXPECT_DOUBLE_EQ(p[2], k.height - u) << "the caller's height is raised by the depth";
        EXPECT_DOUBLE_EQ(m->m_brush.position[2], p[2]);
        if (k.height == 0.0) EXPECT_LT(u, -0.1) << "the tilted blade went into the paper";
        if (k.height > 0.0) EXPECT_EQ(u, 0.0);
    }
    // A round head is never lifted.
    const auto round = Head(5, 8);
    double p[4] = {30, -20, 0, 1}, g[4] = {0, 0, 0, 1};
    round->Update(g, p, 0.3, 0.6, 0.1, 1.0, 1.0, true, true);
    EXPECT_EQ(p[2], 0.0);
}

TEST_F(DeformableMediaTest, AResetPutsTheBrushHomeAndRestartsEverySolver) {
    const auto m = Head(5, 8);
    double g[4] = {0, 0, 0, 1};
    for (int i = 0; i < 7; ++i) {
        double p[4] = {5.0 * i, 2.0 * i, 10, 1};
        m->Update(g, p, 0.1, 0.2, 0.3, 1.0, 1.0, true, i == 0);
    }
    for (int i = 0; i < 5; ++i) ASSERT_NE(m->m_spines[i].solver_counter, 0);
    m->Reset();
    EXPECT_EQ(m->m_brush.position[0], 0.0);
    EXPECT_EQ(m->m_brush.position[1], 0.0);
    EXPECT_EQ(m->m_brush.position[2], 0.0);
    EXPECT_EQ(m->m_brush.angle_a, 0.0);
    EXPECT_EQ(m->m_brush.angle_b, 0.0);
    EXPECT_EQ(m->m_brush.angle_c, 0.0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(m->m_spines[i].solver_counter, 0);
        EXPECT_DOUBLE_EQ(m->m_spines[i].origin[0], 0.0) << "the spines follow the brush home";
    }
    double p[4] = {1, 1, 10, 1};
    m->Update(g, p, 0, 0, 0, 1.0, 1.0, true, true);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(m->m_spines[i].solver_counter, 1) << "solver ran";
}

TEST_F(DeformableMediaTest, TheCentreTranslationIsTheMeanTipLessTheBrush) {
    std::vector<Brush::TBristlePoint> bristles = Bristles(24);
    const auto m = Head(5, 8, 24, bristles.data());
    ASSERT_EQ(m->InterpolatedSpineCount(), 24);
    double g[4] = {0, 0, 0, 1}, p[4] = {40, -30, 12, 1};
    m->Update(g, p, 0.1, 0.3, 0.0, 1.0, 0.8, true, true);
    double sx = 0, sy = 0;
    for (int i = 0; i < 24; ++i) {
        double t[4];
        m->GetInterpolatedSpineTipPos(i, t);
        sx += t[0];
        sy += t[1];
    }
    double dx = 0, dy = 0;
    m->GetCenterSpineTrans(dx, dy);
    EXPECT_NEAR(dx, sx / 24 - 40, 1e-9);
    EXPECT_NEAR(dy, sy / 24 + 30, 1e-9);
    double cx = 0, cy = 0, tip[4];
    m->GetCenterSpinePos(cx, cy);
    m->GetSpineTipPos(4, tip);
    EXPECT_EQ(cx, -tip[0]);
    EXPECT_EQ(cy, -tip[1]);
    // Without interpolated spines the translation is none, not 0 / 0.
    const auto bare = Head(1, 8);
    bare->GetCenterSpineTrans(dx, dy);
    EXPECT_EQ(dx, 0.0);
    EXPECT_EQ(dy, 0.0);
}

// The tips after a stroke of 40 steps on `threads` threads.
std::vector<double> Tips(int threads, std::vector<Brush::TBristlePoint>& bristles) {
    const int saved = omp_get_max_threads();
    omp_set_num_threads(threads);
    auto m = std::make_unique<Brush::CDeformableMedia>(false);
    m->Initialize(engine().deformable_grid, active_brush().bdef, nullptr, nullptr, int(bristles.size()), bristles.data(),
                  10.0, 0.3, 0.7, 0.5, 2.5, 0.4, 0.6, 5, 3, 8, 2);
    std::vector<double> out;
    double g[4] = {0, 0, 0, 1};
    for (int s = 0; s < 40; ++s) {
        double p[4] = {3.0 * s, -1.5 * s, 8.0 + 0.2 * s, 1};
        m->Update(g, p, 0.02 * s, 0.4, 0.1, 1.0, 0.9, true, s == 0);
        for (int i = 0; i < m->InterpolatedSpineCount(); ++i) {
            double t[4];
            m->GetInterpolatedSpineTipPos(i, t);
            out.insert(out.end(), t, t + 3);
        }
    }
    omp_set_num_threads(saved);
    return out;
}

TEST_F(DeformableMediaTest, TheTipsAreTheSameOnOneThreadAndOnFour) {
    std::vector<Brush::TBristlePoint> bristles = Bristles(200);
    const std::vector<double> one = Tips(1, bristles), four = Tips(4, bristles);
    ASSERT_EQ(one.size(), four.size());
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(std::memcmp(one.data(), four.data(), one.size() * sizeof(double)), 0);
}

TEST_F(DeformableMediaTest, ArgumentsThatAreNoNumberLeaveTheTipsFinite) {
    std::vector<Brush::TBristlePoint> bristles = Bristles(16);
    const auto m = Head(5, 8, 16, bristles.data());
    double g[4] = {0, 0, 0, 1};
    const double bad[][6] = {
        {kNaN, 0, 10, 0, 0, 1},  {0, 0, kNaN, 0, 0, 1},   {0, 0, 10, kNaN, 0, 1},
        {0, 0, 10, 0, kNaN, 1},  {0, 0, 10, 0, 0, kNaN},  {1e300, -1e300, 1e300, 1e9, -1e9, 1e9},
    };
    for (int step = 0; step < 3; ++step)
        for (const auto& b : bad) {
            double p[4] = {b[0], b[1], b[2], 1};
            m->Update(g, p, b[3], b[4], 0.0, 1.0, b[5], true, step == 0);
            for (int i = 0; i < 16; ++i) {
                double t[4];
                m->GetInterpolatedSpineTipPos(i, t);
                ASSERT_TRUE(std::isfinite(t[0]) && std::isfinite(t[1]) && std::isfinite(t[2]))
                    << "bristle " << i;
            }
        }
}

} // namespace deformable_media_test
