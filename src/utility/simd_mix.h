// Hand-written SSE2, AVX2 and AVX-512 BW forms of the linear colour mix that the composite
// methods' integer paths spend their time in: eight pixels' red, green and blue moved from d
// towards x by a fraction t / 32768 per pixel, in 16-bit lanes (two multiplies per sixteen
// channels instead of 32-bit products; four in SSE2, for four pixels, mix4). Results equal the scalar rules bit for bit:
//   MixRounding::down: c + (((x - c) * t + 0x3FFF) >> 15)  (mix_colors)
//   MixRounding::half: c + (((x - c) * t + 0x4000) >> 15)  (the scan-line kernels' mix)
// vpmulhrsw gives (p + 0x4000) >> 15 of the 32-bit product p exactly; the other rounding is
// its mirror image, -(((-p) + 0x4000) >> 15) = ceil((p - 0x4000) / 2^15) = (p + 0x3FFF) >> 15,
// so it takes the difference the other way round and subtracts.
// The AVX-512 BW forms do the same for sixteen pixels (mix16), and give the 16-bit channel
// layout to kernels that form x themselves in 16-bit lanes (mix_words16).
#pragma once

#include "utility/simd_forms.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>
#endif

namespace Zantiq::Orvella::Utility::simd_mix {

enum class MixRounding { down, half };

#if defined(__SSE2__)
// vpmulhrsw's (a * b + 0x4000) >> 15 in SSE2, which has no rounding multiply, for |a| <= 255
// and 0 <= b < 2^15: 128a still fits in 16 bits, the high half of its product with b is
// floor(a * b / 2^9), and since 2^14 is a multiple of 2^9, floor((that + 2^5) / 2^6) is the
// rounded quotient (one multiply, where the product's two halves took two).
inline __m128i mulhrs_sse2(__m128i a, __m128i b) {
    const __m128i high = _mm_mulhi_epi16(_mm_slli_epi16(a, 7), b);
    return _mm_srai_epi16(_mm_add_epi16(high, _mm_set1_epi16(32)), 6);
}

// mix8 on four pixels in SSE2, the same results: d, x pixel words, t the fraction (0-32767) of
// each pixel in its 32-bit lane. The top byte of the result is 0.
template <MixRounding R> inline __m128i mix4(__m128i d, __m128i x, __m128i t) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i t16 = _mm_or_si128(t, _mm_slli_epi32(t, 16)); // t in both halves
    // lo holds pixels 0 and 1, hi pixels 2 and 3; the fractions spread the same way.
    const __m128i t_lo = _mm_unpacklo_epi32(t16, t16), t_hi = _mm_unpackhi_epi32(t16, t16);
    const __m128i d_lo = _mm_unpacklo_epi8(d, zero), d_hi = _mm_unpackhi_epi8(d, zero);
    const __m128i x_lo = _mm_unpacklo_epi8(x, zero), x_hi = _mm_unpackhi_epi8(x, zero);
    __m128i out_lo, out_hi;
    if constexpr (R == MixRounding::half) {
        out_lo = _mm_add_epi16(d_lo, mulhrs_sse2(_mm_sub_epi16(x_lo, d_lo), t_lo));
        out_hi = _mm_add_epi16(d_hi, mulhrs_sse2(_mm_sub_epi16(x_hi, d_hi), t_hi));
    } else {
        out_lo = _mm_sub_epi16(d_lo, mulhrs_sse2(_mm_sub_epi16(d_lo, x_lo), t_lo));
        out_hi = _mm_sub_epi16(d_hi, mulhrs_sse2(_mm_sub_epi16(d_hi, x_hi), t_hi));
    }
    return _mm_and_si128(_mm_packus_epi16(out_lo, out_hi), _mm_set1_epi32(0x00FFFFFF));
}

// The 16-bit words d moved towards the words x by the fractions t, in the rounding R (mix4's
// step on two pixels' bytes).
template <MixRounding R> inline __m128i mix_words_sse2(__m128i d, __m128i x, __m128i t) {
    if constexpr (R == MixRounding::half)
        return _mm_add_epi16(d, mulhrs_sse2(_mm_sub_epi16(x, d), t));
    else
        return _mm_sub_epi16(d, mulhrs_sse2(_mm_sub_epi16(d, x), t));
}

// mix_words_sse2 with each pixel's top word kept: the difference is scaled for the multiply
// by a multiply with (128, 128, 128, 0) rather than a shift, so that the top word's product,
// and with it its change, is 0 whatever its fraction (mulhrs_sse2's other steps as they are).
template <MixRounding R> inline __m128i mix_words_keep_top_sse2(__m128i d, __m128i x, __m128i t) {
    const __m128i scale = _mm_set_epi16(0, 128, 128, 128, 0, 128, 128, 128);
    const __m128i diff = R == MixRounding::half ? _mm_sub_epi16(x, d) : _mm_sub_epi16(d, x);
    const __m128i high = _mm_mulhi_epi16(_mm_mullo_epi16(diff, scale), t);
    const __m128i step = _mm_srai_epi16(_mm_add_epi16(high, _mm_set1_epi16(32)), 6);
    return R == MixRounding::half ? _mm_add_epi16(d, step) : _mm_sub_epi16(d, step);
}

// mix4 on eight pixels at once, d0 and x0 holding pixels 0-3, d1 and x1 pixels 4-7, with the
// fractions given as 16-bit words: word k of t is pixel k's fraction (0-32767) for its colour
// bytes, word k of top the one for its top byte, which is mixed too (a fraction of 0 keeps
// d's; with KeepTop every top fraction is 0 and `top` is not read). The results go back into
// d0 and d1. Spreading eight fractions formed in 16-bit lanes costs less than spreading four
// formed in 32-bit lanes twice.
template <MixRounding R, bool KeepTop = false>
inline void mix8_sse2(__m128i& d0, __m128i& d1, __m128i x0, __m128i x1, __m128i t, __m128i top) {
    const __m128i zero = _mm_setzero_si128();
    if constexpr (KeepTop) {
        // Every word of a pixel takes its fraction; mix_words_keep_top_sse2 keeps the top.
        (void)top;
        const __m128i lo = _mm_unpacklo_epi16(t, t), hi = _mm_unpackhi_epi16(t, t);
        d0 = _mm_packus_epi16(mix_words_keep_top_sse2<R>(_mm_unpacklo_epi8(d0, zero), _mm_unpacklo_epi8(x0, zero),
                                                         _mm_unpacklo_epi32(lo, lo)),
                              mix_words_keep_top_sse2<R>(_mm_unpackhi_epi8(d0, zero), _mm_unpackhi_epi8(x0, zero),
                                                         _mm_unpackhi_epi32(lo, lo)));
        d1 = _mm_packus_epi16(mix_words_keep_top_sse2<R>(_mm_unpacklo_epi8(d1, zero), _mm_unpacklo_epi8(x1, zero),
                                                         _mm_unpacklo_epi32(hi, hi)),
                              mix_words_keep_top_sse2<R>(_mm_unpackhi_epi8(d1, zero), _mm_unpackhi_epi8(x1, zero),
                                                         _mm_unpackhi_epi32(hi, hi)));
        return;
    }
    // (t, t) and (t, top) of pixels 0-3 in their 32-bit lanes, then of pixels 4-7.
    const __m128i colour_lo = _mm_unpacklo_epi16(t, t), colour_hi = _mm_unpackhi_epi16(t, t);
    const __m128i top_lo = _mm_unpacklo_epi16(t, top), top_hi = _mm_unpackhi_epi16(t, top);
    // Each pixel's four words t, t, t, top, in the layout of the byte unpacks.
    const __m128i f0 = _mm_unpacklo_epi32(colour_lo, top_lo), f1 = _mm_unpackhi_epi32(colour_lo, top_lo);
    const __m128i f2 = _mm_unpacklo_epi32(colour_hi, top_hi), f3 = _mm_unpackhi_epi32(colour_hi, top_hi);
    d0 = _mm_packus_epi16(
        mix_words_sse2<R>(_mm_unpacklo_epi8(d0, zero), _mm_unpacklo_epi8(x0, zero), f0),
        mix_words_sse2<R>(_mm_unpackhi_epi8(d0, zero), _mm_unpackhi_epi8(x0, zero), f1));
    d1 = _mm_packus_epi16(
        mix_words_sse2<R>(_mm_unpacklo_epi8(d1, zero), _mm_unpacklo_epi8(x1, zero), f2),
        mix_words_sse2<R>(_mm_unpackhi_epi8(d1, zero), _mm_unpackhi_epi8(x1, zero), f3));
}

// The top bytes of eight pixel words (a: pixels 0-3, b: 4-7) as 16-bit words, pixel k's in
// word k.
inline __m128i top_words_sse2(__m128i a, __m128i b) {
    return _mm_packs_epi32(_mm_srli_epi32(a, 24), _mm_srli_epi32(b, 24));
}
#endif

#if ORVELLA_HAVE_AVX2_FORM

// d, x: eight pixel words; t: the fraction (0-32767) of each pixel in its 32-bit lane. The
// top byte of the result is 0.
template <MixRounding R>
ORVELLA_TARGET_AVX2 inline __m256i mix8(__m256i d, __m256i x, __m256i t) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i t16 = _mm256_or_si256(t, _mm256_slli_epi32(t, 16)); // t in both halves
    // The byte unpacks work within each 128-bit half: lo takes pixels 0, 1 (and 4, 5), hi
    // pixels 2, 3 (and 6, 7); the fractions are spread the same way.
    const __m256i t_lo = _mm256_unpacklo_epi32(t16, t16);
    const __m256i t_hi = _mm256_unpackhi_epi32(t16, t16);
    const __m256i d_lo = _mm256_unpacklo_epi8(d, zero), d_hi = _mm256_unpackhi_epi8(d, zero);
    const __m256i x_lo = _mm256_unpacklo_epi8(x, zero), x_hi = _mm256_unpackhi_epi8(x, zero);
    __m256i out_lo, out_hi;
    if constexpr (R == MixRounding::half) {
        out_lo = _mm256_add_epi16(d_lo, _mm256_mulhrs_epi16(_mm256_sub_epi16(x_lo, d_lo), t_lo));
        out_hi = _mm256_add_epi16(d_hi, _mm256_mulhrs_epi16(_mm256_sub_epi16(x_hi, d_hi), t_hi));
    } else {
        out_lo = _mm256_sub_epi16(d_lo, _mm256_mulhrs_epi16(_mm256_sub_epi16(d_lo, x_lo), t_lo));
        out_hi = _mm256_sub_epi16(d_hi, _mm256_mulhrs_epi16(_mm256_sub_epi16(d_hi, x_hi), t_hi));
    }
    return _mm256_and_si256(_mm256_packus_epi16(out_lo, out_hi), _mm256_set1_epi32(0x00FFFFFF));
}

// Sixteen pixels' bytes as 16-bit words, in the layout of the byte unpacks: each 128-bit
// quarter of lo holds the four bytes (blue, green, red, top) of the quarter's pixels 0 and 1,
// of hi those of its pixels 2 and 3.
struct Words16 {
    __m512i lo, hi;
};

ORVELLA_TARGET_AVX512 inline Words16 unpack_words16(__m512i p) {
    const __m512i zero = _mm512_setzero_si512();
    return {_mm512_unpacklo_epi8(p, zero), _mm512_unpackhi_epi8(p, zero)};
}

// The pixel words of w's words (each 0-255), top byte 0.
ORVELLA_TARGET_AVX512 inline __m512i pack_words16(Words16 w) {
    return _mm512_and_si512(_mm512_packus_epi16(w.lo, w.hi), _mm512_set1_epi32(0x00FFFFFF));
}

// t: each pixel's fraction (0-32767) in its 32-bit lane, spread to its four words by byte
// shuffles.
ORVELLA_TARGET_AVX512 inline Words16 spread_fraction16(__m512i t) {
    // Bytes 0, 1 of the quarter's pixel 0 to words 0-3, of pixel 1 to words 4-7; for hi,
    // pixels 2 and 3 (bytes 8, 9 and 12, 13).
    const __m512i lo = _mm512_set4_epi32(0x05040504, 0x05040504, 0x01000100, 0x01000100);
    const __m512i hi = _mm512_set4_epi32(0x0D0C0D0C, 0x0D0C0D0C, 0x09080908, 0x09080908);
    return {_mm512_shuffle_epi8(t, lo), _mm512_shuffle_epi8(t, hi)};
}

// Words d moved towards words x by the fractions t, in the rounding R.
template <MixRounding R>
ORVELLA_TARGET_AVX512 inline __m512i mix_words(__m512i d, __m512i x, __m512i t) {
    if constexpr (R == MixRounding::half)
        return _mm512_add_epi16(d, _mm512_mulhrs_epi16(_mm512_sub_epi16(x, d), t));
    else
        return _mm512_sub_epi16(d, _mm512_mulhrs_epi16(_mm512_sub_epi16(d, x), t));
}

template <MixRounding R>
ORVELLA_TARGET_AVX512 inline Words16 mix_words16(Words16 d, Words16 x, Words16 t) {
    return {mix_words<R>(d.lo, x.lo, t.lo), mix_words<R>(d.hi, x.hi, t.hi)};
}

// mix8 on sixteen pixels: d, x pixel words, t the fraction of each pixel in its 32-bit lane.
template <MixRounding R>
ORVELLA_TARGET_AVX512 inline __m512i mix16(__m512i d, __m512i x, __m512i t) {
    return pack_words16(
        mix_words16<R>(unpack_words16(d), unpack_words16(x), spread_fraction16(t)));
}

#endif

} // namespace Zantiq::Orvella::Utility::simd_mix
