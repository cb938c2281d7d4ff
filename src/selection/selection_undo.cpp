#include "selection/selection_undo.h"

#include <new>
#include <utility>
#include <vector>

#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "picture/paint_surface.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_kinds.h"
#include "picture/undo_neighbour.h"
#include "picture/undo_records.h"
#include "resources/alerts.h"
#include "selection/selection_state.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Selection {

namespace {

// "Not enough memory": the store could not take the exchanged mask.
constexpr short kSelectionNotExchangedAlert = 11;

// Flag bits of the state kept in an entry's `saved_int`.
enum : int32_t {
    kActive = 1,
    kRectangle = 2,
    kMaskSelection = 4,
    kFromPaths = 8,
    kDrawMode = 16,
    kMarquee = 32,
};

int32_t PackFlags(const Picture::canvas* c) {
    return (c->frisket_shown ? kActive : 0) | (c->selection_visible ? kRectangle : 0) |
           (c->has_mask_selection ? kMaskSelection : 0) | (c->has_path_selection ? kFromPaths : 0) |
           (c->frisket_draw_mode ? kDrawMode : 0) | (c->marquee_state ? kMarquee : 0);
}

void UnpackFlags(Picture::canvas* c, int32_t flags) {
    c->frisket_shown = flags & kActive;
    c->selection_visible = flags & kRectangle;
    c->has_mask_selection = flags & kMaskSelection;
    c->has_path_selection = flags & kFromPaths;
    c->frisket_draw_mode = flags & kDrawMode;
    c->marquee_state = (flags & kMarquee) ? 1 : 0;
}

// Writes one row of the canvas and of the entry's copy.
bool PutExchangedRow(Picture::canvas* c, RIP::IPictureDatabase* saved, int y, const unsigned int* live,
                     const unsigned int* kept) {
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    return bool(surface.write_row(c->pixel_db.get(), y, 0, c->width, live)) &&
           bool(surface.write_row(saved, y, 0, c->width, kept));
}

// The mask values of the canvas and of the entry's copy change places row by
// row; the colours of the canvas stay. False when a row could not be read or
// written: the rows exchanged before it are exchanged back, so both sides
// are as they were.
bool ExchangeMask(Picture::canvas* c, RIP::IPictureDatabase* saved) {
    const int width = c->width;
    std::vector<unsigned int> live(static_cast<size_t>(width)), kept(static_cast<size_t>(width));
    std::vector<unsigned int> live_before(static_cast<size_t>(width)), kept_before(static_cast<size_t>(width));
    const auto swap_alpha = [width](std::vector<unsigned int>& a, std::vector<unsigned int>& b) {
        for (int x = 0; x < width; ++x) {
            const unsigned int va = a[size_t(x)], vb = b[size_t(x)];
            a[size_t(x)] = (va & 0x00FFFFFFu) | (vb & 0xFF000000u);
            b[size_t(x)] = (vb & 0x00FFFFFFu) | (va & 0xFF000000u);
        }
    };
    for (int y = 0; y < c->height; ++y) {
        bool done = tile_store::get_row(c->pixel_db.get(), y, 0, width, live.data()) &&
                    tile_store::get_row(saved, y, 0, width, kept.data());
        if (done) {
            live_before = live;
            kept_before = kept;
            swap_alpha(live, kept);
            done = PutExchangedRow(c, saved, y, live.data(), kept.data());
            // The row itself may be half written (the canvas, not the copy).
            if (!done) (void)PutExchangedRow(c, saved, y, live_before.data(), kept_before.data());
        }
        if (done) continue;
        // Exchanging again puts the rows before back (best effort).
        for (int back = 0; back < y; ++back)
            if (tile_store::get_row(c->pixel_db.get(), back, 0, width, live.data()) &&
                tile_store::get_row(saved, back, 0, width, kept.data())) {
                swap_alpha(live, kept);
                (void)PutExchangedRow(c, saved, back, live.data(), kept.data());
            }
        return false;
    }
    return true;
}

// A copy of the canvas's mask values (its whole colour plane, of which only
// the mask values are exchanged) and of its path selections; false, with
// nothing kept in `mask`, when the copy cannot be made.
bool CopySelection(Picture::canvas* c, Picture::picture_database& mask, Utility::queue& friskets) {
    Picture::picture_database::new_database(mask, nullptr, c->width, c->height, c->pixel_db);
    bool copied = mask.valid();
    std::vector<unsigned int> row(static_cast<size_t>(c->width));
    for (int y = 0; copied && y < c->height; ++y)
        copied = tile_store::get_row(c->pixel_db.get(), y, 0, c->width, row.data()) &&
                 tile_store::put_row(mask.get(), y, 0, c->width, row.data());
    if (!copied) {
        mask.dispose();
        return false;
    }
    if (friskets.next != nullptr && friskets.prev != nullptr && !emptyqueue(&friskets))
        Registered<Picture::ISelections>::get().free_frisket_queue(&friskets);
    initqueue(&friskets);
    if (c->frisket_queue.next != nullptr && !emptyqueue(&c->frisket_queue))
        Registered<Picture::ISelections>::get().copy_frisket_queue(&c->frisket_queue, &friskets);
    return true;
}

// The kept selection state and the canvas's change places: mask values,
// flags, rectangles and path selections. False, both sides as they were
// (the user told), when the mask could not be exchanged.
bool ExchangeWholeSelection(Picture::canvas* c, RIP::IPictureDatabase* mask, int32_t& flags, Rect& rect, Rect& bounds,
                            Utility::queue& friskets) {
    if (!ExchangeMask(c, mask)) {
        stop_alert(kSelectionNotExchangedAlert);
        return false;
    }
    const int32_t present = PackFlags(c);
    UnpackFlags(c, flags);
    flags = present;
    std::swap(c->selection_rect, rect);
    std::swap(c->selection_bounds, bounds);
    // The path selections the step found come back with its mask (a new
    // selection or an inversion deletes them).
    if (friskets.next != nullptr && friskets.prev != nullptr) Picture::undo_swap_queue_contents(&friskets, &c->frisket_queue);
    // The mask changed places: the marquee is traced again when next drawn.
    Registered<Picture::IMasks>::get().invalidate_marquee(c, nullptr);
    Registered<Picture::IUndoServices>::get().menu_update();
    return true;
}

void ExchangeSelectionState(Picture::undo_stack_entry& e, const Picture::undo_step&) {
    Picture::canvas* c = e.canvas_;
    if (c == nullptr) return;
    if (!e.saved_layer_mask_db.valid()) {
        // An entry of the path selections and the rectangle alone.
        e.undo_friskets(false, true);
        undo_exchange_selection_rect(c, e.saved_selection_rect);
        if (c->GetEditArea()) Registered<Picture::IMasks>::get().redo_fri_list();
        return;
    }
    if (!ExchangeWholeSelection(c, e.saved_layer_mask_db.get(), e.saved_int, e.saved_selection_rect,
                                e.saved_frisket_rect, e.friskets)) {
        // The selection stays as it is and the entry keeps its place, to be
        // tried again.
        e.step_refused = true;
        ++Picture::undo_errors_in_operation;
    }
}

// The whole selection state kept among an operation's change records.
struct kept_selection_change : Picture::undo_change {
    Picture::picture_database mask;
    int32_t flags = 0;
    Rect rect = {0, 0, 0, 0};
    Rect bounds = {0, 0, 0, 0};
    Utility::queue friskets{nullptr, nullptr};
};

void ReplayKeptSelection(Picture::undo_change& record, Picture::undo_replay& replay) {
    Picture::canvas* c = replay.entry.canvas_;
    auto& kept = static_cast<kept_selection_change&>(record);
    if (c == nullptr || !kept.mask.valid()) return;
    // The other records of the step are already replayed: a mask that
    // could not be exchanged is counted and told, the rest goes on.
    if (!ExchangeWholeSelection(c, kept.mask.get(), kept.flags, kept.rect, kept.bounds, kept.friskets)) {
        ++Picture::undo_errors_in_operation;
        return;
    }
    if (c->GetEditArea()) Registered<Picture::IMasks>::get().redo_fri_list();
}

void FreeKeptSelection(Picture::undo_change* record) {
    auto* kept = static_cast<kept_selection_change*>(record);
    if (kept->friskets.next != nullptr && kept->friskets.prev != nullptr && !emptyqueue(&kept->friskets))
        Registered<Picture::ISelections>::get().free_frisket_queue(&kept->friskets);
    kept->mask.dispose();
    delete kept;
}

} // namespace

bool open_selection_undo(Picture::canvas* c, short code) {
    if (c == nullptr || c->undo_suspended) return false;
    if (!init_other_undo(c, Picture::undo_op::selection, code, false)) return false;
    Picture::undo_stack_entry* e = newest_undo_entry(c);
    if (e == nullptr) return false;
    if (!CopySelection(c, e->saved_layer_mask_db, e->friskets)) {
        // An entry that could not keep the mask would undo to other values.
        dispose_undo_stack_entry(e);
        return false;
    }
    e->saved_int = PackFlags(c);
    e->saved_selection_rect = c->selection_rect;
    e->saved_frisket_rect = c->selection_bounds;
    return true;
}

bool keep_selection_in_operation(Picture::canvas* c) {
    if (c == nullptr || c->undo_suspended) return false;
    Picture::undo_stack_entry* e = newest_undo_entry(c);
    if (e == nullptr) return false;
    auto* kept = new (std::nothrow) kept_selection_change{};
    if (kept == nullptr) return false;
    if (!CopySelection(c, kept->mask, kept->friskets)) {
        delete kept;
        return false;
    }
    kept->flags = PackFlags(c);
    kept->rect = c->selection_rect;
    kept->bounds = c->selection_bounds;
    append_undo_change(e, kept, Picture::undo_change_type::selection_kept, nullptr);
    return true;
}

void cancel_selection_undo(Picture::canvas* c) {
    if (c == nullptr) return;
    Picture::undo_stack_entry* e = newest_undo_entry(c);
    if (e == nullptr) return;
    e->saved_layer_mask_db.dispose();
    dispose_undo_stack_entry(e);
}

void register_selection_undo_kind() {
    Picture::undo_kinds().set(Picture::undo_op::selection, {"selection", Picture::undo_refresh::none, ExchangeSelectionState});
    Picture::undo_record_kinds().set(Picture::undo_change_type::selection_kept,
                            {"selection kept", ReplayKeptSelection, FreeKeptSelection});
}

} // namespace Zantiq::Orvella::Selection
