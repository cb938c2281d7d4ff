// Commands on the selection as a whole: invert, select all, remove (keeping a
// backup) and reselect, moving the mask by an offset, and clearing a layer
// through the selection. Each undoable one opens one selection undo entry.
#pragma once

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Selection {

// Flips every mask value (v becomes 255 - v), colours untouched; with
// `undo_and_record` an undo entry and the `invert_selection` token. False
// when nothing was inverted.
bool invert_selection(Picture::canvas* c, bool undo_and_record);
// A new rectangular selection of the whole canvas, with undo and token.
bool do_selection_all(Picture::canvas* c);
// Removes the selection into the canvas's backup, with undo and token;
// nothing without a selection. False when there was none, or when its undo
// entry could not be made (the selection then stays).
bool do_selection_remove(Picture::canvas* c);
// Brings the backed-up selection back, with undo; activates it and records
// the token unless the drawing mode is on. False without a backup.
bool do_selection_reselect(Picture::canvas* c);
// Moves the mask values of a canvas by whole pixels; what comes in from
// outside is unselected. No undo, no record. False when the mask could not
// be read or written: it is then as it was.
bool translate_selection(Picture::canvas* c, short dh, short dv);
// Makes a layer transparent where the canvas is selected (a selection value
// w raises the layer's transparency t to max(t, 255 - w)), inside `r` of the
// layer's own coordinates. No undo. False when a row could not be read or
// written: the layer is then as it was.
bool clear_floater_mask_frisket(Picture::canvas* c, Picture::picture* layer, const Rect& r);

} // namespace Zantiq::Orvella::Selection
