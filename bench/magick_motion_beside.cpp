// MagickCore's MotionBlurImage timed on one thread over a copy of the pixels.
#include "magick_motion_beside.h"

#include <magick/MagickCore.h>

#include "magick_timing.h"

namespace magick_motion_beside {

double motion_blur_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, double radius,
                                double sigma, double angle, int repeats) {
    return magick_timing::best_milliseconds(pixels, width, height, repeats, [&](Image* image, ExceptionInfo* e) {
        return MotionBlurImage(image, radius, sigma, angle, e);
    });
}

} // namespace magick_motion_beside
