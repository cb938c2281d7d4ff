// The pen set of the current brush variant: one anti-aliased pen for every
// size, angle and squeeze step, built before a stroke with a classic dab
// type, with the memory it takes and its release.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"

// Results of build_brush.
enum : int {
    kBuildDone = 0,      // built, or nothing to build
    kBuildCancelled = 1, // the user cancelled
    kBuildNoMemory = 11, // not enough memory (alert 11 shown); also a variant that cannot be stepped
};

// Builds the set for the current variant into the host context's
// pen_vector; `captured` is the captured dab of a "Captured" variant or null.
int build_brush(Handle* captured, const wchar_t* progress_title);
// The set's geometry and byte count without building it; `well` grows by
// the union of all dab rectangles.
uint64_t compute_brush_size(int16_t& n_rad, int16_t& n_ang, int16_t& n_squeeze, int16_t& width,
                            int16_t& height, Rect& well);
// Disposes of every pen and the array; pen_vector becomes null.
void dispose_brush();
