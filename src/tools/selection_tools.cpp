// The rectangle, oval, lasso and polygon selection tools: how presses, drags,
// releases and modifier keys become steps of a selection drag or outline,
// the cursors, and the preview drawn over the picture while the drag lasts.
#include "tools/selection_tools.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "document/edit_area.h"
#include "document/edit_commands.h"
#include "document/overlay.h"
#include "picture/undo_neighbour.h"
#include "platform/classic/events.h"
#include "platform/classic/quickdraw.h"

namespace Zantiq::Orvella::Tools {

namespace {

constexpr int kOvalOutlinePoints = 50;
constexpr int kLassoTemporaryPoints = 10000;
constexpr int kAutoCloseDistance = 3;
// Compared with a strict less-than: a second click 3 across and 2 down (9 + 4 = 13) counts, one 4
// across (16) does not.
constexpr int kDoubleClickDistanceSquared = 16;
// How far the drawn outline reaches beyond its corners: the hot-spot offset plus one.
constexpr int kOutlineMargin = 3 + 1;

ISelectionToolOperations& ops() { return SelectionToolOperations::get(); }

uint32_t modifierCombination(const DocEvent& event) { return event.modifiers & kModifierMask; }

// Command alone, or with just one of shift and option. All three together do not count.
bool commandCombination(uint32_t m) {
    return m == kCommandKey || m == (kCommandKey | kShiftKey) || m == (kCommandKey | kOptionKey);
}

void setCursor(int n) { ToolEnvironment::get().SetCursor(n); }

void refreshMenus() {
    Picture::IUndoServices& undo = Registered<Picture::IUndoServices>::get();
    undo.menu_update();
    undo.update_cut_copy_paste_state();
}

// A line with the black and white stripes of the selection pens: white
// underneath, black dashes `dash` pixels long over it.
void zebraLine(Document::IOverlayContext& ctx, int x1, int y1, int x2, int y2, int dash) {
    // Dashes are measured along the longer axis. With a dash of 4, a line from 0,0 to 10,5 gets
    // black from 0,0 to 4,2 and from 8,4 to 10,5, and stays white between.
    ctx.SetPen(0xFFFFFFFFu, 1);
    ctx.DrawLine(x1, y1, x2, y2);
    ctx.SetPen(0xFF000000u, 1);
    const int dx = x2 - x1, dy = y2 - y1;
    const int length = std::max(std::abs(dx), std::abs(dy));
    if (length == 0) {
        // A line of no length would skip the loop and remain white, so its black point is drawn
        // here.
        ctx.DrawLine(x1, y1, x2, y2);
        return;
    }
    for (int at = 0; at < length; at += 2 * dash) {
        const int end = std::min(at + dash, length);
        ctx.DrawLine(x1 + dx * at / length, y1 + dy * at / length, x1 + dx * end / length, y1 + dy * end / length);
    }
}

constexpr int kTightZebraDash = 4;
constexpr int kCheckeredDash = 2;

Point windowOfPictureFixed(const EditArea& area, int32_t x, int32_t y) {
    int in[2] = {x, y}, out[2] = {0, 0};
    area.picture_fixed_to_window_fixed(in, out);
    // Adding half before the shift rounds to the nearest pixel: 10.5 becomes 11. The arrays hold x
    // first while Point holds v first, hence the swapped indexes.
    return Point{int16_t((out[1] + 0x8000) >> 16), int16_t((out[0] + 0x8000) >> 16)};
}

Point windowOfPicturePoint(const EditArea& area, DocPoint p) {
    return windowOfPictureFixed(area, p.h * 65536, p.v * 65536);
}

// The extra 1 makes room for the exclusive right and bottom edges: ends at h 10 and 14 with margin
// 1 give left 9 and right 16, covering pixels 9 to 15.
Rect pixelsAround(Point a, Point b, int margin) {
    return Rect{int16_t(std::min(a.v, b.v) - margin), int16_t(std::min(a.h, b.h) - margin),
                int16_t(std::max(a.v, b.v) + margin + 1), int16_t(std::max(a.h, b.h) + margin + 1)};
}

} // namespace

// Corners go round from the top left, an order the overlay relies on when it joins each to the
// next. Each is converted by itself, so the four need not form an upright rectangle in the window.
void DocRectToPoints(const Rect& r, const EditArea& area, Point out[4]) {
    const Point corners[4] = {{r.top, r.left}, {r.top, r.right}, {r.bottom, r.right}, {r.bottom, r.left}};
    for (int k = 0; k < 4; ++k) {
        Point in = corners[k];
        area.picture_point_to_window_point(&in, &out[k]);
    }
}

Rect RectAsPointsMixedWithRect(const Rect* r, const Point points[4]) {
    // An empty rectangle adds nothing: the union does not reach to the origin.
    const bool empty = r == nullptr || r->right <= r->left || r->bottom <= r->top;
    Rect u = empty ? Rect{points[0].v, points[0].h, int16_t(points[0].v + 1), int16_t(points[0].h + 1)} : *r;
    for (int k = 0; k < 4; ++k) {
        // Each point counts as one whole pixel, since a rectangle without width or height would be
        // empty in the union.
        const Rect one{points[k].v, points[k].h, int16_t(points[k].v + 1), int16_t(points[k].h + 1)};
        UnionRect(&u, &one, &u);
    }
    return u;
}

// ---------------------------------------------------------------- rectangle and oval

void CSelectionTool::OnMouseDown(const DocEvent& event) {
    // A press during a drag is ignored, so the running drag keeps its mode and combine style.
    if (busy) return;
    // Stays set for the length of the drag. A path that ends the drag has to clear it again, as
    // the refused press below and the release do.
    Document::g_bSkipAnimatingSelection = true;
    CTool::OnMouseDown(event);
    // Selection mode 0 gives 2 (subtract), 1 gives 1 (add), 2 gives 0 (replace) and -2 gives 4
    // (adjust the layer).
    mode = short(2 - Document::GetSelectionMode());
    const uint32_t m = modifierCombination(event);
    Picture::canvas* c = event.IsValid() ? event.GetCanvas() : nullptr;
    // Shift or option alone overrides a standing layer mode and makes a selection instead.
    if (commandCombination(m) || (m != kShiftKey && m != kOptionKey && mode == 4)) {
        mode = 4;
        layerAdjust = true;
        AdjustLayerDown(event);
        return;
    }
    if (m == kShiftKey) {
        mode = 1;
        // Adding needs something to add to: without a selection on the canvas the drag makes a new
        // one.
        combineStyle = ops().IsSelection(c) ? 1 : 0;
    } else if (m == kOptionKey) {
        mode = 2;
        combineStyle = 2;
    } else {
        combineStyle = mode == 2 ? 2 : mode == 1 && ops().IsSelection(c) ? 1 : 0;
    }
    // Kept so that ModifiersChanged can rerun the drag at this position without a mouse event.
    lastEvent_ = event;
    // The phase argument is 0 for the press, 1 for a move, 2 for the release and 3 for a change of
    // keys. A zero result here means no drag began.
    const int16_t result = HandleSelection(event, 0);
    previewActive = true;
    busy = result != 0;
    if (!busy) {
        Document::g_bSkipAnimatingSelection = false;
        return;
    }
    setCursor(combineStyle == 1 ? kCursorSelectAdd : combineStyle == 2 ? kCursorSelectSubtract : kCursorPlainSelect);
}

void CSelectionTool::OnMouseMove(const DocEvent& event) {
    if (busy && mode <= 2) {
        const Rect before = previewRect;
        lastEvent_ = event;
        HandleSelection(event, 1);
        // Moves that leave the rectangle as it was cause no repaint.
        if (!EqualRect(&before, &previewRect)) InvalidatePreviewRect(event.GetArea());
    }
    AdjustLayerMove(event);
}

void CSelectionTool::OnMouseUp(const DocEvent& event) {
    if (!busy) return;
    if (mode <= 2) {
        HandleSelection(event, 2);
        AdjustLayerUp(event);
        Document::g_bSkipAnimatingSelection = false;
        refreshMenus();
        // Cleared before the invalidation, so the repaint it asks for finds no preview to draw and
        // wipes the old outline.
        previewActive = false;
        InvalidatePreviewRect(event.IsValid() ? event.GetArea() : nullptr);
        return;
    }
    OnMouseUpAdjustLayer(event);
}

void CSelectionTool::OnMouseUpAdjustLayer(const DocEvent& event) {
    AdjustLayerUp(event);
    Document::g_bSkipAnimatingSelection = false;
    refreshMenus();
}

void CSelectionTool::ModifiersChanged(const KeyEvent& key) {
    if (!busy || mode > 2 || !lastEvent_.IsValid()) return;
    // The shape follows the keys at once, at the pointer's last position.
    DocEvent event = lastEvent_;
    // Only the bits under the mask are replaced. combineStyle stays as the press chose it, so
    // changing keys in mid-drag never turns adding into subtracting.
    event.modifiers = (event.modifiers & ~kModifierMask) | (key.modifiers & kModifierMask);
    lastEvent_ = event;
    HandleSelection(event, 3);
    InvalidatePreviewRect(event.GetArea());
}

void CSelectionTool::InvalidatePreviewRect(EditArea* area) {
    if (area == nullptr) return;
    Point corners[4];
    DocRectToPoints(previewRect, *area, corners);
    // Joins the area last drawn with the new corners, so one repaint both erases the old outline
    // and shows the new.
    const Rect u = RectAsPointsMixedWithRect(&drawnOutlineBounds, corners);
    // Emptied because the repaint asked for next will note afresh what it draws.
    drawnOutlineBounds = Rect{0, 0, 0, 0};
    area->invalidateOverlayRect(u);
}

// Called by the overlay drawing to remember what needs erasing. Starting from empty bounds,
// corners at h 10 and 20 give 10 to 21, which the margin of 4 widens to 6 and 25.
void CSelectionTool::NoteDrawnCorners(const Point corners[4]) {
    Rect u = RectAsPointsMixedWithRect(&drawnOutlineBounds, corners);
    InsetRect(&u, -kOutlineMargin, -kOutlineMargin);
    drawnOutlineBounds = u;
}

void CSelectionTool::OnTrackCursor(const DocEvent& event) {
    if (busy) return;
    ops().SetHotspotDisplay(event.IsValid() ? event.GetCanvas() : nullptr, false);
    const uint32_t m = modifierCombination(event);
    // The same mapping as in OnMouseDown, but with no check for an existing selection: the add
    // cursor shows even where a press would start a new one.
    int style = 2 - Document::GetSelectionMode();
    if (commandCombination(m)) style = 4;
    else if (m == kShiftKey) style = 1;
    else if (m == kOptionKey) style = 2;
    switch (style) {
    case 1: setCursor(kCursorSelectAdd); break;
    case 2: setCursor(kCursorSelectSubtract); break;
    case 4:
        layerAdjust = true;
        TrackFloaterAdjuster(event);
        break;
    default: setCursor(kCursorPlainSelect); break;
    }
}

ReplacementTool CSelectionTool::CheckToolReplacement(const DocEvent& event) {
    const uint32_t m = modifierCombination(event);
    // Command presses belong to this tool's own layer adjusting, so no other tool takes over.
    if (commandCombination(m)) return 0;
    // Shift and option together pick a colour.
    if (m == (kShiftKey | kOptionKey)) return 1;
    const int style = m == kShiftKey ? 1 : m == kOptionKey ? 2 : 2 - Document::GetSelectionMode();
    // Only a plain press inside a selection is offered to another tool; adding and subtracting
    // must be able to start there.
    if (style == 0 && ops().InASelection(event)) {
        int cursor = -1;
        const ReplacementTool code = ReplacementServices::get().FrisketPressOperation(event, false, &cursor);
        if (code != 0) {
            if (cursor >= 0) setCursor(cursor);
            return code;
        }
    }
    return CTool::CheckToolReplacement(event);
}

// The oval version differs only in the first argument. Both let SelectionDown fill previewRect,
// which the overlay then draws.
int16_t CSelRectTool::HandleSelection(const DocEvent& event, int phase) {
    return ops().SelectionDown(false, event, combineStyle, phase, &previewRect);
}

int16_t CSelOvalTool::HandleSelection(const DocEvent& event, int phase) {
    return ops().SelectionDown(true, event, combineStyle, phase, &previewRect);
}

void CSelRectTool::DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) {
    if (previewActive && busy) {
        Point c[4];
        DocRectToPoints(previewRect, area, c);
        for (int k = 0; k < 4; ++k)
            zebraLine(ctx, c[k].h, c[k].v, c[(k + 1) % 4].h, c[(k + 1) % 4].v, kTightZebraDash);
        NoteDrawnCorners(c);
    }
    CBaseAdjusterTool::DrawOverlay(ctx, area);
}

void CSelOvalTool::DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) {
    if (previewActive && busy) {
        float xy[2 * kOvalOutlinePoints];
        // The count returned, not the 50 asked for, drives the loop, and the modulo closes the
        // outline from the last point to the first.
        const int n = ops().OvalOutline(&area, previewRect, kOvalOutlinePoints, xy);
        for (int k = 0; k < n; ++k) {
            const int next = (k + 1) % n;
            zebraLine(ctx, int(xy[2 * k]), int(xy[2 * k + 1]), int(xy[2 * next]), int(xy[2 * next + 1]),
                      kTightZebraDash);
        }
        Point c[4];
        DocRectToPoints(previewRect, area, c);
        // The rectangle's corners serve as bounds for the oval too, as an ellipse lies within its
        // rectangle.
        NoteDrawnCorners(c);
    }
    CBaseAdjusterTool::DrawOverlay(ctx, area);
}

// ---------------------------------------------------------------- lasso and polygon

CLassoTool::~CLassoTool() {
    // A tool destroyed mid-outline leaves no half-made outline behind.
    if (active) ops().QuickCurveCancel();
}

bool CLassoTool::IsDoubleClick(const DocEvent& event) const {
    if (!lastClickRecorded) return false;
    // Unsigned subtraction stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is 32
    // ticks.
    const uint32_t since = event.when - lastClickTicks;
    if (since >= ToolEnvironment::get().DoubleClickTicks()) return false;
    const int dx = event.windowPoint.h - lastClickPoint.h, dy = event.windowPoint.v - lastClickPoint.v;
    return dx * dx + dy * dy < kDoubleClickDistanceSquared;
}

void CLassoTool::RecordClick(const DocEvent& event) {
    lastClickRecorded = true;
    lastClickTicks = event.when;
    lastClickPoint = event.windowPoint.toPoint();
}

void CLassoTool::TrackDoubleClick(const DocEvent& event) {
    if (OfLassoArea(event) && IsDoubleClick(event))
        EndLasso(&event);
    else
        RecordClick(event);
}

// True when a press here would close a straight-sided outline. With the start at 100,100, a press
// at 103,97 closes it and one at 104,100 does not. At least two points must exist, or the press
// following the start could end it at once.
bool CLassoTool::WillAutoClose(const DocEvent& event) const {
    if (!straightSegments || !active || ops().EntryPointCount() < 2) return false;
    return std::abs(event.windowPoint.h - startPoint.h) <= kAutoCloseDistance &&
           std::abs(event.windowPoint.v - startPoint.v) <= kAutoCloseDistance;
}

void CLassoTool::StartLasso(const DocEvent& event) {
    const uint32_t m = modifierCombination(event);
    // Leaves `active` false, so the rest of the press adds no points.
    if (commandCombination(m)) {
        layerAdjust = true;
        AdjustLayerDown(event);
        return;
    }
    const short s = Document::GetSelectionMode();
    short style = 0;
    if (m == kShiftKey)
        style = 1;
    else if (m == kOptionKey)
        style = 2;
    else if (m != (kShiftKey | kOptionKey))
        style = s == 0 ? 2 : s == 1 ? 1 : 0;
    active = true;
    combineStyle = style;
    (void)EnsureStorageForNPoints(kLassoTemporaryPoints);
    SetBulkTransformIdentity();
    // The outline belongs to this area from now on; events from elsewhere are turned away by the
    // OfLassoArea checks.
    editArea = event.GetArea();
    startPoint = event.windowPoint.toPoint();
    ops().SetSelStyle(style);
    ops().QuickCurveStart(event);
    busy = true;
}

// An event inside the lasso's area finishes the outline, and a null one throws it away. An event
// from another area leaves the outline active, but busy is cleared all the same.
void CLassoTool::EndLasso(const DocEvent* event) {
    if (active && !(event && !OfLassoArea(*event))) {
        if (event)
            ops().QuickCurveFinalize(*event, straightSegments);
        else
            ops().QuickCurveCancel();
        // Must come before editArea is cleared, since this is the last use of it to wipe the
        // outline.
        if (editArea) editArea->invalidateOverlay(true);
        active = false;
        editArea = nullptr;
        collecting = false;
        startPoint = Point{-1, -1};
        segmentStart = rubberBandEnd = DocPoint{-1, -1};
        segmentStartValid = false;
        combineStyle = 0;
        SetMixedMode(false);
    }
    Registered<Picture::IUndoServices>::get().update_cut_copy_paste_state();
    busy = false;
}

// Opens a piece of the outline on each press. If the press has just ended the lasso, `active` is
// false and nothing is collected.
void CLassoTool::DoCurve(const DocEvent& event) {
    if (!active || !OfLassoArea(event)) return;
    collecting = true;
    segmentStart = ops().QuickCurveCollect(event, 0, straightSegments);
}

void CLassoTool::DoLine(const DocEvent& event) {
    if (!active || !OfLassoArea(event)) return;
    const int n = ops().EntryPointCount();
    const int32_t* points = ops().EntryPoints();
    if (n < 1 || points == nullptr) return;
    segmentStart = rubberBandEnd = event.picturePoint;
    // The points are x, y pairs in 16.16, so the last of n starts at index 2 * (n - 1). The
    // repaint covers the stretch from there to the event.
    const Point last = windowOfPictureFixed(*editArea, points[2 * (n - 1)], points[2 * (n - 1) + 1]);
    editArea->invalidateOverlayRect(pixelsAround(last, event.windowPoint.toPoint(), 1));
}

void CLassoTool::TrackLine(const DocEvent& event) {
    if (!active || !OfLassoArea(event)) return;
    // The first move without a known start begins the band at the pointer, so it has no length
    // yet.
    if (!segmentStartValid) {
        segmentStart = rubberBandEnd = event.picturePoint;
        segmentStartValid = true;
    }
    const DocPoint p = event.picturePoint;
    // Takes in the old and the new band together. With the start at h 10, the old end at 30 and
    // the new at 20, it spans 10 to 31, and the longer old line is erased.
    Rect bounds{int16_t(std::min({segmentStart.v, rubberBandEnd.v, p.v})),
                int16_t(std::min({segmentStart.h, rubberBandEnd.h, p.h})),
                int16_t(std::max({segmentStart.v, rubberBandEnd.v, p.v}) + 1),
                int16_t(std::max({segmentStart.h, rubberBandEnd.h, p.h}) + 1)};
    Rect window{0, 0, 0, 0};
    editArea->picture_rect_to_window_rect(&bounds, &window);
    InsetRect(&window, -1, -1);
    editArea->invalidateOverlayRect(window);
    // Moved only now, because the bounds above need the previous end.
    rubberBandEnd = p;
}

void CLassoTool::OnMouseDown(const DocEvent& event) {
    if (active) {
        busy = true;
        if (WillAutoClose(event)) {
            EndLasso(&event);
            // Recorded after closing, so a quick second click counts as a double click and does
            // not start a new outline.
            RecordClick(event);
        } else {
            TrackDoubleClick(event);
        }
    } else if (!IsDoubleClick(event)) {
        // Reached only when the press is not the second of a double click, so the click that ended
        // an outline cannot also begin the next.
        RecordClick(event);
        StartLasso(event);
        CTool::OnMouseDown(event);
    }
    DoCurve(event);
    if (busy && active) DoLine(event);
}

void CLassoTool::OnMouseMove(const DocEvent& event) {
    // A layer drag under way takes the event first; the outline code must not see its moves.
    if (adjustMode != kIdle) {
        AdjustLayerMove(event);
        return;
    }
    if (!active) return;
    if (collecting) {
        (void)ops().QuickCurveCollect(event, 1, straightSegments);
    } else if (OfLassoArea(event)) {
        if (straightSegments)
            TrackLine(event);
        else
            EndLasso(&event);
    }
}

void CLassoTool::OnMouseUp(const DocEvent& event) {
    if (adjustMode != kIdle) {
        AdjustLayerUp(event);
        return;
    }
    if (active && collecting) {
        segmentStart = ops().QuickCurveCollect(event, 2, straightSegments);
        if (straightSegments) {
            // The next piece starts where this one ended.
            segmentStart = ops().QuickCurveCollect(event, 0, true);
            segmentStart = ops().QuickCurveCollect(event, 1, true);
        }
        collecting = false;
        rubberBandEnd = segmentStart;
        segmentStartValid = true;
    }
    // The double-click time runs from the release, while the position stays that of the press.
    lastClickTicks = event.when;
    busy = false;
    if (active) {
        if (straightSegments)
            DoLine(event);
        else
            EndLasso(&event);
    }
    // Covers an outline that goes on after a release with nothing collected, so the rubber band
    // has a start.
    if (active && !segmentStartValid && OfLassoArea(event)) {
        segmentStart = rubberBandEnd = event.picturePoint;
        segmentStartValid = true;
    }
}

void CLassoTool::OnKeyDown(const KeyEvent& key) {
    if (active && (key.modifiers & kOptionKey)) SetMixedMode(true);
}

void CLassoTool::OnKeyUp(const KeyEvent& key) {
    // Option still held means another key was released, and the outline carries on.
    if (!active || (key.modifiers & kOptionKey) || !straightSegments) return;
    SetMixedMode(false);
    // While a piece is being drawn, ending the outline is left to the mouse release.
    if (collecting) return;
    // Ends with the pointer where the outline stands now, in the lasso's area.
    DocEvent event(editArea);
    event.modifiers = key.modifiers;
    event.picturePoint = rubberBandEnd;
    // Derived from the same picture point, so the two positions in the made-up event agree.
    event.windowPoint = DocPoint::from(windowOfPicturePoint(*editArea, rubberBandEnd));
    EndLasso(&event);
}

void CLassoTool::OnTrackCursor(const DocEvent& event) {
    if (active) {
        // The same test as in OnMouseDown, so the cursor promises exactly what a press would do.
        if (WillAutoClose(event))
            setCursor(kCursorLassoClose);
        else
            setCursor(combineStyle == 1 ? kCursorLassoAdd : combineStyle == 2 ? kCursorLassoSubtract : kCursorLasso);
        return;
    }
    ops().SetHotspotDisplay(event.IsValid() ? event.GetCanvas() : nullptr, false);
    const uint32_t m = modifierCombination(event);
    const short s = Document::GetSelectionMode();
    if (commandCombination(m)) {
        layerAdjust = true;
        TrackFloaterAdjuster(event);
    } else if (m == kShiftKey) {
        setCursor(kCursorLassoAdd);
    } else if (m == kOptionKey) {
        setCursor(kCursorLassoSubtract);
    } else if (m == (kShiftKey | kOptionKey)) {
        setCursor(kCursorLassoPick);
    } else if (s == 0) {
        setCursor(kCursorLassoSubtract);
    } else if (s == 1) {
        setCursor(kCursorLassoAdd);
    } else if (ops().InASelection(event)) {
        // Only the cursor is wanted here, so the replacement code is dropped. If none is supplied,
        // -1 remains and the plain lasso shows.
        int cursor = -1;
        (void)ReplacementServices::get().FrisketPressOperation(event, false, &cursor);
        setCursor(cursor >= 0 ? cursor : kCursorLasso);
    } else {
        setCursor(kCursorLasso);
    }
}

ReplacementTool CLassoTool::CheckToolReplacement(const DocEvent& event) {
    // A half-made outline keeps its tool; a replacement would take the next press away from it.
    if (active) return 0;
    const uint32_t m = modifierCombination(event);
    if (m == (kShiftKey | kOptionKey)) return 1;
    if (m == kCommandKey || m == kShiftKey || m == (kCommandKey | kShiftKey) || m == kOptionKey ||
        m == (kCommandKey | kOptionKey))
        return 0;
    // The unsigned cast lets negative modes pass as well: -2 becomes 65534. Only 0 (subtract) and
    // 1 (add) are kept out.
    if (uint16_t(Document::GetSelectionMode()) > 1 && ops().InASelection(event)) {
        int cursor = -1;
        const ReplacementTool code = ReplacementServices::get().FrisketPressOperation(event, false, &cursor);
        if (code != 0) {
            if (cursor >= 0) setCursor(cursor);
            return code;
        }
    }
    return 0;
}

void CLassoTool::DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) {
    if (replacement != 0) {
        CBaseAdjusterTool::DrawOverlay(ctx, area);
        return;
    }
    // Other areas showing the picture get no outline, since the segment state belongs to editArea.
    if (!active || &area != editArea) return;
    const int n = ops().EntryPointCount();
    const int32_t* points = ops().EntryPoints();
    // Between clicks: the rubber band from the segment start to the pointer.
    if (!busy && segmentStartValid) {
        const Point a = windowOfPicturePoint(area, segmentStart), b = windowOfPicturePoint(area, rubberBandEnd);
        zebraLine(ctx, a.h, a.v, b.h, b.v, kCheckeredDash);
    }
    if (n > 0 && points != nullptr) {
        std::vector<Point> window(static_cast<size_t>(n));
        // Converted anew at each draw, so the outline follows the view when it scrolls or zooms.
        for (int k = 0; k < n; ++k) window[size_t(k)] = windowOfPictureFixed(area, points[2 * k], points[2 * k + 1]);
        for (int k = 1; k < n; ++k)
            zebraLine(ctx, window[size_t(k - 1)].h, window[size_t(k - 1)].v, window[size_t(k)].h,
                      window[size_t(k)].v, kCheckeredDash);
        // Joins the last stored point to the start of the rubber band, which would otherwise hang
        // apart from the outline.
        if (!collecting && segmentStartValid) {
            const Point s = windowOfPicturePoint(area, segmentStart);
            zebraLine(ctx, window.back().h, window.back().v, s.h, s.v, kCheckeredDash);
        }
    }
}

} // namespace Zantiq::Orvella::Tools
