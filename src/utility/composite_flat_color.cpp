// Flat-colour kernels: one colour word composited into a destination row through a 32-bit,
// 8-bit or inverted 8-bit coverage row, the opacity alone, or a pattern-gated mask row.
#include "utility/composite_methods.h"

#include <algorithm>
#include <cstring>

#if ORVELLA_HAVE_AVX2_FORM
#include <immintrin.h>
#elif defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "utility/coverage_blocks.h"

namespace Zantiq::Orvella::Utility {

using namespace Zantiq::Orvella::Utility::composite_detail;

namespace {

constexpr int kFullOpacity = 0x10000;

struct FlatMask32 {
    CPixel color;
    const int* mask;
    int opacity;
    CPixel source(int) const { return color; }
    int weight(int i) const { return weight32(mask[i], opacity); }
};

struct FlatMask8 {
    CPixel color;
    const unsigned char* mask;
    int opacity;
    CPixel source(int) const { return color; }
    int weight(int i) const { return weight8(mask[i], opacity); }
};

struct FlatMask8Inverse {
    CPixel color;
    const unsigned char* mask;
    int opacity;
    CPixel source(int) const { return color; }
    int weight(int i) const { return weight8(255u - mask[i], opacity); }
};

struct FlatNoMask {
    CPixel color;
    int opacity;
    CPixel source(int) const { return color; }
    int weight(int) const { return opacity; }
};

// Full-opacity normal-method weights of the 8-bit kernels: mask x 257 (a full byte gives
// 65535, which lays the colour under the destination's own mask byte) and, for the inverted
// mask, coverage x 257 with a full byte raised to 0x10000 (the colour word whole).
struct FastFlatMask8 {
    CPixel color;
    const unsigned char* mask;
    CPixel source(int) const { return color; }
    int weight(int i) const { return int(mask[i] * 257u); }
};

struct FastFlatMask8Inverse {
    CPixel color;
    const unsigned char* mask;
    CPixel source(int) const { return color; }
    int weight(int i) const { return full_weight8(255u - mask[i]); }
};

bool nothing_to_do(short method, int opacity, short count) {
    return count <= 0 || opacity == 0 || !valid_method(method);
}

// Full-opacity normal method through a 32-bit mask when the colour word is 0: each channel
// moves down by floor(d * t / 32768), one step less than the general path would; full
// coverage gives the colour word whole. Written without branches so that the row loop runs
// several pixels at a time: coverage at or below 0 gives t = 0 and leaves the pixel as it was.
inline void black_path_pixel(CPixel& d, int m) {
    const bool full = m >= 0x10000;
    const uint32_t t = full ? 0x8000u : (m < 0 ? 0u : uint32_t(m) >> 1);
    const uint32_t v = d.value;
    uint32_t out = full ? 0u : (v & 0xFF000000u);
    for (int shift = 0; shift <= 16; shift += 8) {
        const uint32_t cd = (v >> shift) & 0xFFu;
        out |= (cd - ((cd * t) >> 15)) << shift;
    }
    d = out;
}

// Full-opacity normal method through a 32-bit mask for any other colour: the colour whole at
// full coverage, else each channel moved by floor((k - d) * t / 32768) without rounding (at
// t = 32768 that is k's channel exactly). Without branches, as above.
inline void general_path_pixel(CPixel& d, CPixel k, int m) {
    const bool full = m >= 0x10000;
    const int t = full ? 0x8000 : (m < 0 ? 0 : m >> 1);
    const uint32_t v = d.value;
    uint32_t out = (full ? k.value : v) & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int cd = int((v >> shift) & 0xFF), ck = int((k.value >> shift) & 0xFF);
        out |= uint32_t(cd + (((ck - cd) * t) >> 15)) << shift;
    }
    d = out;
}

// Full-opacity normal method through a 32-bit mask in blocks of eight: a block wholly
// covered takes the word full coverage gives (`full`), a block wholly uncovered is left
// alone, and any other goes pixel by pixel through `pixel` -- the same pixels the
// pixel-by-pixel loop gives, without reading or writing the covered and the empty runs
// of a large glyph's rows.
template <class Pixel>
void flat_normal32_run(CPixel* dst, const int* mask, int from, int to, const Pixel& pixel) {
    for (int i = from; i < to; ++i) pixel(dst[i], mask[i]);
}

#if defined(__SSE2__)
// Four pixels' channels (two in each 16-bit half) moved as the two paths
// above move them, t (0 .. 32767) repeated over each pixel's four lanes: the
// black path takes d - floor(d t / 32768), the general one
// d + floor((k - d) t / 32768), each product's floor from the high and low
// halves of its 16-bit multiply.
inline __m128i shifted_product15(__m128i x, __m128i t, bool is_signed) {
    const __m128i high = is_signed ? _mm_mulhi_epi16(x, t) : _mm_mulhi_epu16(x, t);
    return _mm_add_epi16(_mm_slli_epi16(high, 1), _mm_srli_epi16(_mm_mullo_epi16(x, t), 15));
}

// Eight pixels of a mixed block by the black (`black`) or the general path
// with colour k: the same words pixel by pixel gives.
inline void flat_normal32_block_sse2(CPixel* dst, const int* mask, uint32_t k, bool black) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i below_full = _mm_set1_epi32(0xFFFF);
    const __m128i kk = _mm_unpacklo_epi8(_mm_set1_epi32(int(k)), zero);
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    const __m128i full_word = _mm_set1_epi32(int(k));
    __m128i m[2], full[2], t32[2];
    for (int h = 0; h < 2; ++h) {
        m[h] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + 4 * h));
        full[h] = _mm_cmpgt_epi32(m[h], below_full);
        // Below empty or full: t = 0 here (a full pixel takes the colour word below).
        t32[h] = _mm_andnot_si128(_mm_or_si128(full[h], _mm_cmplt_epi32(m[h], zero)), _mm_srai_epi32(m[h], 1));
    }
    const __m128i t16 = _mm_packs_epi32(t32[0], t32[1]);
    const __m128i pairs[2] = {_mm_unpacklo_epi16(t16, t16), _mm_unpackhi_epi16(t16, t16)};
    for (int h = 0; h < 2; ++h) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + 4 * h));
        const __m128i t_lo = _mm_unpacklo_epi32(pairs[h], pairs[h]), t_hi = _mm_unpackhi_epi32(pairs[h], pairs[h]);
        const __m128i d_lo = _mm_unpacklo_epi8(v, zero), d_hi = _mm_unpackhi_epi8(v, zero);
        __m128i r_lo, r_hi;
        if (black) {
            r_lo = _mm_sub_epi16(d_lo, shifted_product15(d_lo, t_lo, false));
            r_hi = _mm_sub_epi16(d_hi, shifted_product15(d_hi, t_hi, false));
        } else {
            r_lo = _mm_add_epi16(d_lo, shifted_product15(_mm_sub_epi16(kk, d_lo), t_lo, true));
            r_hi = _mm_add_epi16(d_hi, shifted_product15(_mm_sub_epi16(kk, d_hi), t_hi, true));
        }
        // The mask byte stays, and a full pixel takes the whole colour word.
        __m128i out = _mm_or_si128(_mm_andnot_si128(alpha, _mm_packus_epi16(r_lo, r_hi)), _mm_and_si128(alpha, v));
        out = _mm_or_si128(_mm_and_si128(full[h], full_word), _mm_andnot_si128(full[h], out));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4 * h), out);
    }
}
#endif

template <class Pixel>
void flat_normal32_blocks(CPixel* dst, const int* mask, int count, uint32_t full, const Pixel& pixel) {
    constexpr int kBlock = Utility::kCoverageBlock;
#if defined(__SSE2__)
    static_assert(kBlock == 8);
    // Black is the colour word 0 (the black path), any other the general path.
    int i = 0;
    for (; i + kBlock <= count; i += kBlock) {
        const Utility::CoverageBlock cover = Utility::coverage_block(mask + i);
        if (cover == Utility::CoverageBlock::kEmpty) continue;
        if (cover == Utility::CoverageBlock::kFull)
            for (int k = 0; k < kBlock; ++k) dst[i + k] = CPixel(full);
        else
            flat_normal32_block_sse2(dst + i, mask + i, full, full == 0);
    }
    flat_normal32_run(dst, mask, i, count, pixel);
#else
    int i = 0, mixed = 0; // the blocks from `mixed` to i go pixel by pixel, together
    for (; i + kBlock <= count; i += kBlock) {
        const Utility::CoverageBlock cover = Utility::coverage_block(mask + i);
        if (cover == Utility::CoverageBlock::kMixed) continue;
        flat_normal32_run(dst, mask, mixed, i, pixel);
        mixed = i + kBlock;
        if (cover == Utility::CoverageBlock::kFull)
            for (int k = 0; k < kBlock; ++k) dst[i + k] = CPixel(full);
    }
    flat_normal32_run(dst, mask, mixed, count, pixel);
#endif
}

// Normal method through a 32-bit mask, for every pixel where gate(i) is true.
template <class Gate>
void flat_normal32(int opacity, CPixel* dst, CPixel color, const int* mask, int count,
                   const Gate& gate) {
    if (opacity != kFullOpacity) {
        for (int i = 0; i < count; ++i)
            if (gate(i)) dst[i] = Utility::mix(dst[i], color, weight32(mask[i], opacity));
    } else if (color.value == 0) {
        for (int i = 0; i < count; ++i)
            if (gate(i)) black_path_pixel(dst[i], mask[i]);
    } else {
        for (int i = 0; i < count; ++i)
            if (gate(i)) general_path_pixel(dst[i], color, mask[i]);
    }
}

struct AlwaysOn {
    bool operator()(int) const { return true; }
};

#if !defined(__SSE2__)
// The two full-opacity normal paths above on 16-bit coverage p = v / 2 + 16384: the weight
// v >> 1 clamped is p - 16384 clamped to [0, 32768], and v >= 0x10000 is a weight of 32768.
// One pixel at a time in plain integers, for the baseline form of a processor without SSE2
// (x86-64 has hand-written forms below).
ORVELLA_INLINE uint32_t packed_weight(uint16_t p) {
    const int t = int(p) - 16384;
    return uint32_t(t < 0 ? 0 : t > 0x8000 ? 0x8000 : t);
}

ORVELLA_INLINE void packed_black_row(uint32_t* dst, const uint16_t* coverage, int count) {
    ORVELLA_VECTOR_LOOP
    for (int i = 0; i < count; ++i) {
        const uint32_t t = packed_weight(coverage[i]);
        const uint32_t v = dst[i];
        uint32_t out = t == 0x8000u ? 0u : (v & 0xFF000000u);
        for (int shift = 0; shift <= 16; shift += 8) {
            const uint32_t cd = (v >> shift) & 0xFFu;
            out |= (cd - ((cd * t) >> 15)) << shift;
        }
        dst[i] = out;
    }
}

ORVELLA_INLINE void packed_general_row(uint32_t* dst, uint32_t k, const uint16_t* coverage, int count) {
    ORVELLA_VECTOR_LOOP
    for (int i = 0; i < count; ++i) {
        const int t = int(packed_weight(coverage[i]));
        const uint32_t v = dst[i];
        uint32_t out = (t == 0x8000 ? k : v) & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int cd = int((v >> shift) & 0xFF), ck = int((k >> shift) & 0xFF);
            out |= uint32_t(cd + (((ck - cd) * t) >> 15)) << shift;
        }
        dst[i] = out;
    }
}

ORVELLA_INLINE void packed_row(uint32_t* dst, uint32_t k, const uint16_t* coverage, int count) {
    if (k == 0)
        packed_black_row(dst, coverage, count);
    else
        packed_general_row(dst, k, coverage, count);
}
#endif

// The rows of a block a span list names, each through draw_row. While a row is drawn,
// the same columns eight rows on (a glyph's rows lie a picture's width apart, too far for
// the processor to foresee) and the pixels right of it (where the next glyphs of a line
// draw) are asked for; those may lie beyond the block, so their addresses are numbers
// only, and a fetch asked for there is dropped.
template <class Row>
ORVELLA_INLINE void packed_spans(unsigned char* origin, ptrdiff_t row_step, int height, uint32_t k,
                                 const unsigned char* spans, uint32_t span_count, const uint16_t* coverage,
                                 const Row& draw_row) {
    constexpr int kAhead = 8, kBesideWidths = 3, kBesideReach = 256;
    for (uint32_t s = 0; s < span_count; ++s) {
        PackedCoverageSpan span;
        std::memcpy(&span, spans + size_t(s) * sizeof(PackedCoverageSpan), sizeof(PackedCoverageSpan));
        if (span.count <= 0) continue;
        uint32_t* row = reinterpret_cast<uint32_t*>(origin + ptrdiff_t(span.row) * row_step) + span.x;
        const int ahead = std::min(span.row + kAhead, height - 1);
        if (ahead > span.row) {
            const uintptr_t from = reinterpret_cast<uintptr_t>(row) + uintptr_t((ahead - span.row) * row_step);
            for (uintptr_t a = from; a < from + uintptr_t(span.count) * 4u; a += 64)
                __builtin_prefetch(reinterpret_cast<const void*>(a), 1);
            __builtin_prefetch(reinterpret_cast<const void*>(from + uintptr_t(span.count - 1) * 4u), 1);
        }
        const uintptr_t beside = reinterpret_cast<uintptr_t>(row) + uintptr_t(span.count) * 4u;
        const uintptr_t beside_end = beside + uintptr_t(std::min(kBesideWidths * span.count, kBesideReach)) * 4u;
        for (uintptr_t a = beside; a < beside_end; a += 64) __builtin_prefetch(reinterpret_cast<const void*>(a), 1);
        draw_row(row, k, coverage, span.count);
        coverage += span.count;
    }
}

#if defined(__SSE2__)
// The weights of eight coverage words in 16-bit lanes, as packed_eight_AVX2 below makes them:
// the word less 16384 clamped to 0 .. 32768 (SSE2 has no unsigned minimum: min(a, b) is
// a - (a - b saturated)), `full` all ones where it is 32768, and `tt` the weight held at
// 32767 there for the signed product (such a pixel takes the colour word instead).
struct PackedWeightsSSE2 {
    __m128i tt, full;
};

ORVELLA_TARGET_SSE2 ORVELLA_INLINE PackedWeightsSSE2 packed_weights_SSE2(__m128i words) {
    const __m128i top = _mm_set1_epi16(short(0x8000));
    const __m128i over = _mm_subs_epu16(words, _mm_set1_epi16(16384));
    const __m128i t16 = _mm_sub_epi16(over, _mm_subs_epu16(over, top));
    return {_mm_sub_epi16(t16, _mm_srli_epi16(t16, 15)), _mm_cmpeq_epi16(t16, top)};
}

// Four pixels of packed_row from the weights in lanes 0 .. 3 of w (lanes 4 .. 7 unread), in
// the arithmetic of packed_eight_AVX2.
template <bool Black>
ORVELLA_TARGET_SSE2 ORVELLA_INLINE __m128i packed_four_SSE2(__m128i v, __m128i k, const PackedWeightsSSE2& w) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i pairs = _mm_unpacklo_epi16(w.tt, w.tt);
    const __m128i t_lo = _mm_unpacklo_epi32(pairs, pairs), t_hi = _mm_unpackhi_epi32(pairs, pairs);
    const __m128i d_lo = _mm_unpacklo_epi8(v, zero), d_hi = _mm_unpackhi_epi8(v, zero);
    __m128i o_lo, o_hi;
    if constexpr (Black) {
        o_lo = _mm_sub_epi16(d_lo, _mm_mulhi_epi16(_mm_add_epi16(d_lo, d_lo), t_lo));
        o_hi = _mm_sub_epi16(d_hi, _mm_mulhi_epi16(_mm_add_epi16(d_hi, d_hi), t_hi));
    } else {
        const __m128i k16 = _mm_unpacklo_epi8(k, zero); // two pixels' worth of the colour word
        const __m128i e_lo = _mm_sub_epi16(k16, d_lo), e_hi = _mm_sub_epi16(k16, d_hi);
        o_lo = _mm_add_epi16(d_lo, _mm_mulhi_epi16(_mm_add_epi16(e_lo, e_lo), t_lo));
        o_hi = _mm_add_epi16(d_hi, _mm_mulhi_epi16(_mm_add_epi16(e_hi, e_hi), t_hi));
    }
    const __m128i alpha = _mm_set1_epi32(int(0xFF000000u));
    const __m128i moved = _mm_or_si128(_mm_andnot_si128(alpha, _mm_packus_epi16(o_lo, o_hi)), _mm_and_si128(alpha, v));
    const __m128i full = _mm_unpacklo_epi16(w.full, w.full);
    return _mm_or_si128(_mm_and_si128(full, k), _mm_andnot_si128(full, moved));
}

// The weights of lanes 4 .. 7 moved down to lanes 0 .. 3.
ORVELLA_TARGET_SSE2 ORVELLA_INLINE PackedWeightsSSE2 upper_four_SSE2(const PackedWeightsSSE2& w) {
    return {_mm_unpackhi_epi64(w.tt, w.tt), _mm_unpackhi_epi64(w.full, w.full)};
}

// Eight pixels of packed_row read, drawn and held: each pixel's word depends on its own
// pixel and coverage word alone, so a row's last eight may be drawn from the pixels as they
// were and stored over pixels the whole blocks before them drew too (the same words).
struct PackedEightSSE2 {
    __m128i first, second;
};

template <bool Black>
ORVELLA_TARGET_SSE2 ORVELLA_INLINE PackedEightSSE2 packed_eight_SSE2(const uint32_t* at, __m128i k,
                                                                     const uint16_t* coverage) {
    const PackedWeightsSSE2 w = packed_weights_SSE2(_mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage)));
    const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 4));
    return {packed_four_SSE2<Black>(v0, k, w), packed_four_SSE2<Black>(v1, k, upper_four_SSE2(w))};
}

ORVELLA_TARGET_SSE2 ORVELLA_INLINE void store_eight_SSE2(uint32_t* at, const PackedEightSSE2& out) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at), out.first);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 4), out.second);
}

// A row of one to seven pixels: four and four overlapping from five up, else each pixel and
// word read on its own into the low lanes and written back the same way.
template <bool Black>
ORVELLA_TARGET_SSE2 ORVELLA_INLINE void packed_short_row_SSE2(uint32_t* dst, __m128i k, const uint16_t* coverage,
                                                               int count) {
    if (count >= 4) {
        const int last = count - 4;
        const __m128i words = _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage)),
                                                 _mm_loadl_epi64(reinterpret_cast<const __m128i*>(coverage + last)));
        const PackedWeightsSSE2 w = packed_weights_SSE2(words);
        const __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst));
        const __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(dst + last));
        const __m128i o0 = packed_four_SSE2<Black>(v0, k, w), o1 = packed_four_SSE2<Black>(v1, k, upper_four_SSE2(w));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), o0);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + last), o1);
        return;
    }
    // One to three: the words past the row are no coverage, and only the row's pixels are kept.
    const __m128i words = _mm_setr_epi16(short(coverage[0]), short(count > 1 ? coverage[1] : 16384),
                                         short(count > 2 ? coverage[2] : 16384), 16384, 16384, 16384, 16384, 16384);
    __m128i v = _mm_cvtsi32_si128(int(dst[0]));
    if (count > 1) v = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst));
    if (count > 2) v = _mm_unpacklo_epi64(v, _mm_cvtsi32_si128(int(dst[2])));
    const __m128i out = packed_four_SSE2<Black>(v, k, packed_weights_SSE2(words));
    if (count > 1)
        _mm_storel_epi64(reinterpret_cast<__m128i*>(dst), out);
    else
        dst[0] = uint32_t(_mm_cvtsi128_si32(out));
    if (count > 2) dst[2] = uint32_t(_mm_cvtsi128_si32(_mm_unpackhi_epi64(out, out)));
}

// packed_row eight pixels at a time, settling eight words of no coverage or of full coverage
// without reading their pixels, as packed_row_eights_AVX2 does. A row not a whole number of
// eights ends with its last eight, drawn from the pixels read before the blocks were drawn;
// a row shorter than eight goes through packed_short_row_SSE2. Nothing past the row or its
// coverage is touched.
template <bool Black>
ORVELLA_TARGET_SSE2 ORVELLA_INLINE void packed_row_eights_SSE2(uint32_t* dst, uint32_t k_word,
                                                                const uint16_t* coverage, int count) {
    const __m128i k = _mm_set1_epi32(int(k_word));
    if (count < 8) {
        if (count > 0) packed_short_row_SSE2<Black>(dst, k, coverage, count);
        return;
    }
    const bool tail = (count & 7) != 0;
    PackedEightSSE2 last{};
    if (tail) last = packed_eight_SSE2<Black>(dst + count - 8, k, coverage + count - 8);
    const __m128i none = _mm_set1_epi16(16384);
    const __m128i full_from = _mm_set1_epi16(short(49152 - 32768)), flip = _mm_set1_epi16(short(0x8000));
    for (int i = 0; i + 8 <= count; i += 8) {
        const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + i));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(words, none)) == 0xFFFF) continue;
        // The words less 32768 as signed numbers: none of them below 16384.
        if (_mm_movemask_epi8(_mm_cmpgt_epi16(full_from, _mm_xor_si128(words, flip))) == 0) {
            store_eight_SSE2(dst + i, {k, k});
            continue;
        }
        store_eight_SSE2(dst + i, packed_eight_SSE2<Black>(dst + i, k, coverage + i));
    }
    if (tail) store_eight_SSE2(dst + count - 8, last);
}

ORVELLA_TARGET_SSE2 ORVELLA_INLINE void packed_row_vector_SSE2(uint32_t* dst, uint32_t k, const uint16_t* coverage,
                                                                int count) {
    if (k == 0)
        packed_row_eights_SSE2<true>(dst, 0u, coverage, count);
    else
        packed_row_eights_SSE2<false>(dst, k, coverage, count);
}

struct PackedRowSSE2 {
    ORVELLA_TARGET_SSE2 void operator()(uint32_t* row, uint32_t k, const uint16_t* coverage,
                                        int count) const {
        packed_row_vector_SSE2(row, k, coverage, count);
    }
};

ORVELLA_TARGET_SSE2 ORVELLA_FORM void packed_row_SSE2(uint32_t* dst, uint32_t k, const uint16_t* coverage,
                                                      int count) {
    packed_row_vector_SSE2(dst, k, coverage, count);
}

ORVELLA_TARGET_SSE2 ORVELLA_FORM void packed_spans_SSE2(unsigned char* origin, ptrdiff_t row_step, int height,
                                                        uint32_t k, const unsigned char* spans, uint32_t span_count,
                                                        const uint16_t* coverage) {
    packed_spans(origin, row_step, height, k, spans, span_count, coverage, PackedRowSSE2{});
}
#else
ORVELLA_TARGET_SSE2 ORVELLA_FORM void packed_row_SSE2(uint32_t* dst, uint32_t k, const uint16_t* coverage,
                                                      int count) {
    packed_row(dst, k, coverage, count);
}

ORVELLA_TARGET_SSE2 ORVELLA_FORM void packed_spans_SSE2(unsigned char* origin, ptrdiff_t row_step, int height,
                                                        uint32_t k, const unsigned char* spans, uint32_t span_count,
                                                        const uint16_t* coverage) {
    packed_spans(origin, row_step, height, k, spans, span_count, coverage,
                 [](uint32_t* row, uint32_t colour, const uint16_t* words, int count) {
                     packed_row(row, colour, words, count);
                 });
}
#endif

#if ORVELLA_HAVE_AVX2_FORM
// Eight pixels of packed_row at once, in 16-bit lanes: below full weight a channel moves by
// floor(2 * (k - d) * t / 65536) (the high half of a signed product) for a colour, or down by
// floor(2 * d * t / 65536) for black, and the mask byte stays; at full weight the pixel is the
// colour word whole (black's channels all reach 0). `words` holds the eight coverage words.
template <bool Black>
ORVELLA_TARGET_AVX2 ORVELLA_INLINE __m256i packed_eight_AVX2(__m256i v, __m256i k, __m128i words) {
    const __m256i zero = _mm256_setzero_si256();
    const __m128i t16 = _mm_min_epu16(_mm_subs_epu16(words, _mm_set1_epi16(16384)), _mm_set1_epi16(short(0x8000)));
    const __m256i t32 = _mm256_cvtepu16_epi32(t16);
    const __m256i full = _mm256_cmpeq_epi32(t32, _mm256_set1_epi32(0x8000));
    // Each pixel's weight in its four 16-bit lanes, held below 32768 for the signed product
    // (a weight of 32768 takes the colour word instead).
    const __m256i tt = _mm256_min_epu16(_mm256_or_si256(t32, _mm256_slli_epi32(t32, 16)), _mm256_set1_epi16(0x7FFF));
    const __m256i t_lo = _mm256_unpacklo_epi32(tt, tt), t_hi = _mm256_unpackhi_epi32(tt, tt);
    const __m256i d_lo = _mm256_unpacklo_epi8(v, zero), d_hi = _mm256_unpackhi_epi8(v, zero);
    __m256i o_lo, o_hi;
    if constexpr (Black) {
        o_lo = _mm256_sub_epi16(d_lo, _mm256_mulhi_epi16(_mm256_add_epi16(d_lo, d_lo), t_lo));
        o_hi = _mm256_sub_epi16(d_hi, _mm256_mulhi_epi16(_mm256_add_epi16(d_hi, d_hi), t_hi));
    } else {
        const __m256i k_lo = _mm256_unpacklo_epi8(k, zero), k_hi = _mm256_unpackhi_epi8(k, zero);
        const __m256i e_lo = _mm256_sub_epi16(k_lo, d_lo), e_hi = _mm256_sub_epi16(k_hi, d_hi);
        o_lo = _mm256_add_epi16(d_lo, _mm256_mulhi_epi16(_mm256_add_epi16(e_lo, e_lo), t_lo));
        o_hi = _mm256_add_epi16(d_hi, _mm256_mulhi_epi16(_mm256_add_epi16(e_hi, e_hi), t_hi));
    }
    const __m256i moved = _mm256_blendv_epi8(_mm256_packus_epi16(o_lo, o_hi), v, _mm256_set1_epi32(int(0xFF000000u)));
    return _mm256_blendv_epi8(moved, k, full);
}

// packed_row eight pixels at a time. A row not a whole number of eights ends with its last
// eight, drawn from the pixels read before the blocks were drawn (each pixel's word depends
// on its own pixel and coverage word alone, so the pixels it shares with the last block get
// the same words twice); a row shorter than eight goes through the same arithmetic, its
// pixels and coverage read and its pixels written under lane masks. Nothing past the row or
// its coverage is touched.
template <bool Black>
ORVELLA_TARGET_AVX2 ORVELLA_INLINE void packed_row_eights_AVX2(uint32_t* dst, uint32_t k_word,
                                                                const uint16_t* coverage, int count) {
    const __m256i k = _mm256_set1_epi32(int(k_word));
    if (count >= 8) {
        const bool tail = (count & 7) != 0;
        __m256i* last_at = reinterpret_cast<__m256i*>(dst + count - 8);
        __m256i last = k;
        if (tail)
            last = packed_eight_AVX2<Black>(_mm256_loadu_si256(last_at), k,
                                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + count - 8)));
        // Words of no coverage (16384) leave their pixels as they are, and words
        // of full coverage or more (49152 up) make them the colour word: eight of
        // either are settled without reading the pixels.
        const __m128i none = _mm_set1_epi16(16384);
        const __m128i full_from = _mm_set1_epi16(short(49152 - 32768)), flip = _mm_set1_epi16(short(0x8000));
        for (int i = 0; i + 8 <= count; i += 8) {
            __m256i* at = reinterpret_cast<__m256i*>(dst + i);
            const __m128i words = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coverage + i));
            if (_mm_movemask_epi8(_mm_cmpeq_epi16(words, none)) == 0xFFFF) continue;
            // The words less 32768 as signed numbers: none of them below 16384.
            if (_mm_movemask_epi8(_mm_cmpgt_epi16(full_from, _mm_xor_si128(words, flip))) == 0) {
                _mm256_storeu_si256(at, k);
                continue;
            }
            _mm256_storeu_si256(at, packed_eight_AVX2<Black>(_mm256_loadu_si256(at), k, words));
        }
        if (tail) _mm256_storeu_si256(last_at, last);
        return;
    }
    const int rest = count;
    if (rest <= 0) return;
    // The coverage words in pairs under a mask of 32-bit lanes, and an odd last word on its own.
    __m128i tail = _mm_maskload_epi32(reinterpret_cast<const int*>(coverage),
                                      _mm_cmpgt_epi32(_mm_set1_epi32(rest / 2), _mm_setr_epi32(0, 1, 2, 3)));
    if (rest & 1)
        tail = _mm_blendv_epi8(tail, _mm_set1_epi16(short(coverage[rest - 1])),
                               _mm_cmpeq_epi16(_mm_set1_epi16(short(rest - 1)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7)));
    const __m256i lanes = _mm256_cmpgt_epi32(_mm256_set1_epi32(rest), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    int* at = reinterpret_cast<int*>(dst);
    _mm256_maskstore_epi32(at, lanes, packed_eight_AVX2<Black>(_mm256_maskload_epi32(at, lanes), k, tail));
}

ORVELLA_TARGET_AVX2 ORVELLA_INLINE void packed_row_vector_AVX2(uint32_t* dst, uint32_t k, const uint16_t* coverage,
                                                                int count) {
    if (k == 0)
        packed_row_eights_AVX2<true>(dst, 0u, coverage, count);
    else
        packed_row_eights_AVX2<false>(dst, k, coverage, count);
}

struct PackedRowAVX2 {
    ORVELLA_TARGET_AVX2 void operator()(uint32_t* row, uint32_t k, const uint16_t* coverage,
                                        int count) const {
        packed_row_vector_AVX2(row, k, coverage, count);
    }
};

ORVELLA_TARGET_AVX2 ORVELLA_FORM void packed_row_AVX2(uint32_t* dst, uint32_t k, const uint16_t* coverage,
                                                      int count) {
    packed_row_vector_AVX2(dst, k, coverage, count);
}

ORVELLA_TARGET_AVX2 ORVELLA_FORM void packed_spans_AVX2(unsigned char* origin, ptrdiff_t row_step, int height,
                                                        uint32_t k, const unsigned char* spans, uint32_t span_count,
                                                        const uint16_t* coverage) {
    packed_spans(origin, row_step, height, k, spans, span_count, coverage, PackedRowAVX2{});
}
#endif

} // namespace

void composite_flat_color(short method, int opacity, CPixel* dst, CPixel color, const int* mask,
                          short count) {
    if (nothing_to_do(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity) {
        if (color.value == 0)
            flat_normal32_blocks(dst, mask, count, 0u, [](CPixel& d, int m) { black_path_pixel(d, m); });
        else
            flat_normal32_blocks(dst, mask, count, color.value,
                                 [color](CPixel& d, int m) { general_path_pixel(d, color, m); });
        return;
    }
    if (method == kCompositeNormal) {
        flat_normal32(opacity, dst, color, mask, count, AlwaysOn{});
        return;
    }
    dispatch<true>(method, dst, FlatMask32{color, mask, opacity}, count);
}

void composite_flat_color8(short method, int opacity, CPixel* dst, CPixel color,
                           const unsigned char* mask, short count) {
    if (nothing_to_do(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity)
        return run_normal<true>(dst, FastFlatMask8{color, mask}, count);
    dispatch<true>(method, dst, FlatMask8{color, mask, opacity}, count);
}

void composite_flat_color8_inverse(short method, int opacity, CPixel* dst, CPixel color,
                                   const unsigned char* mask, short count) {
    if (nothing_to_do(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity)
        return run_normal<true>(dst, FastFlatMask8Inverse{color, mask}, count);
    dispatch<true>(method, dst, FlatMask8Inverse{color, mask, opacity}, count);
}

void composite_overlay_flat_color(short method, int opacity, CPixel* dst, CPixel color,
                                  short count) {
    if (nothing_to_do(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity) {
        for (int i = 0; i < count; ++i)
            dst[i] = color;
        return;
    }
    dispatch<true>(method, dst, FlatNoMask{color, opacity}, count);
}

void composite_flat_color_opacity(int opacity, CPixel* dst, CPixel color, const int* mask,
                                  short count, const bool* pattern, unsigned short length,
                                  unsigned short start) {
    // An empty pattern has no "on" position (and would divide by zero).
    if (count <= 0 || opacity == 0 || length == 0) return;
    auto gate = [&](int i) {
        unsigned k = ((unsigned(start) + unsigned(i)) & 0xFFFFu) % length;
        return pattern[k];
    };
    flat_normal32(opacity, dst, color, mask, count, gate);
}

void composite_flat_color_packed(CPixel* dst, CPixel color, const uint16_t* coverage, short count) {
    if (count <= 0) return;
    static_assert(sizeof(CPixel) == sizeof(uint32_t));
    uint32_t* row = reinterpret_cast<uint32_t*>(dst);
    using Zantiq::Orvella::Utility::simd::Level;
    switch (Zantiq::Orvella::Utility::simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
    case Level::avx2: packed_row_AVX2(row, color.value, coverage, count); return;
#endif
    case Level::sse2: packed_row_SSE2(row, color.value, coverage, count); return;
    default: break;
    }
    for (int i = 0; i < count; ++i) {
        ORVELLA_SCALAR_STEP(i);
        const int v = (int(coverage[i]) - 16384) * 2;
        if (color.value == 0)
            black_path_pixel(dst[i], v);
        else
            general_path_pixel(dst[i], color, v);
    }
}

void composite_flat_color_packed_spans(unsigned char* origin, ptrdiff_t row_step, int height, CPixel color,
                                       const unsigned char* spans, uint32_t span_count, const uint16_t* coverage) {
    using Zantiq::Orvella::Utility::simd::Level;
    switch (Zantiq::Orvella::Utility::simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
    case Level::avx2: packed_spans_AVX2(origin, row_step, height, color.value, spans, span_count, coverage); return;
#endif
    case Level::sse2: packed_spans_SSE2(origin, row_step, height, color.value, spans, span_count, coverage); return;
    default: break;
    }
    for (uint32_t s = 0; s < span_count; ++s) {
        PackedCoverageSpan span;
        std::memcpy(&span, spans + size_t(s) * sizeof(PackedCoverageSpan), sizeof(PackedCoverageSpan));
        if (span.count <= 0) continue;
        composite_flat_color_packed(reinterpret_cast<CPixel*>(origin + ptrdiff_t(span.row) * row_step) + span.x,
                                    color, coverage, short(span.count));
        coverage += span.count;
    }
}

} // namespace Zantiq::Orvella::Utility
