// The per-channel blend rules of the layer composite methods on 32 channel values at once, each
// in a 16-bit lane (AVX-512 BW), for the 512-bit span forms. Each equals its rule in
// utility/blend_formulas.h for every pair of channel values 0-255: every product a rule keeps
// fits 16 bits unsigned, and the side of a two-sided rule that is discarded may wrap.
#pragma once

#include "utility/simd_forms.h"

#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>

namespace Zantiq::Orvella::RIP::combine::channel_words {

ORVELLA_TARGET_AVX512 inline __m512i words(int x) {
    return _mm512_set1_epi16(short(x));
}

// blend_formula::div255: (n + 1 + (n >> 8)) >> 8, n unsigned (at most 65,534 where kept).
ORVELLA_TARGET_AVX512 inline __m512i div255(__m512i n) {
    return _mm512_srli_epi16(
        _mm512_add_epi16(_mm512_add_epi16(n, words(1)), _mm512_srli_epi16(n, 8)), 8);
}

ORVELLA_TARGET_AVX512 inline __m512i complement(__m512i c) {
    return _mm512_sub_epi16(words(255), c);
}

// (d * s + 127) / 255 as div255(d * s + 127): the sum is at most 65,152.
ORVELLA_TARGET_AVX512 inline __m512i multiply(__m512i d, __m512i s) {
    return div255(_mm512_add_epi16(_mm512_mullo_epi16(d, s), words(127)));
}

ORVELLA_TARGET_AVX512 inline __m512i screen(__m512i d, __m512i s) {
    return complement(div255(_mm512_mullo_epi16(complement(d), complement(s))));
}

// Overlay's two sides, chosen by a (the destination for overlay, the source for hard light):
// div255(2 a b) below 128, else 255 - div255((511 - 2 a) (255 - b)).
ORVELLA_TARGET_AVX512 inline __m512i light(__m512i a, __m512i b) {
    const __m512i low = div255(_mm512_mullo_epi16(_mm512_add_epi16(a, a), b));
    const __m512i high = complement(div255(
        _mm512_mullo_epi16(_mm512_sub_epi16(words(511), _mm512_add_epi16(a, a)), complement(b))));
    return _mm512_mask_blend_epi16(_mm512_cmplt_epu16_mask(a, words(128)), high, low);
}

ORVELLA_TARGET_AVX512 inline __m512i overlay(__m512i d, __m512i s) {
    return light(d, s);
}

ORVELLA_TARGET_AVX512 inline __m512i hard_light(__m512i d, __m512i s) {
    return light(s, d);
}

// Soft light's sides share one form: with k = |s - 128|, below 128
// d - div255((k d) >> 1), else d + div255((k (255 - d)) >> 1).
ORVELLA_TARGET_AVX512 inline __m512i soft_light(__m512i d, __m512i s) {
    const __mmask32 low = _mm512_cmplt_epu16_mask(s, words(128));
    const __m512i k = _mm512_abs_epi16(_mm512_sub_epi16(s, words(128)));
    const __m512i m = _mm512_mask_blend_epi16(low, complement(d), d);
    const __m512i q = div255(_mm512_srli_epi16(_mm512_mullo_epi16(k, m), 1));
    return _mm512_mask_sub_epi16(_mm512_add_epi16(d, q), low, d, q);
}

ORVELLA_TARGET_AVX512 inline __m512i darken(__m512i d, __m512i s) {
    return _mm512_min_epu16(d, s);
}

ORVELLA_TARGET_AVX512 inline __m512i lighten(__m512i d, __m512i s) {
    return _mm512_max_epu16(d, s);
}

ORVELLA_TARGET_AVX512 inline __m512i reverse_out(__m512i d, __m512i) {
    return complement(d);
}

} // namespace Zantiq::Orvella::RIP::combine::channel_words

#endif
