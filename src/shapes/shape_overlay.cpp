// The shape gestures' overlay pieces and the window rectangles they cover.
#include "shapes/shape_overlay.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "document/edit_area.h"
#include "document/neutral/neutral_pens.h"
#include "document/overlay.h"

namespace Zantiq::Orvella::Shapes {

namespace Neutral = Zantiq::Neutral;

namespace {

// One pixel wide and high, so a box built from dots includes its far edge: dots at x 10 and 20
// span 10 to 21.
OverlayRect OverlayDot(const Neutral::CNPoint& p) { return OverlayRect(p.x, p.y, 1, 1); }

OverlayRect OverlayUnion(const OverlayRect& a, const OverlayRect& b) { return a.unionRect(b); }

// Compares after mapping to the window, so points that differ in 16.16 still count as the same
// when the zoom puts them on one pixel. The float comparison is exact because the mapped
// coordinates are whole numbers.
bool OverlaySameOnScreen(EditArea& area, const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    const Neutral::CNPoint pa = overlay_window_point(area, a), pb = overlay_window_point(area, b);
    return pa.x == pb.x && pa.y == pb.y;
}

bool OverlayShowsWings(const control_point& r) { return (r.flags & kPointWingsShown) != 0; }

// Every affected anchor of the shape and its members with the record after
// it (the closing record after the last).
template <class F> void OverlayAffectedSegments(Picture::shape* s, F&& f) {
    for_shape_and_members(s, [&](Picture::shape* each) {
        int n = 0;
        control_point* r = shape_points(each, n);
        if (r == nullptr) return;
        // Pairs each affected anchor with its successor; with n = 3 the last pair is r[2] and
        // r[3], so the array must hold n + 1 records.
        for (int i = 0; i < n; ++i)
            if ((r[i].flags & kPointAffected) != 0) f(r[i], r[i + 1]);
    });
}

template <class F> void OverlayShapes(Picture::cruiser_group* group, F&& f) {
    walk_layers_deep(group, [&](Picture::cruiser* item) {
        // The kind test is what makes the downcast valid; groups and other layers met on the walk
        // are passed over.
        if (item->kind == Picture::kCruiserShape) f(static_cast<Picture::shape*>(item));
        return true;
    });
}

} // namespace

// The mapping ends in a Point of whole window pixels, so every rectangle and comparison built on
// it works at pixel steps, not at 16.16 precision.
Neutral::CNPoint overlay_window_point(EditArea& area, const Utility::CFixedPoint2& p) {
    int in[2] = {p.x, p.y};
    Point out{0, 0};
    area.picture_fixed_to_window_point(in, &out);
    return Neutral::CNPoint(float(out.h), float(out.v));
}

// A record carries its segment's start anchor and both control points, and the next record
// supplies the end anchor. A Bezier curve stays inside the hull of these four points, so their box
// encloses it without tracing the curve.
OverlayRect InvalidateCurve(EditArea& area, const control_point& P, const control_point& Q) {
    OverlayRect r = OverlayDot(overlay_window_point(area, P.point));
    r = OverlayUnion(r, OverlayDot(overlay_window_point(area, P.wing)));
    r = OverlayUnion(r, OverlayDot(overlay_window_point(area, P.handle)));
    return OverlayUnion(r, OverlayDot(overlay_window_point(area, Q.point)));
}

// Q is the record before P: its handle is the wing arriving at P.point, while P.wing is the one
// leaving. Each side depends on its own record's flag, so one wing can show without the other. A
// null Q skips the arriving side, and when neither side shows the result is ZeroRect.
OverlayRect InvalidateSlope(EditArea& area, const control_point& P, const control_point* Q) {
    OverlayRect r = OverlayRect::ZeroRect;
    if (Q != nullptr && OverlayShowsWings(*Q)) {
        r = OverlayUnion(r, OverlayDot(overlay_window_point(area, Q->handle)));
        r = OverlayUnion(r, OverlayDot(overlay_window_point(area, P.point)));
        // A wing lying on its anchor's pixel has no mark of its own, so only one standing visibly
        // apart adds a hotspot.
        if (!OverlaySameOnScreen(area, Q->handle, P.point)) r = OverlayUnion(r, InvalidateHotspot(area, Q->handle, kHotspotWing));
    }
    if (OverlayShowsWings(P)) {
        r = OverlayUnion(r, OverlayDot(overlay_window_point(area, P.point)));
        r = OverlayUnion(r, OverlayDot(overlay_window_point(area, P.wing)));
        // The out wing's mark, drawn where the wing stands off its anchor.
        if (!OverlaySameOnScreen(area, P.wing, P.point)) r = OverlayUnion(r, InvalidateHotspot(area, P.wing, kHotspotWing));
        // The anchor's own mark is added only along with the leaving wing, under P's flag.
        const int kind = (P.flags & kPointSelected) != 0 ? kHotspotSelectedAnchor : kHotspotAnchor;
        r = OverlayUnion(r, InvalidateHotspot(area, P.point, kind));
    }
    return r;
}

OverlayRect InvalidateHotspot(EditArea& area, const Utility::CFixedPoint2& point, int kind) {
    if (kind != kHotspotWing && kind != kHotspotAnchor && kind != kHotspotSelectedAnchor) return OverlayRect::ZeroRect;
    const bool large = large_shape_handles();
    Utility::CFixedPoint2 p = point;
    // Small marks are placed from a point half of one_pixel() further along both axes, shifted
    // before the mapping to the window. The addition is done in 64 bits so that it cannot overflow
    // itself.
    if (!large) {
        const int32_t half = area.one_pixel() / 2;
        p = Utility::CFixedPoint2(int32_t(int64_t(p.x) + half), int32_t(int64_t(p.y) + half));
    }
    const Neutral::CNPoint at = overlay_window_point(area, p);
    // For a point mapped to (100, 50), a large anchor starts at (97, 47) with size 4, a large wing
    // at (98, 48) with size 3 and any small mark at (98, 48) with size 2. Selected and plain
    // anchors get the same box, which is then expanded by 10.
    float size = 2, offset = 2;
    if (large) {
        size = kind == kHotspotWing ? 3 : 4;
        offset = kind == kHotspotWing ? 2 : 3;
    }
    return OverlayRect(at.x - offset, at.y - offset, size, size).expand(10, 10);
}

// Walks the same segments as draw_affected_curves_shape; the two must keep the same selection, or
// curves would be drawn outside the invalidated area. Without affected anchors the result is
// ZeroRect.
OverlayRect InvalidateAffectedCurvesShape(EditArea& area, Picture::shape* s) {
    OverlayRect r = OverlayRect::ZeroRect;
    OverlayAffectedSegments(s, [&](const control_point& a, const control_point& b) { r = OverlayUnion(r, InvalidateCurve(area, a, b)); });
    return r;
}

OverlayRect InvalidateAffectedCurves(EditArea& area, Picture::cruiser_group* group) {
    OverlayRect r = OverlayRect::ZeroRect;
    OverlayShapes(group, [&](Picture::shape* s) { r = OverlayUnion(r, InvalidateAffectedCurvesShape(area, s)); });
    return r;
}

void draw_affected_curves_shape(IOverlayContext& context, EditArea& area, Picture::shape* s) {
    OverlayAffectedSegments(s, [&](const control_point& a, const control_point& b) { draw_overlay_curve(context, area, a, b); });
}

void draw_affected_curves(IOverlayContext& context, EditArea& area, Picture::cruiser_group* group) {
    OverlayShapes(group, [&](Picture::shape* s) { draw_affected_curves_shape(context, area, s); });
}

// Only divides the 16.16 values into units and does not map them to the window. One unit is added
// on each side, so a level or upright line still has thickness: x from 5 to 9 gives left 4 and
// width 6. Left and top stop at 0 without shortening the size, so 0 to 10 gives left 0 and width
// 12.
OverlayRect RectFromLinePoints(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    const double ax = a.x / 65536.0, ay = a.y / 65536.0, bx = b.x / 65536.0, by = b.y / 65536.0;
    return OverlayRect(float(std::max(0.0, std::min(ax, bx) - 1)), float(std::max(0.0, std::min(ay, by) - 1)),
                       float(std::fabs(ax - bx) + 2), float(std::fabs(ay - by) + 2));
}

// The box of the control points, which encloses the curve. Unlike RectFromLinePoints it adds no
// margin and does not stop at 0, so four points on one level give zero height. No window mapping
// takes place here either.
OverlayRect RectFromBezierPoints(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b, const Utility::CFixedPoint2& c,
                                 const Utility::CFixedPoint2& d) {
    const int32_t xs[4] = {a.x, b.x, c.x, d.x}, ys[4] = {a.y, b.y, c.y, d.y};
    const double left = *std::min_element(xs, xs + 4) / 65536.0, right = *std::max_element(xs, xs + 4) / 65536.0;
    const double top = *std::min_element(ys, ys + 4) / 65536.0, bottom = *std::max_element(ys, ys + 4) / 65536.0;
    return OverlayRect(float(left), float(top), float(right - left), float(bottom - top));
}

// The corners may come in either order. The one-pixel dots take in the right and bottom sides,
// which draw_overlay_marquee draws at those very coordinates.
OverlayRect InvalidateMarquee(EditArea& area, const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    return OverlayDot(overlay_window_point(area, a)).unionRect(OverlayDot(overlay_window_point(area, b)));
}

void draw_overlay_marquee(IOverlayContext& context, EditArea& area, const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b) {
    const Neutral::CNPoint pa = overlay_window_point(area, a), pb = overlay_window_point(area, b);
    // Sorted so that a drag up or to the left gives the same frame; the dash loops below count
    // upwards and would draw nothing with swapped sides.
    const int left = int(std::min(pa.x, pb.x)), right = int(std::max(pa.x, pb.x));
    const int top = int(std::min(pa.y, pb.y)), bottom = int(std::max(pa.y, pb.y));
    // The tight zebra: black, then white every other two pixels.
    const auto* pen = Neutral::CNPen::TightZebraPen();
    // The top byte is forced on to make the pen's colour opaque; without a pen the frame falls
    // back to opaque black.
    context.SetPen(pen != nullptr ? (pen->Colour() | 0xFF000000u) : 0xFF000000u, 1);
    context.SetBrush(0);
    const int xy[8] = {left, top, right, top, right, bottom, left, bottom};
    context.DrawPoly(xy, 4, true);
    context.SetPen(0xFFFFFFFFu, 1);
    // Runs after the black outline so that the white lies over it. With left 10 and right 19 the
    // dashes start at 10, 14 and 18; top and bottom share these positions. A frame of no width
    // gets none here, but the loop down the sides still runs.
    for (int x = left; x < right; x += 4) {
        const int end = std::min(x + 1, right);
        context.DrawLine(x, top, end, top);
        context.DrawLine(x, bottom, end, bottom);
    }
    for (int y = top; y < bottom; y += 4) {
        const int end = std::min(y + 1, bottom);
        context.DrawLine(left, y, left, end);
        context.DrawLine(right, y, right, end);
    }
}

} // namespace Zantiq::Orvella::Shapes
