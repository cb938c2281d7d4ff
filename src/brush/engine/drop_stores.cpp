/*
 * Repaints the pixels under a dab from the picture itself: displaced, jittered by grain, combed
 * between two neighbours, or run through a span kernel with directional grain. The first three go
 * through move_store, which checks the dab, works out the displacement, has the tiles saved and
 * calls run_passes. Pass 1 builds the new rows in scratch memory and pass 2 writes them back, so
 * displaced samples see the picture as it was before the dab. The void pointer procs tie each
 * family to the two passes through a move_record. The directional grain store runs its own frame
 * on the calling thread.
 */
#include "brush/engine/drop_stores.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <limits>
#include <vector>

#include <omp.h>

#include "brush/engine/aa_pen.h"
#include "brush/engine/be_random_data.h"
#include "brush/engine/be_stroke.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_host.h"
#include "brush/engine/brush_state.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/pen_set.h"
#include "brush/engine/pen_store.h"
#include "brush/engine/rect_transfer.h"
#include "brush/engine/store_procs.h"
#include "picture/canvas.h"
#include "picture/paint_surface.h"
#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/undo_entry.h"
#include "platform/classic/events.h"
#include "platform/classic/fix_math.h"
#include "utility/color_mix.h"
#include "utility/fixed.h"
#include "utility/random.h"

namespace Zantiq::Orvella::Brush {

// ---- the headless picture row services

int32_t IStrokeMotionHost::brush_radius(const brush_def_record& brush) {
    // The radius in 16.16, rounded to the nearest unit: 2.5 pixels become 163840.
    return int32_t(std::lround(double(brush.radius) * 65536.0));
}

int32_t IStrokeMotionHost::dab_seed(brush_engine& engine) { return engine.random_seeds.next_dab_seed(); }

// Runs on the calling thread before the walk, so that surface() and brush() find a pointer when a
// worker calls them. The pointers are dropped again by end_rows, which must wait until the workers
// are done.
void IStrokeMotionHost::begin_rows() {
    mSurface = &Picture::PaintSurface::get();
    mBrush = &BrushHost::get();
}

void IStrokeMotionHost::end_rows() {
    mSurface = nullptr;
    mBrush = nullptr;
}

// Outside a dab's walk the calls come from the calling thread, which looks up
// the registered ones.
Picture::IPaintSurface& IStrokeMotionHost::surface() { return mSurface ? *mSurface : Picture::PaintSurface::get(); }
IBrushHost& IStrokeMotionHost::brush() { return mBrush ? *mBrush : BrushHost::get(); }

namespace {
namespace drop_stores_impl {

// Only the colour and depth layers have a plane of their own here; a null picture or another
// layer, kRowBeneath included, answers null, which the callers take as failure.
RIP::IPictureDatabase* layer_plane(Picture::picture* p, int layer) {
    if (p == nullptr) return nullptr;
    if (layer == kRowColour) return p->pixel_db.get();
    if (layer == kRowDepth) return p->depth_db.get();
    return nullptr;
}

// What touch_rect hands to its tile callback and gets back from it: which database slot to use,
// where saved tiles go, and the two counts that decide the answer.
struct touch_walk {
    bool save = false;
    RIP::IPictureDatabase* saved = nullptr;
    int slot = 0;
    int visited = 0;
    int failed = 0;
};
// A tile that cannot be saved is counted and the walk goes on; a single failure is enough for
// touch_rect to refuse the dab.
void touch_rect_tile(contextinfo* ctx, tileinfo* info) {
    touch_walk& w = *static_cast<touch_walk*>(ctx->walk_data);
    RIP::IPictureDatabase* db = info->database[w.slot];
    ++w.visited;
    if (db == nullptr || info->words[w.slot] == nullptr ||
        !Picture::PaintSurface::get().save_cell(db, info->col, info->row, w.save, w.saved))
        ++w.failed;
}

} // namespace drop_stores_impl
} // namespace

// Answers true only when at least one tile was visited and none failed, so a rectangle that
// touches no tile is refused too.
bool IStrokeMotionHost::touch_rect(const brush_def_record& brush, const Rect& r, Picture::picture* p,
                                   int layer) {
    if (drop_stores_impl::layer_plane(p, layer) == nullptr) return false;
    Picture::canvas* c = Picture::main_drawing_buffer;
    drop_stores_impl::touch_walk w;
    // Without a canvas nothing can suspend the undo, so the brush host's answer decides alone.
    w.save = BrushHost::get().main_drawing_undo() && !(c != nullptr && c->undo_suspended);
    Picture::undo_stack_entry* entry = c ? c->get_latest_active_undo() : nullptr;
    if (layer == kRowDepth) {
        // Depth tiles go into the entry's depth plane, never the colour
        // plane's saved database.
        w.slot = 2;
        w.saved = entry ? entry->plane3_db.get() : nullptr;
        // A depth dab that needs saving but has no place for it is turned down before the walk
        // starts, so no tile is touched.
        if (w.save && w.saved == nullptr) {
            Picture::PaintSurface::get().note_failure(Picture::pixel_status::unsaved);
            return false;
        }
    } else {
        // The colour plane has no such check: without an undo entry the null database is handed on
        // to save_cell, whose answer decides.
        w.saved = entry ? entry->undo_db.get() : nullptr;
    }
    Rect rect = r;
    contextinfo ctx;
    ctx.picture = p;
    ctx.type = layer == kRowDepth ? kStoreDepth : kStorePixels;
    ctx.pen_rect = &rect;
    ctx.brush = &brush;
    ctx.walk_data = &w;
    for_all_tiles_touching_rect(&ctx, drop_stores_impl::touch_rect_tile);
    return w.visited > 0 && w.failed == 0;
}

// An empty request succeeds without touching dst. Otherwise the whole span is set to the fill
// value first and the part inside the picture is read over it, so positions outside keep the fill.
bool IStrokeMotionHost::get_picture_row(Picture::picture* p, int layer, int v, int h, int count, uint32_t* dst) {
    if (count <= 0) return true;
    if (layer == kRowBeneath) return brush().canvas_row_beneath(p, v, h, count, dst);
    RIP::IPictureDatabase* db = drop_stores_impl::layer_plane(p, layer);
    if (db == nullptr) return false;
    // Outside the picture: the plane's fill value.
    Picture::IPaintSurface& rows = surface();
    std::fill(dst, dst + count, rows.fill_value(db));
    if (v < 0 || v >= p->height) return true;
    // The columns that lie in the picture. For a width of 100, h = -3 and count = 10, c0 is 0 and
    // c1 is 7, so seven pixels go to dst + 3.
    const int c0 = std::max(0, h), c1 = std::min<int>(p->width, h + count);
    return c1 <= c0 || rows.read_row(db, v, c0, c1 - c0, dst + (c0 - h));
}

// The mirror of get_picture_row: pixels outside the picture are dropped and still count as
// written, so that a dab over the edge is no failure.
bool IStrokeMotionHost::put_picture_row(Picture::picture* p, int layer, int v, int h, int count,
                                        const uint32_t* src) {
    RIP::IPictureDatabase* db = drop_stores_impl::layer_plane(p, layer);
    if (db == nullptr) return false;
    if (v < 0 || v >= p->height) return true;
    const int c0 = std::max(0, h), c1 = std::min<int>(p->width, h + count);
    return c1 <= c0 || surface().write_row(db, v, c0, c1 - c0, src + (c0 - h));
}

// A failed read gives 0, while a position outside the picture gives the plane's fill value.
uint32_t IStrokeMotionHost::get_picture_pixel(Picture::picture* p, int layer, int h, int v) {
    uint32_t pixel = 0;
    if (!get_picture_row(p, layer, v, h, 1, &pixel)) return 0;
    return pixel;
}

// Bilinear sample at a 16.16 position, each of the four bytes by itself. Neighbours outside the
// picture enter with the fill value, and if either row cannot be read the result is 0.
uint32_t IStrokeMotionHost::get_picture_pixel_interp(Picture::picture* p, int layer, int32_t x, int32_t y) {
    // The shift rounds down for negative positions too, so the fraction stays positive: x = -32768
    // gives column -1 with half a pixel to go to column 0.
    const int h = x >> 16, v = y >> 16;
    const uint32_t fx = uint32_t(x) & 0xFFFF, fy = uint32_t(y) & 0xFFFF;
    uint32_t top[2] = {}, bottom[2] = {};
    if (!get_picture_row(p, layer, v, h, 2, top) || !get_picture_row(p, layer, v + 1, h, 2, bottom))
        return 0;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int64_t a = (top[0] >> shift) & 0xFF, b = (top[1] >> shift) & 0xFF;
        const int64_t c = (bottom[0] >> shift) & 0xFF, d = (bottom[1] >> shift) & 0xFF;
        const int64_t upper = (a << 16) + (b - a) * fx, lower = (c << 16) + (d - c) * fx;
        // The value carries 32 fraction bits here, and the added half rounds it. Between 10 and 20
        // at fx = 32768, with equal rows, upper is 983040, which is 15 in 16.16, and the result is
        // 15.
        const int64_t value = ((upper << 16) + (lower - upper) * fy + (int64_t(1) << 31)) >> 32;
        out |= uint32_t(std::clamp<int64_t>(value, 0, 255)) << shift;
    }
    return out;
}

// ---- displacement

int32_t drop_largest_weight(int pen_type, int span_mode) {
    // These are the top results of mode_weight at full coverage. With grain, mode 1 reaches 255 *
    // 255 = 65025 and the masked modes 65025 * 255 >> 8 = 64770. Without it they reach 255 * 256 =
    // 65280 and 65280 * 255 >> 8 = 65025. A change to the weights in drop_span has to be matched
    // here.
    if (pen_type == 31 || pen_type == 33) return span_mode == 1 ? 65025 : 64770;
    return span_mode == 1 ? 65280 : 65025;
}

// The displacement is stored divided by the largest weight, so that scaled() gives back the full
// reach at that weight. With grain 65536, a radius of 655360 (10 pixels), angle 0 and largest
// 65280, x is 657930, and scaled(657930, 65280) is 655359, one unit short of 10 pixels.
drop_displacement compute_displacement(int32_t grain, int32_t radius, int32_t angle, int32_t largest) {
    const double c = double(FracCos(angle) >> 14), s = double(FracSin(angle) >> 14);
    const double reach = std::trunc(double(grain) / 65536.0 * double(radius));
    const double along_x = std::trunc(reach / 65536.0 * c);
    const double along_y = std::trunc(reach / 65536.0 * s);
    drop_displacement d;
    // Guards the divisions below; without a weight the displacement stays zero.
    if (largest <= 0) return d;
    d.x = int32_t(std::trunc(along_x / double(largest) * 65536.0));
    d.y = int32_t(std::trunc(along_y / double(largest) * 65536.0));
    return d;
}

// ---- the two-pass frame

namespace {
namespace drop_stores_impl {

// One thread's record of the dab being moved.
struct move_record {
    int16_t width = 0; // the clipped dab rectangle's width: the buffer's row length
    int16_t v = 0;
    int16_t mode = 0;
    Rect clip = {0, 0, 0, 0}; // dab coordinates
    int16_t dab_top = 0, dab_left = 0;
    // The row's vertical position in 16.16, from which the spans subtract the pixel's
    // displacement.
    int32_t row16 = 0;
    uint32_t* buffer_row = nullptr;
    // The row whose top bytes serve as masks for the span mode. It is either the buffer row itself
    // or the canvas row fetched into composite.
    uint32_t* under_row = nullptr;
    Picture::picture* target = nullptr;
    // The 16.16 displacement for a weight of 65536; scaled() cuts it down to each pixel's weight.
    int32_t dx = 0, dy = 0;
    // The bits of a picture word that a displaced colour may replace; the rest stay as read.
    uint32_t write_mask = 0;
    uint32_t* scratch = nullptr;
    uint32_t* composite = nullptr;
    Picture::picture* source = nullptr;
    brush_state_record* state = nullptr;
    // The variant's method, the paper grain and the row services (the motion
    // host, and the brush host for the clone source), taken on the calling
    // thread when the dab starts: the rows are walked on worker threads, which
    // never look up a registered interface themselves.
    int pen_type = 0;
    grain_sampler grain;
    IStrokeMotionHost* rows = nullptr;
    IBrushHost* clone_rows = nullptr;
    // Set by a span whose row could not be read. It ends that thread's pass 1 and, through the
    // shared flag in run_passes, keeps pass 2 from starting.
    bool read_failed = false;
    bool write_failed = false;
};

// The order matters: move_store picks out the two drop kinds with a comparison against drop_depth,
// so a new kind must not be put before it unless it is a drop as well.
enum class move_kind { drop, drop_depth, random, comb, clone_comb };

// These methods sample the displaced position bilinearly; the others take the nearest whole pixel.
bool samples_between_pixels(int pen_type) { return pen_type == 17 || pen_type == 31; }
// These methods multiply the coverage by the paper grain to get the weight. Type 31 is in both
// sets, so it takes grain and samples between pixels.
bool grain_method(int pen_type) { return pen_type == 31 || pen_type == 33; }

uint32_t keep_top(uint32_t colour, uint32_t top_from) {
    return (top_from & 0xFF000000u) | (colour & 0x00FFFFFFu);
}

// Pass 1 row set-up of each family: the picture row, its buffer row and,
// for drop and comb, the row's 16.16 position.
void first_row(move_record& r, move_kind kind, int row) {
    IStrokeMotionHost& host = *r.rows;
    r.v = int16_t(r.dab_top + row);
    r.buffer_row = r.scratch + size_t(row - r.clip.top) * size_t(r.width);
    if (kind == move_kind::drop || kind == move_kind::drop_depth)
        r.row16 = r.v * 65536 + (samples_between_pixels(r.pen_type) ? 32768 : 0);
    else if (kind != move_kind::random)
        r.row16 = r.v * 65536 + 32768;
    // By default the masks come from the buffer row, which the span fills with the target's own
    // pixels before it looks at them.
    r.under_row = r.buffer_row;
    // Depth words keep no mask in their top byte, so the depth drop needs the row beneath in every
    // mode but 1, the one that ignores the mask.
    const bool fetch_under = kind == move_kind::drop ? (r.state && r.state->canvas_beneath)
                             : kind == move_kind::drop_depth ? (r.state && r.state->span_mode != 1)
                                                             : false;
    // If the row beneath cannot be read, the buffer row stays in use and the dab goes on.
    if (fetch_under && r.composite != nullptr) {
        if (host.get_picture_row(r.target, kRowBeneath, r.v, r.dab_left + r.clip.left, r.width, r.composite))
            r.under_row = r.composite;
    }
}

// The weight of a covered pixel in the span mode from its under-row mask
// byte; false when the mode leaves the pixel alone.
bool mode_weight(int mode, int base, uint32_t under, int& w) {
    const int m = int(under >> 24);
    if (mode == 1) {
        w = base;
    } else if (mode == 2) {
        if (m == 0) return false;
        // A base of 65280 under a mask byte of 128 gives 32640 here; in the inverse mode below the
        // factor is 127 and the weight 32385.
        w = (base * m) >> 8;
    } else {
        if (m == 255) return false;
        w = (base * (255 - m)) >> 8;
    }
    return true;
}

// Takes w / 65536 of the displacement. The product is formed in double because it would not fit 32
// bits, and truncation towards zero treats both directions alike.
int32_t scaled(int32_t d, int w) { return int32_t(std::trunc(double(d) / 65536.0 * double(w))); }

// Fills one scratch row for the drop families. Pixels without coverage, or left out by the span
// mode, keep the value read from the picture, so writing the whole row back later leaves them
// unchanged.
void drop_span(move_record& r, bool depth, const unsigned char* cov, int n, int col) {
    IStrokeMotionHost& host = *r.rows;
    const int layer = depth ? kRowDepth : kRowColour;
    const int h0 = r.dab_left + col;
    uint32_t* B = r.buffer_row + (col - r.clip.left);
    const uint32_t* U = r.under_row + (col - r.clip.left);
    const bool grain = grain_method(r.pen_type);
    const unsigned char* g = grain && r.grain ? r.grain(h0, r.v, n) : nullptr;
    // Has to come before the loop: B supplies the pixels that stay and, when U is the same row,
    // the mask bytes as well.
    if (!host.get_picture_row(r.target, layer, r.v, h0, n, B)) {
        r.read_failed = true;
        return;
    }
    const bool between = samples_between_pixels(r.pen_type);
    const brush_state_record& st = *r.state;
    for (int i = 0; i < n; ++i) {
        const int a = cov[i];
        if (a == 0) continue;
        const int base = grain ? a * (g ? g[i] : 0) : a * 256;
        int w = 0;
        // U may be the very row B points to; each pixel's mask is read before that pixel is
        // overwritten.
        if (!mode_weight(r.mode, base, U[i], w)) continue;
        const int32_t ex = scaled(r.dx, w), ey = scaled(r.dy, w);
        // The source lies against the displacement, so the picture content appears to move along
        // it.
        const int32_t X = (h0 + i) * 65536 + (between ? 32768 : 0) - ex;
        const int32_t Y = r.row16 - ey;
        uint32_t s = between ? host.get_picture_pixel_interp(r.target, layer, X, Y)
                             : host.get_picture_pixel(r.target, layer, (X + 32768) >> 16, (Y + 32768) >> 16);
        // A displaced depth word replaces the old one whole; tint and write mask apply to colour
        // only.
        if (depth) {
            B[i] = s;
            continue;
        }
        if (grain) {
            // The tint follows the grained weight. A scale of 258 at the largest weight, 65025,
            // gives 65533, which still fits the 16-bit strength.
            if (st.opacity_scale_258 != 0)
                s = keep_top(Utility::mix_colors(
                                 s, st.cur_color,
                                 uint16_t((uint32_t(st.opacity_scale_258) * uint32_t(w)) >> 8)),
                             s);
        } else if (st.opacity_scale_257 != 0) {
            // Without grain the tint follows the plain coverage, not the masked weight: a scale of
            // 257 at coverage 255 gives 65535.
            s = keep_top(Utility::mix_colors(s, st.cur_color, uint16_t(a * st.opacity_scale_257)),
                         s);
        }
        // With the mask 0x00FFFFFF the pixel keeps its own top byte and only the colour moves;
        // with all bits set the sampled top byte comes along.
        B[i] = (B[i] & ~r.write_mask) | (s & r.write_mask);
    }
}

// Shifts the colour of each pixel by grain and noise. The grain sampler is called without a test,
// because move_store turns the dab away when there is none.
void random_span(move_record& r, const unsigned char* cov, int n, int col) {
    IStrokeMotionHost& host = *r.rows;
    const int h0 = r.dab_left + col;
    uint32_t* B = r.buffer_row + (col - r.clip.left);
    const unsigned char* g = r.grain(h0, r.v, n);
    if (!host.get_picture_row(r.target, kRowColour, r.v, h0, n, B)) {
        r.read_failed = true;
        return;
    }
    const int64_t k = r.state->grain;
    // Every pixel of the dab's rows, covered or not, takes a step of the
    // program-wide generator.
    for (int i = 0; i < n; ++i) {
        // The noise is cut from the generator's state after the step, not from the returned value.
        // One step per pixel in row order means that the same seed and clipped size give the same
        // noise.
        Utility::rnd();
        const int32_t s = Utility::seed;
        // The grain's distance from 128 weighted by coverage, with the low nine state bits as
        // dither. Coverage 255, grain 228 and dither bits of 256 give 25500 >> 8 = 99.
        const int32_t e = (cov[i] * (int32_t(g[i]) - 128) + (s & 0x1FF) - 256) >> 8;
        // Scales by the state's grain in 16.16, dithered by 16 other state bits. With e = 99, k =
        // 65536 and those bits at 32768, d is 99.
        const int16_t d = int16_t((int64_t(e) * k + ((s & 0x0FFFF000) >> 12) - 32768) >> 16);
        uint32_t out = B[i] & 0xFF000000u;
        // The same step goes to all three colour bytes, each held within 0 to 255; the top byte
        // was kept above.
        for (int shift = 0; shift <= 16; shift += 8)
            out |= uint32_t(std::clamp(int((B[i] >> shift) & 0xFF) + d, 0, 255)) << shift;
        B[i] = out;
    }
}

// Combs one pixel X between P1 and P2.
uint32_t comb_pixel(uint32_t p1, uint32_t p2, uint32_t x) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int sum = int((p1 >> shift) & 0xFF) + int((p2 >> shift) & 0xFF) + int((x >> shift) & 0xFF);
        // The mean of the three pixels, with its distance from 128 doubled. Bytes 90, 100 and 110
        // average 100 and give 72, while means below 64 end at 0 and means above 191 at 255. The
        // top byte stays zero, so the caller has to restore it.
        out |= uint32_t(std::clamp((sum + 2) / 3 * 2 - 128, 0, 255)) << shift;
    }
    return out;
}

// Fills one scratch row for the comb families. In mode 1 each pixel is combed with the two pixels
// on either side of it along the stroke; the other modes only displace.
void comb_span(move_record& r, bool clone, const unsigned char* cov, int n, int col) {
    IStrokeMotionHost& host = *r.rows;
    const int h0 = r.dab_left + col;
    uint32_t* B = r.buffer_row + (col - r.clip.left);
    if (!host.get_picture_row(r.target, kRowColour, r.v, h0, n, B)) {
        r.read_failed = true;
        return;
    }
    const uint32_t* C = nullptr;
    if (clone) {
        // The composited clone row goes into the thread's composite buffer, which is free here
        // because first_row fetches a row beneath for the drop kinds only.
        if (r.composite == nullptr ||
            !r.clone_rows->clone_get_composited(r.source, r.v, h0, n, r.composite)) {
            r.read_failed = true;
            return;
        }
        C = r.composite;
    }
    Picture::picture* from = clone ? r.source : r.target;
    const uint16_t A2 = r.state->opacity_scale_257;
    // Starts at the pixel's centre, so the shifts in mode 1 find the nearest pixel. It is 64 bits
    // wide, so that stepping and displacing it cannot overflow.
    int64_t J = int64_t(h0) * 65536 + 32768;
    const int64_t Y = r.row16;
    for (int i = 0; i < n; ++i, J += 65536) {
        const int a = cov[i];
        const uint32_t X = B[i];
        if (r.mode == 1) {
            const int w = a * 256;
            const int32_t ex = scaled(r.dx, w), ey = scaled(r.dy, w);
            // The two neighbours lie at equal distances on both sides. For a clone comb they come
            // from the clone source at the target's coordinates.
            const uint32_t p1 = host.get_picture_pixel(from, kRowColour, int((J - ex) >> 16), int((Y - ey) >> 16));
            const uint32_t p2 = host.get_picture_pixel(from, kRowColour, int((J + ex) >> 16), int((Y + ey) >> 16));
            const uint32_t toward = clone ? C[i] : X;
            B[i] =
                keep_top(Utility::mix_colors(comb_pixel(p1, p2, X), toward, uint16_t(a * A2)), X);
            continue;
        }
        // The other modes displace the target's own pixels by the mask byte.
        const int m = int(X >> 24);
        int w;
        if (r.mode == 2) {
            if (m == 0) continue;
            // Coverage times the mask byte is at most 65025, the figure move_store divides the
            // displacement by for these modes.
            w = a * m;
        } else {
            if (m == 255) continue;
            w = a * (255 - m);
        }
        const int32_t ex = scaled(r.dx, w), ey = scaled(r.dy, w);
        B[i] = keep_top(host.get_picture_pixel_interp(r.target, kRowColour, int32_t(J - ex), int32_t(Y - ey)), X);
    }
}

// The pieces each family gives the two walks over the dab: the rectangle,
// the row set-up and span of pass 1, and those of pass 2.
struct move_family {
    void (*rect)(void*, const Rect&, const Rect&, Point);
    void (*row)(void*, int);
    void (*span)(void*, const unsigned char*, int, int, int);
    void (*row2)(void*, int);
    void (*store)(void*, const unsigned char*, int, int, int);
};

// All families share drop_rowproc2, since pass 2 needs nothing but the row number and the scratch
// address.
move_family family_of(move_kind kind) {
    switch (kind) {
    case move_kind::drop:
        return {drop_rectproc, drop_rowproc, drop_spanproc, drop_rowproc2, drop_storespan};
    case move_kind::drop_depth:
        return {drop_rectproc, drop_depth_rowproc, drop_depth_spanproc, drop_rowproc2,
                drop_depth_storespan};
    case move_kind::random:
        return {random_rectproc, random_rowproc, random_spanproc, drop_rowproc2,
                random_storespan};
    case move_kind::comb:
        return {comb_rectproc, comb_rowproc, comb_spanproc, drop_rowproc2, comb_storespan};
    case move_kind::clone_comb:
        return {clonecomb_rectproc, clonecomb_rowproc, clonecomb_spanproc, drop_rowproc2,
                clonecomb_storespan};
    }
    return {};
}

// Runs both passes over the dab rows inside the picture: each thread takes
// one contiguous block of rows, fills its own scratch rows in pass 1 and,
// after every thread has done so, writes the same rows back in pass 2. A
// read that failed anywhere leaves the picture unwritten.
bool run_passes(pen_header* dab, Point where, Picture::picture* p, move_kind kind, int threads,
                IStrokeMotionHost& host, std::vector<move_record>& records) {
    // The dab's top left corner in the picture, which is negative when the dab hangs over the top
    // or left edge.
    const int top = where.v - dab->hot_spot_v, left = where.h - dab->hot_spot_h;
    // The part of the dab inside the picture, in dab coordinates. A dab 20 rows high with its top
    // at -5 on a picture of height 100 gives rows 5 to 20, 15 in all.
    const Rect clip = {int16_t(std::max(0, -top)), int16_t(std::max(0, -left)),
                       int16_t(std::min<int>(dab->height, p->height - top)),
                       int16_t(std::min<int>(dab->width, p->width - left))};
    const int rows = clip.bottom - clip.top, width = clip.right - clip.left;
    // A dab with nothing inside the picture counts as done, not as a failure.
    if (rows <= 0 || width <= 0) return true;
    const Rect picture_clip = {int16_t(top + clip.top), int16_t(left + clip.left), int16_t(top + clip.bottom),
                               int16_t(left + clip.right)};
    const Point corner = {int16_t(top), int16_t(left)};
    // The coverage bytes follow the pen header directly, one byte per pixel and dab->width bytes
    // per row.
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(dab) + sizeof(pen_header);
    const move_family f = family_of(kind);
    std::atomic<bool> failed{false};
    // A dab of fewer than 64 rows, or a host that does not allow it, is walked by the calling
    // thread alone.
    if (rows < 64 || !host.parallel_rows()) threads = 1;
    // Thread t of a team of `team` takes one contiguous block of rows.
    const auto first_of = [&](int t, int team) { return clip.top + int(int64_t(rows) * t / team); };
    const auto record_of = [&](int t) -> void* {
        return &records[size_t(std::min<int>(t, int(records.size()) - 1))];
    };
    const auto fill = [&](int t, int team) {
        void* data = record_of(t);
        f.rect(data, picture_clip, clip, corner);
        for (int row = first_of(t, team), last = first_of(t + 1, team);
             row < last && !static_cast<move_record*>(data)->read_failed; ++row) {
            f.row(data, row);
            f.span(data, bytes + row * dab->width + clip.left, width, clip.left, row);
        }
        // Raised before the barrier, so that every thread sees it when it enters pass 2.
        if (static_cast<move_record*>(data)->read_failed) failed = true;
    };
    const auto write = [&](int t, int team) {
        if (failed) return;
        void* data = record_of(t);
        for (int row = first_of(t, team), last = first_of(t + 1, team); row < last; ++row) {
            f.row2(data, row);
            f.store(data, bytes + row * dab->width + clip.left, width, clip.left, row);
        }
        if (static_cast<move_record*>(data)->write_failed) failed = true;
    };
    // A dab done on one thread enters no parallel region at all. The workers
    // read only this call's arguments: the dab's bytes and clip, each its own
    // record (target, state, pen type, grain procedure, scratch rows and the
    // row services taken with them).
    if (threads > 1) {
#pragma omp parallel num_threads(threads)
        {
            // The team can be smaller than asked for, so the rows are shared out by its real size.
            const int t = omp_get_thread_num(), team = omp_get_num_threads();
            fill(t, team);
#pragma omp barrier
            // Must wait for the barrier: pass 1 samples displaced positions, which may lie in rows
            // that another thread is going to overwrite.
            write(t, team);
        }
    } else {
        fill(0, 1);
        write(0, 1);
    }
    return !failed;
}

// The common frame of the two-pass stores.
void move_store(const stroke_context& stroke, pen_header* dab, Point where, Picture::picture* p,
                brush_state_record* state, move_kind kind) {
    brush_engine& engine = stroke.engine;
    const brush_def_record& brush = stroke.brush();
    // Each early return from here on adds to a counter in engine.report, which is how a caller can
    // tell why a dab drew nothing.
    if (dab == nullptr || p == nullptr || state == nullptr) {
        ++engine.report.no_target;
        return;
    }
    IStrokeMotionHost& host = StrokeMotionHost::get();
    IBrushHost& brush_host = BrushHost::get();
    // One record per thread of the pen store, made for the dab.
    const int records = std::max(1, engine.threads);
    std::vector<move_record> recs(static_cast<size_t>(records));
    for (move_record& r : recs) {
        r.target = p;
        r.mode = int16_t(state->span_mode);
        r.state = state;
        r.pen_type = brush.pen_type;
        r.rows = &host;
        r.clone_rows = &brush_host;
    }
    int32_t direction = 0;
    // The random store moves nothing along the stroke, so it alone works without a direction.
    if (kind != move_kind::random) {
        direction = host.stroke_direction();
        if (direction == kNoStrokeDirection) {
            ++engine.report.no_direction;
            return;
        }
    }
    // Both offset updates come before current_grain, so the sampler taken below belongs to this
    // dab.
    host.update_clone_offsets(where, false);
    host.update_grain_offsets();
    // The grain at this dab's offsets, for every thread's rows.
    const grain_sampler grain = current_grain(stroke.engine);
    for (move_record& r : recs) r.grain = grain;
    Rect rect;
    get_pen_rect(dab, where, &rect);
    // The random store shares one generator between its pixels: it runs on
    // the calling thread so that the stream is never stepped concurrently.
    const int threads = kind == move_kind::random ? 1 : std::min(records, engine.buffers.threads);
    // The two pointer tables are tested before the loop below reads an entry for each thread that
    // will take part.
    if (engine.buffers.clone_buffers == nullptr ||
        engine.buffers.clone_composite_buffers == nullptr || threads < 1) {
        ++engine.report.no_clone_buffer;
        return;
    }
    // Only the first `threads` records get buffers, and run_passes never asks for a larger team
    // than that.
    for (int t = 0; t < threads; ++t) {
        if (engine.buffers.clone_buffers[t] == nullptr ||
            engine.buffers.clone_composite_buffers[t] == nullptr) {
            ++engine.report.no_clone_buffer;
            return;
        }
        recs[size_t(t)].scratch = engine.buffers.clone_buffers[t];
        recs[size_t(t)].composite =
            reinterpret_cast<uint32_t*>(engine.buffers.clone_composite_buffers[t]);
    }
    if (kind == move_kind::clone_comb) {
        Picture::picture* source = brush_host.get_clone_info().source;
        if (source == nullptr) {
            ++engine.report.no_clone_source;
            return;
        }
        // Every record gets the source here, so that the workers do not have to ask the brush host
        // for it.
        for (move_record& r : recs) r.source = source;
    }
    if (rect.top >= p->height || rect.bottom < 0 || rect.left >= p->width || rect.right < 0) {
        ++engine.report.outside;
        return;
    }
    // Each thread's scratch buffer holds the whole clipped dab.
    const int rows = std::min<int>(rect.bottom, p->height) - std::max<int>(rect.top, 0);
    const int cols = std::min<int>(rect.right, p->width) - std::max<int>(rect.left, 0);
    if (rows > engine.pens.clone_buf_height || cols > engine.pens.clone_buf_width) {
        ++engine.report.scratch_too_small;
        return;
    }
    if ((kind == move_kind::random ||
         (kind <= move_kind::drop_depth && grain_method(brush.pen_type))) &&
        !grain) {
        ++engine.report.no_grain;
        return;
    }
    if (kind != move_kind::random) {
        // The comb weighs by plain coverage or coverage times mask, whatever the pen type, so its
        // largest values are 255 * 256 and 255 * 255.
        const int32_t largest = kind == move_kind::drop || kind == move_kind::drop_depth
                                    ? drop_largest_weight(brush.pen_type, state->span_mode)
                                    : (state->span_mode == 1 ? 65280 : 65025);
        const drop_displacement d =
            compute_displacement(state->grain, host.brush_radius(brush), direction, largest);
        const uint32_t mask = state->transparent_target ? 0xFFFFFFFFu : 0x00FFFFFFu;
        for (move_record& r : recs) {
            r.dx = d.x;
            r.dy = d.y;
            r.write_mask = mask;
        }
    }
    host.touch_canvas();
    const int layer = kind == move_kind::drop_depth ? kRowDepth : kRowColour;
    // The tiles have to be saved before pass 2 changes them, so a dab whose tiles cannot all be
    // saved is given up here.
    if (!host.touch_rect(brush, rect, p, layer)) {
        ++engine.report.tiles_unsaved;
        ++engine.report.nothing_walked;
        return;
    }
    if (kind == move_kind::random) {
        // A seed of zero or less is raised to 1. Seeding for each dab makes its noise depend on
        // its own seed and not on earlier use of the shared generator.
        Utility::seed = std::max<int32_t>(1, host.dab_seed(engine));
        Utility::random_going = true;
    }
    host.begin_rows();
    const bool walked = run_passes(dab, where, p, kind, threads, host, recs);
    host.end_rows();
    if (!walked) {
        ++engine.report.unreadable;
        return;
    }
    ++engine.report.stored;
}

} // namespace drop_stores_impl
} // namespace

// ---- the pieces of the two walks, by family

namespace {
namespace drop_stores_impl {

move_record& as_record(void* data) { return *static_cast<move_record*>(data); }

// Every thread calls this for its own record with the same rectangle; the records differ only in
// the rows walked afterwards.
void store_rect(void* data, const Rect& dab_clip, Point corner) {
    move_record& r = as_record(data);
    r.clip = dab_clip;
    r.width = int16_t(dab_clip.right - dab_clip.left);
    r.dab_top = corner.v;
    r.dab_left = corner.h;
}

// Pass 2 writes a span of the scratch rows back to the plane.
void store_span_back(void* data, int layer, int count, int column) {
    move_record& r = as_record(data);
    if (!r.rows->put_picture_row(r.target, layer, r.v, r.dab_left + column, count,
                                 r.buffer_row + (column - r.clip.left)))
        r.write_failed = true;
}

} // namespace drop_stores_impl
} // namespace

using drop_stores_impl::as_record;
using drop_stores_impl::move_record;
using drop_stores_impl::move_kind;

// The dab's clip and corner are all the walk needs, so the clip in picture coordinates goes unused
// in the four rectangle procs.
void drop_rectproc(void* data, const Rect&, const Rect& dab_clip, Point corner) {
    drop_stores_impl::store_rect(data, dab_clip, corner);
}
void random_rectproc(void* data, const Rect&, const Rect& dab_clip, Point corner) {
    drop_stores_impl::store_rect(data, dab_clip, corner);
}
void comb_rectproc(void* data, const Rect&, const Rect& dab_clip, Point corner) {
    drop_stores_impl::store_rect(data, dab_clip, corner);
}
void clonecomb_rectproc(void* data, const Rect&, const Rect& dab_clip, Point corner) {
    drop_stores_impl::store_rect(data, dab_clip, corner);
}

void drop_rowproc(void* data, int row) { drop_stores_impl::first_row(as_record(data), move_kind::drop, row); }
void drop_depth_rowproc(void* data, int row) {
    drop_stores_impl::first_row(as_record(data), move_kind::drop_depth, row);
}
void random_rowproc(void* data, int row) { drop_stores_impl::first_row(as_record(data), move_kind::random, row); }
void comb_rowproc(void* data, int row) { drop_stores_impl::first_row(as_record(data), move_kind::comb, row); }
void clonecomb_rowproc(void* data, int row) {
    drop_stores_impl::first_row(as_record(data), move_kind::clone_comb, row);
}
// Finds the scratch row again with the same formula as first_row; the two must agree, or pass 2
// would write other rows than pass 1 filled.
void drop_rowproc2(void* data, int row) {
    move_record& r = as_record(data);
    r.v = int16_t(r.dab_top + row);
    r.buffer_row = r.scratch + size_t(row - r.clip.top) * size_t(r.width);
}

void drop_spanproc(void* data, const unsigned char* coverage, int count, int column, int) {
    drop_stores_impl::drop_span(as_record(data), false, coverage, count, column);
}
void drop_depth_spanproc(void* data, const unsigned char* coverage, int count, int column, int) {
    drop_stores_impl::drop_span(as_record(data), true, coverage, count, column);
}
void random_spanproc(void* data, const unsigned char* coverage, int count, int column, int) {
    drop_stores_impl::random_span(as_record(data), coverage, count, column);
}
void comb_spanproc(void* data, const unsigned char* coverage, int count, int column, int) {
    drop_stores_impl::comb_span(as_record(data), false, coverage, count, column);
}
void clonecomb_spanproc(void* data, const unsigned char* coverage, int count, int column, int) {
    drop_stores_impl::comb_span(as_record(data), true, coverage, count, column);
}

// The coverage is not looked at: the whole clipped row goes back, and its uncovered pixels still
// hold what pass 1 read.
void drop_storespan(void* data, const unsigned char*, int count, int column, int) {
    drop_stores_impl::store_span_back(data, kRowColour, count, column);
}
void drop_depth_storespan(void* data, const unsigned char*, int count, int column, int) {
    drop_stores_impl::store_span_back(data, kRowDepth, count, column);
}
void random_storespan(void* data, const unsigned char*, int count, int column, int) {
    drop_stores_impl::store_span_back(data, kRowColour, count, column);
}
void comb_storespan(void* data, const unsigned char*, int count, int column, int) {
    drop_stores_impl::store_span_back(data, kRowColour, count, column);
}
void clonecomb_storespan(void* data, const unsigned char*, int count, int column, int) {
    drop_stores_impl::store_span_back(data, kRowColour, count, column);
}

void drop_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
                brush_state_record* state) {
    drop_stores_impl::move_store(stroke, pen, where, target, state,
                                 drop_stores_impl::move_kind::drop);
}

void drop_depth_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
                      brush_state_record* state) {
    // Only a missing depth plane is counted here; a null target or pen falls through to
    // move_store, which counts it as having no target.
    if (target != nullptr && target->depth_db.get() == nullptr && pen != nullptr) {
        ++stroke.engine.report.no_depth;
        return;
    }
    drop_stores_impl::move_store(stroke, pen, where, target, state,
                                 drop_stores_impl::move_kind::drop_depth);
}

void random_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
                  brush_state_record* state) {
    drop_stores_impl::move_store(stroke, pen, where, target, state,
                                 drop_stores_impl::move_kind::random);
}

void comb_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
                brush_state_record* state) {
    drop_stores_impl::move_store(stroke, pen, where, target, state,
                                 drop_stores_impl::move_kind::comb);
}

void clone_comb_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
                      brush_state_record* state) {
    drop_stores_impl::move_store(stroke, pen, where, target, state,
                                 drop_stores_impl::move_kind::clone_comb);
}

// ---- directional grain

// Nothing is installed before the first dab.

void build_grain_direction_kernel(brush_engine& engine, float direction, float amount) {
    // Builds a 3 by 3 slope filter along the direction, in units of 1/16384. Opposite cells have
    // opposite signs, so flat grain cancels out, and the centre passes on the share of the plain
    // grain that amount leaves.
    brush_engine::grain_direction_state& installed = engine.grain_direction;
    const float s = std::sin(direction), c = std::cos(direction);
    const float weights[9] = {-(s + c), -s, c - s, -c, 0.0f, c, s - c, s, s + c};
    // The divisor equals the sum of all eight outer weights' sizes, so together they weigh amount.
    // Sine and cosine are never both zero, so it cannot vanish. For direction 0 and amount 1 it is
    // 6, and the side columns become -2731 and 2731.
    const float scale = amount / (2.0f * (std::fabs(s + c) + std::fabs(s) + std::fabs(c - s) + std::fabs(c)));
    for (int i = 0; i < 9; ++i) installed.kernel[i] = Utility::trueround(weights[i] * scale * 16384.0f);
    // Replaces the zero that the loop stored for the centre cell.
    installed.kernel[4] = Utility::trueround((1.0f - amount) * 16384.0f);
    // Kept so that dirgrain_store can tell whether the next dab needs a new kernel.
    installed.direction = direction;
    installed.amount = amount;
}

void dirgrain_store(stroke_context& stroke, pen_header* pen, Point where, int*, Picture::picture* target,
                    brush_state_record* state) {
    brush_engine& engine = stroke.engine;
    pen_header* dab = pen;
    Picture::picture* p = target;
    if (dab == nullptr || p == nullptr || state == nullptr) {
        ++engine.report.no_target;
        return;
    }
    IStrokeMotionHost& host = StrokeMotionHost::get();
    const float direction = host.stroke_direction_float();
    const float amount = float(host.stroke_pressure()) / 65536.0f;
    const brush_engine::grain_direction_state& installed = engine.grain_direction;
    // Rebuilds the kernel only when direction or pressure has changed. `installed` refers to the
    // engine's own state, so the filter loop below sees the new weights.
    if (!(direction == installed.direction && amount == installed.amount))
        build_grain_direction_kernel(engine, direction, amount);
    host.update_clone_offsets(where, false);
    host.update_grain_offsets();
    const grain_sampler grain = current_grain(stroke.engine);
    Rect dab_rect;
    get_pen_rect(dab, where, &dab_rect);
    const Rect R = {std::max<int16_t>(dab_rect.top, 0), std::max<int16_t>(dab_rect.left, 0),
                    std::min<int16_t>(dab_rect.bottom, p->height), std::min<int16_t>(dab_rect.right, p->width)};
    // The whole store runs on the calling thread, so the first thread's buffer is enough.
    uint32_t* buffer = engine.buffers.clone_buffers ? engine.buffers.clone_buffers[0] : nullptr;
    if (buffer == nullptr || engine.buffers.grain_buf_1 == nullptr ||
        engine.buffers.grain_buf_2 == nullptr) {
        ++engine.report.no_clone_buffer;
        return;
    }
    const int H = R.bottom - R.top, W = R.right - R.left;
    if (H <= 0 || W <= 0) {
        ++engine.report.outside;
        return;
    }
    if (H > engine.pens.clone_buf_height || W > engine.pens.clone_buf_width) {
        ++engine.report.scratch_too_small;
        return;
    }
    if (!grain) {
        ++engine.report.no_grain;
        return;
    }
    const vector_proc span = stroke.binding.span;
    if (span == nullptr) {
        ++engine.report.no_kernel;
        return;
    }
    host.touch_canvas();
    if (!host.touch_rect(stroke.brush(), R, p, kRowColour)) {
        ++engine.report.tiles_unsaved;
        ++engine.report.nothing_walked;
        return;
    }
    // The grain around R, one byte more on every side, in pieces no longer
    // than a grain row.
    auto* g1 = reinterpret_cast<unsigned char*>(engine.buffers.grain_buf_1);
    auto* g2 = reinterpret_cast<unsigned char*>(engine.buffers.grain_buf_2);
    const int gw = W + 2, piece = std::max(1, int(engine.pens.clone_buf_width));
    for (int y = 0; y < H + 2; ++y)
        for (int x = 0; x < gw; x += piece) {
            const int n = std::min(piece, gw - x);
            // Copied out at once, piece by piece. The row and column start one before R, which
            // gives the filter its border.
            const unsigned char* g = grain(R.left - 1 + x, R.top - 1 + y, n);
            std::copy(g, g + n, g1 + size_t(y) * size_t(gw) + size_t(x));
        }
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            int sum = 0;
            for (int j = 0; j < 3; ++j)
                for (int i = 0; i < 3; ++i)
                    sum += installed.kernel[j * 3 + i] * g1[size_t(y + j) * size_t(gw) + size_t(x + i)];
            // Centres the result on 128. With direction 0 and amount 1, flat grain gives 128, and
            // columns of 100, 100 and 110 give a sum of 81930, which becomes 5 and then 133.
            g2[size_t(y) * size_t(W) + size_t(x)] = uint8_t(std::clamp(((sum + 2048) >> 14) + 128, 0, 255));
        }
    if (!pb_get_rect(p->pixel_db, R, buffer)) {
        ++engine.report.unreadable;
        return;
    }
    // The canvas beneath, when the state asks for it and the moved
    // rectangle lies on the canvas; otherwise the target's own rows.
    const uint32_t* under = buffer;
    Picture::canvas* c = Picture::main_drawing_buffer;
    if (state->canvas_beneath && c != nullptr && engine.buffers.clone_buf2 != nullptr) {
        // A layer's own offset turns its coordinates into canvas coordinates; the canvas itself
        // needs none.
        const int dv = p == c ? 0 : p->v, dh = p == c ? 0 : p->h;
        const Rect moved = {int16_t(R.top + dv), int16_t(R.left + dh), int16_t(R.bottom + dv),
                            int16_t(R.right + dh)};
        auto* beneath = reinterpret_cast<uint32_t*>(engine.buffers.clone_buf2);
        // If the canvas cannot be read there, the masks are taken from the target's own pixels and
        // the dab goes on.
        if (pb_get_rect(c->pixel_db, moved, beneath)) under = beneath;
    }
    const unsigned char* coverage = reinterpret_cast<const unsigned char*>(dab) + sizeof(pen_header);
    // Skips the coverage that was clipped away: a dab starting at row -4 is read from its fifth
    // row on.
    const unsigned char* pen_row = coverage + size_t(R.top - dab_rect.top) * size_t(dab->width) +
                                   size_t(R.left - dab_rect.left);
    const span_target painted = current_span_target();
    for (int y = 0; y < H; ++y) {
        // One message per row. The coverage steps by the full dab width, while pixels, grain and
        // masks are packed at the clipped width W.
        VectorBrushMessage msg(painted);
        msg.flags = uint16_t(state->span_mode | kSpanGrain);
        msg.count = W;
        msg.dst = buffer + size_t(y) * size_t(W);
        msg.mask = pen_row + size_t(y) * size_t(dab->width);
        msg.grain = g2 + size_t(y) * size_t(W);
        msg.sel = under + size_t(y) * size_t(W);
        msg.h = R.left;
        msg.v = R.top + y;
        span(&msg, state);
    }
    // The kernel has worked only on the buffer so far; the picture changes here, after the last
    // row.
    if (!pb_put_rect(p->pixel_db, R, buffer)) {
        ++engine.report.unwritable;
        return;
    }
    ++engine.report.stored;
}

} // namespace Zantiq::Orvella::Brush
