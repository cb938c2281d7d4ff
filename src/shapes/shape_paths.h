// The geometry of document shapes, each a walk over the path: bounds with
// stroke and miter tips, wing rectangle, deep copy, translation and
// transforms with undo, reversal and orientation of contours, point-in-shape
// and proximity tests.
#pragma once

#include <cstdint>

#include "shapes/shape_walk.h"

namespace Zantiq::Orvella::Shapes {

// Recomputes the shape's 16.16 bounds (flattened contour, sub-shapes, half
// the stroke width, projecting caps of open paths and miter tips), its
// whole-pixel rectangle and its origin. Shapes without points get empty
// bounds and a zero rectangle.
void shape_bounds(Picture::shape* s);
// The shape's stored bounds (minimum x, minimum y, maximum x, maximum y).
fixed_bounds stored_bounds(const Picture::shape& s);

// The bounds of every point and wing of the shape and its sub-shapes; marks
// the shape's cached rendering dirty.
fixed_bounds shape_wing_rect(Picture::shape* s);
// A shape's extent on screen: its outline bounds and, when it has any, its
// wings (the wing walk marks the cached rendering dirty as above).
fixed_bounds shape_screen_extent(Picture::shape* s);

// A deep copy with its own point arrays and sub-shapes, or null when memory
// runs out (the source is untouched). The copy shares no mask or cache.
Picture::shape* copyshape(const Picture::shape* s);
// Gives `to` the place and look of `from`: kind, canvas, group, position,
// bounds, name, note, depth and every paint attribute; its cache is marked
// stale. Flags, selection, points and parameters stay as they are.
void copy_shape_place_and_look(const Picture::shape& from, Picture::shape& to);

// Moves every point and wing and the shape's own bounds by the offset.
void translate_shape(Picture::shape* s, const Utility::CFixedVector2& offset);

// A procedure that changes one 16.16 point in place.
using point_transform = void (*)(void* context, Utility::CFixedPoint2& p);
// Applies the transform to every point and wing of a shape, or of every shape
// in a group, recording undo; bounds and group rectangles are recomputed.
void transform_shape(Picture::cruiser* item, point_transform transform, void* context);

// Reverses the direction of the shape's contour (nothing under 2 points).
void reverse_boundary(Picture::shape* s);
// Gives a closed contour the orientation (1: non-positive area, y down) and
// its sub-shapes the opposite one, recursively; open shapes are left alone.
int16_t orient_shape(Picture::shape* s, int16_t orientation);

// The Euclidean distance of two 16.16 points, rounded to 16.16.
int32_t GetDistance(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b);

// Whether the shape's outline passes closer to the picture point than
// `distance` (16.16) on screen, at the current document's zoom. Shapes that
// are not offered to the test are never near unless forced.
bool IsShapeInDistance(Picture::shape* s, const Utility::CFixedPoint2* point, int32_t distance, bool force);

// Whether the picture point lies inside the shape under its fill rule, holes
// (sub-shapes) taken into account.
bool shape_contains_point(Picture::shape* s, const Utility::CFixedPoint2& point);

// Registers the shapes the picture model moves and re-bounds (undo of a
// move or of shape attributes) as these walks.
void install_shape_paths();

} // namespace Zantiq::Orvella::Shapes
