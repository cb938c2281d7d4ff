// The shape pointer's gestures as the shape tools drive them: a press on an
// unselected anchor or a shown wing drags it (a smooth anchor's other wing
// follows; control toggles the corner, shift mirrors), a press on a selected
// anchor selects (shift toggles) and drags the selected points, a press on a
// segment reshapes or moves it, a press on a shape picks it whole, and a
// press on empty canvas starts a marquee; the object tool picks and drags
// whole shapes. Each drag is one undo step and one script line, and each
// gesture draws its overlay. Registered with the tools as their
// IShapeGestures at start-up.
#pragma once

namespace shapes {

void install_shape_gestures();

} // namespace shapes
