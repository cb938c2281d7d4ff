// The relief of Apply Surface Texture: the mean slope of rows of heights, the
// slope scale, the shading of a row of pixels for the normals its heights
// give under an environment map, and the radii and box filter of the
// softened height field. Single precision in a fixed order, so a run gives
// the same bits every time.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>

namespace Zantiq::Orvella::Imaging {

// Adds to `total` the slope of `width` pixels: sqrt(dx^2 + dy^2) with dx =
// here[k + 1] - here[k] and dy = above[k] - here[k], 16-bit differences.
// `here` and `above` hold width + 1 heights.
float relief_slope_sum(const int16_t* here, const int16_t* above, int width, float total);

// The mean slope of a rectangle whose slopes add up to `total`; a flat
// one's is 1e-10, never 0.
float relief_mean_slope(float total, int width, int height);

// How far height differences are stretched so that `amount` 100 makes the
// mean slope 0.25.
float relief_slope_scale(int amount, float meanSlope);

// Shades `width` pixels of `row` in place for the normals of (dx x scale,
// dy x scale, 1) under `lighting` (its picture, shine and reflection); each
// pixel keeps its top byte.
void shade_relief_row(const int16_t* here, const int16_t* above, int width, float scale, const Picture::CEmap& lighting,
                      uint32_t* row);

// The radii of a softness (16.16 pixels): boxes of 2r + 1 twice, then of
// 2x + 1 twice when x > 0; the band's margin is u + r + x.
struct ReliefSoftening {
    int u = 0, r = 0, x = 0;
    int margin() const { return u + r + x; }
};
ReliefSoftening relief_softening(int32_t softness);

// out[i] = (in[i - radius] + ... + in[i + radius]) / (2 radius + 1) for i =
// radius .. count - radius - 1, a running sum truncated toward zero; other
// places of `out` are not written.
void relief_box_span(const int32_t* in, int count, int radius, int32_t* out);

} // namespace Zantiq::Orvella::Imaging
