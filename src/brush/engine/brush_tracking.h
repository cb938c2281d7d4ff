// The tracked point of a dab as the stroke road hands it to the per-dab
// dynamics (expressions, colour variability, the paint well): the pen's
// position and readings, and how fast and in which direction it travels.
#pragma once

#include <cstdint>

// BrushSavePnt, the saved input point (16.16 position, pen readings and
// audio level), is the record strokes are recorded in.
#include "script/stroke_tokens.h"

// The point a dab is evaluated at, with the stroke's speed (16.16 pixels
// per input event) and its unit direction of travel (16.16).
struct BrushTrackingState {
    BrushSavePnt point;
    int32_t velocity = 0;
    int32_t dir_x = 0x10000;
    int32_t dir_y = 0;
};
