// The normal composite method (families `opacity` and, at full opacity, `max`) and the three
// procedures outside the families: opacity 0 and the view of a layer's mask as grey.
#include "rip/combine_kernels.h"

namespace Zantiq::Orvella::RIP {

namespace combine {
namespace {

// The normal method's mix target in both families: the source's colour, on one pixel (or
// the sixteen lanes of Lanes16) and on the SSE2 and AVX2 spans' pixels.
struct SourceColourTarget {
    template <class T> static ORVELLA_INLINE void mix_target(T& x, const T&, const T& s) {
        x = s & kColor;
    }
#if defined(__SSE2__)
    static __m128i mix_target_sse2(__m128i, __m128i s) { return _mm_and_si128(s, _mm_set1_epi32(int(kColor))); }
#endif
#if ORVELLA_HAVE_AVX2_FORM
    static ORVELLA_TARGET_AVX2 __m256i mix_target_avx2(__m256i, __m256i s) {
        return _mm256_and_si256(s, _mm256_set1_epi32(int(kColor)));
    }
#endif
};

// Normal: the source colour laid over the destination.
struct OpacityFamily : MixFamily<OpacityFamily>, SourceColourTarget {
    static constexpr bool kTransparentKeeps = true;
    // At opacity 0xFFFF the source's alpha is 1 - 2^-16: the destination's share of a channel
    // is then below 255 * 2^-16, so the rounding gives the source's colour and a top byte of
    // 0 for every destination (checked on all source colours, destination colours and
    // destination top bytes).
    static constexpr bool kOpaqueReplacesAtFull = true;
    // The floating-point variant is over_alpha_pixel (see alpha_pixel).
    static constexpr bool kOverRule = true;

    // Every integer variant as a plain mix towards the source colour (see plain_mix and
    // SourceColourTarget): a weight of 0 keeps the destination, as the skip of a transparent
    // pixel does.
    template <V Variant, class T>
    static ORVELLA_INLINE void mix_weight(T& w, const T& d, const T& s, const T& op) {
        const T st = s >> 24;
        if constexpr (Variant == V::mask_flat) {
            scaled_weight_of<V::mask_flat>(w, st, T{}, op);
            w = st == 0 ? op : w;
            w = st == 255 ? 0 : w;
        } else {
            scaled_weight_of<Variant>(w, st, T(d >> 24), op);
        }
    }
    static inline uint32_t blend(uint32_t, uint32_t s) { return s & kColor; }
    static inline void alpha_pixel(uint32_t& d, uint32_t s, float o) { over_alpha_pixel(d, s, o); }
#if defined(__SSE2__)
    // mix_weight<mask_flat> on four pixels for the SSE2 span: 0xFFFF - 257 s and op are both
    // below 2^16, so the high half of their 16-bit product is the weight.
    template <V Variant>
        requires(Variant == V::mask_flat)
    static __m128i mix_weight_sse2(__m128i, __m128i s, __m128i op) {
        const __m128i clear = _mm_srli_epi32(_mm_xor_si128(s, _mm_set1_epi32(-1)), 24); // 255 - s
        const __m128i w = _mm_mulhi_epu16(_mm_or_si128(clear, _mm_slli_epi32(clear, 8)), op);
        // A source of top byte 0 takes the opacity itself.
        const __m128i opaque = _mm_cmpeq_epi32(clear, _mm_set1_epi32(255));
        return _mm_or_si128(_mm_andnot_si128(opaque, w), _mm_and_si128(opaque, op));
    }
    // The fractions of eight pixels for the SSE2 span from their top bytes st and the opacity
    // op, all 16-bit words: 0xFFFF - 257 st is ~(257 st) in 16 bits, and at st = 0 the weight
    // is op itself.
    template <V Variant>
        requires(Variant == V::mask_flat)
    static __m128i mix_fraction_words_sse2(__m128i st, __m128i op) {
        const __m128i clear = _mm_xor_si128(_mm_mullo_epi16(st, _mm_set1_epi16(257)), _mm_set1_epi16(-1));
        const __m128i opaque = _mm_cmpeq_epi16(st, _mm_setzero_si128());
        // At st = 0 the product's high half is op - 1 for every op but 0: one more gives op.
        const __m128i one = _mm_andnot_si128(_mm_cmpeq_epi16(op, _mm_setzero_si128()), _mm_set1_epi16(1));
        const __m128i more = _mm_and_si128(opaque, one);
        return _mm_srli_epi16(_mm_add_epi16(_mm_mulhi_epu16(clear, op), more), 1);
    }
#endif
#if ORVELLA_HAVE_AVX2_FORM
    // The same on eight pixels for the AVX2 span.
    template <V Variant>
        requires(Variant == V::mask_flat)
    static ORVELLA_TARGET_AVX2 __m256i mix_weight_avx2(__m256i, __m256i s, __m256i op) {
        const __m256i clear = _mm256_srli_epi32(_mm256_xor_si256(s, _mm256_set1_epi32(-1)), 24);
        const __m256i w = _mm256_mulhi_epu16(_mm256_or_si256(clear, _mm256_slli_epi32(clear, 8)), op);
        const __m256i opaque = _mm256_cmpeq_epi32(clear, _mm256_set1_epi32(255));
        return _mm256_blendv_epi8(w, op, opaque);
    }
#endif

    // mask_flat skips a fully transparent source pixel and takes the opacity itself as the
    // weight of an opaque one.
    // (Both outcomes are formed and one selected, so that the loop vectorises.)
    template <V Variant> static inline void pixel(uint32_t& d, uint32_t s, uint32_t op) {
        if constexpr (Variant == V::mask_flat) {
            uint32_t st = s >> 24;
            uint32_t mixed = d;
            mix_into(mixed, s, st == 0 ? op : scaled_weight<V::mask_flat>(st, 0, op));
            d = st == 255 ? d : mixed;
        } else {
            MixFamily<OpacityFamily>::pixel<Variant>(d, s, op);
        }
    }
};

// Normal at full opacity: weights without the opacity; the flat variants copy the source
// colour where the weight is full.
struct MaxFamily : SourceColourTarget {
    static constexpr bool kReadsOpacity = false;
    static constexpr bool kTransparentKeeps = true;
    template <V Variant> static constexpr bool kOpaqueCopies = Variant == V::mask_flat;

    // Every variant as a plain mix towards the source colour (see plain_mix and
    // SourceColourTarget): 0xFFFF gives the source colour exactly, 0 the destination.
    template <V Variant, class T>
    static ORVELLA_INLINE void mix_weight(T& w, const T& d, const T& s, const T&) {
        const T st = s >> 24;
        if constexpr (Variant == V::mask_flat) {
            max_weight_of<V::mask_flat>(w, st, T{});
            w = st == 255 ? 0 : w;
        } else {
            max_weight_of<Variant>(w, st, T(d >> 24));
        }
    }

#if defined(__SSE2__)
    // mix_weight<mask_flat> on four pixels for the SSE2 span: 0xFFFF - 257 s.
    template <V Variant>
        requires(Variant == V::mask_flat)
    static __m128i mix_weight_sse2(__m128i, __m128i s, __m128i) {
        const __m128i clear = _mm_srli_epi32(_mm_xor_si128(s, _mm_set1_epi32(-1)), 24); // 255 - s
        return _mm_or_si128(clear, _mm_slli_epi32(clear, 8));
    }
    // The fractions of eight pixels for the SSE2 span from their top bytes st, 16-bit words:
    // 0xFFFF - 257 st is ~(257 st) in 16 bits.
    template <V Variant>
        requires(Variant == V::mask_flat)
    static __m128i mix_fraction_words_sse2(__m128i st, __m128i) {
        return _mm_srli_epi16(_mm_xor_si128(_mm_mullo_epi16(st, _mm_set1_epi16(257)), _mm_set1_epi16(-1)), 1);
    }
#endif
#if ORVELLA_HAVE_AVX2_FORM
    // The same on eight pixels for the AVX2 span.
    template <V Variant>
        requires(Variant == V::mask_flat)
    static ORVELLA_TARGET_AVX2 __m256i mix_weight_avx2(__m256i, __m256i s, __m256i) {
        const __m256i clear = _mm256_srli_epi32(_mm256_xor_si256(s, _mm256_set1_epi32(-1)), 24);
        return _mm256_or_si256(clear, _mm256_slli_epi32(clear, 8));
    }
#endif

    template <V Variant> static inline void pixel(uint32_t& d, uint32_t s, uint32_t) {
        if constexpr (Variant == V::unmask_flat) {
            d = (d & kTop) | (s & kColor);
        } else if constexpr (Variant == V::mask_flat) {
            // Both outcomes formed and one selected, so that the loop vectorises.
            uint32_t st = s >> 24;
            uint32_t mixed = d;
            mix_into(mixed, s, max_weight<V::mask_flat>(st, 0));
            uint32_t copied = (d & kTop) | (s & kColor);
            d = st == 255 ? d : st == 0 ? copied : mixed;
        } else {
            mix_into(d, s, max_weight<Variant>(s >> 24, d >> 24));
        }
    }
};

} // namespace
} // namespace combine

using RIP::combine::MaxFamily;
using RIP::combine::OpacityFamily;

RIP_FC_DEFINE_FAMILY(opacity, OpacityFamily)

// `max` has nine procedures; its table answers the floating-point variant with the opacity
// family's, which then reads the opacity (0xFFFF) from the slot.
RIP_FC_DEFINE_PROC(MaxFamily, max, mask_flat)
RIP_FC_DEFINE_PROC(MaxFamily, max, mask_norm)
RIP_FC_DEFINE_PROC(MaxFamily, max, mask_inv)
RIP_FC_DEFINE_PROC(MaxFamily, max, invmask_flat)
RIP_FC_DEFINE_PROC(MaxFamily, max, invmask_norm)
RIP_FC_DEFINE_PROC(MaxFamily, max, invmask_inv)
RIP_FC_DEFINE_PROC(MaxFamily, max, unmask_flat)
RIP_FC_DEFINE_PROC(MaxFamily, max, unmask_norm)
RIP_FC_DEFINE_PROC(MaxFamily, max, unmask_inv)

namespace combine {
extern const CombineFamilyTable combine_family_max = {
    {RIP_fc_max_mask_flat, RIP_fc_opacity_mask_flat_alpha, RIP_fc_max_mask_norm,
     RIP_fc_max_mask_inv, RIP_fc_max_invmask_flat, RIP_fc_max_invmask_norm, RIP_fc_max_invmask_inv,
     RIP_fc_max_unmask_flat, RIP_fc_max_unmask_norm, RIP_fc_max_unmask_inv},
    {RIP_FC_KERNEL(MaxFamily, mask_flat), RIP_FC_KERNEL(OpacityFamily, mask_flat_alpha),
     RIP_FC_KERNEL(MaxFamily, mask_norm), RIP_FC_KERNEL(MaxFamily, mask_inv),
     RIP_FC_KERNEL(MaxFamily, invmask_flat), RIP_FC_KERNEL(MaxFamily, invmask_norm),
     RIP_FC_KERNEL(MaxFamily, invmask_inv), RIP_FC_KERNEL(MaxFamily, unmask_flat),
     RIP_FC_KERNEL(MaxFamily, unmask_norm), RIP_FC_KERNEL(MaxFamily, unmask_inv)}};
} // namespace combine

void RIP_fc_zero_opacity(unsigned int*, unsigned int*, short) {}

// The source's top byte as grey (opaque black, transparent white), mixed in by the opacity.
void RIP_fc_viewmask_flat(unsigned int* dst, unsigned int* src, short count) {
    if (count <= 0) return;
    unsigned short op = RIPFloatCombine::GetFloatCombineOpacity();
    for (int i = 0; i < count; ++i)
        RIP::combine::mix_into(dst[i], (src[i] >> 24) * 0x010101u, op);
}

void RIP_fc_max_viewmask_flat(unsigned int* dst, unsigned int* src, short count) {
    for (int i = 0; i < count; ++i)
        dst[i] = (dst[i] & RIP::combine::kTop) | ((src[i] >> 24) * 0x010101u);
}

} // namespace Zantiq::Orvella::RIP
