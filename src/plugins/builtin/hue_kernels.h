// The hue, saturation and value brushes' span procedures and their 8-bit
// colour conversions. Plain C: the engine calls the procedures through the
// suite's procedure type.
#pragma once

#include <stdint.h>

#include "plugins/host/orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// Hue (0-255, a full turn), saturation and value, 0-255 each.
typedef struct HueBrushHsv {
    int32_t h, s, v;
} HueBrushHsv;

HueBrushHsv hue_brush_rgb_to_hsv(uint32_t pixel);
// 0x00RRGGBB of the triple.
uint32_t hue_brush_hsv_to_rgb(HueBrushHsv c);

void hue_vector(XqzVectorBrushMessage* span, XqzBrushState* state);
void hue_add_vector(XqzVectorBrushMessage* span, XqzBrushState* state);
void hue_sat_vector(XqzVectorBrushMessage* span, XqzBrushState* state);
void sat_add_vector(XqzVectorBrushMessage* span, XqzBrushState* state);
void val_add_vector(XqzVectorBrushMessage* span, XqzBrushState* state);
void val_add_sat_sub_vector(XqzVectorBrushMessage* span, XqzBrushState* state);

#ifdef __cplusplus
}
#endif
