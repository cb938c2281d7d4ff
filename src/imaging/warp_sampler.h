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

} // namespace Zantiq::Orvella::Imaging
