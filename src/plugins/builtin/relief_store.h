// The store procedure the filter brushes share (the relief plug-in's Blur,
// Comb, Relief and Sharpen and the glow plug-in's Graphic Print): each dab
// computes a filtered copy of the picture under its rectangle and blends it
// back through the dab's coverage, the opacity and the drawing mode. Plain C.
#pragma once

#include <stdint.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "plugins/host/orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// The suites a plug-in's store procedures call, set at lock.
typedef struct ReliefStoreSuites {
    const XqzBrushSuite* brush;
    const XqzPictureSuite* picture;
    const XqzBlockSuite* block;
} ReliefStoreSuites;

// Filters one row of `width` pixels: `above`, `row` and `below` hold
// `width` + 2 pixels each, one extra on either side.
typedef void (*ReliefRowFilter)(const uint32_t* above, const uint32_t* row, const uint32_t* below, int32_t width,
                                uint32_t* out, const void* data);

// How one brush filters and blends.
typedef struct ReliefStoreKind {
    ReliefRowFilter filter;
    const void* data;
    // Modes 2 and 3 weigh by the filtered pixel's top byte (else by the
    // pixel's own) when the pixels under the layer are not read.
    int under_is_filtered;
    // With the write-mask flag the top byte is blended too.
    int blends_top;
} ReliefStoreKind;

// The blend weight out of 32768 of a pixel with coverage `coverage` whose
// under pixel has top byte `under`, by the drawing mode; -1 for a mode that
// blends nothing.
int32_t relief_store_weight(int32_t mode, int32_t coverage, int32_t under, const XqzBrushState* state);
// `old` moved toward `source` by `weight` out of 32768, each channel on its
// own; the top byte too when `blend_top`.
uint32_t relief_store_blend(uint32_t old, uint32_t source, int32_t weight, int blend_top);
// Four pixels of `out` blended toward `source` as relief_store_blend()
// blends them, each by its weight, every weight within 0..32767.
void relief_store_blend_four(uint32_t* out, const uint32_t* source, const int32_t weight[4], int blend_top);

#if defined(__SSE2__)
// relief_store_blend_four() on four pixels held in a register, for a caller
// that has them there: no trip through memory.
static inline __m128i relief_store_blend_four_held(__m128i old, __m128i src, const int32_t weight[4], int blend_top) {
    const __m128i zero = _mm_setzero_si128(), one = _mm_set1_epi16(1);
    const __m128i x_lo = _mm_unpacklo_epi8(old, zero), x_hi = _mm_unpackhi_epi8(old, zero);
    const __m128i d_lo = _mm_sub_epi16(_mm_unpacklo_epi8(src, zero), x_lo);
    const __m128i d_hi = _mm_sub_epi16(_mm_unpackhi_epi8(src, zero), x_hi);
    const __m128i d[4] = {_mm_unpacklo_epi16(d_lo, one), _mm_unpackhi_epi16(d_lo, one), _mm_unpacklo_epi16(d_hi, one),
                          _mm_unpackhi_epi16(d_hi, one)};
    const __m128i x[4] = {_mm_unpacklo_epi16(x_lo, zero), _mm_unpackhi_epi16(x_lo, zero), _mm_unpacklo_epi16(x_hi, zero),
                          _mm_unpackhi_epi16(x_hi, zero)};
    __m128i moved[4];
    for (int k = 0; k < 4; ++k) {
        const __m128i w = _mm_set1_epi32((int)(((uint32_t)16384 << 16) | (uint32_t)weight[k]));
        moved[k] = _mm_add_epi32(x[k], _mm_srai_epi32(_mm_madd_epi16(d[k], w), 15));
    }
    __m128i blended = _mm_packus_epi16(_mm_packs_epi32(moved[0], moved[1]), _mm_packs_epi32(moved[2], moved[3]));
    if (!blend_top) {
        const __m128i top = _mm_set1_epi32((int)0xFF000000u);
        blended = _mm_or_si128(_mm_andnot_si128(top, blended), _mm_and_si128(top, old));
    }
    return blended;
}
#endif

// Paints one dab of `pen` at `at` on `picture` (the current picture, the
// one the stroke paints, when null): filters the clipped rectangle on this thread, blends it on the
// engine's workers (which call no suite) and writes the rows back here. The
// work memory is sized from the dab, so any pen size fits.
void relief_store_dab(const ReliefStoreSuites* suites, void* pen, XqzPoint at, XqzPicture picture,
                      const XqzBrushState* state, const ReliefStoreKind* kind);

// The relief plug-in's suites, set at its lock, and its four filter brushes'
// store procedures.
extern ReliefStoreSuites relief_store_suites;
void blur_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state);
void comb_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state);
void relief_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state);
void sharpen_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state);

#ifdef __cplusplus
}
#endif
