// The shape pointer's gestures as the shape tools drive them: a press on an
// anchor selects it (shift toggles) and a drag moves the selected points, a
// press on a segment drags the curve, a press on empty canvas starts a
// marquee that selects the anchors inside it. Registered with the tools as
// their IShapeGestures at start-up.
#pragma once

namespace shapes {

void install_shape_gestures();

} // namespace shapes
