// A hand-written AVX2 form of the linear colour mix that the normal method's integer paths
// spend their time in: eight pixels' red, green and blue moved from d towards x by a fraction
// t / 32768 per pixel, in 16-bit lanes (two multiplies per sixteen channels instead of 32-bit
// products). Results equal the scalar rules bit for bit:
//   MixRounding::down: c + (((x - c) * t + 0x3FFF) >> 15)  (mix_colors)
//   MixRounding::half: c + (((x - c) * t + 0x4000) >> 15)  (the scan-line kernels' mix)
// vpmulhrsw gives (p + 0x4000) >> 15 of the 32-bit product p exactly; the other rounding is
// its mirror image, -(((-p) + 0x4000) >> 15) = ceil((p - 0x4000) / 2^15) = (p + 0x3FFF) >> 15,
// so it takes the difference the other way round and subtracts.
#pragma once

#include "utility/simd_forms.h"

#include <cstdint>

#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>
#endif

namespace Zantiq::Orvella::Utility::simd_mix {

enum class MixRounding { down, half };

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

#endif

} // namespace Zantiq::Orvella::Utility::simd_mix
