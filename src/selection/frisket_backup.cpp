/*
 * Takes a snapshot of a canvas's selection (flags, bounds and mask values) and later writes it
 * back. The constructor fills the snapshot; restore() writes the mask first and the flags and
 * bounds only after that succeeded, and RestoreAndActivate() adds the activation.
 */
#include "selection/frisket_backup.h"

#include <algorithm>

#include "picture/canvas.h"
#include "platform/classic/quickdraw.h"
#include "selection/selection_state.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Selection = Zantiq::Orvella::Selection;

namespace {

Rect ClippedToCanvas(const Picture::canvas* c, Rect r) {
    const Rect whole = Selection::whole_canvas(c);
    // No overlap gives the zero rectangle, so callers see a width and height of 0.
    if (!SectRect(&r, &whole, &r)) return Rect{0, 0, 0, 0};
    return r;
}

} // namespace

frisket_backup::frisket_backup(Picture::canvas* owner, bool whole) : owner_(owner) {
    // Without an owner the flags stay false, so can_reselect() says no and restore() fails.
    if (owner == nullptr) return;
    had_mask_from_paths = owner->has_path_selection;
    had_mask_selection = owner->has_mask_selection;
    had_rect_selection = owner->selection_visible;
    bounds = owner->selection_bounds;
    area = whole ? Selection::whole_canvas(owner) : ClippedToCanvas(owner, bounds);
    const int width = area.right - area.left, height = area.bottom - area.top;
    if (width <= 0 || height <= 0) return;
    copied_ = area;
    mask_.resize(size_t(width) * size_t(height));
    for (int y = 0; y < height; ++y)
        if (!Selection::get_mask_row(owner, area.top + y, area.left, width, &mask_[size_t(y) * size_t(width)])) {
            // A backup without values brings back flags and bounds only.
            mask_.clear();
            return;
        }
}

bool frisket_backup::restore() {
    Picture::canvas* c = owner_;
    if (c == nullptr) return false;
    const Rect kept = copied_;
    // Clipped again, because the canvas may have changed size since the copy was made.
    const Rect target = ClippedToCanvas(c, area);
    const int width = kept.right - kept.left;
    const int target_width = target.right - target.left, target_height = target.bottom - target.top;
    if (!mask_.empty() && width > 0 && target_width > 0 && target_height > 0) {
        // Rows of the copy keep their place relative to the area's corner.
        std::vector<uint8_t> values(size_t(target_width) * size_t(target_height));
        for (int y = 0; y < target_height; ++y) {
            // The stride is the width of the copy, not of the target: with a copy 30 wide and a
            // target cut to 20, row 3 still starts at value 90.
            const size_t row = size_t(target.top + y - kept.top) * size_t(width) + size_t(target.left - kept.left);
            std::copy_n(&mask_[row], size_t(target_width), &values[size_t(y) * size_t(target_width)]);
        }
        // The mask goes back whole or not at all; the flags only with it.
        std::vector<uint8_t> before;
        if (!Selection::get_mask_area(c, target, before) ||
            !Selection::put_mask_area(c, target, values.data(), before.data()))
            return false;
    }
    // From here on area is the part that fitted, while copied_ keeps describing the layout of
    // mask_.
    area = target;
    c->has_path_selection = had_mask_from_paths;
    c->has_mask_selection = had_mask_selection;
    c->selection_visible = had_rect_selection;
    c->selection_bounds = bounds;
    return true;
}

bool frisket_backup::RestoreAndActivate() {
    if (!restore()) return false;
    Picture::canvas* c = owner_;
    // In drawing mode the restored state is enough, and the result is true without activation.
    if (c == nullptr || c->frisket_draw_mode) return c != nullptr;
    if ((c->has_path_selection || c->has_mask_selection) && c->selection_visible)
        c->selection_rect = c->selection_bounds;
    Selection::activate(c);
    c->frisket_draw_mode = false;
    return true;
}
