// The offset affine map in 16.16. Forward maps truncate toward zero, inverse
// maps round to nearest (ties to even); products are formed in double from
// the raw terms, and the diagonal and pure-translation paths give the same
// results as the general formula.
#include "utility/offset_affine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zantiq::Orvella::Utility {

namespace {

constexpr double kUnit = 65536.0;

// Toward zero into 32 bits; beyond the range it saturates, NaN gives 0.
int32_t Saturate(double v) {
    // NaN fails both range comparisons, and converting it to an integer is undefined, so it is
    // caught first.
    if (std::isnan(v)) return 0;
    // Both limits are tested with equality included, so the final cast sees only values strictly
    // inside the 32-bit range.
    if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// A real value to the nearest 16.16 number, ties to even.
int32_t RoundFixed(double v) { return Saturate(std::nearbyint(v * kUnit)); }

} // namespace

void COffsetAffine2D::SetIdentity() { Init(0x10000, 0, 0, 0x10000, 0, 0, 0, 0); }

void COffsetAffine2D::Init(int a_, int b_, int c_, int d_, int dx_, int dy_, int sx_, int sy_) {
    a = a_, b = b_, c = c_, d = d_;
    dx = dx_, dy = dy_, sx = sx_, sy = sy_;
}

void COffsetAffine2D::Fetch(int* a_, int* b_, int* c_, int* d_, int* dx_, int* dy_, int* sx_, int* sy_) const {
    if (a_) *a_ = a;
    if (b_) *b_ = b;
    if (c_) *c_ = c;
    if (d_) *d_ = d;
    if (dx_) *dx_ = dx;
    if (dy_) *dy_ = dy;
    if (sx_) *sx_ = sx;
    if (sy_) *sy_ = sy;
}

void COffsetAffine2D::Translate(const CFixedVector2& t) {
    // The unsigned sum wraps modulo 2^32, where a signed overflow would be undefined.
    dx = int32_t(uint32_t(dx) + uint32_t(t.x));
    dy = int32_t(uint32_t(dy) + uint32_t(t.y));
}

void COffsetAffine2D::TranslateSource(const CFixedVector2& t) {
    sx = int32_t(uint32_t(sx) + uint32_t(t.x));
    sy = int32_t(uint32_t(sy) + uint32_t(t.y));
}

void COffsetAffine2D::Transform(CFixedPoint2& p) const {
    // The difference of two 32-bit values can need 33 bits, so it is taken in 64.
    const int64_t u = int64_t(p.x) - sx, v = int64_t(p.y) - sy;
    if (Unit()) {
        p.x = Saturate(double(u + dx));
        p.y = Saturate(double(v + dy));
    } else if (Diagonal()) {
        // The product is truncated before the offset is added. With a = 0x8000, u = -3 and dx =
        // 10, -1.5 becomes -1 and the result is 9; truncating the sum 8.5 would give 8.
        p.x = Saturate(std::trunc(double(a) * double(u) / kUnit) + double(dx));
        p.y = Saturate(std::trunc(double(d) * double(v) / kUnit) + double(dy));
    } else {
        // The matrix is stored by columns: a and b weigh u, c and d weigh v.
        p.x = Saturate(std::trunc((double(a) * double(u) + double(c) * double(v)) / kUnit) + double(dx));
        p.y = Saturate(std::trunc((double(b) * double(u) + double(d) * double(v)) / kUnit) + double(dy));
    }
}

void COffsetAffine2D::Transform(const CFixedPoint2& in, CFixedPoint2& out) const {
    out = in;
    Transform(out);
}

void COffsetAffine2D::Transform(double& x, double& y) const {
    if (Unit()) {
        x += double(int64_t(dx) - sx);
        y += double(int64_t(dy) - sy);
        return;
    }
    const double u = x - double(sx), v = y - double(sy);
    x = double(dx) + (double(a) * u + double(c) * v) / kUnit;
    y = double(dy) + (double(b) * u + double(d) * v) / kUnit;
}

void COffsetAffine2D::InverseTransform(CFixedPoint2& p) const {
    if (Unit()) {
        // With a unit matrix the inverse is a plain shift by sx - dx, exact in 64 bits, so no
        // rounding is involved.
        p.x = Saturate(double(int64_t(p.x) + (int64_t(sx) - dx)));
        p.y = Saturate(double(int64_t(p.y) + (int64_t(sy) - dy)));
        return;
    }
    // The terms become real numbers here, so the determinant and its reciprocal carry no 65536
    // factor.
    const double A = a / kUnit, B = b / kUnit, C = c / kUnit, D = d / kUnit;
    const double U = (double(p.x) - dx) / kUnit, V = (double(p.y) - dy) / kUnit;
    const double det = Diagonal() ? A * D : A * D - B * C;
    // A zero k makes x and y zero below, which leaves only the source offset.
    const double k = det == 0 ? 0.0 : 1.0 / det;
    // For a = d = 0x20000 with zero offsets, p.x = 0x30000 gives U = 3, det = 4 and k = 0.25, so x
    // is 1.5 and the stored result is 0x18000.
    const double x = Diagonal() ? D * k * U : k * (D * U - C * V);
    const double y = Diagonal() ? A * k * V : k * (A * V - B * U);
    // Rounding comes before the source offset is added, and the sum is saturated again because it
    // can leave the 32-bit range.
    p.x = Saturate(double(RoundFixed(x)) + sx);
    p.y = Saturate(double(RoundFixed(y)) + sy);
}

void COffsetAffine2D::VecTransform(CFixedVector2& v) const {
    // Offsets play no part in mapping a vector, so a unit matrix leaves it unchanged.
    if (Unit()) return;
    const double x = v.x, y = v.y;
    v.x = Saturate((double(a) * x + double(c) * y) / kUnit);
    v.y = Saturate((double(b) * x + double(d) * y) / kUnit);
}

void COffsetAffine2D::Transform(int* p) const {
    CFixedPoint2 q(p[0], p[1]);
    Transform(q);
    p[0] = q.x;
    p[1] = q.y;
}

void COffsetAffine2D::VecTransform(int* v) const {
    CFixedVector2 w(v[0], v[1]);
    VecTransform(w);
    v[0] = w.x;
    v[1] = w.y;
}

void COffsetAffine2D::Transform(double* p) const { Transform(p[0], p[1]); }

void COffsetAffine2D::Inverse() {
    // All four terms are copied first, because the assignments below overwrite them while later
    // ones still need the old values.
    const double A = a / kUnit, B = b / kUnit, C = c / kUnit, D = d / kUnit;
    const double det = A * D - B * C;
    const double k = det == 0 ? 0.0 : 1.0 / det;
    a = RoundFixed(D * k);
    b = RoundFixed(-B * k);
    c = RoundFixed(-C * k);
    d = RoundFixed(A * k);
    // Solving p' = M (p - s) + d for p gives M^-1 (p' - d) + s, the same form with the two offsets
    // exchanged.
    std::swap(dx, sx);
    std::swap(dy, sy);
}

int COffsetAffine2D::GetScale() const {
    const double det = std::fabs(double(a) * double(d) - double(b) * double(c));
    // The raw determinant carries 65536 twice, hence the division by its square. For a = d =
    // 0x20000 that leaves 4, and the root 2 is returned as 0x20000.
    return RoundFixed(std::sqrt(det / (kUnit * kUnit)));
}

float COffsetAffine2D::GetScaleSquared() const {
    const double det = std::fabs(double(a) * double(d) - double(b) * double(c));
    return float(RoundFixed(det / (kUnit * kUnit)));
}

void COffsetAffine2D::TransformBounds(CBounds* bounds) const {
    // Bounds of zero width or height pass this test and are mapped.
    if (bounds->right < bounds->left || bounds->bottom < bounds->top) return;
    // All four corners are needed, since under rotation or shear any of them can become an
    // extreme.
    const CFixedPoint2 corners[4] = {{bounds->left, bounds->top},
                                     {bounds->right, bounds->top},
                                     {bounds->right, bounds->bottom},
                                     {bounds->left, bounds->bottom}};
    CBounds out;
    for (int i = 0; i < 4; ++i) {
        CFixedPoint2 q;
        Transform(corners[i], q);
        // The first mapped corner seeds all four sides, so the starting contents of out never
        // enter the minimum and maximum.
        if (i == 0) {
            out.left = out.right = q.x;
            out.top = out.bottom = q.y;
        } else {
            out.left = std::min(out.left, q.x);
            out.right = std::max(out.right, q.x);
            out.top = std::min(out.top, q.y);
            out.bottom = std::max(out.bottom, q.y);
        }
    }
    *bounds = out;
}

} // namespace Zantiq::Orvella::Utility
