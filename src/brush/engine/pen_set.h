// The pen set of the current brush variant: one anti-aliased pen for every
// size, angle and squeeze step, built before a stroke with a classic dab
// type, with the memory it takes and its release.
#pragma once

#include <cstdint>

#include "brush/engine/active_brush.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Brush {

struct aa_pen;

// The built pen set of the current brush: nvector pens, indexed
// (squeeze x n_ang + angle) x n_rad + size, and the clone buffer and well
// rectangle its largest dabs need. The engine owns it; a substitute brush
// puts the main brush's set aside whole and gives it back.
struct built_pen_set {
    aa_pen** pen_vector = nullptr;
    int32_t nvector = 0;
    int16_t n_rad_steps = 0;
    int16_t n_ang_steps = 0;
    int16_t n_squeeze_steps = 0;
    int16_t clone_buf_height = 0;
    int16_t clone_buf_width = 0;
    Rect wellbuf_rect = {0, 0, 0, 0};
};
// Results of build_brush.
enum : int {
    kBuildDone = 0,      // built, or nothing to build
    kBuildCancelled = 1, // the user cancelled
    kBuildNoMemory = 11, // not enough memory (alert 11 shown); also a variant that cannot be stepped
};

struct brush_engine;

// Builds the set for `brush`'s variant into engine `e`'s pen set and
// records it as built; `captured` is the captured dab of a "Captured"
// variant or null.
int build_brush(brush_engine& e, ActiveBrush& brush, Handle* captured,
                const wchar_t* progress_title);
// The set's geometry and byte count for the variant without building it;
// `well` grows by the union of all dab rectangles.
uint64_t compute_brush_size(const brush_def_record& brush, int16_t& n_rad, int16_t& n_ang,
                            int16_t& n_squeeze, int16_t& width, int16_t& height, Rect& well);
// Disposes of every pen of `set` and the array; pen_vector becomes null.
void dispose_brush(built_pen_set& set);

} // namespace Zantiq::Orvella::Brush
