// Document shapes as layers, with the union rectangle of the selected
// layers, shapes redrawn with their handles (groups walked, bounds
// recomputed or not) and the switch that shows or hides the marquee of
// selected shapes.
#pragma once

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Shapes {

// The union of the rectangles of the selected layers of the main canvas: a
// shape contributes its 16.16 bounds rounded outward to whole pixels, any
// other layer its rectangle. False (and an empty rectangle) when no layer is
// selected.
bool calculate_union_floater_rect(Rect* out);

// The area a shape covers on screen with its handles: its rectangle and the
// box of its points and wings, grown by the size of a drawn handle.
Rect shape_wing_area(Picture::shape* s);
// Redraws that area of the main canvas (the shape's cached rendering is
// marked dirty on the way).
void inval_shape_with_wings(Picture::shape* s);

// Per-layer procedures: a group hands itself to every member at any depth,
// a shape is redrawn with its handles (shape_inval_bounds_proc recomputes
// its bounds first), null and other kinds are ignored.
void shape_inval_proc(Picture::cruiser* item);
void shape_inval_bounds_proc(Picture::cruiser* item);

// Whether the marquee of selected shapes is shown; it starts shown.
bool display_shape_marquee();
// Flips the switch, redraws the selected layers when the main canvas has a
// current layer, and tells the program's menus and panels.
void toggle_display_shape_marquee();

// The menus and panels as the switch reaches them: the program pushes the
// new state to its update category and enables its menu category; headless
// nothing is shown.
class IShapeMarqueeViews {
public:
    virtual ~IShapeMarqueeViews() = default;
    virtual void shape_marquee_switched(bool /*shown*/) {}
};
using ShapeMarqueeViews = Registered<IShapeMarqueeViews>;

} // namespace Zantiq::Orvella::Shapes
