// Builds 16-bit pixel words for the tests of the 16-bit kernels and blocks.
#pragma once

#include "utility/pixel.h"

namespace orvella_test {

// The word of a 16-bit pixel: presence flag in bit 15, then 5 bits each of red, green, blue.
constexpr Zantiq::Orvella::Utility::Pixel16 px16(unsigned flag, unsigned r, unsigned g, unsigned b) {
    return Zantiq::Orvella::Utility::Pixel16((flag << 15) | (r << 10) | (g << 5) | b);
}

} // namespace orvella_test
