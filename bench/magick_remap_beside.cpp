// MagickCore's RemapImage timed on one thread over a copy of the pixels.
#include "magick_remap_beside.h"

#include <magick/MagickCore.h>

#include "magick_timing.h"

namespace magick_remap_beside {

// Builds a one-row palette image once, then times RemapImage mapping a fresh image of the pixels
// to it in each repeat.
double remap_milliseconds(const std::vector<uint32_t>& pixels, int width, int height,
                          const std::vector<uint32_t>& palette, int repeats) {
    // MagickCore has to be started here already, because the palette image is made before
    // best_milliseconds runs.
    if (!magick_timing::Started() || palette.empty()) return 0;
    std::vector<uint32_t> opaque(palette.size());
    // The top byte is read as alpha, so 0x00336699 becomes the opaque 0xFF336699.
    for (std::size_t i = 0; i < palette.size(); ++i) opaque[i] = 0xFF000000u | palette[i];
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* colours = ConstituteImage(opaque.size(), 1, "BGRA", CharPixel, opaque.data(), exception);
    QuantizeInfo* settings = AcquireQuantizeInfo(nullptr);
    double best = 0;
    if (colours != nullptr && settings != nullptr) {
        settings->dither = MagickFalse;
        settings->dither_method = NoDitherMethod;
        best = magick_timing::best_milliseconds(pixels, width, height, repeats, [&](Image* image, ExceptionInfo*) {
            return RemapImage(settings, image, colours) == MagickTrue ? image : nullptr;
        });
    }
    // Every repeat shares both objects, so they are freed only here; without a palette image, best
    // is still 0.
    if (settings != nullptr) DestroyQuantizeInfo(settings);
    if (colours != nullptr) DestroyImage(colours);
    DestroyExceptionInfo(exception);
    return best;
}

} // namespace magick_remap_beside
