/*
 * Draws soft-edged segments into a picture's colour or depth plane and reads pixels back for
 * brushes that pick up paint. A segment is first gathered in a small window of weights and
 * colours, then mixed row by row into the picture, so overlapping samples touch a pixel only once.
 * Drawing and the plain reads share one lock, which makes each segment's read, mix and write a
 * single step for the threads that use these functions. The pick-up over lower layers goes through
 * the dynamics host instead and takes no lock.
 */
#include "brush/media/bristle_services.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <vector>

#include "brush/engine/brush_dynamics.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/paint_surface.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Brush {

namespace {

// The tile store is read from the painting threads while the calling thread
// may be loading tiles; one lock keeps the reads whole.
std::mutex g_pixel_lock;

// Target and brush are borrowed pointers, so both must outlive the line; the bounds are a copy.
struct reference_line {
    Picture::picture* target;
    Utility::CRect bounds; // inclusive
    const Brush::ActiveBrush* brush; // the brush the line paints with
};

// The handle comes from a plain new and must go back through reference_delete_line, the one place
// that knows its real type.
void* reference_new_line(const Brush::ActiveBrush& brush, Picture::picture* target, const Utility::CRect& bounds) {
    return new reference_line{target, bounds, &brush};
}

void reference_delete_line(void* line) { delete static_cast<reference_line*>(line); }

// Works on each of the four bytes separately: 0x00 to 0xFF at t = 0.5 gives 127.5, rounded to 128.
// t must stay within 0..1, or a byte's result could spill into its neighbours.
uint32_t lerp_color(uint32_t a, uint32_t b, float t) {
    uint32_t out = 0;
    for (int s = 0; s < 32; s += 8) {
        const float ca = float((a >> s) & 0xFF), cb = float((b >> s) & 0xFF);
        out |= uint32_t(std::lround(ca + (cb - ca) * t)) << s;
    }
    return out;
}

// Works in three steps: sample the segment into a window, clip the window to the bounds, then
// read, mix and write. The early exits return whether `mode` is non-zero, so the result does not
// tell whether anything was painted; `changed` does. The last two flags are ignored.
bool reference_line_to(void* handle, float x0, float y0, float w0, uint32_t c0, float x1, float y1,
                       float w1, uint32_t c1, Utility::CRect& changed, Brush::BlendMode mode, bool depth,
                       bool, bool) {
    changed.Nullify();
    auto* line = static_cast<reference_line*>(handle);
    if (line == nullptr || line->target == nullptr) return mode != 0;
    if (depth && !line->target->depth_db.valid()) return mode != 0;
    // Infinite or NaN coordinates have no valid conversion to int, and the window size below is
    // computed from them.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1))
        return mode != 0;
    const float dx = x1 - x0, dy = y1 - y0;
    const bool steep = std::fabs(dy) > std::fabs(dx);
    // Two samples per pixel of the longer axis: dx = 3, dy = 1 gives 6 steps of half a pixel in x.
    // The minimum of 1 keeps the division by `steps` valid for a segment of zero length, which
    // paints a dot.
    const int steps = std::max(1, int(std::ceil(std::max(std::fabs(dx), std::fabs(dy)) * 2)));
    // Pixel centres sit at integer + 0.5; the window of the segment's pixels.
    const int left = int(std::floor(std::min(x0, x1) - 0.5f)) - 1;
    const int top = int(std::floor(std::min(y0, y1) - 0.5f)) - 1;
    // The margin leaves room for rounding and for the second pixel of each sample. From x = 2.5 to
    // 5.5, left is 1 and w is 7, so columns 1..7 hold samples that reach columns 2..6.
    const int w = int(std::ceil(std::fabs(dx))) + 4, h = int(std::ceil(std::fabs(dy))) + 4;
    std::vector<float> weight(size_t(w) * size_t(h), 0.0f);
    std::vector<uint32_t> color(weight.size(), 0);
    auto deposit = [&](int px, int py, float wt, uint32_t c) {
        const int i = px - left, j = py - top;
        if (i < 0 || j < 0 || i >= w || j >= h || wt <= 0) return;
        float& slot = weight[size_t(j) * size_t(w) + size_t(i)];
        // The largest weight wins instead of a sum, so close samples do not darken the line. On a
        // tie the earlier sample keeps its colour.
        if (wt > slot) {
            slot = wt;
            color[size_t(j) * size_t(w) + size_t(i)] = c;
        }
    };
    for (int s = 0; s <= steps; ++s) {
        const float t = float(s) / float(steps);
        // Taking off the half turns centre coordinates into pixel indices: x = 5.5 becomes 5.0 and
        // falls wholly on column 5.
        const float x = x0 + dx * t - 0.5f, y = y0 + dy * t - 0.5f;
        const float wt = std::clamp(w0 + (w1 - w0) * t, 0.0f, 1.0f);
        // A depth is one number spanning several bytes, so it is interpolated whole; per-byte
        // mixing would break the carry between bytes.
        const uint32_t c = depth ? uint32_t(std::lround(float(c0) + (float(c1) - float(c0)) * t))
                                 : lerp_color(c0, c1, t);
        // The weight is split across the shorter axis. In a steep line, x = 4.25 with weight 0.8
        // gives 0.6 to column 4 and 0.2 to column 5.
        if (steep) {
            const int px = int(std::floor(x));
            const float f = x - float(px);
            const int py = int(std::lround(y));
            deposit(px, py, wt * (1 - f), c);
            deposit(px + 1, py, wt * f, c);
        } else {
            const int py = int(std::floor(y));
            const float f = y - float(py);
            const int px = int(std::lround(x));
            deposit(px, py, wt * (1 - f), c);
            deposit(px, py + 1, wt * f, c);
        }
    }
    RIP::IPictureDatabase* db = depth ? line->target->depth_db.get() : line->target->pixel_db.get();
    const float* weights = weight.data();
    const uint32_t* colors = color.data();
    // The weight of window pixel k in 16.16.
    auto weight16At = [&](size_t k) { return int(std::lround(weights[k] * 65536.0f)); };
    // One pixel mixed into `pixel` as the line's brush mixes; false when it
    // stays as it was.
    const Brush::brush_state_record& state = line->brush->BSR;
    const int dab_type = int(line->brush->bdef.dab_type);
    // Also returns false when mixing gives the same value, so such pixels are neither written nor
    // reported. With a weight that rounds to 0, `mixed` is left untouched.
    auto mix = [&](size_t k, unsigned int pixel, unsigned int& mixed) {
        const int weight16 = weight16At(k);
        if (weight16 <= 0) return false;
        mixed = NewBrushMix(state, dab_type, colors[k], pixel, weight16, depth, mode);
        return mixed != pixel;
    };
    // The columns of the window inside the bounds, read and written a row at
    // a time where they lie inside the picture; single pixels otherwise.
    const int first = std::max(left, line->bounds.left), last = std::min(left + w - 1, line->bounds.right);
    // The row buffers exist only when every clipped column lies inside the picture's width.
    // Otherwise they stay empty and the single-pixel loop below does the work.
    const bool spans = first <= last && first >= 0 && last < line->target->width;
    std::vector<unsigned int> row(spans ? size_t(last - first + 1) : 0);
    std::vector<unsigned int> mixedRow(row.size());
    // Held until the segment is finished, so no other holder of the lock can alter a pixel between
    // its read and its write. The mutex is not recursive: the bristle_read functions must not be
    // called from here on.
    std::lock_guard<std::mutex> hold(g_pixel_lock);
    for (int j = 0; j < h; ++j) {
        const int py = top + j;
        if (py < line->bounds.top || py > line->bounds.bottom) continue;
        const size_t base = size_t(j) * size_t(w);
        // The row's columns from its first to its last pixel with weight.
        int from = first, to = last;
        // Trims the ends without weight so that less is read: weights 0, 0, 0.5, 0.5, 0 in columns
        // 10..14 leave 12..13. A row with no weight at all is skipped.
        if (spans) {
            while (from <= to && weight16At(base + size_t(from - left)) <= 0) ++from;
            while (to >= from && weight16At(base + size_t(to - left)) <= 0) --to;
            if (from > to) continue;
        }
        // When the row read fails, control falls through to the single-pixel loop, which still
        // paints the pixels that can be read.
        if (spans && py >= 0 && py < line->target->height &&
            Picture::PaintSurface::get().read_row(db, py, from, to - from + 1, &row[size_t(from - first)])) {
            // Runs of changed pixels are written together.
            int px = from;
            // If columns 12, 13 and 15 of 12..16 change, this writes 12..13 and then 15. The pixel
            // that ends a run is tested again by the outer loop, which then steps past it.
            while (px <= to) {
                unsigned int mixed = 0;
                if (!mix(base + size_t(px - left), row[size_t(px - first)], mixed)) {
                    ++px;
                    continue;
                }
                const int runStart = px;
                do {
                    mixedRow[size_t(px - first)] = mixed;
                    ++px;
                } while (px <= to && mix(base + size_t(px - left), row[size_t(px - first)], mixed));
                const int count = px - runStart;
                if (Picture::PaintSurface::get().write_row(db, py, runStart, count, &mixedRow[size_t(runStart - first)])) {
                    // The rectangle takes top, left, bottom, right with inclusive ends, hence px -
                    // 1.
                    changed.Add(Utility::CRect(py, runStart, py, px - 1));
                    continue;
                }
                // A refused run is retried pixel by pixel, so `changed` grows only by what was
                // really written.
                for (int x = runStart; x < px; ++x)
                    if (Picture::PaintSurface::get().write_row(db, py, x, 1, &mixedRow[size_t(x - first)]))
                        changed.Add(Utility::CRect(py, x, py, x));
            }
            continue;
        }
        for (int i = 0; i < w; ++i) {
            const int px = left + i;
            if (px < line->bounds.left || px > line->bounds.right) continue;
            unsigned int pixel = 0, mixed = 0;
            if (!Picture::PaintSurface::get().read_row(db, py, px, 1, &pixel)) continue;
            if (!mix(base + size_t(i), pixel, mixed)) continue;
            if (!Picture::PaintSurface::get().write_row(db, py, px, 1, &mixed)) continue;
            changed.Add(Utility::CRect(py, px, py, px));
        }
    }
    return true;
}

// The reference drawer as the bristles' line.
class ReferenceBristleLines : public IBristleLines {
public:
    // Canvas, mask and binding are ignored, so this drawer paints whether or not a watercolour
    // procedure is bound.
    void* new_line(const Brush::ActiveBrush& brush, Picture::picture* target, Picture::canvas*,
                   mask_entry*, const Utility::CRect& bounds, Brush::method_binding&) override {
        return reference_new_line(brush, target, bounds);
    }
    void delete_line(void* line) override { reference_delete_line(line); }
    bool picture_line_to(void* line, float x0, float y0, float w0, uint32_t c0, float x1, float y1,
                         float w1, uint32_t c1, Utility::CRect& changed, Brush::BlendMode mode, bool depth,
                         bool preloaded, bool jitter) override {
        return reference_line_to(line, x0, y0, w0, c0, x1, y1, w1, c1, changed, mode, depth, preloaded, jitter);
    }
};

} // namespace

// The registry is given a pointer to a drawer held by the engine's services; nothing here owns or
// frees it.
void use_reference_bristle_line(Brush::brush_engine& engine) {
    BristleLines::set(&engine.services.held<ReferenceBristleLines>());
}

// An unreadable pixel also gives 0, so callers cannot tell it from a pixel whose value is 0. Note
// that the surface takes the row before the column.
uint32_t bristle_read_pixel(Picture::picture* target, int x, int y) {
    if (target == nullptr || x < 0 || y < 0 || x >= target->width || y >= target->height) return 0;
    unsigned int v = 0;
    std::lock_guard<std::mutex> hold(g_pixel_lock);
    if (!Picture::PaintSurface::get().read_row(target->pixel_db.get(), y, x, 1, &v)) return 0;
    return v;
}

uint32_t bristle_read_depth(Picture::picture* target, int x, int y) {
    if (target == nullptr || !target->depth_db.valid() || x < 0 || y < 0 || x >= target->width ||
        y >= target->height)
        return 32768;
    unsigned int v = 0;
    std::lock_guard<std::mutex> hold(g_pixel_lock);
    if (!Picture::PaintSurface::get().read_row(target->depth_db.get(), y, x, 1, &v)) return 32768;
    // Only the low 16 bits carry the depth.
    return v & 0xFFFF;
}

// Returns `own` unchanged when there is nothing to look beneath: no target, no document, or a
// target that is the document itself. With `whole` null, the context's main_drawing_buffer pointer
// must itself be valid, as it is dereferenced.
uint32_t pick_up_over_underlying(const Brush::EngineContext& context, Picture::picture* target,
                                 Picture::canvas* whole, int x, int y, uint32_t own) {
    if (target == nullptr) return own;
    Picture::picture* document =
        whole ? static_cast<Picture::picture*>(whole) : static_cast<Picture::picture*>(*context.main_drawing_buffer);
    if (document == nullptr || document == target) return own;
    // The layer's h and v offsets turn plane coordinates into document ones: x = 10 with h = 100
    // reads column 110. The sums must fit in 16 bits.
    Brush::IBrushDynamicsHost& host = Brush::BrushDynamicsHost::get();
    uint32_t below = host.load_pixel_composited_below_floater(document, target, short(x + target->h),
                                                              short(y + target->v));
    host.pixel_combine(target, &below, &own);
    return below;
}

// Unlike the single-pixel reads, this checks neither target nor range; the caller must ensure
// both, and `dst` must hold `count` values. Zeros on failure keep the buffer defined even if the
// result is ignored.
bool bristle_read_row(Picture::picture* target, int y, int x, int count, uint32_t* dst) {
    std::lock_guard<std::mutex> hold(g_pixel_lock);
    if (Picture::PaintSurface::get().read_row(target->pixel_db.get(), y, x, count, dst)) return true;
    std::fill(dst, dst + count, 0u);
    return false;
}

} // namespace Zantiq::Orvella::Brush
