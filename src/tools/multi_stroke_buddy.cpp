/*
 * Collects the path points of a multi stroke in one shared object and draws them as dots. AddPoint
 * thins the path against the last kept point and grows the caller's dirty rectangle, even for a
 * point it drops; DrawOverlay then paints what was kept.
 */
#include "tools/multi_stroke_buddy.h"

#include <algorithm>

#include "document/edit_area.h"
#include "platform/classic/quickdraw.h"
#include "tools/segmented_strokes.h"

namespace Zantiq::Orvella::Tools {

namespace {

Rect squareAround(Point p, int side) {
    const int before = side / 2;
    return Rect{int16_t(p.v - before), int16_t(p.h - before), int16_t(p.v - before + side),
                int16_t(p.h - before + side)};
}

bool rectsMeet(const Rect& a, const Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

} // namespace

CMultiStrokeBuddy& CMultiStrokeBuddy::instance() {
    static CMultiStrokeBuddy buddy;
    return buddy;
}

void CMultiStrokeBuddy::AddPoint(Point p, Document::EditArea* area, bool restart, Rect& dirty) {
    const Rect square = squareAround(p, 6);
    if (dirty.right <= dirty.left || dirty.bottom <= dirty.top)
        dirty = square;
    else
        dirty = UnitedRects(dirty, square);
    // Without a restart, a point is dropped when it lies from 5 less to 6 more than the last kept
    // one on both axes: after 100,100 a point at 106,100 is dropped and one at 107,100 kept.
    if (restart)
        points_.clear();
    else if (!points_.empty() && rectsMeet(squareAround(points_.back(), 7), square))
        return;
    points_.push_back(p);
    if (area) area->invalidateOverlayRect(square);
}

void CMultiStrokeBuddy::DrawOverlay(Document::IOverlayContext& context, Document::EditArea&) {
    context.SetBrush(0xFF000000u);
    context.SetPen(0xFFFFFFFFu, 1);
    for (const Point& p : points_)
        draw_overlay_oval(context, Rect{int16_t(p.v - 2), int16_t(p.h - 2), int16_t(p.v + 2), int16_t(p.h + 2)});
    context.SetBrush(0);
    context.SetPen(0xFF000000u, 1);
}

} // namespace Zantiq::Orvella::Tools
