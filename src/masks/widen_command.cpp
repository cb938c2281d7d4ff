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

namespace masks {

namespace {

// Undo names of the three modes.
constexpr short kUndoNames[3] = {231, 280, 281};

std::wstring table_text(const wchar_t* category, const std::wstring& key) {
    bool found = false;
    std::wstring text = Zantiq::Orvella::Utility::String::Table::instance()->getString(category, key, found);
    return found ? text : key;
}

// Asks for the distance until it is in range (stored in the mode's amount)
// or the user cancels (false).
bool ask_amount(canvas* c, short mode) {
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

} // namespace

bool do_widen(short mode, bool show_dialog, bool* undo_open) {
    if (undo_open) *undo_open = false;
    if (mode < kWidenModeWiden || mode > kWidenModeBorder) return false;
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr || !selection::PathSelections::get().are_selected_friskets(c)) return false;
    if (show_dialog && !ask_amount(c, mode)) return false;
    // Without an entry the command still runs; it can't be undone then.
    const bool opened = save_frisket_only_undo(c, kUndoNames[mode]);
    if (undo_open) *undo_open = opened;
    widen_settings& settings = widen_state();
    settings.had_memory_error = false;
    widen_queue(&c->frisket_queue, false, mode);
    if (settings.had_memory_error && show_dialog)
        WidenDialogs::get().alert(table_text(L"Widen-Selection", L"WarningMemory"));
    return true;
}

bool frisket_widen_btn_proc(short mode, bool show_dialog) {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    bool undo_open = false;
    if (!do_widen(mode, show_dialog, &undo_open)) return false;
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
    Neighbour<IDocumentWindows>::get().set_cursor(-1);
    if (undo_open) done_with_undo();
    rec_frisket_selection(true);
    Neighbour<IMasks>::get().fri_reset(true);
    return true;
}

} // namespace masks
