// The stroke's target: which picture a brush writes into (the canvas itself
// or its current layer), the undo entry of a painting operation opened for
// that target, and whether the target is locked. The choice is kept in the
// picture code's main_drawing_picture and main_drawing_buffer, which the
// brush engine reads.
#pragma once

#include "brush/engine/brush_forward.h"
#include "picture/picture_forward.h"

// Chooses the target of `stroke` on the current document: its current layer
// when one is selected, else the document itself; the stroke's brush state
// and its context's drawing mask follow the target. False, with
// main_drawing_buffer cleared, when there is no document; false, with the
// target chosen, when the layer is locked (IsLayerLocked): nothing is to be
// painted.
bool set_drawing_buffer(Zantiq::Orvella::Brush::stroke_context& stroke);
// The picture set_drawing_buffer would choose, without changing anything;
// null without a document.
Zantiq::Orvella::Picture::picture* get_drawing_buffer();
// Forgets the target (its document is going away): later stroke calls do nothing.
void clear_drawing_buffer();
// True when the document's current layer is locked against painting; a
// channel or a layer mask being edited takes paint whatever the lock.
bool layer_locked(const Zantiq::Orvella::Picture::canvas* c);
// True when nothing can be painted: no document, or its current layer is
// locked.
bool IsLayerLocked();
// Tells the user that the current layer is locked: its stop alert, naming
// the layer.
void alert_layer_locked();

// The symmetry a stroke point is drawn with: the planes, rotation and centre
// of the painted document itself (not of its layer), read afresh at every
// point; no planes without a document.
struct stroke_symmetry_args {
    int count = 0;
    const double* angles = nullptr;
    double offset = 0.0;
    double centre[2] = {0.0, 0.0};
};
stroke_symmetry_args stroke_symmetry();

// Opens the painting undo entry of the chosen target: a canvas entry when the
// document itself is painted, a layer entry otherwise. Records in
// main_drawing_undo whether it opened. While a multi-stroke run is on
// (recorded_stroke().multi_stroke_run) no entry is opened: the stroke saves into the newest one.
void start_undo_for_painting(short kind);
// The engine's callback at a stroke's first point: start_undo_for_painting(1).
void start_undo_stroke_start();
// Whether the current stroke's undo entry is open.
extern bool main_drawing_undo;
