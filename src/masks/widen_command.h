// The Widen, Contract and Border commands on the selected path selections of
// the main canvas: the distance asked in the dialog "Do Widen", one undo step,
// the selection rendered again and recorded as a frisket_selection line.
#pragma once

#include <functional>
#include <string>

#include "picture/picture_forward.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Masks {

// The dialog "Do Widen" (bound to the data sources "do-widen-float",
// "do-widen-title" and "do-widen-text") and the warnings, from the
// user-interface framework the program registers. Headless no dialog can be
// had, so a command that asks does nothing, and warnings go nowhere.
class IWidenDialogs {
public:
    virtual ~IWidenDialogs() = default;
    // 1 when the user confirmed; anything else cancels (-1: no dialog).
    virtual int run_do_widen() { return -1; }
    virtual void alert(const std::wstring& /*text*/) {}
};
using WidenDialogs = Registered<IWidenDialogs>;

// Whether Widen, Contract, Border and Smooth have something to change on the
// canvas: selected path selections, or a pixel selection (a rectangle, the
// magic wand's, a colour range, Select All) with no path selections beside
// it, which they trace into path selections first.
bool selection_can_be_modified(const Picture::canvas* c);
// Draws the canvas's mask again from its changed path selections and closes
// the undo entry when `undo_open`; the caller records the change.
void redraw_changed_paths(Picture::canvas* c, bool undo_open);

// Runs `change` on the canvas's selected path selections, a pixel selection
// traced into them first (recorded as its transform_selection line); the
// tracing and the change make one undo step, named after the undo name code
// `undo_name`. False when there was nothing to change.
bool change_selection_paths(Picture::canvas* c, short undo_name, const std::function<void()>& change);

// Widens (0), contracts (1) or borders (2) the selected path selections of
// the main canvas, asking for the distance when `show_dialog`, else with the
// mode's stored distance. Opens the undo entry (`undo_open` tells; it is left
// open for the caller to close once the selection is rendered); false, with
// nothing changed and no entry, when cancelled or nothing is selected.
bool do_widen(short mode, bool show_dialog, bool* undo_open = nullptr);

// The menu command: do_widen with the dialog (asked before a pixel selection
// is traced), then the mask rendered again from the path selections and the
// new selection recorded; one undo step. False when nothing changed.
bool frisket_widen_btn_proc(short mode, bool show_dialog = true);

} // namespace Zantiq::Orvella::Masks
