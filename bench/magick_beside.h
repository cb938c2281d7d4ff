// MagickCore's ModulateImage and NegateImage beside the program's colour
// adjustment and Negative: the same
// 8-bit pixels handed to MagickCore once, then the modulation timed on one
// thread. Kept apart from MagickCore's headers and their macros.
#pragma once

#include <cstdint>
#include <vector>

namespace magick_beside {

// The processor milliseconds of one ModulateImage(brightness, saturation,
// hue in MagickCore's percentages) over `pixels` (0xAARRGGBB words, width x
// height), the least of `repeats` calls; 0 when MagickCore could not run it.
double modulate_milliseconds(const std::vector<uint32_t>& pixels, int width, int height,
                             double brightness, double saturation, double hue, int repeats);

// The processor milliseconds of one NegateImage of the colour channels over
// `pixels`, the least of `repeats` calls; 0 when MagickCore could not run it.
double negate_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, int repeats);

} // namespace magick_beside
