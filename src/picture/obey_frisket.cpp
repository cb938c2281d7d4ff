// Selection-obeying pixel writes: the blends of a result run with the prior
// pixels, the puts of rows and columns through the selection, the in-memory
// restore, and reads of the state before the current undo entry.
#include "picture/obey_frisket.h"

#include <omp.h>

#include <algorithm>
#include <vector>

#include "picture/display_scratch.h"
#include "picture/tile_store.h"
#include "picture/undo.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace Zantiq::Orvella::Picture {

namespace {

// Two run buffers of at least n pixels for the calling thread: the shared
// per-thread buffers when they are large enough (or can be made so outside a
// parallel loop), else buffers of this thread's own. The shared buffers are
// never resized while other threads may be using theirs.
struct RunBuffers {
    // A pair with null pointers means no buffers could be had. Callers test only first, since both
    // pointers are set together or not at all.
    unsigned int* first = nullptr;
    unsigned int* second = nullptr;
};

// The pointers belong to the calling thread and hold until a later, larger request on that thread
// resizes the storage. A repeated call with the same n returns the same memory, so contents from
// an earlier call may be overwritten.
RunBuffers GetRunBuffers(int n) {
    if (n <= 0) return {};
    // Growing is tried only outside a parallel region. Its outcome is not checked here, because
    // the size test that follows decides whether the shared pair is usable.
    if (!omp_in_parallel() && get_ppof_pixel_cnt() < n && display_scratch::max_buffers() > 0)
        reallocate_ppof_buffer(n);
    if (get_ppof_pixel_cnt() >= n && get_ppof_buf() && get_ppof_buf2())
        return {get_ppof_buf(), get_ppof_buf2()};
    // Being thread_local, these vectors need no locking and keep their largest size between calls,
    // so a loop over many runs allocates only when a longer run turns up.
    thread_local std::vector<unsigned int> own1, own2;
    try {
        if (int(own1.size()) < n) own1.resize(size_t(n));
        if (int(own2.size()) < n) own2.resize(size_t(n));
    } catch (const std::bad_alloc&) {
        // An allocation failure becomes a null pair, so no exception for lack of memory leaves
        // through a parallel loop.
        return {};
    }
    return {own1.data(), own2.data()};
}

canvas* DocumentCanvas() { return canvas::GetCanvasMainBuffer(); }

// Drawing is limited by the selection: the drawing mode the selections and
// the Select menu set (inside or outside), or the path-selection drawing flag.
bool FrisketDrawing() {
    // With no canvas there is no selection to obey, so drawing counts as unrestricted.
    canvas* c = DocumentCanvas();
    return c != nullptr && (c->frisket_draw_mode || c->frisket_drawing);
}

// This flag is separate from the drawing flags: the puts test FrisketDrawing, while
// restore_frisket_mask tests this one.
bool FrisketShown() {
    canvas* c = DocumentCanvas();
    return c != nullptr && c->frisket_shown;
}

// The canvas run at a canvas position; outside the canvas its fill value.
// False when the store could not read it.
bool CanvasRow(int row, int column, int n, unsigned int* dst) {
    canvas* c = DocumentCanvas();
    if (c && c->pixel_db.valid())
        return tile_store::get_row_extended(c->pixel_db.get(), row, column, n, dst);
    // The top byte of a canvas pixel is the selection weight, and 255 means keep the prior pixel.
    // Without a readable store this fill therefore blocks change everywhere instead of allowing
    // it.
    for (int i = 0; i < n; ++i) dst[i] = 0xFF000000u;
    return true;
}

bool CanvasColumn(int row, int column, int n, unsigned int* dst) {
    canvas* c = DocumentCanvas();
    if (c && c->pixel_db.valid())
        return tile_store::get_column_extended(c->pixel_db.get(), row, column, n, dst);
    for (int i = 0; i < n; ++i) dst[i] = 0xFF000000u;
    return true;
}

// Reads and writes along a row or a column.
struct Run {
    // True makes a run extend down a column, false along a row. In both cases row and col name its
    // first pixel.
    bool column;
    bool get(RIP::IPictureDatabase* db, int row, int col, int n, unsigned int* dst) const {
        return column ? tile_store::get_column(db, row, col, n, dst)
                      : tile_store::get_row(db, row, col, n, dst);
    }
    bool put(RIP::IPictureDatabase* db, int row, int col, int n, const unsigned int* src) const {
        return column ? tile_store::put_column(db, row, col, n, src)
                      : tile_store::put_row(db, row, col, n, src);
    }
    bool canvas_run(int row, int col, int n, unsigned int* dst) const {
        return column ? CanvasColumn(row, col, n, dst) : CanvasRow(row, col, n, dst);
    }
};

// The shared body of the puts. `selection_weights`: the canvas's selection
// weighs a target that is not the canvas (picture form); the effect form
// weighs such a target by its own mask byte instead.
bool PutObeying(RIP::IPictureDatabase* db, bool is_canvas, int origin_h, int origin_v,
                bool selection_weights, const Run& run, int row, int col, int n,
                unsigned int* result, unsigned int* prior) {
    // The result array is also working storage: when the selection limits drawing it is
    // overwritten with the blend before being stored. Reads that fail return false before the
    // blend, but a failing final put leaves result already blended, so it must not be passed in
    // again as fresh pixels.
    if (db == nullptr || !tile_store::live(db) || result == nullptr || n <= 0) return false;
    if (run.column) {
        RunBuffers buffers = GetRunBuffers(n);
        if (buffers.first == nullptr) return false;
        if (!FrisketDrawing()) {
            // The current pixels are read first because a column put writes whole pixels. Only the
            // low three bytes come from result, so the stored mask byte survives.
            if (!run.get(db, row, col, n, buffers.first)) return false;
            for (int i = 0; i < n; ++i)
                buffers.first[i] = (buffers.first[i] & 0xFF000000u) | (result[i] & 0x00FFFFFFu);
            return run.put(db, row, col, n, buffers.first);
        }
    } else if (!FrisketDrawing()) {
        return tile_store::put_row_keep_mask(db, row, col, n, result);
    }
    RunBuffers buffers = GetRunBuffers(n);
    if (buffers.first == nullptr) return false;
    if (is_canvas) {
        // A null prior means the pixels now in the store serve as the prior ones, which is why
        // this read has to come before the put.
        if (prior == nullptr) {
            if (!run.get(db, row, col, n, buffers.first)) return false;
            prior = buffers.first;
        }
        if (selection_weights) {
            // For the canvas itself, the top byte of each prior pixel is already the selection
            // weight, so prior serves as both pixels and weights and no second read is needed.
            mask_restore(result, prior, prior, n);
        } else {
            // The origin turns target coordinates into canvas coordinates: with origin_v 40,
            // target row 10 reads canvas row 50. The sums are done in int, so adding two shorts
            // cannot overflow.
            if (!run.canvas_run(row + origin_v, col + origin_h, n, buffers.second)) return false;
            mask_restore(result, prior, buffers.second, n);
        }
    } else {
        if (prior == nullptr) {
            if (!run.get(db, row, col, n, buffers.first)) return false;
            prior = buffers.first;
        }
        if (selection_weights) {
            // The weights go into the second buffer because the first may be holding the prior
            // pixels.
            if (!run.canvas_run(row + origin_v, col + origin_h, n, buffers.second)) return false;
            mask_restore(result, prior, buffers.second, n);
        } else {
            mask_restore(result, prior, prior, n);
        }
    }
    return run.put(db, row, col, n, result);
}

} // namespace

// Moves a toward b by weight m: 0 returns a and 255 returns b exactly. The weight is scaled to
// 0..32767 and the product divided by 32768, with 16383 added for rounding. For a 200, b 100, m
// 128: w is 16448, the numerator is -1628417, q is -50 and the channel becomes 150.
unsigned int frisket_mix_channel(int a, int b, unsigned int m) {
    const int w = int((m & 0xFF) * 257) >> 1;
    const int numerator = (b - a) * w + 16383;
    // Division rounding toward minus infinity.
    const int q = numerator >= 0 ? numerator / 32768 : -((-numerator + 32767) / 32768);
    return unsigned(a + q) & 0xFF;
}

// Blends the three low bytes and takes the top byte from prior, so the mask never changes. Result
// 0x00C8C8C8 over prior 0x80646464 with weight 0x80 gives 0x80969696. Each pixel is read in full
// before it is written, and prior and weights may be the same array, as the puts rely on.
void mask_restore(unsigned int* result, const unsigned int* prior, const unsigned int* weights,
                  int n) {
    for (int i = 0; i < n; ++i) {
        const unsigned int r = result[i], p = prior[i], m = weights[i] >> 24;
        unsigned int out = p & 0xFF000000u;
        for (int shift = 0; shift < 24; shift += 8)
            out |= frisket_mix_channel(int((r >> shift) & 0xFF), int((p >> shift) & 0xFF), m)
                   << shift;
        result[i] = out;
    }
}

// Differs from mask_restore in mixing the top byte too, so the mask moves between result and prior
// by the same weight as the colours.
void mask_restore_alpha(unsigned int* result, const unsigned int* prior,
                        const unsigned int* weights, int n) {
    for (int i = 0; i < n; ++i) {
        const unsigned int r = result[i], p = prior[i], m = weights[i] >> 24;
        unsigned int out = 0;
        for (int shift = 0; shift < 32; shift += 8)
            out |= frisket_mix_channel(int((r >> shift) & 0xFF), int((p >> shift) & 0xFF), m)
                   << shift;
        result[i] = out;
    }
}

void mask_restore_alpha_only(unsigned int* result, const unsigned int* weights, int n) {
    for (int i = 0; i < n; ++i) {
        const unsigned int a = result[i] >> 24, m = weights[i] >> 24;
        // Joins two masks so that either one can only add cover: a and m of 128 give 128 + 128 -
        // 64 = 192. The product is divided by 256 rounding up, so 255 with 255 stays 255, and a
        // zero on one side returns the other unchanged.
        const unsigned int mask = a + m - (a * m + 255) / 256;
        result[i] = (result[i] & 0x00FFFFFFu) | (std::min(mask, 255u) << 24);
    }
}

// Call this before entering a parallel loop, with the longest run in pixels. Inside a loop it
// cannot grow the shared buffers and returns false, though GetRunBuffers can still fall back on
// per-thread storage.
bool prepare_obey_frisket_buffers(int pixels) {
    if (pixels <= get_ppof_pixel_cnt()) return true;
    if (omp_in_parallel()) return false;
    return reallocate_ppof_buffer(pixels);
}

bool pic_put_obey_frisket(picture* target, short row, short column, short count,
                          unsigned int* result, unsigned int* prior) {
    if (target == nullptr) return false;
    // The canvas is recognised by pointer identity, unlike the effect form, which trusts the flag
    // in its target.
    const bool is_canvas = target == DocumentCanvas();
    return PutObeying(target->pixel_db.get(), is_canvas, target->h, target->v, true, Run{false},
                      row, column, count, result, prior);
}

bool pic_put_obey_frisket(const effect_target* target, short row, short column, short count,
                          unsigned int* result, unsigned int* prior) {
    if (target == nullptr) return false;
    return PutObeying(target->database, target->is_canvas, target->origin_h, target->origin_v,
                      false, Run{false}, row, column, count, result, prior);
}

bool pic_put_column_obey_frisket(picture* target, short row, short column, short count,
                                 unsigned int* result, unsigned int* prior) {
    if (target == nullptr) return false;
    const bool is_canvas = target == DocumentCanvas();
    return PutObeying(target->pixel_db.get(), is_canvas, target->h, target->v, true, Run{true},
                      row, column, count, result, prior);
}

bool pic_put_column_obey_frisket(const effect_target* target, short row, short column,
                                 short count, unsigned int* result, unsigned int* prior) {
    if (target == nullptr) return false;
    return PutObeying(target->database, target->is_canvas, target->origin_h, target->origin_v,
                      false, Run{true}, row, column, count, result, prior);
}

void restore_frisket_mask(short origin_h, short origin_v, bool target_is_canvas, short row,
                          short column, short count, unsigned int* result, unsigned int* prior,
                          FrisketBlendMode mode) {
    const int n = count;
    if (result == nullptr || n <= 0 || mode < 0 || mode > 2) return;
    // Here the weights are the top bytes of prior, so no canvas read takes place. Without prior
    // there is nothing to weigh by and result stays as it is.
    if (target_is_canvas || !FrisketShown()) {
        if (prior == nullptr) return;
        if (mode == kFrisketColourBlend) mask_restore(result, prior, prior, n);
        if (mode == kFrisketFullBlend) mask_restore_alpha(result, prior, prior, n);
        if (mode == kFrisketMaskOnly) mask_restore_alpha_only(result, prior, n);
        return;
    }
    RunBuffers buffers = GetRunBuffers(n);
    if (buffers.first == nullptr) return;
    if (!CanvasRow(row + origin_v, column + origin_h, n, buffers.first)) {
        // Without the selection nothing may change: the result keeps the prior pixels.
        if (prior != nullptr) std::copy(prior, prior + n, result);
        return;
    }
    // This mode is handled before the null test on prior because it needs only the canvas weights
    // and the result.
    if (mode == kFrisketMaskOnly) {
        mask_restore_alpha_only(result, buffers.first, n);
        return;
    }
    if (prior == nullptr) return;
    if (mode == kFrisketColourBlend) mask_restore(result, prior, buffers.first, n);
    if (mode == kFrisketFullBlend) mask_restore_alpha(result, prior, buffers.first, n);
}

void restore_frisket_mask(picture* target, short row, short column, short count,
                          unsigned int* result, unsigned int* prior, FrisketBlendMode mode) {
    if (target == nullptr) return;
    restore_frisket_mask(target->h, target->v, target == DocumentCanvas(), row, column, count,
                         result, prior, mode);
}

void restore_frisket_mask(const effect_target* target, short row, short column, short count,
                          unsigned int* result, unsigned int* prior, FrisketBlendMode mode) {
    if (target == nullptr) return;
    restore_frisket_mask(target->origin_h, target->origin_v, target->is_canvas, row, column,
                         count, result, prior, mode);
}

// Reads from the picture the newest undo entry refers to, which may differ from c, so row and
// column are positions in that picture. Without an entry, or with one naming no target, c itself
// is read.
bool pb_get_xundo(canvas* c, short row, short column, short count, unsigned int* pixels) {
    if (c == nullptr || pixels == nullptr || count <= 0) return false;
    undo_stack_entry* entry = newest_undo_entry(c);
    picture* target = entry && entry->target ? entry->target : c;
    // The plane must match the picture kind, since for kCruiserWaterColor the pixels are read from
    // water_db and not pixel_db.
    picture_database& plane = target->kind == kCruiserWaterColor ? target->water_db : target->pixel_db;
    if (!plane.valid()) return false;
    if (entry == nullptr || !entry->undo_db.valid()) {
        // No entry: the pixels have not changed since.
        return tile_store::get_row(plane.get(), row, column, count, pixels);
    }
    // Both stores are passed, the saved one from the entry and the current plane, so the plane has
    // to be valid even when an undo store exists.
    return tile_store::get_row_before(entry->undo_db.get(), plane.get(), row, column, count,
                                      pixels);
}

} // namespace Zantiq::Orvella::Picture
