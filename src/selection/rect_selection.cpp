/*
 * Turns rectangles, ovals and a layer's transparency into the canvas's selection mask, where 0 is
 * selected and 255 is not. The makers share one sequence: check the arguments, open the undo if
 * asked, deselect, combine new values into the mask row by row, mark it dirty, activate it and
 * close the undo. A tool drag runs through `down`, `move` and `up`, and `up` either hands the
 * rectangle to a maker or, for a click, deselects. Besides the mask, the makers keep
 * `selection_visible` in step: only a new rectangle sets it to true.
 */
#include "selection/rect_selection.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/quickdraw.h"
#include "selection/selection_scripts.h"
#include "selection/selection_undo.h"
#include "selection/selections.h"

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace Zantiq::Orvella::Selection {

namespace {

// The undo code of a selection made from a layer's transparency.
constexpr short kLayerTransparencyCode = 25;

// Coverage (0 none, 255 full) of one pixel by a shape.
using Coverage = uint8_t (*)(const Rect& shape, int x, int y, bool antialias);

// The right and bottom edges are exclusive: left 2 and right 5 cover columns 2, 3 and 4. Edges lie
// on whole pixels, so antialiasing has no effect.
uint8_t RectCoverage(const Rect& r, int x, int y, bool) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom ? 255 : 0;
}

// An ellipse inscribed in the rectangle; antialiased with 4 x 4 samples.
uint8_t OvalCoverage(const Rect& r, int x, int y, bool antialias) {
    const double cx = (r.left + r.right) / 2.0, cy = (r.top + r.bottom) / 2.0;
    const double rx = (r.right - r.left) / 2.0, ry = (r.bottom - r.top) / 2.0;
    // An empty rectangle covers nothing, and leaving here avoids dividing by a zero radius below.
    if (rx <= 0 || ry <= 0) return 0;
    const int n = antialias ? 4 : 1;
    int inside = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            // Samples sit at the centres of the subcells, so without antialiasing the single
            // sample is the pixel's centre.
            const double px = x + (i + 0.5) / n, py = y + (j + 0.5) / n;
            const double dx = (px - cx) / rx, dy = (py - cy) / ry;
            if (dx * dx + dy * dy <= 1.0) ++inside;
        }
    // Rounds to the nearest value: 8 of 16 samples inside give (2040 + 8) / 16 = 128. With one
    // sample the result is exactly 0 or 255.
    return uint8_t((inside * 255 + n * n / 2) / (n * n));
}

// Combines a shape into the mask: mode 0 replaces the whole mask, add takes
// the more selected value, subtract the less selected.
bool RenderShape(Picture::canvas* c, const Rect& shape, int16_t mode, Coverage coverage, bool antialias) {
    const Rect whole = whole_canvas(c);
    // A new selection visits the whole canvas, because pixels outside the shape must become 255.
    // Adding and subtracting leave those pixels alone, so they need only the part under the shape.
    Rect area = whole;
    if (mode != kNew && !SectRect(&shape, &whole, &area)) return true;
    std::vector<uint8_t> row(static_cast<size_t>(area.right - area.left));
    for (int y = area.top; y < area.bottom; ++y) {
        if (!get_mask_row(c, y, area.left, int(row.size()), row.data())) return false;
        for (int x = area.left; x < area.right; ++x) {
            uint8_t& m = row[size_t(x - area.left)];
            const uint8_t cover = coverage(shape, x, y, antialias);
            // The mask stores the inverse of coverage. With a mask value of 200 and coverage 155,
            // adding gives min(200, 100) = 100 and subtracting gives max(200, 155) = 200.
            if (mode == kNew)
                m = uint8_t(255 - cover);
            else if (mode == kAdd)
                m = std::min<uint8_t>(m, uint8_t(255 - cover));
            else
                m = std::max<uint8_t>(m, cover);
        }
        if (!put_mask_row(c, y, area.left, int(row.size()), row.data())) return false;
    }
    return true;
}

// A rectangle partly outside the canvas passes, since one shared pixel is enough; an empty one or
// a null canvas does not.
bool UsableRect(const Picture::canvas* c, const Rect& r) {
    if (c == nullptr || r.bottom <= r.top || r.right <= r.left) return false;
    const Rect whole = whole_canvas(c);
    Rect inside;
    return SectRect(&r, &whole, &inside);
}

bool MakeShapeSelection(Picture::canvas* c, const Rect& r, int16_t mode, Coverage coverage, bool antialias,
                        bool save_undo, short code) {
    // Bad arguments and an undo that cannot be opened both return before anything is changed. The
    // undo must come before `deselect_step`, which already alters the selection.
    if (!UsableRect(c, r) || mode < kNew || mode > kSubtract) return false;
    if (save_undo && !open_selection_undo(c, code)) return false;
    deselect_step(c);
    // A new selection replaces the old one, its path selections too.
    if (mode == kNew) delete_all_path_selections(c);
    // A failed row does not return at once: the undo opened above still has to be closed, and rows
    // already written still have to be marked dirty.
    const bool ok = RenderShape(c, r, mode, coverage, antialias);
    dirty_selection(c, nullptr);
    activate(c);
    if (save_undo) Picture::done_with_undo();
    c->changes = true;
    return ok;
}

Rect Clamped(const Picture::canvas* c, Point p) {
    // Yields the one-pixel rectangle nearest to the point: on a canvas 100 wide, h = 150 becomes
    // left 99, right 100. The inner max keeps the clamp's range valid for a canvas without width
    // or height.
    const int16_t h = int16_t(std::clamp<int>(p.h, 0, std::max(c->width - 1, 0)));
    const int16_t v = int16_t(std::clamp<int>(p.v, 0, std::max(c->height - 1, 0)));
    return Rect{v, h, int16_t(v + 1), int16_t(h + 1)};
}

} // namespace

int16_t combination_with_selection(const Picture::canvas* c, int16_t mode) {
    if (mode == kNew || is_selection(c)) return mode;
    // The -1 lies below `kNew`, so a maker given it refuses and changes nothing.
    return mode == kAdd ? int16_t(kNew) : int16_t(-1);
}

bool make_rect_selection(Picture::canvas* c, const Rect& r, int16_t mode, bool save_undo) {
    if (!MakeShapeSelection(c, r, mode, RectCoverage, false, save_undo, 25)) return false;
    if (mode == kNew) {
        Rect whole = whole_canvas(c), inside;
        // This cannot come out empty, because `MakeShapeSelection` has already refused rectangles
        // that miss the canvas.
        SectRect(&r, &whole, &inside);
        c->selection_rect = inside;
        c->selection_visible = true;
    } else {
        // After adding or subtracting, the mask need not be a rectangle any more; `selection_rect`
        // keeps its earlier value.
        c->selection_visible = false;
    }
    // The token is recorded whether or not undo was asked for, but not when the mask could not be
    // drawn.
    rec_rect_selection(r, mode, Selections::instance().antialias());
    Registered<Picture::IUndoServices>::get().menu_update();
    return true;
}

bool select_layer_transparency(Picture::canvas* c, Picture::picture* l, int16_t mode, bool save_undo) {
    constexpr int16_t kIntersect = 3;
    if (c == nullptr || l == nullptr || mode < kNew || mode > kIntersect) return false;
    // The layer's coverage of a canvas pixel; none outside the layer.
    std::vector<uint32_t> pixels(size_t(std::max<int>(c->width, 0)));
    if (save_undo && !open_selection_undo(c, kLayerTransparencyCode)) return false;
    deselect_step(c);
    std::vector<uint8_t> row(pixels.size());
    bool ok = true;
    for (int y = 0; ok && y < c->height; ++y) {
        // The top byte is transparency, so this fill makes every pixel fully transparent. Whatever
        // the layer does not overwrite, left, right, above or below it, then counts as unselected.
        std::fill(pixels.begin(), pixels.end(), 0xFF000000u);
        const int ly = y - l->v;
        // The canvas columns the layer overlaps. A layer at h = -10, 50 wide, on a canvas 30 wide
        // gives left 0 and right 30, so 30 pixels are read from layer column 10.
        const int left = std::max(0, int(l->h)), right = std::min<int>(c->width, l->h + l->width);
        if (ly >= 0 && ly < l->height && left < right)
            ok = tile_store::get_row(l->pixel_db.get(), ly, left - l->h, right - left, pixels.data() + left);
        ok = ok && get_mask_row(c, y, 0, int(row.size()), row.data());
        for (size_t x = 0; ok && x < row.size(); ++x) {
            const uint8_t unselected = uint8_t(pixels[x] >> 24); // the mask's 0 is selected
            uint8_t& m = row[x];
            // Subtracting needs the layer's coverage, hence the inversion: transparency 64 raises
            // a selected 0 to 191. Intersecting takes the less selected of the two values, so the
            // same pixel becomes 64.
            if (mode == kNew)
                m = unselected;
            else if (mode == kAdd)
                m = std::min(m, unselected);
            else if (mode == kSubtract)
                m = std::max<uint8_t>(m, uint8_t(255 - unselected));
            else
                m = std::max(m, unselected);
        }
        ok = ok && put_mask_row(c, y, 0, int(row.size()), row.data());
    }
    dirty_selection(c, nullptr);
    activate(c);
    c->selection_visible = false;
    if (save_undo) Picture::done_with_undo();
    c->changes = true;
    Registered<Picture::IUndoServices>::get().menu_update();
    return ok;
}

bool make_new_rect_selection(Picture::canvas* c, const Rect& r, bool save_undo) {
    return make_rect_selection(c, r, kNew, save_undo);
}

bool make_oval_selection(Picture::canvas* c, const Rect& r, int16_t mode, bool antialias, bool save_undo) {
    if (!MakeShapeSelection(c, r, mode, OvalCoverage, antialias, save_undo, 239)) return false;
    c->selection_visible = false;
    // Stored as given, not clipped to the canvas as a new rectangular selection is.
    if (mode == kNew) c->selection_rect = r;
    return true;
}

bool make_new_oval_selection(Picture::canvas* c, const Rect& r) {
    return make_oval_selection(c, r, kNew, Selections::instance().antialias(), false);
}

void constrain_rect(Point a, Point p, Rect* out, const Rect& b, short k, double q, bool centred) {
    const int dh = p.h - a.h, dv = p.v - a.v;
    const bool right = dh >= 0, down = dv >= 0;
    // Width and depth are kept as distances from the anchor; `right` and `down` hold the direction
    // until the rectangle is built.
    int w = 0, d = 0;
    if (right) {
        w = dh;
        if (a.h + w + k > b.right) w = b.right - a.h + k;
    } else {
        w = -dh;
        if (a.h - w + k < b.left) w = a.h - b.left - k;
    }
    if (down) {
        d = dv;
        if (a.v + d + k > b.bottom) d = right ? b.bottom - a.v + k : b.bottom - a.v - k;
    } else {
        d = -dv;
        if (a.v - d < b.top) d = a.v - b.top;
    }
    // The ratio: w / d > q, with a zero d and a positive w counting as greater.
    const bool wider = d == 0 ? w > 0 : double(w) / double(d) > q;
    // The side too long for the ratio is shortened, so the shape does not outgrow the limited
    // drag. With q = 1.5, 100 x 40 becomes 60 x 40 and 30 x 40 becomes 30 x 20. A purely
    // horizontal drag has d = 0 and collapses to nothing.
    if (wider)
        w = int(std::trunc(d * q));
    else if (q != 0)
        d = int(std::trunc(w / q));
    // Here the anchor is the centre, so both sides come out twice as long as w and d.
    if (centred) {
        *out = Rect{int16_t(a.v - d), int16_t(a.h - w), int16_t(a.v + d), int16_t(a.h + w)};
        return;
    }
    const int left = right ? a.h : a.h - w, top = down ? a.v : a.v - d;
    *out = Rect{int16_t(top), int16_t(left), int16_t(top + d), int16_t(left + w)};
}

int screen_pixel_picture_width(int32_t zoom) {
    // Rounds the inverse of the zoom: 0x4000, a quarter size, gives 4. Actual size, enlargements
    // and a zoom of zero or less give 1.
    if (zoom > 0 && zoom < 0x10000) return (int(65536.0 / zoom * 65536.0) + 0x8000) >> 16;
    return 1;
}

void scissor(const Picture::canvas* c, Point* p, short size) {
    // The point is the square's top left corner: on a canvas 100 wide, a size of 16 allows h from
    // 0 to 84. The size must not exceed the canvas.
    p->h = int16_t(std::min<int>(std::max<int>(p->h, 0), c->width - size));
    p->v = int16_t(std::min<int>(std::max<int>(p->v, 0), c->height - size));
}

// One picture pixel's size in window pixels, but at least 4. At eightfold zoom the threshold is 8,
// so a rectangle one pixel in each direction still counts as a click.
int click_threshold(int32_t zoom) { return std::max(4, (zoom + 0x8000) >> 16); }

// ---------------------------------------------------------------- the drag

void SelectionDrag::down(const Picture::canvas* c, Point p, uint16_t modifiers, int16_t mode) {
    mHadSelection = is_selection(c);
    mRect = Clamped(c, p);
    // The anchor comes from the clamped rectangle, so it is on the canvas even when the press was
    // not.
    mAnchor = Point{mRect.top, mRect.left};
    mOldSelectionRect = c->selection_rect;
    const uint16_t held = modifiers & kModifierMask;
    // The comparison is exact: shift or option together with another key in the mask falls through
    // to the given mode.
    if (held == kShiftKey) {
        mMode = kAdd;
        mShiftUp = false;
    } else if (held == kOptionKey) {
        mMode = kSubtract;
        mOptionUp = false;
    } else {
        mMode = mode;
    }
}

Rect SelectionDrag::move(const Picture::canvas* c, Point p, uint16_t modifiers) {
    // A key starts its constraint only when pressed after having been seen up. Shift held since
    // the press only chose the mode; releasing it and pressing it again during the drag turns the
    // square on, and releasing it once more turns it off.
    auto track = [](bool down, bool& up, bool& after) {
        if (!down) {
            up = true;
            after = false;
        } else if (up) {
            up = false;
            after = true;
        }
    };
    track(modifiers & kShiftKey, mShiftUp, mShiftAfter);
    track(modifiers & kOptionKey, mOptionUp, mOptionAfter);
    int h = p.h, v = p.v;
    if (mShiftAfter) {
        const int dx = h - mAnchor.h, dy = v - mAnchor.v;
        // The longer distance sets both sides, each keeping its direction: dx = -30, dy = 10 moves
        // the point to 30 left and 30 below the anchor.
        const int s = std::max(std::abs(dx), std::abs(dy));
        h = mAnchor.h + (dx < 0 ? -s : s);
        v = mAnchor.v + (dy < 0 ? -s : s);
    }
    // Clamping follows the square constraint, so at the canvas edge the limit wins over equal
    // sides.
    const Rect at = Clamped(c, Point{int16_t(v), int16_t(h)});
    Rect other = Rect{mAnchor.v, mAnchor.h, int16_t(mAnchor.v + 1), int16_t(mAnchor.h + 1)};
    // The opposite corner mirrors the clamped point through the anchor: anchor 50 and point 60
    // give 40, and the union then spans 40 to 61 with the anchor in the middle.
    if (mOptionAfter)
        other = Clamped(c, Point{int16_t(2 * mAnchor.v - at.top), int16_t(2 * mAnchor.h - at.left)});
    UnionRect(&other, &at, &mRect);
    return mRect;
}

void SelectionDrag::up(Picture::canvas* c, Point p, uint16_t modifiers, int32_t zoom, bool oval, short window_width,
                       short window_height, bool antialias) {
    // Runs a last move, so the final point and keys count even if no drag event reported them.
    const Rect r = move(c, p, modifiers);
    const int t = click_threshold(zoom);
    // Without a selection at the press, adding makes a new one and there is
    // nothing to subtract from: the deactivated mask must not come back.
    const int16_t mode = mHadSelection ? mMode : mMode == kAdd ? int16_t(kNew) : mMode;
    // Exceeding the threshold in one direction is enough. Subtracting from nothing skips the
    // makers and continues as a click.
    if ((window_width > t || window_height > t) && !(mode == kSubtract && !mHadSelection)) {
        c->selection_rect = mOldSelectionRect;
        if (oval)
            OvalSelections::get().make_oval(c, r, mode, antialias);
        else
            make_rect_selection(c, r, mode, true);
        return;
    }
    // A click: deselects, with undo when there was a selection.
    c->selection_rect = mOldSelectionRect;
    if (!is_selection(c)) return;
    // If the undo cannot be opened, the click still deselects, only without undo.
    if (mHadSelection && open_selection_undo(c, 30)) {
        deselect_step(c);
        Picture::done_with_undo();
    } else {
        deselect_step(c);
    }
}

} // namespace Zantiq::Orvella::Selection
