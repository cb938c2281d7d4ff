// The stroke road reaches the dynamics only through its service slots; this
// is where the engine's own implementations are put into them.
#include "brush/engine/stroke_dynamics.h"

#include "brush/engine/animation_fraction.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/color_variability.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/drop_stores.h"
#include "brush/engine/method_table.h"
#include "brush/engine/paint_well.h"
#include "brush/media/wc_line_ops.h"

void install_stroke_dynamics() {
    stroke_services& s = g_stroke_services;
    s.animation_fraction = [](int animator, bool invert, float direction, int treatment, BrushTrackingState* state,
                              int controller) -> int32_t {
        return get_animation_fraction(animator, invert, direction, treatment, state, controller);
    };
    s.animation_start = [] { animation_start(); };
    s.clone_sample_color = [](int32_t* position) {
        BrushSavePnt at;
        at.x = position[0];
        at.y = position[1];
        clone_sample_color(&at);
        return true;
    };
    s.well_preproc = [](Point at, int32_t radius, uint32_t last_color, float resat, float resat_alpha,
                        BrushTrackingState* state) { well_preproc(at, radius, last_color, resat, resat_alpha, state); };
    s.well_postproc = [](BrushTrackingState* state, float& resat_alpha) { return well_postproc(state, resat_alpha); };
    register_color_proc("jitter_hsvcolor", jitter_hsvcolor);
    register_color_proc("jitter_rgbcolor", jitter_rgbcolor);
    register_color_proc("jitter_gradient", jitter_gradient);
    register_color_proc("jitter_color_set", jitter_color_set);
    register_color_proc("gradation_color", gradation_color);
    register_location_proc("jitter_location", jitter_location);
}

void register_engine_procs() {
    register_store_proc("drop_store", drop_store);
    register_store_proc("drop_depth_store", drop_depth_store);
    register_store_proc("random_store", random_store);
    register_store_proc("comb_store", comb_store);
    register_store_proc("clone_comb_store", clone_comb_store);
    register_store_proc("dirgrain_store", dirgrain_store);
    register_span_proc("affine_warpproc", affine_warpproc);
    register_span_proc("bilinear_warpproc", bilinear_warpproc);
    register_span_proc("perspective_warpproc", perspective_warpproc);
    register_wc_line_ops();
}
