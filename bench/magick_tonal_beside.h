// MagickCore's BrightnessContrastImage, EqualizeImage, UnsharpMaskImage and
// ClutImage beside the program's Brightness and Contrast, Equalize, Sharpen
// and Express in Image: the
// same 8-bit pixels handed to MagickCore, timed on one thread. Kept apart
// from MagickCore's headers and their macros.
#pragma once

#include <cstdint>
#include <vector>

namespace magick_tonal_beside {

// The processor milliseconds of one call over `pixels` (0xAARRGGBB words,
// width x height), the least of `repeats` calls; 0 when MagickCore could not
// run it.
double brightness_contrast_milliseconds(const std::vector<uint32_t>& pixels, int width, int height,
                                        double brightness, double contrast, int repeats);
double equalize_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, int repeats);
// Radius 0 (MagickCore picks it from sigma), `sigma`, `gain`, threshold 0.
double unsharp_mask_milliseconds(const std::vector<uint32_t>& pixels, int width, int height, double sigma,
                                 double gain, int repeats);
// Every channel through a colour lookup image made of `ramp` (0x00RRGGBB
// words, one row), built before the timing.
double clut_milliseconds(const std::vector<uint32_t>& pixels, int width, int height,
                         const std::vector<uint32_t>& ramp, int repeats);

} // namespace magick_tonal_beside
