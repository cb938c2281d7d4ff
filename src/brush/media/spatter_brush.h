// The spatter brushes: a nozzle above the canvas, as for the airbrush,
// shoots a number of random drops per stroke segment, each along a random
// ray inside the spray cone, and each drop is painted where its ray meets
// the canvas: as a round particle (kinds 2 and 18), a single pixel (kind 3),
// an anti-aliased streak pointing away from the spray's centre (kind 8) or
// a drop of liquid ink (kind 13).
#pragma once

#include "brush/engine/cbrush.h"
#include "brush/media/airbrush.h"
#include "brush/media/spatter_slots.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine;

class CSpatterBrush : public Zantiq::Orvella::Brush::CBrush {
public:
    static constexpr Zantiq::Orvella::Brush::CBrushType kParticles = 2;
    static constexpr Zantiq::Orvella::Brush::CBrushType kPixels = 3;
    static constexpr Zantiq::Orvella::Brush::CBrushType kStreaks = 8;
    static constexpr Zantiq::Orvella::Brush::CBrushType kLiquidInk = 13;
    static constexpr Zantiq::Orvella::Brush::CBrushType kParticlesOnce = 18;

    CSpatterBrush(Zantiq::Orvella::Brush::CBrushType type,
                  Zantiq::Orvella::Brush::CBrushGlobals* globals);
    ~CSpatterBrush() override = default;

    // A new spatter brush for kinds 2, 3, 8, 13 and 18; null for any other.
    static Zantiq::Orvella::Brush::CBrush* Create(Zantiq::Orvella::Brush::CBrushType type,
                                                  Zantiq::Orvella::Brush::CBrushGlobals* globals);
    static bool Serves(Zantiq::Orvella::Brush::CBrushType type);

    int SetUpTool() override { return 0; }
    void SetUpToolStroke(Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* target_canvas, mask_entry* mask) override;
    // Sprays the segment from the previous sample to the current one; the
    // first sample sprays nothing. `flip` mirrors the spray axis.
    void PaintVector(int copy, Zantiq::Orvella::Brush::BrushTrackingState* previous,
                     Zantiq::Orvella::Brush::BrushTrackingState* current, bool first,
                     Zantiq::Orvella::Brush::BlendMode mode, bool flip,
                     Zantiq::Orvella::Brush::BrushTrackingState* extra,
                     Zantiq::Orvella::Brush::PaintVectorArgs& args) override;
    void EndStroke(Zantiq::Orvella::Utility::CRect& changed) override;
    CPixel GetColor() override { return globals ? CPixel(globals->color) : CPixel(0); }
    void SetColor(CPixel) override {}
    void Reset(int) override {}
    bool KeepsRandomState() const override { return false; }

    // Sprays one segment; `depth_pass` is the depth flag of the single-pass
    // particles and of the first pass of kind 2. `changed` becomes what the
    // drops painted.
    void RenderAirbrushLine(Zantiq::Orvella::Brush::BrushTrackingState* previous,
                            Zantiq::Orvella::Brush::BrushTrackingState* current, bool flip,
                            Zantiq::Orvella::Utility::CRect& changed, bool depth_pass);

    // The streak's colour procedure: colour by the brush source and a tent
    // of opacity across the streak, scaled by the drop's opacity.
    static void GradientProc(void* record, int t, CPixel& colour, int& opacity, bool plain);

    // What the streak's colour procedure reads.
    struct streak_record {
        int brush_source = 0; // the variant's colour source
        int drop_opacity = 0; // 16.16
        CPixel bleed_colour = 0;
        CPixel drop_colour = 0;
    };
    streak_record streak;
    bool line_ready = false; // kind 8 has its line for the stroke
};

// Registers the spatter brushes' factory for their kinds.
void register_spatter_brushes(Zantiq::Orvella::Brush::brush_engine& e);

} // namespace Zantiq::Orvella::Brush
