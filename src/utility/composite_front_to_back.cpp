// Front-to-back kernels: each lays one row of a back layer behind a destination row whose mask
// byte holds the transparency still left, so opaque pixels stop changing.
#include "utility/color_mix.h"
#include "utility/composite.h"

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
        color = mix_by_fraction(d, b, e >> 1).value & 0x00FFFFFFu;
    d = color | (uint32_t(255 - l) << 24);
}

} // namespace

void f2b_composite_scan8(int opacity, CPixel* dst, const CPixel* src, const unsigned char* mask,
                         short count) {
    if (count <= 0 || opacity == 0) return;
    bool full = opacity == kFullOpacityBehind;
    for (int i = 0; i < count; ++i) {
        int m = mask[i];
        if (m == 0) continue;
        lay_behind(dst[i], src[i], full ? m : (m * opacity) >> 16);
    }
}

void f2b_composite_scan32(int opacity, CPixel* dst, const CPixel* src, short count) {
    if (count <= 0 || opacity == 0) return;
    bool full = opacity == kFullOpacityBehind;
    for (int i = 0; i < count; ++i) {
        int m = int(src[i].mask());
        if (m == 255) continue;
        int c = 255 - m;
        lay_behind(dst[i], src[i], full ? c : (c * opacity) >> 16);
    }
}

void f2b_composite_flat_color8(int opacity, CPixel* dst, CPixel color, const unsigned char* mask,
                               short count) {
    if (count <= 0 || opacity == 0) return;
    bool full = opacity == kFullOpacityBehind;
    for (int i = 0; i < count; ++i) {
        int m = mask[i];
        if (m == 0) continue;
        int a = m;
        if (!full) {
            a = (m * opacity) >> 16;
            if (a > 255) a = 255;
        }
        lay_behind(dst[i], color, a);
    }
}

void f2b_composite_flat_color(int opacity, CPixel* dst, CPixel color, short count) {
    if (count <= 0 || opacity == 0) return;
    int a = opacity == kFullOpacityBehind ? 255 : (opacity * 255) >> 16;
    for (int i = 0; i < count; ++i)
        lay_behind(dst[i], color, a);
}
