// Liquid lens tool strokes and ball drags.
#include "plugins/builtin/liquid_lens_stroke.h"

#include <math.h>
#include <string.h>

// Turns pointer samples into evenly spaced balls, and a single drag into one ball. A stroke starts
// with liquid_stroke_first, which sets the distance to the first ball at full radius; each
// liquid_stroke_next then walks the straight segment from the previous sample and carries the
// unused distance on in left_to_go. liquid_drag_ball keeps no state between calls.
void liquid_stroke_first(LiquidStroke* stroke, int32_t x, int32_t y, const LiquidToolBrush* brush, uint8_t kind,
                         uint8_t invert) {
    memset(stroke, 0, sizeof *stroke);
    stroke->last_x = x;
    stroke->last_y = y;
    stroke->spacing = brush->spacing;
    stroke->left_to_go = brush->spacing * brush->radius;
    stroke->kind = kind;
    stroke->invert = invert;
    stroke->started = 1;
}

// With radius 10, spacing 0.5 and full pressure, a first segment of 12 pixels lays balls at 5 and
// 10; the 2 pixels left over make left_to_go 3 for the next sample.
int liquid_stroke_next(LiquidStroke* stroke, int32_t x, int32_t y, int32_t pressure, const LiquidToolBrush* brush,
                       LiquidMetaball out[kLiquidStrokeMostBalls]) {
    if (!stroke->started || (x == stroke->last_x && y == stroke->last_y)) return 0;
    float r = (float)((double)pressure / 65536.0 * (double)brush->radius);
    // The negated test also sends a NaN radius to the least one.
    if (!(r >= kLiquidStrokeLeastRadius)) r = kLiquidStrokeLeastRadius;
    const float dx = (float)((double)x - (double)stroke->last_x) / 65536.0f;
    const float dy = (float)((double)y - (double)stroke->last_y) / 65536.0f;
    float d = sqrtf(dx * dx + dy * dy);
    // d cannot be zero here, since a sample at the previous place has already returned.
    const float ux = dx / d, uy = dy / d;
    float px = (float)(stroke->last_x / 65536.0), py = (float)(stroke->last_y / 65536.0);
    const double vx = -(double)ux * r, vy = -(double)uy * r;
    int laid = 0;
    // A spacing of 0 makes the step 0 and d stops shrinking, so the count limit is what ends the
    // loop.
    while (d > stroke->left_to_go && laid < kLiquidStrokeMostBalls) {
        const float step = stroke->left_to_go;
        px += ux * step;
        py += uy * step;
        stroke->left_to_go = stroke->spacing * r;
        LiquidMetaball* ball = &out[laid++];
        memset(ball, 0, sizeof *ball);
        ball->center_x = px;
        ball->center_y = py;
        ball->vector_x = (float)(vx * brush->amount);
        ball->vector_y = (float)(vy * brush->amount);
        ball->radius = r;
        ball->smoothness = brush->smoothness;
        ball->invert = stroke->invert;
        ball->ball_kind = stroke->kind;
        liquid_calc_dependents(ball);
        d -= step;
    }
    stroke->left_to_go -= d;
    stroke->last_x = x;
    stroke->last_y = y;
    return laid;
}

int liquid_drag_ball(int32_t h, int32_t v, int32_t to_h, int32_t to_v, float smoothness, uint8_t invert,
                     float most_radius, LiquidMetaball* out) {
    const double dx = (double)to_h - (double)h, dy = (double)to_v - (double)v;
    double distance = sqrt(dx * dx + dy * dy);
    if (!(distance > 0.0)) return 0;
    // Only the radius is held; the vector below keeps the full drag length.
    if (distance > most_radius) distance = most_radius;
    memset(out, 0, sizeof *out);
    out->center_x = (float)h;
    out->center_y = (float)v;
    out->vector_x = (float)-dx;
    out->vector_y = (float)-dy;
    out->radius = (float)distance;
    out->smoothness = smoothness;
    out->invert = invert;
    out->ball_kind = 1;
    liquid_calc_dependents(out);
    return 1;
}
