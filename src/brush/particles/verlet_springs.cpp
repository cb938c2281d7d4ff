// The spring net's particle steps, spring relaxations, passes and queries.
// Values that reach the net from brush settings are kept finite and in the
// range where a relaxation cannot overshoot, so no setting can blow the net
// up into infinite or NaN coordinates.
#include "brush/particles/verlet_springs.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <memory>

namespace Zantiq::Orvella::Brush {

namespace {

// Particles never leave this distance from the origin (pixels); far beyond
// any picture, near enough that a spring's squared length stays finite.
constexpr float kVerletMaxCoordinate = 1.0e6f;
// Above half the excess a relaxation overshoots the rest length and a net
// can oscillate without bound.
constexpr float kVerletMaxStiffness = 0.5f;

// The fallback replaces only NaN and infinity; a finite value out of range is clamped to the
// border instead. The fallback has to be finite itself, since a NaN passes through std::clamp
// unchanged. Callers give 0 or the coordinate the particle already has.
float verlet_bounded(float v, float fallback) {
    if (!std::isfinite(v))
        v = fallback;
    return std::clamp(v, -kVerletMaxCoordinate, kVerletMaxCoordinate);
}

// At the upper limit each end moves half the excess: a spring of length 14 and rest length 10
// moves both ends by 2 and lands on 10. A non-finite stiffness becomes 0, which leaves the
// particles where they are.
float verlet_stiffness(float k) {
    return std::isfinite(k) ? std::clamp(k, 0.0f, kVerletMaxStiffness) : 0.0f;
}

float verlet_length(float l) {
    return std::isfinite(l) ? std::clamp(l, 0.0f, 2.0f * kVerletMaxCoordinate) : 0.0f;
}

// The factor is the share of the last move that carries on: 1 keeps all of it, 0 stops the
// particle apart from its constant push.
float verlet_damping(float d) {
    return std::isfinite(d) ? std::clamp(d, 0.0f, 1.0f) : 0.0f;
}

float verlet_push(float v) {
    return std::isfinite(v) ? std::clamp(v, -kVerletMaxCoordinate, kVerletMaxCoordinate) : 0.0f;
}

float verlet_lerp(float from, float to, float t) { return from * (1.0f - t) + to * t; }

} // namespace

// ---- SpringParticle

SpringParticle::SpringParticle(float x, float y, float vx, float vy, float damp, float w) {
    // Equal previous and current positions mean no momentum, so the first step moves the particle
    // by its velocity alone. Velocity and damping are stored as given and bounded on each use in
    // Step.
    previous.x = position.x = verlet_bounded(x, 0.0f);
    previous.y = position.y = verlet_bounded(y, 0.0f);
    velocity.x = vx;
    velocity.y = vy;
    damping.damping = damp;
    weight.weight = w;
}

void SpringParticle::Step(float damp) {
    const float d = verlet_damping(damp);
    // With position 10, previous 8, damping 0.9 and velocity 0.5 the new coordinate is 10 + 2 *
    // 0.9 + 0.5 = 12.3, and 10 becomes the previous one.
    const float nx = position.x + (position.x - previous.x) * d + verlet_push(velocity.x);
    const float ny = position.y + (position.y - previous.y) * d + verlet_push(velocity.y);
    // Must come after both new coordinates are computed and before position is overwritten, or the
    // momentum of this step would be lost.
    previous = position;
    position.x = verlet_bounded(nx, position.x);
    position.y = verlet_bounded(ny, position.y);
}

void SpringParticle::Update() { Step(damping.damping); }

void SpringParticle::Stabilize() { Step(0.9f); }

// The gap between the two points becomes the momentum of the next step, so passing the same point
// twice brings the particle to rest. A non-finite coordinate leaves the old value in place.
void SpringParticle::SetPosition(float px, float py, float x, float y) {
    previous.x = verlet_bounded(px, previous.x);
    previous.y = verlet_bounded(py, previous.y);
    position.x = verlet_bounded(x, position.x);
    position.y = verlet_bounded(y, position.y);
}

// Shifts the previous position backwards and leaves the current one alone, so nothing moves until
// the next step. Repeated calls add up.
void SpringParticle::AddVelocity(float dx, float dy) {
    previous.x = verlet_bounded(previous.x - verlet_push(dx), previous.x);
    previous.y = verlet_bounded(previous.y - verlet_push(dy), previous.y);
}

// ---- Spring

Spring::Spring(SpringParticle* a, SpringParticle* b, float k)
    : first(a), second(b), minLength(-FLT_MAX), maxLength(FLT_MAX) {
    baseStiffness = stiffness = scaledStiffness = verlet_stiffness(k);
    // Measured before the next line, which takes the present distance as the rest length; the
    // constructors with an explicit rest length then replace it.
    Measure();
    baseRestLength = restLength = length;
}

Spring::Spring(SpringParticle* a, SpringParticle* b, float k, float rest) : Spring(a, b, k) {
    baseRestLength = restLength = verlet_length(rest);
}

Spring::Spring(SpringParticle* a, SpringParticle* b, float k, float rest, float maxLen)
    : Spring(a, b, k, rest) {
    // NaN would make every comparison with the limit false, so it is stored as an open upper end.
    maxLength = std::isnan(maxLen) ? FLT_MAX : maxLen;
    limits = true;
}

Spring::Spring(SpringParticle* a, SpringParticle* b, float k, float rest, float maxLen,
               float minLen)
    : Spring(a, b, k, rest, maxLen) {
    minLength = std::isnan(minLen) ? -FLT_MAX : minLen;
}

// Only the ends and the measured distance change; stiffness, rest length and window stay those of
// the old pair.
void Spring::Init(SpringParticle* a, SpringParticle* b) {
    first = a;
    second = b;
    Measure();
}

void Spring::Measure() {
    if (!first || !second) {
        dx = dy = length = 0.0f;
        return;
    }
    dx = second->position.x - first->position.x;
    dy = second->position.y - first->position.y;
    length = std::sqrt(dx * dx + dy * dy);
}

void Spring::Relax(float k) {
    Measure();
    Apply(k);
}

// Works on the dx, dy and length of the latest Measure, so that has to run first. With length 14,
// rest 10 and k 0.1 each end moves 0.4 towards the other, leaving 13.2; a spring shorter than its
// rest length gives a negative move and pushes the ends apart. Weights play no part, and previous
// positions stay put, so the correction also counts as momentum in the next step.
void Spring::Apply(float k) {
    const float L = length;
    if (!(L > 0.0f))
        return; // coincident particles: nothing moves
    float mx = (L - restLength) / L * k * dx;
    float my = (L - restLength) / L * k * dy;
    if (!std::isfinite(mx) || !std::isfinite(my)) {
        // A length too small to divide by: the same move from the unit vector.
        const float e = (L - restLength) * k;
        mx = e * (dx / L);
        my = e * (dy / L);
    }
    first->position.x = verlet_bounded(first->position.x + mx, first->position.x);
    first->position.y = verlet_bounded(first->position.y + my, first->position.y);
    second->position.x = verlet_bounded(second->position.x - mx, second->position.x);
    second->position.y = verlet_bounded(second->position.y - my, second->position.y);
}

void Spring::Update() {
    if (!first || !second)
        return;
    Measure();
    const float L = length;
    if (!(L > 0.0f))
        return;
    if (limits) {
        // Starts from the scaled stiffness, not from the last one used, so stiffening in one pass
        // does not build up in the next.
        float k = scaledStiffness;
        if (L > maxLength) {
            // With a limit of 20 and a length of 22, q is 1.1 and its fourth power about 1.46, so
            // a stiffness of 0.05 rises to about 0.073. At length 30 the product would be about
            // 0.25 and the cap of 0.1 holds.
            const float q = L / maxLength;
            k = std::min(0.1f, q * q * q * q * scaledStiffness);
        } else if (L < minLength) {
            // The length is above 0 here because of the early return, so the division is defined.
            const float q = minLength / L;
            k = std::min(0.1f, q * q * q * q * scaledStiffness);
        }
        stiffness = verlet_stiffness(k);
    }
    Apply(stiffness);
}

void Spring::Stabilize() {
    if (first && second)
        Relax(0.1f);
}

// Scales the base value, so factors do not accumulate: calling this twice with 2 gives twice the
// base, not four times.
void Spring::UpdateStiffness(float factor) {
    scaledStiffness = verlet_stiffness(baseStiffness * factor);
}

void Spring::UpdateRestLength(float factor) {
    restLength = verlet_length(baseRestLength * factor);
}

// ---- VerletPhysics

VerletPhysics::~VerletPhysics() { Reset(); }

// The unique_ptr frees the particle if push_back throws; after that the list owns it until Reset.
// Each particle is its own heap object, so the pointers held by springs stay valid while the list
// grows.
void VerletPhysics::AddParticle(float x, float y, float vx, float vy, float damp, float w) {
    auto p = std::make_unique<SpringParticle>(x, y, vx, vy, damp, w);
    particles.push_back(p.get());
    p.release();
}

void VerletPhysics::AddSpring(Spring* spring, bool toFirstList) {
    std::unique_ptr<Spring> owned(spring);
    (toFirstList ? springs : bracingSprings).push_back(spring);
    owned.release();
}

void VerletPhysics::AddSpring(SpringParticle* a, SpringParticle* b, float k, bool toFirstList) {
    AddSpring(new Spring(a, b, k), toFirstList);
}

void VerletPhysics::AddSpring(SpringParticle* a, SpringParticle* b, float k, float rest,
                              bool toFirstList) {
    AddSpring(new Spring(a, b, k, rest), toFirstList);
}

void VerletPhysics::AddSpring(SpringParticle* a, SpringParticle* b, float k, float rest,
                              float maxLen, bool toFirstList) {
    AddSpring(new Spring(a, b, k, rest, maxLen), toFirstList);
}

void VerletPhysics::AddSpring(SpringParticle* a, SpringParticle* b, float k, float rest,
                              float maxLen, float minLen, bool toFirstList) {
    AddSpring(new Spring(a, b, k, rest, maxLen, minLen), toFirstList);
}

// Particles step first, so the springs correct the positions just reached.
void VerletPhysics::Update() {
    UpdateParticles();
    UpdateSprings();
}

void VerletPhysics::UpdateParticles() {
    for (SpringParticle* p : particles)
        p->Update();
}

// Each spring sees the positions left by those before it, so changing the order of the lists
// changes the result.
void VerletPhysics::UpdateSprings() {
    for (Spring* s : springs)
        s->Update();
    for (Spring* s : bracingSprings)
        s->Update();
}

void VerletPhysics::Stabilize() {
    // A fixed number of rounds with no test for convergence; each spring relaxation at 0.1 takes a
    // fifth off its own excess, for example 4 to 3.2.
    for (int i = 0; i < 50; ++i) {
        StabilizeParticles();
        StabilizeSprings();
    }
}

void VerletPhysics::StabilizeParticles() {
    for (SpringParticle* p : particles)
        p->Stabilize();
}

void VerletPhysics::StabilizeSprings() {
    for (Spring* s : springs)
        s->Stabilize();
    for (Spring* s : bracingSprings)
        s->Stabilize();
}

void VerletPhysics::UpdateSpringsStiffness(float factor) {
    for (Spring* s : springs)
        s->UpdateStiffness(factor);
    for (Spring* s : bracingSprings)
        s->UpdateStiffness(factor);
}

void VerletPhysics::UpdateSpringLengths(float factor) {
    for (Spring* s : springs)
        s->UpdateRestLength(factor);
    for (Spring* s : bracingSprings)
        s->UpdateRestLength(factor);
}

// Particle and spring pointers kept elsewhere dangle after this. Clearing the lists makes a
// repeated call harmless, such as the one from the destructor.
void VerletPhysics::Reset() {
    for (Spring* s : springs)
        delete s;
    for (Spring* s : bracingSprings)
        delete s;
    for (SpringParticle* p : particles)
        delete p;
    springs.clear();
    bracingSprings.clear();
    particles.clear();
}

VerletPhysics::Box VerletPhysics::GetRect(float t) const {
    // Starts inverted so that the first particle sets all four sides. An empty net returns it that
    // way, which is why the stamp queries test for particles first.
    Box box{FLT_MAX, -FLT_MAX, FLT_MAX, -FLT_MAX};
    for (const SpringParticle* p : particles) {
        const float x = verlet_lerp(p->previous.x, p->position.x, t);
        const float y = verlet_lerp(p->previous.y, p->position.y, t);
        box.minX = std::min(box.minX, x);
        box.maxX = std::max(box.maxX, x);
        box.minY = std::min(box.minY, y);
        box.maxY = std::max(box.maxY, y);
    }
    return box;
}

void VerletPhysics::GetDynamicStampBoundingBoxCenter(float t, float& cx, float& cy) const {
    if (particles.empty()) {
        cx = cy = 0.0f;
        return;
    }
    const Box b = GetRect(t);
    cx = (b.minX + b.maxX) / 2.0f;
    cy = (b.minY + b.maxY) / 2.0f;
}

void VerletPhysics::GetDynamicStampRadius(float t, float& r) const {
    if (particles.empty()) {
        r = 0.0f; // an empty box would give an infinite negative radius
        return;
    }
    const Box b = GetRect(t);
    // Half the longer side: a box 20 wide and 10 high gives 10.
    r = std::max((b.maxX - b.minX) / 2.0f, (b.maxY - b.minY) / 2.0f);
}

void VerletPhysics::GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y,
                                            float& opacity) const {
    if (i >= particles.size()) {
        x = y = opacity = 0.0f;
        return;
    }
    const SpringParticle* p = particles[i];
    x = verlet_lerp(p->previous.x, p->position.x, t);
    y = verlet_lerp(p->previous.y, p->position.y, t);
    // Particle 0 keeps its index and gets zero opacity instead of being left out, so speckle
    // numbers match the particle list. It still counts in the box from GetRect.
    opacity = (i == 0 && (geometry_ == 0 || geometry_ == 2)) ? 0.0f : 1.0f;
}

} // namespace Zantiq::Orvella::Brush
