// MagickCore's RemapImage beside Posterize Using Color Set: the same 8-bit
// pixels and the same palette handed to MagickCore, each pixel mapped to its
// nearest palette colour without dithering, timed on one thread. Kept apart
// from MagickCore's headers and their macros.
#pragma once

#include <cstdint>
#include <vector>

namespace magick_remap_beside {

// The processor milliseconds of one RemapImage(no dither) of `pixels`
// (0xAARRGGBB words, width x height) to `palette` (0x00RRGGBB words), the
// least of `repeats` calls; 0 when MagickCore could not run it.
double remap_milliseconds(const std::vector<uint32_t>& pixels, int width, int height,
                          const std::vector<uint32_t>& palette, int repeats);

} // namespace magick_remap_beside
