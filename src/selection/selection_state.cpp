/*
 * Keeps a canvas's selection flags, its bounds and the mask in the top byte of its pixels in step
 * with each other. Callers change mask values through the row and area functions, then call
 * dirty_selection, which finds the bounds again, updates the flags and retraces the marquee.
 * Deselecting only switches the selection off, whereas clearing wipes the mask first and drops the
 * flags only once that has worked.
 */
#include "selection/selection_state.h"

#include <algorithm>
#include <vector>

#include "picture/canvas.h"
#include "picture/masks_neighbour.h"
#include "picture/paint_surface.h"
#include "picture/tile_store.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/registered.h"
#include "script/session.h"
#include "selection/selection_marquee.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Selection {

namespace {

void MenuUpdate() {
    Registered<Picture::IUndoServices>::get().menu_update();
}

} // namespace

// Rect runs top, left, bottom, right, so height comes before width: a canvas 640 wide and 480 high
// gives {0, 0, 480, 640}.
Rect whole_canvas(const Picture::canvas* c) { return Rect{0, 0, c->height, c->width}; }

// Looks only at the rectangle flag, not at whether the selection is active, so it can still be
// true after deselect_step.
bool rect_selection(const Picture::canvas* c) { return c != nullptr && c->selection_visible; }

// `is_rectangle` is set to false before any test, so the caller's variable is defined on every
// path. The rectangle is tested first and wins over a mask selection.
bool is_selection(const Picture::canvas* c, bool* is_rectangle) {
    if (is_rectangle) *is_rectangle = false;
    if (c == nullptr || c->kind != Picture::kCruiserImage || !c->document_canvas || !c->frisket_shown) return false;
    if (c->selection_visible) {
        if (is_rectangle) *is_rectangle = true;
        return true;
    }
    return c->has_mask_selection || are_rendered_friskets(c);
}

// A second call in a row does nothing and records nothing, since is_selection fails once
// frisket_shown is false.
void deselect_step(Picture::canvas* c) {
    if (!is_selection(c)) return;
    c->frisket_shown = false;
    c->frisket_draw_mode = false;
    // The marquee goes from the screen too, not only from the state.
    erase_marquee(c);
    set_marquee_state(c, false);
    MenuUpdate();
    // Token 30 with flag 1 is sel_none, the keyword that replays this same step.
    rec_token_and_flags(30, 1);
}

// Writes to `out` only after the whole span was read. A word 0xFF102030 gives 255 (unselected),
// 0x00102030 gives 0 (selected).
bool get_mask_row(Picture::canvas* c, int row, int column, int count, uint8_t* out) {
    // A negative count must not reach size_t, where it would turn into a huge size.
    std::vector<unsigned int> words(size_t(std::max(count, 0)));
    if (count <= 0 || !tile_store::get_row(c->pixel_db.get(), row, column, count, words.data())) return false;
    for (int i = 0; i < count; ++i) out[i] = uint8_t(words[size_t(i)] >> 24);
    return true;
}

// Reads the words first because mask and colour share them: value 255 put into 0x00336699 writes
// 0xFF336699.
bool put_mask_row(Picture::canvas* c, int row, int column, int count, const uint8_t* values) {
    std::vector<unsigned int> words(size_t(std::max(count, 0)));
    if (count <= 0 || !tile_store::get_row(c->pixel_db.get(), row, column, count, words.data())) return false;
    for (int i = 0; i < count; ++i)
        words[size_t(i)] = (words[size_t(i)] & 0x00FFFFFFu) | unsigned(values[i]) << 24;
    return bool(Picture::PaintSurface::get().write_row(c->pixel_db.get(), row, column, count, words.data()));
}

// An empty area succeeds with an empty `out`; only a null canvas or an unreadable row fails.
bool get_mask_area(Picture::canvas* c, const Rect& area, std::vector<uint8_t>& out) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (c == nullptr || width <= 0 || height <= 0) {
        out.clear();
        return c != nullptr;
    }
    out.assign(size_t(width) * size_t(height), 255);
    for (int y = 0; y < height; ++y)
        if (!get_mask_row(c, area.top + y, area.left, width, &out[size_t(y) * size_t(width)])) return false;
    return true;
}

// `before` must hold width times height values, normally from get_mask_area on the same area. If
// row 3 fails, rows 0 to 3 are written back from it.
bool put_mask_area(Picture::canvas* c, const Rect& area, const uint8_t* values, const uint8_t* before) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (c == nullptr) return false;
    if (width <= 0 || height <= 0) return true;
    for (int y = 0; y < height; ++y) {
        const size_t at = size_t(y) * size_t(width);
        if (put_mask_row(c, area.top + y, area.left, width, values + at)) continue;
        // Back to the values before, so the mask is whole (old) or whole
        // (new): this row too, whose other tiles may have been written.
        for (int back = 0; back <= y; ++back) {
            const size_t from = size_t(back) * size_t(width);
            (void)put_mask_row(c, area.top + back, area.left, width, before + from); // best effort
        }
        return false;
    }
    return true;
}

void dirty_selection(Picture::canvas* c, const Rect* r) {
    if (c == nullptr) return;
    const Rect whole = whole_canvas(c);
    Rect area = whole;
    // Values may have been selected or unselected inside `r`, so the old bounds are scanned along
    // with it; this lets the bounds shrink as well as grow.
    if (r) {
        if (!RectIsEmpty(c->selection_bounds))
            UnionRect(&c->selection_bounds, r, &area);
        else area = *r;
        // An area off the canvas becomes empty, and the loops below then read nothing.
        if (!SectRect(&area, &whole, &area)) area = Rect{0, 0, 0, 0};
    }
    // The bounds of the selected values inside the area.
    Rect found{0, 0, 0, 0};
    bool any = false;
    std::vector<uint8_t> row(size_t(std::max<int>(area.right - area.left, 0)));
    for (int y = area.top; y < area.bottom; ++y) {
        if (!get_mask_row(c, y, area.left, area.right - area.left, row.data())) continue;
        for (int x = 0; x < int(row.size()); ++x) {
            // Anything below 255 counts as selected, so partly selected edge pixels lie inside the
            // bounds.
            if (row[size_t(x)] == 255) continue;
            const int16_t h = int16_t(area.left + x), v = int16_t(y);
            if (!any) {
                // Right and bottom are exclusive: a single selected pixel in row 4, column 7 gives
                // {4, 7, 5, 8}.
                found = Rect{v, h, int16_t(v + 1), int16_t(h + 1)};
                any = true;
            } else {
                found.top = std::min(found.top, v);
                found.bottom = std::max<int16_t>(found.bottom, int16_t(v + 1));
                found.left = std::min(found.left, h);
                found.right = std::max<int16_t>(found.right, int16_t(h + 1));
            }
        }
    }
    c->selection_bounds = found;
    if (any) {
        c->has_path_selection = false;
        c->has_mask_selection = true;
    } else if (r == nullptr) {
        c->has_mask_selection = false;
    }
    // The marquee follows the mask: its edges are traced again.
    Picture::IMasks& masks = Registered<Picture::IMasks>::get();
    masks.invalidate_marquee(c, nullptr);
    masks.trace_marquee(c, c);
}

void delete_all_path_selections(Picture::canvas* c) {
    // A null `next` means the queue was never set up, so it is tested before emptyqueue looks at
    // the queue.
    if (c == nullptr || c->frisket_queue.next == nullptr || emptyqueue(&c->frisket_queue)) return;
    PathSelections::get().free_frisket_queue(&c->frisket_queue);
    MenuUpdate();
}

// Wipes the mask only inside selection_bounds, so the bounds must cover every selected value. It
// leaves frisket_shown and marquee_state alone.
bool clear_selection(Picture::canvas* c) {
    if (c == nullptr) return false;
    Rect area = c->selection_bounds;
    const Rect whole = whole_canvas(c);
    if (!RectIsEmpty(area) && SectRect(&area, &whole, &area)) {
        std::vector<uint8_t> before;
        // The old values are read first, since put_mask_area needs them to undo a partial write.
        if (!get_mask_area(c, area, before)) return false;
        const std::vector<uint8_t> unselected(before.size(), 255);
        if (!put_mask_area(c, area, unselected.data(), before.data())) return false;
    }
    delete_all_path_selections(c);
    c->has_path_selection = false;
    c->has_mask_selection = false;
    c->selection_visible = false;
    c->selection_bounds = Rect{0, 0, 0, 0};
    MenuUpdate();
    return true;
}

// Sets the flags only: is_selection still needs a rectangle, a mask selection or rendered paths to
// answer true.
void activate(Picture::canvas* c) {
    if (c == nullptr) return;
    c->frisket_draw_mode = true;
    c->frisket_draw_inside = true;
    c->frisket_shown = true;
    c->marquee_state = 1;
}

} // namespace Zantiq::Orvella::Selection
