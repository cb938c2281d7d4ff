// Feather, invert and clear of the current channel, with their undo steps,
// redraws and tokens, and the feather radius dialog.
#include "canvasedit/channel_edits.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "canvasedit/channel_edit_host.h"
#include "commands/menu_refresh.h"
#include "databinding/data_source.h"
#include "masks/channel_list.h"
#include "masks/drawing_mode.h"
#include "masks/feather.h"
#include "masks/frisket_queue_ops.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/masks_neighbour.h"
#include "picture/obey_frisket.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/main_thread.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/progress.h"
#include "rip/picture_database.h"
#include "script/session.h"
#include "selection/selection_fill.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "tools/dropper_tool.h"

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::CanvasEdit {

// Feathers, inverts and clears a channel, a layer's transparency or the selection. Each edit finds
// its target from the entry's kind, opens an undo step unless undo is suspended, changes the
// pixels and hands the outcome to close_edit_step, which keeps the step or takes it back. Only a
// kept edit goes on to its token and to Finish. The edits share the global aborted flag, cleared
// before the pixel work, and the feather amount in channel_edit_settings, which lasts from one
// call to the next.
void IChannelEditHost::show_warning(const std::wstring& text) {
    if (Resources::IAlertPresenter* presenter = Resources::AlertPresenter()) (void)presenter->showMessage(text, 1);
}

// The mask drops the top byte, leaving the three colour bytes.
uint32_t IChannelEditHost::main_colour() { return Tools::DropperColors::get().ActiveColorValue() & 0x00FFFFFFu; }

namespace {

constexpr int kFeatherUnit = 0x10000;

// Rounds to the nearest 1/65536 for amounts of 0 or more: 0.1 pixel is 6553.6 and gives 6554.
int32_t FixedOfPixels(double pixels) { return int32_t(std::trunc(pixels * 65536.0 + 0.5)); }

// The header's last field is the token's length in bytes with the header counted: 8 for a bare
// token, 12 in RecordFeather, whose amount adds 4.
void RecordBare(short token) {
    const token_header h{uint16_t(token), 0, 8};
    token_put(reinterpret_cast<const char*>(&h), 8, 6);
}

// Bit 0 of the second field tells the two script lines apart: 0 when the selection was feathered,
// 1 for the channel alone. Playback turns it back into the choice of target, and the amount must
// follow the header directly.
void RecordFeather(bool selection, int32_t amount) {
    const token_header h{uint16_t(kFeatherMaskToken), uint16_t(selection ? 0 : 1), 12};
    token_put(reinterpret_cast<const char*>(&h), 8, 6);
    token_put(reinterpret_cast<const char*>(&amount), 4, 3);
}

// The current layer when it is a layer with pixels of its own.
Picture::layer* EditedLayer(Picture::canvas* c) { return c != nullptr ? dynamic_cast<Picture::layer*>(c->selected_cruiser) : nullptr; }

// Reached only after an edit was kept, so a refused or undone one does not mark the document as
// changed here.
void Finish(Picture::canvas* c) {
    c->changes = true;
    ChannelListViews::get().reload_panel(c);
    menu_update();
}

// A layer whose transparency was rewritten as a whole: its mask covers it.
void MaskCoversLayer(Picture::layer* l) {
    // A Rect is given as top, left, bottom, right, so the height comes before the width.
    l->selection_bounds = Rect{0, 0, l->height, l->width};
    l->has_mask_selection = true;
    l->has_path_selection = false;
}

} // namespace

// One instance, made on the first call and handed out by reference: what a caller writes into it
// is what the next edit reads.
ChannelEditSettings& channel_edit_settings() {
    ORVELLA_ASSERT_MAIN_THREAD();
    static ChannelEditSettings settings;
    return settings;
}

// Makes the buffers asked for, or none: a null pointer skips that buffer, and a failure releases
// those already made. While failing_row_buffers is above 0, a call uses up one count and fails
// without allocating.
bool make_row_buffers(int width, std::vector<uint32_t>* a, std::vector<uint32_t>* b, std::vector<uint8_t>* bytes) {
    ChannelEditSettings& s = channel_edit_settings();
    if (s.failing_row_buffers > 0) {
        --s.failing_row_buffers;
        return false;
    }
    // At least one element, so data() points at real storage even for a width of 0 or less.
    const size_t n = size_t(std::max(width, 1));
    try {
        if (a) a->assign(n, 0u);
        if (b) b->assign(n, 0u);
        if (bytes) bytes->assign(n, 0u);
    } catch (const std::bad_alloc&) {
        // Swapping with an empty vector gives the memory back; clear() would keep the capacity.
        for (std::vector<uint32_t>* v : {a, b})
            if (v) std::vector<uint32_t>().swap(*v);
        if (bytes) std::vector<uint8_t>().swap(*bytes);
        return false;
    }
    return true;
}

// The kinds whose values lie in a mask database of their own. The composite and the transparency
// are handled apart by the edits, and channel_place relies on exactly these three.
bool is_channel_kind(int kind) { return kind == mask_channel || kind == mask_layer_channel || kind == mask_layer_mask; }

// Finds a channel's store and the canvas area it covers; subtracting the area's origin turns
// canvas coordinates into the store's own. `out` can be half filled when the answer is false, so
// use it only after true.
bool channel_place(Picture::canvas* c, const mask_entry* e, ChannelPlace& out) {
    if (c == nullptr || e == nullptr || !is_channel_kind(e->type) || e->mask == nullptr || !e->mask->database.valid())
        return false;
    out.database = e->mask->database.get();
    switch (e->type) {
    case mask_channel: out.area = Rect{0, 0, c->height, c->width}; break;
    case mask_layer_channel:
        if (e->owner == nullptr) return false;
        // A layer at v 10, h 20, 30 high and 40 wide covers top 10, left 20, bottom 40, right 60.
        out.area = Rect{e->owner->v, e->owner->h, int16_t(e->owner->v + e->owner->height),
                        int16_t(e->owner->h + e->owner->width)};
        break;
    // Only mask_layer_mask can get here, since the kind was checked above; the static_cast depends
    // on that.
    default: out.area = static_cast<const layer_mask*>(e->mask)->GetFullRect(); break;
    }
    return true;
}

// A layer's own channel is saved with the layer that owns it, any other entry, or none, with the
// document.
bool open_channel_undo(Picture::canvas* c, const mask_entry* e, short code) {
    if (e != nullptr && e->type == mask_layer_channel)
        return save_floating_for_undo_inner(c, static_cast<Picture::cruiser*>(e->owner), nullptr, true, code);
    return save_for_undo_inner(c, nullptr, true, code);
}

// Ends an edit in one of three ways: finished keeps the step, failed takes it back with an alert,
// and neither of them means cancelled and takes it back silently. The step has to be closed before
// it can be undone, hence the order. With no step opened, as when undo is suspended, nothing is
// rolled back. Clearing aborted keeps this cancel from stopping the next operation.
bool close_edit_step(bool opened, bool finished, bool failed) {
    if (opened) Picture::done_with_undo();
    if (finished) return true;
    if (opened) Picture::undo(true, true);
    if (failed) stop_alert(kOutOfMemoryAlert);
    aborted = false;
    return false;
}

// Tells invert whether the selection mask must weigh its result. The two cheap flags come first,
// so the friskets are looked at only when both allow it.
bool selection_limited_by_paths(const Picture::canvas* c) {
    return c != nullptr && c->frisket_shown && !c->selection_visible && Selection::are_rendered_friskets(c);
}

// ---------------------------------------------------------------- feather

bool get_feather_mask(int32_t& amount) {
    ORVELLA_ASSERT_MAIN_THREAD();
    // Made once, outside the loop, so a refused number is still in the field when the dialog runs
    // again.
    DataBinding::DataSource<float> number(kFeatherNumberSource, float(double(amount) / kFeatherUnit), false);
    IChannelEditHost& host = ChannelEditHost::get();
    while (true) {
        if (host.run_dialog(kFeatherLayout) != 1) return false;
        const double value = double(number.getValue());
        // NaN needs its own test: it compares false with both limits and would otherwise reach the
        // conversion to an integer.
        if (std::isnan(value) || value < 0.0) continue; // nothing a radius can be: asked again
        if (value > kMostDialogFeather) {
            host.show_warning(Platform::String::Table::instance()->getString(L"Feather-Selection", L"warningOutRange"));
            continue;
        }
        amount = FixedOfPixels(value);
        return true;
    }
}

bool feather_mask(bool use_set_amount, bool selection) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    return feather_this_mask(c->current_mask, use_set_amount, selection);
}

// Feathers the selection first when asked to, then the channel or the layer's transparency if the
// entry has one. A null entry counts as the composite, so only the selection can be feathered
// then.
bool feather_this_mask(mask_entry* entry, bool use_set_amount, bool selection) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    ChannelEditSettings& settings = channel_edit_settings();
    const int kind = entry != nullptr ? entry->type : mask_composite;
    Picture::layer* l = EditedLayer(c);
    const bool feathers_channel = (kind == mask_transparency && l != nullptr) || is_channel_kind(kind);
    // Feathering the channel alone with the selection current does nothing:
    // not even the dialog is shown.
    if (!selection && !feathers_channel) return false;
    if (!use_set_amount) {
        // The dialog works on a copy, so cancelling leaves the remembered amount as it was.
        int32_t amount = settings.feather_amount;
        if (!get_feather_mask(amount)) return false;
        settings.feather_amount = amount;
    }
    const int32_t amount = settings.feather_amount;
    aborted = false;
    // The selection and the channel are one step.
    const bool grouped = selection && feathers_channel;
    // Both parts open undo steps of their own; the group makes them a single one for the user.
    if (grouped) c->startMetaUndo(kFeatherMaskToken, 0);
    bool changed = false;
    bool stop = false;
    if (selection) {
        Rect rect = c->selection_bounds;
        const bool opened = !c->undo_suspended && save_selection_undo(c, &rect, kFeatherMaskToken);
        // Not opened is a failure only while undo is active. With undo suspended the feather goes
        // ahead without a step.
        if (!opened && !c->undo_suspended) {
            stop = true;
        } else {
            // Deleted only after the selection was saved, because the step is what brings the
            // paths back.
            Masks::delete_all_friskets(c);
            const Masks::FeatherResult r = Masks::feather_frisket_rendering(rect, amount, c, nullptr, false);
            // A feather that did not finish leaves the mask as it was; the
            // path selections come back with the step.
            if (!close_edit_step(opened, r == Masks::FeatherResult::done, r == Masks::FeatherResult::store_failed)) {
                // A selection that failed or was cancelled also keeps the channel from being
                // feathered.
                stop = true;
            } else {
                c->selection_visible = false;
                c->has_path_selection = false;
                c->Invalidate();
                Selection::dirty_selection(c, &rect);
                c->changes = true;
                changed = true;
            }
        }
    }
    if (!stop && kind == mask_transparency && l != nullptr) {
        // In the layer's own coordinates, starting at 0, 0, and not in the canvas's.
        Rect rect{0, 0, l->height, l->width};
        if (save_floating_for_undo_inner(c, l, &rect, false, kFeatherMaskToken)) {
            save_frisket_undo(c);
            Masks::derender_all_friskets(l);
            const Masks::FeatherResult r = Masks::feather_frisket_rendering(rect, amount, l, nullptr, true);
            if (close_edit_step(true, r == Masks::FeatherResult::done, false)) {
                Registered<Picture::ISelections>::get().inval_floating_selection(c, l, nullptr);
                l->selection_bounds = rect;
                l->has_mask_selection = true;
                changed = true;
            }
        }
    } else if (!stop && is_channel_kind(kind)) {
        Rect rect{0, 0, c->height, c->width};
        const bool opened = !c->undo_suspended && open_channel_undo(c, entry, kFeatherMaskToken);
        if (opened || c->undo_suspended) {
            // An abort raised before this point counts as a cancel: the channel is not touched and
            // the opened step is taken back.
            const Masks::FeatherResult r = aborted ? Masks::FeatherResult::cancelled
                                                   : Masks::feather_user_mask(c, rect, amount);
            if (close_edit_step(opened, r == Masks::FeatherResult::done, r == Masks::FeatherResult::store_failed)) {
                ChannelListViews::get().reload_panel(c);
                c->Invalidate();
                changed = true;
            }
        }
    }
    // One finished part is enough for changed: if the selection was feathered and the channel then
    // cancelled, the group is kept and the token is recorded.
    if (grouped) c->finalizeMetaUndo(changed);
    if (!changed) return false;
    Finish(c);
    RecordFeather(selection, amount);
    return true;
}

// ---------------------------------------------------------------- invert

bool invert_the_mask() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || c->current_mask == nullptr) return false;
    return invert_this_mask(c->current_mask);
}

// Chooses a store and a rectangle for one of three targets, a channel, the layer's transparency or
// the canvas's selection, then flips it row by row. A channel's value is in the low byte of a
// pixel, the other two use the top byte, so the two loop branches differ in their XOR mask.
bool invert_this_mask(mask_entry* entry) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr || entry == nullptr) return false;
    // Drops a floating selection and leaves the effect rectangle (canvas
    // coordinates in selection_rect, the current layer's own in its effect_rect).
    const Selection::selection_effect_target where = Selection::selection_effect(c, false);
    const bool whole = !selection_limited_by_paths(c);
    const int kind = entry->type;
    // Null when the effect is not on a layer; a transparency entry then falls through to the
    // canvas's selection.
    Picture::layer* l = where.on_layer ? EditedLayer(c) : nullptr;

    ChannelPlace place;
    const bool channel = is_channel_kind(kind);
    Picture::picture* target = c;
    Rect rect = c->selection_rect;
    if (channel) {
        if (!channel_place(c, entry, place)) return false;
        // A layer mask is inverted over all it covers.
        if (kind == mask_layer_mask) rect = place.area;
        else if (!SectRect(&rect, &place.area, &rect)) return false;
    } else if (kind == mask_transparency && l != nullptr) {
        target = l;
        rect = l->effect_rect;
        const Rect own{0, 0, l->height, l->width};
        if (!SectRect(&rect, &own, &rect)) return false;
    } else {
        const Rect all = Selection::whole_canvas(c);
        if (!SectRect(&rect, &all, &rect)) return false;
    }
    // Refused here, before an undo step exists, so an empty rectangle leaves nothing to take back.
    const int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return false;

    // The buffers come before the undo step, so that a shortage of memory
    // leaves nothing open or half done.
    std::vector<uint32_t> row, prior, values;
    if (!make_row_buffers(width, &row, &prior, nullptr) || !make_row_buffers(width, &values, nullptr, nullptr)) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    bool opened = false;
    // With undo suspended, opened stays false and the edit goes on. Otherwise a step that cannot
    // be opened ends the edit before a pixel is written.
    if (!c->undo_suspended) {
        if (channel)
            opened = open_channel_undo(c, entry, kInvertMaskToken);
        else if (target != c)
            opened = save_floating_for_undo_inner(c, l, &rect, false, kInvertMaskToken);
        else
            opened = save_selection_undo(c, &rect, kInvertMaskToken);
        if (!opened) return false;
    }

    aborted = false;
    wk_start(std::string("Channel Edits|InvertProgress"));
    bool ok = true;
    // The selection itself is never limited by the selection: its own
    // values would be the weights.
    const bool limit = !whole && !(target == c && !channel);
    for (int y = rect.top; y < rect.bottom && ok; ++y) {
        const short n = short(width);
        if (channel) {
            // The channel's own row and column: with an area that starts at row 10, canvas row 12
            // is its row 2.
            const short dv = short(y - place.area.top), dh = short(rect.left - place.area.left);
            if (limit) ok = tile_store::get_row(c->pixel_db.get(), y, rect.left, n, prior.data());
            std::fill(values.begin(), values.end(), 0u);
            ok = ok && place.database->pb_get_mask(dv, dh, n, values.data(), 0, false) == RIP::PixelStatus::done;
            if (!ok) break;
            for (int x = 0; x < n; ++x) {
                // Under a limit the canvas's upper 24 bits, with the selection in the top byte,
                // are joined to the channel's value in the low byte. The XOR then flips that value
                // alone, 0x30 to 0xCF, so both rows still carry the selection for the blend below.
                prior[size_t(x)] = (limit ? prior[size_t(x)] & ~0xFFu : 0u) | (values[size_t(x)] & 0xFFu);
                row[size_t(x)] = prior[size_t(x)] ^ 0xFFu;
            }
            if (limit) restore_frisket_mask(c, short(y), rect.left, n, row.data(), prior.data(), Picture::kFrisketColourBlend);
            ok = place.database->pb_put_mask(dv, dh, n, row.data(), 0, false) == RIP::PixelStatus::done;
        } else {
            ok = tile_store::get_row(target->pixel_db.get(), y, rect.left, n, prior.data());
            if (!ok) break;
            // Flips the top byte and leaves the colour: 0x40123456 becomes 0xBF123456.
            for (int x = 0; x < n; ++x) row[size_t(x)] = prior[size_t(x)] ^ 0xFF000000u;
            if (limit)
                restore_frisket_mask(target, short(y), rect.left, n, row.data(), prior.data(), Picture::kFrisketFullBlend);
            ok = tile_store::put_row(target->pixel_db.get(), y, rect.left, n, row.data());
        }
        // Counts finished rows, so the last one reports exactly 1. A true answer is taken as a
        // cancel.
        if (wk_fraction(float(y + 1 - rect.top) / float(height), true)) aborted = true;
        if (aborted) break;
    }
    // Both a failed row and a cancel leave the loop by break, so the progress is closed on every
    // way out.
    wk_done();
    // Cancelled, or the store failed part way: the step goes back whole.
    if (!close_edit_step(opened, ok && !aborted, !ok)) return false;
    if (target == c) {
        if (!channel) Selection::dirty_selection(c, &rect);
        c->Invalidate(rect);
    } else {
        // Inverting selects what was empty before, so the old bounds no longer hold.
        MaskCoversLayer(l);
        Registered<Picture::ISelections>::get().inval_floating_selection(c, l, nullptr);
    }
    RecordBare(kInvertMaskToken);
    Finish(c);
    return true;
}

// ---------------------------------------------------------------- clear

bool clear_the_mask() {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    return clear_this_mask(c->current_mask);
}

// Clears the layer's transparency, a channel or, for any other entry and for null, the selection.
// The redraw and the panel resets wait until close_edit_step has kept the result.
bool clear_this_mask(mask_entry* entry) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return false;
    aborted = false;
    const int kind = entry != nullptr ? entry->type : mask_composite;
    Picture::layer* l = EditedLayer(c);
    bool opened = false, ok = true;
    Rect rect = Selection::whole_canvas(c);
    if (kind == mask_transparency) {
        // Only an image layer that is not a reference can have its transparency cleared; others
        // are refused before a step is opened.
        if (l == nullptr || l->kind != Picture::kCruiserImage || l->is_reference) return false;
        rect = Rect{0, 0, l->height, l->width};
        // The assignment inside the condition is intended: the save runs only while undo is
        // active, and opened remembers that there is a step to close.
        if (!c->undo_suspended && !(opened = save_floating_for_undo_inner(c, l, &rect, false, kClearMaskToken)))
            return false;
        ok = Selection::clear_floating_selection_mask(c, nullptr);
    } else if (is_channel_kind(kind)) {
        if (kind == mask_layer_mask) {
            // A layer mask is cleared over the current layer's size from 0, 0, so without a
            // current layer that is a picture the clear is refused.
            auto* p = dynamic_cast<Picture::picture*>(c->selected_cruiser);
            if (p == nullptr) return false;
            rect = Rect{0, 0, p->height, p->width};
        }
        if (!c->undo_suspended && !(opened = open_channel_undo(c, entry, kClearMaskToken))) return false;
        ok = clear_mask_rect(entry, &rect);
    } else {
        if (!c->undo_suspended && !(opened = save_selection_undo(c, nullptr, kClearMaskToken))) {
            // This return does not pass through close_edit_step, so the flag is cleared here.
            aborted = false;
            return false;
        }
        // Copied before the clear, so that the area to redraw is the one that had been selected.
        const Rect bounds = c->selection_bounds;
        ok = Selection::clear_selection(c);
        if (ok) {
            Selection::dirty_selection(c, &bounds);
            c->has_mask_selection = false;
            c->has_path_selection = false;
        }
    }
    if (!close_edit_step(opened, ok && !aborted, !ok)) return false;
    if (is_channel_kind(kind)) {
        c->Invalidate();
    } else if (kind == mask_transparency) {
        mask_list_reset();
        Registered<Picture::ILayersModel>::get().flo_reset(false);
        Registered<Picture::ISelections>::get().inval_floating_selection(c, l, nullptr);
    } else {
        Registered<Picture::IMasks>::get().fri_reset(false);
        // Select None's own token is not recorded: the clear is one line.
        const bool recording = temp_suspend_broadcasting();
        Registered<Picture::ISelections>::get().do_selection_none(c);
        temp_resume_broadcasting(recording);
        c->Invalidate();
    }
    if (opened) Picture::done_with_undo();
    // Comes after broadcasting was resumed; recorded earlier, the clear's own line would be held
    // back along with Select None's.
    RecordBare(kClearMaskToken);
    Masks::apply_drawing_mode(c, 0);
    Registered<Picture::IMasks>::get().external_set_pencil(0);
    Finish(c);
    return true;
}

} // namespace Zantiq::Orvella::CanvasEdit
