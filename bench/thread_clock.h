// The calling thread's processor time, which the benchmarks time with: on a
// shared machine the wall clock also counts the time other work held the
// core.
#pragma once

#include <ctime>

namespace thread_clock {

inline double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

} // namespace thread_clock
