// The shapes a tessellation gives: its Delaunay triangles, or one cell per
// site through the centroids or circumcentres of the faces around it, as tile
// outlines and as the overlay's line segments.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/esoterica/tess_subdivision.h"
#include "imaging/tile_outline.h"

namespace Zantiq::Orvella::Effects::Tessellation {

// The panel's tile kinds.
inline constexpr short kTessCentroidCells = 0;
inline constexpr short kTessVoronoiCells = 1;
inline constexpr short kTessTriangles = 2;

// One tile before it is laid: its corners in order and the point its colour
// is taken at (a triangle's centroid, a cell's site).
struct TessShape {
    std::vector<TessPoint> corners;
    TessPoint colour_point;
};

// The shapes of the subdivision in the order of its quad-edges: every
// counter-clockwise face for kTessTriangles; for the cell kinds one cell per
// site whose surrounding faces are all counter-clockwise (never the corners
// of the enclosing triangle). Uses the visited flags.
std::vector<TessShape> tess_shapes(TessSubdivision& subdivision, short kind);

// A line of the overlay in picture pixels.
struct TessSegment {
    TessPoint from;
    TessPoint to;
};

// What the overlay draws for a tile kind: for kTessTriangles every edge in
// queue order (the enclosing triangle's too); for the cell kinds each site's
// walk of face points, ended at the first face that is not counter-clockwise
// and closed when it comes round. Uses the visited flags.
std::vector<TessSegment> tess_overlay_segments(TessSubdivision& subdivision, short kind);

// A picture coordinate as 16.16: int(v·65536 + 0.5), truncated toward zero.
int32_t tess_fixed(double v);

// The closed 16.16 outline of a shape's corners (the first repeated last);
// null when the pool refuses or a corner is outside the usable range.
Imaging::TileOutlinePtr tess_shape_outline(Imaging::TileOutlinePool& pool, const TessShape& shape);

// Whether 16.16 bounds (left, top, right, bottom) meet a canvas of width by
// height pixels, as tile making tests it.
bool tess_bounds_meet_canvas(const Imaging::TileOutline& outline, int width, int height);

// The outlines of a tile made from a shape: the shape inset by half the
// grout width, and its grout outline widened from it by the grout width,
// both in direction 1 with their bounds.
struct TessTileGeometry {
    Imaging::TileOutlinePtr outline;
    Imaging::TileOutlinePtr grout_outline;
};

enum class TessTileOutcome {
    kKept,
    // The shape's box misses the canvas, a corner lies beyond the usable
    // range, or nothing is left after the inset: no error.
    kDropped,
    // An outline could not be had.
    kNoMemory,
};

// Makes the outlines of the tile a shape gives on a canvas of width by height
// pixels, with a 16.16 grout width.
TessTileOutcome tess_tile_geometry(Imaging::TileOutlinePool& pool, const TessShape& shape,
                                   int32_t grout_width, int width, int height,
                                   TessTileGeometry& out);

} // namespace Zantiq::Orvella::Effects::Tessellation
