// The drawing core's packed pixel words (32-bit CPixel, 16-bit Pixel16) and the integer
// conversions between a pixel word and its hue-based forms (HSB, HLS, 12-bit HLS, grey).
#pragma once

#include "platform/core/pixel_word.h"

#include <cstdint>
#include <type_traits>

namespace Zantiq::Orvella::Utility {

// 16-bit pixel word: 5-bit blue (bits 0-4), green (5-9), red (10-14) and the presence flag
// in bit 15 (1 = present), the opposite sense of the 32-bit mask byte.
typedef uint16_t Pixel16;

constexpr uint32_t kPixel16Present = 0x8000;

// Builds a 32-bit word from its four bytes.
constexpr uint32_t make_pixel(uint32_t mask, uint32_t red, uint32_t green, uint32_t blue) {
    return (mask << 24) | (red << 16) | (green << 8) | blue;
}

// 32-bit pixel word to packed HSB word: hue << 24 | saturation << 16 | brightness << 8 | mask.
uint32_t rgb2hsb(unsigned int pixel);
// Packed HSB word to 32-bit pixel word; the low byte returns to the mask byte.
uint32_t hsb2rgb(unsigned int hsb);
// 32-bit pixel word to packed HLS word: hue << 24 | saturation << 16 | lightness << 8 | mask.
uint32_t rgb2hsv(unsigned int pixel);
// Packed HLS word to 32-bit pixel word; the low byte returns to the mask byte.
uint32_t hsv2rgb(unsigned int hls);
// 32-bit pixel word to the 12-bit HLS triple {hue, saturation, lightness}, each 0-4095.
void rgb2hsv2(unsigned int pixel, short* hls);
// 12-bit HLS triple to a pixel word with mask byte 0.
uint32_t hsv2rgb2(short* hls);
// Grey pixel word (luma in all three channels) with mask byte 0.
uint32_t rgb2gray(unsigned int pixel);

namespace pixel_detail {

// The conversions below form every outcome and select one, and divide in single precision,
// so that loops over pixels vectorise (vector units have no integer division). The quotients
// are exact: for |a| < 2^24 and 0 < b < 2^24, a / b rounded to single precision truncates to
// the same integer as the integer division, and every dividend here is below 2^17.

// a / b truncated towards zero, as the integer division, for b > 0.
constexpr int exact_quotient(int a, int b) {
    return int(float(a) / float(b));
}

// Hue on the 256-step circle measured from blue, shared by every HSB conversion. (The
// divisor is kept non-zero by arithmetic and the grey case masked out, rather than chosen,
// so that the compiler cannot put the division under a condition.)
constexpr uint32_t hsb_hue(int r, int g, int b, int max, int diff) {
    int d6 = 6 * (diff + (diff == 0));
    int num = r == max ? g - b : g == max ? b - r : r - g;
    int offset = r == max ? 85 : g == max ? -85 : 0;
    int hue = exact_quotient(num * 256, d6) + offset;
    return uint32_t(hue) & 0xFF & (0u - uint32_t(diff != 0));
}

constexpr uint32_t rgb2hsb(uint32_t p) {
    int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
    int max = r > g ? r : g;
    max = b > max ? b : max;
    int min = r < g ? r : g;
    min = b < min ? b : min;
    int diff = max - min;
    // diff > 0 makes max > 0 and the saturation at least 1, so saturation 0 means diff 0;
    // diff = 0 gives 0 whatever the divisor.
    uint32_t sat = uint32_t(exact_quotient(diff * 255, max + (max == 0)));
    uint32_t hue = hsb_hue(r, g, b, max, diff);
    return (hue << 24) | (sat << 16) | (uint32_t(max) << 8) | (p >> 24);
}

constexpr uint32_t hsb2rgb(uint32_t w) {
    int h = int(w >> 24), s = int((w >> 16) & 0xFF), v = int((w >> 8) & 0xFF);
    int m = s * v / 255; // the chroma (a constant divisor needs no division instruction)
    int low = v - m;
    int k = 6 * m;
    // Sextant 0-5 of the hue (boundaries 43, 85, 128, 171, 213) and, within it, the rising or
    // falling distance t: h, 85 - h, h - 85, 170 - h, h - 171, 255 - h. Built from the
    // comparisons by arithmetic and masks only, so that the compiler keeps no branches.
    int c1 = h >= 43, c2 = h >= 85, c3 = h >= 128, c4 = h >= 171, c5 = h >= 213;
    int sextant = c1 + c2 + c3 + c4 + c5;
    int base = 85 * c1 - 170 * c2 + 255 * c3 - 341 * c4 + 426 * c5;
    int t = base + (1 - 2 * (sextant & 1)) * h;
    int ramp = low + ((t * k) >> 8);
    // Each channel is the ramp, v or low by sextant: red low in 4-5, v in 1-2; green low in
    // 0-1, v in 3-4; blue v in 0 and 5, low in 2-3; the ramp elsewhere.
    auto pick = [](int mask, int a, int b) { return (a & mask) | (b & ~mask); };
    int r = pick(-c4, low, pick(-(c1 & (1 - c3)), v, ramp));
    int g = pick(-(1 - c2), low, pick(-(c3 & (1 - c5)), v, ramp));
    int b = pick(-((1 - c1) | c5), v, pick(-(c2 & (1 - c4)), low, ramp));
    return ((w & 0xFF) << 24) | (uint32_t(r) << 16) | (uint32_t(g) << 8) | uint32_t(b);
}

} // namespace pixel_detail

} // namespace Zantiq::Orvella::Utility
