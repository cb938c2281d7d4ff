// The clone-source span fetch: the transform methods through the brush
// engine's span mappings, offset cloning read in runs that end at tile
// edges, whole repeated tile rows copied from the first one read.
#include "masks/clone_span.h"

#include <algorithm>
#include <cstring>

#include "brush/engine/brush_host.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_state.h"
#include "picture/canvas.h"
#include "picture/picture.h"
#include "picture/tile_store.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Masks {

namespace {

// Selects the behaviour of the shared fetch. `mapped` and `lum` go through the engine's offset
// mapping and write an outside value beyond the edges, which for `lum` is 0; `composited` skips
// the offset mapping, reads a canvas through the brush host and leaves pixels beyond the edges
// alone.
enum class SpanFetch { mapped, lum, composited };

// Modulo and floor towards minus infinity, for positions left of or above
// the source as well.
int span_wrap(int64_t value, int divisor) { return int(((value % divisor) + divisor) % divisor); }
// C++ division rounds towards zero, so a negative value is negated, divided rounding up and
// negated back: -1 by 10 gives -((1 + 9) / 10) = -1, and -11 by 10 gives -2.
int64_t span_floor_div(int64_t value, int divisor) {
    return value >= 0 ? value / divisor : -((-value + divisor - 1) / divisor);
}

void span_read_run(Picture::picture* source, SpanFetch how, int row, int column, int n, uint32_t* dst) {
    if (n <= 0) return;
    auto* doc = dynamic_cast<Picture::canvas*>(source);
    if (how == SpanFetch::composited && doc != nullptr) {
        if (Brush::BrushHost::get().clone_get_composited(source, row, column, n, dst)) return;
    } else if (tile_store::get_row(source->pixel_db.get(), row, column, n, dst)) {
        return;
    }
    // A row the store cannot give reads as transparent white, never as
    // what the buffer held before.
    std::fill(dst, dst + n, 0xFFFFFFFFu);
}

void span_tiled(Picture::picture* source, SpanFetch how, int v, int h, int count, uint32_t* dst) {
    const int H = source->height, W = source->width;
    const int64_t S = uint16_t(source->pattern_shift);
    const int kind = source->pattern_type;
    if (kind == 1 || kind == 2) {
        // Kind 2 shifts each tile row by S against the one above it; kind 1 keeps t at 0. With W =
        // 100, H = 50, S = 30 and a start at row 60, column 10, t is 1 and col is (10 - 30) mod
        // 100 = 80, so the first run has 20 pixels and later ones start at column 0.
        const int64_t t = kind == 2 ? span_floor_div(v, H) : 0;
        const int row = span_wrap(v, H);
        int col = span_wrap(int64_t(h) - t * S, W);
        int i = 0;
        int whole_row_at = -1; // where a whole tile row read from column 0 starts
        while (i < count) {
            const int n = std::min(count - i, W - col);
            // The source row stays the same for the whole span, so one full row serves its
            // repeats: 350 pixels from column 0 of a source 100 wide take one read, two copies and
            // a last read of 50.
            if (col == 0 && n == W && whole_row_at >= 0) {
                std::memcpy(dst + i, dst + whole_row_at, size_t(W) * sizeof(uint32_t));
            } else {
                span_read_run(source, how, row, col, n, dst + i);
                if (col == 0 && n == W) whole_row_at = i;
            }
            i += n;
            col = 0;
        }
    } else if (kind == 3) {
        int i = 0;
        while (i < count) {
            const int64_t x = int64_t(h) + i;
            const int64_t t = span_floor_div(x, W);
            const int col = span_wrap(x, W);
            const int n = std::min(count - i, W - col);
            // Kind 3 shifts tile columns, so the source row can change from run to run and an
            // earlier run cannot simply be repeated. With W = 100, H = 50, S = 20 and a start at
            // row 5, column 150, the runs read row 35 and then row 15.
            span_read_run(source, how, span_wrap(int64_t(v) - t * S, H), col, n, dst + i);
            i += n;
        }
    }
    // Another tiling kind writes nothing.
}

void span_fetch(short v, short h, short count, uint32_t* dst, SpanFetch how) {
    if (dst == nullptr || count <= 0) return;
    const clone_span_state state = CloneSpanSource::get().state();
    Picture::picture* source = state.source;
    if (source == nullptr) return;
    const Brush::brush_engine* engine = state.engine;
    if (state.method >= 2) {
        const uint32_t fill = state.fill_picture != nullptr && state.fill_picture->pixel_db.get() != nullptr
                                  ? state.fill_picture->pixel_db->FillValue()
                                  : 0xFFFFFFFFu;
        // The whole span gets the fill first, so pixels the mapping functions do not write keep
        // it. `how` is not consulted for transformed methods.
        std::fill(dst, dst + count, fill);
        if (engine == nullptr) return;
        if (state.method <= 3)
            Brush::get_affine_clone_span(*engine, h, v, count, dst);
        else if (state.method == 4 && state.clone_mode == 8)
            Brush::get_perspective_clone_span(*engine, h, v, count, dst);
        else if (state.method == 4)
            Brush::get_bilinear_clone_span(*engine, h, v, count, dst);
        return;
    }
    // Guards the divisions by width and height in span_tiled as well as the reads.
    if (source->width <= 0 || source->height <= 0 || source->pixel_db.get() == nullptr) return;
    int sv = v, sh = h;
    if (how != SpanFetch::composited && engine != nullptr) {
        short mh = h, mv = v;
        // Maps the start of the span and nothing more; the following pixels are taken as adjacent
        // in the source.
        Brush::map_clone_short_short(*engine, h, v, &mh, &mv);
        sh = mh;
        sv = mv;
    }
    if (source->is_pattern) {
        span_tiled(source, how, sv, sh, count, dst);
        return;
    }
    const int W = source->width, H = source->height;
    const bool fills = how != SpanFetch::composited;
    uint32_t outside = 0;
    if (how == SpanFetch::mapped)
        outside = dynamic_cast<Picture::canvas*>(source) != nullptr ? source->pixel_db->FillValue() : 0xFFFFFFFFu;
    const int end = sh + count;
    // A span wholly beside the source has to leave here, since first and last would cross below
    // and give negative lengths.
    if (sv < 0 || sv >= H || end <= 0 || sh >= W) {
        if (fills) std::fill(dst, dst + count, outside);
        return;
    }
    // With W = 100, sh = -5 and count = 20, first is 0 and last is 15: five outside values, then
    // 15 pixels read to dst + 5.
    const int first = std::max(sh, 0), last = std::min(end, W);
    if (fills) {
        std::fill(dst, dst + (first - sh), outside);
        std::fill(dst + (last - sh), dst + count, outside);
    }
    span_read_run(source, how, sv, first, last - first, dst + (first - sh));
}

} // namespace

clone_span_state ICloneSpanSource::state() {
    clone_span_state s;
    s.source = Brush::BrushHost::get().get_clone_info().source;
    return s;
}

clone_span_state engine_clone_span_state(const Brush::brush_engine& engine) {
    clone_span_state s;
    s.source = Brush::BrushHost::get().get_clone_info().source;
    s.engine = &engine;
    const Brush::clone_control_state* control = engine.clone_control;
    const int type = control != nullptr ? control->clone_type : 0;
    if (type <= Brush::kCloneNormal) {
        // A negative type counts as 0. fill_picture is left unset for every type, so transformed
        // spans start from 0xFFFFFFFF.
        s.method = int16_t(std::max(type, 0));
    } else if (type <= Brush::kCloneRotateScaleShear) {
        s.method = 2;
    } else {
        s.method = 4;
        // Keeps the exact type, because span_fetch tells perspective (8) from bilinear by it.
        s.clone_mode = uint8_t(type);
    }
    return s;
}

void clone_get(short v, short h, short count, uint32_t* dst) { span_fetch(v, h, count, dst, SpanFetch::mapped); }

void clone_get_lum(short v, short h, short count, uint32_t* dst) { span_fetch(v, h, count, dst, SpanFetch::lum); }

void clone_get_composited(short v, short h, short count, uint32_t* dst) {
    span_fetch(v, h, count, dst, SpanFetch::composited);
}

Picture::picture* clone_composited_plain_source() {
    // The cases in which span_fetch and the brush host read the source's
    // pixel database as it is.
    const clone_span_state state = CloneSpanSource::get().state();
    Picture::picture* source = state.source;
    // These tests mirror the branches of span_fetch and have to change with them, or a caller
    // would read pixels in place that the fetch delivers differently.
    if (source == nullptr || state.method >= 2 || source->is_pattern) return nullptr;
    if (source->width <= 0 || source->height <= 0 || !tile_store::live(source->pixel_db.get())) return nullptr;
    auto* doc = dynamic_cast<Picture::canvas*>(source);
    if (doc != nullptr && !emptyqueue(&doc->children)) return nullptr;
    return source;
}

} // namespace Zantiq::Orvella::Masks
