// The perspective grid tool's hit test, cursors and drags.
#include "tools/perspective_grid_tool.h"

#include "document/doc_event.h"
#include "document/grid.h"
#include "picture/canvas.h"
#include "picture/guide_overlay.h"


namespace Zantiq::Orvella::Tools {

namespace {

// Lets the user drag the perspective grid by its points and lines. HitTest compares a picture
// point with the global grid record, and the result picks the cursor and, on a press, the part
// held until release. Each move sends the pointer's position to the grid setters, changing both
// coordinates for a point and one for a line, and redraws the canvas if the setter reports a
// change.
bool GridToolNear(int32_t value, int32_t target) {
    return value >= target - CPerspectiveGridTool::kReach && value <= target + CPerspectiveGridTool::kReach;
}

} // namespace

CPerspectiveGridTool::Part CPerspectiveGridTool::HitTest(int32_t x, int32_t y) {
    if (!get_perspective_grid_on()) return kNothing;
    const Picture::grid_record& g = Picture::global_grid_read();
    const Point e = g.edges, v = g.vanish;
    const bool vertical = g.vertical_visible;
    // Points are tested before the lines that pass through them, or a line would win at the
    // crossing. With the edge point at h 200, v 300, a pointer at 205, 310 takes the point; at
    // 205, 311 it is out of vertical reach and takes the vertical edge, unless another part's
    // point is nearby.
    if (GridToolNear(y, e.v) && GridToolNear(x, e.h) && vertical) return kEdgePoint;
    if (GridToolNear(y, v.v) && GridToolNear(x, v.h)) return kVanishingPoint;
    if (GridToolNear(y, e.v)) return kEdgeHorizontal;
    if (GridToolNear(x, e.h) && vertical) return kEdgeVertical;
    return GridToolNear(y, v.v) ? kHorizon : kNothing;
}

int CPerspectiveGridTool::CursorOf(Part part) {
    switch (part) {
    case kEdgePoint:
    case kVanishingPoint: return 216;
    case kEdgeHorizontal:
    case kHorizon: return 119;
    case kEdgeVertical: return 118;
    case kNothing: break;
    }
    return 160;
}

void CPerspectiveGridTool::OnTrackCursor(const DocEvent& event) {
    ToolEnvironment::get().SetCursor(CursorOf(HitTest(event.picturePoint.h, event.picturePoint.v)));
}

void CPerspectiveGridTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    if (!get_perspective_grid_on()) return;
    busy = true;
    // The part is fixed here, so the drag keeps its hold however far the pointer moves. A press on
    // nothing still sets busy, but its moves change no grid value.
    mPart = HitTest(event.picturePoint.h, event.picturePoint.v);
    mLast = event.windowPoint.toPoint();
}

void CPerspectiveGridTool::OnMouseMove(const DocEvent& event) {
    const Point at = event.windowPoint.toPoint();
    // Repeated events at the same window pixel are dropped before any setter runs.
    if (!busy || (at.h == mLast.h && at.v == mLast.v)) return;
    // The event's picture point is its window point as the edit area maps it.
    const Point picture = event.picturePoint.toPoint();
    bool changed = false;
    switch (mPart) {
    case kEdgePoint: changed = set_grid_edges(picture); break;
    case kVanishingPoint: changed = set_grid_vanish(picture); break;
    // Points are written v first. With the edge at v 300, h 200, dragging to v 340, h 90 gives
    // 340, 200: the line moves up or down and h is kept.
    case kEdgeHorizontal: changed = set_grid_edges(Point{picture.v, Picture::global_grid_read().edges.h}); break;
    case kEdgeVertical: changed = set_grid_edges(Point{Picture::global_grid_read().edges.v, picture.h}); break;
    case kHorizon: changed = set_grid_vanish(Point{picture.v, Picture::global_grid_read().vanish.h}); break;
    case kNothing: break;
    }
    // The cursor follows the held part, not a new hit test, so it does not flicker when the
    // pointer outruns the line.
    ToolEnvironment::get().SetCursor(CursorOf(mPart));
    if (changed)
        if (Picture::canvas* c = event.GetCanvas()) c->Invalidate();
    mLast = at;
}

void CPerspectiveGridTool::OnMouseUp(const DocEvent&) {
    busy = false;
    mPart = kNothing;
}

void CPerspectiveGridTool::BeginTool(short) { mPart = kNothing; }

bool CPerspectiveGridTool::ChangePaletteState() {
    // When the base class reports false, the controls are left alone and the same answer is passed
    // on.
    if (!CTool::ChangePaletteState()) return false;
    // The grid's controls show its settings.
    grid_host().refreshControl(357);
    grid_host().refreshControl(356);
    grid_host().refreshControl(355);
    grid_host().refreshControl(354);
    return true;
}

} // namespace Zantiq::Orvella::Tools
