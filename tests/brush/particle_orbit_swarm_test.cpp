// The orbit swarm on its own: acceleration factors from the last particle to
// the first, weights spread by the profile (once across, or folded about the
// middle), jittered weights and damping from the generator, the collapse onto
// the brush at a stroke's first point and the box, radius and speckles the
// dynamic stamp reads.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "brush/engine/cbrush.h"
#include "brush/particles/orbit_particles.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// Each particle's acceleration is a0 + (count - 1 - index) * da, so the last one gets plain a0 and
// the first gets the most. With 5 particles, a0 = 17 and da = 8.1608, the first gets 17 + 4 *
// 8.1608 = 49.6432. A swarm of one is both first and last, so its da has no effect.
TEST(OrbitSwarm, AccelerationRisesFromTheLastParticleToTheFirst) {
    Brush::CBrushGlobals globals;
    struct Case {
        unsigned n;
        float a0, da;
    } cases[] = {{1, 9.0f, 4.0f}, {2, 1.0f, 0.5f}, {5, 17.0f, 8.1608f}, {256, 1.0f, 0.00008f}};
    for (const Case& c : cases) {
        Brush::OrbitParticles swarm(c.n, c.a0, c.da, 1.0f, 0.0f, 0.5f, 0.0f, 0, &globals);
        ASSERT_EQ(swarm.count, c.n);
        const Brush::OrbitParticle* p = swarm.particles();
        EXPECT_FLOAT_EQ(p[c.n - 1].acceleration.value, c.a0) << "the last particle gets a0";
        EXPECT_FLOAT_EQ(p[0].acceleration.value, c.a0 + float(c.n - 1) * c.da) << c.n;
        for (unsigned i = 1; i < c.n; ++i) ASSERT_GE(p[i - 1].acceleration.value, p[i].acceleration.value);
        // Get hands out the first particle as its base type, so the pointer is upcast before the
        // addresses are compared.
        EXPECT_EQ(static_cast<Brush::Particle*>(&swarm.particles()[0]), swarm.Get());
    }
}

// Profile 3 is linear (1 at the centre, 0 at the edge), so the weights show
// the spread directly; profile 7 is the same curve taken once across.
TEST(OrbitSwarm, ProfileSevenSpreadsOnceAndOthersFoldAboutTheMiddle) {
    Brush::CBrushGlobals globals;
    const unsigned n = 8;
    Brush::OrbitParticles folded(n, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 3, &globals);
    Brush::OrbitParticles once(n, 1.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 7, &globals);
    for (unsigned i = 0; i < n; ++i) {
        // u runs from 0 to 2 across the swarm and is folded at 1, which makes t the distance from
        // the centre. For 8 particles, index 0 has u = 0.125, t = 0.875 and weight 0.125; indices
        // 3 and 4 have u = 0.875 and 1.125 and share the weight 0.875.
        const float u = (float(i) + 0.5f) * 2.0f / float(n);
        const float t = 1.0f - (u > 1.0f ? 2.0f - u : u);
        EXPECT_FLOAT_EQ(folded.particles()[i].weight.weight, 1.0f - t) << i;
        EXPECT_FLOAT_EQ(folded.particles()[i].weight.weight, folded.particles()[n - 1 - i].weight.weight)
            << "mirrored about the middle";
        // Here the distance falls steadily from the first particle to the last: index 0 has v =
        // 0.9375 and weight 0.0625, index 7 has v = 0.0625 and weight 0.9375.
        const float v = 1.0f - (float(i) + 0.5f) / float(n);
        EXPECT_FLOAT_EQ(once.particles()[i].weight.weight, 1.0f - v) << i;
    }
    EXPECT_LT(once.particles()[0].weight.weight, once.particles()[n - 1].weight.weight) << "rises across";
}

TEST(OrbitSwarm, JitterDrawsFromTheGeneratorAndRepeatsWithItsSeed) {
    Brush::CBrushGlobals globals;
    globals.random->Reset(4242);
    Brush::OrbitParticles a(16, 2.0f, 1.0f, 0.8f, 0.5f, 0.6f, 0.5f, 0, &globals);
    // Building a swarm uses up draws from the shared generator, so the seed is set again;
    // otherwise b would continue where a stopped.
    globals.random->Reset(4242);
    Brush::OrbitParticles b(16, 2.0f, 1.0f, 0.8f, 0.5f, 0.6f, 0.5f, 0, &globals);
    bool varied = false;
    for (unsigned i = 0; i < 16; ++i) {
        const Brush::OrbitParticle &p = a.particles()[i], &q = b.particles()[i];
        EXPECT_EQ(p.weight.weight, q.weight.weight);
        EXPECT_EQ(p.damping.damping, q.damping.damping);
        // w - wj w r with r in [0, 1): between half and all of 0.8 (profile 0 is flat).
        EXPECT_GT(p.weight.weight, 0.4f - 1e-6f);
        EXPECT_LE(p.weight.weight, 0.8f);
        // Damping is jittered by the same rule as weight: 0.6 less up to half of itself. The small
        // margin allows for rounding near the lower end.
        EXPECT_GT(p.damping.damping, 0.3f - 1e-6f);
        EXPECT_LE(p.damping.damping, 0.6f);
        varied |= p.weight.weight != a.particles()[0].weight.weight;
    }
    EXPECT_TRUE(varied) << "each particle draws its own values";
    // Re-initialising keeps the swarm where it is.
    a.SetInitialPos(30.0f, 40.0f);
    a.particles()[3].Update(31.0f, 42.0f, 1.0f, 2.0f);
    // Init takes no count. The zero da and zero jitters give every particle exactly 5 and 0.25, so
    // exact comparison works below.
    a.Init(5.0f, 0.0f, 1.0f, 0.0f, 0.25f, 0.0f, 0, &globals);
    EXPECT_EQ(a.particles()[3].position.x, 31.0f);
    EXPECT_EQ(a.particles()[3].motion.y, 2.0f);
    EXPECT_EQ(a.particles()[3].acceleration.value, 5.0f);
    EXPECT_EQ(a.particles()[3].damping.damping, 0.25f);
}

TEST(OrbitSwarm, FirstPointCollapsesTheSwarmWithMotionAtThePosition) {
    Brush::CBrushGlobals globals;
    Brush::OrbitParticles swarm(4, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0, &globals);
    swarm.particles()[2].Update(5.0f, 6.0f, 7.0f, 8.0f);
    // This overwrites what Update gave particle 2, so no earlier position or motion survives into
    // a new stroke.
    swarm.SetInitialPos(120.5f, -3.25f);
    for (unsigned i = 0; i < 4; ++i) {
        const Brush::OrbitParticle& p = swarm.particles()[i];
        EXPECT_EQ(p.previous.x, 120.5f);
        EXPECT_EQ(p.position.y, -3.25f);
        EXPECT_EQ(p.motion.x, 120.5f) << "motion is the position, not zero";
        EXPECT_EQ(p.motion.y, -3.25f);
    }
    Brush::OrbitParticle& p = swarm.particles()[1];
    // Update first moves the current position into previous, then stores the new position and
    // motion.
    p.Update(121.0f, -2.0f, 0.5f, 0.25f);
    EXPECT_EQ(p.previous.x, 120.5f);
    EXPECT_EQ(p.position.x, 121.0f);
    EXPECT_EQ(p.motion.y, 0.25f);
}

TEST(OrbitSwarm, BoxRadiusAndSpecklesFollowTheStepParameter) {
    Brush::CBrushGlobals globals;
    Brush::OrbitParticles swarm(3, 1.0f, 1.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0, &globals);
    // Starting from the origin leaves previous at (0, 0) after the single Update each particle
    // gets, so the step parameter simply scales the positions.
    swarm.SetInitialPos(0.0f, 0.0f);
    swarm.particles()[0].Update(10.0f, 0.0f, 0, 0);
    swarm.particles()[1].Update(-10.0f, 4.0f, 0, 0);
    swarm.particles()[2].Update(2.0f, -6.0f, 0, 0);
    float x0, x1, y0, y1;
    swarm.GetRect(1.0f, x0, x1, y0, y1);
    EXPECT_EQ(x0, -10.0f);
    EXPECT_EQ(x1, 10.0f);
    EXPECT_EQ(y0, -6.0f);
    EXPECT_EQ(y1, 4.0f);
    float cx, cy, r;
    swarm.GetDynamicStampBoundingBoxCenter(1.0f, cx, cy);
    swarm.GetDynamicStampRadius(1.0f, r);
    EXPECT_EQ(cx, 0.0f);
    // The box centre is ((-10 + 10) / 2, (-6 + 4) / 2) = (0, -1), and the half-extents are 10 and
    // 5.
    EXPECT_EQ(cy, -1.0f);
    EXPECT_EQ(r, 10.0f) << "the larger half-extent";
    swarm.GetDynamicStampRadius(0.5f, r);
    EXPECT_EQ(r, 5.0f) << "half way from the collapsed point";
    swarm.GetDynamicStampRadius(0.0f, r);
    EXPECT_EQ(r, 0.0f);
    float x, y, o;
    swarm.GetSpecklePosAndOpacity(2, 0.5f, x, y, o);
    EXPECT_EQ(x, 1.0f);
    EXPECT_EQ(y, -3.0f);
    EXPECT_EQ(o, 1.0f);
    // With three particles the last valid index is 2. Only the opacity is checked here, since zero
    // opacity is what marks the speckle as absent.
    swarm.GetSpecklePosAndOpacity(3, 0.5f, x, y, o);
    EXPECT_EQ(o, 0.0f) << "an index past the end is nothing";
}

} // namespace
