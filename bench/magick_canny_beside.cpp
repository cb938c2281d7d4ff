// MagickCore's CannyEdgeImage timed on one thread over a copy of the pixels.
#include "magick_canny_beside.h"

#include <magick/MagickCore.h>

#include "magick_timing.h"

namespace magick_canny_beside {

double canny_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, double radius, double sigma,
                          double lower, double upper, int repeats) {
    return magick_timing::best_milliseconds(pixels, width, height, repeats, [&](Image* image, ExceptionInfo* e) {
        return CannyEdgeImage(image, radius, sigma, lower, upper, e);
    });
}

} // namespace magick_canny_beside
