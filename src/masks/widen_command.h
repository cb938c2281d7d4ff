// The Widen, Contract and Border commands on the selected path selections of
// the main canvas: the distance asked in the dialog "Do Widen", one undo step,
// the selection rendered again and recorded as a frisket_selection line.
#pragma once

#include <string>

#include "platform/core/registered.h"

namespace masks {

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

// Widens (0), contracts (1) or borders (2) the selected path selections of
// the main canvas, asking for the distance when `show_dialog`, else with the
// mode's stored distance. Opens the undo entry (`undo_open` tells; it is left
// open for the caller to close once the selection is rendered); false, with
// nothing changed and no entry, when cancelled or nothing is selected.
bool do_widen(short mode, bool show_dialog, bool* undo_open = nullptr);

// The menu command: do_widen with the dialog, then the mask rendered again
// from the path selections and the new selection recorded; one undo step.
// False when nothing changed.
bool frisket_widen_btn_proc(short mode, bool show_dialog = true);

} // namespace masks
