// The placement base: setters of the body and shadow, moving the text and its
// shadow with their cached masks, mapping through the placement and the
// curve, pixel sizes, the origin marker and blur margins.
#include "text/object_placement.h"

#include <cmath>

#include "platform/core/float_to_int.h"
#include "text/text_ranges.h"

namespace Zantiq::Orvella::Text {

namespace {

// A move of whole pixels that the document coordinates hold.
bool WholeNumbers(const Utility::Vector2D& d) {
    // NaN fails the first comparison because it equals nothing, but infinity equals its own trunc,
    // so the Holds tests are what bound it before MoveRect casts to int.
    return d.x == std::trunc(d.x) && d.y == std::trunc(d.y) && TextRanges::kFixed.Holds(d.x) &&
           TextRanges::kFixed.Holds(d.y);
}

bool Blurred(const TStandardProperties& p) { return p.focus > 0.0f || p.mbAmount > 0.0f; }

// The casts drop any fraction, so d must already have passed WholeNumbers; both edges move
// together and the size stays the same.
void MoveRect(Utility::CRect& r, const Utility::Vector2D& d) {
    const int dx = int(d.x), dy = int(d.y);
    r.left += dx, r.right += dx, r.top += dy, r.bottom += dy;
}

} // namespace

// Adding 0.5 before the truncation rounds positive values to the nearest step: 0.5 gives 32768 and
// 1.0 gives 65536, the full strength of an opacity.
int32_t PlacementFixed(double v) { return SaturateToInt32(v * 65536.0 + 0.5); }

int32_t PlacementFixedAngle(double radians) {
    if (!std::isfinite(radians)) return 0;
    // Angles up to a whole turn stay as they are, so 5.0 remains 5.0, while 7.0 becomes about
    // 0.717. Without this step an angle such as 40000 would be held at the end of the 16.16 range
    // and lose its direction.
    return PlacementFixed(std::fabs(radians) > 6.283185307179586 ? std::remainder(radians, 6.283185307179586)
                                                                  : radians);
}

// Both the text and the curve are kept by address, so they must outlive the placement.
CObjectPlacement::CObjectPlacement(CText* text_, CPixel body_colour,
                                   ShapeKernel::DTCurveTransformation& curve_)
    : text(text_), bodyColor(body_colour), curve(&curve_) {
    const double origin[2] = {0.0, 0.0};
    master.Init(false, false, 1, 1, 0, 1, 0, origin);
    // The affine is set directly here; later changes of master reach it through MasterChanged.
    placementAffine.InitIdent();
}

// Nulling the pointer makes a second call harmless and lets the next mask preparation start from
// an empty slot.
void CObjectPlacement::DeleteBodyMask() {
    delete bodyMask;
    bodyMask = nullptr;
}

void CObjectPlacement::DeleteShadowMask() {
    delete shadowMask;
    shadowMask = nullptr;
}

// The division is undone when a mask is made: 18 is stored as 0.5 and multiplied by 36 again. Zero
// drops the mask even if motion blur is still set, which costs only a new allocation, as rendering
// prepares the mask before using it.
void CObjectPlacement::SetFocus(float v) {
    body.focus = v / 36.0f;
    if (v == 0.0f) DeleteBodyMask();
}

void CObjectPlacement::SetMBAmount(float v) {
    body.mbAmount = v / 36.0f;
    if (v == 0.0f) DeleteBodyMask();
}

// The inner shadow keeps its mask whatever its blur.
void CObjectPlacement::SetShadowFocus(float v) {
    shadow.focus = v / 36.0f;
    // This reads the flag that ResetShadow derives, not the requested kind, so a newly requested
    // kind counts only after ResetShadow has run.
    if (v == 0.0f && !insideShadow) DeleteShadowMask();
}

void CObjectPlacement::SetShadowMBAmount(float v) {
    shadow.mbAmount = v / 36.0f;
    if (v == 0.0f && !insideShadow) DeleteShadowMask();
}

// Rendering reads only these two derived flags, so a change of the requested ones shows after this
// call. Requested and not outside gives an inner shadow; not requested clears both.
void CObjectPlacement::ResetShadow() {
    shadowOn = shadowRequested;
    insideShadow = shadowRequested && !shadowOutside;
}

void CObjectPlacement::FollowMasks(const Utility::Vector2D& d, bool moved_text) {
    // A mask cut by the render rectangle misses its cut-off part: the next render rebuilds it.
    if ((Blurred(shadow) || insideShadow) && WholeNumbers(d) && !shadowMaskClipped) MoveRect(shadowMaskRect, d);
    // The shadow's offset is relative to the text, so its mask follows either kind of move, while
    // the body's mask follows only a move of the text itself.
    if (moved_text && Blurred(body) && WholeNumbers(d) && !bodyMaskClipped) MoveRect(bodyMaskRect, d);
}

// The offset is summed in double so that many small moves lose little. The affine is rebuilt from
// master straight away, and the text bounds are shifted instead of being computed again.
void CObjectPlacement::Translate(const Utility::Vector2D& d) {
    master.offset[0] += double(d.x);
    master.offset[1] += double(d.y);
    MasterChanged();
    InvalidateCharacterBounds();
    textBounds.Translate(d);
    FollowMasks(d, true);
}

void CObjectPlacement::SetPosition(const Utility::Vector2D& p) {
    // The difference is taken in double before narrowing: from an offset of (4, 5) to (10, 20) the
    // move is (6, 15).
    const Utility::Vector2D d{float(double(p.x) - master.offset[0]), float(double(p.y) - master.offset[1])};
    Translate(d);
}

// The text bounds stay put because they exclude the shadow; its offset is added where shadow
// bounds or masks are made.
void CObjectPlacement::TranslateShadow(const Utility::Vector2D& d) {
    shadowOffset.x += d.x;
    shadowOffset.y += d.y;
    FollowMasks(d, false);
}

void CObjectPlacement::SetShadowOffset(const Utility::Vector2D& p) {
    TranslateShadow(Utility::Vector2D{p.x - shadowOffset.x, p.y - shadowOffset.y});
}

void CObjectPlacement::TransformUpdate() { GetTextBoundsNoBlur(textBounds); }

void CObjectPlacement::MoveBezier(Point p) { MoveBezier(Utility::Vector2D{float(p.h), float(p.v)}); }

// Only the characters' bounds are marked stale; textBounds keeps its old value until
// TransformUpdate or a render into a picture.
void CObjectPlacement::MoveBezier(const Utility::Vector2D& p) {
    curve->MoveBezier(p);
    InvalidateCharacterBounds();
}

void CObjectPlacement::GetCenter(Point& out) const {
    Utility::Vector2D c;
    curve->GetCenter(c);
    // Truncation goes toward zero on both sides of the origin: 2.7 gives 2 and -2.7 gives -2.
    out.h = int16_t(std::trunc(TextRanges::InDocument(c.x)));
    out.v = int16_t(std::trunc(TextRanges::InDocument(c.y)));
}

void CObjectPlacement::TransformPoint(const Utility::Vector2D& in, Utility::Vector2D& out, const Utility::Vector2D& reference) const {
    TransformPointMapped(in, out, MappedReference(reference));
}

Utility::Vector2D CObjectPlacement::MappedReference(const Utility::Vector2D& reference) const {
    Utility::Vector2D ref = reference;
    placementAffine.Transform(ref);
    return ref;
}

void CObjectPlacement::TransformPointMapped(const Utility::Vector2D& in, Utility::Vector2D& out, const Utility::Vector2D& mapped_reference) const {
    // The affine works in place, so it gets a copy; this also lets in and out be the same point.
    Utility::Vector2D p = in;
    placementAffine.Transform(p);
    curve->Transform(p, out, mapped_reference);
}

void CObjectPlacement::TransformShape(const ShapeKernel::TShapePoint& in,
                                      ShapeKernel::TShapePoint& out,
                                      const Utility::Vector2D& reference) const {
    const Utility::Vector2D ref = MappedReference(reference);
    TransformPointMapped(in.anchor, out.anchor, ref);
    TransformPointMapped(in.c1, out.c1, ref);
    TransformPointMapped(in.c2, out.c2, ref);
}

void CObjectPlacement::TransformShapes(const ShapeKernel::TShapePoint* in, ShapeKernel::TShapePoint* out, int count,
                                       const Utility::Vector2D& reference) const {
    // The curve is followed only if its mode is not straight and it has at least two samples;
    // otherwise its start alone is used.
    if (!(curve->curve_mode == ShapeKernel::DTCurveTransformation::kStraightLine || curve->Sampling().Count() < 2)) {
        const Utility::Vector2D ref = MappedReference(reference);
        for (int i = 0; i < count; ++i) {
            TransformPointMapped(in[i].anchor, out[i].anchor, ref);
            TransformPointMapped(in[i].c1, out[i].c1, ref);
            TransformPointMapped(in[i].c2, out[i].c2, ref);
        }
        return;
    }
    // A straight curve moves every point to its start and needs no reference.
    const ShapeKernel::DTAffine2D& m = placementAffine;
    const Utility::Vector2D start = curve->Start();
    const auto map = [&m, &start](const Utility::Vector2D& p, Utility::Vector2D& q) {
        // Both coordinates are read before q is written, so a shape may be mapped onto itself.
        // With an identity affine and a start of (100, 50), (3, 4) becomes (103, 54).
        const float x = p.x, y = p.y;
        const float mx = m.a * x + m.c * y + m.tx;
        const float my = m.b * x + m.d * y + m.ty;
        q = {mx + start.x, my + start.y};
    };
    for (int i = 0; i < count; ++i) {
        map(in[i].anchor, out[i].anchor);
        map(in[i].c1, out[i].c1);
        map(in[i].c2, out[i].c2);
    }
}

void CObjectPlacement::TransformBounds(const ShapeKernel::DTBounds& in, ShapeKernel::DTBounds& out,
                                       const Utility::Vector2D& reference) const {
    // The input is read after this, so in and out must be different objects.
    out.SetEmpty();
    // On a straight curve each point is mapped as TransformShapes maps it.
    const bool straight =
        curve->curve_mode == ShapeKernel::DTCurveTransformation::kStraightLine || curve->Sampling().Count() < 2;
    const ShapeKernel::DTAffine2D& m = placementAffine;
    const Utility::Vector2D start = curve->Start();
    const Utility::Vector2D ref = straight ? Utility::Vector2D{} : MappedReference(reference);
    for (int i = 0; i <= 3; ++i)
        for (int j = 0; j <= 3; ++j) {
            // The grid includes the edges exactly: for left 0 and right 30, i from 0 to 3 gives
            // 30, 20, 10 and 0.
            const Utility::Vector2D p{(float(i) * in.left + float(3 - i) * in.right) / 3.0f,
                             (float(j) * in.top + float(3 - j) * in.bottom) / 3.0f};
            Utility::Vector2D q;
            if (straight) {
                const float mx = m.a * p.x + m.c * p.y + m.tx;
                const float my = m.b * p.x + m.d * p.y + m.ty;
                q = {mx + start.x, my + start.y};
            } else {
                TransformPointMapped(p, q, ref);
            }
            out.Add(ShapeKernel::DTBounds(q.x, q.y, q.x, q.y));
        }
}

void CObjectPlacement::OneScreenPixel(float* x, float* y) {
    OneDatabasePixel(x, y);
    const float zoom = ViewZoom();
    // At zoom 2 a screen pixel is half a document pixel; a zoom of zero or less leaves the
    // document pixel's size.
    if (zoom > 0.0f) *x /= zoom, *y /= zoom;
}

// The marker is two bars, each one pixel thick and reaching three pixels either way; each is
// mapped through the affine before the two are joined.
void CObjectPlacement::OriginBounds(ShapeKernel::DTBounds* out) {
    float a = 0.0f, b = 0.0f;
    OneScreenPixel(&a, &b);
    ShapeKernel::DTBounds vertical(-0.5f * a, -3.0f * b, 0.5f * a, 3.0f * b);
    ShapeKernel::DTBounds horizontal(-3.0f * a, -0.5f * b, 3.0f * a, 0.5f * b);
    placementAffine.TransformBounds(&vertical);
    placementAffine.TransformBounds(&horizontal);
    out->SetEmpty();
    out->Add(vertical);
    out->Add(horizontal);
}

void CObjectPlacement::DefocusOutsize(ShapeKernel::DTBounds* bounds, bool of_shadow) const {
    const TStandardProperties& p = of_shadow ? shadow : body;
    const bool defocus = p.focus != 0.0f;
    const float amount = defocus ? p.focus : p.mbAmount;
    // Written as a negated comparison so that a NaN amount returns here too, as do zero and
    // negative ones.
    if (bounds->Null() || !(amount > 0.0f)) return;
    // A blur beyond the largest a text keeps has the largest one's margins.
    const float pixels = TextRanges::kBlur.Nearest(amount * 36.0f);
    const int r = PlacementFixed(pixels);
    short h = 0, v = 0;
    if (defocus) {
        h = v = short(Utility::CMask8::DefocusSidebearing(r));
    } else {
        Utility::CMask8::MotionBlurSidebearing(r, PlacementFixedAngle(p.mbAngle), &h, &v);
    }
    // A negative inset grows the box by h on the left and right and by v at the top and bottom.
    bounds->Inset(-float(h), -float(v));
}

void CObjectPlacement::DefocusAndTranslate(ShapeKernel::DTBounds& bounds, bool of_shadow) const {
    DefocusOutsize(&bounds, of_shadow);
    if (of_shadow) bounds.Translate(shadowOffset);
}

} // namespace Zantiq::Orvella::Text
