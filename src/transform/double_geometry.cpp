// Plane geometry in double precision: lines through two points, their
// crossing and the bounding box of a frame's four corners.
#include "transform/double_geometry.h"

#include <climits>
#include <cmath>

namespace Zantiq::Orvella::Transform {

// Solves both a*x + b*y + c = 0 equations by Cramer's rule. On false, for parallel or degenerate
// lines, this point keeps its old coordinates.
bool CDoublePoint::LinesIntersect(const CDoubleLine& l1, const CDoubleLine& l2) {
    const double det = l1.a * l2.b - l1.b * l2.a;
    if (std::fabs(det) < kDoubleTolerance) return false;
    x = (l1.b * l2.c - l2.b * l1.c) / det;
    y = (l2.a * l1.c - l1.a * l2.c) / det;
    return true;
}

// True means failure: the points coincide within the tolerance in both axes. Points (0,0) and
// (2,0) give a = 0, b = -2, c = 0, the line y = 0.
bool CDoubleLine::GetThruFloatPoints(const CDoublePoint& p1, const CDoublePoint& p2) {
    a = p2.y - p1.y;
    b = p1.x - p2.x;
    c = p2.x * p1.y - p1.x * p2.y;
    invalid = std::fabs(a) < kDoubleTolerance && std::fabs(b) < kDoubleTolerance;
    return invalid;
}

bool CDoubleLine::FixInvalid(const CDoubleLine& other, const CDoublePoint& p) {
    if (!invalid || other.invalid) return false;
    a = other.a;
    b = other.b;
    // Choosing c this way puts p on the line, which runs parallel to `other`.
    c = -(a * p.x + b * p.y);
    invalid = false;
    return true;
}

CDoubleLine LineThroughPoints(const CDoublePoint& p1, const CDoublePoint& p2) {
    CDoubleLine line;
    // The result is dropped here, so coincident points show only in line.invalid.
    line.GetThruFloatPoints(p1, p2);
    return line;
}

int TruncatedCoordinate(double v) {
    // The negated test also catches NaN, which becomes 0; casting NaN or an out-of-range double to
    // int is undefined.
    if (!(v > double(INT_MIN))) return v != v ? 0 : INT_MIN;
    if (!(v < double(INT_MAX))) return INT_MAX;
    return int(v);
}

void GetBoundingBoxOf4FloatPoints(int& maxY, int& minY, int& minX, int& maxX, const CDoublePoint points[4]) {
    minX = maxX = TruncatedCoordinate(points[0].x);
    minY = maxY = TruncatedCoordinate(points[0].y);
    for (int i = 1; i < 4; ++i) {
        const int x = TruncatedCoordinate(points[i].x), y = TruncatedCoordinate(points[i].y);
        if (x < minX) minX = x;
        else if (x > maxX) maxX = x;
        if (y < minY) minY = y;
        else if (y > maxY) maxY = y;
    }
}

} // namespace Zantiq::Orvella::Transform
