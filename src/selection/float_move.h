// Moving the selected layers by a distance as a script token: float_move_delta
// (x, y) and the older float_move (a rectangle whose top left corner gives
// the place of the selection rectangle), played back as one undoable step
// and recorded again in the delta form.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Selection {

// Moves every selected layer of the canvas by (dh, dv) in one undo entry;
// false when nothing is selected or the entry could not be opened (nothing
// moves then).
// With `join`, the move joins the canvas's newest entry when that is a layer
// move (the steps of a held arrow key are one undo step).
bool move_selected_layers(Picture::canvas* c, int16_t dh, int16_t dv, bool join = false);
// The arrow-key nudge of the selected layers: the first step of a key press
// opens its own undo entry, the repeats of a held key join it; each step is
// recorded as float_move_delta. False when nothing is selected.
bool nudge_selected_layers(Picture::canvas* c, int16_t dh, int16_t dv, bool repeat);
// Records float_move_delta.
void rec_float_delta_move(int16_t dh, int16_t dv);

// Token 32: "float_move_delta x X y Y" (flag 1), "float_move top T left L
// bottom B right R" (flag 0).
bool proc_float_delta_move(short request, session_channel* channel, token_header* header, char** text,
                           bool alternate);

} // namespace Zantiq::Orvella::Selection
