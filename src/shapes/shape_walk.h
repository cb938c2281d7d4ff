// The one walk over a document shape's path: a table of procedures called on
// the shape, its control points or flattened outline and its sub-shapes in a
// fixed order, with stopping and fill-rule combination. Bounds, hit tests,
// moves and orientation are all built on it (shape_paths.h).
#pragma once

#include <cstdint>

#include "picture/picture.h"
#include "picture/picture_forward.h"
#include "shapes/shape_flatten.h"
#include "utility/fixed_vector.h"

namespace Zantiq::Orvella::Shapes {

// Bits of a control point's flags: the kind of the segment that starts at the
// point (0 none, 1 cubic to the next point), a corner whose wings are
// independent, and the marker of a record that ends the contour early.
constexpr uint32_t kPointSegmentMask = 0x000F0000;
constexpr uint32_t kPointSegmentCubic = 0x00010000;
constexpr uint32_t kPointCorner = 0x00100000;
constexpr uint32_t kPointEndMarker = 0x02000000;

// Bits of a document shape's flags word.
constexpr uint32_t kShapePathOpen = 0x01;
constexpr uint32_t kShapePathStroked = 0x04;
constexpr uint32_t kShapePathEvenOdd = 0x08;
constexpr uint32_t kShapePointsLocked = 0x20;
constexpr uint32_t kShapeNotNear = 0x40; // left out of the proximity test unless forced

// One record of a shape's point array: the point, the first handle of the
// segment that leaves it and the second handle of that segment (the incoming
// wing of the next point), then three words of editing data.
struct control_point {
    uint32_t flags;
    Utility::CFixedPoint2 point;
    Utility::CFixedPoint2 wing;   // outgoing wing
    Utility::CFixedPoint2 handle; // second handle of the segment to the next point
    int32_t edit[3];

    uint32_t SegmentKind() const { return (flags & kPointSegmentMask) >> 16; }
};
static_assert(sizeof(control_point) == Picture::shape::kControlPointBytes, "a record is 40 bytes");

// Walk flags.
constexpr uint16_t kWalkStop = 0x01;          // a non-zero procedure result ends the walk
constexpr uint16_t kWalkInverted = 0x02;      // 1 for a complete walk, 0 for a stopped one
constexpr uint16_t kWalkVertices = 0x04;      // `vertex` on each control point
constexpr uint16_t kWalkFlatten = 0x08;       // `fp` and `np` on the flattened outline
constexpr uint16_t kWalkPictureSpace = 0x10;  // clear: points go to window space first
constexpr uint16_t kWalkShallow = 0x20;       // sub-shapes are not walked
constexpr uint16_t kWalkCloseOpen = 0x40;     // an open contour ends with its closing record

// A procedure table. Every procedure gets the table's context first; an empty
// slot is skipped. `vertex` receives pointers into the point array (the
// incoming wing is null for the first point of an open path) and may move
// them in place.
struct shape_procs {
    uint16_t flags = 0;
    void (*start)(void* context, Picture::shape* s, shape_procs* table) = nullptr;
    void (*up)(void* context, Picture::shape* sub, Picture::shape* parent) = nullptr;
    void (*first)(void* context, Picture::shape* s, control_point* record) = nullptr;
    int16_t (*last)(void* context, Picture::shape* s) = nullptr;
    int16_t (*vertex)(void* context, control_point* record, Utility::CFixedPoint2* incoming, Utility::CFixedPoint2* point,
                      Utility::CFixedPoint2* outgoing) = nullptr;
    int16_t (*fp)(void* context, const path_point& p, control_point* record) = nullptr;
    int16_t (*np)(void* context, const path_point& p, control_point* record) = nullptr;
    void (*end)(void* context, Picture::shape* s) = nullptr;
    int32_t tolerance = 0x10000; // 16.16
    Picture::canvas* view = nullptr;      // converts to window space when set
    void* context = nullptr;
};

// Where the last stopped walk on this thread stopped: the shape, the index of
// the control point whose segment gave the stopping point (0 for the first
// point, -1 when `vertex` or `last` stopped it or nothing did) and that
// point's curve parameter. Reset by every contour walk.
struct walk_stop {
    Picture::shape* where = nullptr;
    int16_t index = -1;
    int32_t t = 0;
};
const walk_stop& last_walk_stop();

// Clears the procedures and the context, sets the flags, a tolerance of 1.0
// and the current document's canvas.
void std_shape_procs(shape_procs* table, uint16_t flags);

// Walks the shape and its sub-shapes. Without kWalkInverted: 0 for a complete
// walk, 1 for a stopped one; with it the other way round.
int16_t process_shape(Picture::shape* s, shape_procs* table);
// The same, but the contours' results are combined by the shape's fill rule
// (the point-in-shape test).
int16_t process_shape_select(Picture::shape* s, shape_procs* table);

// Sets the locked flag and answers true when it was clear; false (and no
// change) when the shape was locked already. Unlock clears it only when
// given true, so nested locking leaves the flag as it found it.
bool lock_shape(Picture::shape* s);
void unlock_shape(Picture::shape* s, bool locked);

// The shape's point records, or null when it has none or its point array is
// smaller than point_count + 1 records; `count` gets the usable point count.
control_point* shape_points(Picture::shape* s, int& count);

// A 16.16 coordinate computed in 64 bits, held to the plane's 32 bits: a
// stroke's offsets and tips beyond the plane stay at its edge rather than
// wrap round to the other side.
inline int32_t clamp_to_plane(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : int32_t(v);
}

// The box of a segment's four Bezier points (an outer bound of the curve).
// Bounds are minimum x, minimum y, maximum x, maximum y in 16.16.
struct fixed_bounds {
    int32_t min_x = 0x7FFFFFFF, min_y = 0x7FFFFFFF, max_x = -0x7FFFFFFF, max_y = -0x7FFFFFFF;

    bool Empty() const { return min_x > max_x || min_y > max_y; }
    void Add(const Utility::CFixedPoint2& p);
    void Add(const fixed_bounds& b);
};
void bezier_bounds(const control_point& from, const control_point& to, fixed_bounds* out);

} // namespace Zantiq::Orvella::Shapes
