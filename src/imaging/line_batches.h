// Runs the independent lines of one filter half in batches: each batch's
// lines on the OpenMP worker threads (each thread with its own buffers, by
// thread number), then the per-line progress on the calling thread in line
// order. A line's result does not depend on which thread ran it, so the
// pixels are the same at any thread count.
#pragma once

#include <omp.h>

#include <algorithm>
#include <atomic>

#include "utility/parallel_rows.h"

namespace Zantiq::Orvella::Imaging {

// Lines per parallel region: a region costs a system call to leave, so one
// is opened per batch, never per line.
inline constexpr int kLinesPerBatch = 256;

// The number of threads the next parallel loop may use (per-thread buffers
// are made for this many).
inline int filter_threads() { return std::max(1, omp_get_max_threads()); }

// line(i, thread) for i in [0, count), true when it succeeded; after each
// batch, done(i) for its lines in order. Stops after a batch with a failure
// and answers false.
template <class Line, class Done> bool run_line_batches(int count, Line&& line, Done&& done) {
    const bool threads = omp_get_max_threads() > 1;
    for (int first = 0; first < count; first += kLinesPerBatch) {
        const int last = std::min(count, first + kLinesPerBatch);
        std::atomic<bool> failed{false};
        Utility::parallel_rows::for_each(first, last, threads && last - first > 1, [&](int i) {
            if (failed.load(std::memory_order_relaxed)) return;
            if (!line(i, omp_get_thread_num())) failed.store(true, std::memory_order_relaxed);
        });
        if (failed.load()) return false;
        for (int i = first; i < last; ++i) done(i);
    }
    return true;
}

} // namespace Zantiq::Orvella::Imaging
