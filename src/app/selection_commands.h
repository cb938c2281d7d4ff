// The Select menu's commands on the selection as a whole (All, None, Invert,
// Reselect, Show/Hide Marquee) and Float, attached to the command table, and
// whether the edit area draws the selection's marquee.
#pragma once

#include "picture/picture_forward.h"

namespace Zantiq::Orvella::App {

void attach_selection_commands();
// Widen, Contract and Border (widen_commands.cpp); attach_selection_commands
// calls it.
void attach_widen_commands();
// The drawing modes, Clear Path and Mask Colour (drawing_mode_commands.cpp);
// attach_selection_commands calls it.
void attach_drawing_mode_commands();
// How strokes meet the selection, as the brush engine counts its modes:
// 1 anywhere, 2 outside the selection, 3 inside it.
int selection_draw_mode_for_strokes();

// Whether the document shows a selection marquee: a selection is present and
// its marquee is not hidden.
bool selection_marquee_shown(Picture::canvas* document);

} // namespace Zantiq::Orvella::App
