// The glow and overlay brushes' span procedures and the colour rules they
// apply to each covered pixel. Plain C: the engine calls the procedures
// through the suite's procedure type.
#pragma once

#include <stdint.h>

#include "plugins/host/orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// The colour `pixel` (0x00RRGGBB) takes when lit by `light` at opacity
// `opacity` (16.16, 0 to 65536): each channel is lowered by the light's
// complement times a factor, the light is added, and what a channel cannot
// take spills half into each of the other two.
uint32_t glow_lit_colour(uint32_t pixel, uint32_t light, int32_t opacity);
// Glow on a layer whose transparency it paints: `pixel`'s colour as its
// opacity shows it is lit, and the result laid over the pixel by `weight`
// out of 255, opacity included; a weight of 0 leaves it.
uint32_t glow_layer_pixel(uint32_t pixel, uint32_t light, int32_t opacity, int32_t weight);
// One channel overlaid on itself: darker below the middle, lighter above.
int32_t overlay_channel(int32_t x);

void glow_vector(XqzVectorBrushMessage* span, XqzBrushState* state);
void overlay_vector(XqzVectorBrushMessage* span, XqzBrushState* state);

#ifdef __cplusplus
}
#endif
