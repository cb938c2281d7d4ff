// Widen, Contract and Border as commands: the dialog loop with its range
// check, the undo entry, the widening of the queue and the re-rendering.
#include "masks/widen_command.h"

#include <algorithm>
#include <cmath>

#include "databinding/data_source.h"
#include "masks/frisket_render.h"
#include "masks/frisket_selection_script.h"
#include "masks/widen.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/undo.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "selection/selection_to_path.h"

namespace Zantiq::Orvella::Masks {

namespace {

// Undo names of the three modes.
constexpr short kUndoNames[3] = {231, 280, 281};

std::wstring table_text(const wchar_t* category, const std::wstring& key) {
    bool found = false;
    std::wstring text = Zantiq::Orvella::Platform::String::Table::instance()->getString(category, key, found);
    return found ? text : key;
}

// Asks for the distance until it is in range (stored in the mode's amount)
// or the user cancels (false).
bool ask_amount(Picture::canvas* c, short mode) {
    namespace DB = Zantiq::Orvella::DataBinding;
    widen_settings& settings = widen_state();
    const std::wstring suffix = std::to_wstring(mode + 1);
    // The dialog always opens with the widen distance.
    DB::DataSource<float> amount("do-widen-float", float(settings.widen_amount / 65536), false);
    DB::DataSource<std::wstring> title("do-widen-title", table_text(L"Do-Widen", L"Title" + suffix), false);
    DB::DataSource<std::wstring> text("do-widen-text", table_text(L"Do-Widen", L"Text" + suffix), false);
    const int largest = std::min<int>(c->height, c->width);
    for (;;) {
        if (WidenDialogs::get().run_do_widen() != 1) return false;
        const float typed = amount.getValue();
        const double n = std::isfinite(typed) ? std::trunc(double(typed)) : 0.0;
        if (n >= 1.0 && n <= double(largest)) {
            settings.amount(mode) = int32_t(n) * 65536;
            return true;
        }
        WidenDialogs::get().alert(table_text(L"Widen-Selection", L"Warning"));
    }
}

bool has_selected_paths(const Picture::canvas* c) { return Selection::PathSelections::get().are_selected_friskets(c); }

// A pixel selection the commands trace before they change it (a removed
// one keeps its mask for Reselect, but is not offered).
bool traceable_pixel_selection(const Picture::canvas* c) {
    const bool no_paths = c->frisket_queue.next == nullptr || c->frisket_queue.next == &c->frisket_queue;
    return c->has_mask_selection && no_paths && Selection::is_selection(c);
}

// Changes the selected path selections: opens the undo entry (left open
// for the caller), widens and warns when some outline could not be.
void widen_selected(Picture::canvas* c, short mode, bool warn, bool* undo_open) {
    // Without an entry the command still runs; it can't be undone then.
    const bool opened = save_frisket_only_undo(c, kUndoNames[mode]);
    if (undo_open) *undo_open = opened;
    widen_settings& settings = widen_state();
    settings.had_memory_error = false;
    widen_queue(&c->frisket_queue, false, mode);
    if (settings.had_memory_error && warn)
        WidenDialogs::get().alert(table_text(L"Widen-Selection", L"WarningMemory"));
}

// Draws the mask again from the changed path selections as one undo step
// (`undo_open`: the entry to close) and records the new selection.
void rerender(Picture::canvas* c, bool undo_open) {
    redraw_changed_paths(c, undo_open);
    rec_frisket_selection(true);
    Registered<Picture::IMasks>::get().fri_reset(true);
}

} // namespace

void redraw_changed_paths(Picture::canvas* c, bool undo_open) {
    Rect old_area = c->selection_bounds;
    if (!clear_friskets(c, old_area, false)) stop_alert(11);
    c->has_path_selection = false;
    c->Invalidate(old_area);
    Rect out;
    render_frisket_queue(c, &c->frisket_queue, out);
    c->selection_bounds = out;
    c->selection_visible = false;
    c->has_path_selection = true;
    c->has_mask_selection = false;
    c->changes = true;
    c->Invalidate(c->selection_bounds);
    Registered<Picture::IDocumentWindows>::get().set_cursor(-1);
    if (undo_open) Picture::done_with_undo();
}

bool selection_can_be_modified(const Picture::canvas* c) {
    return c != nullptr && (has_selected_paths(c) || traceable_pixel_selection(c));
}

bool change_selection_paths(Picture::canvas* c, short undo_name, const std::function<void()>& change) {
    if (c == nullptr) return false;
    if (has_selected_paths(c)) {
        change();
        return true;
    }
    if (!traceable_pixel_selection(c)) return false;
    // The tracing's undo entry and the change's go into one step, which
    // keeps the names of its entries.
    c->startMetaUndo(undo_name, undo_name);
    const bool traced = Selection::selection_to_path(c);
    if (traced && has_selected_paths(c)) change();
    c->finalizeMetaUndo(traced);
    return traced;
}

bool do_widen(short mode, bool show_dialog, bool* undo_open) {
    if (undo_open) *undo_open = false;
    if (mode < kWidenModeWiden || mode > kWidenModeBorder) return false;
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || !has_selected_paths(c)) return false;
    if (show_dialog && !ask_amount(c, mode)) return false;
    widen_selected(c, mode, show_dialog, undo_open);
    return true;
}

bool frisket_widen_btn_proc(short mode, bool show_dialog) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || mode < kWidenModeWiden || mode > kWidenModeBorder || !selection_can_be_modified(c))
        return false;
    // Asked first: a cancel leaves a pixel selection as it is.
    if (show_dialog && !ask_amount(c, mode)) return false;
    return change_selection_paths(c, kUndoNames[mode], [&] {
        bool undo_open = false;
        widen_selected(c, mode, show_dialog, &undo_open);
        rerender(c, undo_open);
    });
}

} // namespace Zantiq::Orvella::Masks
