// A loop over rows (or any independent items) that goes to the worker threads
// only when the caller says the work is worth it. The choice is made outside
// the parallel region: a region opened with a false `if` clause still runs the
// runtime's start and end, which wakes the idle workers with a system call.
#pragma once

namespace Zantiq::Orvella::Utility {

namespace parallel_rows {

// body(i) for i in [begin, end): on the worker threads in contiguous blocks
// (each item run by one thread) when `threads`, else on the calling thread.
template <class Body> inline void for_each(int begin, int end, bool threads, Body&& body) {
    if (threads) {
#pragma omp parallel for schedule(static)
        for (int i = begin; i < end; ++i) body(i);
    } else {
        for (int i = begin; i < end; ++i) body(i);
    }
}

// The same with the items handed out one at a time as threads come free: for few, long items
// on a machine whose cores may be busy with other work.
template <class Body> inline void for_each_balanced(int begin, int end, bool threads, Body&& body) {
    if (threads) {
#pragma omp parallel for schedule(dynamic, 1)
        for (int i = begin; i < end; ++i) body(i);
    } else {
        for (int i = begin; i < end; ++i) body(i);
    }
}

} // namespace parallel_rows

} // namespace Zantiq::Orvella::Utility
