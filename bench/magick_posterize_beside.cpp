// MagickCore's PosterizeImage timed on one thread over a copy of the pixels.
#include "magick_posterize_beside.h"

#include <magick/MagickCore.h>

#include "magick_timing.h"

namespace magick_posterize_beside {

double posterize_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, int levels, int repeats) {
    return magick_timing::best_milliseconds(pixels, width, height, repeats, [&](Image* image, ExceptionInfo*) {
        return PosterizeImage(image, size_t(levels), MagickFalse) == MagickTrue ? image : nullptr;
    });
}

} // namespace magick_posterize_beside
