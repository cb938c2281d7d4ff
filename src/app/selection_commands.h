// The Select menu's commands on the selection as a whole (All, None, Invert,
// Reselect, Show/Hide Marquee) and Float, attached to the command table, and
// whether the edit area draws the selection's marquee.
#pragma once

class canvas;

namespace Zantiq::Orvella::App {

void attach_selection_commands();
// Widen, Contract and Border (widen_commands.cpp); attach_selection_commands
// calls it.
void attach_widen_commands();

// Whether the document shows a selection marquee: a selection is present and
// its marquee is not hidden.
bool selection_marquee_shown(canvas* document);

} // namespace Zantiq::Orvella::App
