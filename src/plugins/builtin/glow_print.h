// The graphic print brush: each dab blurs the paint under it, steepens its
// tones through an S-shaped curve and blends the result back through the
// dab. Plain C: the engine calls the store procedure through the suite's
// procedure type.
#pragma once

#include <stdint.h>

#include "plugins/builtin/relief_store.h"
#include "plugins/host/orvella_plugin.h"

#ifdef __cplusplus
extern "C" {
#endif

// The S-curve every colour channel of the blurred copy passes through:
// 0 and 255 stay, the tones below the middle darken and those above lighten.
extern const uint8_t graphic_print_curve[256];

// The glow plug-in's suites, set at its lock.
extern ReliefStoreSuites glow_store_suites;

// Blurs one row (1 2 1 / 2 4 2 / 1 2 1, the centre's top byte kept) and
// passes each channel through the curve.
void graphic_print_row(const uint32_t* above, const uint32_t* row, const uint32_t* below, int32_t width,
                       uint32_t* out, const void* data);
void graphic_print_store(void* stroke, void* pen, XqzPoint at, int* position, void* target, XqzBrushState* state);

#ifdef __cplusplus
}
#endif
