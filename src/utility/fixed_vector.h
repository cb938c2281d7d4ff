// Points and vectors in 16.16 fixed point: the position and offset types of the
// shape rasteriser and brush code, the older self-contained Fixed2DVector, and
// conversions to and from the floating Vector2D.
#pragma once

#include <cstdint>

#include "utility/points.h"

namespace Zantiq::Orvella::Utility {

struct CFixedVector2 {
    int32_t x = 0;
    int32_t y = 0;

    CFixedVector2() = default;
    CFixedVector2(int x_, int y_) : x(x_), y(y_) {}

    // Truncated 16.16 product with k.
    CFixedVector2 operator*(int k) const;
    CFixedVector2& operator*=(int k);
    // Product with the rounded reciprocal of k; k = 0 leaves the value unchanged.
    CFixedVector2 operator/(int k) const;
    CFixedVector2& operator/=(int k);
    CFixedVector2 operator-() const;
    bool operator==(const CFixedVector2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CFixedVector2& o) const { return !(*this == o); }
    CFixedVector2& operator+=(const CFixedVector2& v);
    CFixedVector2& operator-=(const CFixedVector2& v);

    // x*x + y*y, each product truncated to 16.16 by itself.
    int LengthSquared() const;
    // Length as a 16.16 value.
    int Length() const;
    // Unit length in place; a zero vector stays zero.
    void Normalize();
    // Writes the unit vector to out and returns 1/length in 8.24 fixed point.
    int Normalize(CFixedVector2& out) const;
};

struct CFixedPoint2 {
    int32_t x = 0;
    int32_t y = 0;

    CFixedPoint2() = default;
    CFixedPoint2(int x_, int y_) : x(x_), y(y_) {}
    // Whole-pixel point to 16.16.
    CFixedPoint2(const CPoint& p);

    CFixedPoint2 operator*(int k) const;
    CFixedPoint2& operator*=(int k);
    CFixedPoint2 operator/(int k) const;
    CFixedPoint2& operator/=(int k);
    CFixedPoint2 operator-() const;
    bool operator==(const CFixedPoint2& o) const { return x == o.x && y == o.y; }
    bool operator!=(const CFixedPoint2& o) const { return !(*this == o); }
    CFixedPoint2& operator+=(const CFixedVector2& v);
};

CFixedVector2 operator-(const CFixedVector2& a, const CFixedVector2& b);
CFixedPoint2 operator+(const CFixedPoint2& p, const CFixedVector2& v);
CFixedPoint2 operator+(const CFixedVector2& v, const CFixedPoint2& p);
CFixedPoint2 operator+(const CFixedPoint2& a, const CFixedPoint2& b);
CFixedPoint2 operator-(const CFixedPoint2& p, const CFixedVector2& v);
// Cross product truncate((v.x*w.y - v.y*w.x) / 65536).
int operator&(const CFixedVector2& v, const CFixedVector2& w);
// Dot product, each term truncated to 16.16 by itself.
int operator|(const CFixedVector2& v, const CFixedVector2& w);

Vector2D& FixedVector2toVector2D(const CFixedVector2& in, Vector2D& out);
Vector2D& FixedPoint2toVector2D(const CFixedPoint2& in, Vector2D& out);
// Components at or above 32768.0 give 0x7FFFFFFF.
CFixedPoint2& Vector2DtoFixedPoint2(const Vector2D& in, CFixedPoint2& out);

// The older 16.16 vector with a full operator set and floating length and dot
// product. Division by a zero component or scalar is outside its domain.
struct Fixed2DVector {
    int32_t x = 0;
    int32_t y = 0;

    Fixed2DVector() = default;
    Fixed2DVector(int x_, int y_) : x(x_), y(y_) {}
    explicit Fixed2DVector(int v) : x(v), y(v) {}
    Fixed2DVector(const Fixed2DVector&) = default;
    Fixed2DVector& operator=(const Fixed2DVector&) = default;
    Fixed2DVector& operator=(int v) {
        x = y = v;
        return *this;
    }

    Fixed2DVector operator-() const;
    Fixed2DVector operator+(const Fixed2DVector& v) const;
    Fixed2DVector& operator+=(const Fixed2DVector& v);
    Fixed2DVector operator-(const Fixed2DVector& v) const;
    Fixed2DVector& operator-=(const Fixed2DVector& v);
    Fixed2DVector operator+(int v) const;
    Fixed2DVector& operator+=(int v);
    Fixed2DVector operator-(int v) const;
    Fixed2DVector& operator-=(int v);
    // Field-wise truncated 16.16 products and quotients.
    Fixed2DVector operator*(const Fixed2DVector& v) const;
    Fixed2DVector& operator*=(const Fixed2DVector& v);
    Fixed2DVector operator/(const Fixed2DVector& v) const;
    Fixed2DVector& operator/=(const Fixed2DVector& v);
    // Both fields times or divided by the 16.16 scalar k, truncated.
    Fixed2DVector operator*(int k) const;
    Fixed2DVector& operator*=(int k);
    Fixed2DVector operator/(int k) const;
    Fixed2DVector& operator/=(int k);

    // Dot product, squared length and length in real units.
    double Dot(const Fixed2DVector& v) const;
    double LengthSquared() const;
    double Length() const;
    // Unit vector rounded to 16.16; a zero vector gives (0, 0).
    Fixed2DVector Normalize() const;
};

} // namespace Zantiq::Orvella::Utility
