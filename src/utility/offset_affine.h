// The 16.16 affine map with a source offset (p to M (p - s) + d) that
// document views and the shape kernel share, with integer-only paths for
// unscaled maps. It is the map between picture and window coordinates of a
// document view and of on-screen shape rendering; the fast paths give the
// same results as the general formula.
#pragma once

#include <cstdint>

#include "utility/fixed_vector.h"
#include "utility/rects.h"

namespace Zantiq::Orvella::Utility {

class COffsetAffine2D {
public:
    void SetIdentity();
    void Init(int a_, int b_, int c_, int d_, int dx_, int dy_, int sx_, int sy_);
    // Writes each term through its pointer; a null pointer is skipped.
    void Fetch(int* a_, int* b_, int* c_, int* d_, int* dx_, int* dy_, int* sx_, int* sy_) const;
    // Moves the destination or the source origin on its own.
    void Translate(const CFixedVector2& t);
    void TranslateSource(const CFixedVector2& t);

    // x' = trunc((a u + c v) / 65536) + dx, y' = trunc((b u + d v) / 65536) + dy
    // with u = x - sx, v = y - sy; beyond 32 bits a result saturates.
    void Transform(CFixedPoint2& p) const;
    void Transform(const CFixedPoint2& in, CFixedPoint2& out) const;
    // Two doubles in 16.16 units, mapped without rounding.
    void Transform(double& x, double& y) const;
    // The inverse map, rounded to nearest; a singular matrix sends every
    // point to the source offset.
    void InverseTransform(CFixedPoint2& p) const;
    // The matrix alone, truncated.
    void VecTransform(CFixedVector2& v) const;
    // The same maps on x, y pairs of ints or doubles (p[0], p[1]).
    void Transform(int* p) const;
    void VecTransform(int* v) const;
    void Transform(double* p) const;

    // Becomes its own inverse (rounded terms, offsets exchanged); a singular
    // transform becomes the zero matrix with the offsets exchanged.
    void Inverse();
    // The square root of the absolute determinant in 16.16; the absolute
    // determinant rounded to 16.16 and returned as a float (65536 for the identity).
    int GetScale() const;
    float GetScaleSquared() const;
    // The bounds of the four mapped corners; inverted bounds are left alone.
    void TransformBounds(CBounds* b) const;

    int32_t a = 0x10000, b = 0, c = 0, d = 0x10000;
    int32_t dx = 0, dy = 0; // destination offset, added after the matrix
    int32_t sx = 0, sy = 0; // source offset, subtracted before the matrix

private:
    bool Diagonal() const { return b == 0 && c == 0; }
    bool Unit() const { return Diagonal() && a == 0x10000 && d == 0x10000; }
};

} // namespace Zantiq::Orvella::Utility
