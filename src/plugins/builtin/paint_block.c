// A block of a picture's paint, read once and sampled as the picture
// suite's interpolated read samples the picture.
#include "plugins/builtin/paint_block.h"

#include <stddef.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

void paint_block_read(const XqzPictureSuite* pictures, XqzPicture picture, PaintBlock* block, uint32_t* memory) {
    XqzPicture canvas = 0;
    block->whiten = pictures->GetCurrentCanvas(&canvas) == kXqzNoError && canvas != picture;
    for (int y = 0; y < block->height; ++y)
        pictures->GetPictureRow(picture, kPictureLayerColor, (int16_t)(block->top + y), (int16_t)block->left,
                                (int16_t)block->width, memory + (size_t)y * (size_t)block->width);
    block->pixels = memory;
}

static int32_t min_int(int32_t a, int32_t b) { return a < b ? a : b; }

// The first of the four samples along one axis and its fraction: the
// position less one and a half pixels, kept so the four stay on the picture.
static int cubic_start(int32_t position, int size, int32_t* fraction) {
    int64_t from = (int64_t)position - 3 * 32768;
    const int64_t last = (int64_t)(size - 4 > 0 ? size - 4 : 0) << 16;
    if (from < 0) from = 0;
    if (from > last) from = last;
    *fraction = (int32_t)(from & 0xFFFF);
    return (int)(from >> 16);
}

// The weights of cubic Lagrange interpolation through the samples at -1, 0,
// 1 and 2, at the fraction taken in 4096 steps.
static void cubic_weights(int32_t fraction, float w[4]) {
    const float t = (float)((fraction & 0xFFFF) >> 4) / 4096.0f;
    w[0] = -t * (t - 1) * (t - 2) / 6;
    w[1] = (t + 1) * (t - 1) * (t - 2) / 2;
    w[2] = -(t + 1) * t * (t - 2) / 2;
    w[3] = (t + 1) * t * (t - 1) / 6;
}

// The word of the paint at (row, column) of the picture, held to the rows
// and columns read, a layer's clear black as white.
static uint32_t block_word(const PaintBlock* paint, int row, int column) {
    row = min_int(row, paint->picture_height - 1) - paint->top;
    row = row < 0 ? 0 : (row >= paint->height ? paint->height - 1 : row);
    column = min_int(column, paint->picture_width - 1) - paint->left;
    column = column < 0 ? 0 : (column >= paint->width ? paint->width - 1 : column);
    const uint32_t p = paint->pixels[(size_t)row * (size_t)paint->width + (size_t)column];
    return paint->whiten && p == 0xFF000000u ? 0xFFFFFFFFu : p;
}

// Each channel is summed down each column, then across, in single precision;
// with SSE2 the four channels take the four lanes, each lane in the same
// order of operations.
// Whether the four by four pixels from (top, left) lie in the block and on the picture.
static int block_inside(const PaintBlock* paint, int top, int left) {
    return top - paint->top >= 0 && top + 3 - paint->top < paint->height && top + 3 < paint->picture_height &&
           left - paint->left >= 0 && left + 3 - paint->left < paint->width && left + 3 < paint->picture_width;
}

int paint_block_holds(const PaintBlock* paint, int32_t x, int32_t y) {
    int32_t fx = 0, fy = 0;
    return block_inside(paint, cubic_start(y, paint->picture_height, &fy), cubic_start(x, paint->picture_width, &fx));
}

uint32_t paint_block_sample(const PaintBlock* paint, int32_t x, int32_t y) {
    int32_t fx = 0, fy = 0;
    const int left = cubic_start(x, paint->picture_width, &fx), top = cubic_start(y, paint->picture_height, &fy);
    float wx[4], wy[4];
    cubic_weights(fx, wx);
    cubic_weights(fy, wy);
    uint32_t words[4][4];
    if (block_inside(paint, top, left)) {
        // The sixteen pixels lie in the rows and columns read: no holding.
        const uint32_t* from = paint->pixels + (size_t)(top - paint->top) * (size_t)paint->width + (size_t)(left - paint->left);
        for (int r = 0; r < 4; ++r, from += paint->width)
            for (int c = 0; c < 4; ++c)
                words[r][c] = paint->whiten && from[c] == 0xFF000000u ? 0xFFFFFFFFu : from[c];
    } else {
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) words[r][c] = block_word(paint, top + r, left + c);
    }
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    __m128 across = _mm_setzero_ps();
    for (int c = 0; c < 4; ++c) {
        __m128 down = _mm_setzero_ps();
        for (int r = 0; r < 4; ++r) {
            const __m128i bytes = _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128((int)words[r][c]), zero), zero);
            down = _mm_add_ps(down, _mm_mul_ps(_mm_set1_ps(wy[r]), _mm_cvtepi32_ps(bytes)));
        }
        across = _mm_add_ps(across, _mm_mul_ps(_mm_set1_ps(wx[c]), down));
    }
    __m128 value = _mm_add_ps(across, _mm_set1_ps(0.5f));
    value = _mm_min_ps(_mm_max_ps(value, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(value);
    return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, zero), zero));
#else
    uint32_t result = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        float across = 0;
        for (int c = 0; c < 4; ++c) {
            float down = 0;
            for (int r = 0; r < 4; ++r) down += wy[r] * (float)((words[r][c] >> shift) & 0xFF);
            across += wx[c] * down;
        }
        float value = across + 0.5f;
        value = value < 0.0f ? 0.0f : (value > 255.0f ? 255.0f : value);
        result |= (uint32_t)value << shift;
    }
    return result;
#endif
}

