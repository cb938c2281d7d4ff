/*
 * Converts points, sizes and rectangles between float pixels and integer geometry, and does the
 * rectangle arithmetic on them. Operations leave their operands alone and return new values;
 * GenerateEdgeRects also fills the caller's array. Two conventions for the far edge live side by
 * side: clipping, rectangle union and edge bands use x + width, while centring, Normalize and
 * unionRectPointList count to the last pixel, x + width - 1.
 */
#include "document/neutral/neutral_types.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Zantiq::Neutral {

namespace {

// Toward zero, keeping the low 16 bits as the classic types do.
int16_t low16(float v) { return int16_t(uint16_t(uint32_t(int32_t(v)))); }

} // namespace

const CNPoint CNPoint::ZeroPoint{0.0f, 0.0f};
const CNSize CNSize::ZeroSize{0.0f, 0.0f};
const CNRect CNRect::ZeroRect{0.0f, 0.0f, 0.0f, 0.0f};
const CNCurve CNCurve::ZeroCurve{CNPoint::ZeroPoint, CNPoint::ZeroPoint, CNPoint::ZeroPoint, CNPoint::ZeroPoint};

CNPoint::operator Orvella::Platform::Point() const { return {int32_t(x), int32_t(y)}; }
// The classic structs put the vertical coordinate first, hence y before x. Values beyond 16 bits
// wrap: 40000 becomes -25536.
CNPoint::operator ::Point() const { return ::Point{low16(y), low16(x)}; }

// Not transitive: 0 equals 0.00006 and that equals 0.00012, yet 0 and 0.00012 differ.
bool CNPoint::operator==(const CNPoint& o) const {
    return std::fabs(x - o.x) < kTolerance && std::fabs(y - o.y) < kTolerance;
}

CNSize::operator Orvella::Platform::Size() const { return {int32_t(width), int32_t(height)}; }

bool CNSize::operator==(const CNSize& o) const {
    return std::fabs(width - o.width) <= kTolerance && std::fabs(height - o.height) <= kTolerance;
}

// Mirrors the bottom edge to become the new top: on a surface 100 high, y 10 and height 20 give y
// 70.
CNRect CNSize::flip(const CNRect& r) const { return CNRect(r.x, height - (r.y + r.height), r.width, r.height); }

CNRect::CNRect(const CNPoint& p, const CNSize& size, bool centred)
    : x(p.x), y(p.y), width(size.width), height(size.height) {
    if (centred) {
        // The - 1 centres on a pixel: width 5 at 10 starts at 8 and covers 8 to 12. An even width
        // leaves a half: 4 starts at 8.5.
        x = p.x - (size.width - 1) * 0.5f;
        y = p.y - (size.height - 1) * 0.5f;
    }
}

CNRect::CNRect(const ::Rect& r)
    : x(float(r.left)), y(float(r.top)), width(float(int32_t(r.right) - int32_t(r.left))),
      height(float(int32_t(r.bottom) - int32_t(r.top))) {}

CNRect::operator Orvella::Platform::Rect() const {
    return {int32_t(x), int32_t(y), int32_t(width), int32_t(height)};
}

CNRect::operator ::Rect() const {
    // Can differ by a pixel from the platform conversion: x 0.6 and width 1.6 give edges 0 and 2
    // here, but a width of 1 there.
    return ::Rect{low16(y), low16(x), low16(y + height), low16(x + width)};
}

bool CNRect::IntersectsWith(const CNRect& o) const {
    if (x > o.x + o.width || o.x > x + width) return false;
    if (y > o.y + o.height || o.y > y + height) return false;
    return true;
}

CNRect CNRect::expand(float dx, float dy) const { return CNRect(x - dx, y - dy, width + 2 * dx, height + 2 * dy); }

CNRect CNRect::unionDelta(float dx, float dy) const {
    CNRect r = *this;
    if (dx < 0) {
        // The far edge stays put: x 20, width 10 moved by -3 becomes x 17, width 13.
        r.x += dx;
        r.width -= dx;
    } else {
        r.width += dx;
    }
    if (dy < 0) {
        r.y += dy;
        r.height -= dy;
    } else {
        r.height += dy;
    }
    return r;
}

CNRect CNRect::unionRect(const CNRect& o) const {
    if (o.width == 0 || o.height == 0) return *this;
    if (width == 0 || height == 0) return o;
    const float left = std::min(x, o.x), top = std::min(y, o.y);
    const float right = std::max(x + width, o.x + o.width), bottom = std::max(y + height, o.y + o.height);
    return CNRect(left, top, right - left, bottom - top);
}

CNRect CNRect::unionRectPointList(const CNPoint* points, int count) const {
    if (count <= 0 || points == nullptr) return *this;
    float minX, minY, maxX, maxY;
    int i = 0;
    if (width != 0 && height != 0) {
        minX = x;
        minY = y;
        // Last covered pixel, undone by the + 1 at the end: x 0, width 10 and a point at 12 give
        // width 13.
        maxX = x + width - 1;
        maxY = y + height - 1;
    } else {
        minX = maxX = points[0].x;
        minY = maxY = points[0].y;
        i = 1;
    }
    for (; i < count; ++i) {
        minX = std::min(minX, points[i].x);
        minY = std::min(minY, points[i].y);
        maxX = std::max(maxX, points[i].x);
        maxY = std::max(maxY, points[i].y);
    }
    return CNRect(minX, minY, maxX - minX + 1, maxY - minY + 1);
}

CNRect CNRect::clipRect(const CNRect& o) const {
    const float left = std::max(x, o.x), top = std::max(y, o.y);
    const float right = std::min(x + width, o.x + o.width), bottom = std::min(y + height, o.y + o.height);
    // Disjoint rectangles would give a negative extent; the clamp makes it 0, which
    // GenerateEdgeRects tests for.
    return CNRect(left, top, std::max(0.0f, right - left), std::max(0.0f, bottom - top));
}

CNRect CNRect::Normalize() const {
    // Width -3 at x 10 spans pixels 6 to 10, so the result is x 6, width 5.
    const float x2 = x + width - 1, y2 = y + height - 1;
    return CNRect(std::min(x, x2), std::min(y, y2), std::max(x, x2) - std::min(x, x2) + 1,
                  std::max(y, y2) - std::min(y, y2) + 1);
}

CNRect CNRect::MakeHScrollDirtyRect(float dx) const {
    // A move by the full width or more leaves no content to keep, so the whole rectangle is dirty.
    if (width <= std::fabs(dx)) return *this;
    if (dx <= 0) return CNRect(x, y, -dx, height);
    return CNRect(x + width - dx, y, dx, height);
}

CNRect CNRect::MakeVScrollDirtyRect(float dy) const {
    if (height <= std::fabs(dy)) return *this;
    if (dy <= 0) return CNRect(x, y, width, -dy);
    return CNRect(x, y + height - dy, width, dy);
}

int CNRect::GenerateEdgeRects(const CNRect& other, CNRect out[4]) const {
    const CNRect in = clipRect(other);
    if (in.width <= 0 || in.height <= 0) {
        out[0] = *this;
        return 1;
    }
    int n = 0;
    if (in.y > y) out[n++] = CNRect(x, y, width, in.y - y);
    if (y + height > in.y + in.height)
        out[n++] = CNRect(x, in.y + in.height, width, (y + height) - (in.y + in.height));
    // The side bands take only the height of the overlap, because the full-width bands already
    // hold the corners; so no two bands overlap.
    if (in.x > x) out[n++] = CNRect(x, in.y, in.x - x, in.height);
    if (x + width > in.x + in.width)
        out[n++] = CNRect(in.x + in.width, in.y, (x + width) - (in.x + in.width), in.height);
    return n;
}

bool CNCurve::operator==(const CNCurve& o) const {
    return start == o.start && control1 == o.control1 && control2 == o.control2 && end == o.end;
}

} // namespace Zantiq::Neutral
