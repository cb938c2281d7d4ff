// The span kernels ("vector procs"): each composites one span of dab
// coverage into the pixels of one tile row, as described by a
// VectorBrushMessage (store_procs.h) and the brush state. Every kernel does
// nothing for a count below 1 or a draw mode outside 1 to 3, and never
// touches a pixel whose coverage byte is 0.
//
// Kernels with vector forms come in three: the scalar form, `_SSE` (groups
// of 4 pixels, SSE2) and `_AVX2` (groups of 8, compiled for AVX2 and only
// to be called where the processor has it). The vector forms paint the
// pixels after their last whole group exactly as the scalar form does, and
// differ from it only where stated (pen_opacity's dither token is the
// pixel's own in every form):
// - on a layer, the vector groups re-encode partly clear pixels in single
//   precision (k = 255 / (255 - t), each channel (c - t) * k rounded to
//   nearest even), which is one level off the integer table for 321 of the
//   32,639 (t, c) pairs;
// - the clone forms reduce the weight by the source's selection rounding
//   to nearest (w * (255 - u) * f(1/255)) instead of rounding down;
// - when opacity_16447 or opacity_516 (pen and clone opacity),
//   opacity_257 or opacity_516 (grain forms), or grain_u16, grain_257 or
//   opacity_257 (grain bandpass forms) is 0 they return at once.
#pragma once

#include "brush/engine/rand_table.h"

#include <string_view>
#include <vector>

#include "brush/engine/store_procs.h"
#include "utility/simd_level.h"

namespace Zantiq::Orvella::Brush {

struct brush_engine;

// Opacity: toward the paint colour with dither, toward the clone source,
// and the hard-edged overwrites.
void pen_opacity(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                 Zantiq::Orvella::Brush::brush_state_record* state);
void pen_opacity_SSE(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                     Zantiq::Orvella::Brush::brush_state_record* state);
void pen_opacity_AVX2(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                      Zantiq::Orvella::Brush::brush_state_record* state);
void clone_pen_opacity(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                       Zantiq::Orvella::Brush::brush_state_record* state);
void clone_pen_opacity_SSE(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                           Zantiq::Orvella::Brush::brush_state_record* state);
void clone_pen_opacity_AVX2(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                            Zantiq::Orvella::Brush::brush_state_record* state);
void flat_overwrite(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                    Zantiq::Orvella::Brush::brush_state_record* state);
// pen_opacity's three forms over a block of rows.
void pen_opacity_rows(Zantiq::Orvella::Brush::VectorBrushRows* block,
                      Zantiq::Orvella::Brush::brush_state_record* state);
void pen_opacity_SSE_rows(Zantiq::Orvella::Brush::VectorBrushRows* block,
                          Zantiq::Orvella::Brush::brush_state_record* state);
void pen_opacity_AVX2_rows(Zantiq::Orvella::Brush::VectorBrushRows* block,
                           Zantiq::Orvella::Brush::brush_state_record* state);
void clone_flat_overwrite(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                          Zantiq::Orvella::Brush::brush_state_record* state);

// Opacity with the paper grain showing through (grain spans).
void grain_pen_opacity(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                       Zantiq::Orvella::Brush::brush_state_record* state);
void grain_pen_opacity_SSE(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                           Zantiq::Orvella::Brush::brush_state_record* state);
void grain_pen_opacity_AVX2(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                            Zantiq::Orvella::Brush::brush_state_record* state);
void grain_flat_opacity(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                        Zantiq::Orvella::Brush::brush_state_record* state);
void grain_clone_opacity(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                         Zantiq::Orvella::Brush::brush_state_record* state);
void grain_clone_opacity_SSE(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                             Zantiq::Orvella::Brush::brush_state_record* state);
void grain_clone_opacity_AVX2(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                              Zantiq::Orvella::Brush::brush_state_record* state);
void grain_threshold_overwrite(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                               Zantiq::Orvella::Brush::brush_state_record* state);

// Grain bandpass: paint through a band of the paper grain, where the dab's
// threshold rises above the pixel's grain level.
void grain_bandpass_opacity(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                            Zantiq::Orvella::Brush::brush_state_record* state);
void grain_bandpass_opacity_SSE(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                Zantiq::Orvella::Brush::brush_state_record* state);
void grain_bandpass_opacity_AVX2(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                 Zantiq::Orvella::Brush::brush_state_record* state);
void grain_clone_bandpass_opacity(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                  Zantiq::Orvella::Brush::brush_state_record* state);
void grain_clone_bandpass_opacity_SSE(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                      Zantiq::Orvella::Brush::brush_state_record* state);
void grain_clone_bandpass_opacity_AVX2(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                       Zantiq::Orvella::Brush::brush_state_record* state);

// Subtractive: the paint's optical density added through the state's
// colour-mix tables (atab, dtab).
void pen_subtractive(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                     Zantiq::Orvella::Brush::brush_state_record* state);
void grain_pen_subtractive(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                           Zantiq::Orvella::Brush::brush_state_record* state);
void grain_bandpass_subtractive(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                Zantiq::Orvella::Brush::brush_state_record* state);
void bandpass_subtractive(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                          Zantiq::Orvella::Brush::brush_state_record* state);
void grain_threshold_subtractive(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                 Zantiq::Orvella::Brush::brush_state_record* state);

// Eraser, colourise, density and marker (no vector forms). The marker
// paints digital wet cells (`dst`) and reads the picture's pixels (`wet`).
void pen_eraser(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                Zantiq::Orvella::Brush::brush_state_record* state);
void mask_colorize(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                   Zantiq::Orvella::Brush::brush_state_record* state);
void grain_colorize(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                    Zantiq::Orvella::Brush::brush_state_record* state);
void pen_remove_density(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                        Zantiq::Orvella::Brush::brush_state_record* state);
void pen_increase_density(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                          Zantiq::Orvella::Brush::brush_state_record* state);
void grain_marker_opacity(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                          Zantiq::Orvella::Brush::brush_state_record* state);

// Alpha blend: the paint colour composited in single precision, the
// coverage jittered by the state's noise table (the engine's, rand_table.h). The
// forms draw their noise from a position of their own, one per thread, and
// agree up to the noise each pixel draws and, rarely, one level per channel.
void pen_alpha_blend(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                     Zantiq::Orvella::Brush::brush_state_record* state);
void pen_alpha_blend_SSE(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                         Zantiq::Orvella::Brush::brush_state_record* state);
void pen_alpha_blend_AVX2(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                          Zantiq::Orvella::Brush::brush_state_record* state);
// The calling thread's noise position for the alpha-blend form `form`.
int32_t pen_alpha_blend_noise_position(Zantiq::Orvella::Brush::vector_proc form);
// ---- Wet media, masks and depth.
//
// The watercolour layer's kernels: `dst` holds pigment cells (three 10-bit
// densities, blue in bits 0-9, green 10-19, red 20-29) or, for
// wet_LBM_oil, oil cells 0xAARRGGBB; `wet` holds the water cells (floats),
// or the dried pigment cells for wet_remove_density and the two
// wet_LBM_add_dried kernels. The selection is read from `sel` on every
// target.
void grain_wet_subtractive(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                           Zantiq::Orvella::Brush::brush_state_record* state);
void wet_remove_density(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                        Zantiq::Orvella::Brush::brush_state_record* state);
void wet_subtractive(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                     Zantiq::Orvella::Brush::brush_state_record* state);
void wet_LBM_buildup(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                     Zantiq::Orvella::Brush::brush_state_record* state);
void wet_LBM_cover(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                   Zantiq::Orvella::Brush::brush_state_record* state);
void wet_LBM_replace(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                     Zantiq::Orvella::Brush::brush_state_record* state);
void wet_LBM_add_dried_buildup(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                               Zantiq::Orvella::Brush::brush_state_record* state);
void wet_LBM_add_dried_cover(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                             Zantiq::Orvella::Brush::brush_state_record* state);
void wet_LBM_oil(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                 Zantiq::Orvella::Brush::brush_state_record* state);

// The digital wet layer's kernels: `dst` holds its cells (colour bytes,
// 255 no paint, under a wetness byte), `wet` the picture's own pixels,
// read only. The AVX2 form of grain_digital_wet_subtractive gives the
// scalar form's cells.
void grain_digital_wet_subtractive(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                   Zantiq::Orvella::Brush::brush_state_record* state);
void grain_digital_wet_subtractive_AVX2(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                        Zantiq::Orvella::Brush::brush_state_record* state);
void digital_wet_remove_density(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                Zantiq::Orvella::Brush::brush_state_record* state);
void digital_wet_diffuse_subtractive(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                     Zantiq::Orvella::Brush::brush_state_record* state);

// The masked kernels: `dst` is the first byte of an 8-bit plane whose
// values lie the state's mask_step bytes apart; the target is the paint
// colour's lowest byte (255 for mask_eraser).
void pen_mask(Zantiq::Orvella::Brush::VectorBrushMessage* message,
              Zantiq::Orvella::Brush::brush_state_record* state);
void mask_eraser(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                 Zantiq::Orvella::Brush::brush_state_record* state);
void flat_mask_overwrite(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                         Zantiq::Orvella::Brush::brush_state_record* state);
void grain_pen_opacity_mask(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                            Zantiq::Orvella::Brush::brush_state_record* state);
void grain_bandpass_opacity_mask(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                 Zantiq::Orvella::Brush::brush_state_record* state);
void grain_threshold_overwrite_mask(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                    Zantiq::Orvella::Brush::brush_state_record* state);
void pen_zbuf_mask(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                   Zantiq::Orvella::Brush::brush_state_record* state);
void pen_subtractive_mask(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                          Zantiq::Orvella::Brush::brush_state_record* state);
void grain_pen_subtractive_mask(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                Zantiq::Orvella::Brush::brush_state_record* state);
void bandpass_subtractive_mask(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                               Zantiq::Orvella::Brush::brush_state_record* state);
void grain_bandpass_subtractive_mask(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                     Zantiq::Orvella::Brush::brush_state_record* state);
void grain_threshold_subtractive_mask(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                                      Zantiq::Orvella::Brush::brush_state_record* state);

// The impasto kernels: change the low 16 bits of the span's `depth` words
// by the state's depth_88, smoothing_88 and draw_to_mask (4 invert,
// 8 subtract) and the dab's average depth, the state's depth_average; bits 16-31 are kept.
// vp_vector blends toward the depth well's words in `clone_src`, vp_clone
// and vp_weaving read the clone source's colour there.
void vp_vector(Zantiq::Orvella::Brush::VectorBrushMessage* message,
               Zantiq::Orvella::Brush::brush_state_record* state);
void vp_pen(Zantiq::Orvella::Brush::VectorBrushMessage* message,
            Zantiq::Orvella::Brush::brush_state_record* state);
void vp_pen_limit(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                  Zantiq::Orvella::Brush::brush_state_record* state);
void vp_pen_grain(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                  Zantiq::Orvella::Brush::brush_state_record* state);
void vp_clone(Zantiq::Orvella::Brush::VectorBrushMessage* message,
              Zantiq::Orvella::Brush::brush_state_record* state);
void vp_weaving(Zantiq::Orvella::Brush::VectorBrushMessage* message,
                Zantiq::Orvella::Brush::brush_state_record* state);
// The depth well: the dab's depth added to (or, with subtract, taken from)
// n well words, or moved toward 32768 for the limit type, as `args` says;
// each word is rewritten whole. `v` and `h` (the row's place) are not read.
// It reads only its arguments.
void process_depth_well_resat(uint32_t* row, int v, int h, int n,
                              const Zantiq::Orvella::Brush::depth_resat_args& args);
// The well of `smear` smeared along the dab's movement; nothing when the
// dab did not move, the smoothing is below 0.001 or a buffer is missing.
// It reads only its argument. The AVX2 form
// averages eight columns at once in single precision, rounding to nearest,
// so an average may be one above the plain form's. Both are registered by
// name for the method table's choice.
void process_depth_well_smoothing(const Zantiq::Orvella::Brush::depth_smear_args& smear);
void process_depth_well_smoothing_AVX2(const Zantiq::Orvella::Brush::depth_smear_args& smear);

// The watercolour kernels read the variant's opacity, grain, wetness and
// its lattice wetness and concentration from the span's `wet_media`, which
// the store took on the calling thread; without it they paint nothing.

// ---- End of wet media, masks and depth.

// The alpha-blend kernels' noise is the state's noise table, else the
// engine's (rand_table.h).

// A kernel by name with its forms; a kernel without vector forms has null
// `sse` and `avx2`.
struct span_proc_forms {
    std::string_view name;
    Zantiq::Orvella::Brush::vector_proc scalar;
    Zantiq::Orvella::Brush::vector_proc sse;
    Zantiq::Orvella::Brush::vector_proc avx2;
};

// Every kernel, for the method table's lookups.
const std::vector<span_proc_forms>& span_proc_list();
// Puts the depth well's smoothing procedures into the engine's registry
// under the names the processor options look up (engine start-up).
void register_depth_smoothing_procs(Zantiq::Orvella::Brush::brush_engine& e);
// The kernel named `name` (its scalar form's name), or null.
const span_proc_forms* find_span_proc_forms(std::string_view name);
// The form to install for the instruction set `level`: the widest form the
// kernel has up to that level.
Zantiq::Orvella::Brush::vector_proc span_proc_form(const span_proc_forms& forms,
                                                   Zantiq::Orvella::Utility::simd::Level level);
// The form for the processor's current level (simd::active_level()) of the
// kernel whose scalar form is `scalar`; a kernel not in the list comes back
// unchanged.
Zantiq::Orvella::Brush::vector_proc
span_proc_for_processor(Zantiq::Orvella::Brush::vector_proc scalar);
// The block form of the kernel form `span` (the same pixels for a block of
// rows in one call), or null when it has none.
Zantiq::Orvella::Brush::vector_rows_proc span_rows_form(Zantiq::Orvella::Brush::vector_proc span);

// Points the state's atab and dtab at the core library's colour-mix tables.
// False (both left null) when either table is missing or the density table
// is too short for every index the kernels form (twice the largest
// absorption).
bool install_colormix_tables(Zantiq::Orvella::Brush::brush_state_record& state);

} // namespace Zantiq::Orvella::Brush
