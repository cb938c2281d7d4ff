/*
 * Applies commands to the canvas's whole mask, where 255 means unselected and lower values mean
 * more selected. Remove, reselect and, when asked, invert open an undo entry before they touch the
 * canvas, then close it with done_with_undo or, if the mask cannot be changed, drop it with
 * cancel_selection_undo so that no entry remains for a change that did not happen. Select all
 * leaves its undo to make_rect_selection. Moving the mask and clearing a layer through it open no
 * entry, so a caller that needs undo has to provide it.
 */
#include "selection/whole_selection.h"

#include <algorithm>
#include <vector>

#include "picture/canvas.h"
#include "picture/paint_surface.h"
#include "picture/selections_neighbour.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "script/session.h"
#include "script/builtin_vocabulary.h"
#include "selection/frisket_backup.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"
#include "selection/selection_undo.h"
#include "selection/selection_scripts.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Selection {

bool invert_selection(Picture::canvas* c, bool undo_and_record) {
    if (c == nullptr) return false;
    const Rect whole = whole_canvas(c);
    std::vector<uint8_t> before;
    // The mask is read before the undo entry is opened, so a failed read leaves nothing to cancel.
    if (!get_mask_area(c, whole, before)) return false;
    if (undo_and_record && !open_selection_undo(c, 279)) return false;
    std::vector<uint8_t> inverted(before.size());
    // Partly selected pixels stay partial: 0 becomes 255, 100 becomes 155, and a second inversion
    // gives the first values back.
    for (size_t i = 0; i < before.size(); ++i) inverted[i] = uint8_t(255 - before[i]);
    if (!put_mask_area(c, whole, inverted.data(), before.data())) {
        // The rows inverted before the failure are back as they were.
        if (undo_and_record) cancel_selection_undo(c);
        return false;
    }
    dirty_selection(c, nullptr);
    c->selection_visible = false;
    c->changes = true;
    // The inverted mask no longer shows the path selections: they go.
    delete_all_path_selections(c);
    if (undo_and_record) {
        Picture::done_with_undo();
        rec_token(kInvertSelectionScriptLine.token);
    }
    Registered<Picture::IUndoServices>::get().menu_update();
    return true;
}

bool do_selection_all(Picture::canvas* c) {
    if (c == nullptr) return false;
    // The rectangle deselects the old selection inside its own undo entry.
    const bool made = make_rect_selection(c, whole_canvas(c), kNew, true);
    Registered<Picture::IUndoServices>::get().update_cut_copy_paste_state();
    return made;
}

bool do_selection_remove(Picture::canvas* c) {
    if (c == nullptr) return false;
    const bool had = is_selection(c);
    bool removed = false;
    // The order of the tests matters: without a selection no undo entry is opened, so there is
    // none to close or cancel.
    if (had && open_selection_undo(c, 327)) {
        Registered<Picture::IUndoServices>::get().ApplyUnderpainting();
        // The old backup is only set aside here, as a failed clear has to hand it back; it is
        // deleted once the clear has succeeded.
        frisket_backup* const old_backup = c->selection_backup;
        const bool draw_mode = c->frisket_draw_mode, shown = c->frisket_shown;
        const uint8_t marquee = c->marquee_state;
        // The new backup has to be made while the mask still holds the selection, before
        // clear_selection empties it.
        c->selection_backup = new frisket_backup(c, false);
        c->frisket_draw_mode = false;
        c->frisket_shown = false;
        c->marquee_state = 0;
        if (clear_selection(c)) {
            Registered<Picture::ISelections>::get().delete_frisket_backup(old_backup);
            Picture::done_with_undo();
            rec_token(kRemoveSelectionScriptLine.token);
            removed = true;
        } else {
            // The mask could not be cleared: the selection, its backup and
            // the history stay as they were.
            Registered<Picture::ISelections>::get().delete_frisket_backup(c->selection_backup);
            c->selection_backup = old_backup;
            c->frisket_draw_mode = draw_mode;
            c->frisket_shown = shown;
            c->marquee_state = marquee;
            cancel_selection_undo(c);
        }
    }
    Registered<Picture::IUndoServices>::get().update_cut_copy_paste_state();
    return removed;
}

bool do_selection_reselect(Picture::canvas* c) {
    if (c == nullptr || c->selection_backup == nullptr) return false;
    if (!open_selection_undo(c, 328)) return false;
    Registered<Picture::IUndoServices>::get().ApplyUnderpainting();
    if (!c->selection_backup->restore()) {
        // The mask could not be written back: nothing changed.
        cancel_selection_undo(c);
        return false;
    }
    Picture::done_with_undo();
    // The entry is closed by now, and the result is true even when the drawing mode is on and this
    // activation and token are passed over.
    if (!c->frisket_draw_mode && (c->has_path_selection || c->has_mask_selection)) {
        if (c->selection_visible) c->selection_rect = c->selection_bounds;
        activate(c);
        rec_token(kReselectScriptLine.token);
    }
    Registered<Picture::IUndoServices>::get().menu_update();
    return true;
}

bool translate_selection(Picture::canvas* c, short dh, short dv) {
    if (c == nullptr) return false;
    if (dh == 0 && dv == 0) return true;
    const int width = c->width, height = c->height;
    const Rect whole = whole_canvas(c);
    // The whole mask is read first and written whole, so a failed write
    // leaves it as it was.
    std::vector<uint8_t> before;
    if (!get_mask_area(c, whole, before)) return false;
    // Starting from 255 leaves pixels whose source lies outside the canvas unselected without a
    // further step.
    std::vector<uint8_t> moved(before.size(), uint8_t(255));
    for (int y = 0; y < height; ++y) {
        // Each target row looks back to its source: with dv = 3, row 5 takes row 2, while rows 0
        // to 2 would need negative rows and stay unselected.
        const int from = y - dv;
        if (from < 0 || from >= height) continue;
        for (int x = 0; x < width; ++x) {
            const int sx = x - dh;
            if (sx >= 0 && sx < width)
                moved[size_t(y) * size_t(width) + size_t(x)] = before[size_t(from) * size_t(width) + size_t(sx)];
        }
    }
    return put_mask_area(c, whole, moved.data(), before.data());
}

bool clear_floater_mask_frisket(Picture::canvas* c, Picture::picture* target, const Rect& r) {
    if (c == nullptr || target == nullptr) return false;
    const Rect own{0, 0, target->height, target->width};
    Rect area;
    // No overlap counts as success, because there is nothing to clear.
    if (!SectRect(&r, &own, &area)) return true;
    const int width = area.right - area.left, height = area.bottom - area.top;
    // The rows before the change are kept until every row is written: a row
    // that cannot be written puts the ones before it back.
    std::vector<unsigned int> before(size_t(width) * size_t(height));
    std::vector<unsigned int> pixels(static_cast<size_t>(width));
    std::vector<unsigned int> selected(static_cast<size_t>(width));
    Picture::IPaintSurface& surface = Picture::PaintSurface::get();
    for (int i = 0; i < height; ++i) {
        const int y = area.top + i;
        unsigned int* const kept = &before[size_t(i) * size_t(width)];
        // The layer's own coordinates become canvas ones by adding its offset: with h = 40, layer
        // column 5 is tested against canvas column 45.
        bool done = tile_store::get_row(target->pixel_db.get(), y, area.left, width, kept) &&
                    // The canvas under the layer; outside the canvas nothing is selected.
                    tile_store::get_row_extended(c->pixel_db.get(), y + target->v, area.left + target->h, width,
                                                 selected.data());
        if (done) {
            for (int x = 0; x < width; ++x) {
                const unsigned int w = selected[size_t(x)] >> 24, t = kept[x] >> 24;
                pixels[size_t(x)] = kept[x];
                // An unselected pixel, or one already fully transparent, cannot change.
                if (w == 255 || t == 255) continue;
                // With w = 100 a pixel of t = 30 rises to 155, while one of t = 200 stays at 200,
                // so clearing never makes a pixel more opaque.
                const unsigned int cleared = w == 0 ? 255 : std::max(t, 255 - w);
                // Only the top byte is replaced; the colour is kept under the new transparency.
                pixels[size_t(x)] = (kept[x] & 0x00FFFFFFu) | cleared << 24;
            }
            done = bool(surface.write_row(target->pixel_db.get(), y, area.left, width, pixels.data()));
        }
        if (done) continue;
        for (int back = 0; back <= i; ++back) // the failed row too: it may be written in part
            (void)surface.write_row(target->pixel_db.get(), area.top + back, area.left, width,
                                    &before[size_t(back) * size_t(width)]);
        return false;
    }
    return true;
}

} // namespace Zantiq::Orvella::Selection
