// What the colour-management benchmarks share when they time our transform
// beside LittleCMS's cmsDoTransform: the milliseconds since a start, and the
// counters each reports (lcms_ratio is LittleCMS's time over ours).
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

inline double lcms_beside_milliseconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The per-iteration times of both, in the counters `ours` and `lcms` (each
// divided by `per` too, as per megapixel), and their ratio.
inline void report_beside_lcms(benchmark::State& state, double oursMs, double peerMs, const char* ours = "ours_ms",
                               const char* lcms = "lcms_ms", double per = 1.0) {
    const double n = double(state.iterations());
    state.counters[ours] = oursMs / n / per;
    state.counters[lcms] = peerMs / n / per;
    state.counters["lcms_ratio"] = oursMs > 0 ? peerMs / oursMs : 0;
}
