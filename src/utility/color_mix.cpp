// Linear, alpha-aware, SSE2 run and subtractive colour mixes of two pixel words.
// All are pure functions; the subtractive mixes read the tables loaded into BSR.
#include "utility/color_mix.h"

#include "utility/umbral_mix_tables.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>

namespace Zantiq::Orvella::Utility {

namespace {

// 15-bit fraction of a float weight: 0x7FFF from 1.0 up, otherwise the rounded 16-bit weight
// halved. Negative weights and NaN (outside the 0.0-1.0 contract) count as 0 so that no
// channel can leave 0-255 and spill into its neighbours.
int float_fraction(float x) {
    if (x >= 1.0f) return 0x7FFF;
    if (!(x > 0.0f)) return 0;
    return int(double(x) * 65536.0 + 0.5) >> 1;
}

// The mix_colors channel rule (rounding constant 0x3FFF) on red, green and blue.
inline uint32_t mix_rgb(uint32_t a, uint32_t b, int t) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        out |= uint32_t(ca + (((cb - ca) * t + 0x3FFF) >> 15)) << shift;
    }
    return out;
}

// "Byte" of a single-precision value: add 0.5, truncate toward zero, clamp to 0-255.
// Clamping before the conversion gives the same bytes and never converts an
// out-of-range float.
inline uint32_t to_byte(float v) {
    float s = v + 0.5f;
    if (!(s > 0.0f)) return 0;
    if (s >= 255.0f) return 255;
    return uint32_t(int(s));
}

#if defined(__SSE2__)
// Four pixels of a moved toward b: madd of the pairs (b - a, 1) with (t, 0x3FFF), shifted
// arithmetically by 15 and added back to a; the mask byte is cleared.
inline __m128i mix4(__m128i a, __m128i b, __m128i weights) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i ones = _mm_set1_epi16(1);
    __m128i a_lo = _mm_unpacklo_epi8(a, zero), a_hi = _mm_unpackhi_epi8(a, zero);
    __m128i d_lo = _mm_sub_epi16(_mm_unpacklo_epi8(b, zero), a_lo);
    __m128i d_hi = _mm_sub_epi16(_mm_unpackhi_epi8(b, zero), a_hi);
    auto half = [&](__m128i d, __m128i base) {
        __m128i p0 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpacklo_epi16(d, ones), weights), 15);
        __m128i p1 = _mm_srai_epi32(_mm_madd_epi16(_mm_unpackhi_epi16(d, ones), weights), 15);
        return _mm_add_epi16(_mm_packs_epi32(p0, p1), base);
    };
    __m128i r = _mm_packus_epi16(half(d_lo, a_lo), half(d_hi, a_hi));
    return _mm_and_si128(r, _mm_set1_epi32(0x00FFFFFF));
}

// Pairs (t, 0x3FFF) for the madd. A weight of 32768 (floats just below 1.0) gives the same
// channels as 32767 for every byte pair, so it is stored as 32767 to fit a signed 16-bit lane.
inline __m128i weight_pairs(int t) {
    if (t > 0x7FFF) t = 0x7FFF;
    return _mm_set1_epi32((0x3FFF << 16) | t);
}
#endif

} // namespace

unsigned int mix_colors_mask(unsigned int a, unsigned int b, unsigned short w) {
    int t = w >> 1;
    uint32_t out = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
        int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        out |= uint32_t(ca + (((cb - ca) * t + 0x3FFF) >> 15)) << shift;
    }
    return out;
}

unsigned int mix_colors_float(unsigned int a, unsigned int b, float x) {
    return mix_rgb(a, b, float_fraction(x));
}

unsigned int mix_colors_float_alpha(unsigned int a, unsigned int b, float x) {
    const float k = 0.0039215684f;
    uint32_t ma = a >> 24, mb = b >> 24;
    if (mb == 255) return a;
    if (x < 0.00001f) return a;
    float e = x * (1.0f - k * float(mb));
    if (ma == 255) {
        uint32_t out = to_byte((1.0f - e) * 255.0f) << 24;
        for (int shift = 0; shift <= 16; shift += 8)
            out |= to_byte(k * float((b >> shift) & 0xFF) * 255.0f) << shift;
        return out;
    }
    float o = 1.0f - k * float(ma);
    float cover = e + o - e * o;
    float inv = 1.0f / cover;
    uint32_t out = to_byte((1.0f - cover) * 255.0f) << 24;
    for (int shift = 0; shift <= 16; shift += 8) {
        float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
        out |= to_byte((k * ca * (o - e * o) + k * cb * e) * inv * 255.0f) << shift;
    }
    return out;
}

void mix_colors_float_SSE2(unsigned int* dst, const unsigned int* src, float x, int count) {
    int t = float_fraction(x);
    int i = 0;
#if defined(__SSE2__)
    __m128i weights = weight_pairs(t);
    for (; i + 4 <= count; i += 4) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), mix4(a, b, weights));
    }
#endif
    for (; i < count; ++i)
        dst[i] = mix_rgb(dst[i], src[i], t);
}

void mix_colors_float_const_SSE2(unsigned int* dst, unsigned int color, float x, int count) {
    int t = float_fraction(x);
    int i = 0;
#if defined(__SSE2__)
    // Single pixels up to the first 16-byte-aligned destination.
    for (; i < count && (reinterpret_cast<uintptr_t>(dst + i) & 15) != 0; ++i)
        dst[i] = mix_rgb(dst[i], color, t);
    __m128i weights = weight_pairs(t);
    __m128i b = _mm_set1_epi32(int(color));
    for (; i + 4 <= count; i += 4) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), mix4(a, b, weights));
    }
#endif
    for (; i < count; ++i)
        dst[i] = mix_rgb(dst[i], color, t);
}

unsigned int remove_color(unsigned int a, unsigned int b, unsigned short w) {
    int t = w >> 1;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        int c = ca - (((cb - ca) * t) >> 15);
        c = c < 0 ? 0 : c > 255 ? 255 : c;
        out |= uint32_t(c) << shift;
    }
    return out;
}

bool load_colormix_tables() {
    BSR.atab = Umbral::getAbsorptionTable();
    BSR.dtab = Umbral::getDensityTable();
    return BSR.atab != nullptr && BSR.dtab != nullptr;
}

namespace {

// density[absorption[a] + ((absorption[b] * w) >> shift)] per channel; mask byte 0.
template <int Shift>
inline unsigned int subtractive_mix(unsigned int a, unsigned int b, unsigned short w) {
    const short* atab = BSR.atab;
    const unsigned char* dtab = BSR.dtab;
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        int index = atab[ca] + ((atab[cb] * int(w)) >> Shift);
        out |= uint32_t(dtab[index]) << shift;
    }
    return out;
}

} // namespace

unsigned int colormix1(unsigned int a, unsigned int b, unsigned short w) {
    return subtractive_mix<16>(a, b, w);
}

unsigned int colormix3(unsigned int a, unsigned int b, unsigned short w) {
    return subtractive_mix<13>(a, b, w);
}

} // namespace Zantiq::Orvella::Utility
