// Shapes as path selections and image layers: the path selection of a
// shape's fill that keeps the shape's Bezier path (so it stays exact), or of
// its stroke outline; a shape made part of its canvas's selection; and the
// image layer that takes a shape's place carrying the shape's layer mask and
// the path selections of its parts.
#pragma once

#include "picture/picture_forward.h"

struct frisket;

namespace Zantiq::Orvella::Masks {

// A new path selection of the shape's fill (stroke false) or of its stroke
// outline (stroke true); null when there is no shape, no path or no memory.
// The fill's selection holds the shape's control points as its Bezier path
// (an open path closes along its last record's wings) with the polygon
// rebuilt from it, the fill rule, the name and the shape kind, and one
// sub-path per compound member turned against the outer path. The caller
// owns it.
frisket* shape_path_selection(Picture::shape* s, bool stroke);

// How shape_to_selection combines the shape with the canvas's selection.
enum shape_selection_mode : short { kShapeReplaces = 0, kShapeAdds = 1, kShapeSubtracts = 2 };

// Turns the shape's fill into a path selection of the canvas (selected, and
// subtractive in kShapeSubtracts; kShapeReplaces clears the selection first)
// and takes the shape out of the document: into the open undo step as a
// deleted layer with `keep_for_undo`, else disposed of. With `record` the new
// path selection is recorded as an "incremental_frisket_selection" line.
// False, nothing changed, when the path selection cannot be made.
bool shape_to_selection(Picture::canvas* c, Picture::shape* s, shape_selection_mode mode, bool keep_for_undo, bool record);

// Registers, in front of the shapes' own side of the vector layers, the
// conversion that also gives the new image layer the shape's layer mask and
// the path selections of the shape's fill and stroke (moved into the layer's
// own coordinates).
void install_shape_to_layer();

} // namespace Zantiq::Orvella::Masks
