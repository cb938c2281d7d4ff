// The pure airbrush: a nozzle hanging at the brush radius above the canvas
// sprays a cone of paint along the pen's tilt and bearing; every pixel whose
// direction from the nozzle lies inside the cone gets paint, weighted by its
// closeness to the cone's axis. A tilted pen paints the conic section in
// which the cone meets the canvas. One dab per stroke sample.
#pragma once

#include "brush/engine/cbrush.h"
#include "brush/media/airbrush_common.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine;

struct CPoint3D {
    float x = 0, y = 0, z = 0;
};
struct CVector3D {
    float x = 0, y = 0, z = 0;
};

// The spray axis of a pen with tilt t and bearing b (radians); `flip`
// mirrors it in x and y.
CVector3D spray_axis(float tilt, float bearing, bool flip);

class CPureAirbrush : public Zantiq::Orvella::Brush::CBrush {
public:
    CPureAirbrush(Zantiq::Orvella::Brush::CBrushType type,
                  Zantiq::Orvella::Brush::CBrushGlobals* globals);
    ~CPureAirbrush() override = default;

    // A new airbrush for kind 4; null for any other kind.
    static Zantiq::Orvella::Brush::CBrush* Create(Zantiq::Orvella::Brush::CBrushType type,
                                                  Zantiq::Orvella::Brush::CBrushGlobals* globals);

    int SetUpTool() override { return 0; }
    void SetUpToolStroke(Zantiq::Orvella::Picture::picture* target, Zantiq::Orvella::Picture::canvas* target_canvas, mask_entry* mask) override;
    // One dab per sample from the second on, at the previous sample's
    // position with the current sample's tilt and bearing; `flip` mirrors
    // the axis.
    void PaintVector(int copy, Zantiq::Orvella::Brush::BrushTrackingState* previous,
                     Zantiq::Orvella::Brush::BrushTrackingState* current, bool first,
                     Zantiq::Orvella::Brush::BlendMode mode, bool flip,
                     Zantiq::Orvella::Brush::BrushTrackingState* extra,
                     Zantiq::Orvella::Brush::PaintVectorArgs& args) override;
    void EndStroke(Zantiq::Orvella::Utility::CRect& changed) override;
    CPixel GetColor() override;
    void SetColor(CPixel) override {}
    void Reset(int) override {}
    bool KeepsRandomState() const override { return false; }

    // Renders one dab into the target's tiles, at every wrap-around copy of
    // the nozzle; `changed` grows by what was painted.
    void PictureRenderDab(Zantiq::Orvella::Picture::picture* target, const CPoint3D& nozzle, const CVector3D& axis, float spread,
                          float opacity, Zantiq::Orvella::Utility::CRect& changed, bool depth_pass);
    // Renders one dab into an opened tile, nozzle in tile coordinates;
    // `changed` becomes the clipped rectangle painted (empty when none).
    void RenderDab(spray_tile& tile, const CPoint3D& nozzle, const CVector3D& axis, float spread,
                   float opacity, Zantiq::Orvella::Utility::CRect& changed, bool depth_pass);

    // Whether the cone (nozzle, cosine of the half-angle, axis) meets the
    // canvas in an ellipse; its extreme x and y values, in the order x, y,
    // x, y.
    static bool ComputeConeIntersectionBounds(const CPoint3D& nozzle, float cos_spread,
                                              const CVector3D& axis, float& x0, float& y0, float& x1,
                                              float& y1);
    // The same bounds rounded out to whole pixels (right and bottom
    // exclusive); empty when the cone meets no ellipse.
    static void RenderDabRect(const CPoint3D& nozzle, const CVector3D& axis, float spread, float,
                              Zantiq::Orvella::Utility::CRect& rect);

    CPixel dab_color = 0;
};

// Registers the airbrush's factory for its kind.
void register_airbrush(Zantiq::Orvella::Brush::brush_engine& e);

} // namespace Zantiq::Orvella::Brush
