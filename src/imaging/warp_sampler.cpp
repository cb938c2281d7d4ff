// The bilinear sampler of the warps over a block of pixel words.
#include "imaging/warp_sampler.h"

#include <algorithm>

namespace Zantiq::Orvella::Imaging {

namespace {

inline int WarpLerp15(int a, int b, int f) { return a + (((b - a) * f) >> 15); }

// One position's column or row and its 15-bit fraction: shifted by half a
// pixel and held so the pair it starts lies inside the line.
struct WarpAxis {
    int first = 0, second = 0, fraction = 0;
};

WarpAxis WarpAxisAt(int64_t at, int size) {
    WarpAxis a;
    if (size < 2) return a;
    const int64_t u = std::clamp<int64_t>(at - 0x8000, 0, (int64_t(size) << 16) - 0x10001);
    a.first = int(u >> 16);
    a.second = a.first + 1;
    a.fraction = int((u & 0xFFFF) >> 1);
    return a;
}

} // namespace

uint32_t sample_bilinear(const WarpSource& s, int64_t x, int64_t y) {
    if (s.pixels == nullptr || s.width <= 0 || s.height <= 0) return 0;
    const WarpAxis h = WarpAxisAt(x, s.width);
    const WarpAxis v = WarpAxisAt(y, s.height);
    const uint32_t* top = s.pixels + int64_t(v.first) * s.width;
    const uint32_t* bottom = s.pixels + int64_t(v.second) * s.width;
    const uint32_t t0 = top[h.first], t1 = top[h.second], b0 = bottom[h.first], b1 = bottom[h.second];
    uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const int left = WarpLerp15(int((t0 >> shift) & 0xFF), int((b0 >> shift) & 0xFF), v.fraction);
        const int right = WarpLerp15(int((t1 >> shift) & 0xFF), int((b1 >> shift) & 0xFF), v.fraction);
        out |= uint32_t(WarpLerp15(left, right, h.fraction)) << shift;
    }
    return out;
}

} // namespace Zantiq::Orvella::Imaging
