// The orbit particle brush on a document: what its set-up derives from the
// variant (and how it tames hostile values), the swarm's chase of the brush
// with its sub-steps, what a stroke paints and reports, the ghost's view of
// the swarm, and the same pixels at any thread count.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>
#include <vector>

#include "brush/particles/orbit_particles_brush.h"
#include "brush/particles/particle_ghost.h"
#include "spray_fixture.h"
#include "support/current_brush.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace {

struct GhostLog : Brush::IParticleGhost {
    void ShowParticles(Brush::ParticleGhostKind kind, unsigned count, const float* xy) override {
        kinds.push_back(kind);
        counts.push_back(count);
        last.assign(xy, xy + 2 * count);
    }
    void Clear(Brush::ParticleGhostKind kind) override { cleared.push_back(kind); }
    std::vector<Brush::ParticleGhostKind> kinds, cleared;
    std::vector<unsigned> counts;
    std::vector<float> last;
};

class OrbitBrushTest : public SprayTest {
protected:
    void SetUp() override {
        SprayTest::SetUp();
        Brush::brush_def_record& b = active_brush().bdef;
        b.dab_type = 36;
        b.radius = 8.0f;
        b.min_radius_fraction = 1.0f;
        b.opacity = 1.0f;
        b.particle_count = 15.0f / 255.0f; // 16 particles
        b.particle_global_noise = 0.0f;
        b.particle_local_noise = 0.0f;
        Brush::ParticleGhost::set(&ghost);
        // The noise at the finest scale draws from the registry's generator,
        // which is the tools' globals in the program.
        registry = &globals;
        Brush::glbCBrush = &registry;
    }
    void TearDown() override {
        Brush::ParticleGhost::set(nullptr);
        Brush::glbCBrush = nullptr;
        SprayTest::TearDown();
    }
    std::unique_ptr<Brush::OrbitParticlesBrush> Make(Brush::CBrushType type = 22) {
        auto* made = static_cast<Brush::OrbitParticlesBrush*>(Brush::OrbitParticlesBrush::Create(type, &globals));
        EXPECT_EQ(made->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
        return std::unique_ptr<Brush::OrbitParticlesBrush>(made);
    }
    // A stroke to the right along row 60, a sample every 3 pixels.
    static std::vector<SpraySample> Line(int samples, float y = 60.0f) {
        std::vector<SpraySample> s;
        for (int i = 0; i < samples; ++i) s.push_back({30.0f + 3.0f * float(i), y});
        return s;
    }
    GhostLog ghost;
    Brush::CBrushGlobals* registry = nullptr;
};

TEST_F(OrbitBrushTest, SetUpDerivesTheTimeStepAndAccelerationsFromTheVariant) {
    struct Case {
        float gravity, velocity, acceleration, count;
        float step, base, inc;
        unsigned n;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0.01f / 65536.0f, 1.0f, 0.0008f, 1},
        {0.5f, 0.5f, 0.5f, 0.1f, 0.51f / 65536.0f, 9.0f, 0.51f * 0.51f * 8.0f, 26},
        {1.0f, 1.0f, 1.0f, 1.0f, 1.01f / 65536.0f, 17.0f, 1.01f * 1.01f * 8.0f, 256},
        // Hostile values are held to the settings' range.
        {std::numeric_limits<float>::quiet_NaN(), -7.0f, 1e30f, 9.0f, 0.01f / 65536.0f, 1.0f,
         1.01f * 1.01f * 8.0f, 256},
    };
    for (const Case& c : cases) {
        Brush::brush_def_record& b = active_brush().bdef;
        b.particle_orbit_gravity = c.gravity;
        b.particle_orbit_velocity = c.velocity;
        b.particle_orbit_acceleration = c.acceleration;
        b.particle_count = c.count;
        auto brush = Make();
        EXPECT_FLOAT_EQ(brush->stepScale, c.step);
        EXPECT_FLOAT_EQ(brush->baseAcceleration, c.base);
        EXPECT_FLOAT_EQ(brush->accelerationStep, c.inc);
        ASSERT_NE(brush->swarm(), nullptr);
        ASSERT_EQ(brush->swarm()->count, c.n);
        const Brush::OrbitParticle* p = brush->swarm()->particles();
        EXPECT_FLOAT_EQ(p[c.n - 1].acceleration.value, c.base);
        EXPECT_FLOAT_EQ(p[0].acceleration.value, c.base + float(c.n - 1) * c.inc);
        EXPECT_EQ(brush->GetSpeckleCount(), c.n);
    }
}

TEST_F(OrbitBrushTest, SetUpKeepsTheSwarmWhileTheCountStays) {
    auto brush = Make();
    const Brush::OrbitParticles* before = brush->swarm();
    active_brush().bdef.particle_damping = 1.0f; // d = 0.01
    active_brush().bdef.particle_orbit_velocity = 1.0f;
    ASSERT_EQ(brush->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
    EXPECT_EQ(brush->swarm(), before) << "re-initialised in place";
    EXPECT_FLOAT_EQ(brush->swarm()->particles()[15].acceleration.value, 17.0f);
    EXPECT_NEAR(brush->swarm()->particles()[3].damping.damping, 0.01f, 1e-7f);
    active_brush().bdef.particle_count = 0.0f;
    ASSERT_EQ(brush->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
    EXPECT_EQ(brush->swarm()->count, 1u);
}

// Without noise, wind or flow map each sub-step pulls every particle toward
// the brush: a = (P - p) k A, v' = 0.99 (v + a), p' = p + G v'.
TEST_F(OrbitBrushTest, EachLaterSampleMovesTheSwarmTwiceTowardTheBrush) {
    Picture::canvas* c = Document(120, 160);
    auto brush = Make();
    const unsigned n = brush->swarm()->count;
    brush->SetUpStroke(g_engine_stroke(), c, c, nullptr);
    Brush::OwnedTrackingState first = State({50.0f, 60.0f}), second = State({80.0f, 60.0f});
    Brush::PaintVectorArgs args;
    brush->PaintVector(0, nullptr, &first, true, Brush::kBlendCover, false, nullptr, args);
    const std::vector<Brush::OrbitParticle> start(brush->swarm()->particles(), brush->swarm()->particles() + n);
    EXPECT_TRUE(tools.updates.empty()) << "the first point draws nothing";
    for (const Brush::OrbitParticle& p : start) ASSERT_EQ(p.position.x, 50.0f);
    brush->PaintVector(0, &first, &second, false, Brush::kBlendCover, false, nullptr, args);
    const float G = brush->stepScale;
    for (unsigned j = 0; j < n; ++j) {
        const Brush::OrbitParticle& was = start[j];
        const Brush::OrbitParticle& now = brush->swarm()->particles()[j];
        float px = was.position.x, vx = was.motion.x, py = was.position.y, vy = was.motion.y, last = px;
        for (int sub = 0; sub < 2; ++sub) {
            const float k = was.damping.damping, A = was.acceleration.value;
            vx = 0.99f * (vx + ((80.0f - px) * k + 0.0f) * A);
            vy = 0.99f * (vy + ((60.0f - py) * k + 0.0f) * A);
            last = px;
            px = px + G * vx;
            py = py + G * vy;
        }
        EXPECT_FLOAT_EQ(now.position.x, px) << j;
        EXPECT_FLOAT_EQ(now.position.y, py) << j;
        EXPECT_FLOAT_EQ(now.previous.x, last) << "previous is the first sub-step's end";
        EXPECT_FLOAT_EQ(now.motion.x, vx);
        EXPECT_GT(now.position.x, 50.0f) << "pulled toward the brush";
    }
    EXPECT_GT(brush->swarm()->particles()[0].position.x - 50.0f,
              brush->swarm()->particles()[n - 1].position.x - 50.0f)
        << "the first particle accelerates hardest";
    Utility::CRect end;
    brush->EndStroke(end);
}

TEST_F(OrbitBrushTest, ZeroGravityStillMovesTheSwarm) {
    active_brush().bdef.particle_orbit_gravity = 0.0f;
    Picture::canvas* c = Document(120, 160);
    auto brush = Make();
    Stroke(*brush, c, c, {{50, 60}, {90, 60}});
    EXPECT_NE(brush->swarm()->particles()[0].position.x, 50.0f);
}

TEST_F(OrbitBrushTest, AStrokePaintsAlongTheBrushInsideItsRedrawRequests) {
    Picture::canvas* c = Document(120, 200);
    auto brush = Make();
    const auto before = Pixels(c);
    Stroke(*brush, c, c, {{50, 60}});
    EXPECT_EQ(Pixels(c), before) << "a stroke of one sample draws nothing";
    EXPECT_TRUE(tools.updates.empty());
    Stroke(*brush, c, c, Line(40));
    const auto after = Pixels(c);
    int changed = 0;
    EXPECT_TRUE(ChangesInsideUpdates(before, after, c->width, changed));
    EXPECT_GT(changed, 20);
    EXPECT_EQ(tools.updates.size(), 39u) << "one redraw per later sample";
    // The swarm trails the brush along its row.
    for (size_t i = 0; i < after.size(); ++i) {
        if (after[i] == before[i]) continue;
        const float x = float(i % 200), y = float(i / 200);
        EXPECT_LE(std::abs(y - 60.0f), 12.0f) << x;
        EXPECT_GE(x, 25.0f);
        EXPECT_LE(x, 30.0f + 3.0f * 39.0f + 5.0f);
    }
    EXPECT_TRUE(ends.back().IsEmpty()) << "EndStroke empties the rectangle";
}

TEST_F(OrbitBrushTest, TheGhostSeesTheSwarmFromTheFirstPointUntilTheEnd) {
    Picture::canvas* c = Document(120, 160);
    auto brush = Make();
    Stroke(*brush, c, c, Line(5));
    ASSERT_FALSE(ghost.counts.empty());
    EXPECT_EQ(ghost.kinds.front(), Brush::ParticleGhostKind::Orbit);
    EXPECT_EQ(ghost.counts.front(), 16u);
    ASSERT_EQ(ghost.last.size(), 32u);
    EXPECT_EQ(ghost.last[0], brush->swarm()->particles()[0].position.x);
    EXPECT_EQ(ghost.last[31], brush->swarm()->particles()[15].position.y);
    ASSERT_EQ(ghost.cleared.size(), 1u);
    EXPECT_EQ(ghost.cleared[0], Brush::ParticleGhostKind::Orbit);
}

// The noise, the jitter and the colour variability draw from the stroke's
// seeded generators; the same stroke from the same seed paints the same
// pixels on one thread or on four, and a second stroke sees other noise.
TEST_F(OrbitBrushTest, TheSamePixelsAtAnyThreadCount) {
    Brush::brush_def_record& b = active_brush().bdef;
    b.particle_count = 1.0f;
    b.particle_global_noise = 0.6f;
    b.particle_local_noise = 0.8f;
    b.particle_weight_jitter = 0.5f;
    b.particle_damping_jitter = 0.5f;
    const int threads = omp_get_max_threads();
    auto paint = [&](int thread_count, float noise_scale) {
        omp_set_num_threads(thread_count);
        b.particle_local_noise_scale = noise_scale;
        Picture::canvas* c = Document(140, 200);
        globals.random->Reset(777);
        auto brush = Make();
        globals.random->Reset(4321);
        Stroke(*brush, c, c, Line(50, 70.0f));
        return Pixels(c);
    };
    for (float scale : {0.5f, 0.0f}) { // smooth noise, and random noise
        SCOPED_TRACE(scale);
        const auto one = paint(1, scale), four = paint(4, scale), again = paint(1, scale);
        EXPECT_EQ(one, four);
        EXPECT_EQ(one, again);
        int painted = 0;
        for (uint32_t p : one) painted += (p & 0x00FFFFFFu) != 0x00FFFFFFu;
        EXPECT_GT(painted, 50);
    }
    omp_set_num_threads(threads);
}

TEST_F(OrbitBrushTest, HostileSettingsAndPositionsPaintNoNaN) {
    Brush::brush_def_record& b = active_brush().bdef;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    b.radius = nan;
    b.particle_weight = 1e38f;
    b.particle_damping = -4.0f;
    b.particle_global_noise = nan;
    b.particle_local_noise = 1e30f;
    b.particle_flowmap = nan;
    b.opacity = 1e20f;
    Picture::canvas* c = Document(80, 80);
    auto brush = Make();
    Stroke(*brush, c, c, {{20, 20}, {40, 30}, {30000, -30000}, {-30000, 30000}, {50, 50}});
    for (unsigned j = 0; j < brush->swarm()->count; ++j) {
        ASSERT_TRUE(std::isfinite(brush->swarm()->particles()[j].position.x));
        ASSERT_TRUE(std::isfinite(brush->swarm()->particles()[j].motion.y));
    }
}

} // namespace

namespace {

// A script's speckle-count line changes the variant's count without a
// set-up; the next stroke's colour records follow the new count, and the
// swarm is rebuilt to match rather than running past them. A set-up in the
// middle of a stroke stops that stroke instead.
TEST_F(OrbitBrushTest, ACountChangedWithoutASetUpRebuildsTheSwarmAtTheStroke) {
    Picture::canvas* c = Document(100, 160);
    auto brush = Make();
    ASSERT_EQ(brush->swarm()->count, 16u);
    for (float count : {0.0f, 1.0f, 0.5f}) {
        active_brush().bdef.particle_count = count;
        Stroke(*brush, c, c, Line(6));
        EXPECT_EQ(brush->swarm()->count, unsigned(count * 255.0f + 1.0f));
    }
    const auto before = Pixels(c);
    brush->SetUpStroke(g_engine_stroke(), c, c, nullptr);
    Brush::OwnedTrackingState a = State({40, 40}), b = State({60, 40});
    Brush::PaintVectorArgs args;
    brush->PaintVector(0, nullptr, &a, true, Brush::kBlendCover, false, nullptr, args);
    active_brush().bdef.particle_count = 1.0f;
    ASSERT_EQ(brush->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
    brush->PaintVector(0, &a, &b, false, Brush::kBlendCover, false, nullptr, args);
    Utility::CRect end;
    brush->EndStroke(end);
    EXPECT_EQ(Pixels(c), before);
}

} // namespace

namespace {

// A variant file with out-of-range orbit values (a huge count, huge
// negative velocity and damping, a huge weight, a negative radius) read as the program reads
// it: the brush sets up and paints without NaN reaching its swarm.
TEST_F(OrbitBrushTest, AHostileVariantFileSetsUpAndPaintsFinitely) {
    std::ifstream in(orvella_test::test_data_path("brushdef/hostile_orbit_particles.xml"));
    ASSERT_TRUE(in.good());
    ASSERT_TRUE(active_brush().bdef.open_from_XML(in, L"hostile_orbit_particles.xml"));
    active_brush().bdef.dab_type = 36; // the line form of the same settings
    Picture::canvas* c = Document(100, 160);
    for (Brush::CBrushType type : {Brush::CBrushType(22), Brush::CBrushType(31)}) {
        std::unique_ptr<Brush::OrbitParticlesBrush> brush(
            static_cast<Brush::OrbitParticlesBrush*>(Brush::OrbitParticlesBrush::Create(type, &globals)));
        // The thick form may refuse the stamp a negative radius asks for; its
        // swarm is built all the same.
        const int result = brush->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
        if (type == 22) EXPECT_EQ(result, 0);
        ASSERT_EQ(brush->swarm()->count, 256u);
        EXPECT_TRUE(std::isfinite(brush->baseAcceleration));
        if (type == 22) Stroke(*brush, c, c, Line(8));
        for (unsigned j = 0; j < brush->swarm()->count; ++j) {
            const Brush::OrbitParticle& p = brush->swarm()->particles()[j];
            ASSERT_TRUE(std::isfinite(p.weight.weight) && std::isfinite(p.damping.damping));
            ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y));
        }
    }
}

} // namespace
