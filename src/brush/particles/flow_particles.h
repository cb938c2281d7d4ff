// The particles of the flow particle brush: each drifts for a fixed number of
// stroke steps along a flow field and then is emitted again at the brush.
// The set keeps them all and answers the dynamic stamp's box and speckle
// queries for the thick variant.
#pragma once

#include "brush/particles/particles.h"

#include <memory>

namespace Zantiq::Orvella::Brush {

// One flow particle. `velocity` is its current unit-ish flow direction, not a
// speed; `damping` scales its step length.
class FlowParticle : public Particle {
public:
    FlowParticle() = default;
    ~FlowParticle() override = default;

    // Moves the particle to (x, y): the old position becomes `previous`,
    // except at age 0, where both ends are (x, y).
    void Update(unsigned age, float x, float y, float vx, float vy, float weight, float damping,
                float opacity);

    // Where the particle is at t along its current step (0 previous, 1 now).
    float XAt(float t) const { return previous.x * (1.0f - t) + position.x * t; }
    float YAt(float t) const { return previous.y * (1.0f - t) + position.y * t; }

    ParticleAge age;      // updates since it was emitted
    float opacity = 0.0f; // opacity of its current segment
};

// The particle set: `emitted` particles from index 0 are live in the stroke.
class FlowParticles : public Particles {
public:
    explicit FlowParticles(unsigned count);
    ~FlowParticles() override;
    FlowParticles(const FlowParticles&) = delete;
    FlowParticles& operator=(const FlowParticles&) = delete;

    FlowParticle* Get() override { return particles.get(); }
    const FlowParticle* Get() const { return particles.get(); }

    // No particle is live.
    void Reset() { emitted = 0; }
    // Starts particle i at (x, y) with a direction, weight and damping and
    // counts it as emitted.
    void Emit(unsigned i, float x, float y, float vx, float vy, float weight, float damping);

    // The box (least x, greatest x, least y, greatest y) of the live
    // particles of age at most maxAge at t; inverted (+max, -max) when none.
    void GetRect(float t, unsigned maxAge, float box[4]) const;
    // The box's centre; (0, 0) when no particle qualifies.
    void GetDynamicStampBoundingBoxCenter(float t, unsigned maxAge, float& cx, float& cy) const;
    // The larger of the box's half-width and half-height.
    void GetDynamicStampRadius(float t, unsigned maxAge, float& r) const;
    // Particle i's place at t, with opacity 1.
    void GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y, float& opacity) const;

    unsigned emitted = 0;

private:
    std::unique_ptr<FlowParticle[]> particles;
};

} // namespace Zantiq::Orvella::Brush
