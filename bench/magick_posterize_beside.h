// MagickCore's PosterizeImage beside the program's Posterize: the same 8-bit
// pixels handed to MagickCore, then the posterization timed on one thread.
// Kept apart from MagickCore's headers and their macros.
#pragma once

#include <cstdint>
#include <vector>

namespace magick_posterize_beside {

// The processor milliseconds of one PosterizeImage(levels, no dither) over
// `pixels` (0xAARRGGBB words, width x height), the least of `repeats` calls;
// 0 when MagickCore could not run it.
double posterize_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, int levels, int repeats);

} // namespace magick_posterize_beside
