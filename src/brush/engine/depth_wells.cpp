/*
 * Keeps the depth a brush carries from dab to dab. Each copy k has two blocks: the well, which
 * travels with the dab, and a sample of the picture's depth under the current dab. The init calls
 * fill the well, the preproc reworks it and publishes it through clone_source, and the postproc
 * mixes the sample into it, so for each dab the preproc has to run first. Both blocks are laid out
 * over wellbuf_rect with its width as the row stride, so one offset finds the dab in either.
 */
#include "brush/engine/depth_wells.h"
#include "brush/engine/engine_state.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pixel_wells.h"
#include "brush/engine/store_procs.h"
#include "picture/cruiser.h"
#include "picture/picture.h"
#include "picture/paint_surface.h"

namespace Zantiq::Orvella::Brush {

namespace {

// The picture a stroke of an engine with context `host` draws into.
Picture::picture* dw_drawing_picture(const EngineContext& host) { return *host.main_drawing_picture; }

uint32_t* dw_block(Ptr p) { return reinterpret_cast<uint32_t*>(p); }

bool dw_inside(const Rect& inner, const Rect& outer) {
    return inner.top >= outer.top && inner.left >= outer.left && inner.bottom <= outer.bottom &&
           inner.right <= outer.right;
}

// Reads the depth words of picture row `row` (clamped) for the clipped
// columns into `dst` (a well row), filling the pads from the nearest word.
void dw_read_row(Picture::picture* P, int row, const well_columns& c, uint32_t* dst) {
    // The inner maximum keeps the clamp's upper bound from falling below its lower one when the
    // height is zero. Rows above or below the picture repeat its edge row.
    const int r = std::clamp(row, 0, std::max(0, P->height - 1));
    if (!Picture::PaintSurface::get().read_row(P->depth_db.get(), r, c.left, c.n, dst + c.skip))
        std::fill(dst + c.skip, dst + c.skip + c.n, 0u);
    // Both pads copy a word from the columns just filled, so c.n must be above zero; the callers
    // return before this when it is not.
    std::fill(dst, dst + c.skip, dst[c.skip]);
    std::fill(dst + c.full - c.over, dst + c.full, dst[c.full - c.over - 1]);
}

void dw_load_well(const stroke_context& stroke, int k, Point q) {
    if (k < 0 || k >= kWellSlots) return;
    brush_engine& e = stroke.engine;
    // Set ahead of the early returns, so that the next dab that gets as far as the smoothing skips
    // it even when nothing could be loaded.
    e.depth_wells.fresh[k] = true;
    Picture::picture* P = dw_drawing_picture(stroke.host);
    if (P == nullptr || P->depth_db.get() == nullptr) return;
    const int H = P->height;
    const Rect& wr = e.pens.wellbuf_rect;
    e.pixel_wells.last_rect[k] = wr;
    uint32_t* well = dw_block(e.buffers.wellbuf_depth[k]);
    if (well == nullptr) return;
    Rect R = wr;
    R.top = int16_t(R.top + q.v);
    R.bottom = int16_t(R.bottom + q.v);
    R.left = int16_t(R.left + q.h);
    R.right = int16_t(R.right + q.h);
    const well_columns c = clip_well_columns(R.left, R.right - R.left, P->width);
    if (c.n <= 0 || R.top >= H || R.bottom <= 0 || R.top >= R.bottom) return;
    for (int r = R.top; r < R.bottom; ++r) dw_read_row(P, r, c, well + size_t(r - R.top) * size_t(c.full));
}

} // namespace

void register_depth_resat_proc(brush_engine& e, depth_resat_proc proc) { e.depth_resat = proc; }

bool use_pixel_well_depth(const EngineContext& host, const brush_def_record& b) {
    Picture::picture* P = dw_drawing_picture(host);
    if (P == nullptr || P->depth_db.get() == nullptr) return false;
    // A plow that is NaN also compares unequal to zero and passes; the postproc then gives it no
    // weight.
    return b.plow != 0.0f && (b.z_drawing_mask & kZDrawDepth) != 0 && P->kind != Picture::kCruiserWaterColor;
}

void pixel_well_depth_init(const stroke_context& stroke, int k, Point p) {
    dw_load_well(stroke, k, p);
}

void pixel_well_depth_init(const stroke_context& stroke, Point p, int offset_h, int offset_v) {
    for_each_well_copy(stroke.host, p, offset_h, offset_v,
                       [&stroke](int k, Point q) { dw_load_well(stroke, k, q); });
}

void pixel_well_depth_preproc(const stroke_context& stroke, int k, Point p, pen_header* dab) {
    const ActiveBrush& brush = *stroke.painting;
    brush_engine& e = stroke.engine;
    clone_source_slots& clone = e.clone_source;
    depth_well_state& wells = e.depth_wells;
    const Rect& wr = e.pens.wellbuf_rect;
    const int width = wr.right - wr.left;
    clone.depth_width = width;
    if (k < 0 || k >= kWellSlots || dab == nullptr) return;
    uint32_t* well = dw_block(e.buffers.wellbuf_depth[k]);
    uint32_t* sample = dw_block(e.buffers.wellbuf2_depth[k]);
    if (well == nullptr || sample == nullptr) return;
    const Rect D0 = pen_rect_at(dab, Point{0, 0});
    // A dab the well cannot hold would be read from outside the block.
    if (!dw_inside(D0, wr)) return;
    check_expand_2d_well(dab, well, &wr, &e.pixel_wells.last_rect[k]);
    Picture::picture* P = dw_drawing_picture(stroke.host);
    if (P == nullptr || P->depth_db.get() == nullptr) return;
    Rect R;
    get_pen_rect(dab, p, &R);
    const int H = P->height, W = P->width;
    if (!(R.top < H && R.bottom >= 0 && R.left < W && R.right >= 0)) return;
    clone.rect = R;
    // The dab's first word in the well. With a well from -8 to 8 both ways, 16 words wide, and a
    // dab starting at row -2, column -3, this is 6 * 16 + 5 = 101.
    const size_t offset = size_t(D0.top - wr.top) * size_t(width) + size_t(D0.left - wr.left);
    clone.depth = well + offset;
    const int rows = R.bottom - R.top, cols = R.right - R.left;
    if (e.depth_resat) {
        depth_resat_args resat;
        resat.depth = brush.BSR.depth;
        resat.z_drawing_type = brush.bdef.z_drawing_type;
        resat.z_drawing_mask = brush.bdef.z_drawing_mask;
        for (int r = 0; r < rows; ++r)
            e.depth_resat(clone.depth + size_t(r) * size_t(width), R.top + r, R.left, cols, resat);
    }
    if (wells.fresh[k]) {
        wells.fresh[k] = false;
    } else if (const depth_smoothing_proc smoothing = e.slots.depth_smoothing) {
        depth_smear_args smear;
        smear.org = clone.depth;
        smear.stride = width;
        smear.rows = rows;
        smear.cols = cols;
        smear.dv = p.v - wells.last_point[k].v;
        smear.dh = p.h - wells.last_point[k].h;
        // The sample block serves as the smoothing's work space here, which is why the picture is
        // sampled into it only afterwards.
        smear.averages = reinterpret_cast<uint32_t*>(e.buffers.wellbuf2_depth[k]);
        smear.smoothing = brush.bdef.smoothing;
        smoothing(smear);
    }
    // Moves on only after the smoothing has taken its distance from the old point.
    wells.last_point[k] = p;
    const well_columns c = clip_well_columns(R.left, cols, W);
    if (c.n <= 0) return;
    for (int r = 0; r < rows; ++r)
        dw_read_row(P, R.top + r, c, sample + offset + size_t(r) * size_t(width));
}

void pixel_well_depth_postproc(const stroke_context& stroke, int k, Point, pen_header* dab) {
    if (k < 0 || k >= kWellSlots || dab == nullptr) return;
    const brush_def_record& brush = stroke.brush();
    brush_engine& e = stroke.engine;
    uint32_t* well = dw_block(e.buffers.wellbuf_depth[k]);
    uint32_t* sample = dw_block(e.buffers.wellbuf2_depth[k]);
    if (well == nullptr || sample == nullptr) return;
    const Rect D0 = pen_rect_at(dab, Point{0, 0});
    // The next preproc hands this rectangle to check_expand_2d_well as the copy's previous one.
    e.pixel_wells.last_rect[k] = D0;
    const Rect& wr = e.pens.wellbuf_rect;
    if (!dw_inside(D0, wr)) return;
    // The plowed share in 16 bits; a plow that is no number takes up nothing.
    const double plow = brush.plow;
    uint32_t w = 0;
    if (plow == plow) {
        // A plow of 0.5 gives w = 32768 and u = 32767, and a plow of 1 or more is held at 65535,
        // which leaves u = 0.
        const double scaled = std::trunc(plow * 65536.0 + 0.5);
        w = scaled >= 65536.0 ? 65535u : uint32_t(int64_t(std::max(scaled, -2147483648.0))) & 0xFFFFu;
    }
    const uint32_t u = 65535u - w;
    const int width = wr.right - wr.left;
    const size_t offset = size_t(D0.top - wr.top) * size_t(width) + size_t(D0.left - wr.left);
    const int rows = D0.bottom - D0.top, cols = D0.right - D0.left;
    for (int r = 0; r < rows; ++r) {
        uint32_t* wl = well + offset + size_t(r) * size_t(width);
        const uint32_t* sm = sample + offset + size_t(r) * size_t(width);
        // Since u and w add up to 65535, the sum with its rounding half stays within 32 bits. With
        // the shares of plow 0.5, a well word of 1000 and a sample of 3000 give 131103768 >> 16 =
        // 2000.
        for (int i = 0; i < cols; ++i) wl[i] = (u * (wl[i] & 0xFFFFu) + w * (sm[i] & 0xFFFFu) + 32768u) >> 16;
    }
}

} // namespace Zantiq::Orvella::Brush
