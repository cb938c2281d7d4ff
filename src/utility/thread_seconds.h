// The processor time a running thread has used so far, for the figures of
// work done on threads of a library's own.
#pragma once

#include <pthread.h>
#include <time.h>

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

} // namespace Zantiq::Orvella::Utility
