// The Bezier side of path selections: the polygon rebuilt from a record's
// control points, the flattened steps, the bounds of anchors and wings, the
// even-odd point test; and the fitting of a record's polygon into a closed
// Bezier path (corners, straight edges, tangents, knots, one cubic per
// stretch split until it fits).
#pragma once

#include <cstdint>
#include <functional>

#include "masks/frisket.h"

namespace Zantiq::Orvella::Masks {

// Flattening tolerance of the Bezier path, 16.16 (a quarter pixel).
constexpr int32_t kFrisketBezierTolerance = 0x4000;
// Flag word of a fitted segment record (a cubic segment follows).
constexpr int32_t kFrisketSegment = 0x10000;

// Rebuilds the polygon of the record (not of a group) from its control
// points, then of every sub-path. The polygon stays as it was when there are
// no control points or no room; true when the record's own polygon was
// rebuilt.
bool bezier_to_frisket(frisket* f);

// Calls step(p, q, index) for every step of the flattened Bezier path, p and
// q consecutive 16.16 points, index the step within its segment.
using bezier_step = std::function<void(const int32_t* p, const int32_t* q, int index)>;
void bezier_segments(const frisket* f, const bezier_step& step);

// Whether the 16.16 point lies inside the closed Bezier path (even-odd,
// whatever the winding bit) and in none of its sub-paths; for a group,
// inside any member.
bool point_inside_bezier(const frisket* f, const int32_t* point);

// The bounds (xmin, ymin, xmax, ymax, 16.16) of every anchor and wing; false
// (bounds untouched) without control points.
bool bezier_frisket_bounds(const frisket* f, int32_t* bounds);

// Set when a polygon could not be fitted for lack of memory; the commands
// that fit clear it before a batch and report it after.
bool& fbez_data_loss();

// Fits a closed Bezier path to the record's polygon (cleaned of duplicate
// and collinear points first) and, unless strict, to every sub-path's.
// `strict` is the corner test of the widening: fewer edges stay straight.
// The new path replaces the record's control points; the polygon is marked
// to be rebuilt from it.
void frisket_to_bezier(frisket* f, bool strict);

// Registers these with the path-selection code (IFrisketBezier).
void install_frisket_curves();

} // namespace Zantiq::Orvella::Masks
