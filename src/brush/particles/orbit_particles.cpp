/*
 * Keeps a previous and a current position for each particle, so the swarm can be asked where it is
 * at a fraction t between the two. The constructor allocates the array once and fills it through
 * Init, which can run again on the same swarm to draw fresh weights and dampings without touching
 * positions. SetInitialPos gives both positions a common start before Update begins shifting the
 * current one into the previous. Box centre and radius both come from GetRect, so for the same t
 * they agree with the speckle positions.
 */
#include "brush/particles/orbit_particles.h"

#include <algorithm>

#include "brush/engine/cbrush.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Brush {

namespace {

// A uniform value in [0, 1) from the globals' generator; 0 without one.
float orbit_unit_random(CBrushGlobals* globals) {
    if (globals == nullptr || globals->random == nullptr) return 0.0f;
    Utility::CRandom& r = *globals->random;
    return float(double(r.Random()) * double(r.scale));
}

float orbit_blend(float a, float b, float t) { return a * (1.0f - t) + b * t; }

} // namespace

void OrbitParticle::Update(float x, float y, float vx, float vy) {
    // Saved before position is overwritten; the two together form the segment the brush draws.
    previous = position;
    position.x = x;
    position.y = y;
    motion.x = vx;
    motion.y = vy;
}

OrbitParticles::OrbitParticles(unsigned n, float a0, float da, float w, float wj, float d, float dj,
                               int profile, CBrushGlobals* globals)
    : Particles(n), m_particles(new OrbitParticle[n]) {
    Init(a0, da, w, wj, d, dj, profile, globals);
}

OrbitParticles::~OrbitParticles() { delete[] m_particles; }

void OrbitParticles::Init(float a0, float da, float w, float wj, float d, float dj, int profile,
                          CBrushGlobals* globals) {
    const unsigned n = count;
    for (unsigned i = 0; i < n; ++i) {
        // With count 4, a0 = 1 and da = 2 the factors are 7, 5, 3 and 1.
        OrbitParticle& p = m_particles[i];
        // The first particle pulls hardest, the last gets a0.
        p.acceleration.value = float(n - 1 - i) * da + a0;
        // Profile 7 runs once across the swarm; every other profile runs out
        // to the middle particle and folds back.
        const float u = profile == 7 ? (float(i) + 0.5f) / float(n) : (float(i) + 0.5f) * 2.0f / float(n);
        // Folded, 4 particles give u = 0.25, 0.75, 1.25, 1.75 and so t = 0.75, 0.25, 0.25, 0.75.
        // Profile 7 gives 0.875 falling to 0.125.
        const float t = 1.0f - (u > 1.0f ? 2.0f - u : u);
        const float shape = CBrush::GetWeightFromProfile(profile, t);
        // Jitter only takes away: w = 2 with wj = 0.5 stays between 1 and 2 before the shape.
        // Swapping this draw with the damping draw would change every seeded swarm.
        p.weight.weight = shape * (w - wj * w * orbit_unit_random(globals));
        p.damping.damping = d - dj * d * orbit_unit_random(globals);
    }
}

void OrbitParticles::SetInitialPos(float x, float y) {
    for (unsigned i = 0; i < count; ++i) {
        OrbitParticle& p = m_particles[i];
        p.previous.x = p.position.x = p.motion.x = x;
        p.previous.y = p.position.y = p.motion.y = y;
    }
}

Particle* OrbitParticles::Get() { return m_particles; }

void OrbitParticles::GetRect(float t, float& minX, float& maxX, float& minY, float& maxY) const {
    minX = minY = 3.4028235e38f;
    maxX = maxY = -3.4028235e38f;
    for (unsigned i = 0; i < count; ++i) {
        const OrbitParticle& p = m_particles[i];
        const float x = orbit_blend(p.previous.x, p.position.x, t), y = orbit_blend(p.previous.y, p.position.y, t);
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
    }
    // Without particles the bounds would stay inverted at the float extremes.
    if (count == 0) minX = maxX = minY = maxY = 0.0f;
}

void OrbitParticles::GetDynamicStampBoundingBoxCenter(float t, float& cx, float& cy) const {
    float x0, x1, y0, y1;
    GetRect(t, x0, x1, y0, y1);
    cx = (x0 + x1) / 2.0f;
    cy = (y0 + y1) / 2.0f;
}

void OrbitParticles::GetDynamicStampRadius(float t, float& r) const {
    float x0, x1, y0, y1;
    GetRect(t, x0, x1, y0, y1);
    r = std::max((x1 - x0) / 2.0f, (y1 - y0) / 2.0f);
}

void OrbitParticles::GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y, float& opacity) const {
    if (i >= count) {
        x = y = opacity = 0.0f;
        return;
    }
    const OrbitParticle& p = m_particles[i];
    x = orbit_blend(p.previous.x, p.position.x, t);
    y = orbit_blend(p.previous.y, p.position.y, t);
    opacity = 1.0f;
}

} // namespace Zantiq::Orvella::Brush
