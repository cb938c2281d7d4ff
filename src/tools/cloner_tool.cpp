/*
 * Lets the user pick up, drag and release the source and destination points of the chosen brush,
 * and draws them over the picture. The points live in the brush's clone_control_state; the one
 * shared CloneMarkers object adds the edit mode, the active index, the drag start and the window
 * areas last covered. A drag runs through clone_marker_down, clone_marker_move and clone_marker_up
 * in that order, and the mode set by the press gates the other two. The handlers invalidate
 * overlay areas, and the draw functions read the same state when the overlay is painted.
 * CClonerTool separately swaps brush categories through ICloningServices.
 */
#include "tools/cloner_tool.h"

#include <algorithm>
#include <cmath>

#include "brush/engine/chosen_brush.h"
#include "brush/engine/clone_mapping.h"
#include "brush/engine/engine_state.h"
#include "document/edit_area.h"
#include "platform/classic/quickdraw.h"

namespace Zantiq::Orvella::Tools {

using Document::EditArea;

namespace {

// The control points of the chosen brush's engine.
Brush::clone_control_state& current_clone_points() {
    return *Brush::ChosenBrush::get().clone_points();
}

// The upper bound matches the four-entry Point arrays that callers hand to markerPoints, so a
// larger count cannot overrun them.
int sourceCount(const Brush::clone_control_state& cs) { return std::clamp<int>(cs.clone_cnt, 0, 4); }
// Points still awaited are left out of the count: clone_max 3 with clone_awaiting 1 gives 2.
int destCount(const Brush::clone_control_state& cs) {
    return std::clamp<int>(cs.clone_max - cs.clone_awaiting, 0, 4);
}

Point windowPointOf(EditArea& area, int16_t h, int16_t v) {
    // The conversion takes 16.16 fixed point, hence the factor 65536. The whole int16_t range fits
    // in an int: -32768 gives exactly the lowest 32-bit value.
    int in[2] = {h * 65536, v * 65536};
    Point out{};
    area.picture_fixed_to_window_point(in, &out);
    return out;
}

// Fills out from the front and returns how many entries are valid; the rest stay as the caller
// left them.
int markerPoints(const Brush::clone_control_state& cs, EditArea& area, bool source, Point out[4]) {
    const int n = source ? sourceCount(cs) : destCount(cs);
    for (int i = 0; i < n; ++i)
        out[i] = source ? windowPointOf(area, cs.clone_org_h[i], cs.clone_org_v[i])
                        : windowPointOf(area, cs.clone_dest_h[i], cs.clone_dest_v[i]);
    return n;
}

// Distances are measured in window pixels, so the reach on screen stays the same whatever the
// scale of the view. The result indexes the brush's point arrays directly.
int nearest(const DocEvent& event, bool source) {
    EditArea* area = event.GetArea();
    if (!area) return -1;
    Point points[4];
    const int n = markerPoints(current_clone_points(), *area, source, points);
    int best = -1;
    int minimum = CloneMarkers::kNear;
    for (int i = 0; i < n; ++i) {
        const double dh = points[i].h - event.windowPoint.h, dv = points[i].v - event.windowPoint.v;
        // Truncation widens the reach a little: offsets of 7 and 8 give 10.63, which becomes 10
        // and still counts as near.
        const int d = int(std::sqrt(dh * dh + dv * dv));
        if (d <= minimum) {
            minimum = d;
            best = i;
        }
    }
    return best;
}

Rect uniteMarkerRects(const Rect& a, const Rect& b) {
    // An empty a is the start of a union or a set that covered nothing yet. Joining it as a real
    // rectangle could stretch the result to the window's origin.
    if (a.right <= a.left || a.bottom <= a.top) return b;
    return UnitedRects(a, b);
}

Rect markerSquare(Point c, int size) {
    // Rect lists top, left, bottom, right. The far edge is the near edge plus size, so odd sizes
    // keep their full extent: size 9 around 100 spans 96 to 105, with pixel 100 in the middle.
    return Rect{int16_t(c.v - size / 2), int16_t(c.h - size / 2), int16_t(c.v - size / 2 + size),
                int16_t(c.h - size / 2 + size)};
}

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3.
int16_t roundAway(double v) { return int16_t(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5)); }

} // namespace

CloneMarkers& clone_markers() {
    static CloneMarkers markers;
    return markers;
}

void switchCloneEditMode(CloneEditMode mode) {
    CloneMarkers& m = clone_markers();
    const bool was = m.mode != CloneEditMode::None;
    m.mode = mode;
    // The old mode counts as well as the new one, because leaving edit mode must also repaint the
    // area to take the markers off the screen.
    if (was || mode != CloneEditMode::None) invalidateCloneRects(EditArea::GetCurrent(), true, true);
}

int cursor_near_clone_source(const DocEvent& event) { return nearest(event, true); }
int cursor_near_clone_dest(const DocEvent& event) { return nearest(event, false); }

// Builds a unit vector pointing away from the neighbours and puts the centre of the label box
// kLabelSize along it; the returned point is the box's top left. A single marker at 100, 100 gets
// its label at h 95, v 85.
Point findCloneNumberingPlacement(const Point* p, int n, int i) {
    if (n <= 0 || i >= n) return Point{0, 0};
    // Window v grows downwards, so -1 points up.
    double ux = 0, uy = -1;
    if (n > 1) {
        auto unit = [](Point from, Point to, double& x, double& y) {
            x = to.h - from.h;
            y = to.v - from.v;
            const double l = std::hypot(x, y);
            // Two markers at the same place have no direction; the zero vector is kept, and the
            // other neighbour alone decides.
            if (l > 0) {
                x /= l;
                y /= l;
            }
        };
        double ax, ay, bx, by;
        // The points are treated as a ring, so the first and last are neighbours. With two points
        // both neighbours are the same one, and the label lands on the extension of the line
        // between them.
        unit(p[(i - 1 + n) % n], p[i], ax, ay);
        unit(p[(i + 1) % n], p[i], bx, by);
        const double mx = (ax + bx) / 2, my = (ay + by) / 2, l = std::hypot(mx, my);
        // Neighbours on opposite sides cancel out: straight up.
        if (l > 1e-9) {
            ux = mx / l;
            uy = my / l;
        }
    }
    const double size = CloneMarkers::kLabelSize;
    // Worked case: for a marker at 0, 0 with neighbours at h 100, v 0 and h 0, v 100, both
    // components are -0.707, so each coordinate is -7.07 - 5 = -12.07 and the label starts at -12,
    // -12.
    return Point{roundAway(p[i].v + uy * size - size / 2), roundAway(p[i].h + ux * size - size / 2)};
}

Rect makeCloneRect(const Point* points, int n) {
    Rect r{0, 0, 0, 0};
    for (int i = 0; i < n; ++i) {
        // The larger active size is used for every marker, so the area is big enough whether or
        // not one is being dragged.
        r = uniteMarkerRects(r, markerSquare(points[i], CloneMarkers::kActiveSize));
        const Point label = findCloneNumberingPlacement(points, n, i);
        r = uniteMarkerRects(r, Rect{label.v, label.h, int16_t(label.v + CloneMarkers::kLabelSize),
                          int16_t(label.h + CloneMarkers::kLabelSize)});
        // The margin takes in the line width and the label outline, which reach past the bare
        // squares. It is applied to the running union, so it accumulates: with three points the
        // first marker ends up with 6 pixels around it.
        r = Rect{int16_t(r.top - 2), int16_t(r.left - 2), int16_t(r.bottom + 2), int16_t(r.right + 2)};
    }
    return r;
}

void invalidateCloneRects(EditArea* area, bool sources, bool destinations) {
    if (!area) return;
    CloneMarkers& m = clone_markers();
    const Brush::clone_control_state& cs = current_clone_points();
    auto one = [&](bool source, Rect& previous) {
        Point points[4];
        const int n = markerPoints(cs, *area, source, points);
        const Rect r = makeCloneRect(points, n);
        // The previous area is included so that markers are erased where they were as well as
        // drawn where they are.
        const Rect both = uniteMarkerRects(previous, r);
        if (both.right > both.left && both.bottom > both.top) area->invalidateOverlayRect(both);
        // Stored even when nothing was invalidated, since the next call needs the area that
        // belongs to the current points.
        previous = r;
    };
    if (sources) one(true, m.sourceRect);
    if (destinations) one(false, m.destRect);
}

void MoveCloneMarker(EditArea* area, Point window, Point picture) {
    CloneMarkers& m = clone_markers();
    // The area the marker was in may have closed since.
    EditArea* was = nullptr;
    // The stored pointer is only compared with the live areas, not dereferenced, because its
    // target may be gone. Calls are made through was, which is set only from a live entry.
    for (const auto& [docWindow, live] : EditArea::All())
        if (live == m.markerArea) was = live;
    if (area == m.markerArea && was == nullptr) area = nullptr;
    const Point old = m.lastMarker;
    m.lastMarker = window;
    m.lastMarkerPicture = picture;
    m.markerArea = area;
    const auto grown = [](Rect r) {
        return Rect{int16_t(r.top - 2), int16_t(r.left - 2), int16_t(r.bottom + 2), int16_t(r.right + 2)};
    };
    // A side of 30 reaches 15 pixels from the centre, well beyond the crosshair's arms of 8.
    const Rect oldSquare = markerSquare(old, 30), newSquare = markerSquare(window, 30);
    // When the marker changes areas, each needs its own invalidation; within one area a single
    // union covers both places.
    if (was != nullptr && was != area) was->invalidateOverlayRect(grown(oldSquare));
    if (area != nullptr)
        area->invalidateOverlayRect(grown(was == area ? uniteMarkerRects(oldSquare, newSquare) : newSquare));
}

void clone_marker_down(const DocEvent& event, bool source) {
    CloneMarkers& m = clone_markers();
    ICloningServices& cloning = CloningServices::get();
    Brush::clone_control_state& cs = current_clone_points();
    int index = source ? cursor_near_clone_source(event) : cursor_near_clone_dest(event);
    if (index < 0) {
        if (source) {
            cloning.clone_src_down(event);
            // The new point is taken to be the last one. cs is a reference, so the count is read
            // again after the call has had its chance to add to it.
            index = sourceCount(cs) - 1;
        } else {
            cloning.clone_dest_down(event);
            index = destCount(cs) - 1;
        }
    }
    // Still negative when the set is empty and the service added nothing; the mode then stays as
    // it was and no drag begins.
    if (index < 0) return;
    m.mode = source ? CloneEditMode::DragSource : CloneEditMode::DragDestination;
    (source ? m.activeSource : m.activeDest) = index;
    // The start position is kept so that the release can record the whole drag as one offset.
    m.dragX0 = source ? cs.clone_org_h[index] : cs.clone_dest_h[index];
    m.dragY0 = source ? cs.clone_org_v[index] : cs.clone_dest_v[index];
    invalidateCloneRects(event.GetArea(), true, true);
    ToolEnvironment::get().SetCursor(-1);
}

void clone_marker_move(const DocEvent& event) {
    CloneMarkers& m = clone_markers();
    Brush::clone_control_state& cs = current_clone_points();
    const bool source = m.mode == CloneEditMode::DragSource;
    if (!source && m.mode != CloneEditMode::DragDestination) return;
    const int i = source ? m.activeSource : m.activeDest;
    // The index is used on four-entry arrays, so anything outside 0 to 3 is dropped.
    if (i < 0 || i > 3) return;
    const auto h = int16_t(event.picturePoint.h), v = int16_t(event.picturePoint.v);
    if (source) {
        cs.clone_org_h[i] = h;
        cs.clone_org_v[i] = v;
        // The same position is held twice, as separate h and v arrays and as interleaved pairs,
        // and both must change together. Marker 2 goes to entries 4 and 5.
        cs.clone_src[2 * i] = h;
        cs.clone_src[2 * i + 1] = v;
    } else {
        cs.clone_dest_h[i] = h;
        cs.clone_dest_v[i] = v;
        cs.clone_dest[2 * i] = h;
        cs.clone_dest[2 * i + 1] = v;
    }
    invalidateCloneRects(event.GetArea(), source, !source);
}

void clone_marker_up(const DocEvent& event) {
    CloneMarkers& m = clone_markers();
    const bool source = m.mode == CloneEditMode::DragSource;
    if (!source && m.mode != CloneEditMode::DragDestination) return;
    // Falls back from dragging to plain editing of the same set, so the markers stay visible and
    // further move events are ignored.
    m.mode = source ? CloneEditMode::Sources : CloneEditMode::Destinations;
    invalidateCloneRects(event.GetArea(), true, true);
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
    // The mapping is refigured once per drag, here, and before CloneMappingChanged so that
    // listeners find the new one.
    hand.refigure_clone_mapping();
    ICloningServices& cloning = CloningServices::get();
    cloning.CloneMappingChanged();
    const Brush::clone_control_state& cs = *hand.clone_points();
    const int i = source ? m.activeSource : m.activeDest;
    const double x = source ? cs.clone_org_h[i] : cs.clone_dest_h[i];
    const double y = source ? cs.clone_org_v[i] : cs.clone_dest_v[i];
    // The offset comes from the stored point rather than from this event: a marker picked up at h
    // 100 and last moved to 130 is recorded as 30.
    cloning.rec_clone_move(source, i, x - m.dragX0, y - m.dragY0);
}

namespace {

// Approximates the disc with a 12-sided polygon. It leaves its own pen and brush set, so callers
// must choose theirs again before drawing anything else.
void drawDisc(Document::IOverlayContext& context, Point c, double radius, uint32_t colour) {
    constexpr int kSides = 12;
    int xy[2 * kSides];
    for (int i = 0; i < kSides; ++i) {
        const double a = 2.0 * 3.14159265358979 * i / kSides;
        xy[2 * i] = int(std::lround(c.h + radius * std::cos(a)));
        xy[2 * i + 1] = int(std::lround(c.v + radius * std::sin(a)));
    }
    context.SetPen(0, 0);
    context.SetBrush(colour);
    context.DrawPoly(xy, kSides, true);
}

// The opacity is not blended; it only picks between a bright style above 0.75 and a muted, thinner
// one.
void drawMarkerSet(Document::IOverlayContext& context, const Brush::clone_control_state& cs, EditArea& area,
                   bool source, double opacity) {
    CloneMarkers& m = clone_markers();
    Point points[4];
    const int n = markerPoints(cs, area, source, points);
    const bool opaque = opacity > 0.75;
    const uint32_t seed = source ? 0x100u : 0x10000u;
    const int active = source ? (m.mode == CloneEditMode::DragSource ? m.activeSource : -1)
                              : (m.mode == CloneEditMode::DragDestination ? m.activeDest : -1);
    if (n >= 2) {
        int xy[8];
        for (int i = 0; i < n; ++i) {
            xy[2 * i] = points[i].h;
            xy[2 * i + 1] = points[i].v;
        }
        context.SetBrush(0);
        // A wide dark line goes under a narrower light one, leaving a dark edge of one pixel on
        // either side.
        context.SetPen(opaque ? 0xFF000000u : 0xFF404040u, opaque ? 5 : 3);
        context.DrawPoly(xy, n, true);
        context.SetPen(opaque ? 0xFFFFFF00u : 0xFFDFDF40u, opaque ? 3 : 1);
        context.DrawPoly(xy, n, true);
    }
    for (int i = 0; i < n; ++i) {
        const int size = i == active ? CloneMarkers::kActiveSize : CloneMarkers::kRegularSize;
        // The seed selects the colour byte that stands out. For sources the results are 0xFF609F60
        // muted, 0xFF40FF40 while dragged and 0xFF00FF00 otherwise; the sums never carry into the
        // next byte.
        const uint32_t colour = !opaque ? 0xFF000000u | (seed * 63 + 0x606060u)
                                : i == active ? 0xFF000000u | (seed * 191 + 0x404040u)
                                              : 0xFF000000u | (seed * 255);
        drawDisc(context, points[i], (size - 1) / 2.0, 0xFF000000u);
        drawDisc(context, points[i], (size - 3) / 2.0, colour);
        const Point at = findCloneNumberingPlacement(points, n, i);
        const std::wstring label = std::to_wstring(i + 1);
        context.SetPen(0xFF000000u, 1);
        // Eight copies shifted by one pixel form a black outline; the coloured text must come
        // after them to stay on top.
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) context.DrawText(label, at.h + dx, at.v + dy);
        context.SetPen(colour, 1);
        context.DrawText(label, at.h, at.v);
    }
    context.SetBrush(0);
    context.SetPen(0xFF000000u, 1);
}

} // namespace

void draw_clone_sampling_marker(Document::IOverlayContext& context, EditArea& area) {
    const CloneMarkers& m = clone_markers();
    if (!m.markerOnScreen || m.markerArea != &area) return;
    const int h = m.lastMarker.h, v = m.lastMarker.v, r = CloneMarkers::kCrosshairReach;
    // A black outline under a white cross keeps it visible on any picture.
    context.SetBrush(0);
    context.SetPen(0xFF000000u, 3);
    context.DrawLine(h - r, v, h + r, v);
    context.DrawLine(h, v - r, h, v + r);
    context.SetPen(0xFFFFFFFFu, 1);
    context.DrawLine(h - r, v, h + r, v);
    context.DrawLine(h, v - r, h, v + r);
    context.SetPen(0xFF000000u, 1);
}

void draw_clone_markers(Document::IOverlayContext& context, EditArea& area) {
    const CloneEditMode mode = clone_markers().mode;
    if (mode == CloneEditMode::None) return;
    const bool destinationsOnTop = mode == CloneEditMode::Destinations || mode == CloneEditMode::DragDestination;
    const Brush::clone_control_state& cs = current_clone_points();
    // Later drawing covers earlier, so the set not being edited goes first. In Sources mode that
    // means muted destinations, then bright sources.
    drawMarkerSet(context, cs, area, destinationsOnTop, 0.5);
    drawMarkerSet(context, cs, area, !destinationsOnTop, 1.0);
}

// ---- the cloner tool

CClonerTool::State& CClonerTool::Shared() {
    static State state;
    return state;
}

void CClonerTool::BeginTool(short) {
    State& s = Shared();
    // A repeated start must not run on, or the cloners category would be saved as the one to go
    // back to.
    if (s.selected) return;
    ICloningServices& cloning = CloningServices::get();
    // Changing category may itself choose a brush, which asks AllowToolChange; the flag refuses
    // until the switch is complete.
    s.allowChangeTool = false;
    s.savedCategory = cloning.CurrentCategoryKey();
    cloning.GotoCategory(cloning.ClonersCategoryKey());
    s.selected = true;
    s.allowChangeTool = true;
}

void CClonerTool::SwitchOut() {
    State& s = Shared();
    ICloningServices& cloning = CloningServices::get();
    if (s.selected) {
        s.selected = false;
        // The saved category is restored only if the cloners are still current, so a category
        // chosen in the meantime is kept.
        if (cloning.CurrentCategoryKey() == cloning.ClonersCategoryKey()) {
            s.allowChangeTool = false;
            cloning.GotoCategory(s.savedCategory);
            s.allowChangeTool = true;
        }
    }
    cloning.DisablePointToPointCloning();
}

bool CClonerTool::AllowToolChange() {
    const State& s = Shared();
    if (!s.allowChangeTool) return false;
    if (!s.selected) return true;
    ICloningServices& cloning = CloningServices::get();
    // While the cloner is selected, a brush from the cloners category keeps this tool, and one
    // from another category may bring in the brush tool.
    return cloning.CurrentCategoryKey() != cloning.ClonersCategoryKey();
}

} // namespace Zantiq::Orvella::Tools
