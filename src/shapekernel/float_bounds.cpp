// The float kernel's box: growth and intersection without emptiness tests,
// rounding out to 16-bit whole pixels, and corners in float or 16.16.
#include "shapekernel/float_bounds.h"
#include "platform/core/float_to_int.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// A double to a signed 32-bit integer toward zero; a value outside the range
// (or not a number) gives the most negative integer, as the processor's
// conversion does.
int32_t TruncOrLowest(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return INT32_MIN;
    return int32_t(v);
}

// A whole-pixel edge as a document coordinate: the low 16 bits, signed.
int32_t ToDocumentEdge(double v) { return int16_t(uint16_t(uint32_t(TruncOrLowest(v)) & 0xFFFF)); }

// trunc(v * 65536 + 0.5) in double: halves round up for positive values only.
int32_t ToFixed(float v) { return SaturateToInt32(double(v) * 65536.0 + 0.5); }

Utility::Vector2D ToFloat(const Utility::CFixedPoint2& p) {
    Utility::Vector2D v;
    FixedPoint2toVector2D(p, v);
    return v;
}

Utility::CFixedPoint2 ToFixedPoint(float x, float y) { return Utility::CFixedPoint2(ToFixed(x), ToFixed(y)); }

} // namespace

void DTBounds::AddPoint(const Utility::CFixedPoint2& p) {
    const Utility::Vector2D v = ToFloat(p);
    left = std::min(left, v.x);
    top = std::min(top, v.y);
    right = std::max(right, v.x);
    bottom = std::max(bottom, v.y);
}

void DTBounds::Intersect(const DTBounds* other) {
    left = std::max(left, other->left);
    top = std::max(top, other->top);
    right = std::min(right, other->right);
    bottom = std::min(bottom, other->bottom);
}

bool DTBounds::Null() const { return left > right || top > bottom; }

namespace {

// floor(v) and ceil(v) as document edges. Within a billion of the origin
// (where every glyph and shape lies) the truncating conversion and one step
// give the same whole number without a library call; beyond, as written.
int32_t FloorEdge(double v) {
    if (!(v > -1073741824.0 && v < 1073741824.0)) return ToDocumentEdge(std::floor(v));
    const int32_t t = int32_t(v);
    return ToDocumentEdge(double(double(t) > v ? t - 1 : t));
}

int32_t CeilEdge(double v) {
    if (!(v > -1073741824.0 && v < 1073741824.0)) return ToDocumentEdge(std::ceil(v));
    const int32_t t = int32_t(v);
    return ToDocumentEdge(double(double(t) < v ? t + 1 : t));
}

} // namespace

void DTBounds::ConvertToRect(Utility::CRect& r) const {
    r.left = FloorEdge(double(left));
    r.top = FloorEdge(double(top));
    r.right = CeilEdge(double(right));
    r.bottom = CeilEdge(double(bottom));
}

void DTBounds::ConvertFromRect(const Utility::CRect& r) {
    if (r.left <= r.right && r.top <= r.bottom)
        *this = DTBounds(float(r.left), float(r.top), float(r.right), float(r.bottom));
    else
        SetEmpty();
}

void DTBounds::Translate(const Utility::Vector2D& v) {
    if (Null()) return;
    left += v.x;
    right += v.x;
    top += v.y;
    bottom += v.y;
}

void DTBounds::Inset(float dx, float dy) {
    if (Null()) return;
    left += dx;
    top += dy;
    right -= dx;
    bottom -= dy;
}

void DTBounds::Inset(int dx, int dy) {
    if (Null()) return;
    const double x = double(float(dx)) / 65536.0, y = double(float(dy)) / 65536.0;
    left = float(double(left) + x);
    top = float(double(top) + y);
    right = float(double(right) - x);
    bottom = float(double(bottom) - y);
}

float DTBounds::Width() const { return Null() ? 0.0f : right - left; }
float DTBounds::Height() const { return Null() ? 0.0f : bottom - top; }

void DTBounds::GetPoints(Utility::Vector2D& tl, Utility::Vector2D& tr, Utility::Vector2D& br, Utility::Vector2D& bl) const {
    GetTopLeft(tl);
    GetTopRight(tr);
    GetBottomRight(br);
    GetBottomLeft(bl);
}

void DTBounds::GetTopLeft(Utility::CFixedPoint2& p) const { p = ToFixedPoint(left, top); }
void DTBounds::GetTopRight(Utility::CFixedPoint2& p) const { p = ToFixedPoint(right, top); }
void DTBounds::GetBottomRight(Utility::CFixedPoint2& p) const { p = ToFixedPoint(right, bottom); }
void DTBounds::GetBottomLeft(Utility::CFixedPoint2& p) const { p = ToFixedPoint(left, bottom); }
void DTBounds::SetTopLeft(const Utility::CFixedPoint2& p) { SetTopLeft(ToFloat(p)); }
void DTBounds::SetTopRight(const Utility::CFixedPoint2& p) { SetTopRight(ToFloat(p)); }
void DTBounds::SetBottomRight(const Utility::CFixedPoint2& p) { SetBottomRight(ToFloat(p)); }
void DTBounds::SetBottomLeft(const Utility::CFixedPoint2& p) { SetBottomLeft(ToFloat(p)); }

void DTBounds::GetPoints(Utility::CFixedPoint2& tl, Utility::CFixedPoint2& tr, Utility::CFixedPoint2& br, Utility::CFixedPoint2& bl) const {
    GetTopLeft(tl);
    GetTopRight(tr);
    GetBottomRight(br);
    GetBottomLeft(bl);
}

} // namespace Zantiq::Orvella::ShapeKernel
