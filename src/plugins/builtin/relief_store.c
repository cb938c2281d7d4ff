// The filter brushes' store procedure: filter pass, blend walk, write-back.
#include "plugins/builtin/relief_store.h"

#include <stddef.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plugins/builtin/relief_filters.h"

void relief_store_read_row(const XqzPictureSuite* pictures, XqzPicture picture, int y, int left, int right,
                           int height, int width, uint32_t* row) {
    if (y < 0) y = 0;
    if (y >= height) y = height - 1;
    const int first = left - 1 < 0 ? 0 : left - 1;
    const int last = right >= width ? width - 1 : right;
    const int offset = first - (left - 1);
    pictures->GetPictureRow(picture, kPictureLayerColor, (int16_t)y, (int16_t)first, (int16_t)(last - first + 1),
                            row + offset);
    for (int i = 0; i < offset; ++i) row[i] = row[offset];
    for (int i = offset + last - first + 1; i < right - left + 2; ++i) row[i] = row[offset + last - first];
}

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
    const int read_under = state->read_under != 0;
    const size_t words = area * (read_under ? 3 : 2) + 3 * (cw + 2);
    void* block = 0;
    if (words > (size_t)0x7FFFFFFF / sizeof(uint32_t) ||
        suites->block->AllocateBlock((int64_t)(words * sizeof(uint32_t)), &block) != kXqzNoError || block == 0)
        return;
    uint32_t* filtered = (uint32_t*)block;
    uint32_t* out = filtered + area;
    uint32_t* under = read_under ? out + area : 0;
    uint32_t* rows[3];
    rows[0] = out + area * (read_under ? 2 : 1);
    rows[1] = rows[0] + cw + 2;
    rows[2] = rows[1] + cw + 2;
    pictures->TouchCanvas();
    pictures->TouchRect(&clipped, picture, kPictureLayerColor);

    // The filter pass: three rows at a time, the dab's own row kept as the
    // pixels the blend starts from.
    relief_store_read_row(pictures, picture, top - 1, left, right, height, width, rows[0]);
    relief_store_read_row(pictures, picture, top, left, right, height, width, rows[1]);
    for (int y = top; y < bottom; ++y) {
        relief_store_read_row(pictures, picture, y + 1, left, right, height, width, rows[2]);
        const size_t at_row = (size_t)(y - top) * cw;
        kind->filter(rows[0], rows[1], rows[2], (int32_t)cw, filtered + at_row, kind->data);
        for (size_t i = 0; i < cw; ++i) out[at_row + i] = rows[1][i + 1];
        if (under)
            pictures->GetPictureRow(picture, kPictureLayerComposite, (int16_t)y, (int16_t)left, (int16_t)cw,
                                    under + at_row);
        uint32_t* oldest = rows[0];
        rows[0] = rows[1];
        rows[1] = rows[2];
        rows[2] = oldest;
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
    xqzForAllPenSpans(brush, pen, at, &whole, &d, 0, 0, blend_span, the_dab);
    for (int y = top; y < bottom; ++y)
        pictures->PutPictureRow(picture, kPictureLayerColor, (int16_t)y, (int16_t)left, (int16_t)cw,
                                out + (size_t)(y - top) * cw);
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
