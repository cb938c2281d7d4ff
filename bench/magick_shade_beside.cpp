// MagickCore's ShadeImage timed on one thread over a copy of the pixels.
#include "magick_shade_beside.h"

#include <magick/MagickCore.h>

#include "magick_timing.h"

namespace magick_shade_beside {

double shade_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, double azimuth,
                          double elevation, int repeats) {
    return magick_timing::best_milliseconds(pixels, width, height, repeats, [&](Image* image, ExceptionInfo* e) {
        return ShadeImage(image, MagickFalse, azimuth, elevation, e);
    });
}

} // namespace magick_shade_beside
