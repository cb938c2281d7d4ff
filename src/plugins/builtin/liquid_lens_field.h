// The liquid lens layer's displacement field and rendering: one vector
// (dx, dy) of floats per layer pixel, dx in plane 0 and dy in plane 3 of the
// layer's base picture; circular balls of six kinds that change it; the
// field sampled between pixels; and the layer's pixels, each the composite
// beneath at the pixel displaced by its vector. Plain C; the pictures are
// reached through row procedures of the picture suite's shape, so the
// plug-in hands the suite's own and tests and benchmarks pictures in memory.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include "plugins/host/orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

enum { kLiquidDxPlane = 0, kLiquidDyPlane = 3 };
// A pixel without displacement: fully transparent.
#define kLiquidClearPixel 0xFF000000u

typedef int32_t (*LiquidRowProc)(XqzPicture picture, int8_t type, int16_t v, int16_t h, int16_t count,
                                 uint32_t* words);
// One composite pixel beneath the layer at a 16.16 position (document
// coordinates), interpolated.
typedef int32_t (*LiquidSampleProc)(XqzPicture layer, uint32_t* out, int32_t x, int32_t y);

// One layer bound for work: its pictures, size, place and row buffers.
typedef struct LiquidLensBinding {
    XqzPicture base;   // the field
    XqzPicture result; // the layer's pixels (plane 0)
    XqzPicture layer;  // what the composite beneath is read through
    LiquidRowProc get_row, put_row;
    LiquidSampleProc sample;
    int16_t rows, columns;           // the result picture's size
    int16_t origin_top, origin_left; // the layer's place in the document
    XqzRect clip;                    // (0, 0, rows, columns)
    uint32_t* rowval1;               // `columns` words each: a row of dx, of dy
    uint32_t* rowval2;
    uint32_t* scanbuf;               // `columns` pixels
} LiquidLensBinding;

// A ball: its centre, push vector, radius and soft edge, and the geometry
// derived from them (`liquid_calc_dependents`), in layer pixels.
typedef struct LiquidMetaball {
    float center_x, center_y;
    float vector_x, vector_y;
    float radius;
    float smoothness;
    uint8_t invert;    // 1 reverses the ball's effect
    uint8_t ball_kind; // 1 push, 2 restore, 3 twirl clockwise, 4 counter-clockwise, 5 bulge, 6 pinch
    float bounds_left, bounds_top, bounds_right, bounds_bottom;
    float inner_radius, outer_radius, inner_radius_sq, outer_radius_sq;
    float falloff_scale;
    XqzRect radius_rect; // around the centre at `radius`
    XqzRect outer_box;   // the box a ball touches, before clipping
    XqzRect center_box;  // 5 x 5 pixels around the rounded centre
} LiquidMetaball;

void liquid_calc_dependents(LiquidMetaball* ball);

// The field at a point, clamped to the layer and interpolated between the
// four pixels around it. 0, or the first failing read's code.
int32_t liquid_field_value(const LiquidLensBinding* binding, float x, float y, float* dx, float* dy);

// The ball's box clipped to the layer; 0 when they do not meet.
int liquid_ball_box(const LiquidLensBinding* binding, const LiquidMetaball* ball, XqzRect* box);

// Applies one ball to the field with `amount` (the settings' amount), using
// `work` (`work_words` words: twice the box's pixels) for the changed
// rows, which are written back only after every row was worked, so the ball
// samples the field only as it stood before it. 0 (also for a ball outside
// the layer or of an unknown kind); 'CANT' when the work area is too small
// and the field is left alone; a failing read's code, the field untouched.
int32_t liquid_add_ball(const LiquidLensBinding* binding, const LiquidMetaball* ball, float amount, uint32_t* work,
                        size_t work_words);

// The words of work area with which liquid_add_ball also reads the field
// around the ball once, rows at a time, rather than sample by sample (the
// same values); 0 for a ball outside the layer.
size_t liquid_ball_work_words(const LiquidLensBinding* binding, const LiquidMetaball* ball, float amount);

// Renders a rectangle of the layer (layer pixels, clipped to it) from the
// field into the result picture, row by row. 0, or the first failing call's
// code; a non-finite or far-off vector is held to the coordinate range.
int32_t liquid_render_rect(const LiquidLensBinding* binding, const XqzRect* rect);

// Zero displacement everywhere and a fully transparent layer.
int32_t liquid_clear_field(const LiquidLensBinding* binding);

// A picture held in memory with up to six planes of words (null planes read
// as 0 and drop writes), rows `columns` words apart.
typedef struct LiquidMemoryPicture {
    uint32_t* planes[6];
    int16_t rows, columns;
} LiquidMemoryPicture;
// Row procedures over a LiquidMemoryPicture (its address as the picture);
// 'PARM' for a run outside it.
int32_t liquid_memory_get_row(XqzPicture picture, int8_t type, int16_t v, int16_t h, int16_t count, uint32_t* words);
int32_t liquid_memory_put_row(XqzPicture picture, int8_t type, int16_t v, int16_t h, int16_t count, uint32_t* words);
// Binds a lens held in memory: its field in `base`'s dx and dy planes, its
// pixels in `result`, the picture beneath in `beneath` (in document
// coordinates, the layer placed at `top`, `left`), the layer's size that of
// `result`, and `rows` three rows of its columns for the row buffers.
void liquid_bind_memory(LiquidLensBinding* binding, LiquidMemoryPicture* base, LiquidMemoryPicture* result,
                        LiquidMemoryPicture* beneath, int16_t top, int16_t left, uint32_t* rows);
// The bilinear sample of plane 0 of a LiquidMemoryPicture taken as the
// document beneath, as the host's interpolated composite read takes it
// (centres half a pixel in, positions held to the picture).
int32_t liquid_memory_sample(XqzPicture picture, uint32_t* out, int32_t x, int32_t y);

// Samples of the composite beneath a layer taken from whole rows of it
// read once each (a row of the document per read) instead of pixel by
// pixel: the same values as the host's interpolated read of one pixel, for
// positions near the rows held. `rows` holds kLiquidCacheSlots rows of the
// document's width; a row is read again only after the row as many rows
// away took its slot, so a field that displaces by less than about half
// that many rows reads each document row about once per render.
typedef int32_t (*LiquidCompositeRowProc)(XqzPicture layer, int16_t v, int16_t h, int16_t count, uint32_t* words);
enum { kLiquidCacheSlots = 64 };
typedef struct LiquidRowCache {
    XqzPicture layer;
    LiquidCompositeRowProc read_row;
    int16_t document_rows, document_columns;
    int16_t origin_top, origin_left; // the layer's place: rows are read in its coordinates
    uint32_t* rows;                  // kLiquidCacheSlots x document_columns words
    int32_t held[kLiquidCacheSlots]; // the document row in each slot; -1 for none
} LiquidRowCache;
// Empties the slots.
void liquid_cache_reset(LiquidRowCache* cache);
// A LiquidSampleProc over a LiquidRowCache (its address as the layer).
int32_t liquid_cached_sample(XqzPicture cache, uint32_t* out, int32_t x, int32_t y);

#ifdef __cplusplus
}
#endif
