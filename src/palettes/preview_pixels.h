// The pixel conversions of the content panels' previews: a rendered word of
// the program's layout (red in bits 16 to 23, green 8 to 15, blue 0 to 7)
// turned into the image buffer's byte order red, green, blue, opaque.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Palettes {

// The top byte is ignored.
constexpr uint32_t OpaqueDisplayWord(uint32_t word) {
    return 0xFF000000u | (word & 0xFFu) << 16 | (word & 0xFF00u) | (word >> 16 & 0xFFu);
}

// The top byte is the transparency (0 opaque): each channel is laid over
// white first, in whole numbers.
constexpr uint32_t OverWhiteDisplayWord(uint32_t word) {
    const uint32_t a = 255u - (word >> 24);
    const auto over = [a](uint32_t c) { return (c * a + 255u * (255u - a)) / 255u; };
    return 0xFF000000u | over(word & 0xFFu) << 16 | over(word >> 8 & 0xFFu) << 8 | over(word >> 16 & 0xFFu);
}

} // namespace Zantiq::Orvella::Palettes
