// Bilinear sampling of a plain block of pixel words held in memory, at 16.16
// positions, with the rounding of the picture samplers (pixel i covers
// [i, i + 1), positions clamp to the edges, 15-bit fractions, vertical then
// horizontal), so warps that read a copy of their target give the same words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

#include "utility/simd_forms.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Zantiq::Orvella::Imaging {

// Rows of `width` words, `height` of them, one after another.
struct WarpSource {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// The per-sample functions are always inlined: the optimised kernels that call
// them must not reach an unoptimised copy another file left for the linker.
namespace warp_sampler_detail {

ORVELLA_INLINE int Lerp15(int a, int b, int f) { return a + (((b - a) * f) >> 15); }

// One position's column or row and its 15-bit fraction: shifted by half a
// pixel and held so the pair it starts lies inside the line.
struct Axis {
    int first = 0, second = 0, fraction = 0;
};

ORVELLA_INLINE Axis AxisAt(int64_t at, int size) {
    Axis a;
    if (size < 2) return a;
    int64_t u = at - 0x8000;
    const int64_t most = (int64_t(size) << 16) - 0x10001;
    u = u < 0 ? 0 : u > most ? most : u;
    a.first = int(u >> 16);
    a.second = a.first + 1;
    a.fraction = int((u & 0xFFFF) >> 1);
    return a;
}

// The four words around a position with the fractions between them:
// words[0] and [1] the upper pair, [2] and [3] the lower.
struct Quad {
    Axis h, v;
    uint32_t words[4];
};

// The quad at the 16.16 position (x, y); false for an empty source.
ORVELLA_INLINE bool QuadAt(const WarpSource& s, int64_t x, int64_t y, Quad& q) {
    if (s.pixels == nullptr || s.width <= 0 || s.height <= 0) return false;
    q.h = AxisAt(x, s.width);
    q.v = AxisAt(y, s.height);
    const uint32_t* top = s.pixels + int64_t(q.v.first) * s.width;
    const uint32_t* bottom = s.pixels + int64_t(q.v.second) * s.width;
    q.words[0] = top[q.h.first];
    q.words[1] = top[q.h.second];
    q.words[2] = bottom[q.h.first];
    q.words[3] = bottom[q.h.second];
    return true;
}

} // namespace warp_sampler_detail

// The bilinear blend of four words, every byte: the upper pair (t0, t1) and
// the lower (b0, b1) interpolated vertically by the 15-bit fraction fy, then
// the two columns horizontally by fx, each step a + floor((b - a) f / 2^15).
// In vector form the floor comes from the high half of 2 (b - a) f.
ORVELLA_INLINE uint32_t bilinear_words(uint32_t t0, uint32_t t1, uint32_t b0, uint32_t b1, int fx, int fy) {
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i top = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(uint64_t(t1) << 32 | t0)), zero);
    const __m128i bottom = _mm_unpacklo_epi8(_mm_cvtsi64_si128(int64_t(uint64_t(b1) << 32 | b0)), zero);
    const __m128i columns =
        _mm_add_epi16(top, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(bottom, top), 1), _mm_set1_epi16(int16_t(fy))));
    const __m128i right = _mm_srli_si128(columns, 8);
    const __m128i blend = _mm_add_epi16(
        columns, _mm_mulhi_epi16(_mm_slli_epi16(_mm_sub_epi16(right, columns), 1), _mm_set1_epi16(int16_t(fx))));
    return uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(blend, blend)));
#else
    namespace d = warp_sampler_detail;
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int left = d::Lerp15(int((t0 >> shift) & 0xFF), int((b0 >> shift) & 0xFF), fy);
        const int right = d::Lerp15(int((t1 >> shift) & 0xFF), int((b1 >> shift) & 0xFF), fy);
        out |= uint32_t(d::Lerp15(left, right, fx)) << shift;
    }
    return out;
#endif
}

// All four bytes of the word at the 16.16 position (x, y); 0 for an empty
// source. A source one pixel wide or high samples along its one line.
ORVELLA_INLINE uint32_t sample_bilinear(const WarpSource& s, int64_t x, int64_t y) {
    namespace d = warp_sampler_detail;
    d::Quad q;
    if (!d::QuadAt(s, x, y, q)) return 0;
    return bilinear_words(q.words[0], q.words[1], q.words[2], q.words[3], q.h.fraction, q.v.fraction);
}

// Each byte of the word at (x, y) times 16 (0 to 4080), out[0] the lowest
// byte (blue) to out[3] the mask byte, as the picture samplers give them:
// truncated, or with `round` both steps rounded half up. All 0 for an empty
// source.
ORVELLA_INLINE void sample_bilinear16(const WarpSource& s, int64_t x, int64_t y, bool round, int out[4]) {
    namespace d = warp_sampler_detail;
    out[0] = out[1] = out[2] = out[3] = 0;
    d::Quad q;
    if (!d::QuadAt(s, x, y, q)) return;
    const d::Axis &h = q.h, &v = q.v;
    const uint32_t t0 = q.words[0], t1 = q.words[1], b0 = q.words[2], b1 = q.words[3];
    const int down = round ? 1024 : 0, across = round ? 16384 : 0;
    for (int i = 0; i < 4; ++i) {
        const int shift = 8 * i;
        const auto column = [&](uint32_t upper, uint32_t lower) {
            const int a = int((upper >> shift) & 0xFF), b = int((lower >> shift) & 0xFF);
            return a * 16 + (((b - a) * v.fraction + down) >> 11);
        };
        const int left = column(t0, b0), right = column(t1, b1);
        out[i] = left + (((right - left) * h.fraction + across) >> 15);
    }
}

// The same four components for a picture whose mask byte is transparency
// (opacity when `opacityMask`): each colour is interpolated weighted by its
// pixel's opacity, so a fully transparent pixel lends no colour.
ORVELLA_INLINE void sample_bilinear16_transparent(const WarpSource& s, int64_t x, int64_t y, bool opacityMask,
                                                  int out[4]) {
    namespace d = warp_sampler_detail;
    out[0] = out[1] = out[2] = out[3] = 0;
    d::Quad q;
    if (!d::QuadAt(s, x, y, q)) return;
    const d::Axis &h = q.h, &v = q.v;
    const uint32_t* words = q.words;
    const auto lerp16 = [&](const int64_t c[4]) {
        const int64_t left = c[0] * 16 + (((c[2] - c[0]) * v.fraction + 1024) >> 11);
        const int64_t right = c[1] * 16 + (((c[3] - c[1]) * v.fraction + 1024) >> 11);
        return left + (((right - left) * h.fraction + 16384) >> 15);
    };
    int64_t opacity[4], mask[4];
    for (int i = 0; i < 4; ++i) {
        mask[i] = int64_t(words[i] >> 24);
        opacity[i] = opacityMask ? mask[i] : 255 - mask[i];
    }
    const int64_t o = lerp16(opacity);
    out[3] = int(lerp16(mask));
    if (o <= 0) return;
    for (int b = 0; b < 3; ++b) {
        int64_t weighted[4];
        for (int i = 0; i < 4; ++i)
            weighted[i] = int64_t((words[i] >> (8 * b)) & 0xFF) * opacity[i];
        const int64_t c = (lerp16(weighted) * 16 + o / 2) / o;
        out[b] = int(c < 0 ? 0 : c > 4080 ? 4080 : c);
    }
}

// `s` with a border of one pixel on every side that repeats the edge pixels
// fully transparent (mask byte 0xFF, or 0 when the mask byte is opacity), so
// that samples past the picture weigh nothing; the copy's positions are one
// pixel further right and down. False when the copy cannot be had.
inline bool transparent_border_copy(const WarpSource& s, bool opacityMask, std::vector<uint32_t>& copy,
                                    WarpSource& bordered) {
    if (s.pixels == nullptr || s.width <= 0 || s.height <= 0) return false;
    const int w = s.width + 2, h = s.height + 2;
    try {
        copy.resize(std::size_t(w) * std::size_t(h));
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < h; ++y) {
        const int sy = y < 1 ? 0 : y > s.height ? s.height - 1 : y - 1;
        for (int x = 0; x < w; ++x) {
            const int sx = x < 1 ? 0 : x > s.width ? s.width - 1 : x - 1;
            uint32_t v = s.pixels[std::size_t(sy) * std::size_t(s.width) + std::size_t(sx)];
            if (sy != y - 1 || sx != x - 1) v = opacityMask ? v & 0x00FFFFFFu : v | 0xFF000000u;
            copy[std::size_t(y) * std::size_t(w) + std::size_t(x)] = v;
        }
    }
    bordered = WarpSource{copy.data(), w, h};
    return true;
}

// The average of samples of a layer with transparency: colour weighted by
// each sample's opacity, the mask byte the mean; no opaque weight at all
// gives 0xFF000000.
class TransparentSampleSum {
public:
    explicit TransparentSampleSum(bool opacityMask) : mOpacityMask(opacityMask) {}
    ORVELLA_INLINE void add(const int c[4]) {
        const int64_t w = mOpacityMask ? c[3] : 4080 - c[3];
        for (int i = 0; i < 3; ++i)
            mSums[i] += (c[i] * w + 2048) >> 12;
        mWeight += w;
    }
    uint32_t result(int count) const {
        const int64_t q = mWeight >> 6;
        if (q == 0 || count <= 0) return 0xFF000000u;
        uint32_t word = 0;
        for (int i = 0; i < 3; ++i) {
            const int64_t v = ((mSums[i] * 64 + q / 2) / q + 8) >> 4;
            word |= uint32_t(v < 0 ? 0 : v > 255 ? 255 : v) << (8 * i);
        }
        const int64_t a = ((mWeight + count / 2) / count + 8) >> 4;
        return word | (uint32_t(mOpacityMask ? a : 255 - a) & 0xFFu) << 24;
    }

private:
    bool mOpacityMask;
    int64_t mSums[3] = {0, 0, 0};
    int64_t mWeight = 0;
};

// The plain average of samples' low `bytes` bytes (3: blue, green, red; 1: a
// channel's value); the other bytes of `own` are kept.
class PlainSampleSum {
public:
    explicit PlainSampleSum(int bytes) : mBytes(bytes) {}
    ORVELLA_INLINE void add(const int c[4]) {
        for (int i = 0; i < mBytes; ++i)
            mSums[i] += c[i];
    }
    uint32_t result(int count, uint32_t own) const {
        uint32_t word = own;
        if (count <= 0) return word;
        for (int i = 0; i < mBytes; ++i) {
            const int64_t v = ((mSums[i] + count / 2) / count + 8) >> 4;
            word = (word & ~(0xFFu << (8 * i))) | uint32_t(v < 0 ? 0 : v > 255 ? 255 : v) << (8 * i);
        }
        return word;
    }

private:
    int mBytes;
    int64_t mSums[3] = {0, 0, 0};
};

} // namespace Zantiq::Orvella::Imaging
