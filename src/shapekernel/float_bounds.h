// The float kernel's axis-aligned box in single precision, which renderers
// transform, round out to 16-bit whole pixels and clip; its empty value is
// the start of every union. A plain value whose only state of its own is
// emptiness (left > right or top > bottom).
#pragma once

#include <algorithm>

#include "utility/fixed_vector.h"
#include "utility/points.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::ShapeKernel {

struct DTBounds {
    // The canonical empty value: huge minima, tiny maxima.
    static constexpr float kEmptyMin = 1e38f;
    static constexpr float kEmptyMax = -1e38f;

    float left = kEmptyMin;
    float top = kEmptyMin;
    float right = kEmptyMax;
    float bottom = kEmptyMax;

    DTBounds() = default;
    DTBounds(float left_, float top_, float right_, float bottom_)
        : left(left_), top(top_), right(right_), bottom(bottom_) {}

    void SetEmpty() { *this = DTBounds(); }
    // Minima and maxima with the other box or point; no emptiness test.
    // Inline: the glyph and shape walks grow bounds by every point.
    void Add(const DTBounds& other) {
        left = std::min(left, other.left);
        top = std::min(top, other.top);
        right = std::max(right, other.right);
        bottom = std::max(bottom, other.bottom);
    }
    void AddPoint(const Utility::CFixedPoint2& p);
    // Maxima of the minima and minima of the maxima; disjoint boxes give an empty box.
    void Intersect(const DTBounds* other);
    // left > right or top > bottom (a NaN box is not empty).
    bool Null() const;

    // Whole pixels covering the box (floor of left and top, ceiling of right
    // and bottom), each cut to 16 bits as document coordinates are. Callers
    // test Null first: the empty value converts to (0, 0, 0, 0).
    void ConvertToRect(Utility::CRect& r) const;
    // The rectangle's edges; an inverted rectangle gives the empty value.
    void ConvertFromRect(const Utility::CRect& r);

    // Both leave an empty box untouched; a negative inset grows the box.
    void Translate(const Utility::Vector2D& v);
    void Inset(float dx, float dy);
    void Inset(int dx, int dy); // 16.16

    // 0 for an empty box.
    float Width() const;
    float Height() const;

    void GetTopLeft(Utility::Vector2D& p) const { p = {left, top}; }
    void GetTopRight(Utility::Vector2D& p) const { p = {right, top}; }
    void GetBottomRight(Utility::Vector2D& p) const { p = {right, bottom}; }
    void GetBottomLeft(Utility::Vector2D& p) const { p = {left, bottom}; }
    void SetTopLeft(const Utility::Vector2D& p) { left = p.x, top = p.y; }
    void SetTopRight(const Utility::Vector2D& p) { right = p.x, top = p.y; }
    void SetBottomRight(const Utility::Vector2D& p) { right = p.x, bottom = p.y; }
    void SetBottomLeft(const Utility::Vector2D& p) { left = p.x, bottom = p.y; }
    // Top-left, top-right, bottom-right, bottom-left.
    void GetPoints(Utility::Vector2D& tl, Utility::Vector2D& tr, Utility::Vector2D& br, Utility::Vector2D& bl) const;

    // The same in 16.16: getters round each coordinate as trunc(v * 65536 + 0.5).
    void GetTopLeft(Utility::CFixedPoint2& p) const;
    void GetTopRight(Utility::CFixedPoint2& p) const;
    void GetBottomRight(Utility::CFixedPoint2& p) const;
    void GetBottomLeft(Utility::CFixedPoint2& p) const;
    void SetTopLeft(const Utility::CFixedPoint2& p);
    void SetTopRight(const Utility::CFixedPoint2& p);
    void SetBottomRight(const Utility::CFixedPoint2& p);
    void SetBottomLeft(const Utility::CFixedPoint2& p);
    void GetPoints(Utility::CFixedPoint2& tl, Utility::CFixedPoint2& tr, Utility::CFixedPoint2& br, Utility::CFixedPoint2& bl) const;
};

} // namespace Zantiq::Orvella::ShapeKernel
