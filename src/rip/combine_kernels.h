// Building blocks of the composite span procedures (internal to the raster store): the weight
// of each variant, the premultiplied form, the family templates that turn one per-pixel rule
// into ten span procedures, and the macro that names them.
#pragma once

#include "rip/combine_channel_words.h"
#include "rip/combine_methods.h"
#include "rip/combine_setup.h"
#include "rip/rip_color_helpers.h"
#include "utility/simd_forms.h"
#include "utility/simd_mix.h"

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Zantiq::Orvella::RIP {

namespace combine {

using V = CombineVariant;

// --- Weights. s and d are the top bytes of the source and destination pixels. ---

#if ORVELLA_HAVE_AVX2_FORM
// Sixteen 32-bit lanes as a compiler vector type, for the 512-bit forms: arithmetic acts lane
// by lane, a comparison gives a mask of lanes and ?: chooses by lane.
using Lanes16 = uint32_t __attribute__((vector_size(64)));
#endif

// The weight rules of the variants, written once for one pixel (T = uint32_t) and for sixteen
// in the lanes of Lanes16. They give and take lanes by reference: a 512-bit vector passed by
// value would need every function it passes through compiled for AVX-512 (the calling
// convention differs), and these are always inlined into the form that uses them.

// The opacity-scaled weight of a variant before its final shift right by 16 (unsigned 32-bit
// products that never overflow); unmask_flat is op itself, stored as op << 16.
template <V Variant, class T>
ORVELLA_INLINE constexpr void scaled_weight_full_of(T& w, const T& s, const T& d, const T& op) {
    if constexpr (Variant == V::mask_flat || Variant == V::mask_flat_alpha)
        w = (0xFFFFu - 257u * s) * op;
    else if constexpr (Variant == V::mask_norm)
        w = op * (255u - s) * d;
    else if constexpr (Variant == V::mask_inv)
        w = op * (255u - s) * (255u - d);
    else if constexpr (Variant == V::invmask_flat)
        w = 257u * s * op;
    else if constexpr (Variant == V::invmask_norm)
        w = op * s * d;
    else if constexpr (Variant == V::invmask_inv)
        w = op * s * (255u - d);
    else if constexpr (Variant == V::unmask_flat)
        w = op << 16;
    else if constexpr (Variant == V::unmask_norm)
        w = 257u * d * op;
    else
        w = (0xFFFFu - 257u * d) * op;
}

// The 16-bit weight w of the opacity-scaled families.
template <V Variant, class T>
ORVELLA_INLINE constexpr void scaled_weight_of(T& w, const T& s, const T& d, const T& op) {
    scaled_weight_full_of<Variant>(w, s, d, op);
    w = w >> 16;
}

template <V Variant> constexpr uint32_t scaled_weight_full(uint32_t s, uint32_t d, uint32_t op) {
    uint32_t w = 0;
    scaled_weight_full_of<Variant>(w, s, d, op);
    return w;
}

template <V Variant> constexpr uint32_t scaled_weight(uint32_t s, uint32_t d, uint32_t op) {
    return scaled_weight_full<Variant>(s, d, op) >> 16;
}

// The weight of the full-opacity family `max`: the same factors without the opacity (two byte
// factors multiply as bytes, so full coverage on both sides is 65,025).
template <V Variant, class T>
ORVELLA_INLINE constexpr void max_weight_of(T& w, const T& s, const T& d) {
    if constexpr (Variant == V::mask_flat)
        w = 0xFFFFu - 257u * s;
    else if constexpr (Variant == V::mask_norm)
        w = d * (255u - s);
    else if constexpr (Variant == V::mask_inv)
        w = (255u - d) * (255u - s);
    else if constexpr (Variant == V::invmask_flat)
        w = 257u * s;
    else if constexpr (Variant == V::invmask_norm)
        w = d * s;
    else if constexpr (Variant == V::invmask_inv)
        w = (255u - d) * s;
    else if constexpr (Variant == V::unmask_flat)
        w = T{} + 0xFFFFu;
    else if constexpr (Variant == V::unmask_norm)
        w = 257u * d;
    else
        w = 0xFFFFu - 257u * d;
}

template <V Variant> constexpr uint32_t max_weight(uint32_t s, uint32_t d) {
    uint32_t w = 0;
    max_weight_of<Variant>(w, s, d);
    return w;
}

// --- Pixels. ---

constexpr uint32_t kTop = 0xFF000000u;
constexpr uint32_t kColor = 0x00FFFFFFu;

// Channel i of a pixel: 0 red, 1 green, 2 blue.
constexpr uint32_t component(uint32_t p, int i) {
    return (p >> (16 - 8 * i)) & 0xFF;
}

// The word of three channel values (red first), top byte 0.
constexpr uint32_t rgb(uint32_t r, uint32_t g, uint32_t b) {
    return (r << 16) | (g << 8) | b;
}

// Premultiplied alpha and colour (c[0] red, c[1] green, c[2] blue).
struct Premult {
    float a, c[3];
};

inline Premult premultiply(uint32_t p) {
    Premult m;
    RIP_premultiply_alpha(p, m.a, m.c[0], m.c[1], m.c[2]);
    return m;
}

// The source's premultiplied form with the opacity applied.
inline Premult premultiply_source(uint32_t p, float o) {
    Premult m = premultiply(p);
    RIP_ApplyOpacity(o, m.a, m.c[0], m.c[1], m.c[2]);
    return m;
}

inline uint32_t unpremultiply(const Premult& m) {
    return RIP_unpremultiply_alpha(m.a, m.c[0], m.c[1], m.c[2]);
}

// a where c holds, else b, chosen by bit masks: the compiler keeps data-dependent choices
// between two floating-point forms free of branches that would mispredict pixel by pixel.
inline float select_float(bool c, float a, float b) {
    uint32_t mask = 0u - uint32_t(c);
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) |
                                (std::bit_cast<uint32_t>(b) & ~mask));
}

// a where c holds, else b, by bit masks: unlike a plain choice, the compiler cannot move the
// work that forms a or b under a branch (where it would not vectorise).
inline uint32_t select_word(bool c, uint32_t a, uint32_t b) {
    uint32_t mask = 0u - uint32_t(c);
    return (a & mask) | (b & ~mask);
}

// Alpha of the source laid over the destination.
inline float over_alpha(float sa, float da) {
    return (sa + da) - sa * da;
}

// The colour of d mixed towards x by w, d's top byte kept.
inline void mix_into(uint32_t& d, uint32_t x, uint32_t w) {
    d = (d & kTop) | RIP_mix_colors(d, x, uint16_t(w));
}

// 2^16: the factor by which unpremultiply_over scales its values before rounding them.
constexpr float kByteScale = 65536.0f;

// The smaller and the larger of x and y where neither is negative: such floats order as
// their bit patterns do (a NaN's above infinity's), and the compiler turns a choice between
// integers into one vector instruction where a choice between floats costs two.
inline float min_nonnegative(float x, float y) {
    const int32_t a = std::bit_cast<int32_t>(x), b = std::bit_cast<int32_t>(y);
    return std::bit_cast<float>(a < b ? a : b);
}
inline float max_nonnegative(float x, float y) {
    const int32_t a = std::bit_cast<int32_t>(x), b = std::bit_cast<int32_t>(y);
    return std::bit_cast<float>(a > b ? a : b);
}

// round(x) as RIP_unpremultiply_alpha rounds a value to a byte (x + 0.5 truncated, 255 at
// most, NaN 255), given y = x * 2^16 with x not negative: floor((floor(y) + 2^15) / 2^16),
// which equals floor(x + 0.5) (no rounding in between: y is exact and the sum is an integer).
// The result comes back at bits 16-23 of the word, with bits 24 and up 0 and garbage below.
inline uint32_t scaled_byte_at_16(float y) {
    y = min_nonnegative(y, 255.0f * kByteScale);
    return uint32_t(int(y)) + 0x8000u;
}

// RIP_unpremultiply_alpha(m.a, m.c[0], m.c[1], m.c[2]) in fewer steps, for the premultiplied
// values normal's rule forms: none of them negative or NaN. Bit for bit the same there:
// - The quotient 255 * 2^16 / a is 2^16 times 255 / a exactly (scaling by a power of two
//   rounds the same), so each product colour * quotient is 2^16 times the one rounded before.
// - a = 0 arises only with every colour 0 (a source alpha of 0 is a source of colour 0, and
//   the same for the destination): dividing by 2^-100 instead leaves every byte 0 and the top
//   byte 255, the transparent black the general form chooses by mask.
// - The colours need no lower limit and the rounding no lower case (scaled_byte_at_16).
inline uint32_t unpremultiply_over(const Premult& m) {
    const float divisor = max_nonnegative(m.a, 0x1p-100f);
    const float q = (255.0f * kByteScale) / divisor;
    uint32_t c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = scaled_byte_at_16(min_nonnegative(m.c[i], 1.0f) * q);
    const uint32_t top = scaled_byte_at_16(m.a * (255.0f * kByteScale));
    return (kTop ^ ((top << 8) & kTop)) | (c[0] & 0x00FF0000u) | ((c[1] >> 8) & 0x0000FF00u) |
           (c[2] >> 16);
}

// The source laid over the destination in premultiplied form: normal's floating-point rule.
// (Source and destination alphas lie in 0..1, so 1 - S.a and every colour below is at least 0.)
inline void over_alpha_pixel(uint32_t& d, uint32_t s, float o) {
    Premult S = premultiply_source(s, o);
    Premult D = premultiply(d);
    Premult R;
    R.a = over_alpha(S.a, D.a);
    for (int i = 0; i < 3; ++i)
        R.c[i] = D.c[i] * (1.0f - S.a) + S.c[i];
    d = unpremultiply_over(R);
}

// --- Family templates. ---

// A family whose integer variants mix the destination towards Derived::blend(d, s) by the
// variant's opacity-scaled weight, and whose floating-point variant lays
// Derived::blend_alpha(d, s, S, D) into the destination.
template <class Derived> struct MixFamily {
    static constexpr bool kReadsOpacity = true;
    // Whether the blend costs enough to skip it where the weight leaves the pixel as it is
    // (w = 0 and w = 1 give the destination exactly).
    static constexpr bool kSkipIdle = false;

    template <V Variant> static inline void pixel(uint32_t& d, uint32_t s, uint32_t op) {
        uint32_t w = scaled_weight<Variant>(s >> 24, d >> 24, op);
        if constexpr (Derived::kSkipIdle) {
            // Formed either way and selected, so that the loop vectorises.
            uint32_t mixed = d;
            mix_into(mixed, Derived::blend(d, s), w);
            d = select_word(w <= 1, d, mixed);
        } else {
            mix_into(d, Derived::blend(d, s), w);
        }
    }

    static inline void alpha_pixel(uint32_t& d, uint32_t s, float o) {
        Premult S = premultiply_source(s, o);
        Premult D = premultiply(d);
        d = unpremultiply(Derived::blend_alpha(d, s, S, D));
    }
};

// A family of one rule per colour channel: Derived::channel(D, S) for the integer blend and
// Derived::channel_alpha(Sa, Sc, Da, Dc) with Derived::result_alpha(Sa, Da) for the float form.
template <class Derived> struct ChannelFamily : MixFamily<Derived> {
    // Every channel rule gives D's own channel for a source of alpha 0 and colour 0.
    static constexpr bool kTransparentKeeps = true;
    static inline uint32_t blend(uint32_t d, uint32_t s) {
        return rgb(Derived::channel(component(d, 0), component(s, 0)),
                   Derived::channel(component(d, 1), component(s, 1)),
                   Derived::channel(component(d, 2), component(s, 2)));
    }
    static inline float result_alpha(float sa, float da) { return over_alpha(sa, da); }
    static inline Premult blend_alpha(uint32_t, uint32_t, const Premult& S, const Premult& D) {
        Premult R;
        R.a = Derived::result_alpha(S.a, D.a);
        for (int i = 0; i < 3; ++i)
            R.c[i] = Derived::channel_alpha(S.a, S.c[i], D.a, D.c[i]);
        return R;
    }
};

// A non-separable family: X is Derived::blend(d, s) of the stored pixels; the float form lays X
// where both pixels cover and each pixel's own colour where only it covers.
template <class Derived> struct BlendColorFamily : MixFamily<Derived> {
    static constexpr bool kSkipIdle = true;
    static constexpr bool kTransparentKeeps = true;
    static inline Premult blend_alpha(uint32_t d, uint32_t s, const Premult& S, const Premult& D) {
        // X counts as opaque: its top byte is 0, so its premultiplied colour is X / 255.
        Premult X = premultiply(Derived::blend(d, s) & kColor);
        float p = S.a * D.a;
        Premult R;
        R.a = (S.a - p) + D.a;
        for (int i = 0; i < 3; ++i)
            R.c[i] = ((X.c[i] * p) + S.c[i] * (1.0f - D.a)) + D.c[i] * (1.0f - S.a);
        return R;
    }
};

// --- Spans. ---

// Whether a fully transparent source pixel (top byte 255) leaves the destination exactly as it
// is in the source-mask variants, and in the floating-point variant apart from the round trip
// through premultiplied form (which keeps every pixel but gives a fully transparent one
// colour 0). Families set kTransparentKeeps where their formulas give this.
template <class F> constexpr bool transparent_keeps() {
    if constexpr (requires { F::kTransparentKeeps; })
        return F::kTransparentKeeps;
    else
        return false;
}

template <V Variant> constexpr bool source_masked() {
    return Variant == V::mask_flat || Variant == V::mask_norm || Variant == V::mask_inv ||
           Variant == V::mask_flat_alpha;
}

// Whether a fully opaque source pixel (top byte 0) replaces the destination's colour and
// keeps its top byte.
template <class F, V Variant> constexpr bool opaque_copies() {
    if constexpr (requires { F::template kOpaqueCopies<Variant>; })
        return F::template kOpaqueCopies<Variant>;
    else
        return false;
}

// Whether the family's floating-point variant at full opacity (0xFFFF) gives a fully opaque
// source pixel (top byte 0) back whole, whatever the destination.
template <class F> constexpr bool opaque_replaces_at_full() {
    if constexpr (requires { F::kOpaqueReplacesAtFull; })
        return F::kOpaqueReplacesAtFull;
    else
        return false;
}

// One pixel of a family's span.
template <class F, V Variant>
ORVELLA_INLINE void combine_pixel(uint32_t& d, uint32_t s, unsigned short op, float o) {
    if constexpr (Variant == V::mask_flat_alpha)
        F::alpha_pixel(d, s, o);
    else
        F::template pixel<Variant>(d, s, op);
}

constexpr int kSpanBlock = 16;

// d[k] := fn(d[k], s[k]) over a block, every word read before any is written: the loop then
// vectorises whatever the source may share with the destination.
template <class Fn>
ORVELLA_INLINE void rewrite_block(unsigned int* d, const unsigned int* s, Fn fn) {
    uint32_t out[kSpanBlock];
    ORVELLA_VECTOR_LOOP
    for (int k = 0; k < kSpanBlock; ++k)
        out[k] = fn(d[k], s[k]);
    std::memcpy(d, out, sizeof(out));
}

// Whether the family's variant is a plain mix of the destination towards the colour x of
// F::mix_target(x, d, s) by the weight w (0-0xFFFF) of F::mix_weight<Variant>(w, d, s, op)
// with the destination's top byte kept, which the vector forms run by hand-written code. (Both
// written for one pixel and for the lanes of Lanes16, as the weight rules are.)
template <class F, V Variant> constexpr bool plain_mix() {
    if constexpr (Variant == V::mask_flat_alpha)
        return false;
    else
        return requires(uint32_t w, uint32_t d, uint32_t s, uint32_t op) {
            F::template mix_weight<Variant>(w, d, s, op);
            F::mix_target(w, d, s);
        };
}

#if defined(__SSE2__)
// Whether the family gives its variant's weight and target on four pixels in SSE2
// (F::mix_weight_sse2<Variant>(d, s, op) and F::mix_target_sse2(d, s), op in each 32-bit lane),
// equal to mix_weight and mix_target on each.
template <class F, V Variant> constexpr bool has_sse2_weight() {
    return requires(__m128i v) {
        F::template mix_weight_sse2<Variant>(v, v, v);
        F::mix_target_sse2(v, v);
    };
}

// A block of a plain mix in SSE2, four pixels per step: the same results as mix_into per pixel.
// The weights are the family's own SSE2 ones where it has them, else its rule per pixel, which
// the compiler vectorises.
template <class F, V Variant>
ORVELLA_INLINE void plain_mix_block_sse2(unsigned int* d, const unsigned int* s, uint32_t op) {
    if constexpr (has_sse2_weight<F, Variant>()) {
        const __m128i opv = _mm_set1_epi32(int(op)), top = _mm_set1_epi32(int(kTop));
        for (int k = 0; k < kSpanBlock; k += 4) {
            __m128i* const at = reinterpret_cast<__m128i*>(d + k);
            const __m128i dv = _mm_loadu_si128(at), sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + k));
            const __m128i t = _mm_srli_epi32(F::template mix_weight_sse2<Variant>(dv, sv, opv), 1);
            const __m128i mixed =
                Utility::simd_mix::mix4<Utility::simd_mix::MixRounding::down>(dv, F::mix_target_sse2(dv, sv), t);
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(dv, top), mixed));
        }
        return;
    }
    for (int k = 0; k < kSpanBlock; k += 8) {
        alignas(16) uint32_t t[8], x[8];
        ORVELLA_VECTOR_LOOP
        for (int j = 0; j < 8; ++j) {
            F::template mix_weight<Variant>(t[j], d[k + j], s[k + j], op);
            t[j] >>= 1;
            F::mix_target(x[j], d[k + j], s[k + j]);
        }
        for (int h = 0; h < 8; h += 4) {
            __m128i* const at = reinterpret_cast<__m128i*>(d + k + h);
            const __m128i dv = _mm_loadu_si128(at);
            const __m128i mixed = Utility::simd_mix::mix4<Utility::simd_mix::MixRounding::down>(
                dv, _mm_load_si128(reinterpret_cast<const __m128i*>(x + h)),
                _mm_load_si128(reinterpret_cast<const __m128i*>(t + h)));
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(dv, _mm_set1_epi32(int(kTop))), mixed));
        }
    }
}
#endif

#if ORVELLA_HAVE_AVX2_FORM
// A block of a plain mix, eight pixels per step: the same results as mix_into per pixel.
template <class F, V Variant>
ORVELLA_TARGET_AVX2 void plain_mix_block_avx2(unsigned int* d, const unsigned int* s,
                                              uint32_t op) {
    for (int k = 0; k < kSpanBlock; k += 8) {
        alignas(32) uint32_t t[8], x[8];
        // Filled by vector stores, so that the vector loads below take them without a stall.
        ORVELLA_VECTOR_LOOP
        for (int j = 0; j < 8; ++j) {
            F::template mix_weight<Variant>(t[j], d[k + j], s[k + j], op);
            t[j] >>= 1;
            F::mix_target(x[j], d[k + j], s[k + j]);
        }
        const __m256i dv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(d + k));
        const __m256i mixed = Utility::simd_mix::mix8<Utility::simd_mix::MixRounding::down>(
            dv, _mm256_load_si256(reinterpret_cast<const __m256i*>(x)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(t)));
        const __m256i out =
            _mm256_or_si256(_mm256_and_si256(dv, _mm256_set1_epi32(int(kTop))), mixed);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(d + k), out);
    }
}
#endif

// Whether the family's floating-point variant is normal's rule (over_alpha_pixel), which the
// AVX2 form runs by hand-written vector code.
template <class F> constexpr bool over_rule() {
    if constexpr (requires { F::kOverRule; })
        return F::kOverRule;
    else
        return false;
}

#if ORVELLA_HAVE_AVX2_FORM
// over_alpha_pixel on eight pixels, bit for bit: the same floating-point operations in the same
// order (no fused multiply-adds: the AVX2 form is built without them). The steps around them
// are shorter:
// - Green is taken out of the words and put back by byte shuffles; red and blue are masked
//   where they lie, each chain carrying the power of two that gives it (see OverAlpha4), and
//   are rounded together by 16-bit averages.
// - The top byte is turned over (255 less the rounded alpha) as it is masked, not in a last flip.
// - The limits unpremultiply_over places on each colour (1) and on each scaled value
//   (255 * 2^16) are left out. They change a byte only where a value passes them, and then
//   only by rounding: the rule's alpha is at most 1 and no colour's scaled value reaches
//   255.5 * 2^16 (at most 255 * 2^16 + 4, for every opacity and pair of top bytes with the
//   largest colours, which give the largest values), so the unlimited value still rounds to
//   255 and keeps the bits above the byte 0, while a colour above 1 gives 255 either way.
// What is left is arithmetic: about 67 vector operations per eight partly covered pixels, 26 of
// them multiplies that the scalar rule rounds one at a time (so none can be fused, reordered or
// read from a table without changing bits), eight conversions in, four out and a divide. That
// keeps the step near 20 cycles on a four-pipe vector unit however it is scheduled; memory is
// not what it waits for. Work is saved only by the cheaper kinds of step in OverSpan8.
struct OverAlpha8 {
    __m256 inv255 = _mm256_set1_ps(kRIPInv255), one = _mm256_set1_ps(1.0f);
    __m256 inv255_doubled = _mm256_set1_ps(kRIPInv255 * 0x1p-15f);
    __m256 scale = _mm256_set1_ps(255.0f * kByteScale);
    __m256i low_byte = _mm256_set1_epi32(0xFF), half = _mm256_set1_epi32(0x8000);
    __m256i tiny = _mm256_set1_epi32(std::bit_cast<int32_t>(0x1p-100f));
    // Shuffle: green (byte 1) of each word to its low byte, the rest 0.
    __m256i green_low = lanes(1, -1, -1, -1);
    // Shuffles of a rounded value's byte (byte 2) to green's place and to the top byte.
    __m256i to_green = lanes(-1, 2, -1, -1), to_top = lanes(-1, -1, -1, 2);
    __m256i red_mask = _mm256_set1_epi32(0x00FF0000), top = _mm256_set1_epi32(int32_t(kTop));
    __m256i high_word = _mm256_set1_epi32(int32_t(0xFFFF0000u));
    __m256 o;

    explicit ORVELLA_TARGET_AVX2 OverAlpha8(float opacity) : o(_mm256_set1_ps(opacity)) {}

    // The byte shuffle that puts byte b_k of each word (-1: none) at its byte k.
    static ORVELLA_TARGET_AVX2 __m256i lanes(int b0, int b1, int b2, int b3) {
        const auto at = [](int b, int word) { return char(b < 0 ? -1 : 4 * word + b); };
        return _mm256_setr_epi8(at(b0, 0), at(b1, 0), at(b2, 0), at(b3, 0), at(b0, 1), at(b1, 1),
                                at(b2, 1), at(b3, 1), at(b0, 2), at(b1, 2), at(b2, 2), at(b3, 2),
                                at(b0, 3), at(b1, 3), at(b2, 3), at(b3, 3), at(b0, 0), at(b1, 0),
                                at(b2, 0), at(b3, 0), at(b0, 1), at(b1, 1), at(b2, 1), at(b3, 1),
                                at(b0, 2), at(b1, 2), at(b2, 2), at(b3, 2), at(b0, 3), at(b1, 3),
                                at(b2, 3), at(b3, 3));
    }

    // float(channel) * 1/255, channel 0 red (times 2), 1 green, 2 blue (times 2^-15).
    ORVELLA_TARGET_AVX2 __m256 unit_channel(__m256i p, int i) const {
        if (i == 1) return _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_shuffle_epi8(p, green_low)), inv255);
        const __m256i c = _mm256_and_si256(p, i == 0 ? red_mask : low_byte);
        return _mm256_mul_ps(_mm256_cvtepi32_ps(c), inv255_doubled);
    }
    ORVELLA_TARGET_AVX2 __m256 alpha(__m256i p) const {
        return _mm256_sub_ps(one, _mm256_mul_ps(_mm256_cvtepi32_ps(_mm256_srli_epi32(p, 24)), inv255));
    }
    // scaled_byte_at_16 of y without its limit (see above): the byte at bits 16-23, 0 above.
    ORVELLA_TARGET_AVX2 __m256i scaled_byte(__m256 y) const {
        return _mm256_add_epi32(_mm256_cvttps_epi32(y), half);
    }

    // The rule on eight pixels; with OpaqueSource every source pixel's top byte is 0, so its
    // alpha is 1 exactly and the products by it (which change nothing) are left out. With
    // OpaqueDest every destination pixel's top byte is 0: its alpha is 1 and its products by
    // it are left out too, and the divide with them. The alpha (sa + 1) - sa is then 1 or
    // 1 - 2^-24 (the sum's rounding error is at most 2^-24 and the difference rounds to even),
    // and 255 * 2^16 divided by it is 255 * 2^16 or 255 * 2^16 + 1 (checked for every opacity
    // and source top byte).
    template <bool OpaqueSource = false, bool OpaqueDest = false>
    ORVELLA_TARGET_AVX2 __m256i operator()(__m256i d, __m256i s) const {
        __m256 sc[3], sa;
        if constexpr (OpaqueSource) {
            for (int i = 0; i < 3; ++i) sc[i] = _mm256_mul_ps(unit_channel(s, i), o);
            sa = o;
        } else {
            const __m256 sa0 = alpha(s);
            for (int i = 0; i < 3; ++i)
                sc[i] = _mm256_mul_ps(_mm256_mul_ps(unit_channel(s, i), sa0), o);
            sa = _mm256_mul_ps(sa0, o);
        }
        __m256 da, ra, q;
        if constexpr (OpaqueDest) {
            da = one;
            ra = _mm256_sub_ps(_mm256_add_ps(sa, one), sa);
            q = _mm256_add_ps(scale, _mm256_and_ps(_mm256_cmp_ps(ra, one, _CMP_NEQ_UQ), one));
        } else {
            da = alpha(d);
            ra = _mm256_sub_ps(_mm256_add_ps(sa, da), _mm256_mul_ps(sa, da));
            const __m256 divisor =
                _mm256_castsi256_ps(_mm256_max_epi32(_mm256_castps_si256(ra), tiny));
            q = _mm256_div_ps(scale, divisor);
        }
        const __m256 keep = _mm256_sub_ps(one, sa);
        __m256i c[3];
        for (int i = 0; i < 3; ++i) {
            const __m256 x = unit_channel(d, i);
            const __m256 dc = OpaqueDest ? x : _mm256_mul_ps(x, da);
            const __m256 rc = _mm256_add_ps(_mm256_mul_ps(dc, keep), sc[i]);
            const __m256i y = _mm256_cvttps_epi32(_mm256_mul_ps(rc, q));
            c[i] = i == 1 ? _mm256_add_epi32(y, half) : y;
        }
        const __m256i t = scaled_byte(_mm256_mul_ps(ra, scale));
        // Red's byte at bits 16-23 and blue's at 0-7, rounded by averages with 0.
        const __m256i rb = _mm256_avg_epu16(_mm256_or_si256(_mm256_and_si256(c[0], high_word), c[2]),
                                            _mm256_setzero_si256());
        // The top byte is 255 less the rounded alpha: turned over as it is masked.
        const __m256i gt =
            _mm256_or_si256(_mm256_shuffle_epi8(c[1], to_green), _mm256_andnot_si256(_mm256_shuffle_epi8(t, to_top), top));
        return _mm256_or_si256(rb, gt);
    }
};

// Normal's floating-point rule over a span, eight pixels a step, each step's eight words read
// before they are written. A step of fully transparent source pixels keeps the destination
// apart from the round trip (a fully transparent destination pixel becomes transparent black),
// and is left unwritten where it has no such pixel; one of fully opaque source pixels is copied
// at full opacity (`replace`) and takes the rule without the source's alpha otherwise; any
// other takes the whole rule, without the destination's alpha where every destination pixel
// is opaque. Two steps that both take the whole rule in the same form run side by side, so
// that one's long chain of operations overlaps the other's. Returns the pixels done.
struct OverSpan8 {
    static ORVELLA_TARGET_AVX2 __m256i load(const unsigned int* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static ORVELLA_TARGET_AVX2 void store(unsigned int* p, __m256i v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }

    __m256i top = _mm256_set1_epi32(int32_t(kTop));
    const OverAlpha8& over;
    bool replace;

    // The kinds of step, by their source pixels (and destination pixels where that matters).
    enum Kind { whole, transparent, opaque, whole_over_opaque, opaque_over_opaque };
    ORVELLA_TARGET_AVX2 Kind kind(__m256i dv, __m256i sv) const {
        if (_mm256_testc_si256(sv, top)) return transparent;
        const bool opaque_dest = _mm256_testz_si256(dv, top);
        if (_mm256_testz_si256(sv, top))
            return opaque_dest && !replace ? opaque_over_opaque : opaque;
        return opaque_dest ? whole_over_opaque : whole;
    }
    // Asks for the cache line `kPrefetchBytes` past p (a hint, which never faults): the
    // composite reads two long streams and writes one back, and is otherwise left waiting for
    // them between its steps.
    static ORVELLA_TARGET_AVX2 void prefetch_ahead(const unsigned int* p) {
        constexpr uintptr_t kPrefetchBytes = 1024;
        _mm_prefetch(reinterpret_cast<const char*>(reinterpret_cast<uintptr_t>(p) + kPrefetchBytes),
                     _MM_HINT_T0);
    }
    ORVELLA_TARGET_AVX2 void step(Kind k, unsigned int* d, __m256i dv, __m256i sv) const {
        switch (k) {
        case transparent: {
            const __m256i gone = _mm256_cmpeq_epi32(_mm256_and_si256(dv, top), top);
            if (_mm256_movemask_ps(_mm256_castsi256_ps(gone)) != 0)
                store(d, _mm256_blendv_epi8(dv, top, gone));
            return;
        }
        case opaque: return store(d, replace ? sv : over.operator()<true>(dv, sv));
        case opaque_over_opaque: return store(d, over.operator()<true, true>(dv, sv));
        case whole_over_opaque: return store(d, over.operator()<false, true>(dv, sv));
        case whole: return store(d, over(dv, sv));
        }
    }
};

ORVELLA_TARGET_AVX2 inline int over_alpha_span_avx2(unsigned int* d, const unsigned int* s,
                                                    int count, const OverAlpha8& over,
                                                    bool replace) {
    const OverSpan8 span{_mm256_set1_epi32(int32_t(kTop)), over, replace};
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        OverSpan8::prefetch_ahead(s + i);
        OverSpan8::prefetch_ahead(d + i);
        const __m256i s0 = OverSpan8::load(s + i), s1 = OverSpan8::load(s + i + 8);
        const __m256i d0 = OverSpan8::load(d + i), d1 = OverSpan8::load(d + i + 8);
        const OverSpan8::Kind k0 = span.kind(d0, s0), k1 = span.kind(d1, s1);
        if (k0 == OverSpan8::whole && k1 == OverSpan8::whole) {
            const __m256i r0 = over(d0, s0), r1 = over(d1, s1);
            OverSpan8::store(d + i, r0);
            OverSpan8::store(d + i + 8, r1);
        } else if (k0 == OverSpan8::whole_over_opaque && k1 == OverSpan8::whole_over_opaque) {
            const __m256i r0 = over.operator()<false, true>(d0, s0);
            const __m256i r1 = over.operator()<false, true>(d1, s1);
            OverSpan8::store(d + i, r0);
            OverSpan8::store(d + i + 8, r1);
        } else {
            span.step(k0, d + i, d0, s0);
            span.step(k1, d + i + 8, d1, s1);
        }
    }
    if (i + 8 <= count) {
        const __m256i sv = OverSpan8::load(s + i), dv = OverSpan8::load(d + i);
        span.step(span.kind(dv, sv), d + i, dv, sv);
        i += 8;
    }
    return i;
}
#endif

// A hint that the cache line a kilobyte past p is wanted soon (the address formed as an integer:
// it may lie beyond the span); never faults.
ORVELLA_INLINE void prefetch_kilobyte_on(const unsigned int* p) {
#if defined(__GNUC__) || defined(__clang__)
    __builtin_prefetch(reinterpret_cast<const void*>(reinterpret_cast<uintptr_t>(p) + 1024));
#else
    (void)p;
#endif
}

#if defined(__SSE2__)
// OverAlpha8 in SSE2 on four pixels, bit for bit: the same floating-point operations in the same
// order (the baseline has no fused multiply-adds), with the same limits left out. SSE2 has no
// byte shuffle, so the channels are taken in place and the powers of two carried instead:
// - Red is masked where it lies (bits 16-23) and green too (bits 8-15); their conversions are
//   the channel times 2^16 and 2^8. Scaling by a power of two rounds the same (nothing here
//   comes near the smallest normal float), so each channel's chain to its rounding may carry
//   its own power of two: 1/255 times 2^-15 makes red's unit value times 2 and blue's times
//   2^-15, 1/255 times 2^-16 green's times 2^-8.
// - Green's scaled_byte, floor(y / 2^8) + 2^7, has the byte at bits 8-15 (floor of floor over
//   2^8 is floor over 2^16): it is masked in place. Red's truncated value is floor(2^17 x) and
//   blue's floor(2 x), for the byte's value x: red's top half (floor(2 x), floor of floor
//   again) and blue (below 2^16) share one word, whose 16-bit averages with 0, (v + 1) / 2
//   truncated, round both at once to red's byte at bits 16-23 and blue's at 0-7.
// - The top bytes are shifted down once, for the step's kind and for the alphas.
// - The top byte is 255 less the rounded alpha: the alpha's byte is turned over as it is
//   masked (andnot), so the word needs no last flip.
// - SSE2's operations overwrite their first operand, so the order is chosen for values to end
//   at their last use rather than be copied first. An alpha, 1 - t/255, is 1 + t * (-1/255):
//   rounding to nearest is symmetric, so that product is the rule's with its sign turned and
//   the sum is the rule's difference. The destination's channels are formed before the
//   result's alpha, which then adds the source's alpha to the destination's (the same sum).
// The divisor's lower limit is a float maximum, which on the non-negative alphas the rule forms
// orders as their bit patterns do (max_nonnegative).
struct OverAlpha4 {
    __m128 inv255_in_place = _mm_set1_ps(kRIPInv255 * 0x1p-16f);
    __m128 inv255_doubled = _mm_set1_ps(kRIPInv255 * 0x1p-15f);
    __m128 one = _mm_set1_ps(1.0f), minus_inv255 = _mm_set1_ps(-kRIPInv255);
    __m128 scale = _mm_set1_ps(255.0f * kByteScale), tiny = _mm_set1_ps(0x1p-100f);
    __m128i low_byte = _mm_set1_epi32(0xFF), half = _mm_set1_epi32(0x8000), green_half = _mm_set1_epi32(0x80);
    __m128i red_mask = _mm_set1_epi32(0x00FF0000), green_mask = _mm_set1_epi32(0x0000FF00);
    __m128i top = _mm_set1_epi32(int32_t(kTop)), high_word = _mm_set1_epi32(int32_t(0xFFFF0000u));
    __m128 o;

    explicit OverAlpha4(float opacity) : o(_mm_set1_ps(opacity)) {}

    // float(channel) * 1/255, channel 0 red (times 2), 1 green (times 2^-8), 2 blue (times 2^-15).
    __m128 unit_channel(__m128i p, int i) const {
        if (i == 2) return _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(p, low_byte)), inv255_doubled);
        if (i == 0) return _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(p, red_mask)), inv255_doubled);
        return _mm_mul_ps(_mm_cvtepi32_ps(_mm_and_si128(p, green_mask)), inv255_in_place);
    }
    // The alpha of pixels whose top bytes are t (shifted down), 1 - t/255 (see above).
    __m128 alpha(__m128i t) const { return _mm_add_ps(_mm_mul_ps(_mm_cvtepi32_ps(t), minus_inv255), one); }

    // The rule on four pixels whose top bytes shifted down are dt and st, with OpaqueSource and
    // OpaqueDest as OverAlpha8's.
    template <bool OpaqueSource = false, bool OpaqueDest = false>
    __m128i operator()(__m128i d, __m128i s, __m128i dt, __m128i st) const {
        __m128 sc[3], sa;
        if constexpr (OpaqueSource) {
            for (int i = 0; i < 3; ++i) sc[i] = _mm_mul_ps(unit_channel(s, i), o);
            sa = o;
        } else {
            const __m128 sa0 = alpha(st);
            for (int i = 0; i < 3; ++i) sc[i] = _mm_mul_ps(_mm_mul_ps(unit_channel(s, i), sa0), o);
            sa = _mm_mul_ps(sa0, o);
        }
        // The destination's channels first: its alpha then ends in the result's.
        __m128 dc[3], ra, q;
        if constexpr (OpaqueDest) {
            for (int i = 0; i < 3; ++i) dc[i] = unit_channel(d, i);
            ra = _mm_sub_ps(_mm_add_ps(sa, one), sa);
            q = _mm_add_ps(scale, _mm_and_ps(_mm_cmpneq_ps(ra, one), one));
        } else {
            const __m128 da = alpha(dt);
            for (int i = 0; i < 3; ++i) dc[i] = _mm_mul_ps(unit_channel(d, i), da);
            ra = _mm_sub_ps(_mm_add_ps(da, sa), _mm_mul_ps(sa, da));
            q = _mm_div_ps(scale, _mm_max_ps(ra, tiny));
        }
        const __m128 keep = _mm_sub_ps(one, sa);
        __m128i c[3];
        for (int i = 0; i < 3; ++i)
            c[i] = _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_mul_ps(dc[i], keep), sc[i]), q));
        const __m128i t = _mm_add_epi32(_mm_cvttps_epi32(_mm_mul_ps(ra, scale)), half);
        const __m128i rb = _mm_avg_epu16(_mm_or_si128(_mm_and_si128(c[0], high_word), c[2]), _mm_setzero_si128());
        const __m128i g = _mm_and_si128(_mm_add_epi32(c[1], green_half), green_mask);
        return _mm_or_si128(_mm_or_si128(rb, g), _mm_andnot_si128(_mm_slli_epi32(t, 8), top));
    }
};

// One half of a step of over_alpha_span_sse2 that is not all partly covered, its four pixels
// of one kind as OverSpan8's steps are: source bits (4 transparent, 4 opaque at bit 8) and
// destination bits (8: two a pixel).
ORVELLA_INLINE void over_alpha_half_sse2(unsigned int* at, const OverAlpha4& over, bool replace, __m128i dv,
                                         __m128i sv, __m128i dt, __m128i st, int sm, int dm) {
    const auto store = [at](__m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v); };
    if ((sm & 0xF) == 0xF) {
        // The round trip: a fully transparent destination pixel becomes transparent black.
        const __m128i gone = _mm_cmpeq_epi32(dt, _mm_set1_epi32(0xFF));
        if (_mm_movemask_epi8(gone) != 0) store(_mm_or_si128(_mm_andnot_si128(gone, dv), _mm_and_si128(gone, over.top)));
        return;
    }
    const bool opaque_dest = (dm & 0xFF) == 0xFF;
    if ((sm & 0xF00) == 0xF00) {
        if (replace) return store(sv);
        return store(opaque_dest ? over.operator()<true, true>(dv, sv, dt, st) : over.operator()<true>(dv, sv, dt, st));
    }
    store(opaque_dest ? over.operator()<false, true>(dv, sv, dt, st) : over(dv, sv, dt, st));
}

// A step of over_alpha_span_sse2 that is not all partly covered, out of line: the compiler
// would otherwise take the channels out for both kinds of step before choosing, and keep
// them on the stack through the common one.
[[gnu::noinline]] inline void over_alpha_mixed_step_sse2(unsigned int* at, const OverAlpha4& over, bool replace,
                                                         __m128i d0, __m128i d1, __m128i s0, __m128i s1,
                                                         int sm, int dm) {
    over_alpha_half_sse2(at, over, replace, d0, s0, _mm_srli_epi32(d0, 24), _mm_srli_epi32(s0, 24), sm, dm);
    over_alpha_half_sse2(at + 4, over, replace, d1, s1, _mm_srli_epi32(d1, 24), _mm_srli_epi32(s1, 24),
                         (sm >> 4) & 0x0F0F, dm >> 8);
}

// over_alpha_span_avx2 in SSE2: eight pixels a step, each half of four of its own kind, as
// OverSpan8's steps are. The kinds of both halves come from the top bytes shifted down (which
// the rule takes too), packed to 16-bit words: one mask of each pixel's source being
// transparent and being opaque, and one of its destination being opaque. A step of all partly
// covered pixels over partly covered ones, all transparent pixels or, at full opacity, all
// opaque ones is taken here; any other out of line. Returns the pixels done.
inline int over_alpha_span_sse2(unsigned int* d, const unsigned int* s, int count, const OverAlpha4& rule,
                                bool replace) {
    OverAlpha4 over = rule;
#if defined(__GNUC__)
    // The factors hidden from the optimiser: seen as constants, each is made again from a
    // broadcast at every use, where it is otherwise read from the copy as an operand.
    __asm__("" : "+x"(over.o), "+x"(over.one), "+x"(over.minus_inv255), "+x"(over.inv255_in_place),
            "+x"(over.inv255_doubled), "+x"(over.scale),
            "+x"(over.tiny));
#endif
    const __m128i clear = _mm_set1_epi16(0xFF), zero = _mm_setzero_si128(), top = over.top;
    const auto load = [](const unsigned int* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
    const auto store = [](unsigned int* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); };
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        if ((i & 15) == 0) {
            // The lines a kilobyte on, as over_alpha_span_avx2 asks for them.
            prefetch_kilobyte_on(s + i);
            prefetch_kilobyte_on(d + i);
        }
        const __m128i s0 = load(s + i), s1 = load(s + i + 4);
        const __m128i d0 = load(d + i), d1 = load(d + i + 4);
        const __m128i st0 = _mm_srli_epi32(s0, 24), st1 = _mm_srli_epi32(s1, 24);
        const __m128i dt0 = _mm_srli_epi32(d0, 24), dt1 = _mm_srli_epi32(d1, 24);
        const __m128i st = _mm_packs_epi32(st0, st1);
        // Bits 0-7: the source pixel is transparent; 8-15: it is opaque.
        const int sm = _mm_movemask_epi8(_mm_packs_epi16(_mm_cmpeq_epi16(st, clear), _mm_cmpeq_epi16(st, zero)));
        // Two bits a pixel: the destination pixel is opaque.
        const int dm = _mm_movemask_epi8(_mm_cmpeq_epi16(_mm_packs_epi32(dt0, dt1), zero));
        if ((sm | dm) == 0) {
            // The common step: every pixel partly covered.
            store(d + i, over(d0, s0, dt0, st0));
            store(d + i + 4, over(d1, s1, dt1, st1));
            continue;
        }
        if (sm == 0x00FF) {
            // All transparent: the round trip makes a fully transparent destination pixel
            // transparent black.
            const __m128i gone0 = _mm_cmpeq_epi32(dt0, _mm_set1_epi32(0xFF));
            const __m128i gone1 = _mm_cmpeq_epi32(dt1, _mm_set1_epi32(0xFF));
            if (_mm_movemask_epi8(_mm_or_si128(gone0, gone1)) != 0) {
                store(d + i, _mm_or_si128(_mm_andnot_si128(gone0, d0), _mm_and_si128(gone0, top)));
                store(d + i + 4, _mm_or_si128(_mm_andnot_si128(gone1, d1), _mm_and_si128(gone1, top)));
            }
            continue;
        }
        if (replace && sm == 0xFF00) {
            // Opaque at full opacity: the source words as they are.
            store(d + i, s0);
            store(d + i + 4, s1);
            continue;
        }
        over_alpha_mixed_step_sse2(d + i, over, replace, d0, d1, s0, s1, sm, dm);
    }
    return i;
}
#endif

#if defined(__SSE2__)
// Whether the family gives its variant's fractions (the weight of mix_weight halved) of eight
// pixels in SSE2 as 16-bit words from their source top bytes (F::mix_fraction_words_sse2<Variant>(s, op),
// the top bytes and op as words), with the source colour as the mix's target.
template <class F, V Variant> constexpr bool has_sse2_fraction_words() {
    return requires(__m128i v) { F::template mix_fraction_words_sse2<Variant>(v, v); };
}

// A plain mix over a span in SSE2, eight pixels a step: a step of fully transparent source
// pixels is skipped and one of fully opaque ones copied where the family allows it, as
// combine_loop does a whole block, so that runs too short or too misaligned to fill a block
// take them too; any other step mixes towards the source colour with the fractions in 16-bit
// lanes (mix8_sse2), the top byte's fraction 0 keeping the destination's. Returns the pixels
// done.
template <class F, V Variant>
ORVELLA_INLINE int plain_mix_span_sse2(unsigned int* dst, const unsigned int* src, int count, uint32_t op) {
    namespace simd_mix = Utility::simd_mix;
    constexpr bool skip = transparent_keeps<F>() && source_masked<Variant>();
    constexpr bool copy = opaque_copies<F, Variant>();
    const __m128i opv = _mm_set1_epi16(short(op)), top = _mm_set1_epi32(int(kTop)), zero = _mm_setzero_si128();
    const __m128i clear = _mm_set1_epi16(0xFF);
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i* const at = reinterpret_cast<__m128i*>(dst + i);
        const __m128i s0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        const __m128i s1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4));
        const __m128i st = simd_mix::top_words_sse2(s0, s1);
        if (skip && _mm_movemask_epi8(_mm_cmpeq_epi16(st, clear)) == 0xFFFF) continue;
        __m128i d0 = _mm_loadu_si128(at), d1 = _mm_loadu_si128(at + 1);
        if (copy && _mm_movemask_epi8(_mm_cmpeq_epi16(st, zero)) == 0xFFFF) {
            // The destination's top byte with the source's colour.
            _mm_storeu_si128(at, _mm_or_si128(_mm_and_si128(d0, top), _mm_andnot_si128(top, s0)));
            _mm_storeu_si128(at + 1, _mm_or_si128(_mm_and_si128(d1, top), _mm_andnot_si128(top, s1)));
            continue;
        }
        simd_mix::mix8_sse2<simd_mix::MixRounding::down, true>(
            d0, d1, s0, s1, F::template mix_fraction_words_sse2<Variant>(st, opv), zero);
        _mm_storeu_si128(at, d0);
        _mm_storeu_si128(at + 1, d1);
    }
    return i;
}
#endif

#if ORVELLA_HAVE_AVX2_FORM
// Whether the family gives its variant's weight and target on eight pixels in AVX2, as
// has_sse2_weight on four.
template <class F, V Variant> constexpr bool has_avx2_weight() {
    return requires(__m256i v) {
        F::template mix_weight_avx2<Variant>(v, v, v);
        F::mix_target_avx2(v, v);
    };
}

// plain_mix_span_sse2 in AVX2, eight pixels a step.
template <class F, V Variant>
ORVELLA_TARGET_AVX2 inline int plain_mix_span_avx2(unsigned int* dst, const unsigned int* src, int count,
                                                   uint32_t op) {
    constexpr bool skip = transparent_keeps<F>() && source_masked<Variant>();
    constexpr bool copy = opaque_copies<F, Variant>();
    const __m256i opv = _mm256_set1_epi32(int(op)), top = _mm256_set1_epi32(int(kTop));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* const at = reinterpret_cast<__m256i*>(dst + i);
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (skip && _mm256_testc_si256(sv, top)) continue;
        const __m256i dv = _mm256_loadu_si256(at), dt = _mm256_and_si256(dv, top);
        if (copy && _mm256_testz_si256(sv, top)) {
            _mm256_storeu_si256(at, _mm256_or_si256(dt, sv));
            continue;
        }
        const __m256i t = _mm256_srli_epi32(F::template mix_weight_avx2<Variant>(dv, sv, opv), 1);
        const __m256i mixed =
            Utility::simd_mix::mix8<Utility::simd_mix::MixRounding::down>(dv, F::mix_target_avx2(dv, sv), t);
        _mm256_storeu_si256(at, _mm256_or_si256(dt, mixed));
    }
    return i;
}
#endif

// The span loop every instruction-set form runs. The vector forms take the span in blocks:
// a block of fully transparent source pixels is skipped where the family allows it, one of
// fully opaque source pixels copied where the family copies; any other block runs the
// per-pixel rule, which the compiler vectorises. The scalar form runs the rule pixel by pixel.
template <class F, V Variant, Utility::simd::Level L>
ORVELLA_INLINE void combine_loop(unsigned int* dst, const unsigned int* src, int count,
                                 unsigned short op) {
    constexpr bool Scalar = L == Utility::simd::Level::scalar;
    const float o = float(op) * (1.0f / 65536.0f);
    int i = 0;
    if constexpr (!Scalar) {
        constexpr bool skip = transparent_keeps<F>() && source_masked<Variant>();
        constexpr bool copy = opaque_copies<F, Variant>();
        constexpr bool replace_at_full =
            Variant == V::mask_flat_alpha && opaque_replaces_at_full<F>();
        const bool replace = replace_at_full && op == 0xFFFF;
#if ORVELLA_HAVE_AVX2_FORM
        if constexpr (L == Utility::simd::Level::avx2 && Variant == V::mask_flat_alpha && over_rule<F>())
            i = over_alpha_span_avx2(dst, src, count, OverAlpha8(o), replace);
#endif
#if defined(__SSE2__)
        if constexpr (L == Utility::simd::Level::sse2 && Variant == V::mask_flat_alpha && over_rule<F>())
            i = over_alpha_span_sse2(dst, src, count, OverAlpha4(o), replace);
        if constexpr (L == Utility::simd::Level::sse2 && has_sse2_fraction_words<F, Variant>())
            i = plain_mix_span_sse2<F, Variant>(dst, src, count, op);
#endif
#if ORVELLA_HAVE_AVX2_FORM
        if constexpr (L == Utility::simd::Level::avx2 && has_avx2_weight<F, Variant>())
            i = plain_mix_span_avx2<F, Variant>(dst, src, count, op);
#endif
        for (; i + kSpanBlock <= count; i += kSpanBlock) {
            const unsigned int* s = src + i;
            unsigned int* d = dst + i;
            // A block is one cache line of each: the lines a kilobyte on are asked for now, as
            // over_alpha_span_avx2 asks for them (the spans wait for memory otherwise).
            prefetch_kilobyte_on(s);
            prefetch_kilobyte_on(d);
            if constexpr (skip || copy || replace_at_full) {
                uint32_t all = 0xFFFFFFFFu, any = 0;
                ORVELLA_VECTOR_AND_OR(all, any)
                for (int k = 0; k < kSpanBlock; ++k) {
                    all &= s[k];
                    any |= s[k];
                }
                if (skip && (all & kTop) == kTop) {
                    if constexpr (Variant == V::mask_flat_alpha) {
                        // The round trip: a fully transparent destination pixel becomes
                        // transparent black.
                        rewrite_block(d, s, [](uint32_t dk, uint32_t) {
                            return select_word((dk & kTop) == kTop, kTop, dk);
                        });
                    }
                    continue;
                }
                if (copy && (any & kTop) == 0) {
                    rewrite_block(d, s, [](uint32_t dk, uint32_t sk) {
                        return (dk & kTop) | (sk & kColor);
                    });
                    continue;
                }
                if (replace && (any & kTop) == 0) {
                    std::memmove(d, s, kSpanBlock * sizeof(*d));
                    continue;
                }
            }
#if ORVELLA_HAVE_AVX2_FORM
            if constexpr (L == Utility::simd::Level::avx2 && plain_mix<F, Variant>()) {
                plain_mix_block_avx2<F, Variant>(d, s, op);
                continue;
            }
#endif
#if defined(__SSE2__)
            if constexpr (L == Utility::simd::Level::sse2 && plain_mix<F, Variant>()) {
                plain_mix_block_sse2<F, Variant>(d, s, op);
                continue;
            }
#endif
            rewrite_block(d, s, [op, o](uint32_t dk, uint32_t sk) {
                combine_pixel<F, Variant>(dk, sk, op, o);
                return dk;
            });
        }
        // The last part block runs as one whole block on copies (the lanes beyond the span
        // taken and dropped): a display span of a reduced tile is often a few blocks and a
        // part, and the part one pixel at a time cost as much as the blocks.
        if (i < count) {
            const int rest = count - i;
            // Copied by masked loops, not by calls: the copies are a few words.
            uint32_t d[kSpanBlock] = {}, s[kSpanBlock] = {};
            for (int k = 0; k < kSpanBlock; ++k)
                if (k < rest) {
                    d[k] = dst[i + k];
                    s[k] = src[i + k];
                }
#if ORVELLA_HAVE_AVX2_FORM
            if constexpr (L == Utility::simd::Level::avx2 && plain_mix<F, Variant>())
                plain_mix_block_avx2<F, Variant>(d, s, op);
            else
#endif
#if defined(__SSE2__)
            if constexpr (L == Utility::simd::Level::sse2 && plain_mix<F, Variant>())
                plain_mix_block_sse2<F, Variant>(d, s, op);
            else
#endif
                rewrite_block(d, s, [op, o](uint32_t dk, uint32_t sk) {
                    combine_pixel<F, Variant>(dk, sk, op, o);
                    return dk;
                });
            for (int k = 0; k < kSpanBlock; ++k)
                if (k < rest) dst[i + k] = d[k];
            i = count;
        }
    }
    for (; i < count; ++i) {
        if constexpr (Scalar) ORVELLA_SCALAR_STEP(i);
        combine_pixel<F, Variant>(dst[i], src[i], op, o);
    }
}

template <class F, V Variant>
ORVELLA_FORM void combine_kernel_scalar(unsigned int* dst, const unsigned int* src, int count,
                           unsigned short op) {
    combine_loop<F, Variant, Utility::simd::Level::scalar>(dst, src, count, op);
}

template <class F, V Variant>
ORVELLA_FORM void combine_kernel_sse2(unsigned int* dst, const unsigned int* src, int count,
                         unsigned short op) {
    combine_loop<F, Variant, Utility::simd::Level::sse2>(dst, src, count, op);
}

#if ORVELLA_HAVE_AVX2_FORM
// Whether the family gives its channel rule on 16-bit lanes: F::channel_words(d, s), 32
// channel values of each (see combine_channel_words.h), equal to F::channel on each.
template <class F> constexpr bool has_channel_words() {
    return requires(__m512i d, __m512i s) { F::channel_words(d, s); };
}

// Whether the family's variant takes the hand-written 512-bit form: a plain mix, or the mix
// towards a channel rule the family gives on 16-bit lanes.
template <class F, V Variant> constexpr bool hand_avx512_form() {
    if constexpr (Variant == V::mask_flat_alpha)
        return false;
    else if constexpr (plain_mix<F, Variant>())
        return true;
    else
        return std::is_base_of_v<ChannelFamily<F>, F> && has_channel_words<F>();
}

// Whether a family not of one rule per channel has integer variants of integer arithmetic in
// plain C++ with no state, which the compiler may vectorise for 512-bit vectors too
// (F::kWideIntegerForm).
template <class F> constexpr bool wide_integer_form() {
    if constexpr (requires { F::kWideIntegerForm; })
        return F::kWideIntegerForm;
    else
        return false;
}

// Whether the family's variant takes a 512-bit form at all: the hand-written one, or the
// integer variants of the other families of one rule per channel and of those that ask for it,
// whose rules and mix are integer arithmetic in plain C++ that the compiler vectorises a block
// (sixteen pixels) at a time. Not a floating-point variant: the form's target includes FMA,
// which could fuse its multiplies and adds and change bits.
template <class F, V Variant> constexpr bool avx512_form() {
    return hand_avx512_form<F, Variant>() ||
           (Variant != V::mask_flat_alpha &&
            (std::is_base_of_v<ChannelFamily<F>, F> || wide_integer_form<F>()));
}

// The bits of a vector register as lanes, and back.
ORVELLA_TARGET_AVX512 inline Lanes16 as_lanes(__m512i v) {
    return __builtin_bit_cast(Lanes16, v);
}
ORVELLA_TARGET_AVX512 inline __m512i as_vector(Lanes16 v) {
    return __builtin_bit_cast(__m512i, v);
}

// Sixteen pixels of a plain mix: the weights formed lane by lane by the family's own rule,
// then the mix of mix_colors (mix16).
template <class F, V Variant>
ORVELLA_TARGET_AVX512 inline __m512i plain_mix16(__m512i dv, __m512i sv, uint32_t op) {
    const Lanes16 d = as_lanes(dv), s = as_lanes(sv);
    const Lanes16 opacity = Lanes16{} + op;
    Lanes16 w{}, x{};
    F::template mix_weight<Variant>(w, d, s, opacity);
    F::mix_target(x, d, s);
    return _mm512_or_si512(_mm512_and_si512(dv, _mm512_set1_epi32(int32_t(kTop))),
                           Utility::simd_mix::mix16<Utility::simd_mix::MixRounding::down>(
                               dv, as_vector(x), as_vector(w >> 1)));
}

// Sixteen pixels of a family of one rule per channel (MixFamily::pixel): the rule on the
// channels as 16-bit words (the top bytes' words too, whose results are dropped), and the
// weight mix on the same words.
template <class F, V Variant>
ORVELLA_TARGET_AVX512 inline __m512i channel_mix16(__m512i dv, __m512i sv, uint32_t op) {
    namespace simd_mix = Utility::simd_mix;
    const Lanes16 st = as_lanes(sv) >> 24, dt = as_lanes(dv) >> 24;
    const Lanes16 opacity = Lanes16{} + op;
    Lanes16 w{};
    scaled_weight_of<Variant>(w, st, dt, opacity);
    const simd_mix::Words16 d = simd_mix::unpack_words16(dv), s = simd_mix::unpack_words16(sv);
    const simd_mix::Words16 x = {F::channel_words(d.lo, s.lo), F::channel_words(d.hi, s.hi)};
    const simd_mix::Words16 t = simd_mix::spread_fraction16(as_vector(w >> 1));
    const __m512i mixed =
        simd_mix::pack_words16(simd_mix::mix_words16<simd_mix::MixRounding::down>(d, x, t));
    return _mm512_or_si512(_mm512_and_si512(dv, _mm512_set1_epi32(int32_t(kTop))), mixed);
}

template <class F, V Variant>
ORVELLA_TARGET_AVX512 inline __m512i hand_block16(__m512i dv, __m512i sv, uint32_t op) {
    if constexpr (plain_mix<F, Variant>())
        return plain_mix16<F, Variant>(dv, sv, op);
    else
        return channel_mix16<F, Variant>(dv, sv, op);
}

// The hand-written 512-bit span: sixteen pixels a step, every word of a step read before any
// is written. A step of fully transparent source pixels is skipped and one of fully opaque
// ones copied where the family allows it, as combine_loop does; the last part step runs on
// masked loads and stores.
template <class F, V Variant>
ORVELLA_TARGET_AVX512 inline void hand_span_avx512(unsigned int* dst, const unsigned int* src,
                                                   int count, unsigned short op) {
    constexpr bool skip = transparent_keeps<F>() && source_masked<Variant>();
    constexpr bool copy = opaque_copies<F, Variant>();
    const __m512i top = _mm512_set1_epi32(int32_t(kTop));
    int i = 0;
    for (; i + 16 <= count; i += 16) {
        prefetch_kilobyte_on(src + i);
        prefetch_kilobyte_on(dst + i);
        const __m512i sv = _mm512_loadu_si512(src + i);
        if (skip && _mm512_cmpeq_epi32_mask(_mm512_and_si512(sv, top), top) == 0xFFFF) continue;
        const __m512i dv = _mm512_loadu_si512(dst + i);
        if (copy && _mm512_test_epi32_mask(sv, top) == 0) {
            // The destination's top byte with the source's colour.
            _mm512_storeu_si512(dst + i, _mm512_ternarylogic_epi32(top, dv, sv, 0xCA));
            continue;
        }
        _mm512_storeu_si512(dst + i, hand_block16<F, Variant>(dv, sv, op));
    }
    if (i < count) {
        const __mmask16 rest = __mmask16((1u << (count - i)) - 1u);
        const __m512i sv = _mm512_maskz_loadu_epi32(rest, src + i);
        const __m512i dv = _mm512_maskz_loadu_epi32(rest, dst + i);
        _mm512_mask_storeu_epi32(dst + i, rest, hand_block16<F, Variant>(dv, sv, op));
    }
}

// The 512-bit form: the hand-written span where the family has one, else the AVX2 form's loop
// compiled for 512-bit vectors (the same integer operations, so the same bits).
template <class F, V Variant>
ORVELLA_TARGET_AVX512_WIDE ORVELLA_FORM void combine_kernel_avx512(unsigned int* dst,
                                                              const unsigned int* src, int count,
                                                              unsigned short op) {
    if constexpr (hand_avx512_form<F, Variant>())
        hand_span_avx512<F, Variant>(dst, src, count, op);
    else
        combine_loop<F, Variant, Utility::simd::Level::avx2>(dst, src, count, op);
}

template <class F, V Variant>
ORVELLA_TARGET_AVX2 ORVELLA_FORM void combine_kernel_avx2(unsigned int* dst, const unsigned int* src,
                                             int count, unsigned short op) {
    combine_loop<F, Variant, Utility::simd::Level::avx2>(dst, src, count, op);
}
#endif

// The pure span of a family and variant with the opacity given, in the instruction-set form
// chosen at run time. A family may take over the whole span with a member template
// span<Variant> (one form only).
template <class F, V Variant>
void combine_kernel(unsigned int* dst, const unsigned int* src, int count, unsigned short op) {
    if constexpr (requires { F::template span<Variant>(dst, src, count, op); }) {
        F::template span<Variant>(dst, src, count, op);
    } else {
        switch (Utility::simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
        case Utility::simd::Level::avx2:
            if constexpr (avx512_form<F, Variant>())
                if (Utility::simd::avx512_active())
                    return combine_kernel_avx512<F, Variant>(dst, src, count, op);
            return combine_kernel_avx2<F, Variant>(dst, src, count, op);
#endif
        case Utility::simd::Level::scalar:
            return combine_kernel_scalar<F, Variant>(dst, src, count, op);
        default:
            return combine_kernel_sse2<F, Variant>(dst, src, count, op);
        }
    }
}

// The span procedure: reads the calling thread's opacity once (unless the family never uses
// it) and runs the kernel.
template <class F, V Variant> void combine_proc(unsigned int* dst, unsigned int* src, short count) {
    if (count <= 0) return;
    unsigned short op = F::kReadsOpacity ? RIPFloatCombine::GetFloatCombineOpacity() : 0;
    combine_kernel<F, Variant>(dst, src, count, op);
}

// Procedures and kernels of one family, in the order of CombineVariant.
struct CombineFamilyTable {
    RIPCombineProc procs[kCombineVariantCount];
    RIPCombineKernel kernels[kCombineVariantCount];
};

// --- Dissolve position of a thread slot. ---

// Own cache line per slot: spans on several threads advance their positions at once.
struct alignas(64) DissolveSeed {
    int x = 1, y = 1;
};
// The calling thread's position; null before InitializeFloatCombine.
DissolveSeed* calling_thread_dissolve_seed();

} // namespace combine

#define RIP_FC_DEFINE_PROC(Family, family, variant)                                                \
    void RIP_fc_##family##_##variant(unsigned int* dst, unsigned int* src, short count) {          \
        combine::combine_proc<Family, CombineVariant::variant>(dst, src, count);                   \
    }

#define RIP_FC_KERNEL(Family, variant) &combine::combine_kernel<Family, CombineVariant::variant>

// Defines the ten procedures RIP_fc_<family>_<variant> of a family and its table
// RIP::combine::combine_family_<family>.
#define RIP_FC_DEFINE_FAMILY(family, Family)                                                       \
    RIP_FC_DEFINE_PROC(Family, family, mask_flat)                                                  \
    RIP_FC_DEFINE_PROC(Family, family, mask_flat_alpha)                                            \
    RIP_FC_DEFINE_PROC(Family, family, mask_norm)                                                  \
    RIP_FC_DEFINE_PROC(Family, family, mask_inv)                                                   \
    RIP_FC_DEFINE_PROC(Family, family, invmask_flat)                                               \
    RIP_FC_DEFINE_PROC(Family, family, invmask_norm)                                               \
    RIP_FC_DEFINE_PROC(Family, family, invmask_inv)                                                \
    RIP_FC_DEFINE_PROC(Family, family, unmask_flat)                                                \
    RIP_FC_DEFINE_PROC(Family, family, unmask_norm)                                                \
    RIP_FC_DEFINE_PROC(Family, family, unmask_inv)                                                 \
    namespace combine {                                                                            \
    extern const CombineFamilyTable combine_family_##family = {                                    \
        {RIP_fc_##family##_mask_flat, RIP_fc_##family##_mask_flat_alpha,                           \
         RIP_fc_##family##_mask_norm, RIP_fc_##family##_mask_inv, RIP_fc_##family##_invmask_flat,  \
         RIP_fc_##family##_invmask_norm, RIP_fc_##family##_invmask_inv,                            \
         RIP_fc_##family##_unmask_flat, RIP_fc_##family##_unmask_norm,                             \
         RIP_fc_##family##_unmask_inv},                                                            \
        {RIP_FC_KERNEL(Family, mask_flat), RIP_FC_KERNEL(Family, mask_flat_alpha),                 \
         RIP_FC_KERNEL(Family, mask_norm), RIP_FC_KERNEL(Family, mask_inv),                        \
         RIP_FC_KERNEL(Family, invmask_flat), RIP_FC_KERNEL(Family, invmask_norm),                 \
         RIP_FC_KERNEL(Family, invmask_inv), RIP_FC_KERNEL(Family, unmask_flat),                   \
         RIP_FC_KERNEL(Family, unmask_norm), RIP_FC_KERNEL(Family, unmask_inv)}};                  \
    }

// The family tables, one per CombineFamily.
namespace combine {
#define RIP_FC_DECLARE_TABLE(family) extern const CombineFamilyTable combine_family_##family;
RIP_FC_DECLARE_TABLE(opacity)
RIP_FC_DECLARE_TABLE(max)
RIP_FC_DECLARE_TABLE(dissolve)
RIP_FC_DECLARE_TABLE(darken)
RIP_FC_DECLARE_TABLE(lighten)
RIP_FC_DECLARE_TABLE(hue)
RIP_FC_DECLARE_TABLE(saturation)
RIP_FC_DECLARE_TABLE(color)
RIP_FC_DECLARE_TABLE(luminosity)
RIP_FC_DECLARE_TABLE(colorize)
RIP_FC_DECLARE_TABLE(psc)
RIP_FC_DECLARE_TABLE(dye)
RIP_FC_DECLARE_TABLE(rev)
RIP_FC_DECLARE_TABLE(mul)
RIP_FC_DECLARE_TABLE(zb)
RIP_FC_DECLARE_TABLE(screen)
RIP_FC_DECLARE_TABLE(overlay)
RIP_FC_DECLARE_TABLE(soft_light)
RIP_FC_DECLARE_TABLE(hard_light)
RIP_FC_DECLARE_TABLE(difference)
RIP_FC_DECLARE_TABLE(gelcover)
#undef RIP_FC_DECLARE_TABLE
} // namespace combine

} // namespace Zantiq::Orvella::RIP
