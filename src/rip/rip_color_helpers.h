// Pixel colour helpers of the raster store that its composite procedures are built from: the
// 16-bit mix, the HSB and HLS words, the subtractive mix on the host's tables and the
// premultiplied single-precision form of a pixel.
#pragma once

#include "utility/color_mix.h"
#include "utility/pixel.h"

#include <bit>
#include <cstdint>

namespace Zantiq::Orvella::RIP {

// Process-wide values the host hands to the store; these two are the tables of the host's
// colour-mixing model, kept as given (never copied, changed or freed) and read at each use.
namespace HostInfoStorage {
// Absorption of each 8-bit channel value (256 entries, none negative).
inline short* absorption_table = nullptr;
// Channel value showing a summed absorption; covers every sum the mixes form.
inline unsigned char* density_table = nullptr;
} // namespace HostInfoStorage

// Red, green and blue of p moved towards x by w (w >> 1 of 32768, rounded with 0x3FFF and an
// arithmetic shift); top byte 0. w = 0xFFFF gives x exactly, w = 0 or 1 gives p.
inline unsigned int RIP_mix_colors(unsigned int p, unsigned int x, unsigned short w) {
    return Zantiq::Orvella::Utility::mix_colors(p, x, w);
}

// Pixel to HSB word: hue << 24 | saturation << 16 | brightness << 8 | the pixel's top byte.
inline unsigned int RIP_rgb2hsb(unsigned int p) {
    return Zantiq::Orvella::Utility::pixel_detail::rgb2hsb(p);
}
// HSB word to pixel; the word's low byte becomes the top byte.
inline unsigned int RIP_hsb2rgb(unsigned int h) {
    return Zantiq::Orvella::Utility::pixel_detail::hsb2rgb(h);
}
// Pixel to HLS word: hue << 24 | saturation << 16 | lightness << 8 | the pixel's top byte.
inline unsigned int RIP_rgb2hsv(unsigned int p) {
    return Utility::rgb2hsv(p);
}
// HLS word to pixel; the word's low byte becomes the top byte.
inline unsigned int RIP_hsv2rgb(unsigned int h) {
    return Utility::hsv2rgb(h);
}

// Subtractive mix on the host's tables: per channel density[absorption[P] + ((absorption[X] *
// w) >> 16)], signed product and arithmetic shift; top byte 0. The tables must be installed.
inline unsigned int RIP_colormix1(unsigned int p, unsigned int x, unsigned short w) {
    const short* absorption = HostInfoStorage::absorption_table;
    const unsigned char* density = HostInfoStorage::density_table;
    unsigned int out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int cp = int((p >> shift) & 0xFF), cx = int((x >> shift) & 0xFF);
        out |= unsigned(density[absorption[cp] + ((absorption[cx] * int(w)) >> 16)]) << shift;
    }
    return out;
}

namespace detail {
// a where c holds, else b, through bit masks: the compiler keeps such choices as vector blends
// instead of turning them into branches (around which it then may not move floating-point
// operations that could raise exceptions).
inline float choose(bool c, float a, float b) {
    const uint32_t mask = 0u - uint32_t(c);
    return std::bit_cast<float>((std::bit_cast<uint32_t>(a) & mask) |
                                (std::bit_cast<uint32_t>(b) & ~mask));
}
} // namespace detail

// v limited to 0..1 (NaN gives 1).
inline float ClampChannel(float v) {
    v = detail::choose(v < 1.0f, v, 1.0f);
    return detail::choose(v < 0.0f, 0.0f, v);
}

// 1/255 as the single-precision constant every premultiplied form uses.
constexpr float kRIPInv255 = 1.0f / 255.0f;

// Premultiplied alpha and colour of a pixel whose top byte is its transparency.
// (The channels are converted as signed values, which vector units convert directly.)
inline void RIP_premultiply_alpha(unsigned int p, float& a, float& r, float& g, float& b) {
    float t = float(int(p >> 24)) * kRIPInv255;
    a = 1.0f - t;
    r = (float(int((p >> 16) & 0xFF)) * kRIPInv255) * a;
    g = (float(int((p >> 8) & 0xFF)) * kRIPInv255) * a;
    b = (float(int(p & 0xFF)) * kRIPInv255) * a;
}

// Each of the four premultiplied values scaled by the opacity o.
inline void RIP_ApplyOpacity(float o, float& a, float& r, float& g, float& b) {
    a *= o;
    r *= o;
    g *= o;
    b *= o;
}

namespace detail {
// trunc(x + 0.5) for x >= 0, limited to 0..255 (NaN gives 255), in single precision and
// without branches. For 0.5 <= x < 2^23 the sum x + 0.5f is exact or rounds within the same
// integer, so this equals the rounding through double precision; below 0.5 the answer is 0
// (the single-precision sum of 0.5 - 2^-25 would round up to 1).
inline unsigned int rounded_byte(float x) {
    float c = choose(x < 254.5f, x, 254.5f);
    c = choose(c < 0.0f, 0.0f, c);
    unsigned int n = unsigned(int(c + 0.5f));
    return n & (0u - uint32_t(!(x < 0.5f)));
}

// round(v * q), the product in single precision, limited to a byte so that a colour above its
// alpha can never spill into the neighbouring channel.
inline unsigned int unpremultiplied_byte(float v, float q) {
    return rounded_byte(v * q);
}
} // namespace detail

// Pixel of premultiplied alpha and colour: the colours limited to 0..1 and divided by a, the top
// byte 255 - round(a * 255). a = 0 gives 0xFF000000, fully transparent black. Single precision
// and selects only, so that a loop over pixels vectorises; a is at most 1.
inline unsigned int RIP_unpremultiply_alpha(float a, float r, float g, float b) {
    // a = 0 is handled with bit masks rather than a choice the compiler could turn back into
    // a branch around the division.
    const uint32_t empty = 0u - uint32_t(a == 0.0f);
    const float divisor = std::bit_cast<float>((std::bit_cast<uint32_t>(a) & ~empty) |
                                               (std::bit_cast<uint32_t>(1.0f) & empty));
    const float q = 255.0f / divisor;
    unsigned int top = 255u - detail::rounded_byte(a * 255.0f);
    unsigned int p = (top << 24) | (detail::unpremultiplied_byte(ClampChannel(r), q) << 16) |
                     (detail::unpremultiplied_byte(ClampChannel(g), q) << 8) |
                     detail::unpremultiplied_byte(ClampChannel(b), q);
    return (p & ~empty) | (0xFF000000u & empty);
}

} // namespace Zantiq::Orvella::RIP
