// Bilinear sampling of a plain block of pixel words held in memory, at 16.16
// positions, with the rounding of the picture samplers (pixel i covers
// [i, i + 1), positions clamp to the edges, 15-bit fractions, vertical then
// horizontal), so warps that read a copy of their target give the same words.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Imaging {

// Rows of `width` words, `height` of them, one after another.
struct WarpSource {
    const uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// All four bytes of the word at the 16.16 position (x, y); 0 for an empty
// source. A source one pixel wide or high samples along its one line.
uint32_t sample_bilinear(const WarpSource& source, int64_t x, int64_t y);

} // namespace Zantiq::Orvella::Imaging
