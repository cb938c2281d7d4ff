// The pixel rule of Fade: a run of pixels moved back towards the values they
// had before the last operation, by a weight made from a fraction 0 to 1.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Imaging {

// How the mask byte of a faded pixel is treated.
enum class FadeRule : uint8_t {
    kKeepMask, // red, green and blue fade; the pixel keeps its own mask byte
    kFadeMask, // a layer's words: the mask byte fades, the colour weighted by coverage
    kFadeMaskInverted, // the same for a layer whose mask byte holds opacity
};

// The 16-bit weight of a fraction: 0 leaves a pixel, 1 gives back the saved
// value exactly. A fraction outside 0 to 1 (or not a number) is held to it.
uint16_t fade_weight(double fraction);

// A layer's word `now` moved towards `before` by `weight`: the transparency
// as the mask byte mixes, the colour weighted by each word's coverage (the
// mask byte's opacity where `inverted`, else its transparency taken from 255).
uint32_t fade_layer_word(uint32_t now, uint32_t before, uint16_t weight, bool inverted);

// Moves each of the `count` pixels of `row` towards the pixel of `before` at
// the same place by `weight`, as `rule` says.
void fade_row(uint32_t* row, const uint32_t* before, int count, uint16_t weight, FadeRule rule);

} // namespace Zantiq::Orvella::Imaging
