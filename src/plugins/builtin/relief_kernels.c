// Add Grain: noise shaped by the paper grain added to every covered pixel.
// Each pixel's draw is a hash of the stroke's seed, the dab and the pixel,
// never the state of a generator the workers share, so the pixels do not
// depend on how the spans are spread over threads.
#include "plugins/builtin/relief_kernels.h"
#include "plugins/builtin/kernel_form.h"

#include <pthread.h>
#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define GRAIN_AVX2 1
#define GRAIN_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define GRAIN_AVX2 0
#endif

static uint64_t mix(uint64_t h, uint64_t v) {
    h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
    h ^= h >> 30;
    h *= 0xBF58476D1CE4E5B9ull;
    h ^= h >> 27;
    h *= 0x94D049BB133111EBull;
    return h ^ (h >> 31);
}

// The draw of the pixel (h, v) from the stroke and dab's part of the hash.
static uint32_t draw_from(uint64_t dab_hash, int32_t h, int32_t v) {
    const uint64_t x = mix(dab_hash, ((uint64_t)(uint32_t)h << 32) | (uint32_t)v);
    return (uint32_t)(1 + (x % 2147483646ull));
}

uint32_t grain_noise_draw(int32_t stroke_seed, uint32_t dab, int32_t h, int32_t v) {
    return draw_from(mix((uint32_t)stroke_seed, dab), h, v);
}

static int32_t clamp255(int32_t x) { return x < 0 ? 0 : (x > 255 ? 255 : x); }

int32_t grain_noise_step(int32_t coverage, int32_t grain, uint32_t draw, int32_t opacity) {
    const int32_t n = (coverage * (grain - 128) + (int32_t)(draw & 511u) - 256) >> 8;
    const int64_t e = ((int64_t)n * opacity + (int64_t)((draw >> 12) & 0xFFFFu) - 32768) >> 16;
    return (int16_t)(uint16_t)(e & 0xFFFF);
}

// The spans' form (2 is AVX2): the widest the processor has, chosen once,
// unless grain_noise_set_avx2() chose otherwise.
KERNEL_FORM(grain_form, GRAIN_AVX2)

int grain_noise_set_avx2(int on) { return grain_form_set(on ? 2 : 1) == 2; }

int grain_noise_avx2(void) { return grain_form_get() == 2; }

#if GRAIN_AVX2

// The low 64 bits of each lane's product with `k`, from 32-bit halves.
GRAIN_TARGET_AVX2 static __m256i mul64(__m256i a, uint64_t k) {
    const __m256i lo = _mm256_set1_epi64x((long long)(k & 0xFFFFFFFFu)), hi = _mm256_set1_epi64x((long long)(k >> 32));
    const __m256i cross = _mm256_add_epi64(_mm256_mul_epu32(_mm256_srli_epi64(a, 32), lo), _mm256_mul_epu32(a, hi));
    return _mm256_add_epi64(_mm256_mul_epu32(a, lo), _mm256_slli_epi64(cross, 32));
}

// draw_from() for the four pixels (h + j, v) in 64-bit lanes. The remainder
// by 2^31 - 2 is taken by folding 31-bit pieces, as 2^31 leaves 2.
GRAIN_TARGET_AVX2 static __m256i draws4(uint64_t dab_hash, int32_t h, int32_t v) {
    const __m256i key = _mm256_setr_epi32(v, h, v, h + 1, v, h + 2, v, h + 3);
    const uint64_t k = 0x9E3779B97F4A7C15ull + (dab_hash << 6) + (dab_hash >> 2);
    __m256i x = _mm256_xor_si256(_mm256_set1_epi64x((long long)dab_hash), _mm256_add_epi64(key, _mm256_set1_epi64x((long long)k)));
    x = _mm256_xor_si256(x, _mm256_srli_epi64(x, 30));
    x = mul64(x, 0xBF58476D1CE4E5B9ull);
    x = _mm256_xor_si256(x, _mm256_srli_epi64(x, 27));
    x = mul64(x, 0x94D049BB133111EBull);
    x = _mm256_xor_si256(x, _mm256_srli_epi64(x, 31));
    const __m256i low31 = _mm256_set1_epi64x(0x7FFFFFFF), m = _mm256_set1_epi64x(2147483646);
    const __m256i y = _mm256_add_epi64(_mm256_add_epi64(_mm256_slli_epi64(_mm256_srli_epi64(x, 62), 2),
                                                        _mm256_slli_epi64(_mm256_and_si256(_mm256_srli_epi64(x, 31), low31), 1)),
                                       _mm256_and_si256(x, low31));
    __m256i z = _mm256_add_epi64(_mm256_slli_epi64(_mm256_srli_epi64(y, 31), 1), _mm256_and_si256(y, low31));
    z = _mm256_sub_epi64(z, _mm256_and_si256(_mm256_cmpgt_epi64(z, _mm256_set1_epi64x(2147483645)), m));
    return _mm256_add_epi64(z, _mm256_set1_epi64x(1));
}

// Eight pixels at a time from `i`: the draws four at a time, the steps and
// the saturating adds eight at a time, as the four-pixel loop works them.
// Returns where it stopped.
GRAIN_TARGET_AVX2 static int32_t grain_noise8(XqzVectorBrushMessage* span, const uint32_t* under, int mode,
                                              uint64_t dab_hash, int32_t opacity, int32_t i, int32_t count) {
    const __m256i lows = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
    for (; i + 8 <= count; i += 8) {
        uint64_t eight;
        memcpy(&eight, span->coverage + i, sizeof eight);
        if (eight == 0) continue;
        const __m256i a = _mm256_permutevar8x32_epi32(draws4(dab_hash, span->h + i, span->v), lows);
        const __m256i b = _mm256_permutevar8x32_epi32(draws4(dab_hash, span->h + i + 4, span->v), lows);
        const __m256i draw = _mm256_permute2x128_si256(a, b, 0x20);
        const __m256i c = _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i*)(span->coverage + i)));
        const __m256i g = _mm256_cvtepu8_epi32(_mm_loadl_epi64((const __m128i*)(span->grain + i)));
        __m256i n = _mm256_mullo_epi32(c, _mm256_sub_epi32(g, _mm256_set1_epi32(128)));
        n = _mm256_add_epi32(n, _mm256_sub_epi32(_mm256_and_si256(draw, _mm256_set1_epi32(511)), _mm256_set1_epi32(256)));
        n = _mm256_srai_epi32(n, 8);
        // |n| is at most 128, so n * opacity fits 32 bits.
        __m256i e = _mm256_mullo_epi32(n, _mm256_set1_epi32(opacity));
        e = _mm256_add_epi32(e, _mm256_sub_epi32(_mm256_and_si256(_mm256_srli_epi32(draw, 12), _mm256_set1_epi32(0xFFFF)),
                                                 _mm256_set1_epi32(32768)));
        e = _mm256_srai_epi32(e, 16);
        if (mode != 1) {
            __m256i u = _mm256_srli_epi32(_mm256_loadu_si256((const __m256i*)(under + i)), 24);
            if (mode == 3) u = _mm256_sub_epi32(_mm256_set1_epi32(255), u);
            e = _mm256_srai_epi32(_mm256_mullo_epi32(u, e), 8);
        }
        e = _mm256_andnot_si256(_mm256_cmpeq_epi32(c, _mm256_setzero_si256()), e);
        const __m256i top = _mm256_set1_epi32(255), zero = _mm256_setzero_si256(), spread = _mm256_set1_epi32(0x010101);
        const __m256i up = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(e, zero), top), spread);
        const __m256i down = _mm256_mullo_epi32(_mm256_min_epi32(_mm256_max_epi32(_mm256_sub_epi32(zero, e), zero), top), spread);
        __m256i p = _mm256_loadu_si256((const __m256i*)(span->dst + i));
        p = _mm256_subs_epu8(_mm256_adds_epu8(p, up), down);
        _mm256_storeu_si256((__m256i*)(span->dst + i), p);
    }
    return i;
}
#endif

void grain_noise_vector(XqzVectorBrushMessage* span, XqzBrushState* state) {
    if (span == 0 || state == 0 || span->count < 1 || span->dst == 0 || span->coverage == 0 || span->grain == 0)
        return;
    const int mode = span->flags & kXqzDrawModeMask;
    if (mode < 1 || mode > 3) return;
    const int32_t opacity = state->opacity < 0 ? 0 : (state->opacity > 65536 ? 65536 : state->opacity);
    const uint32_t* under = span->under ? span->under : span->dst;
    const int32_t count = (int16_t)span->count;
    // The stroke and dab's part of every pixel's hash, taken once per span.
    const uint64_t dab_hash = mix((uint32_t)state->stroke_seed, state->dab_number);
    int32_t i = 0;
#if GRAIN_AVX2
    if (grain_form_get() == 2) i = grain_noise8(span, under, mode, dab_hash, opacity, i, count);
#endif
#if defined(__SSE2__)
    // Four pixels at a time: each one's step worked out alone, then held to
    // -255..255 and added to its three channels by saturating byte adds and
    // subtractions, which keep each channel within 0-255 as clamp255() does.
    // An uncovered pixel's step is 0, which leaves it as it is.
    for (; i + 4 <= count; i += 4) {
        int32_t up[4], down[4];
        for (int j = 0; j < 4; ++j) {
            const int32_t c = span->coverage[i + j];
            up[j] = down[j] = 0;
            if (c == 0) continue;
            const uint32_t draw = draw_from(dab_hash, span->h + i + j, span->v);
            int32_t e = grain_noise_step(c, span->grain[i + j], draw, opacity);
            const int32_t u = (int32_t)(under[i + j] >> 24);
            if (mode == 2) e = (u * e) >> 8;
            if (mode == 3) e = ((255 - u) * e) >> 8;
            if (e > 0) up[j] = (e > 255 ? 255 : e) * 0x010101;
            if (e < 0) down[j] = (e < -255 ? 255 : -e) * 0x010101;
        }
        __m128i p = _mm_loadu_si128((const __m128i*)(span->dst + i));
        p = _mm_adds_epu8(p, _mm_setr_epi32(up[0], up[1], up[2], up[3]));
        p = _mm_subs_epu8(p, _mm_setr_epi32(down[0], down[1], down[2], down[3]));
        _mm_storeu_si128((__m128i*)(span->dst + i), p);
    }
#endif
    for (; i < count; ++i) {
        const int32_t c = span->coverage[i];
        if (c == 0) continue;
        const uint32_t pixel = span->dst[i];
        const uint32_t draw = draw_from(dab_hash, span->h + i, span->v);
        int32_t e = grain_noise_step(c, span->grain[i], draw, opacity);
        const int32_t u = (int32_t)(under[i] >> 24);
        if (mode == 2) e = (u * e) >> 8;
        if (mode == 3) e = ((255 - u) * e) >> 8;
        uint32_t out = pixel & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8)
            out |= (uint32_t)clamp255((int32_t)((pixel >> shift) & 0xFF) + e) << shift;
        span->dst[i] = out;
    }
}
