// A liquid lens tool stroke: balls laid along the pointer's path, a spacing
// (a fraction of the ball radius) apart, each pushing the picture back along
// the path; and the one ball a drag from a pressed point makes. Layer pixel
// coordinates, 16.16 for the pointer. Plain C, no clock and no randomness.
#pragma once

#include <stdint.h>

#include "plugins/builtin/liquid_lens_field.h"

#ifdef __cplusplus
extern "C" {
#endif

// The most balls one pointer sample lays.
enum { kLiquidStrokeMostBalls = 101 };
// The smallest radius a light pressure makes (the square root of 2).
#define kLiquidStrokeLeastRadius 1.4142135f

typedef struct LiquidStroke {
    int32_t last_x, last_y; // the previous sample, layer 16.16
    float left_to_go;       // the distance still to go to the next ball
    float spacing;          // as a fraction of the radius
    uint8_t kind;           // the ball kind laid (1 to 6)
    uint8_t invert;         // Option was held at the first point
    uint8_t started;
} LiquidStroke;

// What each ball of a stroke is made with.
typedef struct LiquidToolBrush {
    float radius;     // at full pressure
    float amount;
    float smoothness;
    float spacing;    // as a fraction of the radius
} LiquidToolBrush;

// The first point: no ball yet; the first one comes a spacing on.
void liquid_stroke_first(LiquidStroke* stroke, int32_t x, int32_t y, const LiquidToolBrush* brush, uint8_t kind,
                         uint8_t invert);

// The next sample (pressure 16.16, 1.0 full): fills `out` with the balls it
// lays (at most kLiquidStrokeMostBalls) and answers their count. The
// distance still to go is carried to the next sample, negative after the
// cap so that the next sample lays a ball at once. A sample at the previous
// place, or one without a first point, lays none.
int liquid_stroke_next(LiquidStroke* stroke, int32_t x, int32_t y, int32_t pressure, const LiquidToolBrush* brush,
                       LiquidMetaball out[kLiquidStrokeMostBalls]);

// The ball dragged out from (h, v) to (to_h, to_v): centre the pressed
// point, radius the distance, vector back to the pressed point; 0 when the
// two points are the same (no ball), else 1. The radius is held to
// `most_radius`.
int liquid_drag_ball(int32_t h, int32_t v, int32_t to_h, int32_t to_v, float smoothness, uint8_t invert,
                     float most_radius, LiquidMetaball* out);

#ifdef __cplusplus
}
#endif
