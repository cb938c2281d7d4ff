// A block of a picture's paint, read once and sampled as the picture
// suite's interpolated read samples the picture.
#include "plugins/builtin/paint_block.h"

#include <pthread.h>
#include <stddef.h>

#include "plugins/builtin/suite_calls.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PAINT_BLOCK_AVX2 1
#define PAINT_BLOCK_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define PAINT_BLOCK_AVX2 0
#endif
#if defined(__GNUC__) || defined(__clang__)
#define PAINT_BLOCK_INLINE inline __attribute__((always_inline))
#else
#define PAINT_BLOCK_INLINE inline
#endif

// The weights of cubic Lagrange interpolation through the samples at -1, 0,
// 1 and 2, at the fraction taken in 4096 steps.
static void cubic_weights(int32_t fraction, float w[4]) {
    const float t = (float)((fraction & 0xFFFF) >> 4) / 4096.0f;
    w[0] = -t * (t - 1) * (t - 2) / 6;
    w[1] = (t + 1) * (t - 1) * (t - 2) / 2;
    w[2] = -(t + 1) * t * (t - 2) / 2;
    w[3] = (t + 1) * t * (t - 1) / 6;
}

// The weights at each of the 4096 fractions, worked out once: a sample looks
// its two sets up instead of dividing for them.
static float cubic_table[4096][4];
static pthread_once_t cubic_table_once = PTHREAD_ONCE_INIT;

// Whether the processor has AVX2, asked once with the table's fill.
static int have_avx2 = 0;

// Whether the processor has AVX2.
static int avx2_allowed(void) {
#if PAINT_BLOCK_AVX2
    return __builtin_cpu_supports("avx2") != 0;
#else
    return 0;
#endif
}

static void cubic_table_fill(void) {
    for (int32_t step = 0; step < 4096; ++step) cubic_weights(step << 4, cubic_table[step]);
    have_avx2 = avx2_allowed();
}

int paint_block_set_avx2(int on) {
    pthread_once(&cubic_table_once, cubic_table_fill);
    have_avx2 = on && avx2_allowed();
    return have_avx2;
}

int paint_block_avx2(void) {
    pthread_once(&cubic_table_once, cubic_table_fill);
    return have_avx2;
}

static const float* cubic_weights_of(int32_t fraction) { return cubic_table[(fraction & 0xFFFF) >> 4]; }

void paint_block_read(const XqzPictureSuite* pictures, XqzPicture picture, PaintBlock* block, uint32_t* memory) {
    pthread_once(&cubic_table_once, cubic_table_fill);
    XqzPicture canvas = 0;
    block->whiten = pictures->GetCurrentCanvas(&canvas) == kXqzNoError && canvas != picture;
    builtin_read_picture_rect(pictures, picture, block->top, block->left, block->top + block->height,
                              block->left + block->width, memory);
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

// Whether the four by four pixels from (top, left) lie in the block and on the picture.
static int block_inside(const PaintBlock* paint, int top, int left) {
    return top - paint->top >= 0 && top + 3 - paint->top < paint->height && top + 3 < paint->picture_height &&
           left - paint->left >= 0 && left + 3 - paint->left < paint->width && left + 3 < paint->picture_width;
}

int paint_block_holds(const PaintBlock* paint, int32_t x, int32_t y) {
    int32_t fx = 0, fy = 0;
    return block_inside(paint, cubic_start(y, paint->picture_height, &fy), cubic_start(x, paint->picture_width, &fx));
}

#if PAINT_BLOCK_AVX2
// The sixteen words from `from` (four rows `stride` words apart) weighed with
// AVX2: each row's four words widen to two registers of two pixels' four
// channels, so one multiply and one add take two columns of a row. Each lane
// does the plain loop's operations in its order (down each column, then
// across: ((t0 + t1) + t2) + t3), so the result is the same to the bit. No
// fused multiply-add: the target names AVX2 alone.
PAINT_BLOCK_TARGET_AVX2 static PAINT_BLOCK_INLINE uint32_t weigh_avx2(const uint32_t* from, size_t stride, int whiten, const float* wx,
                                                   const float* wy) {
    __m256 down01 = _mm256_setzero_ps(), down23 = _mm256_setzero_ps();
    for (int r = 0; r < 4; ++r, from += stride) {
        __m128i words = _mm_loadu_si128((const __m128i*)from);
        if (whiten) // a layer's clear black reads as white
            words = _mm_or_si128(words, _mm_cmpeq_epi32(words, _mm_set1_epi32((int)0xFF000000u)));
        const __m256 c01 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(words));
        const __m256 c23 = _mm256_cvtepi32_ps(_mm256_cvtepu8_epi32(_mm_unpackhi_epi64(words, words)));
        const __m256 w = _mm256_broadcast_ss(wy + r);
        if (r == 0) {
            down01 = _mm256_mul_ps(w, c01);
            down23 = _mm256_mul_ps(w, c23);
        } else {
            down01 = _mm256_add_ps(down01, _mm256_mul_ps(w, c01));
            down23 = _mm256_add_ps(down23, _mm256_mul_ps(w, c23));
        }
    }
    const __m256 t01 = _mm256_mul_ps(_mm256_setr_m128(_mm_set1_ps(wx[0]), _mm_set1_ps(wx[1])), down01);
    const __m256 t23 = _mm256_mul_ps(_mm256_setr_m128(_mm_set1_ps(wx[2]), _mm_set1_ps(wx[3])), down23);
    __m128 across = _mm_add_ps(_mm256_castps256_ps128(t01), _mm256_extractf128_ps(t01, 1));
    across = _mm_add_ps(across, _mm256_castps256_ps128(t23));
    across = _mm_add_ps(across, _mm256_extractf128_ps(t23, 1));
    __m128 value = _mm_add_ps(across, _mm_set1_ps(0.5f));
    value = _mm_min_ps(_mm_max_ps(value, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(value), zero = _mm_setzero_si128();
    return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, zero), zero));
}
#endif

#if PAINT_BLOCK_AVX2
// The sample whose four by four pixels start at (top, left), at the fractions
// fx and fy, in the AVX2 form.
PAINT_BLOCK_TARGET_AVX2 static PAINT_BLOCK_INLINE uint32_t sample_at_avx2(const PaintBlock* paint, int top, int left,
                                                                          int32_t fx, int32_t fy) {
    const float* wx = cubic_weights_of(fx);
    const float* wy = cubic_weights_of(fy);
    if (block_inside(paint, top, left))
        return weigh_avx2(paint->pixels + (size_t)(top - paint->top) * (size_t)paint->width +
                              (size_t)(left - paint->left),
                          (size_t)paint->width, paint->whiten, wx, wy);
    uint32_t held[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) held[r * 4 + c] = block_word(paint, top + r, left + c);
    return weigh_avx2(held, 4, 0, wx, wy);
}
#endif

// The sample whose four by four pixels start at (top, left), at the fractions
// fx and fy, in the SSE2 form (the plain loop where there is no SSE2).
static PAINT_BLOCK_INLINE uint32_t sample_at_plain(const PaintBlock* paint, int top, int left, int32_t fx,
                                                   int32_t fy) {
    const float* wx = cubic_weights_of(fx);
    const float* wy = cubic_weights_of(fy);
#if defined(__SSE2__)
    // Each row's four words unpacked at once, a pixel's four channels to the
    // four lanes; each lane sums down each column, then across, in the order
    // of the plain loop below (its leading additions of zero change no sum).
    const __m128i zero = _mm_setzero_si128();
    __m128i rows[4];
    if (block_inside(paint, top, left)) {
        // The sixteen pixels lie in the rows and columns read: no holding.
        const uint32_t* from = paint->pixels + (size_t)(top - paint->top) * (size_t)paint->width + (size_t)(left - paint->left);
        for (int r = 0; r < 4; ++r, from += paint->width) rows[r] = _mm_loadu_si128((const __m128i*)from);
    } else {
        for (int r = 0; r < 4; ++r)
            rows[r] = _mm_setr_epi32((int)block_word(paint, top + r, left), (int)block_word(paint, top + r, left + 1),
                                     (int)block_word(paint, top + r, left + 2), (int)block_word(paint, top + r, left + 3));
    }
    __m128 column[4][4];
    for (int r = 0; r < 4; ++r) {
        __m128i words = rows[r];
        if (paint->whiten) // a layer's clear black reads as white
            words = _mm_or_si128(words, _mm_cmpeq_epi32(words, _mm_set1_epi32((int)0xFF000000u)));
        const __m128i low = _mm_unpacklo_epi8(words, zero), high = _mm_unpackhi_epi8(words, zero);
        column[r][0] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(low, zero));
        column[r][1] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(low, zero));
        column[r][2] = _mm_cvtepi32_ps(_mm_unpacklo_epi16(high, zero));
        column[r][3] = _mm_cvtepi32_ps(_mm_unpackhi_epi16(high, zero));
    }
    const __m128 wy0 = _mm_set1_ps(wy[0]), wy1 = _mm_set1_ps(wy[1]), wy2 = _mm_set1_ps(wy[2]), wy3 = _mm_set1_ps(wy[3]);
    __m128 across = _mm_setzero_ps();
    for (int c = 0; c < 4; ++c) {
        __m128 down = _mm_mul_ps(wy0, column[0][c]);
        down = _mm_add_ps(down, _mm_mul_ps(wy1, column[1][c]));
        down = _mm_add_ps(down, _mm_mul_ps(wy2, column[2][c]));
        down = _mm_add_ps(down, _mm_mul_ps(wy3, column[3][c]));
        const __m128 term = _mm_mul_ps(_mm_set1_ps(wx[c]), down);
        across = c == 0 ? term : _mm_add_ps(across, term);
    }
    __m128 value = _mm_add_ps(across, _mm_set1_ps(0.5f));
    value = _mm_min_ps(_mm_max_ps(value, _mm_setzero_ps()), _mm_set1_ps(255.0f));
    const __m128i whole = _mm_cvttps_epi32(value);
    return (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(_mm_packs_epi32(whole, zero), zero));
#else
    uint32_t words[4][4];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) words[r][c] = block_word(paint, top + r, left + c);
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

#if PAINT_BLOCK_AVX2
PAINT_BLOCK_TARGET_AVX2 static uint32_t sample_one_avx2(const PaintBlock* paint, int top, int left, int32_t fx,
                                                        int32_t fy) {
    return sample_at_avx2(paint, top, left, fx, fy);
}
#endif

static uint32_t sample_at(const PaintBlock* paint, int top, int left, int32_t fx, int32_t fy) {
#if PAINT_BLOCK_AVX2
    if (have_avx2) return sample_one_avx2(paint, top, left, fx, fy);
#endif
    return sample_at_plain(paint, top, left, fx, fy);
}

// The points' samples in one loop of one form, so that each sample's chain of
// multiplies and additions overlaps the next ones' and no call separates them.
#define PAINT_BLOCK_SAMPLE_POINTS(sample)                                                                  \
    for (int32_t i = 0; i < count; ++i) {                                                                 \
        int32_t fx = 0, fy = 0;                                                                           \
        const int left = cubic_start(x[i], paint->picture_width, &fx);                                    \
        const int top = cubic_start(y[i], paint->picture_height, &fy);                                    \
        if (held != 0 && !(held[i] = (uint8_t)block_inside(paint, top, left))) continue;                  \
        out[i] = sample(paint, top, left, fx, fy);                                                        \
    }

#if PAINT_BLOCK_AVX2
PAINT_BLOCK_TARGET_AVX2 static void sample_points_avx2(const PaintBlock* paint, const int32_t* x, const int32_t* y,
                                                       int32_t count, uint32_t* out, uint8_t* held) {
    PAINT_BLOCK_SAMPLE_POINTS(sample_at_avx2)
}
#endif

static void sample_points_plain(const PaintBlock* paint, const int32_t* x, const int32_t* y, int32_t count,
                                uint32_t* out, uint8_t* held) {
    PAINT_BLOCK_SAMPLE_POINTS(sample_at_plain)
}

void paint_block_sample_points(const PaintBlock* paint, const int32_t* x, const int32_t* y, int32_t count,
                               uint32_t* out, uint8_t* held) {
#if PAINT_BLOCK_AVX2
    if (have_avx2) {
        sample_points_avx2(paint, x, y, count, out, held);
        return;
    }
#endif
    sample_points_plain(paint, x, y, count, out, held);
}

uint32_t paint_block_sample(const PaintBlock* paint, int32_t x, int32_t y) {
    int32_t fx = 0, fy = 0;
    const int left = cubic_start(x, paint->picture_width, &fx), top = cubic_start(y, paint->picture_height, &fy);
    return sample_at(paint, top, left, fx, fy);
}

int paint_block_sample_held(const PaintBlock* paint, int32_t x, int32_t y, uint32_t* out) {
    int32_t fx = 0, fy = 0;
    const int left = cubic_start(x, paint->picture_width, &fx), top = cubic_start(y, paint->picture_height, &fy);
    if (!block_inside(paint, top, left)) return 0;
    *out = sample_at(paint, top, left, fx, fy);
    return 1;
}
