// The arithmetic of Express Texture: each value's brightness offset by a
// texture value, shifted by a threshold and stretched by a contrast around
// middle grey, in 16.16 factors fixed for a run.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Imaging {

// The factors of a run: the texture's weight G, the contrast C (its square)
// and the threshold K taken off, all 16.16.
struct ExpressTextureFactors {
    int32_t grain = 0;
    int32_t contrast = 0;
    int32_t threshold = 0;
};

// From a threshold, a grain weight and a contrast each of 0 to 4 (the
// caller checks them): G = [65536 grain + 0.5], C = [65536 contrast² + 0.5],
// K = [255 threshold + 0.5] C.
ExpressTextureFactors express_texture_factors(double threshold, double grain, double contrast);

// The new level of base value `base` under texture value `texture` (both 0
// to 255): ((C (base + (G texture >> 16)) - K) >> 16) + 128 held to 0..255.
uint8_t express_texture_level(const ExpressTextureFactors& f, int base, int texture);

// What a row holds and which of its bytes the run changes.
enum class ExpressTextureRow : uint8_t {
    kColour,   // pixels: the rounded luminance becomes a grey, the mask byte kept
    kMaskByte, // pixels: the mask byte alone, the colour kept
    kValue,    // channel values in the low byte
};

// `width` values of `row` in place, each by its texture value.
void express_texture_row(const ExpressTextureFactors& f, ExpressTextureRow kind,
                         const uint8_t* texture, uint32_t* row, int width);

} // namespace Zantiq::Orvella::Imaging
