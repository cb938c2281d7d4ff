// Colour variability and dab scatter: the colour procedures that vary each
// dab's colour (in HSV or RGB, from the current gradient or colour set, or
// blended from the background colour along an expression) and the location
// procedure that scatters dabs around the path.
//
// A procedure's variation comes from the live audio level when the brush's
// colour-variability audio expression is on, else from smooth noise over
// the canvas when "color-variability-jitter-scale" is above 0.005, else from
// the program-wide random stream.
#pragma once

#include <cstdint>

#include "brush/engine/brush_tracking.h"
#include "brush/engine/engine_context.h"

namespace Zantiq::Orvella::Brush {

bool jitter_hsvcolor(BrushCMPMessage message, BrushTrackingState* state, uint32_t* color);
bool jitter_rgbcolor(BrushCMPMessage message, BrushTrackingState* state, uint32_t* color);
bool jitter_gradient(BrushCMPMessage message, BrushTrackingState* state, uint32_t* color);
bool jitter_color_set(BrushCMPMessage message, BrushTrackingState* state, uint32_t* color);
bool gradation_color(BrushCMPMessage message, BrushTrackingState* state, uint32_t* color);

// The engine a request with `state` (a colour, a cloned sample) is answered
// for: that of the stroke that filled the state, else the engine the state
// names, else (no state, or one naming neither) the one bound for the brush
// suite (suite_engine).
brush_engine& state_engine(const BrushTrackingState* state);

// Moves a 16.16 position (x, y) by up to "jitter" times the dab radius.
void jitter_location(int* position, BrushTrackingState* state);

} // namespace Zantiq::Orvella::Brush
