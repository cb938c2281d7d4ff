// The adaptive flattener of document shape segments, which turns one cubic
// Bezier segment in 16.16 into a polyline with the curve parameter of each
// point. Subdivision stops where a piece's midpoint lies within the tolerance
// of its chord, or at the ninth level, so a segment yields 2 to 513 points.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Shapes {

// A flattened point: x and y in 16.16 and the curve parameter t in 16.16
// (0 at the start of its segment, 0x10000 at its end).
struct path_point {
    int32_t x = 0, y = 0, t = 0;
};

constexpr int kBezStackDepth = 9;
constexpr int kBezPointsMost = 513;

// One segment's control points: P0 (the start), P1, P2 (the handles), P3
// (the end), each x then y in 16.16.
struct bez_segment {
    int32_t x[4] = {}, y[4] = {};
};

// Flattens a segment into `out` (room for kBezPointsMost points) and answers
// the number of points written. A segment whose handles lie on its end points
// gives just its two ends.
int bezeval_t(const bez_segment& segment, int32_t tolerance, path_point* out);

// A flattened point without its curve parameter: x and y in 16.16.
struct path_xy {
    int32_t x = 0, y = 0;
};
// The same points as bezeval_t without their parameters, for callers that
// keep plain outlines (room for kBezPointsMost points).
int bezeval(const bez_segment& segment, int32_t tolerance, path_xy* out);

} // namespace Zantiq::Orvella::Shapes
