// Per-pixel rules of the eighteen composite methods and the one-switch dispatcher that runs a
// method's own loop over a row; shared by the scan and flat-colour kernels.
#pragma once

#include <cstring>
#include <type_traits>

#include "utility/blend_formulas.h"
#include "utility/color_mix.h"
#include "utility/composite.h"
#include "utility/hls.h"
#include "utility/random.h"
#include "utility/simd_forms.h"
#include "utility/simd_mix.h"

namespace Zantiq::Orvella::Utility::composite_detail {

// Pixels per block of the vector forms' row loop.
constexpr int kRowBlock = 16;

// --- Blend pixels: each returns false where the method leaves the pixel alone. ---

// Builds P channel by channel from F(d, s); P carries S's mask byte.
template <class F> struct ChannelBlend {
    static bool blend(CPixel d, CPixel s, CPixel& p) {
        uint32_t out = s.value & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            int cd = int((d.value >> shift) & 0xFF), cs = int((s.value >> shift) & 0xFF);
            out |= uint32_t(F::channel(cd, cs)) << shift;
        }
        p = out;
        return true;
    }
};

// The channel formulas shared with the layer composite methods (utility/blend_formulas.h);
// multiply here scales its product by a shift of 8.
using blend_formula::div255;

struct Multiply {
    static int channel(int d, int s) {
        return blend_formula::multiply<blend_formula::ProductRounding::shift_by_256>(d, s);
    }
};
struct Screen {
    static int channel(int d, int s) { return blend_formula::screen(d, s); }
};
struct Overlay {
    static int channel(int d, int s) { return blend_formula::overlay(d, s); }
};
struct SoftLight {
    static int channel(int d, int s) { return blend_formula::soft_light(d, s); }
};
struct HardLight {
    static int channel(int d, int s) { return blend_formula::hard_light(d, s); }
};
struct Darken {
    static int channel(int d, int s) { return blend_formula::darken(d, s); }
};
struct Lighten {
    static int channel(int d, int s) { return blend_formula::lighten(d, s); }
};
struct Source {
    static int channel(int, int s) { return s; }
};

// Hue and saturation of S on the lightness of D (floating-point HLS); D's mask byte.
struct ReplaceChroma {
    static bool blend(CPixel d, CPixel s, CPixel& p) {
        uint32_t hd = RGBToHSV(d), hs = RGBToHSV(s);
        p = hsv2rgb(CPixel((hs & 0xFFFF0000u) | (hd & 0x0000FFFFu)));
        return true;
    }
};

// D's HLS word with its hue replaced by the lightness of S; D's mask byte.
struct Pseudocolor {
    static bool blend(CPixel d, CPixel s, CPixel& p) {
        uint32_t hd = RGBToHSV(d), hs = RGBToHSV(s);
        p = hsv2rgb(CPixel((((hs >> 8) & 0xFF) << 24) | (hd & 0x00FFFFFFu)));
        return true;
    }
};

// The complement of the whole destination word, mask byte included; S is not read.
struct ReverseOut {
    static bool blend(CPixel d, CPixel, CPixel& p) {
        p = blend_formula::reverse_out_word(d.value);
        return true;
    }
};

// S where it is brighter (blend_formula::zbuffer_depth) than D; equal brightness keeps D.
struct ZBuffer {
    static bool blend(CPixel d, CPixel s, CPixel& p) {
        int bs = blend_formula::zbuffer_depth(int(s.red()), int(s.green()), int(s.blue()));
        int bd = blend_formula::zbuffer_depth(int(d.red()), int(d.green()), int(d.blue()));
        p = s;
        return bs > bd;
    }
};

// HSB methods: hue, saturation and brightness words recombined (blend_formula::hsb_recombine); the
// low byte of D's word (its mask byte) goes back into P's mask byte.
template <uint32_t SourceBytes> inline CPixel hsb_method(uint32_t hd, uint32_t hs) {
    return hsb2rgb(CPixel(blend_formula::hsb_recombine<SourceBytes>(hd, hs) | (hd & 0xFFu)));
}
struct Hue {
    static bool blend(CPixel d, CPixel s, CPixel& p) {
        p = hsb_method<blend_formula::kHueBytes>(rgb2hsb(d), rgb2hsb(s));
        return true;
    }
};
struct Saturation {
    static bool blend(CPixel d, CPixel s, CPixel& p) {
        uint32_t hs = rgb2hsb(s);
        p = hsb_method<blend_formula::kSaturationBytes>(rgb2hsb(d), hs);
        return (hs & blend_formula::kHsbSaturation) != 0; // a grey source leaves D alone
    }
};
struct Color {
    static bool blend(CPixel d, CPixel s, CPixel& p) {
        p = hsb_method<blend_formula::kColorBytes>(rgb2hsb(d), rgb2hsb(s));
        return true;
    }
};
struct Luminosity {
    static bool blend(CPixel d, CPixel s, CPixel& p) {
        p = hsb_method<blend_formula::kLuminosityBytes>(rgb2hsb(d), rgb2hsb(s));
        return true;
    }
};

// --- Pixel rules: what happens to D given S and the weight w. ---

// D := mix(D, P, w). With ColorMask, P takes S's mask byte whatever the method (the
// flat-colour kernels lay the colour word's mask byte in every method).
template <class Blend, bool ColorMask> struct MixRule {
    // A weight of 0 leaves D as it is.
    static constexpr bool kZeroKeeps = true;
    static constexpr bool kFullCopies = false;
    // Every outcome is formed and one selected (as mix would choose), so that the row loop
    // vectorises where the blend does.
    static void apply(CPixel& d, CPixel s, int w) {
        CPixel p;
        bool changes = Blend::blend(d, s, p);
        if (ColorMask) p = (p.value & 0x00FFFFFFu) | (s.value & 0xFF000000u);
        int limited = w < 0 ? 0 : w > 0x10000 ? 0x10000 : w;
        CPixel mixed = mix_by_fraction(d, p, limited >> 1);
        CPixel out = w >= 0x10000 ? p : mixed;
        // At w <= 0 mix returns D itself. A bit-mask choice, so that the compiler cannot move
        // the blend under a branch.
        uint32_t keep = 0u - uint32_t(!changes || w <= 0);
        d = (d.value & keep) | (out.value & ~keep);
    }
};

// Channel methods (normal included) without branches, so that the row loop vectorises:
// the weight is limited to 0-0x10000 and the mix rule then gives D at w <= 0 and P (with S's
// mask byte) at w >= 0x10000, exactly as mix does.
template <class F, bool ColorMask> struct MixRule<ChannelBlend<F>, ColorMask> {
    static constexpr bool kZeroKeeps = true;
    // The normal method at a weight of 0x10000 or more gives S whole.
    static constexpr bool kFullCopies = std::is_same_v<F, Source>;
    static void apply(CPixel& d, CPixel s, int w) {
        int limited = w < 0 ? 0 : w > 0x10000 ? 0x10000 : w;
        int t = limited >> 1;
        uint32_t out = (w >= 0x10000 ? s.value : d.value) & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            int cd = int((d.value >> shift) & 0xFF), cs = int((s.value >> shift) & 0xFF);
            int p = F::channel(cd, cs);
            out |= uint32_t(cd + (((p - cd) * t + 0x4000) >> 15)) << shift;
        }
        d = out;
    }

    // The same rule in three parts, for the hand-written vector mix: the colour P that D moves
    // towards, the fraction of the way (t above, with 32768 taken as 32767: for a channel
    // difference of at most 255 both give P exactly) and the top byte.
    static uint32_t target(CPixel d, CPixel s) {
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            int cd = int((d.value >> shift) & 0xFF), cs = int((s.value >> shift) & 0xFF);
            out |= uint32_t(F::channel(cd, cs)) << shift;
        }
        return out;
    }
    static uint32_t fraction(int w) {
        int limited = w > 0 ? w : 0;
        limited = limited < 0xFFFE ? limited : 0xFFFE;
        return uint32_t(limited >> 1);
    }
    // (By bit masks: a choice between the two loaded words would be left as a branch.)
    static uint32_t top(CPixel d, CPixel s, int w) {
        const uint32_t take = 0u - uint32_t(w >= 0x10000);
        return ((s.value & take) | (d.value & ~take)) & 0xFF000000u;
    }
};

// Whether the rule is a channel method's mix, which the SSE2 and AVX2 forms run by
// hand-written vector code (simd_mix.h) with the same results.
template <class Rule> constexpr bool channel_mix() {
    return requires(CPixel d, CPixel s, int w) {
        Rule::target(d, s);
        Rule::fraction(w);
        Rule::top(d, s, w);
    };
}

#if defined(__SSE2__)
// channel_block_avx2 in SSE2: the same tests of the block's weights, then the mix four pixels
// per step.
template <class Rule, class Cover> ORVELLA_INLINE void channel_block_sse2(CPixel* dst, const Cover& cover_in, int at) {
    const Cover cover = cover_in;
    alignas(16) int w[kRowBlock];
    ORVELLA_VECTOR_LOOP
    for (int k = 0; k < kRowBlock; ++k)
        w[k] = cover.weight(at + k);
    const __m128i* const wv = reinterpret_cast<const __m128i*>(w);
    const __m128i w0 = _mm_load_si128(wv), w1 = _mm_load_si128(wv + 1), w2 = _mm_load_si128(wv + 2),
                  w3 = _mm_load_si128(wv + 3);
    if constexpr (Rule::kZeroKeeps) {
        const __m128i ored = _mm_or_si128(_mm_or_si128(w0, w1), _mm_or_si128(w2, w3));
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(ored, _mm_setzero_si128())) == 0xFFFF) return;
    }
    if constexpr (Rule::kFullCopies) {
        const __m128i below = _mm_set1_epi32(0xFFFF);
        const __m128i full = _mm_and_si128(_mm_and_si128(_mm_cmpgt_epi32(w0, below), _mm_cmpgt_epi32(w1, below)),
                                           _mm_and_si128(_mm_cmpgt_epi32(w2, below), _mm_cmpgt_epi32(w3, below)));
        if (_mm_movemask_epi8(full) == 0xFFFF) {
            alignas(16) uint32_t whole[kRowBlock];
            ORVELLA_VECTOR_LOOP
            for (int k = 0; k < kRowBlock; ++k)
                whole[k] = cover.source(at + k).value;
            std::memcpy(dst + at, whole, sizeof(whole));
            return;
        }
    }
    for (int k = 0; k < kRowBlock; k += 8) {
        alignas(16) uint32_t t[8], x[8], top[8];
        ORVELLA_VECTOR_LOOP
        for (int j = 0; j < 8; ++j) {
            const uint32_t s = cover.source(at + k + j).value, d = dst[at + k + j].value;
            t[j] = Rule::fraction(w[k + j]);
            x[j] = Rule::target(d, s);
            top[j] = Rule::top(d, s, w[k + j]);
        }
        for (int h = 0; h < 8; h += 4) {
            __m128i* const out = reinterpret_cast<__m128i*>(dst + at + k + h);
            const __m128i mixed = simd_mix::mix4<simd_mix::MixRounding::half>(
                _mm_loadu_si128(out), _mm_load_si128(reinterpret_cast<const __m128i*>(x + h)),
                _mm_load_si128(reinterpret_cast<const __m128i*>(t + h)));
            _mm_storeu_si128(out, _mm_or_si128(mixed, _mm_load_si128(reinterpret_cast<const __m128i*>(top + h))));
        }
    }
}
#endif

#if ORVELLA_HAVE_AVX2_FORM

// A whole block of a channel method in the AVX2 form: the weights, their fold by vector tests,
// the skip of a block of zero weights and the copy of one of full weights where the rule
// allows them (as row_loop does), else the mix eight pixels per step.
template <class Rule, class Cover>
ORVELLA_TARGET_AVX2 void channel_block_avx2(CPixel* dst, const Cover& cover_in, int at) {
    // A copy of its own, which no store below can reach: the compiler then keeps its fields
    // in registers and vectorises the loops.
    const Cover cover = cover_in;
    alignas(32) int w[kRowBlock];
    ORVELLA_VECTOR_LOOP
    for (int k = 0; k < kRowBlock; ++k)
        w[k] = cover.weight(at + k);
    const __m256i w0 = _mm256_load_si256(reinterpret_cast<const __m256i*>(w));
    const __m256i w1 = _mm256_load_si256(reinterpret_cast<const __m256i*>(w + 8));
    if constexpr (Rule::kZeroKeeps) {
        const __m256i ored = _mm256_or_si256(w0, w1);
        if (_mm256_testz_si256(ored, ored)) return;
    }
    if constexpr (Rule::kFullCopies) {
        const __m256i below = _mm256_set1_epi32(0xFFFF);
        const __m256i full = _mm256_and_si256(_mm256_cmpgt_epi32(w0, below),
                                              _mm256_cmpgt_epi32(w1, below));
        if (_mm256_testc_si256(full, _mm256_set1_epi32(-1))) {
            alignas(32) uint32_t whole[kRowBlock];
            ORVELLA_VECTOR_LOOP
            for (int k = 0; k < kRowBlock; ++k)
                whole[k] = cover.source(at + k).value;
            std::memcpy(dst + at, whole, sizeof(whole));
            return;
        }
    }
    for (int k = 0; k < kRowBlock; k += 8) {
        alignas(32) uint32_t t[8], x[8], top[8];
        ORVELLA_VECTOR_LOOP
        for (int j = 0; j < 8; ++j) {
            // Words rather than pixels: the vectoriser stops at a copy of a whole pixel.
            const uint32_t s = cover.source(at + k + j).value, d = dst[at + k + j].value;
            t[j] = Rule::fraction(w[k + j]);
            x[j] = Rule::target(d, s);
            top[j] = Rule::top(d, s, w[k + j]);
        }
        __m256i* out = reinterpret_cast<__m256i*>(dst + at + k);
        const __m256i mixed = simd_mix::mix8<simd_mix::MixRounding::half>(
            _mm256_loadu_si256(out), _mm256_load_si256(reinterpret_cast<const __m256i*>(x)),
            _mm256_load_si256(reinterpret_cast<const __m256i*>(t)));
        _mm256_storeu_si256(
            out, _mm256_or_si256(mixed, _mm256_load_si256(reinterpret_cast<const __m256i*>(top))));
    }
}
#endif

// --- The normal method weighted by the source pixels' own mask bytes (composite_scan32). ---
//
// Spans of the vector forms, eight pixels a step, with the same pixels as the row loop: a step
// of fully transparent source pixels is skipped and, at full opacity, one of fully opaque ones
// copied whole; any other step mixes every pixel, towards S at the fraction t of its coverage
// c = 255 - mask byte. At full opacity (Full) t is (257 c) / 2 (so c = 255 gives S's colour
// exactly, and its mask byte too where the top byte's fraction is t as well); at an opacity
// below it, weight8's weight halved, ((257 c) / 2 * (opacity >> 3)) >> 13, the high half of a
// 16-bit product. Each returns the pixels it did; the row loop does the rest.

#if defined(__SSE2__)
template <bool Full> inline int normal_own_mask_span_sse2(CPixel* dst, const CPixel* src, int count, int opacity) {
    const __m128i clear = _mm_set1_epi16(0xFF), zero = _mm_setzero_si128(), ones = _mm_set1_epi16(-1);
    // (opacity >> 3) << 3, below 2^16: the high half of its product with (257 c) / 2 is the
    // product with opacity >> 3 shifted right by 13.
    const __m128i factor = _mm_set1_epi16(short(opacity & 0xFFF8));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m128i* const at = reinterpret_cast<__m128i*>(dst + i);
        const __m128i* const from = reinterpret_cast<const __m128i*>(src + i);
        const __m128i s0 = _mm_loadu_si128(from), s1 = _mm_loadu_si128(from + 1);
        const __m128i st = simd_mix::top_words_sse2(s0, s1);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(st, clear)) == 0xFFFF) continue;
        const __m128i opaque = _mm_cmpeq_epi16(st, zero);
        if (Full && _mm_movemask_epi8(opaque) == 0xFFFF) {
            _mm_storeu_si128(at, s0);
            _mm_storeu_si128(at + 1, s1);
            continue;
        }
        // (257 c) / 2: 257 c = 0xFFFF - 257 st, which is ~(257 st) in 16 bits.
        const __m128i half = _mm_srli_epi16(_mm_xor_si128(_mm_mullo_epi16(st, _mm_set1_epi16(257)), ones), 1);
        __m128i d0 = _mm_loadu_si128(at), d1 = _mm_loadu_si128(at + 1);
        if constexpr (Full) {
            simd_mix::mix8_sse2<simd_mix::MixRounding::half>(d0, d1, s0, s1, half, _mm_and_si128(half, opaque));
        } else {
            const __m128i t = _mm_mulhi_epu16(half, factor);
            simd_mix::mix8_sse2<simd_mix::MixRounding::half, true>(d0, d1, s0, s1, t, zero);
        }
        _mm_storeu_si128(at, d0);
        _mm_storeu_si128(at + 1, d1);
    }
    return i;
}
#endif

#if ORVELLA_HAVE_AVX2_FORM
template <bool Full>
ORVELLA_TARGET_AVX2 inline int normal_own_mask_span_avx2(CPixel* dst, const CPixel* src, int count, int opacity) {
    const __m256i top = _mm256_set1_epi32(int32_t(0xFF000000u)), low = _mm256_set1_epi32(0xFFFF);
    const __m256i factor = _mm256_set1_epi32(opacity & 0xFFF8); // as in the SSE2 form
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* const at = reinterpret_cast<__m256i*>(dst + i);
        const __m256i sv = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        if (_mm256_testc_si256(sv, top)) continue;
        if (Full && _mm256_testz_si256(sv, top)) {
            _mm256_storeu_si256(at, sv);
            continue;
        }
        const __m256i dv = _mm256_loadu_si256(at);
        // (257 c) / 2 in the low half of each 32-bit lane, as in the SSE2 form.
        const __m256i st = _mm256_srli_epi32(sv, 24);
        const __m256i half =
            _mm256_srli_epi32(_mm256_xor_si256(_mm256_mullo_epi16(st, _mm256_set1_epi32(257)), low), 1);
        __m256i t = half;
        if constexpr (!Full) t = _mm256_mulhi_epu16(half, factor);
        const __m256i mixed = simd_mix::mix8<simd_mix::MixRounding::half>(dv, sv, t);
        // D's mask byte, or S's (0) where S is opaque at full opacity.
        __m256i keep = top;
        if constexpr (Full) keep = _mm256_andnot_si256(_mm256_cmpeq_epi32(st, _mm256_setzero_si256()), top);
        _mm256_storeu_si256(at, _mm256_or_si256(mixed, _mm256_and_si256(dv, keep)));
    }
    return i;
}
#endif

// The pixels the active form's span did of a composite_scan32 row of the normal method: none
// in the scalar form, or at an opacity outside 1-0x10000.
inline int normal_own_mask_span(CPixel* dst, const CPixel* src, int count, int opacity) {
    if (opacity <= 0 || opacity > 0x10000) return 0;
    const bool full = opacity == 0x10000;
    switch (simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
    case simd::Level::avx2:
        return full ? normal_own_mask_span_avx2<true>(dst, src, count, opacity)
                    : normal_own_mask_span_avx2<false>(dst, src, count, opacity);
#endif
    case simd::Level::scalar:
        return 0;
    default:
#if defined(__SSE2__)
        return full ? normal_own_mask_span_sse2<true>(dst, src, count, opacity)
                    : normal_own_mask_span_sse2<false>(dst, src, count, opacity);
#else
        return 0;
#endif
    }
}

// One draw of the engine stream per pixel; S whole where the dither value is within w.
struct DissolveRule {
    static constexpr bool kZeroKeeps = false; // draws from the stream at every pixel
    static constexpr bool kFullCopies = false;
    static void apply(CPixel& d, CPixel s, int w) {
        eng_rnd();
        int r = (eng_seed >> 12) & 0xFFFF;
        if (r <= w) d = s;
    }
};

// |v - d| per channel with v = S's channel scaled by w; D's mask byte kept.
struct DifferenceRule {
    static constexpr bool kZeroKeeps = true;
    static constexpr bool kFullCopies = false;
    static void apply(CPixel& d, CPixel s, int w) {
        uint32_t out = d.value & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            int cd = int((d.value >> shift) & 0xFF), cs = int((s.value >> shift) & 0xFF);
            int v = blend_formula::scale_channel<blend_formula::WeightScaling::shift_by_65536>(cs, w);
            out |= (blend_formula::difference(cd, v) & 0xFFu) << shift;
        }
        d = out;
    }
};

// --- Loop and dispatch. ---


// Folds a block's weights: any is nonzero where some weight is, full nonzero where every
// weight is 0x10000 or more. In vector lanes: the compiler unrolls a plain loop of sixteen
// and folds the weights one at a time, which costs more than the block's pixels.
ORVELLA_INLINE void fold_block_weights(const int* w, uint32_t& any, uint32_t& full) {
#if defined(__GNUC__) || defined(__clang__)
    typedef int Lanes __attribute__((vector_size(16)));
    Lanes v[kRowBlock / 4];
    __builtin_memcpy(v, w, sizeof(v));
    Lanes ored = v[0], anded = v[0] > 0xFFFF;
    for (int k = 1; k < kRowBlock / 4; ++k) {
        ored |= v[k];
        anded &= v[k] > 0xFFFF;
    }
    any = uint32_t(ored[0] | ored[1] | ored[2] | ored[3]);
    full = uint32_t(anded[0] & anded[1] & anded[2] & anded[3]);
#else
    any = 0;
    full = 0xFFFFFFFFu;
    for (int k = 0; k < kRowBlock; ++k) {
        any |= uint32_t(w[k]);
        full &= 0u - uint32_t(w[k] >= 0x10000);
    }
#endif
}

// The row loop every instruction-set form runs. The vector forms take the row in blocks: a
// block whose weights are all 0 is skipped where the rule keeps D at 0, one whose weights are
// all full copied where the rule gives S whole; any other block runs the rule per pixel, which
// the compiler vectorises. The scalar form runs the rule pixel by pixel.
template <class Rule, class Cover, simd::Level L>
ORVELLA_INLINE void row_loop(CPixel* dst, const Cover& cover, int count) {
    constexpr bool Scalar = L == simd::Level::scalar;
    int i = 0;
    if constexpr (!Scalar) {
        for (; i + kRowBlock <= count; i += kRowBlock) {
#if ORVELLA_HAVE_AVX2_FORM
            if constexpr (L == simd::Level::avx2 && channel_mix<Rule>()) {
                channel_block_avx2<Rule>(dst, cover, i);
                continue;
            }
#endif
#if defined(__SSE2__)
            if constexpr (L == simd::Level::sse2 && channel_mix<Rule>()) {
                channel_block_sse2<Rule>(dst, cover, i);
                continue;
            }
#endif
            if constexpr (Rule::kZeroKeeps || Rule::kFullCopies) {
                int w[kRowBlock];
                ORVELLA_VECTOR_LOOP
                for (int k = 0; k < kRowBlock; ++k)
                    w[k] = cover.weight(i + k);
                uint32_t any, full;
                fold_block_weights(w, any, full);
                if (Rule::kZeroKeeps && any == 0) continue;
                if (Rule::kFullCopies && full != 0) {
                    // Gathered first, so that the copy takes whole vectors whatever the source
                    // may share with the destination.
                    uint32_t whole[kRowBlock];
                    ORVELLA_VECTOR_LOOP
                    for (int k = 0; k < kRowBlock; ++k)
                        whole[k] = cover.source(i + k).value;
                    std::memcpy(dst + i, whole, sizeof(whole));
                    continue;
                }
                for (int k = 0; k < kRowBlock; ++k)
                    Rule::apply(dst[i + k], cover.source(i + k), w[k]);
            } else {
                for (int k = 0; k < kRowBlock; ++k)
                    Rule::apply(dst[i + k], cover.source(i + k), cover.weight(i + k));
            }
        }
    }
    for (; i < count; ++i) {
        if constexpr (Scalar) ORVELLA_SCALAR_STEP(i);
        Rule::apply(dst[i], cover.source(i), cover.weight(i));
    }
}

template <class Rule, class Cover>
ORVELLA_FORM void row_scalar(CPixel* dst, const Cover& cover, int count) {
    row_loop<Rule, Cover, simd::Level::scalar>(dst, cover, count);
}

template <class Rule, class Cover> ORVELLA_FORM void row_sse2(CPixel* dst, const Cover& cover, int count) {
    row_loop<Rule, Cover, simd::Level::sse2>(dst, cover, count);
}

#if ORVELLA_HAVE_AVX2_FORM
template <class Rule, class Cover>
ORVELLA_TARGET_AVX2 ORVELLA_FORM void row_avx2(CPixel* dst, const Cover& cover, int count) {
    row_loop<Rule, Cover, simd::Level::avx2>(dst, cover, count);
}
#endif

// Coverage sources provide weight(i) (0x10000 = 1.0) and source(i) (the pixel S). Runs the
// rule over the row in the instruction-set form chosen at run time.
template <class Rule, class Cover> inline void run_row(CPixel* dst, const Cover& cover, int count) {
    switch (simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
    case simd::Level::avx2:
        return row_avx2<Rule>(dst, cover, count);
#endif
    case simd::Level::scalar:
        return row_scalar<Rule>(dst, cover, count);
    default:
        return row_sse2<Rule>(dst, cover, count);
    }
}

// Selects the method once per call; each method runs its own loop. Methods outside 0-17
// leave the row alone.
template <bool ColorMask, class Cover>
void dispatch(short method, CPixel* dst, const Cover& cover, int count) {
    switch (method) {
    case kCompositeNormal:
        return run_row<MixRule<ChannelBlend<Source>, ColorMask>>(dst, cover, count);
    case kCompositeReplaceChroma:
        return run_row<MixRule<ReplaceChroma, ColorMask>>(dst, cover, count);
    case kCompositeReverseOut:
        return run_row<MixRule<ReverseOut, ColorMask>>(dst, cover, count);
    case kCompositeZBuffer:
        return run_row<MixRule<ZBuffer, ColorMask>>(dst, cover, count);
    case kCompositePseudocolor:
        return run_row<MixRule<Pseudocolor, ColorMask>>(dst, cover, count);
    case kCompositeDissolve:
        return run_row<DissolveRule>(dst, cover, count);
    case kCompositeMultiply:
        return run_row<MixRule<ChannelBlend<Multiply>, ColorMask>>(dst, cover, count);
    case kCompositeScreen:
        return run_row<MixRule<ChannelBlend<Screen>, ColorMask>>(dst, cover, count);
    case kCompositeOverlay:
        return run_row<MixRule<ChannelBlend<Overlay>, ColorMask>>(dst, cover, count);
    case kCompositeSoftLight:
        return run_row<MixRule<ChannelBlend<SoftLight>, ColorMask>>(dst, cover, count);
    case kCompositeHardLight:
        return run_row<MixRule<ChannelBlend<HardLight>, ColorMask>>(dst, cover, count);
    case kCompositeDarken:
        return run_row<MixRule<ChannelBlend<Darken>, ColorMask>>(dst, cover, count);
    case kCompositeLighten:
        return run_row<MixRule<ChannelBlend<Lighten>, ColorMask>>(dst, cover, count);
    case kCompositeDifference:
        return run_row<DifferenceRule>(dst, cover, count);
    case kCompositeHue:
        return run_row<MixRule<Hue, ColorMask>>(dst, cover, count);
    case kCompositeSaturation:
        return run_row<MixRule<Saturation, ColorMask>>(dst, cover, count);
    case kCompositeColor:
        return run_row<MixRule<Color, ColorMask>>(dst, cover, count);
    case kCompositeLuminosity:
        return run_row<MixRule<Luminosity, ColorMask>>(dst, cover, count);
    default:
        return;
    }
}

// Weight from a 32-bit coverage: ((c >> 1) * (opacity >> 3)) >> 12, signed.
inline int weight32(int coverage, int opacity) {
    return ((coverage >> 1) * (opacity >> 3)) >> 12;
}

// Weight from an 8-bit coverage: (((c * 257) >> 1) * (opacity >> 3)) >> 12, unsigned.
inline int weight8(unsigned coverage, int opacity) {
    return int((((coverage * 257u) >> 1) * unsigned(opacity >> 3)) >> 12);
}

// Weight of a full-opacity normal-method pixel from an 8-bit coverage: coverage x 257, with
// 255 raised to 0x10000 so that the whole pixel is copied.
inline int full_weight8(unsigned coverage) {
    return int(coverage * 257u + (coverage == 255u));
}

// Runs the normal method with the weights the cover gives as they are (the full-opacity
// fast paths: whole copies at 0x10000 and above, nothing at 0 and below, mix otherwise).
template <bool ColorMask, class Cover>
inline void run_normal(CPixel* dst, const Cover& cover, int count) {
    run_row<MixRule<ChannelBlend<Source>, ColorMask>>(dst, cover, count);
}

inline bool valid_method(short method) {
    return method >= 0 && method < kCompositeMethodCount;
}

} // namespace Zantiq::Orvella::Utility::composite_detail
