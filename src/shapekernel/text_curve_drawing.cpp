// Drawing the text curve into the selection overlay: the sampled path, the
// selected point's control lines and the handle squares, and the boxes that
// drawing and the control polygon touch.
#include <cstddef>

#include "shapekernel/float_render.h"
#include "shapekernel/scan_converter.h"
#include "shapekernel/text_curve.h"
#include "utility/aa_line.h"
#include "utility/pixel_blocks.h"

namespace Zantiq::Orvella::ShapeKernel {

namespace {

// The square of half-size h around p in curve space.
void CurveDrawSquare(const Utility::Vector2D& p, float h, uint32_t colour, const DTAffine2D& view, Utility::CPicture* target,
                     const Utility::CRect& area) {
    // The half-size is in curve units and goes through the view with the corners, so callers
    // divide by the view scale to get a fixed size in pixels.
    const DTBounds box(p.x - h, p.y - h, p.x + h, p.y + h);
    DTRenderQuadrilateralIntoPicture(the_scan_converter(), box, Utility::Vector2D{box.left, box.top},
                                     Utility::Vector2D{box.right, box.top}, Utility::Vector2D{box.right, box.bottom},
                                     Utility::Vector2D{box.left, box.bottom}, CPixel(colour), 1.0f, 0, view, target, area);
}

// A half-size of 0 adds just the point itself.
void CurveDrawGrow(DTBounds& out, const Utility::Vector2D& p, float h) {
    out.Add(DTBounds(p.x - h, p.y - h, p.x + h, p.y + h));
}

} // namespace

bool DTCurveTransformation::RenderBezierIntoPicture(Utility::CPicture* target, const Utility::CRect& area,
                                                    const DTAffine2D& view) const {
    // Nothing to draw counts as success, and the curve data is not touched.
    if (curve_mode == kStraightLine || target == nullptr) return true;
    DTAffine2D local = view;
    // Moves the area's corner to the target's pixel (0, 0): with area.left at 100, a point the
    // view puts at x = 130 is drawn at x = 30. The clip below is therefore the area's size
    // starting at 0.
    local.Translate(Utility::Vector2D{-float(area.left), -float(area.top)});
    Utility::CRect clip(0, 0, area.bottom - area.top, area.right - area.left);
    Utility::CAALine line;
    line.picture = target;
    line.clip = &clip;
    // The end points are taken by value because Transform changes them in place; the curve itself
    // must stay in curve space.
    const auto draw = [&](Utility::Vector2D a, Utility::Vector2D b, uint32_t colour) {
        local.Transform(a);
        local.Transform(b);
        line.LineTo(a.x, a.y, b.x, b.y, 65536.0f, colour);
    };
    const std::vector<Utility::Vector2D>& points = sampling_->points;
    for (size_t k = 1; k < points.size(); ++k) draw(points[k - 1], points[k], kBezierColor);
    const int n = int(display_.pieces.size());
    const int s = selected_;
    const auto point = [&](int i) { return i == 0 ? display_.start : display_.pieces[size_t(i) - 1].end; };
    if (s >= 0 && s <= n) {
        // The control points meeting at point s belong to two pieces: c2 of the piece ending there
        // and c1 of the piece starting there. The start has no incoming line and the last point no
        // outgoing one.
        if (s > 0) draw(display_.pieces[size_t(s) - 1].c2, point(s), kBezierLineColor);
        if (s < n) draw(point(s), display_.pieces[size_t(s)].c1, kBezierLineColor);
    }
    // The squares go through the same area-relative transform as the lines,
    // so that both land on the target, whose corner is the area's.
    const float sigma = view.GetScale();
    // Written this way round so that a NaN scale is refused as well as zero; the lines are already
    // drawn by then.
    if (!(sigma > 0.0f)) return true;
    for (int i = 0; i < n; ++i) {
        // At scale 0.5 the half-size is 4 curve units, which is 2 pixels again, so squares keep
        // their size at any zoom.
        CurveDrawSquare(point(i), 2.0f / sigma, kBezierHandle, local, target, clip);
        if (i == s) CurveDrawSquare(display_.pieces[size_t(i)].c1, 1.0f / sigma, kBezierHandleCPout, local, target, clip);
        if (i + 1 == s) CurveDrawSquare(display_.pieces[size_t(i)].c2, 1.0f / sigma, kBezierHandleCPout, local, target, clip);
    }
    // The loop handles the start of each piece, so the last point is left over; with no pieces
    // this is the start itself.
    CurveDrawSquare(point(n), 2.0f / sigma, kBezierHandle, local, target, clip);
    return true;
}

void DTCurveTransformation::BezierPictureBounds(DTBounds& out, float sigma) const {
    out.SetEmpty();
    if (curve_mode == kStraightLine || !(sigma > 0.0f)) return;
    for (const Utility::Vector2D& p : sampling_->points) CurveDrawGrow(out, p, 0.0f);
    const int n = int(display_.pieces.size());
    const int s = selected_;
    const auto point = [&](int i) { return i == 0 ? display_.start : display_.pieces[size_t(i) - 1].end; };
    if (s >= 0 && s <= n) {
        CurveDrawGrow(out, point(s), 0.0f);
        if (s > 0) CurveDrawGrow(out, display_.pieces[size_t(s) - 1].c2, 0.0f);
        if (s < n) CurveDrawGrow(out, display_.pieces[size_t(s)].c1, 0.0f);
    }
    // A negative inset grows the box by one pixel's worth of curve units around the lines. It must
    // come before the squares, which bring their own half-size.
    out.Inset(-1.0f / sigma, -1.0f / sigma);
    for (int i = 0; i <= n; ++i) CurveDrawGrow(out, point(i), 2.0f / sigma);
    if (s >= 0 && s <= n) {
        if (s > 0) CurveDrawGrow(out, display_.pieces[size_t(s) - 1].c2, 1.0f / sigma);
        if (s < n) CurveDrawGrow(out, display_.pieces[size_t(s)].c1, 1.0f / sigma);
    }
}

void DTCurveTransformation::ComputeBezierBounds(DTBounds& out) const {
    out.SetEmpty();
    if (curve_mode == kStraightLine) return;
    CurveDrawGrow(out, display_.start, 0.0f);
    // A Bezier piece stays inside the hull of its end and control points, so their box holds the
    // path without looking at the samples.
    for (const DTBezier& b : display_.pieces) {
        CurveDrawGrow(out, b.c1, 0.0f);
        CurveDrawGrow(out, b.c2, 0.0f);
        CurveDrawGrow(out, b.end, 0.0f);
    }
    out.Inset(-10.0f, -10.0f);
}

} // namespace Zantiq::Orvella::ShapeKernel
