// The per-channel formulas of the blend modes, written once for every compositing path: the
// scan-line kernels (utility/composite_methods.h), the layer composite methods
// (rip/combine_*.cpp) and the dab kernels (brush/kernels) all instantiate these. Where the two paths round differently, the
// rounding is a named choice. Each formula takes and returns channel values 0-255 and forms
// both sides of a two-sided rule before selecting one, so that loops over pixels vectorise.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Utility::blend_formula {

// n / 255 rounded down without a divide; exact for 0 <= n <= 65534, which covers every
// product a formula keeps (the side a two-sided rule discards may be out of range).
constexpr int div255(int n) {
    return (n + 1 + (n >> 8)) >> 8;
}

// How multiply scales the product of two channels back to a channel.
enum class ProductRounding {
    shift_by_256, // (d * s) >> 8: white times white gives 254 (the scan-line kernels)
    nearest_255,  // (d * s + 127) / 255: exact white (the layer composite methods)
};

template <ProductRounding R> constexpr int multiply(int d, int s) {
    if constexpr (R == ProductRounding::shift_by_256)
        return (d * s) >> 8;
    else
        return (d * s + 127) / 255;
}

constexpr int screen(int d, int s) {
    return 255 - div255((255 - d) * (255 - s));
}

// 511, not 510, on the light side: d = 128 gives s exactly.
constexpr int overlay(int d, int s) {
    int low = div255(2 * d * s);
    int high = 255 - div255((511 - 2 * d) * (255 - s));
    return d < 128 ? low : high;
}

// Overlay with the roles exchanged: s = 128 gives d exactly.
constexpr int hard_light(int d, int s) {
    int low = div255(2 * s * d);
    int high = 255 - div255((511 - 2 * s) * (255 - d));
    return s < 128 ? low : high;
}

// n / 510 as (n / 2) / 255, both rounded down; s = 128 gives d.
constexpr int soft_light(int d, int s) {
    int low = d - div255(((128 - s) * d) >> 1);
    int high = d + div255(((s - 128) * (255 - d)) >> 1);
    return s < 128 ? low : high;
}

constexpr int darken(int d, int s) {
    return d < s ? d : s;
}

constexpr int lighten(int d, int s) {
    return d > s ? d : s;
}

// Difference: the distance between a destination channel d and a source channel v already
// scaled by the weight (scale_channel), as the unsigned channel value.
constexpr uint32_t difference(int d, int v) {
    return uint32_t(v > d ? v - d : d - v);
}

// How a weight scales a source channel.
enum class WeightScaling {
    shift_by_65536, // (c * w + 0x8000) >> 16 with w = 0x10000 for 1.0 (the scan-line kernels)
    nearest_65535,  // (c * w + 32767) / 65535 with w = 0xFFFF for 1.0 (the layer composite methods)
};

template <WeightScaling R> constexpr int scale_channel(int c, int w) {
    if constexpr (R == WeightScaling::shift_by_65536)
        return (c * w + 0x8000) >> 16;
    else
        return int((uint32_t(c) * uint32_t(w) + 32767u) / 65535u);
}

// Z-buffer: brightness (30 R + 59 G + 11 B) is depth, in the caller's channel type (int or
// uint32_t). The source is in front only where its depth is greater (written as a plain > at
// each use, where the compiler vectorises the choice); equal depth keeps the destination.
template <class T> constexpr T zbuffer_depth(T r, T g, T b) {
    return 30 * r + 59 * g + 11 * b;
}

// Reverse out: the complement of the destination; the source's colour plays no part. The word
// form complements every byte, the mask byte included.
template <class T> constexpr T reverse_out(T d) {
    return T(255) - d;
}

constexpr uint32_t reverse_out_word(uint32_t d) {
    return ~d;
}

// The paper grain's weight on a dab: grain (0x10000 = full) times how far the paper byte lies
// below a peak (255), taken off 255. A peak of the paper keeps the whole dab.
constexpr uint32_t grain_loss(uint32_t grain, uint32_t paper) {
    return (grain * (255u - paper)) >> 16;
}

constexpr uint32_t grain_weight(uint32_t grain, uint32_t paper) {
    return 255u - grain_loss(grain, paper);
}

// The recombinations of hue, saturation and brightness: bytes of the HSB words (hue << 24 |
// saturation << 16 | brightness << 8) taken from the source, the others from the
// destination; the low byte is left 0 for the caller.
constexpr uint32_t kHsbHue = 0xFF000000u;
constexpr uint32_t kHsbSaturation = 0x00FF0000u;
constexpr uint32_t kHsbBrightness = 0x0000FF00u;

constexpr uint32_t kHueBytes = kHsbHue;
constexpr uint32_t kSaturationBytes = kHsbSaturation;
constexpr uint32_t kColorBytes = kHsbHue | kHsbSaturation;
constexpr uint32_t kLuminosityBytes = kHsbBrightness;

template <uint32_t SourceBytes> constexpr uint32_t hsb_recombine(uint32_t hd, uint32_t hs) {
    return (hs & SourceBytes) | (hd & ~SourceBytes & 0xFFFFFF00u);
}

} // namespace Zantiq::Orvella::Utility::blend_formula
