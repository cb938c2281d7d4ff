// Flat-colour kernels: one colour word composited into a destination row through a 32-bit,
// 8-bit or inverted 8-bit coverage row, the opacity alone, or a pattern-gated mask row.
#include "utility/composite_methods.h"

#include <algorithm>
#include <cstring>

#include "utility/coverage_blocks.h"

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

template <class Pixel>
void flat_normal32_blocks(CPixel* dst, const int* mask, int count, uint32_t full, const Pixel& pixel) {
    constexpr int kBlock = kCoverageBlock;
    int i = 0, mixed = 0; // the blocks from `mixed` to i go pixel by pixel, together
    for (; i + kBlock <= count; i += kBlock) {
        const CoverageBlock cover = coverage_block(mask + i);
        if (cover == CoverageBlock::kMixed) continue;
        flat_normal32_run(dst, mask, mixed, i, pixel);
        mixed = i + kBlock;
        if (cover == CoverageBlock::kFull)
            for (int k = 0; k < kBlock; ++k) dst[i + k] = CPixel(full);
    }
    flat_normal32_run(dst, mask, mixed, count, pixel);
}

// Normal method through a 32-bit mask, for every pixel where gate(i) is true.
template <class Gate>
void flat_normal32(int opacity, CPixel* dst, CPixel color, const int* mask, int count,
                   const Gate& gate) {
    if (opacity != kFullOpacity) {
        for (int i = 0; i < count; ++i)
            if (gate(i)) dst[i] = mix(dst[i], color, weight32(mask[i], opacity));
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

// The two full-opacity normal paths above on 16-bit coverage p = v / 2 + 16384: the weight
// v >> 1 clamped is p - 16384 clamped to [0, 32768], and v >= 0x10000 is a weight of 32768.
// One pixel at a time in plain integers, so that each form of the loop computes the same.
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

ORVELLA_TARGET_SSE2 ORVELLA_FORM void packed_row_SSE2(uint32_t* dst, uint32_t k, const uint16_t* coverage,
                                                      int count) {
    packed_row(dst, k, coverage, count);
}

// The rows of a block a span list names, each through packed_row. While a row is drawn,
// the same columns eight rows on (a glyph's rows lie a picture's width apart, too far for
// the processor to foresee) and the pixels right of it (where the next glyphs of a line
// draw) are asked for; those may lie beyond the block, so their addresses are numbers
// only, and a fetch asked for there is dropped.
ORVELLA_INLINE void packed_spans(unsigned char* origin, ptrdiff_t row_step, int height, uint32_t k,
                                 const unsigned char* spans, uint32_t span_count, const uint16_t* coverage) {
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
        packed_row(row, k, coverage, span.count);
        coverage += span.count;
    }
}

ORVELLA_TARGET_SSE2 ORVELLA_FORM void packed_spans_SSE2(unsigned char* origin, ptrdiff_t row_step, int height,
                                                        uint32_t k, const unsigned char* spans, uint32_t span_count,
                                                        const uint16_t* coverage) {
    packed_spans(origin, row_step, height, k, spans, span_count, coverage);
}

#if ORVELLA_HAVE_AVX2_FORM
ORVELLA_TARGET_AVX2 ORVELLA_FORM void packed_row_AVX2(uint32_t* dst, uint32_t k, const uint16_t* coverage,
                                                      int count) {
    packed_row(dst, k, coverage, count);
}

ORVELLA_TARGET_AVX2 ORVELLA_FORM void packed_spans_AVX2(unsigned char* origin, ptrdiff_t row_step, int height,
                                                        uint32_t k, const unsigned char* spans, uint32_t span_count,
                                                        const uint16_t* coverage) {
    packed_spans(origin, row_step, height, k, spans, span_count, coverage);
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
