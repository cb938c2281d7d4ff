// The stroke road reaches the dynamics only through IStrokeDynamics; this is
// the engine's own implementation, installed at start-up.
#include "brush/engine/stroke_dynamics.h"

#include "brush/engine/animation_fraction.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/color_variability.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/drop_stores.h"
#include "brush/engine/method_table.h"
#include "brush/engine/brush_suite.h"
#include "brush/engine/depth_wells.h"
#include "brush/engine/paint_well.h"
#include "brush/engine/pixel_wells.h"
#include "brush/kernels/span_procs.h"
#include "brush/engine/engine_state.h"

#include <string>

namespace Zantiq::Orvella::Brush {

// Only the engine is taken out of the stroke; the other arguments pass through as given, and the
// callee's 32-bit result is returned unchanged.
int32_t EngineStrokeDynamics::animation_fraction(const stroke_context& stroke,
                                                 const brush_def_record& brush, int animator,
                                                 bool invert, float direction, int treatment,
                                                 BrushTrackingState* state, int controller) {
    return get_animation_fraction(stroke.engine, brush, animator, invert, direction, treatment,
                                  state, controller);
}

// The leading :: is needed: inside the class the bare name finds this member and lookup stops
// there, never reaching the namespace function of the same name. The other forwarders that share a
// name with their target are qualified for the same reason.
void EngineStrokeDynamics::animation_start(const stroke_context& stroke) {
    ::Zantiq::Orvella::Brush::animation_start(stroke.engine);
}

// The sampler works on a local copy of the two coordinates, so `position` keeps its values. No
// colour is returned from here; the sampler is given stroke.state(), and the result is true for
// each call.
bool EngineStrokeDynamics::clone_sample_color(const stroke_context& stroke, int32_t* position) {
    Utility::BrushSavePnt at;
    at.x = position[0];
    at.y = position[1];
    ::Zantiq::Orvella::Brush::clone_sample_color(stroke.state(), &at);
    return true;
}

bool EngineStrokeDynamics::use_pixel_well(const brush_def_record& brush) {
    return ::Zantiq::Orvella::Brush::use_pixel_well(brush);
}
// Unlike the plain pixel-well test, this one also takes the host context, so its answer may rest
// on more than the brush record.
bool EngineStrokeDynamics::use_pixel_well_depth(const EngineContext& host,
                                                const brush_def_record& brush) {
    return ::Zantiq::Orvella::Brush::use_pixel_well_depth(host, brush);
}

// The pixel-well forwarders hand over the whole stroke context, while the paint-well ones below
// split it into engine and painting.
void EngineStrokeDynamics::pixel_well_preproc(const stroke_context& stroke, int copy, Point at,
                                              pen_header* dab) {
    ::Zantiq::Orvella::Brush::pixel_well_preproc(stroke, copy, at, dab);
}
void EngineStrokeDynamics::pixel_well_postproc(const stroke_context& stroke, int copy, Point at,
                                               pen_header* dab) {
    ::Zantiq::Orvella::Brush::pixel_well_postproc(stroke, copy, at, dab);
}
void EngineStrokeDynamics::pixel_well_depth_preproc(const stroke_context& stroke, int copy,
                                                    Point at, pen_header* dab) {
    ::Zantiq::Orvella::Brush::pixel_well_depth_preproc(stroke, copy, at, dab);
}
void EngineStrokeDynamics::pixel_well_depth_postproc(const stroke_context& stroke, int copy,
                                                     Point at, pen_header* dab) {
    ::Zantiq::Orvella::Brush::pixel_well_depth_postproc(stroke, copy, at, dab);
}

// stroke.painting is dereferenced here and in well_postproc without a test, so it must be set
// before either call.
void EngineStrokeDynamics::well_preproc(const stroke_context& stroke, Point at, int32_t radius,
                                        uint32_t last_color, float resat, float resat_alpha,
                                        BrushTrackingState* state) {
    ::Zantiq::Orvella::Brush::well_preproc(stroke.engine, *stroke.painting, at, radius, last_color, resat,
                                           resat_alpha, state);
}

// The last parameter is unnamed because the callee has no use for a last colour. resat_alpha goes
// on by reference, so a change made by the callee reaches the caller's variable.
uint32_t EngineStrokeDynamics::well_postproc(const stroke_context& stroke,
                                             BrushTrackingState* state, float& resat_alpha,
                                             uint32_t) {
    return ::Zantiq::Orvella::Brush::well_postproc(stroke.engine, *stroke.painting, state, resat_alpha);
}

void EngineStrokeDynamics::pixel_well_init(const stroke_context& stroke, Point at, int offset_h,
                                           int offset_v) {
    ::Zantiq::Orvella::Brush::pixel_well_init(stroke, at, offset_h, offset_v);
}
void EngineStrokeDynamics::pixel_well_depth_init(const stroke_context& stroke, Point at,
                                                 int offset_h, int offset_v) {
    ::Zantiq::Orvella::Brush::pixel_well_depth_init(stroke, at, offset_h, offset_v);
}

// A dab on a wrap-around pattern is stored at each of its copies in the
// neighbouring pattern tiles too.
void EngineStrokeDynamics::enumerate_pattern_symmetries(stroke_context& stroke, Picture::picture* target, Point at,
                                                        int32_t* position, int16_t flag, pen_header* dab,
                                                        symmetric_store_proc store) {
    // Nine entries are enough for a tile and its eight neighbours. wrap_around_visits fills the
    // first n of them, so n must stay within nine.
    Point offsets[9];
    const int n = wrap_around_visits(stroke.host, target, offsets);
    // `position` is rewritten for each visit, so each offset is added to this saved start; adding
    // to the running value would pile the offsets up.
    const int32_t saved[2] = {position[0], position[1]};
    for (int i = 0; i < n; ++i) {
        // `position` is 16.16 fixed point with the horizontal value first, so a whole-pixel offset
        // is scaled by 65536: 256 pixels add 16777216.
        position[0] = saved[0] + offsets[i].h * 65536;
        position[1] = saved[1] + offsets[i].v * 65536;
        // Point takes the vertical value first, the reverse of `position`. The casts are needed
        // because the sums are int, which braces do not narrow implicitly. The store gets both
        // forms of the location shifted by the same offset.
        store(stroke, target, Point{int16_t(at.v + offsets[i].v), int16_t(at.h + offsets[i].h)}, position, flag, dab);
    }
    // The caller's array gets its own values back, so the shifts stay invisible after the call.
    position[0] = saved[0];
    position[1] = saved[1];
}

void install_stroke_dynamics(brush_engine& e) {
    // StrokeDynamics receives a bare address, while the object stays with e.services; it must
    // therefore live as long as strokes use the installed dynamics.
    StrokeDynamics::set(&e.services.held<EngineStrokeDynamics>());
    // These procedures are registered by name alone, whereas the store and span procedures below
    // are registered with an engine.
    register_color_proc("jitter_hsvcolor", jitter_hsvcolor);
    register_color_proc("jitter_rgbcolor", jitter_rgbcolor);
    register_color_proc("jitter_gradient", jitter_gradient);
    register_color_proc("jitter_color_set", jitter_color_set);
    register_color_proc("gradation_color", gradation_color);
    register_location_proc("jitter_location", jitter_location);
}

void register_engine_procs(brush_engine& e) {
    // The strings are lookup keys, independent of the function names: renaming a function is
    // harmless, but changing a string breaks whoever looks up the old one.
    register_store_proc(e, "drop_store", drop_store);
    register_store_proc(e, "drop_depth_store", drop_depth_store);
    register_store_proc(e, "random_store", random_store);
    register_store_proc(e, "comb_store", comb_store);
    register_store_proc(e, "clone_comb_store", clone_comb_store);
    register_store_proc(e, "dirgrain_store", dirgrain_store);
    register_span_proc(e, "affine_warpproc", affine_warpproc);
    register_span_proc(e, "bilinear_warpproc", bilinear_warpproc);
    register_span_proc(e, "perspective_warpproc", perspective_warpproc);
    // A plowing depth brush tops its depth well up by its own depth at each
    // dab; the depth well's smear is chosen among its smoothing forms.
    register_depth_resat_proc(e, process_depth_well_resat);
    register_depth_smoothing_procs(e);
    // The span kernels, each with its vector forms under "_SSE" and "_AVX2".
    for (const span_proc_forms& f : span_proc_list()) {
        const std::string name(f.name);
        register_span_proc(e, name, f.scalar);
        // A null pointer means the kernel has no such vector form, and then no suffixed name
        // exists. A kernel "fill" with only an SSE form gives "fill" and "fill_SSE", so a lookup
        // of "fill_AVX2" needs a fallback.
        if (f.sse) register_span_proc(e, name + "_SSE", f.sse);
        if (f.avx2) register_span_proc(e, name + "_AVX2", f.avx2);
    }
}

} // namespace Zantiq::Orvella::Brush
