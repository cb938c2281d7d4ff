// The points of an ellipse inscribed in a picture rectangle, for drawing the
// outline of an oval selection while it is dragged.
#pragma once

#include <cstdint>
#include <vector>

#include "masks/frisket.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Orvella::Masks {

// The form of each point written by generate_oval_points.
enum OvalSpace : short {
    kOvalPicturePixels = 1, // Point (v, h), whole picture pixels, rounded
    kOvalWindowPoints = 3,  // Point in window coordinates
    kOvalWindowFloats = 4,  // two floats (x, y): the window point
};

// `count` points (16.16 picture coordinates) of the ellipse half a window
// pixel (`one_pixel`, 16.16 picture units) inside `r`, starting at the
// rightmost point and running clockwise on the screen. Empty for a count
// below 1.
std::vector<frisket_point> oval_points(const Rect& r, int count, int32_t one_pixel);

// Writes `count` points of the chosen form to `out`, which holds that many;
// answers how many were written (none for a count below 1, an unknown form
// or without an edit area).
int generate_oval_points(const Zantiq::Orvella::Document::EditArea* area, const Rect& r, int count, short space,
                         void* out);

} // namespace Zantiq::Orvella::Masks
