// The float kernel's path point: one record per on-curve point with the two
// controls of the cubic segment that starts there, and flags saying what kind
// of segment starts at it and whether its controls move independently.
#pragma once

#include <cstdint>

#include "utility/points.h"

namespace Zantiq::Orvella::ShapeKernel {

struct TShapePoint {
    // Bits 16-19: the segment kind starting here (1 a cubic to the next record, 0 none).
    static constexpr uint32_t kSegmentMask = 0xF0000;
    static constexpr uint32_t kSegmentShift = 16;
    static constexpr uint32_t kCubicSegment = 1;
    // A corner whose two controls are independent.
    static constexpr uint32_t kCorner = 0x100000;

    uint32_t flags = 0; // other bits are carried along untouched
    Utility::Vector2D anchor;
    Utility::Vector2D c1;
    Utility::Vector2D c2;

    uint32_t SegmentKind() const { return (flags & kSegmentMask) >> kSegmentShift; }
};

// Both coordinates exactly equal.
inline bool SamePosition(const Utility::Vector2D& a, const Utility::Vector2D& b) { return a.x == b.x && a.y == b.y; }

} // namespace Zantiq::Orvella::ShapeKernel
