// The calling thread's processor time, which the benchmarks time with: on a
// shared machine the wall clock also counts the time other work held the
// core; and the page faults it has taken.
#pragma once

#include <ctime>

#include <sys/resource.h>

namespace thread_clock {

inline double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

// Page faults the calling thread has taken that needed no disk.
inline long ThreadMinorFaults() {
    rusage usage{};
    return ::getrusage(RUSAGE_THREAD, &usage) == 0 ? usage.ru_minflt : 0;
}

} // namespace thread_clock
