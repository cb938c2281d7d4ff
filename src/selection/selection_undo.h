// Undo of selection commands: an entry that keeps the whole selection state
// of the canvas (its mask values, flags and rectangles) and exchanges it with
// the canvas on every undo and redo, so both come back to the same values.
#pragma once

#include "picture/picture_forward.h"

namespace Zantiq::Orvella::Selection {

// Opens a selection entry with the operation code and saves the state; false
// (nothing opened) when undo is off or the copy cannot be made.
bool open_selection_undo(Picture::canvas* c, short code);

// Drops the entry open_selection_undo opened, exchanging nothing: for a
// command that found it could not change the selection.
void cancel_selection_undo(Picture::canvas* c);

// Keeps the whole selection state as it is now in the newest entry, as one
// of its change records: for an operation entry (shapes deleted and the like)
// that also replaces the selection, so that its undo and redo bring the
// selection back exactly. False, nothing kept, without an entry or when the
// copy cannot be made.
bool keep_selection_in_operation(Picture::canvas* c);

// Registers the handler of selection entries (it also serves the entries
// that keep only the path selections and the selection rectangle) and of
// the change record keep_selection_in_operation adds.
void register_selection_undo_kind();

} // namespace Zantiq::Orvella::Selection
