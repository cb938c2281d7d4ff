#include "selection/whole_selection.h"

#include <algorithm>
#include <vector>

#include "picture/canvas.h"
#include "picture/neighbours.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "platform/classic/quickdraw.h"
#include "script/session.h"
#include "selection/frisket_backup.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"
#include "selection/selection_undo.h"

namespace selection {

bool invert_selection(canvas* c, bool undo_and_record) {
    if (c == nullptr) return false;
    if (undo_and_record && !open_selection_undo(c, 279)) return false;
    std::vector<uint8_t> row(static_cast<size_t>(c->width));
    bool ok = true;
    for (int y = 0; ok && y < c->height; ++y) {
        ok = get_mask_row(c, y, 0, c->width, row.data());
        for (uint8_t& v : row) v = uint8_t(255 - v);
        ok = ok && put_mask_row(c, y, 0, c->width, row.data());
    }
    if (!ok) {
        // Rows inverted before the failure go back with the entry.
        if (undo_and_record) {
            done_with_undo();
            undo(true);
        }
        return false;
    }
    dirty_selection(c, nullptr);
    c->selection_visible = false;
    c->changes = true;
    if (undo_and_record) {
        done_with_undo();
        rec_token(279);
    }
    Neighbour<IUndoServices>::get().menu_update();
    return true;
}

bool do_selection_all(canvas* c) {
    if (c == nullptr) return false;
    // The rectangle deselects the old selection inside its own undo entry.
    const bool made = make_rect_selection(c, whole_canvas(c), kNew, true);
    Neighbour<IUndoServices>::get().update_cut_copy_paste_state();
    return made;
}

bool do_selection_remove(canvas* c) {
    if (c == nullptr) return false;
    const bool had = is_selection(c);
    bool removed = false;
    if (had && open_selection_undo(c, 327)) {
        Neighbour<IUndoServices>::get().ApplyUnderpainting();
        Neighbour<ISelections>::get().delete_frisket_backup(c->selection_backup);
        c->selection_backup = new frisket_backup(c, false);
        c->frisket_draw_mode = false;
        c->frisket_shown = false;
        c->marquee_state = 0;
        clear_selection(c);
        done_with_undo();
        rec_token(327);
        removed = true;
    }
    Neighbour<IUndoServices>::get().update_cut_copy_paste_state();
    return removed;
}

bool do_selection_reselect(canvas* c) {
    if (c == nullptr || c->selection_backup == nullptr) return false;
    if (!open_selection_undo(c, 328)) return false;
    Neighbour<IUndoServices>::get().ApplyUnderpainting();
    c->selection_backup->restore();
    done_with_undo();
    if (!c->frisket_draw_mode && (c->has_path_selection || c->has_mask_selection)) {
        if (c->selection_visible) c->selection_rect = c->selection_bounds;
        activate(c);
        rec_token(328);
    }
    Neighbour<IUndoServices>::get().menu_update();
    return true;
}

void translate_selection(canvas* c, short dh, short dv) {
    if (c == nullptr || (dh == 0 && dv == 0)) return;
    const int width = c->width, height = c->height;
    std::vector<uint8_t> source(static_cast<size_t>(width)), moved(static_cast<size_t>(width));
    auto shift_row = [&](int y) {
        const int from = y - dv;
        std::fill(moved.begin(), moved.end(), uint8_t(255));
        if (from >= 0 && from < height && get_mask_row(c, from, 0, width, source.data()))
            for (int x = 0; x < width; ++x) {
                const int sx = x - dh;
                if (sx >= 0 && sx < width) moved[size_t(x)] = source[size_t(sx)];
            }
        (void)put_mask_row(c, y, 0, width, moved.data());
    };
    // Rows are written in an order that never reads a row already written.
    if (dv <= 0)
        for (int y = 0; y < height; ++y) shift_row(y);
    else
        for (int y = height - 1; y >= 0; --y) shift_row(y);
}

void clear_floater_mask_frisket(canvas* c, picture* target, const Rect& r) {
    if (c == nullptr || target == nullptr) return;
    const Rect own{0, 0, target->height, target->width};
    Rect area;
    if (!SectRect(&r, &own, &area)) return;
    const int width = area.right - area.left;
    std::vector<unsigned int> pixels(static_cast<size_t>(width));
    std::vector<unsigned int> selected(static_cast<size_t>(width));
    for (int y = area.top; y < area.bottom; ++y) {
        if (!tile_store::get_row(target->pixel_db.get(), y, area.left, width, pixels.data())) continue;
        // The canvas under the layer; outside the canvas nothing is selected.
        if (!tile_store::get_row_extended(c->pixel_db.get(), y + target->v, area.left + target->h, width,
                                          selected.data()))
            continue;
        for (int x = 0; x < width; ++x) {
            const unsigned int w = selected[size_t(x)] >> 24, t = pixels[size_t(x)] >> 24;
            if (w == 255 || t == 255) continue;
            const unsigned int cleared = w == 0 ? 255 : std::max(t, 255 - w);
            pixels[size_t(x)] = (pixels[size_t(x)] & 0x00FFFFFFu) | cleared << 24;
        }
        (void)tile_store::put_row(target->pixel_db.get(), y, area.left, width, pixels.data());
    }
}

} // namespace selection
