// The engine's per-dab dynamics (expressions, the paint well and the pixel
// wells, colour variability and dab scatter) as the stroke road asks for them.
#pragma once

#include "brush/engine/dab_output.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine;

// The engine's own stroke dynamics: animation fractions, the clone colour,
// the paint and pixel wells, and the wrap-around pattern's positions.
class EngineStrokeDynamics : public IStrokeDynamics {
public:
    int32_t animation_fraction(const stroke_context& stroke, const brush_def_record& brush,
                               int animator, bool invert, float direction, int treatment,
                               BrushTrackingState* state, int controller) override;
    void animation_start(const stroke_context& stroke) override;
    bool clone_sample_color(const stroke_context& stroke, int32_t* position) override;
    bool use_pixel_well(const brush_def_record& brush) override;
    bool use_pixel_well_depth(const EngineContext& host, const brush_def_record& brush) override;
    void pixel_well_preproc(const stroke_context& stroke, int copy, Point at,
                            pen_header* dab) override;
    void pixel_well_postproc(const stroke_context& stroke, int copy, Point at,
                             pen_header* dab) override;
    void pixel_well_depth_preproc(const stroke_context& stroke, int copy, Point at,
                                  pen_header* dab) override;
    void pixel_well_depth_postproc(const stroke_context& stroke, int copy, Point at,
                                   pen_header* dab) override;
    bool has_paint_well() override { return true; }
    void well_preproc(const stroke_context& stroke, Point at, int32_t radius, uint32_t last_color,
                      float resat, float resat_alpha, BrushTrackingState* state) override;
    uint32_t well_postproc(const stroke_context& stroke, BrushTrackingState* state,
                           float& resat_alpha, uint32_t last_color) override;
    void pixel_well_init(const stroke_context& stroke, Point at, int offset_h,
                         int offset_v) override;
    void pixel_well_depth_init(const stroke_context& stroke, Point at, int offset_h,
                               int offset_v) override;
    void enumerate_pattern_symmetries(stroke_context& stroke, Zantiq::Orvella::Picture::picture* target, Point at, int32_t* position,
                                      int16_t flag, pen_header* dab, symmetric_store_proc store) override;
};

// Registers the stroke dynamics of engine `e` (kept with its services) and
// the colour and location procedures by name; engine start-up calls it.
void install_stroke_dynamics(brush_engine& e);

// Registers the engine's own stores that move pixels (drop, drop depth,
// random, comb, clone comb, directional grain), the clone warps, the span
// kernels with their vector forms and the depth well's smoothing forms under
// the names the method table looks up; the depth well's resaturation goes
// into engine `e`.
void register_engine_procs(brush_engine& e);

} // namespace Zantiq::Orvella::Brush
