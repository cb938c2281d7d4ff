/*
 * Keeps a block of colour per brush copy, so that each pixel of a dab carries its own paint along
 * the stroke. pixel_well_init loads a block from the picture at the start; for each dab
 * pixel_well_preproc samples the picture and mixes the block toward the paint or the clone source,
 * and pixel_well_postproc then mixes it toward that sample. The steps share the engine's wellbuf
 * and wellbuf2 blocks, the clone_source slots and last_rect, the part of a block that holds valid
 * colour, so they must run in that order with the same slot. The Wells functions do the like for a
 * single colour.
 */
#include "brush/engine/pixel_wells.h"
#include "brush/engine/engine_state.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include <omp.h>

#include "brush/engine/aa_pen.h"
#include "brush/engine/animation_fraction.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_dynamics.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_host.h"
#include "brush/engine/method_table.h"
#include "brush/engine/paint_well.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/store_procs.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/paint_surface.h"
#include "platform/classic/quickdraw.h"
#include "utility/color_mix.h"
#include "utility/parallel_rows.h"

namespace Zantiq::Orvella::Brush {

namespace parallel_rows = Zantiq::Orvella::Utility::parallel_rows;

namespace {

// A resaturation or bleed no greater than this counts as none. The preprocessing and
// postprocessing steps must use the same limit, since one produces the sample the other reads.
constexpr float pw_kWellEpsilon = 0.0001f;
// Below these sizes a parallel region costs more than the mix it shares out
// (a dab of a few rows is mixed thousands of times a stroke), so the rows or
// pixels stay on the calling thread; the results are the same either way.
constexpr int pw_kParallelRows = 64;
constexpr int pw_kParallelPixels = 4096;

// The picture a stroke of an engine with context `host` draws into, its
// canvas, and whether the picture is a layer of that canvas.
Picture::picture* pw_drawing_picture(const EngineContext& host) { return *host.main_drawing_picture; }
Picture::canvas* pw_drawing_canvas(const EngineContext& host) { return *host.main_drawing_buffer; }
// The canvas is itself a picture, so drawing straight onto it shows as equal pointers. With no
// picture the answer is false, and callers may then skip the layer offsets.
bool pw_on_layer(const EngineContext& host) {
    Picture::picture* p = pw_drawing_picture(host);
    return p != nullptr && p != static_cast<Picture::picture*>(pw_drawing_canvas(host));
}

bool pw_previewing() { return EngineVariantHost::get().doing_stroke_preview(); }

int pw_rect_width(const Rect& r) { return r.right - r.left; }
int pw_rect_height(const Rect& r) { return r.bottom - r.top; }

// Whether `inner` lies inside `outer` (an empty inner does).
bool pw_rect_inside(const Rect& inner, const Rect& outer) {
    if (inner.bottom <= inner.top || inner.right <= inner.left) return true;
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

// The engine holds its blocks as byte pointers; a null one stays null, so callers test the result.
uint32_t* pw_slot(Ptr p) { return reinterpret_cast<uint32_t*>(p); }

bool pw_valid_slot(int k) { return k >= 0 && k < kWellSlots; }

uint32_t pw_well_mix(bool alpha, uint32_t a, uint32_t b, float t) {
    return alpha ? Utility::mix_colors_float_alpha(a, b, t) : Utility::mix_colors_float(a, b, t);
}

// A pixel's colour as it looks over white; the top byte is kept.
uint32_t pw_flatten_over_white(uint32_t p) {
    const uint32_t t = p >> 24;
    if (t == 0) return p;
    // The top byte counts transparency: 0 is opaque and 255 clear. f is the opacity scaled to
    // 65535, applied to each channel's distance from white. With t = 128 a black channel becomes
    // 128; with t = 255 f is 0 and the colour is white.
    const uint32_t f = 65535u - 257u * t;
    uint32_t out = p & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t c = (p >> shift) & 0xFF;
        out |= (255u - (((255u - c) * f + 32768u) >> 16)) << shift;
    }
    return out;
}

// Conditions `count` pixels just read from the drawing picture for a well:
// `loading` is the stroke-start load, where a layer with no resaturation
// is filled with the paint colour.
void pw_condition_pixels(const stroke_context& stroke, uint32_t* px, int count, bool loading) {
    const ActiveBrush& brush = *stroke.painting;
    const bool layer = pw_on_layer(stroke.host);
    // Alpha wells keep a layer's transparency in the top byte, so this branch returns before the
    // flattening. Pixels read straight from the canvas get a zero top byte instead, making them
    // opaque to the alpha mixes.
    if (alpha_wells_active(brush.bdef)) {
        if (!layer) {
            for (int i = 0; i < count; ++i) px[i] &= 0x00FFFFFFu;
        } else if (loading && brush.bdef.resat < pw_kWellEpsilon) {
            std::fill(px, px + count, brush.BSR.cur_color & 0x00FFFFFFu);
        }
        return;
    }
    if (brush.BSR.transparent_target)
        for (int i = 0; i < count; ++i) px[i] = pw_flatten_over_white(px[i]);
}

// Fills the pads of a row: the first `skip` repeat pixel `skip`, the last
// `over` of `full` repeat the one before them.
void pw_fill_pads(uint32_t* row, int full, int skip, int over) {
    // Without one real pixel there is nothing to repeat, and row[skip] could lie outside the row.
    // With full 8, skip 2 and over 1, pixels 0 and 1 copy pixel 2, and pixel 7 copies pixel 6.
    if (full - skip - over <= 0) return;
    std::fill(row, row + skip, row[skip]);
    std::fill(row + full - over, row + full, row[full - over - 1]);
}

// Reads `n` colour pixels of row `row` (clamped to the picture) from `left`.
void pw_read_row(Picture::picture* P, int row, int H, int left, int n, uint32_t* dst) {
    // Rows above or below the picture read its nearest edge row, the vertical counterpart of the
    // column pads. Columns are not clamped here, so callers clip them first.
    const int r = std::clamp(row, 0, std::max(0, H - 1));
    if (P == nullptr || P->pixel_db.get() == nullptr ||
        !Picture::PaintSurface::get().read_row(P->pixel_db.get(), r, left, n, dst))
        std::fill(dst, dst + n, 0u);
}

// Loads well k around q (the common step of both init forms).
void pw_load_well(const stroke_context& stroke, int k, Point q) {
    if (!pw_valid_slot(k)) return;
    const ActiveBrush& brush = *stroke.painting;
    brush_engine& e = stroke.engine;
    // A multicolour or cloning brush with a stored source point loads from that point instead of
    // q. This applies to every slot, so mirrored copies start with the same colours. Previews
    // ignore the stored point.
    if ((current_method_category(brush.bdef) == kCategoryCloning ||
         (brush.bdef.behavior_flags & kBehaviorMultiColorBrush)) &&
        e.pixel_wells.multicol_source_valid && !pw_previewing())
        q = e.pixel_wells.multicol_source;
    Picture::picture* P = pw_drawing_picture(stroke.host);
    if (P == nullptr) return;
    const int H = P->height, W = P->width;
    const Rect& wr = e.pens.wellbuf_rect;
    // The whole block counts as valid from here until pixel_well_postproc narrows it to the dab
    // just painted.
    e.pixel_wells.last_rect[k] = wr;
    Rect R = wr;
    OffsetRect(&R, q.h, q.v);
    uint32_t* well = pw_slot(e.buffers.wellbuf[k]);
    uint32_t* well2 = pw_slot(e.buffers.wellbuf2[k]);
    if (well == nullptr || well2 == nullptr) return;
    const well_columns c = clip_well_columns(R.left, pw_rect_width(R), W);
    // A block wholly off the picture has no pixel to pad from, so the well keeps what it held.
    if (c.n <= 0 || R.top >= H || R.bottom <= 0 || R.bottom <= R.top) return;
    if (brush.BSR.pick_up_underlying && pw_on_layer(stroke.host))
        load_buffer_composited(stroke, P, well, well2, R, c.full, c.left, c.n, c.skip, c.over);
    else
        load_buffer(stroke, P, well, R, H, c.full, c.left, c.n, c.skip, c.over);
}

// The canvas symmetry's planes as the wells use them: at most 12 (the 24
// slots hold two wells a plane), never more than the record holds angles.
int pw_usable_planes(const Picture::CSymmetryData& s) {
    const int held = int(std::min<size_t>(s.planeAngles.size(), kSymmetryCopies / 2));
    return std::clamp(int(s.planeCount), 0, held);
}

} // namespace

// Splits `full` columns into left pad, readable pixels and right pad, which together make `full`.
// With first -3, full 10 and W 5 the result is skip 3, left 0, n 5 and over 2. A span wholly
// outside gives n of zero or less, which callers must test before using the other fields.
well_columns clip_well_columns(int first, int full, int W) {
    well_columns c{full, 0, first, full, 0};
    if (first < 0) {
        c.skip = -first;
        c.left = 0;
        c.n = full + first;
    }
    if (c.left + c.n > W) {
        c.over = c.left + c.n - W;
        c.n -= c.over;
    }
    return c;
}

// Maps a method number to its category. Numbers in none of the groups, namely those below 1, 34 to
// 39 and 47 to 99, give -1.
int method_category(int m) {
    switch (m) {
    case 3: case 6: case 9: case 10: case 21: return kCategoryBuildup;
    case 1: case 2: case 4: case 5: case 7: case 8: case 46: return kCategoryCover;
    case 15: case 16: case 19: case 20: case 40: return kCategoryEraser;
    case 17: case 31: case 32: case 33: return kCategoryDrip;
    case 11: case 12: case 13: case 14: case 18: return kCategoryCloning;
    case 41: case 42: case 43: return kCategoryDigitalWet;
    case 44: case 45: return kCategoryMarker;
    default: break;
    }
    if (m >= 22 && m <= 30) return kCategoryWet;
    if (m >= 100) return kCategoryPlugin;
    return -1;
}

// The category comes from the variant host, not from method_category above, so the well decisions
// below follow the host's answer.
int current_method_category(const brush_def_record& brush) {
    return EngineVariantHost::get().methods_category(brush);
}

bool use_pixel_well(const brush_def_record& b) {
    const bool wants = current_method_category(b) == kCategoryCloning ||
                       (b.behavior_flags & kBehaviorTwoDimensionalWell) != 0;
    // At a resaturation of exactly 1 each dab would replace the well outright, leaving no colour
    // to carry along, so the per-pixel well is not used.
    return wants && !(b.resat == 1.0f);
}

bool use_multi_color_loading(const brush_def_record& b) {
    return current_method_category(b) == kCategoryCloning ||
           (b.behavior_flags & kBehaviorMultiColorBrush) != 0;
}

bool use_deformable_brush(const brush_def_record& b) {
    if (!(b.behavior_flags & kBehaviorDeformableBrush)) return false;
    return !(EngineToolHost::get().draws_segmented_strokes());
}

// The point stays in force for later well loads until pixel_well_preproc has to widen a well
// outside a preview.
void multi_color_loading_setup(brush_engine& engine, Point p) {
    engine.pixel_wells.multicol_source = p;
    engine.pixel_wells.multicol_source_valid = true;
}

bool well_multicore_allowed(const EngineContext& host, const brush_def_record& b) {
    // The engine-wide switch is read through its pointer at each call, so a change to it takes
    // effect at the next mix.
    return b.use_multicore && b.dab_type != 2 && *host.multicore_enabled;
}

void load_buffer(const stroke_context& stroke, Picture::picture* P, uint32_t* block, const Rect& R, int H,
                 int full, int left, int n, int skip, int over) {
    // The caller supplies columns already clipped; a row of pads and pixels longer than `full`
    // would run into the next one, so nothing is loaded then.
    if (block == nullptr || n <= 0 || skip + n + over > full) return;
    for (int r = R.top; r < R.bottom; ++r) {
        uint32_t* row = block + size_t(r - R.top) * size_t(full);
        pw_read_row(P, r, H, left, n, row + skip);
        // Conditioning comes before padding, so that the pads repeat the finished colours.
        pw_condition_pixels(stroke, row + skip, n, true);
        pw_fill_pads(row, full, skip, over);
    }
}

// Builds in `block` what the eye sees, the layer combined with what lies beneath it, and leaves
// the layer's own pixels in `layer_block`. Both blocks have rows of `full` pixels.
void load_buffer_composited(const stroke_context& stroke, Picture::picture* P, uint32_t* block,
                            uint32_t* layer_block, const Rect& R, int full, int left, int n,
                            int skip, int over) {
    if (block == nullptr || layer_block == nullptr || P == nullptr || n <= 0 ||
        skip + n + over > full)
        return;
    const brush_def_record& b = stroke.brush();
    Picture::canvas* cv = pw_drawing_canvas(stroke.host);
    const int CH = cv ? cv->height : P->height;
    IBrushHost& host = BrushHost::get();
    IBrushDynamicsHost& dyn = BrushDynamicsHost::get();
    const bool alpha = alpha_wells_active(b);
    for (int r = R.top; r < R.bottom; ++r) {
        uint32_t* row = block + size_t(r - R.top) * size_t(full);
        uint32_t* own = layer_block + size_t(r - R.top) * size_t(full);
        // Rows and columns here are the layer's; P->v and P->h move them to the canvas, where the
        // picture beneath is read. The layer's own row is read without the shift.
        const int canvas_row = std::clamp(r + P->v, 0, std::max(0, CH - 1));
        if (!host.composite_row_below(P, canvas_row, left + P->h, n, row + skip))
            std::fill(row + skip, row + skip + n, 0u);
        pw_read_row(P, r, P->height, left, n, own + skip);
        for (int i = 0; i < n; ++i) dyn.pixel_combine(P, &row[skip + i], &own[skip + i]);
        pw_fill_pads(row, full, skip, over);
        pw_fill_pads(own, full, skip, over);
        // Runs over the pads too, since they were copied before the top byte was cleared.
        if (alpha)
            for (int i = 0; i < full; ++i) row[i] &= 0x00FFFFFFu;
    }
}

void pixel_well_init(const stroke_context& stroke, int k, Point p) {
    pw_load_well(stroke, k, p);
}

void pixel_well_init(const stroke_context& stroke, Point p, int offset_h, int offset_v) {
    for_each_well_copy(stroke.host, p, offset_h, offset_v,
                       [&stroke](int k, Point q) { pw_load_well(stroke, k, q); });
}

void for_each_well_copy(const EngineContext& host, Point p, int offset_h, int offset_v,
                        const std::function<void(int k, Point q)>& load) {
    // Slot 0 is the brush itself and is loaded even when there is no canvas or no symmetry.
    load(0, p);
    Picture::canvas* cv = pw_drawing_canvas(host);
    if (cv == nullptr) return;
    const Picture::CSymmetryData& s = cv->symmetry;
    const int n = pw_usable_planes(s);
    if (n == 0) return;
    // The offsets are 16.16 fixed point: 32768 is half a pixel.
    const double fh = offset_h / 65536.0, fv = offset_v / 65536.0;
    double centre[2] = {s.centre_h, s.centre_v};
    // The symmetry centre is in canvas coordinates while p is in the layer's, so the layer's
    // origin is subtracted.
    if (pw_on_layer(host)) {
        centre[0] -= pw_drawing_picture(host)->h;
        centre[1] -= pw_drawing_picture(host)->v;
    }
    // The same chain of mirrored points as the stroke's copies: copies 1..n,
    // then n+1..2n-1, each the previous point reflected across the next plane.
    double x = p.h, y = p.v;
    // x and y are kept unrounded from one reflection to the next, and only the point handed to
    // `load` is rounded; rounding in the chain would let the copies drift.
    const auto next = [&](int plane, int k) {
        mirror_point(x, y, fh, fv, s.planeAngles[size_t(plane)] - s.angleOffset, centre);
        load(k, Point{int16_t(std::trunc(y + 0.5)), int16_t(std::trunc(x + 0.5))});
    };
    // With 3 planes, slots 1, 2 and 3 use planes 0, 1 and 2, then slots 4 and 5 use planes 0 and
    // 1. Together with slot 0 that is 2n wells, so 12 planes fill 24 slots.
    for (int i = 0; i < n; ++i) next(i, i + 1);
    for (int i = 0; i + 1 < n; ++i) next(i, n + 1 + i);
}

// Extends the valid colours outward when the dab has outgrown the area last painted, so that new
// edge pixels start from the nearest valid colour, not stale data. It does not update last_rect;
// pixel_well_postproc does that. True tells the caller that something was filled.
bool check_expand_2d_well(pen_header* dab, uint32_t* well, const Rect* well_rect,
                          const Rect* last_rect) {
    if (dab == nullptr || well == nullptr || well_rect == nullptr || last_rect == nullptr) return false;
    const Rect D = pen_rect_at(dab, Point{0, 0});
    const Rect& wr = *well_rect;
    // Only a dab inside the well, widening a valid area inside it, is safe.
    if (!pw_rect_inside(D, wr)) return false;
    Rect V = *last_rect;
    if (V.bottom <= V.top || V.right <= V.left || !pw_rect_inside(V, wr)) return false;
    const int w = pw_rect_width(wr);
    // Takes rows and columns relative to the dab point, which may be negative, and shifts them by
    // the well's corner.
    const auto at = [&](int r, int c) -> uint32_t& { return well[size_t(r - wr.top) * w + size_t(c - wr.left)]; };
    bool grown = false;
    // The sides go first and the top and bottom last, so that the corner areas copy rows already
    // widened. With valid columns -2 to 1 and a dab covering -4 to 3, columns -4 and -3 copy -2,
    // while 2 and 3 copy 1.
    if (D.left < V.left) {
        for (int r = D.top; r < D.bottom; ++r)
            for (int c = D.left; c < V.left; ++c) at(r, c) = at(r, V.left);
        grown = true;
    }
    if (V.right < D.right) {
        for (int r = D.top; r < D.bottom; ++r)
            for (int c = V.right; c < D.right; ++c) at(r, c) = at(r, V.right - 1);
        grown = true;
    }
    if (D.top < V.top) {
        for (int r = D.top; r < V.top; ++r)
            for (int c = D.left; c < D.right; ++c) at(r, c) = at(V.top, c);
        grown = true;
    }
    if (V.bottom < D.bottom) {
        for (int r = V.bottom; r < D.bottom; ++r)
            for (int c = D.left; c < D.right; ++c) at(r, c) = at(V.bottom - 1, c);
        grown = true;
    }
    return grown;
}

void buffer_mix(const stroke_context& stroke, uint32_t* well, const Rect& dab, int width,
                float amount) {
    const ActiveBrush& brush = *stroke.painting;
    brush_engine& e = stroke.engine;
    // The rectangle is recorded even when there is no well to mix.
    e.clone_source.rect = dab;
    if (well == nullptr) return;
    const int rows = pw_rect_height(dab), cols = pw_rect_width(dab);
    if (rows <= 0 || cols <= 0) return;
    const uint32_t colour = brush.BSR.cur_color;
    const bool alpha = alpha_wells_active(brush.bdef);
    const bool sse = e.processor.sse != 0;
    // Rows do not overlap, so they can be mixed in any order; `width` is the distance between rows
    // in the block, not the dab's width.
    const bool threads =
        rows >= pw_kParallelRows && well_multicore_allowed(stroke.host, brush.bdef);
    parallel_rows::for_each(0, rows, threads, [&](int r) {
        uint32_t* row = well + size_t(r) * size_t(width);
        // The alpha mix is tested first: the SSE2 routine stands in for the plain mix only.
        if (alpha) {
            for (int i = 0; i < cols; ++i)
                row[i] = Utility::mix_colors_float_alpha(row[i], colour, amount);
        } else if (sse) {
            Utility::mix_colors_float_const_SSE2(row, colour, amount, cols);
        } else {
            for (int i = 0; i < cols; ++i)
                row[i] = Utility::mix_colors_float(row[i], colour, amount);
        }
    });
}

void cloning_mix_row(uint32_t* well, const uint32_t* source, int count, float a) {
    parallel_rows::for_each(0, count, count >= pw_kParallelPixels, [&](int i) {
        well[i] = Utility::mix_colors_float(well[i], source[i], a);
    });
}

// `row` is a scratch line of at least `full` pixels, refilled for each source row. That is why the
// rows run one after another here and only the pixels within a row are shared among threads.
void buffer_cloning_mix(const stroke_context& stroke, uint32_t* well, uint32_t* row, const Rect& R,
                        int H, int full, int left, int n, int skip, int over, float amount) {
    if (well == nullptr || row == nullptr || n <= 0 || skip + n + over > full) return;
    const brush_def_record& b = stroke.brush();
    const brush_engine& e = stroke.engine;
    IBrushHost& host = BrushHost::get();
    Picture::picture* source = host.get_clone_info().source;
    if (source == nullptr) return;
    host.composite_start();
    const bool alpha = alpha_wells_active(b);
    const bool sse = e.processor.sse != 0;
    const bool parallel = well_multicore_allowed(stroke.host, b);
    for (int r = R.top; r < R.bottom; ++r) {
        const int src_row = std::clamp(r, 0, std::max(0, H - 1));
        if (!host.clone_get_composited(source, src_row, left, n, row + skip))
            std::fill(row + skip, row + skip + n, 0u);
        pw_fill_pads(row, full, skip, over);
        // Well rows are colour_width apart, which pixel_well_preproc must have set for this block
        // beforehand; `full` is only the part mixed.
        uint32_t* w = well + size_t(r - R.top) * size_t(e.clone_source.colour_width);
        if (alpha) {
            for (int i = 0; i < full; ++i)
                w[i] = Utility::mix_colors_float_alpha(w[i], row[i] & 0x00FFFFFFu, amount);
        } else if (sse) {
            Utility::mix_colors_float_SSE2(w, row, amount, full);
        } else if (parallel) {
            cloning_mix_row(w, row, full, amount);
        } else {
            for (int i = 0; i < full; ++i)
                w[i] = Utility::mix_colors_float(w[i], row[i], amount);
        }
    }
}

namespace {

// Samples the picture under the dab rectangle D into the sample block
// (rows g_clone_source.colour_width apart from `sample`).
void pw_sample_under_dab(const stroke_context& stroke, Picture::picture* P, uint32_t* sample,
                         const Rect& D) {
    const ActiveBrush& brush = *stroke.painting;
    const int H = P->height, W = P->width;
    const well_columns c = clip_well_columns(D.left, pw_rect_width(D), W);
    if (c.n <= 0) return;
    // The sample shows the picture beneath only when the brush asks for it and a layer is being
    // painted; otherwise the drawing picture alone is read.
    const bool composited = brush.BSR.sample_composited && pw_on_layer(stroke.host);
    const bool alpha = alpha_wells_active(brush.bdef);
    Picture::canvas* cv = pw_drawing_canvas(stroke.host);
    const int row_length = stroke.engine.clone_source.colour_width;
    std::vector<uint32_t> own(composited ? size_t(c.full) : 0);
    for (int r = D.top; r < D.bottom; ++r) {
        uint32_t* row = sample + size_t(r - D.top) * size_t(row_length);
        if (composited) {
            const int CH = cv ? cv->height : H;
            const int cr = std::clamp(r + P->v, 0, std::max(0, CH - 1));
            if (!BrushHost::get().composite_row_below(P, cr, c.left + P->h, c.n, row + c.skip))
                std::fill(row + c.skip, row + c.skip + c.n, 0u);
            pw_read_row(P, r, H, c.left, c.n, own.data());
            for (int i = 0; i < c.n; ++i) BrushDynamicsHost::get().pixel_combine(P, &row[c.skip + i], &own[size_t(i)]);
            if (alpha)
                for (int i = 0; i < c.n; ++i) row[c.skip + i] &= 0x00FFFFFFu;
        } else {
            pw_read_row(P, r, H, c.left, c.n, row + c.skip);
            // Not a stroke-start load, so a layer's own pixels are kept even when the brush has no
            // resaturation.
            pw_condition_pixels(stroke, row + c.skip, c.n, false);
        }
        pw_fill_pads(row, c.full, c.skip, c.over);
    }
}

// Samples and resaturates the well for the dab at pt.
void pw_buffer_preproc(const stroke_context& stroke, Point pt, pen_header* dab, uint32_t* well,
                       uint32_t* sample, const Rect& wr) {
    const ActiveBrush& brush = *stroke.painting;
    brush_engine& e = stroke.engine;
    clone_source_slots& clone = e.clone_source;
    Picture::picture* P = pw_drawing_picture(stroke.host);
    if (P == nullptr) return;
    Rect D;
    get_pen_rect(dab, pt, &D);
    // D0 is the dab about its own origin, the space of the well rectangle, while D is the same dab
    // in picture coordinates. D0 finds the place in the block, D the place in the picture.
    const Rect D0 = pen_rect_at(dab, Point{0, 0});
    // A dab the well cannot hold would be painted from outside the block.
    if (!pw_rect_inside(D0, wr)) {
        EngineStrokeHost::get().stop_alert(24);
        return;
    }
    const bool cloning = current_method_category(brush.bdef) == kCategoryCloning;
    Picture::picture* source = P;
    int dh = 0, dv = 0;
    if (cloning) {
        const clone_source_info info = BrushHost::get().get_clone_info();
        if (info.source == nullptr) return;
        source = info.source;
        // The clone offset is applied only without a warp. The layer's origin is added in either
        // case, to turn layer coordinates into canvas ones.
        if (stroke.binding.warp == nullptr) {
            dh = info.dh;
            dv = info.dv;
        }
        if (pw_on_layer(stroke.host)) {
            dh += P->h;
            dv += P->v;
        }
    }
    const int H = P->height, W = P->width;
    if (!(D.top < H && D.bottom >= 0 && D.left < W && D.right >= 0)) return;
    Rect R = D;
    OffsetRect(&R, int16_t(dh), int16_t(dv));
    if (pw_rect_height(R) > e.pens.clone_buf_height || pw_rect_width(R) > e.pens.clone_buf_width) {
        EngineStrokeHost::get().stop_alert(24);
        return;
    }
    // One offset serves both blocks, since they have the same layout. With a well starting at -32,
    // 64 wide, and a dab starting at -10, it is 22 * 64 + 22 = 1430.
    const size_t offset =
        size_t(D0.top - wr.top) * size_t(clone.colour_width) + size_t(D0.left - wr.left);
    clone.colour = well + offset;
    uint32_t* sample_at = sample + offset;
    const int width = pw_rect_width(R);
    // The scratch line belongs to the engine and only grows, so later dabs normally allocate
    // nothing.
    std::vector<uint32_t>& rows = e.pixel_well_rows;
    if (rows.size() < size_t(width)) rows.resize(size_t(width));
    const bool pattern = cloning && source->is_pattern;
    // A pattern source is not clipped: the branch below asks for its rows and columns as they
    // stand, even outside the source's bounds.
    const well_columns src = clip_well_columns(R.left, width, source->width);
    if (!pattern && (src.n <= 0 || R.top >= source->height || R.bottom <= 0)) return;
    // The sample comes from the drawing picture at D, even when cloning, and before the dab is
    // painted, so the later bleed picks up the old paint and not the dab's own.
    if (brush.bdef.bleed > pw_kWellEpsilon) pw_sample_under_dab(stroke, P, sample_at, D);
    const float resat = brush.bdef.resat;
    // Squaring makes low settings gentler: a resaturation of 0.5 mixes in 0.25 per dab.
    const float amount = resat * resat;
    if (!cloning) {
        // Recorded here as well because a brush without resaturation never reaches buffer_mix.
        clone.rect = D;
        if (resat > pw_kWellEpsilon)
            buffer_mix(stroke, clone.colour, D, clone.colour_width, amount);
        return;
    }
    if (!(resat > pw_kWellEpsilon)) return;
    if (pattern) {
        IBrushHost& host = BrushHost::get();
        host.composite_start();
        const bool alpha = alpha_wells_active(brush.bdef);
        for (int r = R.top; r < R.bottom; ++r) {
            uint32_t* row = rows.data();
            if (!host.clone_get_composited(source, r, R.left, width, row)) std::fill(row, row + width, 0u);
            uint32_t* w = clone.colour + size_t(r - R.top) * size_t(clone.colour_width);
            for (int i = 0; i < width; ++i)
                w[i] = alpha ? Utility::mix_colors_float_alpha(w[i], row[i] & 0x00FFFFFFu, amount)
                             : Utility::mix_colors_float(w[i], row[i], amount);
        }
        return;
    }
    buffer_cloning_mix(stroke, clone.colour, rows.data(), R, source->height, src.full, src.left,
                       src.n, src.skip, src.over, amount);
}

} // namespace

void pixel_well_preproc(const stroke_context& stroke, int k, Point p, pen_header* dab) {
    if (!pw_valid_slot(k) || dab == nullptr) return;
    brush_engine& e = stroke.engine;
    uint32_t* well = pw_slot(e.buffers.wellbuf[k]);
    uint32_t* sample = pw_slot(e.buffers.wellbuf2[k]);
    if (well == nullptr || sample == nullptr) return;
    const Rect& wr = e.pens.wellbuf_rect;
    // Must be set before the calls below, which use it as the row length of both blocks.
    e.clone_source.colour_width = pw_rect_width(wr);
    // The expansion stands first in the condition because it must run in previews too; only
    // dropping the stored multicolour point is skipped there.
    if (check_expand_2d_well(dab, well, &wr, &e.pixel_wells.last_rect[k]) && !pw_previewing())
        e.pixel_wells.multicol_source_valid = false;
    pw_buffer_preproc(stroke, p, dab, well, sample, wr);
}

void pixel_well_postproc(const stroke_context& stroke, int k, Point, pen_header* dab) {
    if (!pw_valid_slot(k) || dab == nullptr) return;
    const brush_def_record& brush = stroke.brush();
    brush_engine& e = stroke.engine;
    uint32_t* well = pw_slot(e.buffers.wellbuf[k]);
    uint32_t* sample = pw_slot(e.buffers.wellbuf2[k]);
    if (well == nullptr || sample == nullptr) return;
    const Rect D0 = pen_rect_at(dab, Point{0, 0});
    // Recorded before the bleed test, so that a brush without bleed also tells the next dab how
    // far the valid colours reach.
    e.pixel_wells.last_rect[k] = D0;
    const float b = brush.bleed;
    // Without bleed pixel_well_preproc took no sample, so wellbuf2 holds nothing of this dab and
    // must not be mixed in.
    if (!(b > pw_kWellEpsilon)) return;
    const Rect& wr = e.pens.wellbuf_rect;
    if (!pw_rect_inside(D0, wr)) return;
    const int width = pw_rect_width(wr);
    const int r0 = D0.top - wr.top, c0 = D0.left - wr.left;
    const int rows = pw_rect_height(D0), cols = pw_rect_width(D0);
    const bool alpha = alpha_wells_active(brush);
    const bool sse = e.processor.sse != 0;
    const bool threads =
        rows >= pw_kParallelRows && well_multicore_allowed(stroke.host, brush);
    parallel_rows::for_each(0, rows, threads, [&](int j) {
        const size_t at = size_t(r0 + j) * size_t(width) + size_t(c0);
        uint32_t* w = well + at;
        const uint32_t* s = sample + at;
        if (alpha) {
            for (int i = 0; i < cols; ++i)
                w[i] = Utility::mix_colors_float_alpha(w[i], s[i], b);
        } else if (sse) {
            Utility::mix_colors_float_SSE2(w, s, b, cols);
        } else {
            for (int i = 0; i < cols; ++i)
                w[i] = Utility::mix_colors_float(w[i], s[i], b);
        }
    });
}

// ---- colour wells -----------------------------------------------------------

namespace Wells {

uint32_t Initialize(const ActiveBrush& brush, const Utility::BrushSavePnt* point, uint32_t colour,
                    bool use_clone_colour, bool map_clone) {
    // The clone colour takes precedence over resaturation. Otherwise a nearly full resaturation or
    // a missing point gives the paint colour without reading the picture.
    if (use_clone_colour) return Initialize_clone(brush.bdef, point, colour, map_clone);
    if (brush.bdef.resat > 0.9999f || !point) return colour;
    return well_init_resat_mix(brush.bdef, Initialize_sample_resat_color(brush, point), colour);
}

uint32_t Initialize_clone(const brush_def_record& brush, const Utility::BrushSavePnt* point,
                          uint32_t fallback, bool map_clone) {
    return well_init_clone(brush, point, fallback, map_clone);
}

// The whole-pixel point of a 16.16 save point.
static short pw_point_h(const Utility::BrushSavePnt* point) {
    // The shift rounds down and does not go toward zero: 5.5 gives 5, and -0.5, stored as -32768,
    // gives -1.
    return short(point->x >> 16);
}
static short pw_point_v(const Utility::BrushSavePnt* point) {
    return short(point->y >> 16);
}

uint32_t Initialize_sample_resat_color(const ActiveBrush& brush,
                                       const Utility::BrushSavePnt* point) {
    // The picture comes from the shared glbDynamics record, whereas the two forms below take
    // theirs from the caller.
    return sample_resat_color(brush, glbDynamics.main_drawing_picture, 0, pw_point_h(point),
                              pw_point_v(point));
}

uint32_t Initialize_sample_resat_color_composited(const Utility::BrushSavePnt* point,
                                                  Picture::picture* target) {
    return sample_resat_color_composited(target, 0, pw_point_h(point), pw_point_v(point));
}

uint32_t Initialize_sample_resat_color_layer(const ActiveBrush& brush,
                                             const Utility::BrushSavePnt* point, Picture::picture* target) {
    return sample_resat_color_layer(brush, target, 0, pw_point_h(point), pw_point_v(point));
}

uint32_t Preprocess(brush_engine& e, const brush_def_record& d, uint32_t resat_colour,
                    uint32_t well_colour, float amount, BrushTrackingState* state) {
    // A full amount skips the animator as well, so its fraction cannot weaken the mix.
    if (amount >= 0.9999f) return resat_colour;
    const int f = get_animation_fraction(
        e, d, d.resat_animator, (d.behavior_flags & kResaturationInvert) != 0,
        d.direction_resaturation, kAnglePlain, state, kControllerResaturation);
    // The fraction is 16.16, with 65536 as the full amount: 32768 with an amount of 0.5 mixes in
    // 0.25 of the resaturation colour.
    const float t = std::clamp(float(f) / 65536.0f * amount, 0.0f, 1.0f);
    return pw_well_mix(alpha_wells_active(d), well_colour, resat_colour, t);
}

// Postprocess makes this same test before it touches picked_colour, so a caller may skip picking
// up a colour when the answer is false.
bool PostprocessReadsPicked(const brush_def_record& d) { return d.bleed > pw_kWellEpsilon; }

uint32_t Postprocess(brush_engine& e, const brush_def_record& d, uint32_t well_colour,
                     uint32_t picked_colour, BrushTrackingState* state) {
    if (!PostprocessReadsPicked(d)) return well_colour;
    const int f =
        get_animation_fraction(e, d, d.bleed_animator, (d.behavior_flags & kBleedInvert) != 0,
                               d.direction_bleed, kAnglePlain, state, kControllerBleed);
    // A fraction of 16384 with a bleed of 0.8 gives 0.2. Animation can bring the product under the
    // limit even when the bleed alone is above it, hence the second test.
    const float t = float(f) / 65536.0f * d.bleed;
    if (!(t > pw_kWellEpsilon)) return well_colour;
    return pw_well_mix(alpha_wells_active(d), well_colour, picked_colour, t);
}

void UpdateOpacitiesAndColorsForAlphaWells(float& paint_opacity, uint32_t& paint,
                                           float& second_opacity, uint32_t& well) {
    // Both top bytes are read before anything is changed, as `paint` may be overwritten below.
    // They count transparency: 51 leaves 204 / 255, or 0.8, of the opacity, and 255 leaves none.
    const uint32_t paint_mask = paint >> 24, well_mask = well >> 24;
    paint_opacity *= float(255 - paint_mask) * (1.0f / 255.0f);
    second_opacity *= float(255 - well_mask) * (1.0f / 255.0f);
    // A fully clear paint has no colour worth mixing, so it takes the well's; its opacity is
    // already 0 from the step above.
    if (paint_mask == 255) paint = well;
}

} // namespace Wells

} // namespace Zantiq::Orvella::Brush
