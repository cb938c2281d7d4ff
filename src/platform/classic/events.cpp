// The tick clock over the monotonic system clock.
#include "platform/classic/events.h"

#include <ctime>

UInt32 TickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return UInt32(uint64_t(ts.tv_sec) * 60u + uint64_t(ts.tv_nsec) / 16666667u);
}
