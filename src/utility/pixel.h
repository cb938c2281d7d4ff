// The drawing core's packed pixel words (32-bit CPixel, 16-bit Pixel16) and the integer
// conversions between a pixel word and its hue-based forms (HSB, HLS, 12-bit HLS, grey).
#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

// 32-bit pixel word: blue in bits 0-7, green 8-15, red 16-23 and the mask byte in 24-31,
// which the compositing kernels read as a transparency (0 opaque, 255 fully transparent).
// A distinct type (not a typedef) so that the floating-point HLS pair and the picture
// module's mix can overload the integer functions of the same name on unsigned words.
struct CPixel {
    uint32_t value;

    CPixel() = default;
    constexpr CPixel(uint32_t v) : value(v) {}
    constexpr operator uint32_t() const { return value; }

    constexpr uint32_t blue() const { return value & 0xFF; }
    constexpr uint32_t green() const { return (value >> 8) & 0xFF; }
    constexpr uint32_t red() const { return (value >> 16) & 0xFF; }
    constexpr uint32_t mask() const { return value >> 24; }
};
static_assert(sizeof(CPixel) == 4 && std::is_trivially_copyable_v<CPixel> &&
              std::is_standard_layout_v<CPixel>);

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

// ceil(2^32 / (scale x d)) for d = 1-255: multiplying by it and shifting right by 32 divides
// exactly any numerator below 2^16 (the error stays under the smallest fraction step).
constexpr std::array<uint64_t, 256> make_reciprocals(uint64_t scale) {
    std::array<uint64_t, 256> table{};
    for (uint64_t d = 1; d < 256; ++d) table[d] = ((uint64_t(1) << 32) + scale * d - 1) / (scale * d);
    return table;
}
inline constexpr std::array<uint64_t, 256> kReciprocal = make_reciprocals(1);
inline constexpr std::array<uint64_t, 256> kReciprocal6 = make_reciprocals(6);

// Hue on the 256-step circle measured from blue, shared by every HSB conversion: the
// differences x 256 divided (truncating) by 6 x diff.
constexpr uint32_t hsb_hue(int r, int g, int b, int max, int diff) {
    if (diff == 0) return 0;
    int num, offset;
    if (r == max)
        num = g - b, offset = 85;
    else if (g == max)
        num = b - r, offset = -85;
    else
        num = r - g, offset = 0;
    int magnitude = int((uint64_t((num < 0 ? -num : num) * 256) * kReciprocal6[diff]) >> 32);
    int hue = (num < 0 ? -magnitude : magnitude) + offset;
    return uint32_t(hue) & 0xFF;
}

constexpr uint32_t rgb2hsb(uint32_t p) {
    int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
    int max = r > g ? r : g;
    if (b > max) max = b;
    int min = r < g ? r : g;
    if (b < min) min = b;
    int diff = max - min;
    // diff x 255 / max (diff > 0 implies max > 0).
    uint32_t sat = diff == 0 ? 0 : uint32_t((uint64_t(diff * 255) * kReciprocal[max]) >> 32);
    uint32_t hue = sat == 0 ? 0 : hsb_hue(r, g, b, max, diff);
    return (hue << 24) | (sat << 16) | (uint32_t(max) << 8) | (p >> 24);
}

// The six hue sectors of hsb2rgb as data, so that the conversion runs without branches on
// the (data-dependent) hue: the sector of each hue, and per sector the ramp's position
// (sign x H + base: rising from 0, 85 and 171, falling to 85, 170 and 255) and the bit
// positions of the brightness, the low value and the ramp in the pixel word.
struct HueSector {
    int8_t sign;
    int16_t base;
    uint8_t shift_v, shift_low, shift_ramp;
};
inline constexpr HueSector kHueSectors[6] = {
    {1, 0, 0, 8, 16},     // 0-42: red rises, blue full
    {-1, 85, 16, 8, 0},   // 43-84: red full, blue falls
    {1, -85, 16, 0, 8},   // 85-127: red full, green rises
    {-1, 170, 8, 0, 16},  // 128-170: green full, red falls
    {1, -171, 8, 16, 0},  // 171-212: green full, blue rises
    {-1, 255, 0, 16, 8},  // 213-255: blue full, green falls
};
constexpr std::array<uint8_t, 256> make_hue_sector_table() {
    std::array<uint8_t, 256> t{};
    for (int h = 0; h < 256; ++h)
        t[h] = uint8_t(h < 43 ? 0 : h < 85 ? 1 : h < 128 ? 2 : h < 171 ? 3 : h < 213 ? 4 : 5);
    return t;
}
inline constexpr std::array<uint8_t, 256> kHueSectorOf = make_hue_sector_table();

constexpr uint32_t hsb2rgb(uint32_t w) {
    int h = int(w >> 24), s = int((w >> 16) & 0xFF), v = int((w >> 8) & 0xFF);
    int m = s * v / 255; // the chroma
    int low = v - m;
    int k = 6 * m;
    const HueSector& sector = kHueSectors[kHueSectorOf[h]];
    int ramp = low + (((sector.sign * h + sector.base) * k) >> 8);
    return ((w & 0xFF) << 24) | (uint32_t(v) << sector.shift_v) |
           (uint32_t(low) << sector.shift_low) | (uint32_t(ramp) << sector.shift_ramp);
}

} // namespace pixel_detail
