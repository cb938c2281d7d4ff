// Depth wells: the impasto counterpart of the pixel wells. A brush that
// paints depth with a "plow" carries a block of depth words per symmetry
// copy: loaded from the drawing picture's depth plane around the first
// point, widened to cover each dab, resaturated, smoothed along the dab's
// movement and made the dab's depth source (the engine's clone_source.depth); after the
// dab it takes up the sampled depth by "plow".
//
// Depth words keep the depth in their low 16 bits; every word this code
// changes is written as the depth alone (high bits 0). The blocks are the
// brush buffers g_brush_buffers.wellbuf_depth and .wellbuf2_depth, as large as the well
// rectangle; a null block leaves the slot alone. Everything runs on the
// stroking thread.
#pragma once

#include <cstdint>

#include "brush/engine/brush_engine.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Brush {

struct EngineContext;
struct depth_resat_args;
struct pen_header;
struct stroke_context;

// The bit of "z-drawing-mask" that paints depth.
constexpr int16_t kZDrawDepth = 2;

// Resaturates `count` depth words of well row `row` lying over picture row
// `v` from column `h` by `args` (the depth kernels register it; null: none).
using depth_resat_proc = void (*)(uint32_t* row, int v, int h, int count, const depth_resat_args& args);
void register_depth_resat_proc(brush_engine& e, depth_resat_proc proc);

// ---- per-copy state
struct depth_well_state {
    // The well was just loaded: its first dab is not smoothed.
    bool fresh[kWellSlots] = {};
    // Where the copy's last dab was (the smoothing follows the movement).
    Point last_point[kWellSlots] = {};
};

// Whether the variant plows a depth well on the picture `host` draws into.
bool use_pixel_well_depth(const EngineContext& host, const brush_def_record& brush);
// The stroke's calls: the depth wells of the stroke's engine, read from the
// picture its context draws into, with the brush the stroke paints with.
// Loads depth well 0 around p and one per mirror copy of the canvas
// symmetry, as the pixel wells do.
void pixel_well_depth_init(const stroke_context& stroke, Point p, int offset_h, int offset_v);
void pixel_well_depth_init(const stroke_context& stroke, int k, Point p);
// Before the dab of copy k at p: widen, resaturate, smooth (not on the
// first dab after loading), remember p, sample, and point the depth source
// at the dab's place in the well.
void pixel_well_depth_preproc(const stroke_context& stroke, int k, Point p, pen_header* dab);
// After the dab: the well takes up the sampled depth by the variant's "plow".
void pixel_well_depth_postproc(const stroke_context& stroke, int k, Point p, pen_header* dab);

} // namespace Zantiq::Orvella::Brush
