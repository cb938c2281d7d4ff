// The spring particle brush's net: particles stepped with position Verlet,
// springs relaxed in place one after another in a fixed order, and the
// container that owns both and answers the dynamic stamp's queries.
#pragma once

#include <vector>

#include "brush/particles/particles.h"

namespace Zantiq::Orvella::Brush {

// A particle of the spring net. Its velocity is a constant push added at
// every step; its momentum is position minus previous position.
class SpringParticle : public Particle {
public:
    SpringParticle(float x, float y, float vx, float vy, float damping, float weight);
    ~SpringParticle() override = default;

    // One Verlet step with the particle's own damping.
    void Update();
    // One Verlet step with the damping 0.9.
    void Stabilize();
    void SetPosition(float px, float py, float x, float y);
    // The next step moves the particle further by (dx, dy) times its damping.
    void AddVelocity(float dx, float dy);

private:
    void Step(float damp);
};

// A linear spring between two particles it does not own, with an optional
// length window outside which it stiffens sharply.
class Spring {
public:
    Spring(SpringParticle* first, SpringParticle* second, float stiffness);
    Spring(SpringParticle* first, SpringParticle* second, float stiffness, float restLength);
    Spring(SpringParticle* first, SpringParticle* second, float stiffness, float restLength,
           float maxLength);
    Spring(SpringParticle* first, SpringParticle* second, float stiffness, float restLength,
           float maxLength, float minLength);
    virtual ~Spring() = default;

    // Rebinds the two particles and measures them again.
    void Init(SpringParticle* first, SpringParticle* second);
    // One relaxation with the spring's own stiffness and window.
    void Update();
    // One relaxation with the stiffness 0.1 and no window.
    void Stabilize();
    void UpdateStiffness(float factor);
    void UpdateRestLength(float factor);

    SpringParticle* first = nullptr;
    SpringParticle* second = nullptr;
    float dx = 0.0f, dy = 0.0f;
    float baseStiffness = 0.0f;
    float stiffness = 0.0f;       // what the last relaxation used
    float scaledStiffness = 0.0f; // base stiffness x the last factor
    float length = 0.0f;
    float baseRestLength = 0.0f;
    float restLength = 0.0f;
    float minLength;
    float maxLength;
    bool limits = false;

private:
    void Measure();
    void Relax(float k);
    void Apply(float k);
};

// Owns the net's particles and its two spring lists; every pass handles the
// first list before the second, each in insertion order.
class VerletPhysics {
public:
    VerletPhysics() = default;
    ~VerletPhysics();
    VerletPhysics(const VerletPhysics&) = delete;
    VerletPhysics& operator=(const VerletPhysics&) = delete;

    void AddParticle(float x, float y, float vx, float vy, float damping, float weight);
    void AddSpring(SpringParticle* a, SpringParticle* b, float stiffness, bool toFirstList);
    void AddSpring(SpringParticle* a, SpringParticle* b, float stiffness, float restLength,
                   bool toFirstList);
    void AddSpring(SpringParticle* a, SpringParticle* b, float stiffness, float restLength,
                   float maxLength, bool toFirstList);
    void AddSpring(SpringParticle* a, SpringParticle* b, float stiffness, float restLength,
                   float maxLength, float minLength, bool toFirstList);
    // Takes ownership of `spring`, also when appending it fails.
    void AddSpring(Spring* spring, bool toFirstList);

    void Update();
    void UpdateParticles();
    void UpdateSprings();
    // 50 stabilising particle and spring passes.
    void Stabilize();
    void StabilizeParticles();
    void StabilizeSprings();
    void UpdateSpringsStiffness(float factor);
    void UpdateSpringLengths(float factor);
    void Reset();

    // Queries at t: 0 the previous positions, 1 the current ones.
    void GetDynamicStampBoundingBoxCenter(float t, float& cx, float& cy) const;
    void GetDynamicStampRadius(float t, float& r) const;
    void GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y, float& opacity) const;
    // Least x, greatest x, least y, greatest y.
    struct Box {
        float minX, maxX, minY, maxY;
    };
    Box GetRect(float t) const;

    // The brush's spring geometry; particle 0 is not a speckle for the star
    // (0) and the wheel (2).
    void SetGeometry(int geometry) { geometry_ = geometry; }

    std::vector<SpringParticle*> particles;
    std::vector<Spring*> springs;        // shown by the brush ghost
    std::vector<Spring*> bracingSprings; // not shown

private:
    int geometry_ = 2;
};

} // namespace Zantiq::Orvella::Brush
