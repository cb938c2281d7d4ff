// MagickCore's ShadeImage beside the program's Apply Surface Texture: the same
// 8-bit pixels handed to MagickCore, then the shading timed on one thread.
// Kept apart from MagickCore's headers and their macros.
#pragma once

#include <cstdint>
#include <vector>

namespace magick_shade_beside {

// The processor milliseconds of one colour ShadeImage (light from azimuth and
// elevation in degrees) over `pixels` (0xAARRGGBB words, width x height), the
// least of `repeats` calls; 0 when MagickCore could not run it.
double shade_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, double azimuth,
                          double elevation, int repeats);

} // namespace magick_shade_beside
