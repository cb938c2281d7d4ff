// Two-pixel colour mixes of the drawing core: linear mixes by 16-bit, float and coverage
// weights (single pixels and SSE2 runs), their inverse, and the subtractive pigment mix.
#pragma once

#include "utility/brush_state.h"
#include "utility/pixel.h"

namespace Zantiq::Orvella::Utility {

// Red, green and blue of a moved toward b by w (0-65535, used as w >> 1 of 32768); mask byte 0.
inline unsigned int mix_colors(unsigned int a, unsigned int b, unsigned short w) {
    int t = w >> 1;
    unsigned int out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        out |= unsigned(ca + (((cb - ca) * t + 0x3FFF) >> 15)) << shift;
    }
    return out;
}

// As mix_colors on all four bytes, the mask byte included.
unsigned int mix_colors_mask(unsigned int a, unsigned int b, unsigned short w);
// As mix_colors with a weight 0.0-1.0 (1.0 and above reach b exactly); mask byte 0.
unsigned int mix_colors_float(unsigned int a, unsigned int b, float x);
// b laid over a with opacity x times b's own opacity; both mask bytes read as transparency.
unsigned int mix_colors_float_alpha(unsigned int a, unsigned int b, float x);
// dst[i] := mix_colors_float(dst[i], src[i], x) for i < count, four pixels per SSE2 step.
void mix_colors_float_SSE2(unsigned int* dst, const unsigned int* src, float x, int count);
// dst[i] := mix_colors_float(dst[i], color, x) for i < count, four pixels per SSE2 step.
void mix_colors_float_const_SSE2(unsigned int* dst, unsigned int color, float x, int count);
// a pushed away from b by w (the inverse of a mix), clamped to 0-255; mask byte 0.
unsigned int remove_color(unsigned int a, unsigned int b, unsigned short w);

// Colour of a moved toward b by the 15-bit fraction t / 32768 (rounded with 0x4000, clamped),
// with a's mask byte: the channel rule shared by mix, mix_float and the kernels.
inline CPixel mix_by_fraction(CPixel a, CPixel b, int t) {
    uint32_t out = a.value & 0xFF000000u;
    for (int shift = 0; shift <= 16; shift += 8) {
        int ca = int((a.value >> shift) & 0xFF), cb = int((b.value >> shift) & 0xFF);
        int c = ca + (((cb - ca) * t + 0x4000) >> 15);
        c = c < 0 ? 0 : c > 255 ? 255 : c;
        out |= uint32_t(c) << shift;
    }
    return out;
}

// Coverage mix, w on the scale 0x10000 = 1.0: b whole at w >= 0x10000, a at w <= 0,
// otherwise the colour moved toward b with a's mask byte. The per-pixel step of every kernel.
inline CPixel mix(CPixel a, CPixel b, int w) {
    if (w >= 0x10000) return b;
    if (w <= 0) return a;
    return mix_by_fraction(a, b, w >> 1);
}

// As mix with a float weight: b whole at x >= 1.0, a at x <= 0.0 (and for NaN).
inline CPixel mix_float(CPixel a, CPixel b, float x) {
    if (x >= 1.0f) return b;
    if (!(x > 0.0f)) return a;
    return mix_by_fraction(a, b, int(double(x) * 65536.0 + 0.5) >> 1);
}

// Coverage mix of 16-bit pixels, w on the scale 0x10000 = 1.0; keeps a's presence flag
// unless w reaches 0x10000, where b is returned whole.
inline Pixel16 mix16(Pixel16 a, Pixel16 b, int w) {
    if (w >= 0x10000) return b;
    if (w <= 0) return a;
    int t = w >> 1;
    unsigned out = a & kPixel16Present;
    for (int shift = 0; shift <= 10; shift += 5) {
        int ca = (a >> shift) & 0x1F, cb = (b >> shift) & 0x1F;
        int c = ca + (((cb - ca) * t + 0x4000) >> 15);
        if (c < 0) c = 0;
        out |= unsigned(c) << shift;
    }
    return Pixel16(out);
}

// Fetches the absorption and density tables from the compositing framework into BSR, the
// record the subtractive mixes read at every call; true only when both exist. Both fields are
// written in every case.
bool load_colormix_tables();
// Subtractive mix: b's absorption scaled by w / 65536 added to a's; mask byte 0.
unsigned int colormix1(unsigned int a, unsigned int b, unsigned short w);
// As colormix1 with b's absorption scaled by w / 8192 (up to almost eight times).
unsigned int colormix3(unsigned int a, unsigned int b, unsigned short w);

} // namespace Zantiq::Orvella::Utility
