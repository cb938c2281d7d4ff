/*
 * Moves pixels toward given colours by 16.16 weights, in groups of four, and leaves the top byte
 * of every pixel as it was. The scalar and SSE2 paths use the same integer steps and rounding, so
 * a change to one has to be mirrored in the other. No state is kept between calls.
 */
#include "brush/media/aa_line_mix.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace simd = Zantiq::Orvella::Utility::simd;

namespace Zantiq::Orvella::Brush {

#endif

namespace {

uint32_t aal_cover_mix1(uint32_t colour, uint32_t pixel, int32_t weight, int span_mode) {
    const int32_t m = int32_t(pixel >> 24);
    int32_t w = weight;
    if (span_mode != 1) {
        const int64_t t = int64_t(weight) * (span_mode == 2 ? m : 255 - m);
        // Adding t >> 8 before the shift approximates division by 255. A weight of 65536 under a
        // selection byte of 255 becomes 65535, which still carries a channel from 0 all the way to
        // 255.
        w = int32_t((t + (t >> 8)) >> 8);
    }
    uint32_t out = pixel & 0xFF000000u;
    for (int shift = 16; shift >= 0; shift -= 8) {
        const int32_t a = int32_t((colour >> shift) & 0xFF), p = int32_t((pixel >> shift) & 0xFF);
        // Adding 32768 rounds to nearest. From 100 toward 200 at weight 32768 the step is 50.5
        // before the shift and 50 after it, giving 150.
        const int32_t v = p + int32_t((int64_t(a - p) * w + 32768) >> 16);
        out |= uint32_t(v & 0xFF) << shift;
    }
    return out;
}

#if defined(__SSE2__)
// The low 32 bits of each lane's product (SSE2 has no 32-bit multiply).
inline __m128i aal_mullo32(__m128i a, __m128i b) {
    // _mm_mul_epu32 multiplies only lanes 0 and 2, so a second product on shifted operands covers
    // lanes 1 and 3. The low 32 bits are the same for signed and unsigned factors, so negative
    // differences work too.
    const __m128i even = _mm_mul_epu32(a, b);
    const __m128i odd = _mm_mul_epu32(_mm_srli_si128(a, 4), _mm_srli_si128(b, 4));
    return _mm_unpacklo_epi32(_mm_shuffle_epi32(even, _MM_SHUFFLE(0, 0, 2, 0)),
                              _mm_shuffle_epi32(odd, _MM_SHUFFLE(0, 0, 2, 0)));
}
#endif

} // namespace

void aal_cover_mix4_scalar(const aal_mix_quad& q, int span_mode) {
    for (int i = 0; i < 4; ++i) *q.pixel[i] = aal_cover_mix1(q.colour[i], *q.pixel[i], q.weight[i], span_mode);
}

void aal_cover_mix4_sse2(const aal_mix_quad& q, int span_mode) {
#if defined(__SSE2__)
    // All four pixels are read before any is written back, so a pixel listed twice would keep only
    // one of its mixes.
    const __m128i p = _mm_setr_epi32(int(*q.pixel[0]), int(*q.pixel[1]), int(*q.pixel[2]), int(*q.pixel[3]));
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q.colour));
    __m128i w = _mm_loadu_si128(reinterpret_cast<const __m128i*>(q.weight));
    const __m128i byte = _mm_set1_epi32(0xFF);
    if (span_mode != 1) {
        // Weights scaled by the selection in the top byte (or its complement);
        // weight x 255 stays well inside 32 bits.
        __m128i m = _mm_srli_epi32(p, 24);
        if (span_mode != 2) m = _mm_sub_epi32(byte, m);
        const __m128i t = aal_mullo32(w, m);
        w = _mm_srai_epi32(_mm_add_epi32(t, _mm_srai_epi32(t, 8)), 8);
    }
    const __m128i half = _mm_set1_epi32(32768);
    __m128i out = _mm_and_si128(p, _mm_set1_epi32(int(0xFF000000u)));
    for (int shift = 0; shift <= 16; shift += 8) {
        const __m128i sh = _mm_cvtsi32_si128(shift);
        const __m128i a = _mm_and_si128(_mm_srl_epi32(c, sh), byte);
        const __m128i v = _mm_and_si128(_mm_srl_epi32(p, sh), byte);
        // (a - v) x w lies within +-255 x 65536: the low 32 bits are the product.
        const __m128i d = aal_mullo32(_mm_sub_epi32(a, v), w);
        const __m128i r = _mm_add_epi32(v, _mm_srai_epi32(_mm_add_epi32(d, half), 16));
        out = _mm_or_si128(out, _mm_sll_epi32(_mm_and_si128(r, byte), sh));
    }
    alignas(16) uint32_t result[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(result), out);
    for (int i = 0; i < 4; ++i) *q.pixel[i] = result[i];
#else
    aal_cover_mix4_scalar(q, span_mode);
#endif
}

void aal_cover_mix4(const aal_mix_quad& q, int span_mode, simd::Level level) {
    if (level == simd::Level::scalar)
        aal_cover_mix4_scalar(q, span_mode);
    else
        aal_cover_mix4_sse2(q, span_mode);
}

} // namespace Zantiq::Orvella::Brush
