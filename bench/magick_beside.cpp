// MagickCore's ModulateImage timed on one thread over a copy of the pixels.
#include "magick_beside.h"

#include <magick/MagickCore.h>

#include "magick_timing.h"

#include <cstdio>

namespace magick_beside {

// Times two in-place MagickCore operations by handing each to best_milliseconds as a callback that
// answers the image itself on success and null on failure.
double modulate_milliseconds(const std::vector<uint32_t>& pixels, int width, int height,
                             double brightness, double saturation, double hue, int repeats) {
    char geometry[96];
    // ModulateImage reads the percentages in this order, and 100 leaves a value unchanged: 110,
    // 100, 100 gives "110.0000,100.0000,100.0000".
    std::snprintf(geometry, sizeof geometry, "%.4f,%.4f,%.4f", brightness, saturation, hue);
    return magick_timing::best_milliseconds(pixels, width, height, repeats, [&](Image* image, ExceptionInfo*) {
        return ModulateImage(image, geometry) == MagickTrue ? image : nullptr;
    });
}

double negate_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, int repeats) {
    return magick_timing::best_milliseconds(pixels, width, height, repeats, [](Image* image, ExceptionInfo*) {
        // MagickFalse negates every pixel; MagickTrue would touch only the grey ones.
        return NegateImage(image, MagickFalse) == MagickTrue ? image : nullptr;
    });
}

} // namespace magick_beside
