// The spring particle brush: a small net of particles joined by springs,
// its first particle an anchor that follows the brush while the others hang
// on the net and trail behind; each sample draws every particle's trail and
// a link to its neighbour, or feeds the particles to the dynamic stamp.
#pragma once

#include <cstdint>
#include <vector>

#include "brush/particles/particles_brush.h"
#include "brush/particles/verlet_springs.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine;

class SpringParticlesBrush : public ParticlesBrush {
public:
    static CBrush* Create(CBrushType type, CBrushGlobals* globals);
    SpringParticlesBrush(CBrushType type, CBrushGlobals* globals);
    ~SpringParticlesBrush() override;

    // The base's set-up only: the net is built at each stroke's first point.
    int SetUpTool() override;
    void SetUpToolStroke(Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* target_canvas, mask_entry* mask) override;
    void PaintVector(int sample, BrushTrackingState* previous, BrushTrackingState* current, bool first,
                     BlendMode mode, bool last, BrushTrackingState* stamp, PaintVectorArgs& args) override;
    void EndStroke(Zantiq::Orvella::Utility::CRect& changed) override;
    Zantiq::Orvella::Utility::CRect GetParticlesRect() override;
    // The net draws from the shared generator, which the engine reseeds.
    void Reset(int) override {}
    bool KeepsRandomState() const override { return false; }

    void GetDynamicStampBoundingBoxCenter(float t, float& cx, float& cy) const override;
    void GetDynamicStampRadius(float t, float& r) const override;
    unsigned GetSpeckleCount() const override;
    void GetSpecklePosAndOpacity(unsigned i, float t, float& x, float& y, float& opacity) const override;

    // Builds the net for the variant's geometry at (x, y) and, when the size
    // expression is live, lets it settle.
    void InitPhysics(float x, float y, BrushTrackingState* sample);
    // Noise, flow map and wind push every particle but the anchor.
    void UpdateParticles(float x, float y, BrushTrackingState* sample);
    // Stiffness and rest-length scaling by their live expressions.
    void UpdateSprings(BrushTrackingState* sample);
    // Draws the net's last step (trails and links) and returns what changed.
    Zantiq::Orvella::Utility::CRect RenderParticles(float opacity, BrushTrackingState* previous, BrushTrackingState* current,
                          BlendMode mode);
    void AddParticle(float x, float y);
    void AddSpring(SpringParticle* a, SpringParticle* b, float restLength, float maxLength, bool shown);
    void AddSpring(SpringParticle* a, SpringParticle* b, float restLength, float maxLength, float minLength,
                   float stiffnessScale, bool shown);

    // Particle 0 is the anchor; the first spring list is what the ghost shows.
    VerletPhysics physics;

private:
    // One particle's trail and its link to the previous particle of the list.
    void RenderParticle(unsigned i, unsigned firstDrawn, float opacity, BrushTrackingState* current,
                        float grain);
    void ReportNet();
    float Random() const;

    std::vector<float> ghostXY;
    std::vector<uint32_t> ghostPairs;
};

// Registers the spring brush for its four brush types (start-up).
void register_spring_particles_brush(brush_engine& e);

} // namespace Zantiq::Orvella::Brush
