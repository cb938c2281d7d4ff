// The base of the media tools that paint a stroke as a rendered bitmap
// rather than as stamped bristles (the rendered brush, the digital oil
// tool). It turns the engine's one call per stroke sample, PaintVector, into
// PaintFirstPoint and PaintNextPoint, steps the deformable media simulation
// around them when the current variant asks for it, and reports the pixels
// each sample changed.
#pragma once

#include "brush/engine/pixel_wells.h"

#include <cstdint>

#include "brush/engine/cbrush.h"
#include "brush/particles/deformable_brush.h"

namespace Zantiq::Orvella::Brush {

// Bit of brush_def_record::behavior_flags asking for the deformable media;
// whether the tool's variant paints with it is use_deformable_brush() of
// the engine (pixel_wells.h).
constexpr int32_t kBehaviorDeformableMedia = 0x400000;

class CBitmapBrush : public Zantiq::Orvella::Brush::CBrush,
                     public Zantiq::Orvella::Brush::CDeformableBitmapBrush {
public:
    CBitmapBrush(Zantiq::Orvella::Brush::CBrushType type,
                 Zantiq::Orvella::Brush::CBrushGlobals* globals)
        : CBrush(type, globals) {}
    ~CBitmapBrush() override;

    // DoSetUp, then builds (or keeps) the deformable head from the current
    // variant when it uses it. Always 0, so a set-up of all tools goes on.
    int SetUpTool() override;
    // The deformable head is built again as a new program builds it: the
    // bend its spine kept from the strokes before goes.
    void RestartRunningState() override;
    // Once per sample and stroke copy: ComputeBristles, the simulation steps
    // (two at a first point, one later; each moves the sample to the
    // spine's tip), then PaintFirstPoint or PaintNextPoint; the rectangle
    // the latter changed goes to the host.
    void PaintVector(int copy, Zantiq::Orvella::Brush::BrushTrackingState* previous,
                     Zantiq::Orvella::Brush::BrushTrackingState* current, bool first,
                     Zantiq::Orvella::Brush::BlendMode mode, bool flag,
                     Zantiq::Orvella::Brush::BrushTrackingState* extra,
                     Zantiq::Orvella::Brush::PaintVectorArgs& args) override;
    // Lifts the simulated tip (two steps with no sample); `changed` is left
    // alone. Derived tools call it at the end of their own EndStroke.
    void EndStroke(Zantiq::Orvella::Utility::CRect& changed) override;

    virtual void PaintFirstPoint(Zantiq::Orvella::Brush::BrushTrackingState* previous,
                                 Zantiq::Orvella::Brush::BrushTrackingState* current) = 0;
    virtual void PaintNextPoint(Zantiq::Orvella::Brush::BrushTrackingState* previous,
                                Zantiq::Orvella::Brush::BrushTrackingState* current,
                                Zantiq::Orvella::Brush::BlendMode mode, Zantiq::Orvella::Utility::CRect& changed) = 0;

private:
    // Builds (or keeps) the head for the current variant when it uses one.
    void InitializeHead();
};

} // namespace Zantiq::Orvella::Brush
