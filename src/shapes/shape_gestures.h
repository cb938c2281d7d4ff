// The shape pointer's gestures as the shape tools drive them: a press on an
// unselected anchor or a shown wing drags it (a smooth anchor's other wing
// follows; control toggles the corner, shift mirrors), a press on a selected
// anchor selects (shift toggles) and drags the selected points, a press on a
// segment reshapes or moves it, a press on a shape picks it whole, and a
// press on empty canvas starts a marquee; the object tool picks and drags
// whole shapes; the corner-point tool's click turns an anchor or a wing
// between smooth and corner and pulls its wings. Each drag is one undo step
// and one script line, and each gesture draws its overlay. Registered with
// the tools as their IShapeGestures at start-up.
#pragma once

#include "shapes/pen_digitise.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

// The corner click played back: the anchor or shown wing under `start` (in
// `area`'s hot spots) converted as a click there dragged to `end`, with
// undo step 194 and its line recorded again. False without an edit area;
// true (nothing done) when nothing lies under `start`.
bool corner_click(EditArea* area, const Utility::CFixedPoint2& start, const Utility::CFixedPoint2& end);
// The "corner_click" line (start_x, start_y, end_x, end_y in 16.16).
bool proc_corner_click(short request, session_channel* channel, token_header* header, char** text, bool);

// Registers the gestures with the tools and attaches the corner click's line.
void install_shape_gestures();

} // namespace Zantiq::Orvella::Shapes
