// The tone curve of Brightness and Contrast: one 256-entry table from two
// numbers, brightness bending it as a power curve and contrast then as an
// S-curve symmetric about middle grey, both worked in 16.16 fixed point.
#pragma once

#include <cstdint>

#include "imaging/transfer_tables.h"

namespace Zantiq::Orvella::Imaging {

// The exponents the two numbers (-100 to 100 each) give, in 16.16.
struct BrightnessContrastExponents {
    int32_t contrast = 0x10000;   // e^(trunc(contrast x 1000) / 65536)
    int32_t brightness = 0x10000; // e^(-trunc(brightness x 1000) / 65536)
    int32_t product = 0x10000;    // the two multiplied
};

BrightnessContrastExponents brightness_contrast_exponents(float brightness, float contrast);

// The output level of level `x` (16.16, 0 to 1) for those exponents.
int32_t brightness_contrast_level(const BrightnessContrastExponents& e, int32_t x);

// The table of the two numbers: entry i the curve at i / 255, rounded; entries
// 0 and 255 stay. Both exactly 0 gives the identity and `identity` true.
TransferTables::Table brightness_contrast_table(float brightness, float contrast, bool* identity = nullptr);

} // namespace Zantiq::Orvella::Imaging
