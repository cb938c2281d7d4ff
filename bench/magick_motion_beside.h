// MagickCore's MotionBlurImage beside Camera Motion Blur along a straight
// path: the same 8-bit pixels handed to MagickCore once, the blur timed on
// one thread. Kept apart from MagickCore's headers and their macros.
#pragma once

#include <cstdint>
#include <vector>

namespace magick_motion_beside {

// The processor milliseconds of one MotionBlurImage(radius, sigma, angle in
// degrees) over `pixels` (0xAARRGGBB words, width x height), the least of
// `repeats` calls; 0 when MagickCore could not run it.
double motion_blur_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, double radius,
                                double sigma, double angle, int repeats);

} // namespace magick_motion_beside
