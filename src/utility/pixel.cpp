// Integer conversions between the 32-bit pixel word and its HSB, HLS, 12-bit HLS and grey forms.
// Pure functions of their arguments, safe on any thread.
#include "utility/pixel.h"

#include <algorithm>

namespace Zantiq::Orvella::Utility {

namespace {

// diff is 0 exactly for greys, where hue is undefined; both HLS conversions must branch on it
// before dividing by it.
struct Channels {
    int r, g, b, max, min, diff;
};

Channels split(uint32_t p) {
    Channels c{};
    c.r = int((p >> 16) & 0xFF);
    c.g = int((p >> 8) & 0xFF);
    c.b = int(p & 0xFF);
    c.max = std::max({c.r, c.g, c.b});
    c.min = std::min({c.r, c.g, c.b});
    c.diff = c.max - c.min;
    return c;
}

// Channels are cut to their low 8 bits, not clamped, so 256 would wrap to 0.
uint32_t pack_rgb(uint32_t mask, int r, int g, int b) {
    return (mask << 24) | ((uint32_t(r) & 0xFF) << 16) | ((uint32_t(g) & 0xFF) << 8) |
           (uint32_t(b) & 0xFF);
}

} // namespace

// Forwards to the header's constexpr version, so both give identical results.
uint32_t rgb2hsb(unsigned int pixel) {
    return pixel_detail::rgb2hsb(pixel);
}

uint32_t hsb2rgb(unsigned int hsb) {
    return pixel_detail::hsb2rgb(hsb);
}

uint32_t rgb2hsv(unsigned int pixel) {
    Channels c = split(pixel);
    int sum = c.max + c.min;
    int l = (sum + 1) >> 1;
    uint32_t sat = 0, hue = 0;
    if (c.diff != 0) {
        // 511 (not 510) above half lightness, so white-ish colours never divide by zero.
        int divisor = l > 128 ? 511 - sum : sum;
        // Pure red has diff 255 and sum 255, giving 65280 / 255 = 256, hence the cap to fit a
        // byte.
        sat = uint32_t(std::min(255, (c.diff * 256) / divisor));
        int d6 = 6 * c.diff;
        int h;
        // Hue starts at blue (0), with red at 85 and green at 170. Ties take the first match, so
        // yellow goes through the red branch and gets 128.
        if (c.r == c.max)
            h = ((c.g - c.b) * 256 + c.diff * 512) / d6;
        else if (c.g == c.max)
            h = ((c.b - c.r) * 256 + c.diff * 1024) / d6;
        else
            h = ((c.r - c.g) * 256) / d6;
        // The blue branch is negative when green exceeds red; the mask wraps it round the circle:
        // r 0, g 128, b 255 gives -21, stored as 235.
        hue = uint32_t(h) & 0xFF;
    }
    return (hue << 24) | (sat << 16) | (uint32_t(l) << 8) | (pixel >> 24);
}

uint32_t hsv2rgb(unsigned int hls) {
    int h = int(hls >> 24), s = int((hls >> 16) & 0xFF), l = int((hls >> 8) & 0xFF);
    int top = l <= 128 ? (l * (s + 256)) >> 8 : s + l - ((s * l) >> 8);
    int bottom = 2 * l - top;
    int chroma = top - bottom;
    // With s and l both 255, top is 256, which pack_rgb would turn into 0. Chroma is taken before
    // this cut.
    top = std::min(top, 255);
    bottom = std::min(bottom, 255);
    // Hue position in units of chroma per sextant: h = 85 gives exactly 2 * chroma, so the falling
    // ramp that ends there reaches bottom.
    int t = h * 6 * chroma / 255;
    auto lim = [](int v) { return std::min(v, 255); };
    int r, g, b;
    if (h < 43) {
        r = lim(bottom + t), g = bottom, b = top;
    } else if (h < 85) {
        r = top, g = bottom, b = lim(bottom + 2 * chroma - t);
    } else if (h < 128) {
        // This range alone measures from its own start and shifts instead of dividing.
        r = top, g = bottom + (((h - 85) * 6 * chroma) >> 8), b = bottom;
    } else if (h < 171) {
        r = lim(bottom + 4 * chroma - t), g = top, b = bottom;
    } else if (h < 213) {
        r = bottom, g = top, b = lim(bottom + t - 4 * chroma);
    } else {
        r = bottom, g = lim(bottom + 6 * chroma - t), b = top;
    }
    return pack_rgb(hls & 0xFF, r, g, b);
}

void rgb2hsv2(unsigned int pixel, short* hls) {
    Channels c = split(pixel);
    int sum = c.max + c.min;
    // Adding half the divisor rounds to nearest; a sum of 510 gives 4095.
    hls[2] = short((sum * 4095 + 255) / 510);
    if (c.diff == 0) {
        hls[1] = 0;
        hls[0] = 0;
        return;
    }
    // Cannot be 0 here: sums of 0 and 510 occur only for black and white, which have returned
    // above.
    int divisor = sum > 255 ? 510 - sum : sum;
    hls[1] = short(std::min(4095, (c.diff * 4096) / divisor));
    int d6 = 6 * c.diff;
    int h;
    if (c.r == c.max)
        h = ((c.g - c.b) * 4096) / d6 + 1365;
    else if (c.g == c.max)
        h = ((c.b - c.r) * 4096) / d6 - 1365;
    else
        h = ((c.r - c.g) * 4096) / d6;
    // Green's offset is negative, so pure green's -1365 wraps to 2731.
    hls[0] = short(h & 4095);
}

uint32_t hsv2rgb2(short* hls) {
    int h = hls[0], s = hls[1], l = hls[2];
    // Top and bottom are kept as signed 16-bit values, as the 12-bit form stores them.
    int16_t top = int16_t(l <= 2048 ? ((s + 4096) * l) >> 12 : s + l - ((s * l) >> 12));
    int16_t bottom = int16_t(2 * l - top);
    int chroma = top - bottom;
    // Full s and l give a top of 4096, which would become 0 after the shift and byte mask below.
    int tp = std::min<int>(top, 4095);
    int bt = std::min<int>(bottom, 4095);
    int k = 6 * chroma;
    int r, g, b;
    if (h < 683) {
        r = bt + ((h * k) >> 12), g = bt, b = tp;
    } else if (h < 1365) {
        r = tp, g = bt, b = bt + (((1365 - h) * k) >> 12);
    } else if (h < 2048) {
        r = tp, g = bt + (((h - 1365) * k) >> 12), b = bt;
    } else if (h < 2731) {
        r = bt + (((2731 - h) * k) >> 12), g = tp, b = bt;
    } else if (h < 3413) {
        r = bt, g = tp, b = bt + (((h - 2731) * k) >> 12);
    } else {
        r = bt, g = bt + (((4095 - h) * k) >> 12), b = tp;
    }
    return pack_rgb(0, r >> 4, g >> 4, b >> 4);
}

uint32_t rgb2gray(unsigned int pixel) {
    Channels c = split(pixel);
    double y = c.r * 0.299 + c.g * 0.587;
    y = y + c.b * 0.114;
    // Truncates rather than rounds: pure green gives 149.685, so 149, and the multiplication
    // repeats that byte as 0x959595.
    uint32_t g = uint32_t(int(y)) & 0xFF;
    return g * 0x010101u;
}

} // namespace Zantiq::Orvella::Utility
