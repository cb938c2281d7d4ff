// The 16-bit pixel compositing kernels: normal and multiply on Pixel16 rows, with the same
// weights as the 32-bit kernels and the 16-bit coverage mix as the per-pixel step.
#include "utility/composite16.h"

#include "utility/color_mix.h"
#include "utility/composite_methods.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstdint>

namespace Zantiq::Orvella::Utility {

using composite_detail::weight32;
using composite_detail::weight8;

namespace {

constexpr int kFullOpacity16 = 0x10000;
constexpr unsigned kFieldMask = 0x1F;
constexpr unsigned kColourBits = 0x7FFF;

bool nothing_to_do16(short method, int opacity, short count) {
    return count <= 0 || opacity == 0 ||
           (method != kCompositeNormal && method != kCompositeMultiply);
}

bool present(Pixel16 p) {
    return (p & kPixel16Present) != 0;
}

// Each 5-bit field (d x s) >> 5, so white times white gives 30; the flag comes from s.
inline Pixel16 multiply16(Pixel16 d, Pixel16 s) {
    unsigned out = s & kPixel16Present;
    for (int shift = 0; shift <= 10; shift += 5) {
        const unsigned cd = (d >> shift) & kFieldMask, cs = (s >> shift) & kFieldMask;
        out |= ((cd * cs) >> 5) << shift;
    }
    return Pixel16(out);
}

// --- Pixel rules: D given the source (or colour) S and the weight w. ---

struct NormalRule {
    static void apply(Pixel16& d, Pixel16 s, int w) { d = mix16(d, s, w); }
};

struct MultiplyRule {
    static void apply(Pixel16& d, Pixel16 s, int w) {
        if (w > 0) d = mix16(d, multiply16(d, s), w);
    }
};

// --- Coverage sources: open(i) gates pixel i, source(i) is S, weight(i) is w. ---

struct Scan16Mask32 {
    const Pixel16* src;
    const int* mask;
    int opacity;
    bool open(int) const { return true; }
    Pixel16 source(int i) const { return src[i]; }
    int weight(int i) const { return weight32(mask[i], opacity); }
};

struct Scan16Mask8 {
    const Pixel16* src;
    const unsigned char* mask;
    int opacity;
    bool open(int) const { return true; }
    Pixel16 source(int i) const { return src[i]; }
    int weight(int i) const { return weight8(mask[i], opacity); }
};

struct ScanOwnFlag {
    const Pixel16* src;
    int opacity;
    bool open(int i) const { return present(src[i]); }
    Pixel16 source(int i) const { return src[i]; }
    int weight(int) const { return opacity; }
};

struct ScanOwnFlagFlat {
    const Pixel16* src;
    Pixel16 color;
    int opacity;
    bool open(int i) const { return present(src[i]); }
    Pixel16 source(int) const { return color; }
    int weight(int) const { return opacity; }
};

struct FlatMask32 {
    Pixel16 color;
    const int* mask;
    int opacity;
    bool open(int) const { return true; }
    Pixel16 source(int) const { return color; }
    int weight(int i) const { return weight32(mask[i], opacity); }
};

// A flat colour under an 8-bit mask, or under its inverse.
template <bool Inverse> struct FlatMask8Of {
    Pixel16 color;
    const unsigned char* mask;
    int opacity;
    bool open(int) const { return true; }
    Pixel16 source(int) const { return color; }
    int weight(int i) const { return weight8(Inverse ? 255u - mask[i] : mask[i], opacity); }
};
using FlatMask8 = FlatMask8Of<false>;
using FlatMask8Inverse = FlatMask8Of<true>;

struct FlatNoMask {
    Pixel16 color;
    int opacity;
    bool open(int) const { return true; }
    Pixel16 source(int) const { return color; }
    int weight(int) const { return opacity; }
};

template <class Rule, class Cover> void run_row16(Pixel16* dst, const Cover& cover, int count) {
    for (int i = 0; i < count; ++i)
        if (cover.open(i)) Rule::apply(dst[i], cover.source(i), cover.weight(i));
}

// The general path of both methods; the caller has checked the method.
template <class Cover> void dispatch16(short method, Pixel16* dst, const Cover& cover, int count) {
    if (method == kCompositeNormal)
        run_row16<NormalRule>(dst, cover, count);
    else
        run_row16<MultiplyRule>(dst, cover, count);
}

// Full-opacity normal method through a 32-bit mask when the colour word is 0: each field
// moves down by floor(d x t / 32768); D keeps its flag unless the mask is full.
inline void black_path_pixel16(Pixel16& d, int m) {
    if (m >= 0x10000) {
        d = 0;
        return;
    }
    if (m <= 0) return;
    const int t = m >> 1;
    unsigned out = d & kPixel16Present;
    for (int shift = 0; shift <= 10; shift += 5) {
        const int cd = int((d >> shift) & kFieldMask);
        out |= unsigned(cd - ((cd * t) >> 15)) << shift;
    }
    d = Pixel16(out);
}

// Full-opacity normal method through a 32-bit mask for any other colour: the colour whole
// at full coverage, else each field moved by floor((k - d) x t / 32768) without rounding.
inline void general_path_pixel16(Pixel16& d, Pixel16 k, int m) {
    if (m <= 0) return;
    if (m >= 0x10000) {
        d = k;
        return;
    }
    const int t = m >> 1;
    unsigned out = d & kPixel16Present;
    for (int shift = 0; shift <= 10; shift += 5) {
        const int cd = int((d >> shift) & kFieldMask), ck = int((k >> shift) & kFieldMask);
        out |= unsigned(cd + (((ck - cd) * t) >> 15)) << shift;
    }
    d = Pixel16(out);
}

#if defined(__SSE2__)
// Eight pixels moved toward the colour fields k (one field per 16-bit lane, pre-shifted
// by 10) by t / 32768 with the rounding of mix16: mulhi gives floor(diff x t / 64), and
// floor((that + 256) / 512) equals floor((diff x t + 16384) / 32768).
inline __m128i mix_field8(__m128i d, __m128i kShifted, __m128i t) {
    const __m128i diff = _mm_sub_epi16(kShifted, _mm_slli_epi16(d, 10));
    const __m128i step =
        _mm_srai_epi16(_mm_add_epi16(_mm_mulhi_epi16(diff, t), _mm_set1_epi16(256)), 9);
    return _mm_max_epi16(_mm_add_epi16(d, step), _mm_setzero_si128());
}
#endif

// The normal method with no mask: each pixel := mix16(pixel, colour, opacity). Scalar up to
// a 16-byte boundary, then eight pixels per SSE2 step, then the remainder.
void overlay_normal16(Pixel16* dst, Pixel16 color, int opacity, int count) {
    if (opacity <= 0) return; // mix16 keeps every pixel
    int i = 0;
#if defined(__SSE2__)
    while (i < count && (reinterpret_cast<uintptr_t>(dst + i) & 15) != 0) {
        dst[i] = mix16(dst[i], color, opacity);
        ++i;
    }
    if (opacity >= 0x10000) {
        const __m128i eight = _mm_set1_epi16(short(color));
        for (; i + 8 <= count; i += 8)
            _mm_store_si128(reinterpret_cast<__m128i*>(dst + i), eight);
    } else {
        const __m128i t = _mm_set1_epi16(short(opacity >> 1));
        const __m128i field = _mm_set1_epi16(short(kFieldMask));
        const __m128i flag = _mm_set1_epi16(short(kPixel16Present));
        const __m128i kb = _mm_set1_epi16(short((color & kFieldMask) << 10));
        const __m128i kg = _mm_set1_epi16(short(((color >> 5) & kFieldMask) << 10));
        const __m128i kr = _mm_set1_epi16(short(((color >> 10) & kFieldMask) << 10));
        for (; i + 8 <= count; i += 8) {
            auto* p = reinterpret_cast<__m128i*>(dst + i);
            const __m128i v = _mm_load_si128(p);
            const __m128i b = mix_field8(_mm_and_si128(v, field), kb, t);
            const __m128i g = mix_field8(_mm_and_si128(_mm_srli_epi16(v, 5), field), kg, t);
            const __m128i r = mix_field8(_mm_and_si128(_mm_srli_epi16(v, 10), field), kr, t);
            __m128i out = _mm_or_si128(_mm_and_si128(v, flag), b);
            out = _mm_or_si128(out, _mm_slli_epi16(g, 5));
            out = _mm_or_si128(out, _mm_slli_epi16(r, 10));
            _mm_store_si128(p, out);
        }
    }
#endif
    // The remainder; without SSE2, every pixel.
    for (; i < count; ++i)
        dst[i] = mix16(dst[i], color, opacity);
}

// The normal pass at full opacity under an 8-bit mask (its inverse when
// `Inverse`): where the coverage is whole the pixel becomes `whole(i)`, and
// where it is partial it mixes toward `toward(i)` by it.
template <bool Inverse, class Whole, class Toward>
void normal_under_mask8(Pixel16* dst, const unsigned char* mask, int count, Whole&& whole, Toward&& toward) {
    for (int i = 0; i < count; ++i) {
        const unsigned m = Inverse ? 255u - mask[i] : mask[i];
        if (m == 255)
            dst[i] = whole(i);
        else if (m != 0)
            dst[i] = mix16(dst[i], toward(i), int(m * 257));
    }
}

} // namespace

void composite_scan16(short method, int opacity, Pixel16* dst, const Pixel16* src, const int* mask,
                      short count) {
    if (nothing_to_do16(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity16) {
        for (int i = 0; i < count; ++i) {
            const int m = mask[i];
            if (m >= 0x10000)
                dst[i] = src[i];
            else if (m > 0)
                dst[i] = mix16(dst[i], src[i], m);
        }
        return;
    }
    dispatch16(method, dst, Scan16Mask32{src, mask, opacity}, count);
}

void composite_scan8_16(short method, int opacity, Pixel16* dst, const Pixel16* src,
                        const unsigned char* mask, short count) {
    if (nothing_to_do16(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity16) {
        const auto source = [src](int i) { return src[i]; };
        normal_under_mask8<false>(dst, mask, count, source, source);
        return;
    }
    dispatch16(method, dst, Scan16Mask8{src, mask, opacity}, count);
}

void composite_scan16_alpha(short method, int opacity, Pixel16* dst, const Pixel16* src,
                            short count) {
    if (nothing_to_do16(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity16) {
        for (int i = 0; i < count; ++i)
            if (present(src[i])) dst[i] = src[i];
        return;
    }
    dispatch16(method, dst, ScanOwnFlag{src, opacity}, count);
}

void composite_scan16_flat_color(short method, int opacity, Pixel16* dst, const Pixel16* src,
                                 short count, Pixel16 color) {
    if (nothing_to_do16(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity16) {
        for (int i = 0; i < count; ++i)
            if (present(src[i])) dst[i] = color;
        return;
    }
    dispatch16(method, dst, ScanOwnFlagFlat{src, color, opacity}, count);
}

void composite_flat_color16(short method, int opacity, Pixel16* dst, Pixel16 color, const int* mask,
                            short count) {
    if (nothing_to_do16(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity16) {
        if (color == 0) {
            for (int i = 0; i < count; ++i)
                black_path_pixel16(dst[i], mask[i]);
        } else {
            for (int i = 0; i < count; ++i)
                general_path_pixel16(dst[i], color, mask[i]);
        }
        return;
    }
    dispatch16(method, dst, FlatMask32{color, mask, opacity}, count);
}

void composite_flat_color8_16(short method, int opacity, Pixel16* dst, Pixel16 color,
                              const unsigned char* mask, short count) {
    if (nothing_to_do16(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity16) {
        // A whole cover keeps the destination's flag.
        normal_under_mask8<false>(
            dst, mask, count, [dst, color](int i) { return Pixel16((dst[i] & kPixel16Present) | (color & kColourBits)); },
            [color](int) { return color; });
        return;
    }
    dispatch16(method, dst, FlatMask8{color, mask, opacity}, count);
}

void composite_flat_color8_inverse16(short method, int opacity, Pixel16* dst, Pixel16 color,
                                     const unsigned char* mask, short count) {
    if (nothing_to_do16(method, opacity, count)) return;
    if (method == kCompositeNormal && opacity == kFullOpacity16) {
        const auto flat = [color](int) { return color; };
        normal_under_mask8<true>(dst, mask, count, flat, flat);
        return;
    }
    dispatch16(method, dst, FlatMask8Inverse{color, mask, opacity}, count);
}

void composite_overlay_flat_color16(short method, int opacity, Pixel16* dst, Pixel16 color,
                                    short count) {
    if (nothing_to_do16(method, opacity, count)) return;
    if (method == kCompositeNormal) {
        overlay_normal16(dst, color, opacity, count);
        return;
    }
    dispatch16(method, dst, FlatNoMask{color, opacity}, count);
}

} // namespace Zantiq::Orvella::Utility
