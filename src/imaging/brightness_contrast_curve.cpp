// The Brightness and Contrast tone curve.
#include "imaging/brightness_contrast_curve.h"

#include <cmath>

#include "utility/fixed.h"

namespace Zantiq::Orvella::Imaging {

namespace {

// Builds a 256-entry tone table from a power curve in 16.16 fixed point, where 0x10000 is one.
// Brightness and contrast first become exponents; each level is then raised to the brightness
// exponent and bent about one half by the contrast exponent.
constexpr int32_t kCurveOne = 0x10000;
constexpr int32_t kCurveHalf = 0x8000;
constexpr int32_t kCurveTinyLevel = 2000;

// v x 1000 in single precision, toward zero, held to 32 bits.
int32_t CurveThousandthsOf(float v) {
    const float scaled = v * 1000.0f;
    if (!(scaled == scaled)) return 0;
    // As a float this limit rounds to 2^31, so every value too large for the cast is caught.
    if (scaled >= 2147483647.0f) return INT32_MAX;
    if (scaled <= -2147483648.0f) return INT32_MIN;
    return int32_t(scaled);
}

int32_t CurveProduct(int32_t a, int32_t b) {
    const double p = double(a) * (1.0 / 65536.0) * double(b);
    if (p >= 2147483647.0) return INT32_MAX;
    if (p <= -2147483648.0) return INT32_MIN;
    return int32_t(p);
}

} // namespace

BrightnessContrastExponents brightness_contrast_exponents(float brightness, float contrast) {
    BrightnessContrastExponents e;
    e.contrast = Utility::FixExp(CurveThousandthsOf(contrast));
    const int32_t m = CurveThousandthsOf(brightness);
    // INT32_MIN cannot be negated in 32 bits, so INT32_MAX stands in.
    e.brightness = Utility::FixExp(m == INT32_MIN ? INT32_MAX : -m);
    // (x^b)^c equals x^(bc), which lets the tiny-level case raise x directly.
    e.product = CurveProduct(e.contrast, e.brightness);
    return e;
}

int32_t brightness_contrast_level(const BrightnessContrastExponents& e, int32_t x) {
    const int32_t y = Utility::FixedPower(x, e.brightness);
    // Where x^b is tiny the dark end is taken straight from x, so that the
    // lower half's value keeps its precision.
    if (x > 0 && y < kCurveTinyLevel && e.brightness > kCurveOne)
        return CurveProduct(Utility::FixedPower(2 * kCurveOne, e.contrast - kCurveOne), Utility::FixedPower(x, e.product));
    if (y < kCurveHalf) return Utility::FixedPower(2 * y, e.contrast) / 2;
    // The lower half mirrored; the two meet at y = 0x8000, where either base is one.
    return kCurveOne - Utility::FixedPower(2 * kCurveOne - 2 * y, e.contrast) / 2;
}

TransferTables::Table brightness_contrast_table(float brightness, float contrast, bool* identity) {
    TransferTables::Table table{};
    const bool unity = brightness == 0.0f && contrast == 0.0f;
    if (identity != nullptr) *identity = unity;
    for (int i = 0; i < 256; ++i) table[size_t(i)] = uint8_t(i);
    if (unity) return table;
    const BrightnessContrastExponents e = brightness_contrast_exponents(brightness, contrast);
    // Entries 0 and 255 keep their identity values whatever the exponents.
    for (int i = 1; i < 255; ++i) {
        // 257 * i spreads 0 to 255 over 0 to 65535: 128 becomes 32896, which, if left unchanged by
        // the curve, scales and rounds back to 128.
        const int32_t v = brightness_contrast_level(e, 257 * i);
        const uint32_t scaled = uint32_t(int32_t(double(v) * 255.0));
        table[size_t(i)] = uint8_t((scaled + 0x8000u) >> 16);
    }
    return table;
}

} // namespace Zantiq::Orvella::Imaging
