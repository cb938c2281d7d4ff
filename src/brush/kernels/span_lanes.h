// Groups of 4 or 8 pixels for the vector forms of the span kernels: GCC
// vector types of 32-bit lanes, the exact integer products the kernels form
// (in 16-bit halves where SSE2 lacks a 32-bit multiply), the 15-bit blend,
// the over-white conversion, and the plain and layer paths of one group.
// Every helper is always inlined, so it is compiled for the instruction set
// of the form that calls it (a function with ORVELLA_TARGET_AVX2 and
// ORVELLA_FORM for the 8-lane groups).
#pragma once

#include <cstdint>
#include <cstring>

#include "utility/simd_forms.h"

#if ORVELLA_HAVE_AVX2_FORM
#include <emmintrin.h>
#endif

// The helpers take and return 8-lane vectors; they are always inlined into
// forms compiled for AVX2, so no call passes one between functions.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace Zantiq::Orvella::Brush::span_kernels {

template <int G>
struct lanes {
    typedef int32_t i32 __attribute__((vector_size(G * 4)));
    typedef uint32_t u32 __attribute__((vector_size(G * 4)));
    typedef float f32 __attribute__((vector_size(G * 4)));
};

template <class V>
ORVELLA_INLINE bool any_lane(V v) {
    bool any = false;
    for (int l = 0; l < int(sizeof(V) / sizeof(v[0])); ++l) any |= v[l] != 0;
    return any;
}

// G bytes from p, one per lane (unaligned, zero-extended).
// (The conversion suits SSE2's unpacking; for 8 lanes the compiler finds
// the AVX2 zero-extension from the plain loop in a loop of groups.)
template <class U, int G>
ORVELLA_INLINE U widen_bytes(const uint8_t* p) {
    if constexpr (G == 4) {
#if ORVELLA_HAVE_AVX2_FORM
        // Two unpacks with zero (the conversion of a 4-byte vector goes
        // through the general registers byte by byte).
        uint32_t raw;
        std::memcpy(&raw, p, sizeof raw);
        const __m128i zero = _mm_setzero_si128();
        const __m128i v = _mm_cvtsi32_si128(int(raw));
        return U(_mm_unpacklo_epi16(_mm_unpacklo_epi8(v, zero), zero));
#else
        typedef uint8_t bytes __attribute__((vector_size(G)));
        bytes v;
        std::memcpy(&v, p, G);
        return __builtin_convertvector(v, U);
#endif
    } else {
        U v;
        for (int l = 0; l < G; ++l) v[l] = p[l];
        return v;
    }
}

// 8 bytes from p, one per lane, built in registers whatever the code around
// it: the bytes broadcast as one 64-bit word and each lane's byte picked
// within its half of the register (lanes 4-7 from the high half, which
// starts at byte 16). Where widen_bytes' loop is not a loop of groups (the
// groups at a span's end), GCC builds it through the stack, and the 32-byte
// load of what it stored there waits for the stores to drain.
template <class U>
ORVELLA_INLINE U widen_8_bytes_in_registers(const uint8_t* p) {
    typedef uint64_t words __attribute__((vector_size(32)));
    typedef uint8_t bytes __attribute__((vector_size(32)));
    uint64_t raw;
    std::memcpy(&raw, p, sizeof raw);
    const bytes every = bytes(words{} + raw);
    const bytes picked = __builtin_shufflevector(every, every, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3, 20,
                                                 20, 20, 20, 21, 21, 21, 21, 22, 22, 22, 22, 23, 23, 23, 23);
    return U(picked) & 0xFF;
}

// Rounds non-negative values below 2^22 to the nearest integer, ties to
// even (the default rounding of the addition does it).
template <class I, class F>
ORVELLA_INLINE I round_even(F v) {
    return __builtin_convertvector((v + 12582912.0f) - 12582912.0f, I);
}

// The float nearest to 1/255.
inline float inverse_255() {
    const uint32_t bits = 0x3B808081u;
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// a * b for a in -32768..32767 and b in 0..32767: one multiply-add of
// 16-bit halves (b's high half is 0), cheaper than a 32-bit multiply, which
// SSE2 does not have.
ORVELLA_INLINE lanes<4>::i32 mul_small(lanes<4>::i32 a, lanes<4>::i32 b) {
#if ORVELLA_HAVE_AVX2_FORM
    typedef short halves __attribute__((vector_size(16)));
    return lanes<4>::i32(__builtin_ia32_pmaddwd128(halves(a), halves(b)));
#else
    return a * b;
#endif
}
// AVX2 has the 32-bit multiply (and its builtins could not be inlined
// through the helpers, which carry no target of their own).
ORVELLA_INLINE lanes<8>::i32 mul_small(lanes<8>::i32 a, lanes<8>::i32 b) {
    return a * b;
}

// x * k for x in 0..65535 and k in 0..16383: the halved x times 2k, plus k
// where x is odd.
ORVELLA_INLINE lanes<4>::i32 mul_split(lanes<4>::i32 x, int32_t k) {
    using I = lanes<4>::i32;
    return mul_small(x >> 1, I{} + 2 * k) + ((x & 1) == 1 ? I{} + k : I{});
}
ORVELLA_INLINE lanes<8>::i32 mul_split(lanes<8>::i32 x, int32_t k) {
    return x * k;
}

// q * g for q in 0..255 and g in 0..0x10000: g split at bit 15.
ORVELLA_INLINE lanes<4>::i32 mul_strength(lanes<4>::i32 q, int32_t g) {
    using I = lanes<4>::i32;
    return mul_small(q, I{} + (g & 0x7FFF)) + (mul_small(q, I{} + (g >> 15)) << 15);
}
ORVELLA_INLINE lanes<8>::i32 mul_strength(lanes<8>::i32 q, int32_t g) {
    return q * g;
}

// The full 32-bit product of two values below 65536: low and high 16 bits
// of the 16-bit multiply.
ORVELLA_INLINE lanes<4>::u32 mul_u16(lanes<4>::u32 a, lanes<4>::u32 b) {
#if ORVELLA_HAVE_AVX2_FORM
    typedef unsigned short halves __attribute__((vector_size(16)));
    typedef short signed_halves __attribute__((vector_size(16)));
    const lanes<4>::u32 low = lanes<4>::u32(halves(a) * halves(b));
    const lanes<4>::u32 high = lanes<4>::u32(__builtin_ia32_pmulhuw128(signed_halves(a), signed_halves(b)));
    return (low & 0xFFFF) | high << 16;
#else
    return a * b;
#endif
}
ORVELLA_INLINE lanes<8>::u32 mul_u16(lanes<8>::u32 a, lanes<8>::u32 b) {
    return a * b;
}

template <class I>
ORVELLA_INLINE I blend_lanes(I x, I c, I w, I r) {
    return x + ((r + mul_small(c - x, w)) >> 15);
}

// The blend without dither: each channel lane x moves toward its target by
// weight w, x + ((0x4000 + w * (target - x)) >> 15), in place. The clone
// kernels' plain path paints with it; 4 lanes for SSE2, 8 for AVX2.
template <class I>
ORVELLA_INLINE void no_noise_lanes(I target_r, I target_g, I target_b, I& r, I& g, I& b, I w) {
    const I half = I{} + 0x4000;
    r = blend_lanes(r, target_r, w, half);
    g = blend_lanes(g, target_g, w, half);
    b = blend_lanes(b, target_b, w, half);
}
// (Templates, like the other helpers, so that they are only compiled inlined
// into a form of their own instruction set.)
template <class I>
ORVELLA_INLINE void pen_opacity_sse2_no_noise(I target_r, I target_g, I target_b, I& r, I& g, I& b, I weight) {
    static_assert(sizeof(I) == 16, "4 lanes");
    no_noise_lanes(target_r, target_g, target_b, r, g, b, weight);
}
template <class I>
ORVELLA_INLINE void pen_opacity_avx2_no_noise(I target_r, I target_g, I target_b, I& r, I& g, I& b, I weight) {
    static_assert(sizeof(I) == 32, "8 lanes");
    no_noise_lanes(target_r, target_g, target_b, r, g, b, weight);
}
template <class I>
ORVELLA_INLINE void pen_opacity_no_noise(I target_r, I target_g, I target_b, I& r, I& g, I& b, I w) {
    if constexpr (sizeof(I) == 16) {
        pen_opacity_sse2_no_noise(target_r, target_g, target_b, r, g, b, w);
    } else {
        pen_opacity_avx2_no_noise(target_r, target_g, target_b, r, g, b, w);
    }
}

// The over-white value of channels x at transparencies t (kept = 255 - t).
template <class I>
ORVELLA_INLINE I over_white_lanes(I x, I kept) {
    const I p = mul_small(255 - x, kept);
    return 255 - (((p << 8) + p + 0x8000) >> 16);
}

#if ORVELLA_HAVE_AVX2_FORM
// The channels of 4 pixels each moved toward the same channel of `target`,
// x + ((r + w (c - x)) >> 15) with the pixel's weight w and rounding r, in
// 16-bit lanes: the bytes unpacked, and one multiply-add per pixel forming
// w (c - x) + 1 r for its four channels at once, so that no channel is
// shifted out and back. w and r lie below 32768 (the other forms' 16-bit
// products need that too). The top bytes come out moved as well; callers
// replace them.
ORVELLA_INLINE lanes<4>::u32 blend_bytes_4(lanes<4>::u32 px, lanes<4>::u32 target, lanes<4>::i32 w,
                                           lanes<4>::i32 r) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i p = __m128i(px), t = __m128i(target);
    const __m128i x_lo = _mm_unpacklo_epi8(p, zero), x_hi = _mm_unpackhi_epi8(p, zero);
    const __m128i d_lo = _mm_sub_epi16(_mm_unpacklo_epi8(t, zero), x_lo);
    const __m128i d_hi = _mm_sub_epi16(_mm_unpackhi_epi8(t, zero), x_hi);
    const __m128i one = _mm_set1_epi16(1);
    // Each pixel's lane holds w in its low half, r in its high half.
    const __m128i wr = __m128i(w | r << 16);
    const __m128i s0 = _mm_madd_epi16(_mm_unpacklo_epi16(d_lo, one), _mm_shuffle_epi32(wr, 0x00));
    const __m128i s1 = _mm_madd_epi16(_mm_unpackhi_epi16(d_lo, one), _mm_shuffle_epi32(wr, 0x55));
    const __m128i s2 = _mm_madd_epi16(_mm_unpacklo_epi16(d_hi, one), _mm_shuffle_epi32(wr, 0xAA));
    const __m128i s3 = _mm_madd_epi16(_mm_unpackhi_epi16(d_hi, one), _mm_shuffle_epi32(wr, 0xFF));
    // Each step lies between -255 and 255 and each sum between 0 and 255,
    // so neither pack saturates.
    const __m128i lo = _mm_add_epi16(_mm_packs_epi32(_mm_srai_epi32(s0, 15), _mm_srai_epi32(s1, 15)), x_lo);
    const __m128i hi = _mm_add_epi16(_mm_packs_epi32(_mm_srai_epi32(s2, 15), _mm_srai_epi32(s3, 15)), x_hi);
    return lanes<4>::u32(_mm_packus_epi16(lo, hi));
}
#endif

// Plain and canvas paths: every lane's colours moved toward `target`,
// top bytes `top`.
template <class I, class U>
ORVELLA_INLINE U paint_plain_lanes(U px, U target, I w, I r, U top) {
#if ORVELLA_HAVE_AVX2_FORM
    if constexpr (sizeof(U) == 16) {
        return top << 24 | (blend_bytes_4(px, target, w, r) & 0xFFFFFF);
    } else
#endif
    {
        const I R = blend_lanes(I(px >> 16 & 255), I(target >> 16 & 255), w, r);
        const I G = blend_lanes(I(px >> 8 & 255), I(target >> 8 & 255), w, r);
        const I B = blend_lanes(I(px & 255), I(target & 255), w, r);
        return top << 24 | U(R) << 16 | U(G) << 8 | U(B);
    }
}

// The plain and canvas paths of the clone kernels, which round with 0x4000
// instead of a dither token.
template <class I, class U>
ORVELLA_INLINE U paint_plain_lanes_no_noise(U px, U target, I w, U top) {
#if ORVELLA_HAVE_AVX2_FORM
    if constexpr (sizeof(U) == 16) {
        return top << 24 | (blend_bytes_4(px, target, w, I{} + 0x4000) & 0xFFFFFF);
    } else
#endif
    {
        I R = I(px >> 16 & 255), G = I(px >> 8 & 255), B = I(px & 255);
        pen_opacity_no_noise(I(target >> 16 & 255), I(target >> 8 & 255), I(target & 255), R, G, B, w);
        return top << 24 | U(R) << 16 | U(G) << 8 | U(B);
    }
}

// Layer path: each lane's colours taken over white, its transparency shrunk
// by coverage a, the colours moved toward `target`, and partly clear lanes
// re-encoded in single precision: the smallest of the transparency and the
// channels n becomes the transparency and each channel (c - n) * 255 /
// (255 - n), rounded to nearest even. Lanes whose coverage is 0 come out
// changed too; callers keep their old pixels.
template <class I, class U, class F>
ORVELLA_INLINE U paint_layer_lanes(U px, U target, I w, I a, I r) {
    I R = I(px >> 16 & 255), G = I(px >> 8 & 255), B = I(px & 255);
    const I t = I(px >> 24);
    const I opaque = t == 0;
    const I kept = 255 - t;
    R = opaque ? R : over_white_lanes(R, kept);
    G = opaque ? G : over_white_lanes(G, kept);
    B = opaque ? B : over_white_lanes(B, kept);
    const I clear = mul_small(255 - a, kept);
    const I shrunk = (255 - a) - (((clear << 8) + clear + 0x8000) >> 16);
    const I after = opaque ? I{} : ((a == 255) | (t == 255)) ? 255 - a : shrunk;
    R = blend_lanes(R, I(target >> 16 & 255), w, r);
    G = blend_lanes(G, I(target >> 8 & 255), w, r);
    B = blend_lanes(B, I(target & 255), w, r);
    const I partly = (after != 0) & (after != 255);
    I n = after;
    n = R < n ? R : n;
    n = G < n ? G : n;
    n = B < n ? B : n;
    const F k = 255.0f / __builtin_convertvector(partly ? 255 - n : I{} + 1, F);
    const I top = partly ? n : after;
    R = partly ? round_even<I>(__builtin_convertvector(R - n, F) * k) : R;
    G = partly ? round_even<I>(__builtin_convertvector(G - n, F) * k) : G;
    B = partly ? round_even<I>(__builtin_convertvector(B - n, F) * k) : B;
    return U(top) << 24 | U(R) << 16 | U(G) << 8 | U(B);
}

} // namespace Zantiq::Orvella::Brush::span_kernels
