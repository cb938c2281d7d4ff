// The pixel rule of Posterize: every 8-bit value is taken to the nearest lower
// of a number of evenly spaced levels through a 256-entry table.
#pragma once

#include <array>
#include <cstdint>

namespace Zantiq::Orvella::Imaging {

// The level counts a table is built for.
inline constexpr int kFewestPosterizeLevels = 2, kMostPosterizeLevels = 128;

using PosterizeTable = std::array<uint8_t, 256>;

// Value i goes to its level index trunc(i L / 256) spread over 0..255:
// trunc(index 255 / (L - 1)). `levels` must lie in 2..128.
PosterizeTable posterize_table(int levels);

// Maps the red, green and blue bytes of `width` pixels through the table;
// the mask byte stays.
void posterize_colour_row(uint32_t* row, int width, const PosterizeTable& table);

// Maps the mask byte (bits 24..31) of `width` pixels; the colour stays.
void posterize_mask_row(uint32_t* row, int width, const PosterizeTable& table);

} // namespace Zantiq::Orvella::Imaging
