// 16.16 points and vectors: scaling, sums, dot and cross products, lengths
// and normalisation by the fast reciprocal square root.
#include "utility/fixed_vector.h"

#include <cmath>

#include "utility/fixed.h"

namespace Zantiq::Orvella::Utility {

namespace {

// Truncated 16.16 product and quotient.
int32_t FixProduct(int32_t a, int32_t b) { return TruncateToInt32(double(a) * double(b) * kInv65536); }
int32_t FixQuotient(int32_t a, int32_t b) { return TruncateToInt32(double(a) / double(b) * 65536.0); }

// 1/sqrt(x*x + y*y) on the raw values by the fast method.
double InvLength(int32_t x, int32_t y) {
    const double e = double(x) * x + double(y) * y;
    return sqrtinv_(e, 0.0, 0.5f, 3.0f);
}

} // namespace

// ---- CFixedVector2 ----

CFixedVector2 CFixedVector2::operator*(int k) const { return CFixedVector2(FixProduct(x, k), FixProduct(y, k)); }

CFixedVector2& CFixedVector2::operator*=(int k) { return *this = *this * k; }

CFixedVector2 CFixedVector2::operator/(int k) const {
    if (k == 0) return *this;
    return *this * ZFixDiv(0x10000, k);
}

CFixedVector2& CFixedVector2::operator/=(int k) { return *this = *this / k; }

CFixedVector2 CFixedVector2::operator-() const { return CFixedVector2(WrapNeg(x), WrapNeg(y)); }

CFixedVector2& CFixedVector2::operator+=(const CFixedVector2& v) {
    x = WrapAdd(x, v.x);
    y = WrapAdd(y, v.y);
    return *this;
}

CFixedVector2& CFixedVector2::operator-=(const CFixedVector2& v) {
    x = WrapSub(x, v.x);
    y = WrapSub(y, v.y);
    return *this;
}

int CFixedVector2::LengthSquared() const { return WrapAdd(FixProduct(x, x), FixProduct(y, y)); }

int CFixedVector2::Length() const {
    // The fast square root of the raw squared length is the 16.16 length.
    return TruncateToInt32(sqrt_(double(x) * x + double(y) * y));
}

void CFixedVector2::Normalize() {
    if (x == 0 && y == 0) return;
    if (x == 0) {
        y = y > 0 ? 0x10000 : -0x10000;
        return;
    }
    if (y == 0) {
        x = x > 0 ? 0x10000 : -0x10000;
        return;
    }
    const double h = InvLength(x, y);
    x = RoundToFixed(x * h);
    y = RoundToFixed(y * h);
}

int CFixedVector2::Normalize(CFixedVector2& out) const {
    if (x == 0 && y == 0) {
        out = CFixedVector2(0, 0);
        return 0;
    }
    const double h = InvLength(x, y);
    out = CFixedVector2(RoundToFixed(x * h), RoundToFixed(y * h));
    return RoundToFixed(h * 16777216.0);
}

// ---- CFixedPoint2 ----

CFixedPoint2::CFixedPoint2(const CPoint& p) : x(WrapToFixed(p.x)), y(WrapToFixed(p.y)) {}

CFixedPoint2 CFixedPoint2::operator*(int k) const { return CFixedPoint2(FixProduct(x, k), FixProduct(y, k)); }

CFixedPoint2& CFixedPoint2::operator*=(int k) { return *this = *this * k; }

CFixedPoint2 CFixedPoint2::operator/(int k) const {
    if (k == 0) return *this;
    return *this * ZFixDiv(0x10000, k);
}

CFixedPoint2& CFixedPoint2::operator/=(int k) { return *this = *this / k; }

CFixedPoint2 CFixedPoint2::operator-() const { return CFixedPoint2(WrapNeg(x), WrapNeg(y)); }

CFixedPoint2& CFixedPoint2::operator+=(const CFixedVector2& v) {
    x = WrapAdd(x, v.x);
    y = WrapAdd(y, v.y);
    return *this;
}

// ---- free operators ----

CFixedVector2 operator-(const CFixedVector2& a, const CFixedVector2& b) {
    return CFixedVector2(WrapSub(a.x, b.x), WrapSub(a.y, b.y));
}

CFixedPoint2 operator+(const CFixedPoint2& p, const CFixedVector2& v) {
    return CFixedPoint2(WrapAdd(p.x, v.x), WrapAdd(p.y, v.y));
}

CFixedPoint2 operator+(const CFixedVector2& v, const CFixedPoint2& p) { return p + v; }

CFixedPoint2 operator+(const CFixedPoint2& a, const CFixedPoint2& b) {
    return CFixedPoint2(WrapAdd(a.x, b.x), WrapAdd(a.y, b.y));
}

CFixedPoint2 operator-(const CFixedPoint2& p, const CFixedVector2& v) {
    return CFixedPoint2(WrapSub(p.x, v.x), WrapSub(p.y, v.y));
}

int operator&(const CFixedVector2& v, const CFixedVector2& w) {
    return TruncateToInt32((double(v.x) * w.y - double(v.y) * w.x) * kInv65536);
}

int operator|(const CFixedVector2& v, const CFixedVector2& w) {
    return WrapAdd(FixProduct(v.x, w.x), FixProduct(v.y, w.y));
}

// ---- conversions ----

Vector2D& FixedVector2toVector2D(const CFixedVector2& in, Vector2D& out) {
    out.x = float(in.x) * (1.0f / 65536.0f);
    out.y = float(in.y) * (1.0f / 65536.0f);
    return out;
}

Vector2D& FixedPoint2toVector2D(const CFixedPoint2& in, Vector2D& out) {
    out.x = float(in.x) * (1.0f / 65536.0f);
    out.y = float(in.y) * (1.0f / 65536.0f);
    return out;
}

CFixedPoint2& Vector2DtoFixedPoint2(const Vector2D& in, CFixedPoint2& out) {
    auto convert = [](float c) -> int32_t {
        const float f = c * 65536.0f;
        return f >= 2147483648.0f ? INT32_MAX : TruncateToInt32(f);
    };
    out.x = convert(in.x);
    out.y = convert(in.y);
    return out;
}

// ---- Fixed2DVector ----

Fixed2DVector Fixed2DVector::operator-() const { return Fixed2DVector(WrapNeg(x), WrapNeg(y)); }

Fixed2DVector Fixed2DVector::operator+(const Fixed2DVector& v) const {
    return Fixed2DVector(WrapAdd(x, v.x), WrapAdd(y, v.y));
}
Fixed2DVector& Fixed2DVector::operator+=(const Fixed2DVector& v) { return *this = *this + v; }

Fixed2DVector Fixed2DVector::operator-(const Fixed2DVector& v) const {
    return Fixed2DVector(WrapSub(x, v.x), WrapSub(y, v.y));
}
Fixed2DVector& Fixed2DVector::operator-=(const Fixed2DVector& v) { return *this = *this - v; }

Fixed2DVector Fixed2DVector::operator+(int v) const { return Fixed2DVector(WrapAdd(x, v), WrapAdd(y, v)); }
Fixed2DVector& Fixed2DVector::operator+=(int v) { return *this = *this + v; }

Fixed2DVector Fixed2DVector::operator-(int v) const { return Fixed2DVector(WrapSub(x, v), WrapSub(y, v)); }
Fixed2DVector& Fixed2DVector::operator-=(int v) { return *this = *this - v; }

Fixed2DVector Fixed2DVector::operator*(const Fixed2DVector& v) const {
    return Fixed2DVector(FixProduct(x, v.x), FixProduct(y, v.y));
}
Fixed2DVector& Fixed2DVector::operator*=(const Fixed2DVector& v) { return *this = *this * v; }

Fixed2DVector Fixed2DVector::operator/(const Fixed2DVector& v) const {
    return Fixed2DVector(FixQuotient(x, v.x), FixQuotient(y, v.y));
}
Fixed2DVector& Fixed2DVector::operator/=(const Fixed2DVector& v) { return *this = *this / v; }

Fixed2DVector Fixed2DVector::operator*(int k) const { return Fixed2DVector(FixProduct(x, k), FixProduct(y, k)); }
Fixed2DVector& Fixed2DVector::operator*=(int k) { return *this = *this * k; }

Fixed2DVector Fixed2DVector::operator/(int k) const { return Fixed2DVector(FixQuotient(x, k), FixQuotient(y, k)); }
Fixed2DVector& Fixed2DVector::operator/=(int k) { return *this = *this / k; }

double Fixed2DVector::Dot(const Fixed2DVector& v) const {
    return (double(x) * v.x + double(y) * v.y) * (kInv65536 * kInv65536);
}

double Fixed2DVector::LengthSquared() const { return Dot(*this); }

double Fixed2DVector::Length() const { return std::sqrt(LengthSquared()); }

Fixed2DVector Fixed2DVector::Normalize() const {
    const double len = Length();
    if (len == 0.0) return Fixed2DVector(0, 0);
    return Fixed2DVector(RoundToFixed(x * kInv65536 / len), RoundToFixed(y * kInv65536 / len));
}

} // namespace Zantiq::Orvella::Utility
