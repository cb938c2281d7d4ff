// The filter brushes' store procedure: filter pass, blend walk, write-back.
#include "plugins/builtin/relief_store.h"

#include <stddef.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plugins/builtin/relief_filters.h"
#include "plugins/builtin/suite_calls.h"

int32_t relief_store_weight(int32_t mode, int32_t coverage, int32_t under, const XqzBrushState* state) {
    const int32_t oc = state->opacity_16447 > 16447 ? 16447 : state->opacity_16447;
    const int32_t oa = state->opacity_516 > 516 ? 516 : state->opacity_516;
    switch (mode) {
    case 1: return (coverage * oc + 64) >> 7;
    case 2: return (coverage * oa * under + 512) >> 10;
    case 3: return (coverage * oa * (255 - under) + 512) >> 10;
    default: return -1;
    }
}

uint32_t relief_store_blend(uint32_t old, uint32_t source, int32_t weight, int blend_top) {
    uint32_t out = blend_top ? 0 : old & 0xFF000000u;
    for (int shift = 0; shift <= (blend_top ? 24 : 16); shift += 8) {
        const int32_t x = (int32_t)((old >> shift) & 0xFF), s = (int32_t)((source >> shift) & 0xFF);
        const int64_t step = (int64_t)(s - x) * weight + 16384;
        // floor division by 32768, for negative steps too: the arithmetic shift
        const int32_t q = (int32_t)(step >> 15);
        out |= (uint32_t)((x + q) & 0xFF) << shift;
    }
    return out;
}

// With SSE2 each channel's step (s - x) * weight + 16384 is a whole 32-bit
// product and sum of one multiply-add; the weights within 0..32767, each
// step lands between the old channel and the source's, so the pack to
// bytes keeps it as it is.
void relief_store_blend_four(uint32_t* out, const uint32_t* source, const int32_t weight[4], int blend_top) {
#if defined(__SSE2__)
    const __m128i old = _mm_loadu_si128((const __m128i*)out), src = _mm_loadu_si128((const __m128i*)source);
    _mm_storeu_si128((__m128i*)out, relief_store_blend_four_held(old, src, weight, blend_top));
#else
    for (int k = 0; k < 4; ++k) out[k] = relief_store_blend(out[k], source[k], weight[k], blend_top);
#endif
}

// What the blend walk reads and writes: each dab row writes only its own
// row of `out`.
typedef struct ReliefDab {
    const uint32_t* filtered;
    const uint32_t* under; /* the pixels under the layer, or null */
    uint32_t* out;         /* the rectangle as it was, blended in place */
    const XqzBrushState* state;
    int top, left, width;
    int16_t corner_v, corner_h;
    int32_t mode;
    int under_is_filtered, blend_top;
} ReliefDab;

static void* the_dab(void* data) { return data; }


static void blend_span(uint8_t* coverage, int16_t count, int16_t first_col, int16_t row, void* data) {
    const ReliefDab* d = (const ReliefDab*)data;
    const size_t at = (size_t)(d->corner_v + row - d->top) * (size_t)d->width + (size_t)(d->corner_h + first_col - d->left);
    const uint32_t* filtered = d->filtered + at;
    uint32_t* out = d->out + at;
    int i = 0;
#if defined(__SSE2__)
    // Four at a time where the dab's opacity keeps every weight within
    // 0..32767 (an uncovered pixel's weight is 0: four of them are passed
    // by); the rest, and every pixel of a dab whose opacity is out of range,
    // one by one below. The weights as relief_store_weight() gives them.
    const int32_t oc = d->state->opacity_16447 > 16447 ? 16447 : d->state->opacity_16447;
    const int32_t oa = d->state->opacity_516 > 516 ? 516 : d->state->opacity_516;
    const int32_t mode = d->mode;
    if (mode == 1 ? oc >= 0 : (mode == 2 || mode == 3) && oa >= 0)
        for (; i + 4 <= count; i += 4) {
            uint32_t four;
            memcpy(&four, coverage + i, sizeof four);
            if (four == 0) continue;
            int32_t weight[4];
            if (mode == 1) {
                for (int j = 0; j < 4; ++j) weight[j] = (coverage[i + j] * oc + 64) >> 7;
            } else {
                for (int j = 0; j < 4; ++j) {
                    const uint32_t below = d->under ? d->under[at + (size_t)(i + j)]
                                                    : (d->under_is_filtered ? filtered[i + j] : out[i + j]);
                    const int32_t u = (int32_t)(below >> 24);
                    weight[j] = (coverage[i + j] * oa * (mode == 2 ? u : 255 - u) + 512) >> 10;
                }
            }
            relief_store_blend_four(out + i, filtered + i, weight, d->blend_top);
        }
#endif
    for (; i < count; ++i) {
        if (coverage[i] == 0) continue;
        const uint32_t below = d->under ? d->under[at + (size_t)i] : (d->under_is_filtered ? filtered[i] : out[i]);
        const int32_t weight = relief_store_weight(d->mode, coverage[i], (int32_t)(below >> 24), d->state);
        if (weight < 0) return;
        out[i] = relief_store_blend(out[i], filtered[i], weight, d->blend_top);
    }
}

// Below this many rows a dab's blend stays on the calling thread: sharing a
// few rows out among the workers costs more than blending them (a small dab
// is painted thousands of times a stroke). The pixels are the same either way.
enum { kReliefParallelRows = 64 };

void relief_store_dab(const ReliefStoreSuites* suites, void* pen, XqzPoint at, XqzPicture picture,
                      const XqzBrushState* state, const ReliefStoreKind* kind) {
    if (suites == 0 || suites->brush == 0 || suites->picture == 0 || suites->block == 0 || pen == 0 || state == 0)
        return;
    const XqzBrushSuite* brush = suites->brush;
    const XqzPictureSuite* pictures = suites->picture;
    xqzUpdateCloneOffsets(brush, at, false);
    xqzUpdateGrainOffsets(brush);
    if (picture == 0 && pictures->GetCurrentPicture(&picture) != kXqzNoError) return;
    int16_t height = 0, width = 0;
    if (picture == 0 || pictures->GetPictureSize(picture, &height, &width) != kXqzNoError) return;
    XqzRect r;
    xqzGetPenRect(brush, pen, at, &r);
    XqzRect clipped = {r.top < 0 ? 0 : r.top, r.left < 0 ? 0 : r.left, r.bottom > height ? height : r.bottom,
                       r.right > width ? width : r.right};
    if (clipped.top >= clipped.bottom || clipped.left >= clipped.right) return;
    const int top = clipped.top, left = clipped.left, bottom = clipped.bottom, right = clipped.right;
    const size_t cw = (size_t)(right - left), ch = (size_t)(bottom - top), area = cw * ch;
    // The filter reads one pixel beyond the dab all round, held to the
    // picture: the rectangle read is that ring's part on the picture, and
    // the grid the filter walks is ch + 2 rows of cw + 2 pixels, an edge
    // pixel repeated for a row or column off the picture (the rectangle
    // itself where none is).
    const int read_top = top > 0 ? top - 1 : 0, read_bottom = bottom < height ? bottom + 1 : height;
    const int read_left = left > 0 ? left - 1 : 0, read_right = right < width ? right + 1 : width;
    const size_t rw = (size_t)(read_right - read_left), rh = (size_t)(read_bottom - read_top);
    const size_t gw = cw + 2, gh = ch + 2;
    const int whole_ring = rw == gw && rh == gh;
    const int read_under = state->read_under != 0;
    const size_t words = area * (read_under ? 3 : 2) + rw * rh + (whole_ring ? 0 : gw * gh);
    void* block = 0;
    if (words > (size_t)0x7FFFFFFF / sizeof(uint32_t) ||
        suites->block->AllocateBlock((int64_t)(words * sizeof(uint32_t)), &block) != kXqzNoError || block == 0)
        return;
    uint32_t* filtered = (uint32_t*)block;
    uint32_t* out = filtered + area;
    uint32_t* under = read_under ? out + area : 0;
    uint32_t* around = out + area * (read_under ? 2 : 1);
    uint32_t* grid = whole_ring ? around : around + rw * rh;
    pictures->TouchCanvas();
    pictures->TouchRect(&clipped, picture, kPictureLayerColor);

    builtin_read_picture_rect(pictures, picture, read_top, read_left, read_bottom, read_right, around);
    if (!whole_ring) {
        const size_t before = (size_t)(read_left - (left - 1));
        for (size_t j = 0; j < gh; ++j) {
            int y = top - 1 + (int)j;
            if (y < 0) y = 0;
            if (y >= height) y = height - 1;
            const uint32_t* from = around + (size_t)(y - read_top) * rw;
            uint32_t* to = grid + j * gw;
            for (size_t i = 0; i < before; ++i) to[i] = from[0];
            memcpy(to + before, from, rw * sizeof(uint32_t));
            for (size_t i = before + rw; i < gw; ++i) to[i] = from[rw - 1];
        }
    }
    // The filter pass: each row from the grid's three rows around it, the
    // dab's own row kept as the pixels the blend starts from.
    for (size_t j = 0; j < ch; ++j) {
        const uint32_t* above = grid + j * gw;
        kind->filter(above, above + gw, above + 2 * gw, (int32_t)cw, filtered + j * cw, kind->data);
        memcpy(out + j * cw, above + gw + 1, cw * sizeof(uint32_t));
        if (under)
            pictures->GetPictureRow(picture, kPictureLayerComposite, (int16_t)(top + (int)j), (int16_t)left,
                                    (int16_t)cw, under + j * cw);
    }

    ReliefDab d;
    d.filtered = filtered;
    d.under = under;
    d.out = out;
    d.state = state;
    d.top = top;
    d.left = left;
    d.width = (int)cw;
    d.corner_v = r.top;
    d.corner_h = r.left;
    d.mode = state->draw_mode & kXqzDrawModeMask;
    d.under_is_filtered = kind->under_is_filtered;
    d.blend_top = kind->blends_top && state->write_mask;
    XqzRect whole = {0, 0, height, width};
    xqzForAllPenSpans(brush, pen, at, &whole, &d, 0, 0, blend_span, ch >= kReliefParallelRows ? the_dab : 0);
    builtin_write_picture_rect(pictures, picture, top, left, bottom, right, out);
    suites->block->DisposeBlock(block);
}

ReliefStoreSuites relief_store_suites = {0, 0, 0};

// One of the 3x3 filters, with the comb's kernel and whether the top byte
// is the centre's.
typedef struct ReliefFilterChoice {
    ReliefFilter filter;
    int32_t comb_kernel;
    int keep_top;
} ReliefFilterChoice;

static void filter_rows(const uint32_t* above, const uint32_t* row, const uint32_t* below, int32_t width,
                        uint32_t* out, const void* data) {
    const ReliefFilterChoice* f = (const ReliefFilterChoice*)data;
    relief_filter_row(f->filter, f->comb_kernel, f->keep_top, above, row, below, width, out);
}

static void filter_store(ReliefFilter filter, int32_t comb_kernel, void* pen, XqzPoint at,
                         const XqzBrushState* state) {
    const ReliefFilterChoice choice = {filter, comb_kernel, state->write_mask == 0};
    const ReliefStoreKind kind = {filter_rows, &choice, 1, 1};
    relief_store_dab(&relief_store_suites, pen, at, 0, state, &kind);
}

void blur_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state) {
    (void)stroke;
    (void)position;
    (void)target;
    filter_store(kReliefBlur, 0, pen, at, state);
}

void comb_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state) {
    (void)stroke;
    (void)position;
    (void)target;
    if (relief_store_suites.brush == 0) return;
    filter_store(kReliefComb, relief_comb_kernel(xqzGetStrokeDirection(relief_store_suites.brush)), pen, at, state);
}

void relief_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state) {
    (void)stroke;
    (void)position;
    (void)target;
    filter_store(kReliefEmboss, 0, pen, at, state);
}

void sharpen_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state) {
    (void)stroke;
    (void)position;
    (void)target;
    filter_store(kReliefSharpen, 0, pen, at, state);
}
