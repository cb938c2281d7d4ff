// The orbit particle brush: a fixed swarm that chases a noisy target near the
// brush, two sub-steps per stroke sample, each sub-step's motion drawn as one
// segment per particle (thin, liquid-ink and watercolour forms) or fed to the
// engine's dynamic stamp (thick form). Brush types 22, 25, 28 and 31.
#pragma once

#include <memory>

#include "brush/particles/orbit_particles.h"
#include "brush/particles/particles_brush.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine;

class OrbitParticlesBrush : public ParticlesBrush {
public:
    // A new brush with no swarm; the engine's tool registry calls this.
    static CBrush* Create(CBrushType type, CBrushGlobals* globals);
    ~OrbitParticlesBrush() override;

    // The base's set-up, then the swarm rebuilt for a new particle count or
    // re-initialised in place (weights, damping, acceleration factors).
    int SetUpTool() override;
    void SetUpToolStroke(Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* target_canvas, mask_entry* mask) override;
    // One stroke step: the first point collapses the swarm onto the brush;
    // every later point moves it twice and draws both moves.
    void PaintVector(int sample, BrushTrackingState* previous, BrushTrackingState* current, bool first,
                     BlendMode mode, bool last, BrushTrackingState* extra, PaintVectorArgs& args) override;
    void EndStroke(Zantiq::Orvella::Utility::CRect& changed) override;
    Zantiq::Orvella::Utility::CRect GetParticlesRect() override;
    // The swarm draws from the brush globals' generator, which the stroke
    // seeds; nothing of its own to seed.
    void Reset(int) override {}
    bool KeepsRandomState() const override { return false; }

    // What the swarm chases during one step: target T, drift D (pixels) and
    // the step's radius R (pixels).
    struct Forces {
        float tx = 0.0f, ty = 0.0f;
        float dx = 0.0f, dy = 0.0f;
        float radius = 0.0f;
    };
    // The forces at a later sample: global noise, wind and flow map.
    Forces ComputeForces(BrushTrackingState* current);
    // One sub-step of the swarm toward the target with drift (dx, dy), local
    // noise scaled by s (4R at the call); every particle in index order.
    void UpdateParticles(BrushTrackingState* current, float dx, float dy, float tx, float ty, float s);

    // Dynamic-stamp answers from the swarm.
    void GetDynamicStampBoundingBoxCenter(float t, float& cx, float& cy) const override;
    void GetDynamicStampRadius(float t, float& r) const override;
    unsigned GetSpeckleCount() const override;
    void GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y, float& opacity) const override;

    OrbitParticles* swarm() { return orbitParticles.get(); }
    float stepScale = 0.0f;        // time step of a sub-step before its expression
    float baseAcceleration = 0.0f; // acceleration factor of the last particle
    float accelerationStep = 0.0f; // added per particle toward the first

private:
    OrbitParticlesBrush(CBrushType type, CBrushGlobals* globals);
    // The step and acceleration values from the variant, and the swarm
    // rebuilt for a new particle count or re-initialised in place.
    void BuildSwarm();
    // Draws the current sub-step's segments in particle order and returns
    // the rectangle they changed.
    Zantiq::Orvella::Utility::CRect DrawSubStep(BrushTrackingState* previous, BrushTrackingState* current, float opacity, float grain);

    std::unique_ptr<OrbitParticles> orbitParticles;
    unsigned strokeColorCount = 0; // colour records SetUpStroke made
};

// Registers the orbit brush for its four brush types (the engine's start-up).
bool register_orbit_particles_brush(brush_engine& e);

} // namespace Zantiq::Orvella::Brush
