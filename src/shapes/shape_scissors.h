// Cutting a path at a point: an open path splits into two open paths that
// share the cut anchor; a closed path opens there (a closed shape cut on its
// own path lets its compound members go as separate, unfilled layers; a cut
// member leaves its shape as an open path). One undo step, the script line
// "scissors_click x %8.5f y %8.5f".
#pragma once

#include <cstdint>

#include "shapes/point_selection.h"

struct session_channel;
struct token_header;

namespace Zantiq::Orvella::Shapes {

// The cut being made between the pointer going down and up.
struct scissors_state {
    Picture::canvas* target = nullptr;
    Picture::shape* layer = nullptr;   // the top-level shape of the hit
    Picture::shape* subpath = nullptr; // the shape itself or one of its members
    Utility::CFixedPoint2 point;       // the click, 16.16
    int16_t index = -1;       // the anchor the cut is made at
};
scissors_state& scissors();

// Prepares a cut at the point: an anchor within the hot spot, else the path
// within two window pixels (a segment is split with a new anchor there).
// False, nothing changed, when nothing is hit or the point is an end of an
// open path; true with the undo step (200) open.
bool scissors_down(EditArea* area, const Utility::CFixedPoint2& point);
// Makes the prepared cut, closes the undo step and records the click. False
// when no cut was prepared or the new path could not be made (the path is
// left whole then).
bool scissors_up();
// A click of the scissors: down, then up when a cut was prepared.
bool scissors_click(EditArea* area, const Utility::CFixedPoint2& point);

bool proc_scissors_click(short request, session_channel* channel, token_header* header, char** text, bool);
// Attaches the script line.
void install_shape_scissors();

} // namespace Zantiq::Orvella::Shapes
