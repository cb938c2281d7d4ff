// The particle brushes' shared records: the attribute records a particle is
// made of, the particle base every particle kind derives from, and the base
// of the particle sets. The concrete kinds (flow, orbit, spring) add their
// own dynamics after these members.
#pragma once

#include <cstdint>

#include "brush/media/liquid_ink.h"

namespace Zantiq::Orvella::Brush {

struct ParticlePos {
    ParticlePos() = default;
    ParticlePos(float x_, float y_) : x(x_), y(y_) {}
    virtual ~ParticlePos() = default;
    ParticlePos(const ParticlePos&) = default;
    ParticlePos& operator=(const ParticlePos&) = default;
    float x = 0.0f, y = 0.0f;
};

struct ParticleVel {
    ParticleVel() = default;
    ParticleVel(float x_, float y_) : x(x_), y(y_) {}
    virtual ~ParticleVel() = default;
    ParticleVel(const ParticleVel&) = default;
    ParticleVel& operator=(const ParticleVel&) = default;
    float x = 0.0f, y = 0.0f;
};

struct ParticleAcc {
    ParticleAcc() = default;
    explicit ParticleAcc(float v) : value(v) {}
    virtual ~ParticleAcc() = default;
    ParticleAcc(const ParticleAcc&) = default;
    ParticleAcc& operator=(const ParticleAcc&) = default;
    float value = 0.0f;
};

struct ParticleWeight {
    ParticleWeight() = default;
    explicit ParticleWeight(float w) : weight(w) {}
    virtual ~ParticleWeight() = default;
    ParticleWeight(const ParticleWeight&) = default;
    ParticleWeight& operator=(const ParticleWeight&) = default;
    float weight = 1.0f;
};

struct ParticleDamping {
    ParticleDamping() = default;
    explicit ParticleDamping(float d) : damping(d) {}
    virtual ~ParticleDamping() = default;
    ParticleDamping(const ParticleDamping&) = default;
    ParticleDamping& operator=(const ParticleDamping&) = default;
    float damping = 0.99f;
};

struct ParticleAge {
    ParticleAge() = default;
    explicit ParticleAge(uint32_t a) : age(a) {}
    virtual ~ParticleAge() = default;
    ParticleAge(const ParticleAge&) = default;
    ParticleAge& operator=(const ParticleAge&) = default;
    uint32_t age = 0;
};

// One particle: where it was at the start of the current step (`previous`)
// and where it is at its end (`position`); a path segment is drawn from the
// one to the other. The liquid-ink brushes carry each particle's metaball
// path state and its random opacity and size scales.
class Particle {
public:
    Particle() = default;
    virtual ~Particle() = default;
    Particle(const Particle&) = default;
    Particle& operator=(const Particle&) = default;

    ParticlePos previous;
    ParticlePos position;
    ParticleWeight weight;
    ParticleVel velocity;
    ParticleDamping damping;
    // Used by the liquid-ink brushes only (InitParticlePath sets them).
    Zantiq::Orvella::Brush::TVectorizationState path;
    float pathOpacityScale = 1.0f;
    float pathSizeScale = 1.0f;
};

// The base of a particle set: its particle count and the first particle of
// its array.
class Particles {
public:
    explicit Particles(unsigned count) : count(count) {}
    virtual ~Particles() = default;
    Particles(const Particles&) = delete;
    Particles& operator=(const Particles&) = delete;

    virtual Particle* Get() = 0;

    unsigned count;
};

} // namespace Zantiq::Orvella::Brush
