// The rendered brush: the media tool of the ribbon dab type. Each stroke
// owns one texture-mapped ribbon (CMappedStroke) and feeds it, per tracked
// sample, the segment from the previous sample with the radius, opacity and
// colour at both ends. The colour runs through the paint well (resaturation,
// bleed, alpha wells) as a dab brush's would, or comes from the clone
// source. With an impasto depth plane the segment is drawn again as depth.
#pragma once

#include <memory>

#include "brush/media/bitmap_brush.h"
#include "brush/media/texture_stroke.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine;

// The tool kind of the ribbon dab type (dab type 18).
constexpr Zantiq::Orvella::Brush::CBrushType kRenderedBrushType = 5;

class CRenderedBrush : public CBitmapBrush {
public:
    // Null unless `type` is the rendered brush's kind.
    static Zantiq::Orvella::Brush::CBrush* Create(Zantiq::Orvella::Brush::CBrushType type,
                                                  Zantiq::Orvella::Brush::CBrushGlobals* globals);
    CRenderedBrush(Zantiq::Orvella::Brush::CBrushType type,
                   Zantiq::Orvella::Brush::CBrushGlobals* globals);
    ~CRenderedBrush() override;

    void SetUpToolStroke(Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* target_canvas, mask_entry* mask) override;
    void EndStroke(Zantiq::Orvella::Utility::CRect& changed) override;
    // The colour the registry handed the tools last.
    CPixel GetColor() override;
    void SetColor(CPixel) override {}
    void DoSetUp() override;
    void ComputeBristles(Zantiq::Orvella::Brush::BrushTrackingState*,
                         Zantiq::Orvella::Brush::BrushTrackingState*, bool) override {}
    void PaintFirstPoint(Zantiq::Orvella::Brush::BrushTrackingState* previous,
                         Zantiq::Orvella::Brush::BrushTrackingState* current) override;
    void PaintNextPoint(Zantiq::Orvella::Brush::BrushTrackingState* previous,
                        Zantiq::Orvella::Brush::BrushTrackingState* current,
                        Zantiq::Orvella::Brush::BlendMode mode, Zantiq::Orvella::Utility::CRect& changed) override;
    // The tool draws no random numbers of its own: colour variability comes
    // from the registry's shared generator.
    void Reset(int) override {}
    bool KeepsRandomState() const override { return false; }

    // The stroke's ribbon; null outside a stroke.
    CMappedStroke* mapped_stroke() const { return stroke_.get(); }
    // Everything the stroke changed so far.
    const Zantiq::Orvella::Utility::CRect& stroke_rect() const { return stroke_rect_; }
    float previous_radius() const { return previous_radius_; }
    CPixel current_color() const { return current_; }
    CPixel base_color() const { return base_; }
    CPixel well_color() const { return well_; }

private:
    float previous_radius_ = 0.0f;
    std::unique_ptr<CMappedStroke> stroke_;
    Zantiq::Orvella::Utility::CRect stroke_rect_{0, 0, 0, 0};
    CPixel current_{0};
    CPixel base_{0};
    CPixel well_{0};
};

// Registers the rendered brush's factory with the tool registry.
void register_rendered_brush(Zantiq::Orvella::Brush::brush_engine& e);

} // namespace Zantiq::Orvella::Brush
