// The add-grain brush's span procedure and the draw each covered pixel takes
// its noise from. Plain C: the engine calls the procedure through the
// suite's procedure type.
#pragma once

#include <stdint.h>

#include "plugins/host/orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// The positive 31-bit draw for one pixel: a hash of the stroke's seed, the
// dab's number in the stroke and the pixel's document place. Spans on any
// worker, in any order, get the same draws.
uint32_t grain_noise_draw(int32_t stroke_seed, uint32_t dab, int32_t h, int32_t v);
// The signed step a pixel's channels take: the grain's deviation from
// mid-grey scaled by coverage and opacity (16.16), dithered by the draw.
int32_t grain_noise_step(int32_t coverage, int32_t grain, uint32_t draw, int32_t opacity);

void grain_noise_vector(XqzVectorBrushMessage* span, XqzBrushState* state);

// Whether the spans take the AVX2 form: `on` where the processor has it (by
// default they do). The program's start-up holds it to the level the other
// kernels run at; tests compare the forms. Returns the form now in use (1
// AVX2). Not for use while spans are painted on other threads.
int grain_noise_set_avx2(int on);
// The form in use (1 AVX2).
int grain_noise_avx2(void);

#ifdef __cplusplus
}
#endif
