// Collecting a freehand outline into the entry path selection: the pointer's
// positions with their pen pressure and line flag, the bounds kept as the
// outline grows and the window invalidated behind it.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::Masks {

using Zantiq::Orvella::Document::EditArea;

// The most points an entry outline holds.
constexpr int kMostEntryPoints = 5000;

// Starts an outline at a window point (16.16 window coordinates, x then y).
void frisket_first_point_pressure(EditArea* area, const int32_t window_point[2], int32_t pressure, short flag);
// Adds a point; nothing before a first point or once the outline is full.
void frisket_next_point_pressure(EditArea* area, const int32_t window_point[2], int32_t pressure,
                                 uint8_t line_flag);
// Marks the end of the outline (the last two points and the next one) as a
// straight line.
void frisket_last_point_mark_line();

// Invalidates the window and the canvas behind a 16.16 picture rectangle
// (xmin, ymin, xmax, ymax).
void inval_bounds(EditArea* area, const int32_t bounds[4]);

} // namespace Zantiq::Orvella::Masks
