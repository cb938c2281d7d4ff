// The stroke outline of a document shape, the polygon half the stroke width
// either side of its flattened path with caps and joins, fed to one of four
// consumers (bounds, scan-converter edges, a point test, polygons for a path
// selection), and the point-in-fill tests that pick shapes with the pointer.
#pragma once

#include <cstdint>
#include <vector>

#include "shapekernel/shapekernel_forward.h"
#include "shapes/shape_walk.h"
#include "utility/fixed_vector.h"
#include "utility/offset_affine.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::Shapes {

// Line caps (low nibble of cap_join) and joins (high nibble).
constexpr int kCapButt = 0, kCapRound = 1, kCapProjecting = 2;
constexpr int kJoinMiter = 0, kJoinRound = 1, kJoinBevel = 2;

// The bounds of the stroke outline of the shape and its sub-shapes (4-pixel
// flattening), stored as the shape's bounds record and returned. Empty when
// no sub-path has two distinct points.
fixed_bounds outline_bounds(Picture::shape* s);

// Adds the outline's edges to a started scan converter, each point mapped by
// `transform` and moved by minus the band's top-left corner (`band` in the
// transform's output pixels). Every sub-path makes closed loops of one
// orientation, so the outline fills under the non-zero rule.
void OutlineSegments(ShapeKernel::CScanConverterBase* sc, Picture::shape* s,
                     const Utility::COffsetAffine2D& transform, const Utility::CRect& band);

// Whether the 16.16 picture point lies inside the stroke outline of the
// shape's own path or of any sub-shape (every one of them is drawn).
bool pt_in_outline(const Utility::CFixedPoint2& point, Picture::shape* s);

// The outline of one sub-path as polygons: an open path gives one closed
// polygon (`outer`), a closed path two rings, the outer one and the ring
// inside it (`hole`). Points are 16.16 picture pixels; each polygon repeats
// its first point as its last.
struct outline_polygon {
    std::vector<Utility::CFixedPoint2> outer;
    std::vector<Utility::CFixedPoint2> hole;
};
// One entry for every sub-path of the shape with an outline, the shape's own
// first, then its sub-shapes in walk order (0.25-pixel flattening). Empty
// when none has an outline.
std::vector<outline_polygon> outline_polygons(Picture::shape* s);

// Whether the point lies in the shape's fill: inside its own path by its fill
// rule and not inside any sub-shape (itself inside its path and not inside
// any of its own sub-shapes). An open path counts as closed by a straight
// edge back to its first point.
bool pt_in_shape(const Utility::CFixedPoint2& point, Picture::shape* s);
// The same per-path test combined over the sub-shapes by the selection rule
// of process_shape_select.
bool pt_in_shape_select(const Utility::CFixedPoint2& point, Picture::shape* s);

// The crossing test both point tests count with: whether the edge from a to
// b crosses the ray from p towards +x (a horizontal edge never does; a point
// level with the edge's end of larger y counts it, one level with its end of
// smaller y does not).
bool edge_crosses_ray(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b, const Utility::CFixedPoint2& p);

} // namespace Zantiq::Orvella::Shapes
