// Add Grain: noise shaped by the paper grain added to every covered pixel.
// Each pixel's draw is a hash of the stroke's seed, the dab and the pixel,
// never the state of a generator the workers share, so the pixels do not
// depend on how the spans are spread over threads.
#include "plugins/builtin/relief_kernels.h"

#if defined(__SSE2__)
#include <emmintrin.h>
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
