// Undo of selection commands: an entry that keeps the whole selection state
// of the canvas (its mask values, flags and rectangles) and exchanges it with
// the canvas on every undo and redo, so both come back to the same values.
#pragma once

class canvas;

namespace selection {

// Opens a selection entry with the operation code and saves the state; false
// (nothing opened) when undo is off or the copy cannot be made.
bool open_selection_undo(canvas* c, short code);

// Drops the entry open_selection_undo opened, exchanging nothing: for a
// command that found it could not change the selection.
void cancel_selection_undo(canvas* c);

// Registers the handler of selection entries (it also serves the entries
// that keep only the path selections and the selection rectangle).
void register_selection_undo_kind();

} // namespace selection
