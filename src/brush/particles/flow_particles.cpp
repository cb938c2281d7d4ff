/*
 * Stores the state of the flow particles and answers bounding-box, radius and speckle queries
 * about them; the motion itself is worked out by the caller and handed to FlowParticle::Update.
 * Emit starts a particle and raises `emitted`, which marks how many from index 0 the box queries
 * scan. GetRect does that scan, and the centre and radius queries both derive from its box,
 * testing for the inverted box that means no particle qualified.
 */
#include "brush/particles/flow_particles.h"

#include <algorithm>

namespace Zantiq::Orvella::Brush {

namespace {

constexpr float kFlowBoxMax = 3.4028235e38f;

} // namespace

void FlowParticle::Update(unsigned a, float x, float y, float vx, float vy, float w, float d, float o) {
    age.age = a;
    // At age 0 the old position belongs to the particle's former life, and keeping it would
    // stretch the segment from there to the new spawn point.
    if (a != 0) {
        previous.x = position.x;
        previous.y = position.y;
    } else {
        previous.x = x;
        previous.y = y;
    }
    position.x = x;
    position.y = y;
    velocity.x = vx;
    velocity.y = vy;
    weight.weight = w;
    damping.damping = d;
    opacity = o;
}

FlowParticles::FlowParticles(unsigned n) : Particles(n), particles(new FlowParticle[n]) {}

FlowParticles::~FlowParticles() = default;

void FlowParticles::Emit(unsigned i, float x, float y, float vx, float vy, float w, float d) {
    if (i >= count) return;
    FlowParticle& p = particles[i];
    p.age.age = 0;
    p.previous.x = p.position.x = x;
    p.previous.y = p.position.y = y;
    p.velocity.x = vx;
    p.velocity.y = vy;
    p.weight.weight = w;
    p.damping.damping = d;
    p.opacity = 0.0f;
    // The count grows whatever i is, so particles must be emitted in index order or the live range
    // would include one never started.
    ++emitted;
}

void FlowParticles::GetRect(float t, unsigned maxAge, float box[4]) const {
    box[0] = kFlowBoxMax;
    box[1] = -kFlowBoxMax;
    box[2] = kFlowBoxMax;
    box[3] = -kFlowBoxMax;
    const unsigned live = std::min(emitted, count);
    for (unsigned i = 0; i < live; ++i) {
        const FlowParticle& p = particles[i];
        if (p.age.age > maxAge) continue;
        const float x = p.XAt(t), y = p.YAt(t);
        box[0] = std::min(box[0], x);
        box[1] = std::max(box[1], x);
        box[2] = std::min(box[2], y);
        box[3] = std::max(box[3], y);
    }
}

void FlowParticles::GetDynamicStampBoundingBoxCenter(float t, unsigned maxAge, float& cx, float& cy) const {
    float box[4];
    GetRect(t, maxAge, box);
    if (box[0] > box[1]) {
        cx = cy = 0.0f;
        return;
    }
    cx = (box[0] + box[1]) * 0.5f;
    cy = (box[2] + box[3]) * 0.5f;
}

void FlowParticles::GetDynamicStampRadius(float t, unsigned maxAge, float& r) const {
    float box[4];
    GetRect(t, maxAge, box);
    // Without a qualifying particle the inverted box would give an infinite
    // negative radius; an empty stamp has none.
    if (box[0] > box[1]) {
        r = 0.0f;
        return;
    }
    // A box of 10 to 30 by 5 to 9 gives max(10, 2) = 10.
    r = std::max((box[1] - box[0]) * 0.5f, (box[3] - box[2]) * 0.5f);
}

void FlowParticles::GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y, float& opacity) const {
    if (i >= count) {
        x = y = opacity = 0.0f;
        return;
    }
    const FlowParticle& p = particles[i];
    x = p.XAt(t);
    y = p.YAt(t);
    opacity = 1.0f;
}

} // namespace Zantiq::Orvella::Brush
