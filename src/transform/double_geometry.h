// Plane geometry in double precision for the transform frame, its screen
// preview and the perspective guides: a point, a line in implicit form
// a·x + b·y + c = 0 that knows when it is degenerate, and the integer bounding
// box of four points. Every test uses the tolerance kDoubleTolerance.
#pragma once

namespace Zantiq::Orvella::Transform {

inline constexpr double kDoubleTolerance = 0.00001;

struct CDoubleLine;

struct CDoublePoint {
    double x = 0;
    double y = 0; // grows downwards

    // Sets this point to where the two lines cross. False when they are
    // parallel within the tolerance; the point is then unchanged. The lines'
    // `invalid` flags are not looked at: callers test them first.
    bool LinesIntersect(const CDoubleLine& l1, const CDoubleLine& l2);
};

struct CDoubleLine {
    double a = 0;
    double b = 0;
    double c = 0;
    bool invalid = false; // the defining points coincide; a, b and c mean nothing

    // The line through p1 and p2; returns `invalid`.
    bool GetThruFloatPoints(const CDoublePoint& p1, const CDoublePoint& p2);
    // An invalid line takes the direction of a valid `other` through p.
    // True when it did; otherwise nothing changes.
    bool FixInvalid(const CDoubleLine& other, const CDoublePoint& p);
};

// The line through two points (invalid when they coincide).
CDoubleLine LineThroughPoints(const CDoublePoint& p1, const CDoublePoint& p2);

// Truncation toward zero, held inside the int range: a corner dragged or
// played far off, or not a number (which gives 0), must not overflow the
// conversion.
int TruncatedCoordinate(double v);

// The box of four points, each coordinate truncated toward zero first.
void GetBoundingBoxOf4FloatPoints(int& maxY, int& minY, int& minX, int& maxX, const CDoublePoint points[4]);

} // namespace Zantiq::Orvella::Transform
