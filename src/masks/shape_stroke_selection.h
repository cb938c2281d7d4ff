// The path selection of a shape's stroke: the stroke outline of every
// sub-path of the shape (a compound shape's members included), each ring
// with the ring inside it as its hole, grouped so that their union is the
// selection.
#pragma once

#include "masks/frisket.h"
#include "picture/picture.h"

namespace Zantiq::Orvella::Masks {

// A new group of path selections covering the stroke of the shape and of
// each of its sub-shapes; null when none has an outline or memory runs out.
// The caller owns it.
frisket* shape_stroke_to_frisket(Picture::shape* s);

} // namespace Zantiq::Orvella::Masks
