// The tick clock over the monotonic system clock, in its coarse form: it
// steps a few milliseconds apart, well under a tick, and costs a fraction of
// the precise one to read (strokes read the ticks for every dab).
#include "platform/classic/events.h"

#include <ctime>

UInt32 TickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &ts);
    return UInt32(uint64_t(ts.tv_sec) * 60u + uint64_t(ts.tv_nsec) / 16666667u);
}
