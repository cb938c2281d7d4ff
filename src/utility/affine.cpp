// 16.16 affine transforms of points, vectors and bounds, their inversion and
// composition, and the conversion to and from the decomposed master form.
#include "utility/affine.h"

#include <cmath>

#include "platform/core/float_to_int.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::Utility {

namespace {

// Truncated 16.16 product.
int32_t MulTrunc(int32_t a, int32_t b) { return TruncateToInt32(double(a) * double(b) * kInv65536); }

// Truncated 16.16 value of a*b + c*d, the sum formed in double.
int32_t DotTrunc(int32_t a, int32_t b, int32_t c, int32_t d) {
    // Both products are summed before the single truncation, so halves that would be lost
    // separately still count. With a = c = 0x8000 and b = d = 1 the result is 1, where two
    // MulTrunc calls would add up to 0.
    return TruncateToInt32((double(a) * double(b) + double(c) * double(d)) * kInv65536);
}

double Real(int32_t v) { return v * kInv65536; }

// Reciprocal of the determinant in real units, 0 for a singular transform.
double InverseDeterminant(const CAffine2D& t) {
    const double det = Real(t.xx) * Real(t.yy) - Real(t.yx) * Real(t.xy);
    return det == 0.0 ? 0.0 : 1.0 / det;
}

// Inverse linear map of (u, w) in real units, rounded to 16.16.
void InverseLinear(const CAffine2D& t, double u, double w, int32_t& x, int32_t& y) {
    // u and w arrive by value as doubles, so x and y may be the very fields they were computed
    // from. A zero f turns both results into 0.
    const double f = InverseDeterminant(t);
    x = RoundToFixed((Real(t.yy) * u - Real(t.xy) * w) * f);
    y = RoundToFixed((Real(t.xx) * w - Real(t.yx) * u) * f);
}

// Bounds of the four corners mapped by map, starting from the empty sentinel.
template <typename Map>
void MapBounds(CBounds* b, Map map) {
    // The corners of the empty sentinel are not real points; mapping them would turn empty bounds
    // into a false area.
    if (b->IsEmpty()) return;
    CFixedPoint2 corners[4];
    b->TopLeft(corners[0]);
    b->TopRight(corners[1]);
    b->BottomRight(corners[2]);
    b->BottomLeft(corners[3]);
    // All four corners must be read before this reset. Under rotation or skew any corner can
    // become an extreme, so the box is regrown from all of them.
    b->Nullify();
    for (CFixedPoint2& c : corners) {
        map(c);
        b->Add(CBounds(c.y, c.x, c.y, c.x));
    }
}

} // namespace

// ---- CAffine2D ----

void CAffine2D::SetIdentity() { Init(0x10000, 0, 0, 0x10000, 0, 0); }

// The linear part is passed column by column: the image of the x axis (xx, yx), then that of the y
// axis (xy, yy). Exchanging yx and xy would transpose the matrix.
void CAffine2D::Init(int xx_, int yx_, int xy_, int yy_, int tx_, int ty_) {
    xx = xx_;
    yx = yx_;
    xy = xy_;
    yy = yy_;
    tx = tx_;
    ty = ty_;
}

void CAffine2D::Fetch(int* xx_, int* yx_, int* xy_, int* yy_, int* tx_, int* ty_) const {
    *xx_ = xx;
    *yx_ = yx;
    *xy_ = xy;
    *yy_ = yy;
    *tx_ = tx;
    *ty_ = ty;
}

// The vector is added after the linear part, so it is measured in output coordinates and is not
// scaled or rotated.
void CAffine2D::Translate(const CFixedVector2& v) {
    tx = WrapAdd(tx, v.x);
    ty = WrapAdd(ty, v.y);
}

void CAffine2D::Transform(const CFixedPoint2& p, CFixedPoint2& out) const {
    // Both results are held in locals because out may be p itself, as in the one-argument
    // overload, and y still needs the old p.x.
    int32_t x, y;
    if (yx != 0 || xy != 0) {
        x = DotTrunc(xx, p.x, xy, p.y);
        y = DotTrunc(yx, p.x, yy, p.y);
    } else if (xx == 0x10000 && yy == 0x10000) {
        x = p.x;
        y = p.y;
    } else {
        x = MulTrunc(xx, p.x);
        y = MulTrunc(yy, p.y);
    }
    out.x = WrapAdd(x, tx);
    out.y = WrapAdd(y, ty);
}

void CAffine2D::Transform(CFixedPoint2& p) const { Transform(p, p); }

void CAffine2D::VecTransform(CFixedVector2& v) const {
    // Small components can vanish here that Transform keeps: with xx = xy = 0x8000, the vector (1,
    // 1) gives x = 0, while Transform gets 1 before the translation.
    const int32_t x = WrapAdd(MulTrunc(xx, v.x), MulTrunc(xy, v.y));
    const int32_t y = WrapAdd(MulTrunc(yx, v.x), MulTrunc(yy, v.y));
    v.x = x;
    v.y = y;
}

void CAffine2D::InverseTransform(CFixedPoint2& p) const {
    InverseLinear(*this, Real(p.x) - Real(tx), Real(p.y) - Real(ty), p.x, p.y);
}

void CAffine2D::InverseTransformVec(CFixedVector2& v) const {
    InverseLinear(*this, Real(v.x), Real(v.y), v.x, v.y);
}

void CAffine2D::TransformBounds(CBounds* b) const {
    MapBounds(b, [this](CFixedPoint2& p) { Transform(p); });
}

void CAffine2D::InverseTransformBounds(CBounds* b) const {
    MapBounds(b, [this](CFixedPoint2& p) { InverseTransform(p); });
}

float CAffine2D::GetScaleSquared() const {
    // The determinant is formed in 16.16, so tiny scales are lost: xx = yy = 0x80 with no cross
    // terms gives 0, although InverseDeterminant still finds a nonzero value.
    const int32_t det = WrapSub(MulTrunc(xx, yy), MulTrunc(yx, xy));
    return static_cast<float>(std::fabs(double(det))) * (1.0f / 65536.0f);
}

int CAffine2D::GetScale() const { return RoundToFixed(std::sqrt(double(GetScaleSquared()))); }

// centre is in output coordinates, and whatever maps onto it stays there apart from truncation.
// With s = 0x8000, centre.x = 100 and tx = 20, tx becomes 20 + 80 / 2 = 60.
void CAffine2D::SetScaling(int s, const CFixedPoint2& centre) {
    xx = MulTrunc(xx, s);
    yx = MulTrunc(yx, s);
    xy = MulTrunc(xy, s);
    yy = MulTrunc(yy, s);
    // The translation moves toward the centre by the weight (1 - s).
    tx = WrapAdd(tx, TruncateToInt32((double(centre.x) - tx) * (65536.0 - s) / 65536.0));
    ty = WrapAdd(ty, TruncateToInt32((double(centre.y) - ty) * (65536.0 - s) / 65536.0));
}

void CAffine2D::ComposeBefore(const CAffine2D* other) {
    // Copies keep the inputs intact while the fields are overwritten, even when other points at
    // this transform.
    const CAffine2D a = *this;
    const CAffine2D b = *other;
    xx = WrapAdd(MulTrunc(a.xx, b.xx), MulTrunc(a.xy, b.yx));
    yx = WrapAdd(MulTrunc(a.yy, b.yx), MulTrunc(a.yx, b.xx));
    xy = WrapAdd(MulTrunc(a.xy, b.yy), MulTrunc(a.xx, b.xy));
    yy = WrapAdd(MulTrunc(a.yx, b.xy), MulTrunc(a.yy, b.yy));
    tx = WrapAdd(WrapAdd(MulTrunc(a.xx, b.tx), a.tx), MulTrunc(a.xy, b.ty));
    ty = WrapAdd(WrapAdd(MulTrunc(a.yx, b.tx), a.ty), MulTrunc(a.yy, b.ty));
}

void CAffine2D::Inverse() {
    const double f = InverseDeterminant(*this);
    const double rxx = Real(xx), ryx = Real(yx), rxy = Real(xy), ryy = Real(yy);
    const double rtx = Real(tx), rty = Real(ty);
    xx = RoundToFixed(ryy * f);
    yx = RoundToFixed(-ryx * f);
    xy = RoundToFixed(-rxy * f);
    yy = RoundToFixed(rxx * f);
    // The new offset is the old one sent through the inverse linear part and negated, using the
    // unrounded values saved above rather than the fields just written.
    tx = RoundToFixed(-(ryy * rtx - rxy * rty) * f);
    ty = RoundToFixed(-(rxx * rty - ryx * rtx) * f);
}

void CAffine2D::Master(const CMasterAffine2D* m) {
    const double r = m->scale;
    const double k = std::cos(m->angle);
    const double s = std::sin(m->angle);
    const double fx = m->flipX ? -1.0 : 1.0;
    const double fy = m->flipY ? -1.0 : 1.0;
    // A positive angle turns the x axis toward negative y: a quarter turn with unit scales and no
    // skew gives xx = 0, yx = -0x10000, xy = 0x10000, yy = 0.
    xx = RoundToFixed(fx * m->scaleX * r * k);
    yx = RoundToFixed(fx * -m->scaleX * r * s);
    xy = RoundToFixed(fy * m->scaleY * r * (s + m->skew * k));
    yy = RoundToFixed(fy * m->scaleY * r * (k - m->skew * s));
    tx = RoundToFixed(m->offset[0]);
    ty = RoundToFixed(m->offset[1]);
}

// The x axis alone fixes scale and angle, and the y axis then gives scaleY and skew. scaleX stays
// 1 and flipX false, so a transform built with flipX comes back as a half turn with flipY.
void CAffine2D::ComputeMaster(CMasterAffine2D& m) const {
    const double rxx = Real(xx), ryx = Real(yx), rxy = Real(xy), ryy = Real(yy);
    m.flipX = false;
    m.flipY = false;
    m.scaleX = 1.0;
    m.scaleY = 1.0;
    m.skew = 1.0;
    m.scale = 0.0;
    m.angle = 1.0;
    m.offset[0] = Real(tx);
    m.offset[1] = Real(ty);

    const double r = std::sqrt(rxx * rxx + ryx * ryx);
    m.scale = r;
    if (r == 0.0) return;
    const double cosA = rxx / r;
    const double sinA = -ryx / r;
    m.angle = std::atan2(sinA, cosA);

    const double u = ryy * cosA + rxy * sinA;  // det / r
    // Master multiplies scaleY by scale again, so scale is divided out here: a diagonal of 2 and 3
    // gives scale 2 and scaleY 1.5.
    const double q = u / r;
    if (q < 0.0) {
        m.flipY = true;
        m.scaleY = -q;
    } else {
        m.scaleY = q;
    }

    double skew;
    // This solves Master's xy equation for skew; u carries the flip's sign, and ryx / r is minus
    // the sine. When rxx is 0 the cosine is 0 too, so the yy equation is solved instead.
    if (rxx != 0.0)
        skew = (rxy / u + ryx / r) / cosA;
    else
        skew = -(ryy / u - cosA) / sinA;
    // Rounding residue is snapped to an exact 0, the value Orthonormal compares against.
    if (skew > -1e-6 && skew < 1e-6) skew = 0.0;
    m.skew = skew;
}

// ---- CMasterAffine2D ----

void CMasterAffine2D::SetIdentity() {
    double zero[2] = {0.0, 0.0};
    Init(false, false, 1.0, 1.0, 0.0, 1.0, 0.0, zero);
}

void CMasterAffine2D::Init(bool flipX_, bool flipY_, double scaleX_, double scaleY_, double skew_,
                           double scale_, double angle_, double* offset_) {
    flipX = flipX_;
    flipY = flipY_;
    scaleX = scaleX_;
    scaleY = scaleY_;
    skew = skew_;
    scale = scale_;
    angle = angle_;
    offset[0] = offset_[0];
    offset[1] = offset_[1];
}

void CMasterAffine2D::VecTransform(double* p) const {
    // Both inputs are read before p is overwritten. The products below match the coefficients
    // Master builds, but without rounding to 16.16.
    const double px = flipX ? -p[0] : p[0];
    const double py = flipY ? -p[1] : p[1];
    const double k = std::cos(angle);
    const double s = std::sin(angle);
    p[0] = scaleX * scale * k * px + scaleY * scale * (s + skew * k) * py;
    p[1] = -scaleX * scale * s * px + scaleY * scale * (k - skew * s) * py;
}

void CMasterAffine2D::Transform(double* p) const {
    VecTransform(p);
    p[0] += offset[0];
    p[1] += offset[1];
}

bool CMasterAffine2D::Orthonormal() const {
    return !flipX && !flipY && scaleX == 1.0 && scaleY == 1.0 && skew == 0.0;
}

// The comparisons are exact, so an angle of a full turn does not count as no rotation.
bool CMasterAffine2D::JustOffset() const { return Orthonormal() && scale == 1.0 && angle == 0.0; }

} // namespace Zantiq::Orvella::Utility
