// What the benchmarks that time our rendering beside Cairo's share: the
// thread's processor clock, so that other work on a shared machine does not
// enter the ratios, and painting a Cairo pattern over a whole surface.
#pragma once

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

} // namespace cairo_beside
