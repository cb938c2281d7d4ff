// Shapes as path selections and image layers: the path selection of a
// shape's fill that keeps the shape's Bezier path (so it stays exact), or of
// its stroke outline; and the image layer that takes a shape's place carrying
// the shape's layer mask and the path selections of its parts.
#pragma once

class shape;
struct frisket;

namespace masks {

// A new path selection of the shape's fill (stroke false) or of its stroke
// outline (stroke true); null when there is no shape, no path or no memory.
// The fill's selection holds the shape's control points as its Bezier path
// (an open path closes along its last record's wings) with the polygon
// rebuilt from it, the fill rule, the name and the shape kind, and one
// sub-path per compound member turned against the outer path. The caller
// owns it.
frisket* shape_path_selection(shape* s, bool stroke);

// Registers, in front of the shapes' own side of the vector layers, the
// conversion that also gives the new image layer the shape's layer mask and
// the path selections of the shape's fill and stroke (moved into the layer's
// own coordinates).
void install_shape_to_layer();

} // namespace masks
