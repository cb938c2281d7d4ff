// The spring net: Verlet steps, spring relaxation with and without a length
// window, the stabilising passes, stiffness and length scaling, the dynamic
// stamp queries, and hostile values that must not take the net to NaN.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>

#include "brush/particles/verlet_springs.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace {

// Position, velocity, damping and weight are the constructor's arguments in that order. The
// velocity given here is a standing push: the second step adds it again in full, on top of the
// damped momentum, which is the last move.
TEST(VerletSprings, ParticleStepsMoveByVelocityThenMomentum) {
    Brush::SpringParticle p(10.0f, 20.0f, 1.0f, -2.0f, 0.5f, 3.0f);
    EXPECT_EQ(p.weight.weight, 3.0f);
    p.Update(); // no momentum yet: the push only
    EXPECT_FLOAT_EQ(p.position.x, 11.0f);
    EXPECT_FLOAT_EQ(p.position.y, 18.0f);
    EXPECT_FLOAT_EQ(p.previous.x, 10.0f);
    p.Update(); // momentum (1, -2) x 0.5 plus the push
    EXPECT_FLOAT_EQ(p.position.x, 12.5f);
    EXPECT_FLOAT_EQ(p.position.y, 15.0f);

    Brush::SpringParticle q(0.0f, 0.0f, 0.0f, 0.0f, 0.5f, 1.0f);
    // Velocity added later behaves as momentum and goes through the damping, unlike the
    // constructor's push. A caller who adds 4 to a particle damped by 0.5 gets a move of 2.
    q.AddVelocity(4.0f, 2.0f);
    q.Update();
    EXPECT_FLOAT_EQ(q.position.x, 2.0f); // (4, 2) x the damping
    EXPECT_FLOAT_EQ(q.position.y, 1.0f);

    Brush::SpringParticle s(0.0f, 0.0f, 0.0f, 0.0f, 0.1f, 1.0f);
    // The previous position comes first, the current one second. This leaves the particle at 0
    // with a momentum of 1 to the right, so the next step shows the damping factor directly.
    s.SetPosition(-1.0f, 0.0f, 0.0f, 0.0f);
    s.Stabilize(); // damping 0.9, not the particle's 0.1
    EXPECT_FLOAT_EQ(s.position.x, 0.9f);
}

// The springs here share one pair of particles, so each block starts from where the last one left
// them. The spring at rest must move nothing, or the figures of the next one would not start from
// a length of 10.
TEST(VerletSprings, SpringRelaxesTowardRestLength) {
    Brush::SpringParticle a(0.0f, 0.0f, 0, 0, 1, 1), b(10.0f, 0.0f, 0, 0, 1, 1);
    // Without a rest length the spring takes the distance between its particles when it is built,
    // here 10.
    Brush::Spring atRest(&a, &b, 0.1f);
    EXPECT_FLOAT_EQ(atRest.restLength, 10.0f);
    EXPECT_FLOAT_EQ(atRest.length, 10.0f);
    EXPECT_FALSE(atRest.limits);
    atRest.Update();
    EXPECT_FLOAT_EQ(a.position.x, 0.0f);
    EXPECT_FLOAT_EQ(b.position.x, 10.0f);

    Brush::Spring s(&a, &b, 0.1f, 6.0f);
    s.Update(); // f = (10 - 6) / 10 x 0.1; each end moves 0.4 inward
    EXPECT_FLOAT_EQ(a.position.x, 0.4f);
    EXPECT_FLOAT_EQ(b.position.x, 9.6f);
    // The length and dx are those measured before the ends moved; the particles are already 9.2
    // apart.
    EXPECT_FLOAT_EQ(s.length, 10.0f);
    EXPECT_FLOAT_EQ(s.dx, 10.0f);

    // Without a window the current stiffness is used, whatever the scaling.
    s.UpdateStiffness(0.0f);
    // The scaled stiffness is now 0, but the spring still pulls with 0.1: the excess is 9.2 - 6 =
    // 3.2, so the end moves 0.32 to about 0.72. Had the scaled value been used, it would have
    // stayed at 0.4.
    s.Update();
    EXPECT_LT(a.position.x, 0.8f);
    EXPECT_GT(a.position.x, 0.4f);

    // Two particles on one spot give a length of 0, which has no direction and cannot be divided
    // by. The spring must leave both where they are, although its rest length is 3.
    Brush::SpringParticle c(5.0f, 5.0f, 0, 0, 1, 1), d(5.0f, 5.0f, 0, 0, 1, 1);
    Brush::Spring coincident(&c, &d, 0.1f, 3.0f);
    coincident.Update();
    EXPECT_EQ(c.position.x, 5.0f);
    EXPECT_EQ(d.position.y, 5.0f);
}

TEST(VerletSprings, LengthWindowStiffensOutsideIt) {
    struct Case {
        float distance, maxLen, minLen, scaled, expected;
    };
    // At twice the maximum or half the minimum the scaled stiffness grows 16 times, up to a cap of
    // 0.1: 0.05 x 16 would be 0.8. A minimum of -FLT_MAX can't be undercut, so those rows test the
    // upper bound alone.
    const Case cases[] = {
        {20.0f, 10.0f, -FLT_MAX, 0.001f, 0.016f}, // twice the maximum: 16 x scaled
        {20.0f, 10.0f, -FLT_MAX, 0.05f, 0.1f},    // capped at 0.1
        {8.0f, 10.0f, 2.0f, 0.02f, 0.02f},        // inside the window
        {1.0f, 10.0f, 2.0f, 0.001f, 0.016f},      // half the minimum
    };
    for (const Case& c : cases) {
        Brush::SpringParticle a(0, 0, 0, 0, 1, 1), b(c.distance, 0, 0, 0, 1, 1);
        // The maximum length is passed before the minimum; swapped, the window would be inverted.
        Brush::Spring s(&a, &b, c.scaled, 5.0f, c.maxLen, c.minLen);
        EXPECT_TRUE(s.limits);
        s.Update();
        EXPECT_FLOAT_EQ(s.stiffness, c.expected) << c.distance;
        // The expression reduces to (distance - 5) x stiffness. For 20 it is 15 x 0.016 = 0.24
        // inward; for 1 it is negative, so the end is pushed outward.
        EXPECT_FLOAT_EQ(a.position.x, (c.distance - 5.0f) / c.distance * c.expected * c.distance);
    }
    Brush::SpringParticle a(0, 0, 0, 0, 1, 1), b(1, 0, 0, 0, 1, 1);
    Brush::Spring upperOnly(&a, &b, 0.01f, 1.0f, 3.0f);
    EXPECT_EQ(upperOnly.minLength, -FLT_MAX);
    EXPECT_EQ(upperOnly.maxLength, 3.0f);
}

TEST(VerletSprings, ScalingIsRelativeToBaseValues) {
    Brush::VerletPhysics net;
    net.AddParticle(0, 0, 0, 0, 1, 1);
    net.AddParticle(10, 0, 0, 0, 1, 1);
    // The last argument picks the list: true puts the spring in springs, false in bracingSprings.
    // Scaling has to reach both.
    net.AddSpring(net.particles[0], net.particles[1], 0.08f, 4.0f, true);
    net.AddSpring(net.particles[0], net.particles[1], 0.04f, 8.0f, 40.0f, false);
    ASSERT_EQ(net.springs.size(), 1u);
    ASSERT_EQ(net.bracingSprings.size(), 1u);
    // Scaling twice by the same factor must give the same result as once. If it compounded, the
    // first spring would end at stiffness 0.02 and rest length 1 instead of 0.04 and 2.
    for (int i = 0; i < 2; ++i) {
        net.UpdateSpringsStiffness(0.5f);
        net.UpdateSpringLengths(0.5f);
    }
    EXPECT_FLOAT_EQ(net.springs[0]->scaledStiffness, 0.04f);
    EXPECT_FLOAT_EQ(net.bracingSprings[0]->scaledStiffness, 0.02f);
    EXPECT_FLOAT_EQ(net.springs[0]->restLength, 2.0f);
    EXPECT_FLOAT_EQ(net.bracingSprings[0]->restLength, 4.0f);
    EXPECT_FLOAT_EQ(net.springs[0]->baseRestLength, 4.0f);
}

TEST(VerletSprings, PassesRunFirstListThenSecondInOrder) {
    // Two springs on one particle pair: the order decides the result.
    auto run = [](bool restoringFirst) {
        Brush::VerletPhysics net;
        // With damping 0 and no push the particle step adds no movement, so the result comes from
        // the springs alone.
        net.AddParticle(0, 0, 0, 0, 0, 1);
        net.AddParticle(10, 0, 0, 0, 0, 1);
        net.AddSpring(net.particles[0], net.particles[1], 0.1f, restoringFirst ? 2.0f : 20.0f,
                      true);
        net.AddSpring(net.particles[0], net.particles[1], 0.1f, restoringFirst ? 20.0f : 2.0f,
                      false);
        net.Update();
        return net.particles[0]->position.x;
    };
    // 2 then 20: 0.8 in, then from length 8.4 out by (8.4 - 20) / 8.4 x 0.1 x 8.4.
    EXPECT_FLOAT_EQ(run(true), 0.8f + (8.4f - 20.0f) / 8.4f * 0.1f * 8.4f);
    // Reversed, the spring of 20 first pushes the end out to -1, then the spring of 2 pulls it
    // back by (12 - 2) x 0.1 to 0. The other order ends at -0.36.
    EXPECT_NE(run(true), run(false));
}

TEST(VerletSprings, StabilizeSettlesAStretchedSpring) {
    Brush::VerletPhysics empty;
    empty.Stabilize();
    EXPECT_TRUE(empty.particles.empty());

    Brush::VerletPhysics net;
    net.AddParticle(0, 0, 0, 0, 0.5f, 1);
    net.AddParticle(20, 0, 0, 0, 0.5f, 1);
    net.AddSpring(net.particles[0], net.particles[1], 0.01f, 10.0f, true);
    // The particles have no momentum yet, so this pass moves nothing and the next figures show the
    // spring pass alone. That pass uses a fixed rate of 0.1: an excess of 10 moves each end by 1,
    // where the spring's own 0.01 would give 0.1.
    net.StabilizeParticles();
    net.StabilizeSprings(); // a tenth of the excess from each end
    EXPECT_FLOAT_EQ(net.particles[0]->position.x, 1.0f);
    EXPECT_FLOAT_EQ(net.particles[1]->position.x, 19.0f);
    EXPECT_FLOAT_EQ(net.springs[0]->stiffness, 0.01f); // untouched
    // The gap is 18 here, and one more round would leave it far above 10.5. The full call has to
    // repeat the passes to get this close.
    net.Stabilize();
    const float gap = net.particles[1]->position.x - net.particles[0]->position.x;
    EXPECT_NEAR(gap, 10.0f, 0.5f);
}

TEST(VerletSprings, QueriesInterpolateAndHideTheAnchor) {
    Brush::VerletPhysics net;
    // Starting from 1 shows that an empty net writes zeros to the outputs rather than leaving them
    // alone.
    float cx = 1, cy = 1, r = 1;
    net.GetDynamicStampBoundingBoxCenter(1.0f, cx, cy);
    net.GetDynamicStampRadius(1.0f, r);
    EXPECT_EQ(cx, 0.0f);
    EXPECT_EQ(cy, 0.0f);
    EXPECT_EQ(r, 0.0f);

    net.AddParticle(0, 0, 0, 0, 1, 1);
    net.AddParticle(10, 4, 0, 0, 1, 1);
    // The particle goes from (10, 4) to (20, 8). The queries' fraction blends previous and current
    // positions: 0.5 gives (15, 6), 1 the current place and 0 the previous one.
    net.particles[1]->SetPosition(10, 4, 20, 8);
    const Brush::VerletPhysics::Box b = net.GetRect(0.5f);
    EXPECT_FLOAT_EQ(b.maxX, 15.0f);
    EXPECT_FLOAT_EQ(b.maxY, 6.0f);
    EXPECT_FLOAT_EQ(b.minX, 0.0f);
    net.GetDynamicStampBoundingBoxCenter(1.0f, cx, cy);
    EXPECT_FLOAT_EQ(cx, 10.0f);
    EXPECT_FLOAT_EQ(cy, 4.0f);
    net.GetDynamicStampRadius(1.0f, r);
    // The radius is half the longer side of the box, 20 / 2, not half its diagonal.
    EXPECT_FLOAT_EQ(r, 10.0f);

    struct Case {
        int geometry;
        float anchorOpacity;
    };
    // Index 0 is the anchor. Its speckle is hidden for geometries 0 and 2 and shown for 1; the
    // other particle stays opaque in each.
    for (const Case c : {Case{0, 0.0f}, Case{1, 1.0f}, Case{2, 0.0f}}) {
        net.SetGeometry(c.geometry);
        float x, y, o;
        net.GetSpecklePosAndOpacity(0, 1.0f, x, y, o);
        EXPECT_EQ(o, c.anchorOpacity) << c.geometry;
        net.GetSpecklePosAndOpacity(1, 0.0f, x, y, o);
        EXPECT_EQ(o, 1.0f);
        EXPECT_FLOAT_EQ(x, 10.0f);
        net.GetSpecklePosAndOpacity(7, 0.0f, x, y, o); // beyond the net
        EXPECT_EQ(o, 0.0f);
    }
    net.Reset();
    EXPECT_TRUE(net.particles.empty());
    EXPECT_TRUE(net.springs.empty());
}

TEST(VerletSprings, HostileValuesKeepTheNetFinite) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        float stiffness, rest, maxLen, minLen, damping, push;
    };
    // Each row spoils one group of values and keeps the others ordinary, so a failure points at
    // its cause. The zero window also has its minimum far above its maximum.
    const Case cases[] = {
        {"huge stiffness", 1e30f, 5.0f, 50.0f, 1.0f, 1.0f, 0.0f},
        {"negative stiffness", -7.0f, 5.0f, 50.0f, 1.0f, 1.0f, 0.0f},
        {"NaN stiffness", nan, 5.0f, 50.0f, 1.0f, 1.0f, 0.0f},
        {"infinite rest length", 0.1f, inf, 50.0f, 1.0f, 1.0f, 0.0f},
        {"NaN lengths", 0.1f, nan, nan, nan, 1.0f, 0.0f},
        {"zero window", 0.1f, 5.0f, 0.0f, 1e30f, 1.0f, 0.0f},
        {"damping above one", 0.1f, 5.0f, 50.0f, 1.0f, 40.0f, 3.0f},
        {"NaN damping and push", 0.1f, 5.0f, 50.0f, 1.0f, nan, nan},
        {"infinite push", 0.1f, 5.0f, 50.0f, 1.0f, 1.0f, inf},
    };
    for (const Case& c : cases) {
        Brush::VerletPhysics net;
        // A chain of six particles about 3 apart, slightly zigzag. Its springs alternate between
        // the two lists, so both meet the bad values.
        for (int i = 0; i < 6; ++i)
            net.AddParticle(float(i * 3), float(i % 2), c.push, -c.push, c.damping, 1);
        for (int i = 1; i < 6; ++i)
            net.AddSpring(net.particles[i - 1], net.particles[i], c.stiffness, c.rest, c.maxLen,
                          c.minLen, i % 2 == 0);
        // Every row also gets an infinite stiffness factor and a NaN length factor, which must not
        // spoil the base values.
        net.UpdateSpringsStiffness(inf);
        net.UpdateSpringLengths(nan);
        net.Stabilize();
        // Many steps are needed because errors build up: a damping of 40 left unbounded would
        // overflow a float within about thirty steps. The NaN in y is added in every row, even
        // those without a push.
        for (int step = 0; step < 2000; ++step) {
            net.particles[2]->AddVelocity(c.push * 1e20f, nan);
            net.Update();
        }
        for (const Brush::SpringParticle* p : net.particles) {
            EXPECT_TRUE(std::isfinite(p->position.x) && std::isfinite(p->position.y)) << c.what;
            // The next step's momentum is made from the previous position, so a bad value there
            // would spread later even if the current one looks sound.
            EXPECT_TRUE(std::isfinite(p->previous.x) && std::isfinite(p->previous.y)) << c.what;
        }
        // Finite positions are not enough, since the difference of two huge finite floats can
        // still overflow to infinity.
        float r = 0;
        net.GetDynamicStampRadius(1.0f, r);
        EXPECT_TRUE(std::isfinite(r)) << c.what;
    }
}

} // namespace
