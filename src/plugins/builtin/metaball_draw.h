// Drawing the metal layer from its field: each pixel's metal coverage from
// the field at its four corners (anti-aliased edges), its colour from the
// field's slope by reflecting an environment map, refracting the picture
// beneath, or a blend of both; the circles and handle squares drawn over it;
// and the environment maps, sampled bilinearly. Plain C.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "plugins/builtin/liquid_lens_field.h"
#include "plugins/builtin/metaball_field.h"

#ifdef __cplusplus
extern "C" {
#endif

// A cleared pixel of the layer: wholly transparent.
#define kMetaballClearPixel 0xFF000000u

// An environment map: rows x columns pixels (0x00RRGGBB, the high byte
// ignored), row after row. Stored as a block of rows (16-bit), columns
// (16-bit), then the pixels, in the processor's order.
typedef struct MetaballMap {
    int16_t rows, columns;
    const uint32_t* pixels;
} MetaballMap;

// The map a block of `size` bytes holds: 1 when it has at least one row and
// one column and every pixel its size promises; 0 (and `map` untouched)
// otherwise.
int metaball_map_from_block(const uint8_t* block, size_t size, MetaballMap* map);

// The map's colour at (h, v), 16.16 map coordinates, bilinear between pixel
// centres and held to the map's edge. A map one pixel high or wide has no
// neighbour to blend with along that axis: its one row (or column) is taken
// for both.
uint32_t metaball_map_sample(const MetaballMap* map, int32_t h, int32_t v);

// One composite pixel beneath the layer at a 16.16 document position,
// interpolated.
typedef int32_t (*MetaballSampleProc)(XqzPicture layer, uint32_t* out, int32_t x, int32_t y);

// A layer bound for drawing.
typedef struct MetaballCanvas {
    MetaballField field;
    XqzPicture result; // the layer's pixels (plane 0)
    XqzPicture beneath;
    MetaballSampleProc sample; // null: refraction sees black
    int16_t origin_top, origin_left;
    const MetaballLinks* balls;
    const MetaballMap* map; // null: no map, the metal is black
    float* rowval1;         // columns + 1 floats each
    float* rowval2;
    uint32_t* scanbuf; // columns + 1 pixels
    XqzRect interest;  // widened by the places refraction samples
} MetaballCanvas;

// Redraws a rectangle of the layer (layer pixels, clipped to it) from the
// field with the settings' shading. 0, or the first failing call's code.
int32_t metaball_draw(MetaballCanvas* canvas, const MetaballSettings* settings, const XqzRect* rect);

// Fills a rectangle (clipped to the layer) of the result picture with
// `colour`.
int32_t metaball_paint_rect(MetaballCanvas* canvas, const XqzRect* rect, uint32_t colour);
// Draws the circle inscribed in a rectangle with `colour`.
int32_t metaball_frame_oval(MetaballCanvas* canvas, const XqzRect* rect, uint32_t colour);

// Binds a metal layer held in memory (tests, benchmarks, fuzzing): its
// field in `field` and its pixels in `pixels` (rows x columns words each,
// wrapped by `base` and `result`), and `rows3` three rows of columns + 1
// words for the scratch rows. The list is `balls`; no map, no picture
// beneath.
void metaball_bind_memory(MetaballCanvas* canvas, LiquidMemoryPicture* base, LiquidMemoryPicture* result,
                          uint32_t* field, uint32_t* pixels, int16_t rows, int16_t columns, uint32_t* rows3,
                          const MetaballLinks* balls);

#ifdef __cplusplus
}
#endif
