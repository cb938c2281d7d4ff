// MagickCore's CannyEdgeImage beside the program's Sketch: the same 8-bit
// pixels handed to MagickCore, then the edge detection timed on one thread.
// Kept apart from MagickCore's headers and their macros.
#pragma once

#include <cstdint>
#include <vector>

namespace magick_canny_beside {

// The processor milliseconds of one CannyEdgeImage(radius, sigma, lower,
// upper) over `pixels` (0xAARRGGBB words, width x height), the least of
// `repeats` calls; 0 when MagickCore could not run it.
double canny_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, double radius, double sigma,
                          double lower, double upper, int repeats);

} // namespace magick_canny_beside
