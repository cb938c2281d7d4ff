// The transparent-layer brushes' store procedures and the rule they share.
// Plain C, as an outside plug-in's would be.
#pragma once

#include <stdint.h>

#include "plugins/host/orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// The suites the store procedure calls, set at lock.
extern const XqzBrushSuite* transp_brush_suite;
extern const XqzPictureSuite* transp_picture_suite;
extern const XqzBlockSuite* transp_block_suite;

// The new pixel of Confusion for the 3 x 3 neighbourhood `n` (row by row,
// centre n[4]): the centre's red, green and blue move toward those of the
// neighbour whose luminance stands out most from the neighbourhood's mean,
// by `weight` out of 32768; the centre's top byte is kept. With
// `write_mask` (a layer whose transparency is painted) the luminances are
// taken over white, a fully transparent black neighbour counts as fully
// transparent white, and the top byte moves too.
uint32_t confusion_pixel(const uint32_t n[9], int32_t weight, int write_mask);

// Confusion for one dab: reworks the dab's whole clipped rectangle of the
// current picture.
void confusion_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state);

// Scratch Remover's draw for the pixel (x, y) of dab number `dab` of the
// stroke, 0 to 65535: a hash of the stroke's seed, the dab and the pixel, so
// no draw depends on the worker that paints the row or on the order the rows
// are painted in.
uint32_t scratch_draw(int32_t stroke_seed, uint32_t dab, int32_t x, int32_t y);

// What Scratch Remover's sample points of a dab's pixels come from: the
// cross-stroke step (16.16), the opacity scaled by 257, the drawing mode, the
// stroke's seed and the dab's number.
typedef struct ScratchPoints {
    int32_t dx, dy;
    int32_t o257, mode;
    int32_t stroke_seed;
    uint32_t dab;
} ScratchPoints;

// The rewritten pixels among `count` (at most 64) from column x0 of row y:
// each one's place in the run (place[n]), its weight toward the samples'
// average (out of 32768) and its two sample points (xs[2n], ys[2n] and
// xs[2n + 1], ys[2n + 1]), in the pixels' order; returns how many.
// `coverage` and `under` (the top byte) are the run's pixels'.
int32_t scratch_run_points(const ScratchPoints* p, const uint8_t* coverage, const uint32_t* under, int32_t count,
                           int32_t x0, int32_t y, uint8_t* place, int32_t* weights, int32_t* xs, int32_t* ys);

// The form the points are worked out in: 0 plain C (the reference), 1 SSE2,
// 2 AVX2; by default the widest the processor has. The program's start-up
// holds it to the level the other kernels run at; tests compare the forms.
// Returns the form now in use (the widest the processor has up to `form`).
// Not for use while dabs are painted on other threads.
int scratch_points_set_form(int form);
// The form in use.
int scratch_points_form(void);

// Scratch Remover for one dab: each covered pixel moves part way toward the
// average of two pixels sampled across the stroke, at a drawn distance on
// either side of it. The first dab of a stroke paints nothing. The paint the
// samples reach is read first; the rows are then reworked on the engine's
// workers, which call no suite.
void scratch_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state);

#ifdef __cplusplus
}
#endif
