// The float kernel's transforms: single-precision affine maps, the placement
// record they are built from, and the full mapping of a placed object.
#include "shapekernel/float_affine.h"

#include <algorithm>
#include <cmath>

#include "utility/offset_affine.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// In 16.16, 65536 stands for 1.0, so 98304 becomes 1.5. The factor is a power of two, so scaling
// by it adds no rounding; only the int to float conversion can round, for values needing more than
// 24 significant bits.
constexpr float kAffineFixedToFloat = 1.0f / 65536.0f;

float AffineFromFixed(int v) { return static_cast<float>(v) * kAffineFixedToFloat; }

// Works in double because a float has too few bits to keep the added half on large values. The
// result must fit an int, so v has to stay within about 32768 of zero.
int AffineToFixed(float v) { return static_cast<int>(std::trunc(static_cast<double>(v) * 65536.0 + 0.5)); }

// A null destination is skipped, so a caller of Fetch can ask for just the fields it needs.
void StoreAffineField(float* to, float v) {
    if (to) *to = v;
}

void StoreAffineField(int* to, float v) {
    if (to) *to = AffineToFixed(v);
}

} // namespace


void DTMasterAffine2D::Init(bool flip_h, bool flip_v, double scale_h, double scale_v, double slant_, double scale_,
                            double angle_, const double* offset_) {
    flip_horizontal = flip_h;
    flip_vertical = flip_v;
    scale_horizontal = scale_h;
    scale_vertical = scale_v;
    slant = slant_;
    scale = scale_;
    angle = angle_;
    // A null offset counts as (0, 0).
    offset[0] = offset_ ? offset_[0] : 0.0;
    offset[1] = offset_ ? offset_[1] : 0.0;
}

void DTAffine2D::InitIdent() { Init(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f); }

void DTAffine2D::Init(float a_, float b_, float c_, float d_, float tx_, float ty_) {
    a = a_, b = b_, c = c_, d = d_, tx = tx_, ty = ty_;
}

// Argument types pick the overload: plain int arguments are read as 16.16, so the identity here is
// 65536, 0, 0, 65536, 0, 0 and not ones.
void DTAffine2D::Init(int a_, int b_, int c_, int d_, int tx_, int ty_) {
    Init(AffineFromFixed(a_), AffineFromFixed(b_), AffineFromFixed(c_), AffineFromFixed(d_), AffineFromFixed(tx_), AffineFromFixed(ty_));
}

void DTAffine2D::Init(const Utility::COffsetAffine2D* m) {
    int fa = 0, fb = 0, fc = 0, fd = 0, fdx = 0, fdy = 0, fsx = 0, fsy = 0;
    m->Fetch(&fa, &fb, &fc, &fd, &fdx, &fdy, &fsx, &fsy);
    a = AffineFromFixed(fa), b = AffineFromFixed(fb), c = AffineFromFixed(fc), d = AffineFromFixed(fd);
    const float sx = AffineFromFixed(fsx), sy = AffineFromFixed(fsy);
    // The fixed map subtracts its source offset before the linear part; multiplying that out
    // leaves one translation. With a = 2, c = 0, sx = 10 and fdx worth 5, tx is 5 - 20 = -15, and
    // x = 10 still lands on 5. The linear fields must be set first, as both sums read them.
    tx = AffineFromFixed(fdx) - (a * sx + c * sy);
    ty = AffineFromFixed(fdy) - (b * sx + d * sy);
}

void DTAffine2D::Fetch(float* a_, float* b_, float* c_, float* d_, float* tx_, float* ty_) const {
    StoreAffineField(a_, a), StoreAffineField(b_, b), StoreAffineField(c_, c), StoreAffineField(d_, d), StoreAffineField(tx_, tx), StoreAffineField(ty_, ty);
}

void DTAffine2D::Fetch(int* a_, int* b_, int* c_, int* d_, int* tx_, int* ty_) const {
    StoreAffineField(a_, a), StoreAffineField(b_, b), StoreAffineField(c_, c), StoreAffineField(d_, d), StoreAffineField(tx_, tx), StoreAffineField(ty_, ty);
}

// Moves the output: the vector is added after the linear part and is not scaled or rotated by it.
void DTAffine2D::Translate(const Utility::Vector2D& v) {
    tx += v.x;
    ty += v.y;
}

void DTAffine2D::Translate(const Utility::CFixedVector2& v) {
    tx = static_cast<float>(static_cast<double>(tx) + v.x / 65536.0);
    ty = static_cast<float>(static_cast<double>(ty) + v.y / 65536.0);
}

void DTAffine2D::Transform(Utility::Vector2D& p) const {
    // Both inputs are copied first, since p.x is overwritten before the second sum needs it.
    const float x = p.x, y = p.y;
    p.x = a * x + c * y + tx;
    p.y = b * x + d * y + ty;
}

void DTAffine2D::Transform(Utility::CFixedPoint2& p) const {
    Utility::Vector2D v;
    FixedPoint2toVector2D(p, v);
    Transform(v);
    Vector2DtoFixedPoint2(v, p);
}

// Leaves the translation out, as suits differences between points and directions.
void DTAffine2D::VecTransform(Utility::Vector2D& v) const {
    const float x = v.x, y = v.y;
    v.x = a * x + c * y;
    v.y = b * x + d * y;
}

float DTAffine2D::InverseFactor() const {
    const float det = a * d - b * c;
    // Only an exact zero is caught; a nearly singular matrix gives a very large factor.
    return det == 0.0f ? 0.0f : 1.0f / det;
}

// Undoes the steps in reverse: the translation comes off first, then the adjugate matrix times
// 1/det is applied. With a = d = 2, b = c = 0 and tx = 10, x = 14 gives u = 4, k = 0.25 and a
// result of 2.
void DTAffine2D::InverseMap(float& x, float& y, bool with_translation) const {
    const float k = InverseFactor();
    const float u = with_translation ? x - tx : x;
    const float v = with_translation ? y - ty : y;
    x = (d * u - c * v) * k;
    y = (a * v - b * u) * k;
}

void DTAffine2D::InverseTransform(Utility::Vector2D& p) const { InverseMap(p.x, p.y, true); }

void DTAffine2D::InverseTransform(Utility::CFixedPoint2& p) const {
    Utility::Vector2D v;
    FixedPoint2toVector2D(p, v);
    InverseTransform(v);
    Vector2DtoFixedPoint2(v, p);
}

void DTAffine2D::InverseTransformVec(Utility::Vector2D& v) const { InverseMap(v.x, v.y, false); }

namespace {

template <typename Map>
void MapBoxCorners(DTBounds* box, Map map) {
    if (box->Null()) return;
    Utility::Vector2D corners[4];
    box->GetPoints(corners[0], corners[1], corners[2], corners[3]);
    // The corners are already copied out, so the box can be emptied and regrown from the mapped
    // points alone. The result stays axis-aligned, so a rotated box usually grows, and mapping it
    // back need not restore the original.
    box->SetEmpty();
    for (Utility::Vector2D& p : corners) {
        map(p);
        DTBounds point(p.x, p.y, p.x, p.y);
        box->Add(point);
    }
}

} // namespace

void DTAffine2D::TransformBounds(DTBounds* box) const {
    MapBoxCorners(box, [this](Utility::Vector2D& p) { Transform(p); });
}

void DTAffine2D::InverseTransformBounds(DTBounds* box) const {
    MapBoxCorners(box, [this](Utility::Vector2D& p) { InverseTransform(p); });
}

void DTAffine2D::SetScaling(float s, const Utility::Vector2D& p) {
    a *= s, b *= s, c *= s, d *= s;
    // Equals s * tx + (1 - s) * p.x. With s = 2, p.x = 10 and tx = 4 it gives -2: an input whose
    // linear part was 6 mapped onto 10, and now 12 - 2 is 10 again.
    tx = tx + (p.x - tx) * (1.0f - s);
    ty = ty + (p.y - ty) * (1.0f - s);
}

// Here s is 16.16 too, so 131072 doubles the size.
void DTAffine2D::SetScaling(int s, const Utility::CFixedPoint2& p) {
    Utility::Vector2D centre;
    FixedPoint2toVector2D(p, centre);
    SetScaling(AffineFromFixed(s), centre);
}

void DTAffine2D::ComposeBefore(const DTAffine2D* o) {
    // The old fields are needed after they are overwritten. Only this side is copied, so o must be
    // a different object.
    const DTAffine2D t = *this;
    a = t.a * o->a + t.c * o->b;
    b = t.b * o->a + t.d * o->b;
    c = t.a * o->c + t.c * o->d;
    d = t.b * o->c + t.d * o->d;
    // The translation of o passes through this linear part: a doubling composed before with a
    // shift of 5 ends up shifting by 10.
    tx = t.a * o->tx + t.c * o->ty + t.tx;
    ty = t.b * o->tx + t.d * o->ty + t.ty;
}

// Axis scales of 2 and 8 give a determinant of 16 and a scale of 4.
float DTAffine2D::GetScale() const { return std::sqrt(std::fabs(a * d - b * c)); }

void DTAffine2D::Master(const DTMasterAffine2D* m) {
    const double cs = std::cos(m->angle), sn = std::sin(m->angle);
    const double fx = m->flip_horizontal ? -1.0 : 1.0;
    const double fy = m->flip_vertical ? -1.0 : 1.0;
    // A flip is a negative axis scale, folded in before the rotation.
    const double x_axis = fx * m->scale_horizontal * m->scale;
    const double y_axis = fy * m->scale_vertical * m->scale;
    a = static_cast<float>(x_axis * cs);
    b = static_cast<float>(-x_axis * sn);
    // The y axis is first leaned to (slant, 1), then rotated and scaled, so slant is a ratio of x
    // shift to height and not an angle. With y down, a positive angle turns counterclockwise on
    // screen: at a quarter turn the x axis points to (0, -1), which is up.
    c = static_cast<float>(y_axis * (m->slant * cs + sn));
    d = static_cast<float>(y_axis * (cs - m->slant * sn));
    tx = static_cast<float>(m->offset[0]);
    ty = static_cast<float>(m->offset[1]);
}

namespace {

void AddPlacementOffset(Utility::Vector2D& p, const Utility::Vector2D& offset) {
    p.x += offset.x;
    p.y += offset.y;
}

} // namespace

// A transform without a placement maps through the offset alone.
void DTFullTransform::TransformPoint(const Utility::Vector2D& in, Utility::Vector2D& out) const {
    if (placement)
        placement->TransformPoint(in, out, reference);
    else
        out = in;
    // Added after the placement, so the offset never influences how the placement maps the point.
    AddPlacementOffset(out, offset);
}

void DTFullTransform::TransformShape(const TShapePoint& in, TShapePoint& out) const {
    if (placement)
        placement->TransformShape(in, out, reference);
    else
        out = in;
    // The controls are positions like the anchor, so all three must move together or the curve
    // would change shape.
    AddPlacementOffset(out.anchor, offset);
    AddPlacementOffset(out.c1, offset);
    AddPlacementOffset(out.c2, offset);
}

void DTFullTransform::TransformShapes(const TShapePoint* in, TShapePoint* out, int count) const {
    // The placement gets the whole run in one call, so it can use its own batch mapping. Without
    // one, a negative count is held at 0 to keep the copy range valid.
    if (placement)
        placement->TransformShapes(in, out, count, reference);
    else
        std::copy(in, in + std::max(count, 0), out);
    for (int i = 0; i < count; ++i) {
        AddPlacementOffset(out[i].anchor, offset);
        AddPlacementOffset(out[i].c1, offset);
        AddPlacementOffset(out[i].c2, offset);
    }
}

void DTFullTransform::TransformBounds(const DTBounds& in, DTBounds& out) const {
    if (placement)
        placement->TransformBounds(in, out, reference);
    else
        out = in;
    // A shift leaves the box's size alone, so it can be applied to the finished bounds.
    out.Translate(offset);
}

} // namespace Zantiq::Orvella::ShapeKernel
