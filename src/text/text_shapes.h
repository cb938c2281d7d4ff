// Text turned into document shapes: a float outline tree becomes a vector
// shape layer object with its sub-shapes, every point mapped through the
// placed text's full transform into 16.16 picture coordinates.
#pragma once

#include "picture/picture_forward.h"
#include "shapekernel/shapekernel_forward.h"

namespace Zantiq::Orvella::Text {

// A new shape (kind "from text") holding the outline and its nested
// contours as sub-shapes, oriented and measured; null when memory runs out.
// A contour that cannot be converted is left out.
Picture::shape* ConvertToShape(const ShapeKernel::DTShape& outline, Picture::canvas* c,
                      const ShapeKernel::DTFullTransform& full);

} // namespace Zantiq::Orvella::Text
