// Apply Screen's per-pixel rule over a row.
#include "imaging/apply_screen_rows.h"

#include <cmath>

#include "utility/simd_forms.h"

namespace Zantiq::Orvella::Imaging {

namespace {

// Weighs a pixel's colour into a luminance and recolours rows by where that luminance plus a
// screen value falls against two thresholds. Both sides share one weighted sum, 0 to 25500, but
// the screen values truncate its division by 100 while the recolouring rounds it. Pure red, 7650,
// thus gives 76 in a screen and 77 when recoloured.
int ScreenChannelsWeighted(uint32_t pixel) {
    const int red = int((pixel >> 16) & 0xFF), green = int((pixel >> 8) & 0xFF), blue = int(pixel & 0xFF);
    return 30 * red + 59 * green + 11 * blue;
}

// Both instruction-set forms wrap this one body, so their arithmetic cannot drift apart.
ORVELLA_INLINE void luminance_row(const uint32_t* pixels, uint8_t* out, int width) {
    ORVELLA_VECTOR_LOOP
    for (int i = 0; i < width; ++i) out[i] = uint8_t(ScreenChannelsWeighted(pixels[i]) / 100);
}

ORVELLA_TARGET_SSE2 ORVELLA_FORM void luminance_row_SSE2(const uint32_t* pixels, uint8_t* out, int width) {
    luminance_row(pixels, out, width);
}

#if ORVELLA_HAVE_AVX2_FORM
ORVELLA_TARGET_AVX2 ORVELLA_FORM void luminance_row_AVX2(const uint32_t* pixels, uint8_t* out, int width) {
    luminance_row(pixels, out, width);
}
#endif

} // namespace

void screen_luminance_row(const uint32_t* pixels, uint8_t* out, int width) {
    using Utility::simd::Level;
    switch (Utility::simd::active_level()) {
#if ORVELLA_HAVE_AVX2_FORM
    case Level::avx2: luminance_row_AVX2(pixels, out, width); return;
#endif
    case Level::sse2: luminance_row_SSE2(pixels, out, width); return;
    // With no AVX2 form compiled in, that level also lands here and takes the scalar loop.
    default: break;
    }
    for (int i = 0; i < width; ++i) {
        ORVELLA_SCALAR_STEP(i);
        out[i] = screen_luminance(pixels[i]);
    }
}

// Adding a half before truncating rounds non-negative values: 0.5 gives 128.
int16_t screen_threshold(float fraction) { return int16_t(std::trunc(double(fraction) * 255.0 + 0.5)); }

uint8_t screen_luminance(uint32_t pixel) { return uint8_t(ScreenChannelsWeighted(pixel) / 100); }

void apply_screen_row(uint32_t* row, const uint8_t* screen, int width, int16_t upper, int16_t lower,
                      const ScreenColours& colours) {
    for (int i = 0; i < width; ++i) {
        const uint32_t pixel = row[i];
        const int sum = (ScreenChannelsWeighted(pixel) + 50) / 100 + screen[i];
        // Both tests are strict, so no sum, at most 255 + 255, exceeds a threshold of 510.
        const uint32_t colour = sum > upper ? colours.above_upper : sum > lower ? colours.above_lower : colours.rest;
        row[i] = (pixel & 0xFF000000u) | (colour & 0x00FFFFFFu);
    }
}

} // namespace Zantiq::Orvella::Imaging
