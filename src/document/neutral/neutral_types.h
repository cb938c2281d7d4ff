// The portable drawing layer's geometry: points, sizes, rectangles and cubic
// segments in single-precision pixels (y grows downward), their exact
// conversions to and from the 16-bit classic and 32-bit integer geometry,
// and the rectangle arithmetic the display cache and the tools share.
// Every conversion to integers truncates toward zero.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/ui/ui_geometry.h"

namespace Zantiq::Orvella::Document {
class EditArea;
}

namespace Zantiq::Neutral {

using Orvella::Document::EditArea;

// Two coordinates closer than this compare equal.
inline constexpr float kTolerance = 0.0001f;

struct CNPoint {
    float x, y;

    CNPoint() = default; // fields left unset, as for the platform's own points
    constexpr CNPoint(float px, float py) : x(px), y(py) {}
    CNPoint(const Orvella::Platform::Point& p) : x(float(p.x)), y(float(p.y)) {}
    CNPoint(const ::Point& p) : x(float(p.h)), y(float(p.v)) {}
    CNPoint& operator=(const Orvella::Platform::Point& p) { return *this = CNPoint(p); }
    CNPoint& operator=(const ::Point& p) { return *this = CNPoint(p); }
    operator Orvella::Platform::Point() const;
    operator ::Point() const;

    bool operator==(const CNPoint& o) const;
    bool operator!=(const CNPoint& o) const { return !(*this == o); }

    static const CNPoint ZeroPoint;
};

struct CNRect;

struct CNSize {
    float width, height;

    CNSize() = default;
    constexpr CNSize(float w, float h) : width(w), height(h) {}
    CNSize(const Orvella::Platform::Size& s) : width(float(s.width)), height(float(s.height)) {}
    CNSize& operator=(const Orvella::Platform::Size& s) { return *this = CNSize(s); }
    operator Orvella::Platform::Size() const;

    bool operator==(const CNSize& o) const;
    bool operator!=(const CNSize& o) const { return !(*this == o); }

    // Between top-down and bottom-up rows of a surface of this size.
    CNPoint flip(const CNPoint& p) const { return CNPoint(p.x, height - p.y - 1); }
    CNRect flip(const CNRect& r) const;

    static const CNSize ZeroSize;
};

struct CNRect {
    float x, y, width, height;

    CNRect() = default;
    constexpr CNRect(float px, float py, float w, float h) : x(px), y(py), width(w), height(h) {}
    constexpr CNRect(const CNPoint& origin, const CNSize& size)
        : x(origin.x), y(origin.y), width(size.width), height(size.height) {}
    // Centred: `p` becomes the centre pixel of the rectangle.
    CNRect(const CNPoint& p, const CNSize& size, bool centred);
    CNRect(const Orvella::Platform::Rect& r)
        : x(float(r.x)), y(float(r.y)), width(float(r.width)), height(float(r.height)) {}
    CNRect(const ::Rect& r);
    CNRect& operator=(const Orvella::Platform::Rect& r) { return *this = CNRect(r); }
    CNRect& operator=(const ::Rect& r) { return *this = CNRect(r); }
    operator Orvella::Platform::Rect() const;
    // The far edges come from the float sums, each truncated by itself.
    operator ::Rect() const;

    // Touching edges count as intersecting.
    bool IntersectsWith(const CNRect& other) const;
    CNRect expand(float dx, float dy) const;
    // Grown to cover itself moved by (dx, dy).
    CNRect unionDelta(float dx, float dy) const;
    // A rectangle with a zero extent adds nothing.
    CNRect unionRect(const CNRect& other) const;
    // Inclusive pixel bounds of this rectangle (when not empty) and the points.
    CNRect unionRectPointList(const CNPoint* points, int count) const;
    // The intersection; never a negative extent.
    CNRect clipRect(const CNRect& other) const;
    // Inclusive: a negative extent becomes a positive one.
    CNRect Normalize() const;
    // The strip uncovered when the content moves by dx (dy).
    CNRect MakeHScrollDirtyRect(float dx) const;
    CNRect MakeVScrollDirtyRect(float dy) const;
    // The parts of this rectangle outside `other`, at most four, written to
    // out: top and bottom bands at full width, then left and right bands.
    int GenerateEdgeRects(const CNRect& other, CNRect out[4]) const;

    static const CNRect ZeroRect;
};

struct CNCurve {
    CNPoint start, control1, control2, end;

    CNCurve() = default;
    constexpr CNCurve(CNPoint s, CNPoint c1, CNPoint c2, CNPoint e)
        : start(s), control1(c1), control2(c2), end(e) {}
    bool operator==(const CNCurve& o) const;
    bool operator!=(const CNCurve& o) const { return !(*this == o); }

    static const CNCurve ZeroCurve;
};

// Confine the pointer to the window during a drag; nothing to do here.
inline void LockMouseToWindow(EditArea&) {}
inline void ReleaseMouse(EditArea&) {}

} // namespace Zantiq::Neutral
