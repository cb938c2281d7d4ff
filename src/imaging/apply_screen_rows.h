// The pixel rule of Apply Screen: each pixel's rounded luminance plus its
// screen value, compared with two thresholds, picks one of three colours; the
// pixel keeps its own mask byte.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Imaging {

// The three colours (0x00RRGGBB) a screen maps pixels to.
struct ScreenColours {
    uint32_t above_upper = 0xFFFFFFu; // the sum above the upper threshold
    uint32_t above_lower = 0x008000u; // above the lower threshold only
    uint32_t rest = 0x000000u;
};

// A threshold given as a fraction of 255 (0 to 2) in screen units, rounded
// half up: 0 to 510.
int16_t screen_threshold(float fraction);

// The screen value of a pixel from its colour: (30 R + 59 G + 11 B) / 100.
uint8_t screen_luminance(uint32_t pixel);
// The screen values of `width` pixels, in the form the kernels run in.
void screen_luminance_row(const uint32_t* pixels, uint8_t* out, int width);

// Maps `width` pixels of `row` in place against their screen values: a sum
// of rounded luminance and screen value above `upper` takes the first
// colour, else above `lower` the second, else the third. `upper` is tested
// first, so a lower threshold above the upper one never gives the second.
void apply_screen_row(uint32_t* row, const uint8_t* screen, int width, int16_t upper, int16_t lower,
                      const ScreenColours& colours);

} // namespace Zantiq::Orvella::Imaging
