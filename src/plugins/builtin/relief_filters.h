// The 3x3 filters the relief brush plug-in's filter brushes compute a dab's
// copy of the picture with: blur, sharpen, relief and a comb turned with the
// stroke. Plain C, integer arithmetic.
#pragma once

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef enum ReliefFilter { kReliefBlur = 0, kReliefSharpen = 1, kReliefEmboss = 2, kReliefComb = 3 } ReliefFilter;

// The comb's kernel, 0 to 7, for a stroke direction in 16.16 radians: the
// direction's sixteenth of a turn, opposite sectors sharing a kernel.
int32_t relief_comb_kernel(int32_t direction);

// Filters one row: `above`, `row` and `below` each hold `width` + 2 pixels
// (0xTTRRGGBB, one extra on each side); `out` receives `width`. Each colour
// channel is filtered on its own; the top byte is the centre's, except that
// the blur averages it too when `keep_top` is 0.
void relief_filter_row(ReliefFilter filter, int32_t comb_kernel, int keep_top, const uint32_t* above,
                       const uint32_t* row, const uint32_t* below, int32_t width, uint32_t* out);

#ifdef __cplusplus
}
#endif
