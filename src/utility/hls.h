// Floating-point conversion between a pixel word and the packed HLS word, and the picture
// modules' weighted mixes of two 32-bit or two 16-bit pixel words.
#pragma once

#include "utility/pixel.h"

namespace Zantiq::Orvella::Utility {

// Pixel word to packed HLS word (hue << 24 | saturation << 16 | lightness << 8 | mask byte),
// computed in double precision.
CPixel RGBToHSV(CPixel pixel);
// Packed HLS word to pixel word in double precision; the low byte returns to the mask byte.
CPixel hsv2rgb(CPixel hls);
// Colour bytes of a moved toward b by weight (used as weight >> 1 of 32768, rounded with
// 16384); the mask byte of the result is 0.
CPixel mix_colors(CPixel a, CPixel b, unsigned short weight);
// 5-bit colour fields of a moved toward b by weight; the presence flag is always 0.
Pixel16 mix_colors16(Pixel16 a, Pixel16 b, unsigned short weight);

} // namespace Zantiq::Orvella::Utility
