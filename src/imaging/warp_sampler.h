// Bilinear sampling of a plain block of pixel words held in memory, at 16.16
// positions, with the rounding of the picture samplers (pixel i covers
// [i, i + 1), positions clamp to the edges, 15-bit fractions, vertical then
// horizontal), so warps that read a copy of their target give the same words.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Imaging {

// Rows of `width` words, `height` of them, one after another.
struct WarpSource {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

namespace warp_sampler_detail {

inline int Lerp15(int a, int b, int f) { return a + (((b - a) * f) >> 15); }

// One position's column or row and its 15-bit fraction: shifted by half a
// pixel and held so the pair it starts lies inside the line.
struct Axis {
    int first = 0, second = 0, fraction = 0;
};

inline Axis AxisAt(int64_t at, int size) {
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

} // namespace warp_sampler_detail

// All four bytes of the word at the 16.16 position (x, y); 0 for an empty
// source. A source one pixel wide or high samples along its one line.
inline uint32_t sample_bilinear(const WarpSource& s, int64_t x, int64_t y) {
    namespace d = warp_sampler_detail;
    if (s.pixels == nullptr || s.width <= 0 || s.height <= 0) return 0;
    const d::Axis h = d::AxisAt(x, s.width);
    const d::Axis v = d::AxisAt(y, s.height);
    const uint32_t* top = s.pixels + int64_t(v.first) * s.width;
    const uint32_t* bottom = s.pixels + int64_t(v.second) * s.width;
    const uint32_t t0 = top[h.first], t1 = top[h.second], b0 = bottom[h.first], b1 = bottom[h.second];
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int left = d::Lerp15(int((t0 >> shift) & 0xFF), int((b0 >> shift) & 0xFF), v.fraction);
        const int right = d::Lerp15(int((t1 >> shift) & 0xFF), int((b1 >> shift) & 0xFF), v.fraction);
        out |= uint32_t(d::Lerp15(left, right, h.fraction)) << shift;
    }
    return out;
}

// Each byte of the word at (x, y) times 16 (0 to 4080), out[0] the lowest
// byte (blue) to out[3] the mask byte, as the picture samplers give them:
// truncated, or with `round` both steps rounded half up. All 0 for an empty
// source.
inline void sample_bilinear16(const WarpSource& s, int64_t x, int64_t y, bool round, int out[4]) {
    namespace d = warp_sampler_detail;
    out[0] = out[1] = out[2] = out[3] = 0;
    if (s.pixels == nullptr || s.width <= 0 || s.height <= 0) return;
    const d::Axis h = d::AxisAt(x, s.width);
    const d::Axis v = d::AxisAt(y, s.height);
    const uint32_t* top = s.pixels + int64_t(v.first) * s.width;
    const uint32_t* bottom = s.pixels + int64_t(v.second) * s.width;
    const uint32_t t0 = top[h.first], t1 = top[h.second], b0 = bottom[h.first], b1 = bottom[h.second];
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
inline void sample_bilinear16_transparent(const WarpSource& s, int64_t x, int64_t y, bool opacityMask, int out[4]) {
    namespace d = warp_sampler_detail;
    out[0] = out[1] = out[2] = out[3] = 0;
    if (s.pixels == nullptr || s.width <= 0 || s.height <= 0) return;
    const d::Axis h = d::AxisAt(x, s.width);
    const d::Axis v = d::AxisAt(y, s.height);
    const uint32_t* top = s.pixels + int64_t(v.first) * s.width;
    const uint32_t* bottom = s.pixels + int64_t(v.second) * s.width;
    const uint32_t words[4] = {top[h.first], top[h.second], bottom[h.first], bottom[h.second]};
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

} // namespace Zantiq::Orvella::Imaging
