// What the benchmarks that time our rendering beside Cairo's share: the
// thread's processor clock, so that other work on a shared machine does not
// enter the ratios, painting a Cairo pattern over a whole surface, and the
// counters of a run timed per megapixel.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "thread_clock.h"

namespace cairo_beside {

using thread_clock::ThreadSeconds;

// Replaces every pixel of the surface with the pattern's.
inline void PaintSource(cairo_surface_t* surface, cairo_pattern_t* pattern) {
    cairo_t* cr = cairo_create(surface);
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source(cr, pattern);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

// The counters of a run that painted `megapixels` per iteration with ours and
// with Cairo's, taking `ours` and `theirs` seconds over all iterations.
inline void ReportPerMegapixel(benchmark::State& state, double ours, double theirs, double megapixels) {
    const double n = double(state.iterations());
    state.counters["ours_ms_per_mpix"] = 1000 * ours / n / megapixels;
    state.counters["cairo_ms_per_mpix"] = 1000 * theirs / n / megapixels;
    state.counters["cairo_over_ours"] = theirs / ours;
}

} // namespace cairo_beside
