// Rectangular and oval selections: the programmatic makers, the drag of the
// two selection tools (anchor, square and centred constraints, clamping, click
// or drag), and the rectangle constraint the crop and shape tools use.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"
#include "selection/selection_state.h"

namespace Zantiq::Orvella::Selection {

// The combination a shape drawn by hand is made in: adding to a canvas
// without a selection makes a new one and subtracting from it does nothing
// (-1). The makers themselves combine with the mask as it stands, also when
// it is deactivated (a played "sel_none" before an added rectangle).
int16_t combination_with_selection(const Picture::canvas* c, int16_t mode);

// A new, added or subtracted rectangular selection with undo (`save_undo`)
// and the `rectangle_selection` token; false, nothing changed, for an empty
// rectangle or a rectangle outside the canvas. Mode 0 makes `selection_rect`
// the rectangle and marks the selection rectangular.
bool make_rect_selection(Picture::canvas* c, const Rect& r, int16_t mode, bool save_undo);
bool make_new_rect_selection(Picture::canvas* c, const Rect& r, bool save_undo);
// An oval selection over the rectangle in a combination mode, with undo when
// asked; antialiased edges when `antialias`.
bool make_oval_selection(Picture::canvas* c, const Rect& r, int16_t mode, bool antialias, bool save_undo);
// A new oval selection without undo or token.
bool make_new_oval_selection(Picture::canvas* c, const Rect& r);

// How the oval tool's drag becomes a selection. Headless the oval is drawn
// into the mask (`make_oval_selection` with undo); the path selections
// register the outline form that records a script line.
class IOvalSelections {
public:
    virtual ~IOvalSelections() = default;
    virtual bool make_oval(Picture::canvas* c, const Rect& r, int16_t mode, bool antialias) {
        return make_oval_selection(c, r, mode, antialias, true);
    }
};
using OvalSelections = Registered<IOvalSelections>;

// A layer's coverage (255 minus its pixels' transparency) as the selection,
// new, added, subtracted or intersected (mode 3) with the one there, with
// undo when asked; false, nothing changed, without a canvas or layer or for
// another mode.
bool select_layer_transparency(Picture::canvas* c, Picture::picture* l, int16_t mode, bool save_undo);

// Builds a rectangle from anchor `a` to point `p` whose width to height ratio
// is `ratio`, limited by `bounds` with the slack `slack`; mirrored through the
// anchor when `centred`.
void constrain_rect(Point a, Point p, Rect* out, const Rect& bounds, short slack, double ratio,
                    bool centred);
// Picture pixels covered by one window pixel at a 16.16 zoom (at least 1).
int screen_pixel_picture_width(int32_t zoom);
// Clamps a point so that a square of `size` pixels stays inside the canvas.
void scissor(const Picture::canvas* c, Point* p, short size);

// Modifier bits of a mouse event.
enum : uint16_t { kShiftKey = 0x0200, kOptionKey = 0x0800, kModifierMask = 0x1b00 };

// One drag of the rectangle or oval tool: mouse down, drags and up, with the
// modifier history that turns the square (shift) and centred (option)
// constraints on when a key is pressed during the drag.
class SelectionDrag {
public:
    // Mouse down at a picture point: the anchor, and the combination mode
    // (shift alone gives add, option alone subtract, else `mode`).
    void down(const Picture::canvas* c, Point p, uint16_t modifiers, int16_t mode);
    // A drag or the up event at a picture point; returns the rectangle.
    Rect move(const Picture::canvas* c, Point p, uint16_t modifiers);
    // Mouse up at zoom `zoom` (16.16) with the window size of the rectangle:
    // a drag makes the selection (rectangle or oval; added to nothing it is
    // new, subtracted from nothing there is none), a click deselects with
    // undo when there was a selection.
    void up(Picture::canvas* c, Point p, uint16_t modifiers, int32_t zoom, bool oval, short window_width,
            short window_height, bool antialias);

    Rect rect() const { return mRect; }
    int16_t mode() const { return mMode; }
    bool square() const { return mShiftAfter; }
    bool centred() const { return mOptionAfter; }

private:
    Point mAnchor{0, 0};
    Rect mRect{0, 0, 0, 0};
    Rect mOldSelectionRect{0, 0, 0, 0};
    int16_t mMode = kNew;
    bool mHadSelection = false;
    bool mShiftUp = false, mShiftAfter = false;
    bool mOptionUp = false, mOptionAfter = false;
};

// The window-pixel size above which a mouse-up counts as a drag.
int click_threshold(int32_t zoom);

} // namespace Zantiq::Orvella::Selection
