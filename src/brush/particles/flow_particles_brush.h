// The flow particle brush: particles emitted at the brush drift for 16
// stroke steps through a flow field of global and local noise, wind and the
// flow map's slope; each step of a particle is drawn as one line segment
// whose opacity fades with its age through the brush profile, or (thick
// variant) becomes one speckle of the engine's dynamic stamp.
//
// Determinism: particles move and are emitted again in parallel, each drawing
// its spawn values from its own random stream seeded from the stroke (one
// draw of the stroke's generator per step mixed with the particle index), so
// no generator is shared between threads; their segments are then sampled,
// drawn and bled in particle order on the stroke's thread. The same strokes
// paint the same pixels at any thread count.
#pragma once

#include "brush/particles/flow_particles.h"
#include "brush/particles/particles_brush.h"

#include <cstdint>
#include <vector>

namespace Zantiq::Orvella::Brush {

struct brush_engine;

class FlowParticlesBrush : public ParticlesBrush {
public:
    // The brush for flow types 23, 26, 29 and 32; null for any other type.
    static CBrush* Create(CBrushType type, CBrushGlobals* globals);
    FlowParticlesBrush(CBrushType type, CBrushGlobals* globals);
    ~FlowParticlesBrush() override;

    // Spawn values come from per-particle streams seeded from the stroke's
    // generator, which the engine reseeds; nothing of its own to reseed.
    void Reset(int) override {}
    bool KeepsRandomState() const override { return false; }
    // Base set-up, then the particle set (rebuilt only when the count
    // changes), the emission rate and the step length.
    int SetUpTool() override;
    // Base set-up, the particle set fitted to the variant as it is now; a new
    // global noise field when the variant asks for it; no particle is live.
    void SetUpToolStroke(Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* target_canvas, mask_entry* mask) override;
    void PaintVector(int index, BrushTrackingState* previous, BrushTrackingState* current, bool first,
                     BlendMode mode, bool last, BrushTrackingState* stamp, PaintVectorArgs& args) override;
    void EndStroke(Zantiq::Orvella::Utility::CRect& changed) override;
    Zantiq::Orvella::Utility::CRect GetParticlesRect() override;

    void GetDynamicStampBoundingBoxCenter(float t, float& cx, float& cy) const override;
    void GetDynamicStampRadius(float t, float& r) const override;
    unsigned GetSpeckleCount() const override;
    void GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y, float& opacity) const override;

    // Moves every live particle of age at most maxAge one step along the
    // flow field; `opacity` is the step's opacity.
    void UpdateParticles(BrushTrackingState* current, float opacity);
    // The flow direction (nx, ny) at a particle, the flow map's slope
    // (`gradient`) and its level there.
    void GetFlowData(float x, float y, float vx, float vy, float& nx, float& ny, unsigned age, unsigned index,
                     BrushTrackingState* current, float& gradient, float& level);
    // Spawn values at (x, y) for a step of radius `scale`, drawn from the
    // stroke's generator: position, direction, weight and damping.
    void GetParticleData(float x, float y, float& px, float& py, float& vx, float& vy, float& weight,
                         float& damping, BrushTrackingState* current, float scale);
    // The spawn position and unit direction only.
    void GetInitialPos(float x, float y, float& px, float& py, float& dx, float& dy, BrushTrackingState* current,
                       float scale);

    FlowParticles* flowParticles = nullptr;
    unsigned maxAge = 16;
    unsigned emitPerStep = 1;
    float stepLength = 0.0f;

private:
    // The particle set (rebuilt only when the count changes, empty), the
    // emission rate and the step length for the current variant.
    void FitToVariant();
    // The values of one step that every particle shares.
    struct StepValues {
        float jitter = 0;                   // emission jitter × its expression
        float globalAmount = 0, localAmount = 0; // noise amounts with expressions
        float D = 0.01f;                    // sum of the force amounts
        float windAmount = 0;               // wind strength × its expression
        float flowmapSquared = 0;
        bool flowmap = false;               // the flow map is read
        float gradSketch = 0, lumSketch = 0; // G and L of the opacity factor
        float dampingBase = 1, dampingJitter = 0, weight = 1, weightJitter = 0;
    };
    StepValues StepValuesAt(BrushTrackingState* current);
    // Spawn values from a source of uniform draws in [0, 1).
    template <class Draw>
    void Spawn(const StepValues& v, float x, float y, float scale, Draw& r, float& px, float& py, float& vx,
               float& vy, float& weight, float& damping) const;
    void FlowAt(const StepValues& v, float x, float y, float vx, float vy, unsigned age, unsigned index,
                float& nx, float& ny, float& gradient, float& level);
    void UpdateParticles(const StepValues& v, float opacity);
    // Emits again, at (px, py), every live particle older than maxAge;
    // `reborn` marks them. Runs on the threads, each particle from its own
    // stream.
    void ReEmit(const StepValues& v, float px, float py, float radius);
    // Runs `step(i)` for i < n, on the threads when the variant and the
    // engine allow it (the work must be pure per particle).
    template <class Step>
    void ForParticles(unsigned n, bool pure, Step step);
    // Samples, draws and bleeds the live particles' segments in order.
    void DrawParticles(BrushTrackingState* previous, BrushTrackingState* current, bool first);
    void ReportToGhost();

    StepValues step;
    // One entry per particle: emitted again in this step (nothing drawn).
    // Sized with the particle set, so a step allocates nothing.
    std::vector<unsigned char> reborn;
    // This step's seed of the particles' spawn streams.
    int32_t stepSeed = 1;
};

// Registers the flow particle brush for its four brush types.
void register_flow_particles_brush(brush_engine& e);

} // namespace Zantiq::Orvella::Brush
