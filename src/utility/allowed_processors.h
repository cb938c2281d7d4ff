// How many processors the calling thread may run on, for the libraries that
// size their teams of threads (or make none) by it.
#pragma once

#include <sched.h>

namespace Zantiq::Orvella::Utility {

// The processors the calling thread's affinity allows; `unknown` when the
// system cannot tell.
inline int AllowedProcessors(int unknown) {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return unknown;
    return CPU_COUNT(&allowed);
}

} // namespace Zantiq::Orvella::Utility
