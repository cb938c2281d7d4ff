// The swarm of the orbit particle brush: particles that chase a target near
// the brush with momentum and their own acceleration factor, and the swarm's
// answers to the dynamic stamp (bounding box, radius, speckle positions).
#pragma once

#include "brush/engine/brush_forward.h"
#include "brush/particles/particles.h"

namespace Zantiq::Orvella::Brush {

class OrbitParticle : public Particle {
public:
    ~OrbitParticle() override = default;

    // previous = position, position = (x, y), motion = (vx, vy).
    void Update(float x, float y, float vx, float vy);

    ParticlePos motion;       // velocity in pixels per unit step
    ParticleAcc acceleration; // acceleration factor
};

class OrbitParticles : public Particles {
public:
    // n particles with the defaults, then the per-particle values of Init.
    OrbitParticles(unsigned n, float a0, float da, float w, float wj, float d, float dj,
                   int profile, Zantiq::Orvella::Brush::CBrushGlobals* globals);
    ~OrbitParticles() override;
    OrbitParticles(const OrbitParticles&) = delete;
    OrbitParticles& operator=(const OrbitParticles&) = delete;

    // Acceleration factors (the last particle a0, each earlier one da more),
    // weights spread by the profile and jittered, jittered damping; draws
    // two values per particle from the globals' generator, in index order.
    void Init(float a0, float da, float w, float wj, float d, float dj, int profile,
              Zantiq::Orvella::Brush::CBrushGlobals* globals);
    // Collapses the swarm onto (x, y): previous, position and motion.
    void SetInitialPos(float x, float y);

    Particle* Get() override;
    OrbitParticle* particles() { return m_particles; }
    const OrbitParticle* particles() const { return m_particles; }

    // Least x, greatest x, least y, greatest y of every position at t
    // (previous blended toward position).
    void GetRect(float t, float& minX, float& maxX, float& minY, float& maxY) const;
    void GetDynamicStampBoundingBoxCenter(float t, float& cx, float& cy) const;
    void GetDynamicStampRadius(float t, float& r) const;
    // Particle i's position at t; opacity 1. (0, 0, 0) for an index past the
    // end.
    void GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y, float& opacity) const;

private:
    OrbitParticle* m_particles = nullptr; // owned, count entries
};

} // namespace Zantiq::Orvella::Brush
