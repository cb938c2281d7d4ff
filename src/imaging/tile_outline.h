// Mosaic tile outlines: closed polygons in 16.16 picture pixels with their
// bounds, orientation, area, point test, copy, move and scale, the widening
// and insetting by a distance (with the loops an offset makes trimmed off),
// and the subtraction of one outline from another.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Imaging {

struct TilePoint {
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const TilePoint&) const = default;
};

// An outline's storage holds at most this many points (a 16-bit byte count).
inline constexpr int kTileOutlineMaxPoints = 4089;
// Coordinates beyond this magnitude (16384 pixels) are refused, so that the
// difference of two coordinates always fits 32 bits.
inline constexpr int32_t kTileCoordinateLimit = 0x3FFFFFFF;

// `points` holds count + 1 entries; the last repeats point 0. The bounds are
// kept only where an operation says so (tile_boundary_bounds recomputes them).
struct TileOutline {
    int16_t count = 0;
    int32_t left = 0x7FFFFFFF;
    int32_t top = 0x7FFFFFFF;
    int32_t right = -0x7FFFFFFF;
    int32_t bottom = -0x7FFFFFFF;
    std::vector<TilePoint> points;
};
using TileOutlinePtr = std::unique_ptr<TileOutline>;
using TileOutlineList = std::vector<TileOutlinePtr>;

// Where outlines are allocated. An allocation is refused (null) for a count
// outside 0 .. kTileOutlineMaxPoints, when memory runs out, or once a limit
// set with refuse_after is reached (how low-memory runs are reproduced).
class TileOutlinePool {
public:
    // Zero-filled storage for count points plus the closing copy.
    TileOutlinePtr allocate(int count);
    // Allows `allocations` more allocations, then refuses; negative: no limit.
    void refuse_after(int allocations) { fRemaining = allocations; }

private:
    int fRemaining = -1;
};

// True when the outline can be worked on: a count in range, count + 1 points,
// every coordinate within kTileCoordinateLimit.
bool tile_outline_usable(const TileOutline& outline);

// Every operation below refuses an outline that is not usable: those that
// return a flag return false, those that return an outline return null.

// Recomputes the bounds from points 0 .. n-1 (point 0 alone for count 0).
bool tile_boundary_bounds(TileOutline& outline);
// Twice the signed enclosed area in square pixels (negative: clockwise on
// the screen); 0 for an outline that is not usable.
double tile_boundary_orientation_sum(const TileOutline& outline);
// 1 when the orientation sum is >= 0, else 0.
int tile_boundary_direction(const TileOutline& outline);
// Twice the enclosed area as a 16.16 magnitude, saturated at 0x7FFF0000.
int32_t tile_boundary_area(const TileOutline& outline);
// Reverses the outline when its direction differs from `direction` (0 or 1).
bool orient_tile_boundary(TileOutline& outline, int direction);
// Reverses the point order; point 0 stays first.
bool reverse_tile_boundary(TileOutline& outline);
// Whether the 16.16 point lies inside (the crossing rule of the mosaic).
bool pt_in_tile_boundary(TilePoint point, const TileOutline& outline);
TileOutlinePtr copy_tile_boundary(TileOutlinePool& pool, const TileOutline& outline);
// Moves the points and bounds; false (nothing changed) when a coordinate
// would leave the usable range.
bool translate_tile_boundary(TileOutline& outline, int32_t dx, int32_t dy);
// Scales by 16.16 factors, truncating toward zero; false (nothing changed)
// when a coordinate would leave the usable range.
bool scale_tile_boundary(TileOutline& outline, int32_t sx, int32_t sy);
// A new outline offset by `distance` (16.16 pixels) to the left of each
// edge (outward for a direction-0 outline), sharp corners squared off and
// loops trimmed. The argument loses its edges shorter than 1/256 pixel.
TileOutlinePtr widen_tile_boundary(TileOutlinePool& pool, TileOutline& outline, int32_t distance);
// The same to the right of each edge (inward for direction 0); null also
// when the distance is too large for the outline.
TileOutlinePtr inset_tile_boundary(TileOutlinePool& pool, TileOutline& outline, int32_t distance);
// Cuts the loops out of an outline that crosses itself, keeping at each
// crossing the piece that matches the reference bounds (left, top, right,
// bottom). Takes the outline; null when a piece cannot be allocated.
TileOutlinePtr trim_self_intersections(TileOutlinePool& pool, TileOutlinePtr outline, const int32_t reference[4]);

// Fills `pieces` with the parts of `a` outside `b`, each in direction 0 with
// fresh bounds. `crossed` tells whether the boundaries crossed. False on
// failure (an alert is raised when memory runs out); pieces finished before
// stay in the list. The callers keep both outlines' bounds current; `b` is
// reversed during the work and given back in the order it came in.
bool tile_subtract(TileOutlinePool& pool, const TileOutline& a, TileOutline& b, TileOutlineList& pieces,
                   bool& crossed);

} // namespace Zantiq::Orvella::Imaging
