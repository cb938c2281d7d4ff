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
// The same with the lit colour taken from `lit_from` (the pixel as the
// stroke found it) and laid over `pixel`.
uint32_t glow_layer_pixel_from(uint32_t pixel, uint32_t lit_from, uint32_t light, int32_t opacity, int32_t weight);
// One channel overlaid on itself: darker below the middle, lighter above.
int32_t overlay_channel(int32_t x);

void glow_vector(XqzVectorBrushMessage* span, XqzBrushState* state);
// Glow over a span whose pixels take the lit colours of `lit_from` (one
// pixel per span pixel: each as the stroke found it), so that the dabs of
// one stroke light a pixel once however often they cover it; null lights
// the destination itself, as glow_vector does.
void glow_vector_from(XqzVectorBrushMessage* span, XqzBrushState* state, const uint32_t* lit_from);
void overlay_vector(XqzVectorBrushMessage* span, XqzBrushState* state);

#ifdef __cplusplus
}
#endif
