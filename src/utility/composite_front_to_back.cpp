// Front-to-back kernels: each lays one row of a back layer behind a destination row whose mask
// byte holds the transparency still left, so opaque pixels stop changing.
#include "utility/color_mix.h"
#include "utility/composite.h"

namespace Zantiq::Orvella::Utility {

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr int kFullOpacityBehind = 0x10000;

// Lays back colour b with coverage a (0-255) behind pixel d.
inline void lay_behind(CPixel& d, CPixel b, int a) {
    int t = int(d.mask());
    if (t == 0) return; // already opaque
    if (t == 255) {
        d = (b.value & 0x00FFFFFFu) | (uint32_t(255 - a) << 24);
        return;
    }
    int f = 255 - t;
    // a * f * 257 / 65536 stands in for a * f / 255.
    int l = a + f - ((a * f * 257) >> 16);
    if (l > 255) l = 255;
    int e = ((l - f) * 65536) / l; // the back layer's share of the colour
    uint32_t color;
    if (e >= 0x10000)
        color = b.value & 0x00FFFFFFu;
    else if (e <= 0)
        color = d.value & 0x00FFFFFFu;
    else
        color = Utility::mix_by_fraction(d, b, e >> 1).value & 0x00FFFFFFu;
    d = color | (uint32_t(255 - l) << 24);
}

// Coverage c (0-255) scaled by the opacity, never above 255: an opacity
// above 1.0 lays as at 1.0.
inline int scaled_coverage(int c, int opacity) {
    if (opacity == kFullOpacityBehind) return c;
    const int a = (c * opacity) >> 16;
    return a > 255 ? 255 : a;
}

// Lays `source(i)` behind each pixel an 8-bit mask covers, at the mask's
// coverage scaled by the opacity.
template <class Source>
void lay_behind_masked8(int opacity, CPixel* dst, const unsigned char* mask, short count, Source&& source) {
    if (count <= 0 || opacity == 0) return;
    for (int i = 0; i < count; ++i)
        if (mask[i] != 0) lay_behind(dst[i], source(i), scaled_coverage(mask[i], opacity));
}

} // namespace

void f2b_composite_scan8(int opacity, CPixel* dst, const CPixel* src, const unsigned char* mask,
                         short count) {
    lay_behind_masked8(opacity, dst, mask, count, [src](int i) { return src[i]; });
}

void f2b_composite_scan32(int opacity, CPixel* dst, const CPixel* src, short count) {
    if (count <= 0 || opacity == 0) return;
    for (int i = 0; i < count; ++i) {
        const int m = int(src[i].mask());
        if (m != 255) lay_behind(dst[i], src[i], scaled_coverage(255 - m, opacity));
    }
}

void f2b_composite_flat_color8(int opacity, CPixel* dst, CPixel color, const unsigned char* mask,
                               short count) {
    lay_behind_masked8(opacity, dst, mask, count, [color](int) { return color; });
}

void f2b_composite_flat_color(int opacity, CPixel* dst, CPixel color, short count) {
    if (count <= 0 || opacity == 0) return;
    const int a = scaled_coverage(255, opacity);
    for (int i = 0; i < count; ++i)
        lay_behind(dst[i], color, a);
}

} // namespace Zantiq::Orvella::Utility
