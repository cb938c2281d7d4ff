// The processor time a thread has used so far, for the figures of work done
// on threads of a library's own and for timing a call on the calling thread.
#pragma once

#include <pthread.h>
#include <time.h>

#include <chrono>
#include <thread>

namespace Zantiq::Orvella::Utility {

// Seconds of processor time `thread` has used; 0 when it is not running or
// the system cannot tell.
inline double ThreadProcessorSeconds(std::thread& thread) {
    clockid_t clock{};
    timespec used{};
    if (!thread.joinable() || pthread_getcpuclockid(thread.native_handle(), &clock) != 0 ||
        clock_gettime(clock, &used) != 0)
        return 0;
    return double(used.tv_sec) + double(used.tv_nsec) * 1e-9;
}

// The processor time the calling thread has used so far; 0 when the system
// cannot tell.
inline std::chrono::nanoseconds CallingThreadProcessorTime() {
    timespec used{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &used) != 0) return std::chrono::nanoseconds(0);
    return std::chrono::seconds(used.tv_sec) + std::chrono::nanoseconds(used.tv_nsec);
}

} // namespace Zantiq::Orvella::Utility
