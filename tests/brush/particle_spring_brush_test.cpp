// The spring particle brush's nets: the shape of the star, ring and wheel for
// their particle counts, the spring values the settings give, settling, the
// push of noise and wind, the anchor following the brush, the registration
// for its brush types, and hostile settings that must keep the net finite.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <memory>

#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/particles/spring_particles_brush.h"
#include "particle_fixture.h"
#include "support/current_brush.h"
#include "support/engine_reset.h"
#include "support/test_support.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

class SpringBrushTest : public ::testing::Test {
protected:
    void SetUp() override {
        orvella_test::ResetEngineAndBrush();
        active_brush().bdef.dab_type = 38;
        active_brush().bdef.radius = 20.0f;
        active_brush().bdef.particle_spring_min_length = 0.5f;
        active_brush().bdef.particle_global_noise = 0.0f;
        active_brush().bdef.particle_local_noise = 0.0f;
        globals.random->Reset(777);
        sample.pnt.x = 100 << 16;
        sample.pnt.y = 50 << 16;
        sample.pnt.pressure = 1 << 16;
    }
    void TearDown() override { orvella_test::ResetEngineAndBrush(); }

    // A brush of the variant as it stands, set up.
    std::unique_ptr<Brush::SpringParticlesBrush> Brush(int geometry, float count) {
        active_brush().bdef.particle_spring_geometry = int16_t(geometry);
        active_brush().bdef.particle_count = count;
        auto brush = std::make_unique<Brush::SpringParticlesBrush>(24, &globals);
        EXPECT_EQ(brush->SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
        return brush;
    }
    static size_t Shown(const Brush::VerletPhysics& net) { return net.springs.size(); }
    static size_t Bracing(const Brush::VerletPhysics& net) { return net.bracingSprings.size(); }

    Brush::CBrushGlobals globals;
    Brush::OwnedTrackingState sample;
};

TEST_F(SpringBrushTest, NetShapesFollowTheGeometryAndCount) {
    struct Case {
        int geometry;
        float count;
        size_t particles, shown, bracing;
    };
    const Case cases[] = {
        {0, 0.0f, 1, 0, 0},        // a star of the anchor alone
        {0, 1.0f, 64, 63, 0},      // 63 springs from the anchor
        {1, 0.0f, 3, 3, 0},        // the smallest ring: a triangle
        {1, 1.0f, 64, 64, 0},      // 63 links and the closing one
        {2, 0.0f, 4, 6, 0},        // three spokes, three rim springs, all shown
        {2, 1.0f, 64, 126, 1890},  // 63 spokes + 63 rim; 1953 - 63 chords unseen
        {3, 1.0f, 0, 0, 0},        // no such geometry: no net
        {-1, 0.5f, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "geometry " << c.geometry << " count " << c.count);
        auto brush = Brush(c.geometry, c.count);
        brush->InitPhysics(100.0f, 50.0f, &sample);
        EXPECT_EQ(brush->physics.particles.size(), c.particles);
        EXPECT_EQ(Shown(brush->physics), c.shown);
        EXPECT_EQ(Bracing(brush->physics), c.bracing);
        EXPECT_EQ(brush->GetSpeckleCount(), c.particles);
        if (c.particles > 0) {
            EXPECT_EQ(brush->physics.particles[0]->position.x, 100.0f) << "the anchor sits on the brush";
            EXPECT_EQ(brush->physics.particles[0]->position.y, 50.0f);
        }
    }
}

// The size expression is not live here: the nets keep their built lengths.
TEST_F(SpringBrushTest, SpringValuesComeFromTheSettings) {
    active_brush().bdef.particle_spring_stiffness = 0.5f;
    auto wheel = Brush(2, 0.0f);
    wheel->InitPhysics(100.0f, 50.0f, &sample);
    const Brush::VerletPhysics& net = wheel->physics;
    const float k = 0.001f + 0.099f * 0.25f;
    const float M = 10.0f; // 0.5 x radius 20
    EXPECT_FLOAT_EQ(net.particles[1]->position.x, 110.0f) << "the rim starts at angle 0";
    EXPECT_FLOAT_EQ(net.particles[1]->position.y, 50.0f);
    // Spoke, then the rim spring 1 -> 2, the spoke of 3, then 1 -> 3 and 2 -> 3.
    const Brush::Spring& spoke = *net.springs[0];
    EXPECT_FLOAT_EQ(spoke.baseStiffness, k);
    EXPECT_FLOAT_EQ(spoke.restLength, M);
    EXPECT_FLOAT_EQ(spoke.maxLength, 2.0f * M);
    const Brush::Spring& rim = *net.springs[2];
    EXPECT_EQ(rim.first, net.particles[1]);
    EXPECT_EQ(rim.second, net.particles[2]);
    EXPECT_FLOAT_EQ(rim.baseStiffness, k / 4.0f) << "rim springs are scaled by 1 / N";
    const float chord = M * std::sqrt(3.0f);
    EXPECT_NEAR(rim.restLength, chord, 1e-4f);
    EXPECT_NEAR(rim.minLength, chord / 4.0f, 1e-4f);
    EXPECT_NEAR(rim.maxLength, chord * 4.0f, 1e-4f);
    EXPECT_EQ(net.particles[2]->position.x, net.particles[2]->previous.x) << "not settled";

    auto ring = Brush(1, 0.05f); // 0.05 x 61 + 3 = 6 particles
    ring->InitPhysics(100.0f, 50.0f, &sample);
    ASSERT_EQ(ring->physics.particles.size(), 6u);
    for (const Brush::Spring* s : ring->physics.springs) {
        EXPECT_FLOAT_EQ(s->restLength, M / 3.0f);
        EXPECT_FLOAT_EQ(s->maxLength, 40.0f / 3.0f);
    }
    EXPECT_EQ(ring->physics.springs.back()->first, ring->physics.particles[0]) << "the ring closes on the anchor";
    EXPECT_EQ(ring->physics.springs.back()->second, ring->physics.particles[5]);

    // The star strews its particles on a circle of M around the anchor.
    auto star = Brush(0, 0.1f);
    star->InitPhysics(100.0f, 50.0f, &sample);
    for (size_t i = 1; i < star->physics.particles.size(); ++i) {
        const Brush::SpringParticle& p = *star->physics.particles[i];
        EXPECT_NEAR(std::hypot(p.position.x - 100.0f, p.position.y - 50.0f), M, 1e-3f);
    }
}

// A jittered size makes the size expression live: the net settles before
// the stroke. The ring's particles all start on the brush: coincident
// particles leave their springs inert, so only the noise's first push lets
// the springs spread them.
TEST_F(SpringBrushTest, LiveSizeSettlesTheNet) {
    active_brush().bdef.radius_jitter = 0.5f;
    auto spread = [&] {
        auto ring = Brush(1, 0.05f);
        ring->InitPhysics(100.0f, 50.0f, &sample);
        float d = 0.0f;
        for (const Brush::SpringParticle* p : ring->physics.particles)
            d = std::max(d, std::hypot(p->position.x - 100.0f, p->position.y - 50.0f));
        return d;
    };
    EXPECT_EQ(spread(), 0.0f) << "without noise the ring stays on the brush";
    active_brush().bdef.particle_local_noise = 0.5f;
    EXPECT_GT(spread(), 1.0f) << "pushed apart, the springs spread the ring";
    active_brush().bdef.radius_jitter = 0.0f;
    EXPECT_LT(spread(), 1.0f) << "not settled, the ring has moved only by the push";
}

// The same strokes with the same seed give the same net; later samples move
// the anchor onto the brush and drag the net after it.
TEST_F(SpringBrushTest, StepsAreRepeatableAndTheAnchorFollows) {
    active_brush().bdef.particle_global_noise = 0.4f;
    active_brush().bdef.particle_local_noise = 0.6f;
    active_brush().bdef.particle_wind_strength = 0.5f;
    auto run = [&] {
        globals.random->Reset(99);
        auto brush = Brush(2, 0.1f);
        brush->InitPhysics(100.0f, 50.0f, &sample);
        for (int step = 1; step <= 40; ++step) {
            const float x = 100.0f + 3.0f * float(step);
            brush->UpdateParticles(x, 50.0f, &sample);
            brush->UpdateSprings(&sample);
            brush->physics.Update();
            brush->physics.particles[0]->SetPosition(x - 3.0f, 50.0f, x, 50.0f);
        }
        std::vector<float> xy;
        for (const Brush::SpringParticle* p : brush->physics.particles) {
            xy.push_back(p->position.x);
            xy.push_back(p->position.y);
        }
        return xy;
    };
    const std::vector<float> a = run(), b = run();
    ASSERT_EQ(a, b);
    EXPECT_EQ(a[0], 220.0f) << "the anchor is on the brush";
    float meanX = 0.0f;
    for (size_t i = 2; i < a.size(); i += 2) meanX += a[i];
    meanX /= float(a.size() / 2 - 1);
    EXPECT_GT(meanX, 150.0f) << "the net was dragged along";
    EXPECT_LT(meanX, 220.0f) << "and trails behind the brush";
}

TEST_F(SpringBrushTest, HostileSettingsKeepTheNetFinite) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case {
        const char* what;
        float BrushDef::BrushDefinition::*field;
        float value;
    };
    const Case cases[] = {
        {"radius", &BrushDef::BrushDefinition::radius, 1e30f},
        {"NaN radius", &BrushDef::BrushDefinition::radius, nan},
        {"min length", &BrushDef::BrushDefinition::particle_spring_min_length, inf},
        {"stiffness", &BrushDef::BrushDefinition::particle_spring_stiffness, 1e20f},
        {"NaN stiffness", &BrushDef::BrushDefinition::particle_spring_stiffness, nan},
        {"stiffness jitter", &BrushDef::BrushDefinition::particle_spring_stiffness_jitter, -50.0f},
        {"length jitter", &BrushDef::BrushDefinition::particle_spring_length_jitter, 1e9f},
        {"damping", &BrushDef::BrushDefinition::particle_damping, -30.0f},
        {"damping jitter", &BrushDef::BrushDefinition::particle_damping_jitter, nan},
        {"global noise", &BrushDef::BrushDefinition::particle_global_noise, 1e30f},
        {"local noise", &BrushDef::BrushDefinition::particle_local_noise, nan},
        {"wind", &BrushDef::BrushDefinition::particle_wind_strength, inf},
        {"min radius fraction", &BrushDef::BrushDefinition::min_radius_fraction, nan},
    };
    for (int geometry = 0; geometry <= 2; ++geometry)
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.what << " geometry " << geometry);
            active_brush().bdef = BrushDef::BrushDefinition{};
            active_brush().bdef.dab_type = 38;
            active_brush().bdef.radius_jitter = 0.5f; // settle the net too
            active_brush().bdef.*c.field = c.value;
            auto brush = Brush(geometry, 0.3f);
            brush->InitPhysics(100.0f, 50.0f, &sample);
            for (int step = 0; step < 200; ++step) {
                brush->UpdateParticles(100.0f + float(step), 50.0f, &sample);
                brush->UpdateSprings(&sample);
                brush->physics.Update();
            }
            for (const Brush::SpringParticle* p : brush->physics.particles)
                ASSERT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y) &&
                            std::isfinite(p->previous.x) && std::isfinite(p->previous.y));
            float r = 0.0f, cx = 0.0f, cy = 0.0f;
            brush->GetDynamicStampRadius(1.0f, r);
            brush->GetDynamicStampBoundingBoxCenter(1.0f, cx, cy);
            EXPECT_TRUE(std::isfinite(r) && std::isfinite(cx) && std::isfinite(cy));
        }
}

// A variant file of out-of-range spring settings (a seed of the variant
// fuzz target) reads, and every net built from it stays finite.
TEST_F(SpringBrushTest, HostileVariantFileKeepsEveryNetFinite) {
    std::ifstream in(orvella_test::test_data_path("brushdef") + "/spring_hostile.xml", std::ios::binary);
    ASSERT_TRUE(in);
    BrushDef::BrushDefinition d;
    ASSERT_TRUE(d.open_from_XML(in, L"spring_hostile.xml")) << d.last_error;
    for (int geometry = 0; geometry <= 2; ++geometry) {
        SCOPED_TRACE(geometry);
        active_brush().bdef = d;
        auto brush = Brush(geometry, d.particle_count);
        EXPECT_LE(brush->GetParticleCount(), 64u);
        brush->InitPhysics(100.0f, 50.0f, &sample);
        for (int step = 0; step < 100; ++step) {
            brush->UpdateParticles(100.0f + float(step), 50.0f, &sample);
            brush->UpdateSprings(&sample);
            brush->physics.Update();
        }
        for (const Brush::SpringParticle* p : brush->physics.particles)
            ASSERT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y));
    }
}

// The engine's registry makes the spring brush for the four spring brush
// types once the particle media have started.
TEST_F(SpringBrushTest, RegisteredForItsFourBrushTypes) {
    Brush::register_spring_particles_brush(Brush::ActiveBrushOwner::get().engine());
    for (Brush::CBrushType t : {24, 27, 30, 33}) {
        Brush::CBrushFactory f = brush_factory(Brush::ActiveBrushOwner::get().engine(), t);
        ASSERT_NE(f, nullptr) << int(t);
        std::unique_ptr<Brush::CBrush> made(f(t, &globals));
        EXPECT_NE(dynamic_cast<Brush::SpringParticlesBrush*>(made.get()), nullptr) << int(t);
    }
}

// ---- drawing on a picture

class SpringDrawTest : public particle_test::ParticleDrawTest {
protected:
    void SetUp() override {
        ParticleDrawTest::SetUp();
        Brush::brush_def_record& b = active_brush().bdef;
        b.dab_type = 38;
        b.radius = 20.0f;
        b.opacity = 1.0f;
        b.resat = 1.0f;
        b.particle_spring_min_length = 0.5f; // the net's lengths start at 10 pixels
        b.particle_global_noise = 0.0f;
        b.particle_local_noise = 0.0f;
        SetColour(0x00000000u);
    }
    // `count` samples from (x, y) to (x1, y) with a fresh brush of the
    // geometry; the pixels painted.
    std::vector<uint32_t> Stroke(int geometry, float particleCount, float x, float y, int count, float x1) {
        active_brush().bdef.particle_spring_geometry = int16_t(geometry);
        active_brush().bdef.particle_count = particleCount;
        Brush::SpringParticlesBrush brush(24, &globals);
        EXPECT_EQ(brush.SetUp(Brush::ActiveBrushOwner::get().engine(), active_brush()), 0);
        Picture::canvas* c = Document(100, 100);
        Picture::main_drawing_buffer = c;
        brush.SetUpStroke(g_engine_stroke(), c, c, nullptr);
        Brush::OwnedTrackingState prev, cur;
        for (int i = 0; i < count; ++i) {
            cur.pnt.x = int32_t((x + (x1 - x) * float(i) / float(count - 1)) * 65536.0f);
            cur.pnt.y = int32_t(y * 65536.0f);
            cur.pnt.pressure = 0x10000;
            cur.pnt.time = i;
            Brush::PaintVectorArgs args;
            brush.PaintVector(0, i ? &prev : nullptr, &cur, i == 0, Brush::kBlendCover, false,
                              nullptr, args);
            prev = cur;
        }
        Utility::CRect end;
        brush.EndStroke(end);
        std::vector<uint32_t> img(100 * 100);
        for (int row = 0; row < 100; ++row)
            EXPECT_TRUE(tile_store::get_row(c->pixel_db.get(), row, 0, 100, img.data() + size_t(row) * 100));
        return img;
    }
    std::vector<uint32_t> RestingStroke(int geometry, float particleCount, float x, float y, int count) {
        return Stroke(geometry, particleCount, x, y, count, x);
    }
    static bool Painted(const std::vector<uint32_t>& img, int x, int y) {
        return (img[size_t(y) * 100 + size_t(x)] & 0x00FFFFFFu) != 0x00FFFFFFu;
    }
    static int PaintedNear(const std::vector<uint32_t>& img, int x, int y, int r) {
        int n = 0;
        for (int v = y - r; v <= y + r; ++v)
            for (int h = x - r; h <= x + r; ++h) n += Painted(img, h, v);
        return n;
    }

};

// A net at rest draws where its particles sit: the wheel's rim and its links
// but never its anchor; the star's anchor draws its trail and is an end of
// two links; an anchor alone draws its trail and no link.
TEST_F(SpringDrawTest, WhatEachGeometryDrawsAtRest) {
    const std::vector<uint32_t> wheel = RestingStroke(2, 0.0f, 50.0f, 50.0f, 6);
    EXPECT_EQ(PaintedNear(wheel, 50, 50, 2), 0) << "the wheel's anchor is not drawn";
    EXPECT_GT(PaintedNear(wheel, 60, 50, 1), 0) << "its first rim particle, 10 pixels right";
    EXPECT_GT(PaintedNear(wheel, 55, 54, 2) + PaintedNear(wheel, 45, 50, 2), 0) << "the rim's links";

    const std::vector<uint32_t> star = RestingStroke(0, 0.1f, 50.0f, 50.0f, 6);
    EXPECT_GT(PaintedNear(star, 50, 50, 1), 0) << "the star's anchor and its links";

    // An anchor alone dragged from x 20 to 80 along row 50.
    const std::vector<uint32_t> alone = Stroke(0, 0.0f, 20.0f, 50.0f, 13, 80.0f);
    int off = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) off += Painted(alone, x, y) && (std::abs(y - 50) > 3 || x < 16 || x > 84);
    EXPECT_EQ(off, 0) << "an anchor alone has no link";
    for (int x = 30; x <= 70; x += 10) EXPECT_GT(PaintedNear(alone, x, 50, 1), 0) << "its trail " << x;

    const std::vector<uint32_t> none = RestingStroke(3, 1.0f, 50.0f, 50.0f, 6);
    int any = 0;
    for (uint32_t p : none) any += (p & 0x00FFFFFFu) != 0x00FFFFFFu;
    EXPECT_EQ(any, 0) << "an unknown geometry has no net and paints nothing";
}

} // namespace
