// The tracked point of a dab as the stroke road hands it to the per-dab
// dynamics (expressions, colour variability, the paint well): the pen's
// position and readings, and how fast and in which direction it travels.
#pragma once

#include <cstdint>

// BrushSavePnt, the saved input point (16.16 position, pen readings and
// audio level), is the record strokes are recorded in.
#include "utility/stroke_point.h"

namespace Zantiq::Orvella::Brush {

struct ActiveBrush;
struct brush_engine;
struct stroke_context;

// The point a dab is evaluated at (the input point being painted), with the
// stroke's speed (16.16 pixels per input event) and its unit direction of
// travel (16.16; both 0 before the stroke has a direction).
struct BrushTrackingState {
    Zantiq::Orvella::Utility::BrushSavePnt* point = nullptr;
    int32_t velocity = 0;
    int32_t dir_x = 0;
    int32_t dir_y = 0;
    // The brush of the stroke that filled the state (null: the owner's
    // current brush). Plug-ins see the leading fields only, and a state a
    // plug-in fills has none of this one.
    const ActiveBrush* brush = nullptr;
    // False in a state that only names its brush (see brush_only_state).
    bool tracked = true;
    // The stroke that filled the state, which the media tools paint
    // through (null: a state a plug-in or a colour request filled).
    stroke_context* stroke = nullptr;
    // The engine a state filled outside a stroke is asked for (a tool's
    // set-up, a colour panel, a plug-in's call): its variability slots,
    // smooth jitter and colours answer the state, and its owner's current
    // brush stands in for a state without one. A stroke's state answers for
    // the stroke's engine.
    brush_engine* engine = nullptr;
};

// A state that names only `brush`, for a colour asked for with no tracked
// point (a tool loading its bristles, a colour panel), asked for `engine`,
// whose variability answers it: the colour varies by that brush's settings,
// and the engine's procedures answer it as they answer no state.
inline BrushTrackingState brush_only_state(brush_engine& engine, const ActiveBrush& brush) {
    BrushTrackingState s;
    s.brush = &brush;
    s.tracked = false;
    s.engine = &engine;
    return s;
}

// A tracked state that holds its own point (single dabs, tests).
struct OwnedTrackingState : BrushTrackingState {
    Zantiq::Orvella::Utility::BrushSavePnt pnt;
    OwnedTrackingState() { point = &pnt; }
    OwnedTrackingState(const OwnedTrackingState& other) : BrushTrackingState(other), pnt(other.pnt) { point = &pnt; }
    OwnedTrackingState& operator=(const OwnedTrackingState& other) {
        BrushTrackingState::operator=(other);
        pnt = other.pnt;
        point = &pnt;
        return *this;
    }
};

} // namespace Zantiq::Orvella::Brush
