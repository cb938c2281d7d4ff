// The drawing core's 32-bit pixel word. It lives in the lowest layer because the
// interface layer's colour value converts to and from it; the conversions that work on
// pixel words are in utility/pixel.h.
#pragma once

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
