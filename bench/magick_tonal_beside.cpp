// MagickCore's tonal, sharpening and colour lookup operations timed on one thread over a
// copy of the pixels.
#include "magick_tonal_beside.h"

#include <magick/MagickCore.h>

#include "magick_timing.h"

namespace magick_tonal_beside {

// Times four MagickCore operations through the same best_milliseconds loop, which gives each
// repeat a fresh image. Brightness and contrast, equalizing and the colour lookup change that
// image in place and answer it, or null on failure. Unsharp masking answers a new image instead,
// which the loop destroys after its clock has stopped.
double brightness_contrast_milliseconds(const std::vector<uint32_t>& pixels, int width, int height,
                                        double brightness, double contrast, int repeats) {
    return magick_timing::best_milliseconds(pixels, width, height, repeats, [&](Image* image, ExceptionInfo*) {
        return BrightnessContrastImage(image, brightness, contrast) == MagickTrue ? image : nullptr;
    });
}

double equalize_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, int repeats) {
    return magick_timing::best_milliseconds(pixels, width, height, repeats, [&](Image* image, ExceptionInfo*) {
        return EqualizeImage(image) == MagickTrue ? image : nullptr;
    });
}

double unsharp_mask_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, double sigma,
                                 double gain, int repeats) {
    return magick_timing::best_milliseconds(pixels, width, height, repeats,
                                            [&](Image* image, ExceptionInfo* exception) {
                                                return UnsharpMaskImage(image, 0.0, sigma, gain, 0.0, exception);
                                            });
}

double clut_milliseconds(const std::vector<uint32_t>& pixels, int width, int height,
                         const std::vector<uint32_t>& ramp, int repeats) {
    // The lookup image is made before best_milliseconds runs, so MagickCore must be started first;
    // an empty ramp has no colours to look up.
    if (!magick_timing::Started() || ramp.empty()) return 0;
    std::vector<uint32_t> opaque(ramp.size());
    // The top byte is read as alpha: 0x00336699 becomes 0xFF336699, fully opaque.
    for (std::size_t i = 0; i < ramp.size(); ++i) opaque[i] = ramp[i] | 0xFF000000u;
    ExceptionInfo* exception = AcquireExceptionInfo();
    Image* clut = ConstituteImage(opaque.size(), 1, "BGRA", CharPixel, opaque.data(), exception);
    // Only ConstituteImage used this exception, so it is released before the null check and
    // neither way out leaks it.
    DestroyExceptionInfo(exception);
    if (clut == nullptr) return 0;
    const double ms = magick_timing::best_milliseconds(pixels, width, height, repeats, [&](Image* image, ExceptionInfo*) {
        return ClutImage(image, clut) == MagickTrue ? image : nullptr;
    });
    // Every repeat reads the same lookup image, so it must live until the timing has ended.
    DestroyImage(clut);
    return ms;
}

} // namespace magick_tonal_beside
