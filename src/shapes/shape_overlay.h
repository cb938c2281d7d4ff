// What the shape gestures draw over the edit area while they run, and the
// window rectangles to repaint so that the overlay follows them: one
// segment, an anchor with its wing lines, a hot spot, the affected segments
// of the canvas; and two picture-space boxes the pen uses for the same end.
#pragma once

#include "document/neutral/neutral_types.h"
#include "shapes/pen_digitise.h"

namespace Zantiq::Orvella::Shapes {

using OverlayRect = Zantiq::Neutral::CNRect;

// The window point of a 16.16 picture point (the area's zoom, turn and scroll).
Zantiq::Neutral::CNPoint overlay_window_point(EditArea& area, const Utility::CFixedPoint2& p);

// The union of 1 x 1 rectangles at the window points of the segment from
// P to Q (P's anchor, out wing and second handle, Q's anchor).
OverlayRect InvalidateCurve(EditArea& area, const control_point& P, const control_point& Q);
// What draw_overlay_slope(P, Q) covers: Q's second handle and P's anchor
// (with the wing's hot spot when they differ on screen) when Q shows wings;
// P's anchor and out wing with the anchor's hot spot (and the wing's when it
// stands off the anchor) when P shows wings.
OverlayRect InvalidateSlope(EditArea& area, const control_point& P, const control_point* Q);
// Hot spot kinds: 1 a wing, 2 an anchor, 3 a selected anchor.
enum : int { kHotspotWing = 1, kHotspotAnchor = 2, kHotspotSelectedAnchor = 3 };
// The hot spot's rectangle at a picture point grown by 10 on every side;
// empty for another kind.
OverlayRect InvalidateHotspot(EditArea& area, const Utility::CFixedPoint2& point, int kind);
// The segments that leave an affected anchor, over every shape and member of
// the group tree (or of one shape), as rectangles and drawn.
OverlayRect InvalidateAffectedCurves(EditArea& area, Picture::cruiser_group* group);
OverlayRect InvalidateAffectedCurvesShape(EditArea& area, Picture::shape* s);
void draw_affected_curves(IOverlayContext& context, EditArea& area, Picture::cruiser_group* group);
void draw_affected_curves_shape(IOverlayContext& context, EditArea& area, Picture::shape* s);

// In picture pixels: the box of two 16.16 points grown one pixel up and
// left (never below 0) and two wide; the box of four points.
OverlayRect RectFromLinePoints(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b);
OverlayRect RectFromBezierPoints(const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b, const Utility::CFixedPoint2& c,
                                 const Utility::CFixedPoint2& d);

// Draws the rectangle spanned by two picture points with the tight zebra pen.
void draw_overlay_marquee(IOverlayContext& context, EditArea& area, const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b);
// The window rectangle of that marquee.
OverlayRect InvalidateMarquee(EditArea& area, const Utility::CFixedPoint2& a, const Utility::CFixedPoint2& b);

} // namespace Zantiq::Orvella::Shapes
