// Express in Image's pixel map: a pixel's brightness picks a colour of the
// current gradient's sampled ramp, and a bias rotates the gradient along the
// brightness scale, wrapping at its end. The mask byte is kept.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Imaging {

// The bias (0 to 1) as a 16-bit turn of the ramp, rounded: 0 to 65536.
int32_t express_bias_offset(double bias);

// The ramp entry a pixel picks: its brightness 30 R + 59 G + 11 B scaled to
// 0 .. 65536, moved by the offset. Without an offset 0 .. 4096 (white takes
// the last entry); with one the sum wraps at 65536, so 0 .. 4095.
inline int express_ramp_index(uint32_t pixel, int32_t offset) {
    const uint32_t red = (pixel >> 16) & 0xFFu, green = (pixel >> 8) & 0xFFu, blue = pixel & 0xFFu;
    const uint32_t lightness = 30u * red + 59u * green + 11u * blue;
    const uint32_t t = (lightness << 16) / 25500u;
    if (offset == 0) return int(t >> 4);
    return int(((t + uint32_t(offset)) & 0xFFFFu) >> 4);
}

// The ramp colour of the pixel's brightness with the pixel's own mask byte.
// `ramp` holds at least 4097 entries.
inline uint32_t express_pixel(uint32_t pixel, int32_t offset, const uint32_t* ramp) {
    return (ramp[express_ramp_index(pixel, offset)] & 0x00FFFFFFu) | (pixel & 0xFF000000u);
}

// Maps `count` pixels in place.
void express_row(uint32_t* row, int count, int32_t offset, const uint32_t* ramp);

} // namespace Zantiq::Orvella::Imaging
