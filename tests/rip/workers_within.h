// Runs a piece of work on many OpenMP threads at once under a time limit, so
// that a test of the tile store's locks fails instead of hanging when the
// threads stop making headway.
#pragma once

#include <omp.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

// More threads than processors: the waits of a lock are then decided by the
// scheduler, as on a machine that other jobs keep busy.
inline int CrowdedThreadCount() { return std::max(16, 4 * omp_get_num_procs()); }

// Runs work(thread, stop) on `threads` threads of one parallel region and
// answers whether every thread returned within `limit`. Past the limit `stop`
// turns true, so that loops which watch it end and the caller can report the
// failure; threads that do not end even then end the test program.
inline bool RunOnWorkersWithin(int threads, std::chrono::seconds limit,
                               const std::function<void(int, const std::atomic<bool>&)>& work) {
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    std::thread runner([&] {
#pragma omp parallel num_threads(threads)
        work(omp_get_thread_num(), stop);
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        ended.notify_all();
    });
    std::unique_lock<std::mutex> wait(lock);
    const bool inTime = ended.wait_for(wait, limit, [&] { return done; });
    if (!inTime) {
        stop = true;
        if (!ended.wait_for(wait, limit, [&] { return done; })) {
            std::fprintf(stderr, "the workers neither ended nor stopped: a deadlock\n");
            std::fflush(stderr);
            std::_Exit(1);
        }
    }
    wait.unlock();
    runner.join();
    return inTime;
}
