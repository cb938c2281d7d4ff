// The flow particles and the flow particle brush: the particle set's
// emission and stamp queries, the emission schedule and the flow field, and
// real strokes on a picture that paint along the stroke, report their
// particles to the ghost, survive hostile settings and paint the same
// pixels for one seed whatever the thread count.
#include <cmath>
#include <memory>
#include <vector>

#include <omp.h>

#include "bristle_fixture.h"
#include "brush/engine/brush_host.h"
#include "brush/media/aa_line.h"
#include "brush/particles/flow_particles_brush.h"
#include "particle_fixture.h"
#include "picture/tile_store.h"
#include "support/current_brush.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;

namespace bristle_testing {

namespace {

class FlowTest : public BristleTest {
protected:
    void SetUp() override {
        BristleTest::SetUp();
        Brush::brush_def_record& b = active_brush().bdef;
        b.dab_type = 37;
        b.radius = 10.0f;
        b.particle_count = 0.25f; // 129 particles: moved on several threads
        b.particle_global_noise_scale = 0.5f;
        b.particle_local_noise_scale = 0.5f;
        Brush::BrushHost::set(&host);
        // Noise at the coarsest scale draws from the registry's generator,
        // which the program reseeds per stroke: here the fixture's.
        saved_globals = Brush::pfBrushGlobals;
        saved_registry = Brush::glbCBrush;
        Brush::pfBrushGlobals = &globals;
        Brush::glbCBrush = &Brush::pfBrushGlobals;
    }
    void TearDown() override {
        Brush::pfBrushGlobals = saved_globals;
        Brush::glbCBrush = saved_registry;
        Brush::BrushHost::set(nullptr);
        Picture::main_drawing_buffer = nullptr;
        BristleTest::TearDown();
    }
    // A document the lines paint into, as the program's drawing buffer.
    Picture::canvas* Doc(int height, int width, unsigned fill = 0x00FFFFFFu) {
        Picture::canvas* c = Document(height, width, fill);
        Picture::main_drawing_buffer = c;
        return c;
    }
    std::unique_ptr<Brush::FlowParticlesBrush> Make(Brush::CBrushType type = 23) {
        std::unique_ptr<Brush::FlowParticlesBrush> brush(static_cast<Brush::FlowParticlesBrush*>(
            Brush::FlowParticlesBrush::Create(type, &globals)));
        EXPECT_NE(brush, nullptr);
        if (brush)
            EXPECT_EQ(brush->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
        return brush;
    }
    // One sample at (x, y) pixels.
    static void At(Brush::OwnedTrackingState& s, float x, float y, int time) {
        s.pnt.x = int32_t(x * 65536);
        s.pnt.y = int32_t(y * 65536);
        s.pnt.pressure = 0x10000;
        s.pnt.time = time;
    }
    // Plays `count` samples of a stroke at a resting pen at (x, y), without
    // ending it.
    static void Hold(Brush::FlowParticlesBrush& brush, Picture::canvas* target, float x, float y, int count) {
        brush.SetUpStroke(g_engine_stroke(), target, target, nullptr);
        Brush::OwnedTrackingState prev, cur;
        for (int i = 0; i < count; ++i) {
            At(cur, x, y, i);
            Brush::PaintVectorArgs args;
            brush.PaintVector(0, i ? &prev : nullptr, &cur, i == 0, Brush::kBlendCover, false,
                              nullptr, args);
            prev = cur;
        }
    }
    // A stroke of `count` samples from (x0, y0) to (x1, y1) on a document.
    static void Drag(Brush::FlowParticlesBrush& brush, Picture::canvas* target, float x0, float y0, float x1, float y1, int count) {
        particle_test::StrokeAlong(brush, target, target, x0, y0, x1, y1, count);
    }
    // Strokes here save nothing for undo.
    struct Host : Brush::IBrushHost {
        bool main_drawing_undo() override { return false; }
    } host;
    Brush::CBrushGlobals* saved_globals = nullptr;
    Brush::CBrushGlobals** saved_registry = nullptr;
};

// Records what the brush reports to the ghost.
struct GhostProbe : Brush::IParticleGhost {
    void ShowParticles(Brush::ParticleGhostKind kind, unsigned count, const float* xy) override {
        shown.push_back(int(kind));
        last.assign(xy, xy + 2 * count);
    }
    void Clear(Brush::ParticleGhostKind kind) override { cleared.push_back(int(kind)); }
    std::vector<int> shown, cleared;
    std::vector<float> last;
};

} // namespace

TEST(FlowParticles, EmitUpdateAndStampBox) {
    Brush::FlowParticles set(3);
    EXPECT_EQ(set.count, 3u);
    EXPECT_EQ(set.emitted, 0u);
    // With nothing emitted the stamp is empty: centre (0, 0) and radius 0,
    // not the infinite negative half-width of the inverted box.
    float cx = 1, cy = 1, r = 1;
    set.GetDynamicStampBoundingBoxCenter(0.5f, 16, cx, cy);
    set.GetDynamicStampRadius(0.5f, 16, r);
    EXPECT_EQ(cx, 0.0f);
    EXPECT_EQ(cy, 0.0f);
    EXPECT_EQ(r, 0.0f);

    set.Emit(0, 10, 20, 1, 0, 0.5f, 0.9f);
    set.Emit(1, 30, 40, 0, 1, 1.0f, 1.0f);
    EXPECT_EQ(set.emitted, 2u);
    Brush::FlowParticle& p = set.Get()[0];
    EXPECT_EQ(p.age.age, 0u);
    EXPECT_EQ(p.previous.x, 10.0f);
    EXPECT_EQ(p.position.y, 20.0f);
    EXPECT_EQ(p.weight.weight, 0.5f);
    // A move keeps the old place as `previous`; age 0 puts both ends there.
    p.Update(1, 14, 20, 1, 0, 0.5f, 0.9f, 0.25f);
    EXPECT_EQ(p.previous.x, 10.0f);
    EXPECT_EQ(p.position.x, 14.0f);
    EXPECT_EQ(p.opacity, 0.25f);
    set.Get()[1].Update(0, 50, 60, 0, 1, 1, 1, 0);
    EXPECT_EQ(set.Get()[1].previous.x, 50.0f);

    // Halfway through the step particle 0 is at (12, 20), particle 1 at (50, 60).
    float box[4];
    set.GetRect(0.5f, 16, box);
    EXPECT_EQ(box[0], 12.0f);
    EXPECT_EQ(box[1], 50.0f);
    EXPECT_EQ(box[2], 20.0f);
    EXPECT_EQ(box[3], 60.0f);
    set.GetDynamicStampBoundingBoxCenter(0.5f, 16, cx, cy);
    set.GetDynamicStampRadius(0.5f, 16, r);
    EXPECT_EQ(cx, 31.0f);
    EXPECT_EQ(cy, 40.0f);
    EXPECT_EQ(r, 20.0f);
    // Particles older than maxAge are left out.
    set.Get()[1].age.age = 17;
    set.GetRect(1.0f, 16, box);
    EXPECT_EQ(box[1], 14.0f);
    float x, y, o;
    set.GetSpecklePosAndOpacity(0, 0.0f, x, y, o);
    EXPECT_EQ(x, 10.0f);
    EXPECT_EQ(o, 1.0f);
    set.GetSpecklePosAndOpacity(7, 0.0f, x, y, o);
    EXPECT_EQ(o, 0.0f) << "an index past the set is no speckle";
    set.Reset();
    EXPECT_EQ(set.emitted, 0u);
}

TEST_F(FlowTest, CreateServesTheFourFlowTypes) {
    for (int k = 0; k < Brush::kBrushTypeCount; ++k) {
        std::unique_ptr<Brush::CBrush> b(
            Brush::FlowParticlesBrush::Create(Brush::CBrushType(k), &globals));
        EXPECT_EQ(b != nullptr, k == 23 || k == 26 || k == 29 || k == 32) << "type " << k;
    }
}

TEST_F(FlowTest, SetUpSizesTheSetAndTheEmissionRate) {
    struct Case {
        float q;
        unsigned count, perStep;
    };
    const Case cases[] = {{0.0f, 1, 1}, {15.0f / 512, 16, 1}, {16.0f / 512, 17, 1}, {31.0f / 512, 32, 2},
                          {1.0f, 513, 32}, {-3.0f, 1, 1}, {NAN, 1, 1}, {50.0f, 513, 32}};
    active_brush().bdef.radius = 16.0f;
    auto brush = Make();
    for (const Case& c : cases) {
        active_brush().bdef.particle_count = c.q;
        ASSERT_EQ(brush->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
        ASSERT_NE(brush->flowParticles, nullptr);
        EXPECT_EQ(brush->flowParticles->count, c.count) << c.q;
        EXPECT_EQ(brush->emitPerStep, c.perStep) << c.q;
        EXPECT_EQ(brush->maxAge, 16u);
        EXPECT_EQ(brush->stepLength, 20.0f);
    }
    // The same count keeps the set.
    Brush::FlowParticles* kept = brush->flowParticles;
    brush->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush());
    EXPECT_EQ(brush->flowParticles, kept);
    // A count changed since the set-up (a script line) reaches the next
    // stroke, with as many particles as colour records.
    active_brush().bdef.particle_count = 0.5f;
    Picture::canvas* c = Doc(32, 32);
    brush->SetUpStroke(g_engine_stroke(), c, c, nullptr);
    EXPECT_EQ(brush->flowParticles->count, 257u);
    EXPECT_EQ(brush->particleCount, 257u);
    EXPECT_EQ(brush->emitPerStep, 16u);
    Utility::CRect end;
    brush->EndStroke(end);
}

TEST_F(FlowTest, EmissionScheduleAndReEmission) {
    Picture::canvas* c = Doc(64, 64);
    {
        // 513 particles: 32 a sample, all live after 17 samples.
        active_brush().bdef.particle_count = 1.0f;
        auto brush = Make();
        Hold(*brush, c, 32, 32, 16);
        EXPECT_EQ(brush->flowParticles->emitted, 512u);
        Hold(*brush, c, 32, 32, 1);
        EXPECT_EQ(brush->flowParticles->emitted, 32u) << "a new stroke starts with none";
        Utility::CRect end;
        brush->EndStroke(end);
    }
    // One particle, emitted exactly at the pen without jitter, lives 16
    // drawn steps and is emitted again at the pen on the 17th.
    active_brush().bdef.particle_count = 0.0f;
    active_brush().bdef.particle_emission_jitter = 0.0f;
    auto brush = Make();
    brush->SetUpStroke(g_engine_stroke(), c, c, nullptr);
    Brush::OwnedTrackingState prev, cur;
    for (int i = 0; i < 40; ++i) {
        At(cur, 20.0f + i, 30.0f, i);
        Brush::PaintVectorArgs args;
        brush->PaintVector(0, i ? &prev : nullptr, &cur, i == 0, Brush::kBlendCover, false, nullptr,
                           args);
        prev = cur;
        const Brush::FlowParticle& p = brush->flowParticles->Get()[0];
        ASSERT_EQ(brush->flowParticles->emitted, 1u);
        // Steps 0..16 age it 1..17; step 16 emits it again (age 0).
        const unsigned age = unsigned(i % 17 == 16 ? 0 : i % 17 + 1);
        EXPECT_EQ(p.age.age, age) << "step " << i;
        if (i == 0 || age == 0) {
            EXPECT_EQ(i == 0 ? p.previous.x : p.position.x, 20.0f + i) << "at the pen, step " << i;
            EXPECT_EQ(i == 0 ? p.previous.y : p.position.y, 30.0f);
        }
    }
    Utility::CRect end;
    brush->EndStroke(end);
}

TEST_F(FlowTest, FlowFieldWithWindAndFloors) {
    Brush::brush_def_record& b = active_brush().bdef;
    b.particle_global_noise = 0.0f;
    b.particle_local_noise = 0.0f;
    Brush::OwnedTrackingState s;
    At(s, 40, 40, 0);
    {
        // Only the two noise floors: D = 0.01, and an older particle keeps
        // all but 0.01^4 of its direction.
        auto brush = Make();
        float nx, ny, g, level;
        brush->GetFlowData(40, 40, 0.6f, -0.8f, nx, ny, 3, 5, &s, g, level);
        EXPECT_NEAR(nx, 0.6f, 1e-6f);
        EXPECT_NEAR(ny, -0.8f, 1e-6f);
        EXPECT_EQ(g, 0.0f);
        EXPECT_EQ(level, 1.0f);
        // A new particle takes the flow whole: half the sum of the noise
        // vectors, each at most the floor 0.005.
        brush->GetFlowData(40, 40, 0.6f, -0.8f, nx, ny, 0, 5, &s, g, level);
        EXPECT_LE(std::fabs(nx), 1.0f);
        EXPECT_LE(std::fabs(ny), 1.0f);
    }
    // Full wind along x: D = 1.01, the direction is the wind's, whatever the
    // particle's age and previous direction.
    b.particle_wind_strength = 1.0f;
    b.particle_wind_direction = 0.0f;
    auto brush = Make();
    for (unsigned age : {0u, 5u}) {
        float nx, ny, g, level;
        brush->GetFlowData(40, 40, 0.0f, 1.0f, nx, ny, age, 2, &s, g, level);
        EXPECT_NEAR(nx, 1.0f / 1.01f, 0.011f) << age;
        EXPECT_NEAR(ny, 0.0f, 0.011f) << age;
    }
}

TEST_F(FlowTest, StrokePaintsAlongItAndReportsTheParticles) {
    GhostProbe ghost;
    Brush::ParticleGhost::set(&ghost);
    Picture::canvas* c = Doc(80, 120, 0x00FFFFFFu);
    active_brush().bdef.particle_weight = 1.0f;
    auto brush = Make();
    const Image before = ReadAll(c);
    Drag(*brush, c, 20, 40, 100, 40, 30);
    const Image after = ReadAll(c);
    int changed = 0, near = 0;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x) {
            const size_t i = size_t(y) * 120 + size_t(x);
            if (before[i] == after[i]) continue;
            ++changed;
            near += std::abs(y - 40) < 20 && x > 10 && x < 110;
        }
    EXPECT_GT(changed, 100) << "the particles painted";
    // The band of 40 by 100 pixels along the stroke is painted far more
    // densely than the rest of the picture, which the particles drift into.
    const double band = double(near) / 4000.0, rest = double(changed - near) / (9600.0 - 4000.0);
    EXPECT_GT(band, 0.5);
    EXPECT_GT(band, 1.5 * rest);
    ASSERT_FALSE(ghost.shown.empty());
    EXPECT_EQ(ghost.shown.back(), int(Brush::ParticleGhostKind::Flow));
    EXPECT_EQ(ghost.last.size(), 2u * 129u) << "every live particle";
    EXPECT_EQ(ghost.cleared, std::vector<int>{int(Brush::ParticleGhostKind::Flow)});
    Brush::ParticleGhost::set(nullptr);
}

TEST_F(FlowTest, HostileSettingsKeepParticlesFinite) {
    Brush::brush_def_record& b = active_brush().bdef;
    const float bad[] = {NAN, INFINITY, -INFINITY, 1e30f, -1e30f};
    for (float v : bad) {
        b.particle_count = v;
        b.particle_weight = v;
        b.particle_weight_jitter = v;
        b.particle_damping = v;
        b.particle_damping_jitter = v;
        b.particle_global_noise = v;
        b.particle_local_noise = v;
        b.particle_wind_strength = v;
        b.particle_wind_direction = v;
        b.particle_flowmap = v;
        b.particle_emission_jitter = v;
        b.particle_emission_lum_sketch = v;
        b.particle_emission_grad_sketch = v;
        b.particle_global_noise_scale = v;
        b.particle_local_noise_scale = v;
        b.min_radius_fraction = v;
        b.opacity = v;
        b.grain = v;
        Picture::canvas* c = Doc(40, 40);
        auto brush = Make();
        Drag(*brush, c, 5, 5, 35, 30, 20);
        const Brush::FlowParticles& set = *brush->flowParticles;
        for (unsigned i = 0; i < set.emitted; ++i) {
            const Brush::FlowParticle& p = set.Get()[i];
            ASSERT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y)) << v;
            ASSERT_TRUE(std::isfinite(p.velocity.x) && std::isfinite(p.velocity.y)) << v;
            ASSERT_TRUE(std::isfinite(p.opacity)) << v;
        }
        float r = -1;
        brush->GetDynamicStampRadius(0.5f, r);
        EXPECT_TRUE(std::isfinite(r)) << v;
    }
}

// Particles moved and emitted again on several threads, with noise at a
// fine scale (pure, on the threads) and at the coarsest (random, on the
// stroke's thread); long enough that every particle is emitted again.
TEST_F(FlowTest, SameSeedSamePixelsForAnyThreadCount) {
    const int threads = omp_get_max_threads();
    for (float scale : {0.5f, 0.0f}) {
        active_brush().bdef.particle_global_noise_scale = scale;
        active_brush().bdef.particle_local_noise_scale = scale;
        active_brush().bdef.particle_global_noise = 0.6f;
        active_brush().bdef.particle_damping_jitter = 0.5f;
        active_brush().bdef.particle_weight_jitter = 0.5f;
        active_brush().bdef.resat = 0.5f;
        Image first;
        for (int n : {1, 4, 1}) {
            omp_set_num_threads(n);
            Picture::canvas* c = Doc(80, 120, 0x00406080u);
            Seed(99);
            auto brush = Make();
            Drag(*brush, c, 15, 15, 100, 60, 40);
            const Image img = ReadAll(c);
            if (first.empty())
                first = img;
            else
                EXPECT_TRUE(img == first) << n << " threads, noise scale " << scale;
        }
        // Another seed paints another picture.
        Picture::canvas* c = Doc(80, 120, 0x00406080u);
        Seed(100);
        auto brush = Make();
        Drag(*brush, c, 15, 15, 100, 60, 40);
        EXPECT_FALSE(ReadAll(c) == first) << scale;
    }
    omp_set_num_threads(threads);
}

} // namespace bristle_testing
