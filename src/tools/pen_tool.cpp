// The pen, add-point, remove-point and corner-point tools: the shape pointer under the
// command key, the pen's gesture handed to the vector-shapes code, and the
// overlay each redraws.
#include "tools/pen_tool.h"

#include <algorithm>

#include "document/edit_area.h"
#include "tools/adjuster_tool.h"
#include "tools/text_curve_gestures.h"

namespace Zantiq::Orvella::Tools {

namespace {

// Routes pointer events for four path-editing tools that share a shape selection. A press is first
// offered to PointerDown, which takes it when command is held; later moves and releases ask the
// selection whether that drag is running, not the keyboard. Otherwise the pen carries a gesture
// record from Press through Drag to Release, the add and remove tools make one call on the press
// (or hand it to the text curve), and the corner tool drives the selection. The shape pointer's
// overlay rectangle is invalidated by each event it handles, and drawing then keeps it as the
// previous one to be cleared.
constexpr int kAddPointCursor = 161;
constexpr int kRemovePointCursor = 162;

bool commandHeld(const DocEvent& event) { return (event.modifiers & kCommandKey) != 0; }
// One side of zero or less is enough: 40 by 0 is empty and asks for no redraw.
bool emptyRect(const Neutral::CNRect& r) { return !(r.width > 0 && r.height > 0); }

// The shape calls take 16.16 fixed point, in which a coordinate of 3 is 0x30000.
Utility::CFixedPoint2 pressPoint(const DocEvent& event) {
    int fixed[2] = {0, 0};
    (void)event.picturePoint.convert2fixed(fixed);
    return Utility::CFixedPoint2(fixed[0], fixed[1]);
}

} // namespace

// ---- the shape pointer shared by the three tools

bool CPathEditingTool::PointerDown(const DocEvent& event) {
    // Command is tested at the press alone. False leaves the press to the calling tool, with
    // nothing changed here.
    if (!commandHeld(event)) return false;
    SetBulkTransformIdentity();
    // Both rectangles restart at zero, so the first redraw of this drag does not take in the area
    // of an earlier one.
    previousOverlay_ = currentOverlay_ = Neutral::CNRect::ZeroRect;
    selection_.OnShapesPointerDown(event);
    currentOverlay_ = selection_.InvalidateOverlay(event.GetArea());
    InvalidatePointerOverlay(event.GetArea());
    // DrawOverlay paints the selection only while busy is set; the tool's own OnMouseUp clears it.
    busy = true;
    return true;
}

bool CPathEditingTool::PointerMove(const DocEvent& event) {
    // The selection's state decides, so letting go of command in mid-drag does not hand the rest
    // of the drag to the tool's own gesture.
    if (!selection_.IsShapesPointer()) return false;
    selection_.OnShapesPointerMove(event);
    currentOverlay_ = selection_.InvalidateOverlay(event.GetArea());
    InvalidatePointerOverlay(event.GetArea());
    return true;
}

bool CPathEditingTool::PointerUp(const DocEvent& event) {
    if (!selection_.IsShapesPointer()) return false;
    selection_.OnShapesPointerUp(event);
    currentOverlay_ = selection_.InvalidateOverlay(event.GetArea());
    InvalidatePointerOverlay(event.GetArea());
    return true;
}

void CPathEditingTool::InvalidatePointerOverlay(EditArea* area) {
    if (area == nullptr) return;
    // The grown rectangle (the pen's width round the lines) is what the next
    // refresh clears.
    const float grow = std::max(2.0f, 2.0f * float(area->areaGetScaleFactor()));
    // The margin is at least 2 and grows with the zoom: scale 0.5 gives 2, scale 3 gives 6. The
    // rectangle is grown in place, so callers must set it afresh from the selection before each
    // call, or the margins would add up.
    if (!emptyRect(currentOverlay_)) currentOverlay_ = currentOverlay_.expand(grow, grow);
    // The union covers both the place the overlay moves to and the place where it was last
    // painted, so no trace of the old drawing stays behind.
    const Neutral::CNRect u = currentOverlay_.unionRect(previousOverlay_);
    if (!emptyRect(u)) area->invalidateOverlayRect(::Rect(u));
}

void CPathEditingTool::DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) {
    CTool::DrawOverlay(ctx, area);
    if (!busy) return;
    selection_.DrawShapeOverlay(ctx, &area);
    // A second paint before the next refresh keeps the rectangle drawn
    // first, which the next refresh must clear.
    if (!emptyRect(currentOverlay_)) {
        // Once painted, the current rectangle becomes the one to clear. Emptying it marks it as
        // handed over, which is what lets a second paint skip this step.
        previousOverlay_ = currentOverlay_;
        currentOverlay_ = Neutral::CNRect::ZeroRect;
    }
}

ReplacementTool CPathEditingTool::CheckToolReplacement(const DocEvent& event) {
    // The modifiers must equal option after masking, so option with command gives 0 and the press
    // stays with the shape pointer.
    return (event.modifiers & kModifierMask) == kOptionKey ? 1 : 0;
}

// ---- the pen

void CShapesPenTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    if (PointerDown(event)) return;
    // A fresh record drops the previous path, target and overlay extents before Press fills it in.
    gesture_ = PenGesture{};
    SetBulkTransformIdentity();
    PenPaths::get().Press(gesture_, event);
    InvalidatePenOverlay(event.GetArea());
    busy = true;
}

void CShapesPenTool::OnMouseMove(const DocEvent& event) {
    CTool::OnMouseMove(event);
    if (PointerMove(event)) return;
    // Press may leave the gesture idle, for instance when no pen services are registered; the drag
    // is then ignored although busy is set.
    if (gesture_.state == PenGesture::kIdle) return;
    PenPaths::get().Drag(gesture_, event);
    InvalidatePenOverlay(event.GetArea());
}

void CShapesPenTool::OnMouseUp(const DocEvent& event) {
    CTool::OnMouseUp(event);
    if (PointerUp(event)) {
        // The shape pointer took the whole drag, so the pen's gesture was not started by this
        // press and needs no release.
        busy = false;
        return;
    }
    if (gesture_.state != PenGesture::kIdle) PenPaths::get().Release(gesture_, event);
    // The redraw must come before the gesture is reset below, because the rectangle is worked out
    // from the extents that the gesture still holds.
    InvalidatePenOverlay(event.GetArea());
    busy = false;
    gesture_ = PenGesture{};
}

void CShapesPenTool::OnTrackCursor(const DocEvent& event) {
    if (commandHeld(event)) {
        LayerHandles::get().SetFloaterCursorAndPalettes(event);
        return;
    }
    // The cursor depends on what the path code finds under the pointer, so it is asked again on
    // each tracking event.
    ToolEnvironment::get().SetCursor(PenPaths::get().PenCursor(pressPoint(event)));
}

void CShapesPenTool::InvalidatePenOverlay(EditArea* area) {
    if (area == nullptr) return;
    // The rectangle is asked for while the gesture still holds both the new and the previous
    // extents; copying first would lose the old ones.
    const Neutral::CNRect r = PenPaths::get().OverlayRect(gesture_, area);
    if (!emptyRect(r)) area->invalidateOverlayRect(::Rect(r));
    // What was drawn now is what the next invalidation must also cover.
    std::copy(std::begin(gesture_.current), std::end(gesture_.current), std::begin(gesture_.previous));
    // The flag travels with the extents, so an empty current overlay also leaves the previous one
    // marked empty.
    gesture_.hasPrevious = gesture_.hasCurrent;
}

void CShapesPenTool::DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) {
    CPathEditingTool::DrawOverlay(ctx, area);
    if (gesture_.state != PenGesture::kIdle) PenPaths::get().DrawOverlay(gesture_, ctx, area);
}

bool CShapesPenTool::ScriptPenTool(const Utility::CFixedPoint2& press, const Utility::CFixedPoint2& release) {
    return PenPaths::get().Replay(press, release);
}

// ---- add point and remove point

void CAddPointTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    if (PointerDown(event)) return;
    previousOverlay_ = currentOverlay_ = Neutral::CNRect::ZeroRect;
    SetBulkTransformIdentity();
    // Over a text layer the point goes on the text's curve.
    if (TextCurveGestures::get().OnTextLayer(event)) {
        // This starts a drag that the move and release handlers recognise through
        // IsTextAddControlPoint.
        selection_.OnTextAddCPDown(event);
        busy = true;
        return;
    }
    // A click on a shape is complete at the press, and busy is not set here for it.
    PenPaths::get().AddPoint(event.GetArea(), pressPoint(event));
}

void CAddPointTool::OnMouseMove(const DocEvent& event) {
    // The text drag is checked first; a shape-pointer drag is the other case that needs moves.
    if (selection_.IsTextAddControlPoint())
        selection_.OnTextAddCPMove(event);
    else if (busy)
        (void)PointerMove(event);
}

void CAddPointTool::OnMouseUp(const DocEvent& event) {
    if (selection_.IsTextAddControlPoint())
        selection_.OnTextAddCPUp(event);
    else
        (void)PointerUp(event);
    // Cleared whichever branch ran, so the overlay is no longer painted after the release.
    busy = false;
    CTool::OnMouseUp(event);
}

void CAddPointTool::OnTrackCursor(const DocEvent& event) {
    if (commandHeld(event))
        LayerHandles::get().SetFloaterCursorAndPalettes(event);
    else
        ToolEnvironment::get().SetCursor(kAddPointCursor);
}

void CRemovePointTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    if (PointerDown(event)) return;
    previousOverlay_ = currentOverlay_ = Neutral::CNRect::ZeroRect;
    SetBulkTransformIdentity();
    // Over a text layer the point goes from the text's curve.
    ITextCurveGestures& text = TextCurveGestures::get();
    if (text.OnTextLayer(event)) {
        // Removal from the text's curve is handed over entirely at the press; unlike adding, it
        // starts no drag in the selection.
        text.RemoveDown(event);
        return;
    }
    PenPaths::get().RemovePoint(event.GetArea(), pressPoint(event));
}

void CRemovePointTool::OnMouseMove(const DocEvent& event) {
    // PointerMove does nothing unless a shape-pointer drag is running, so its result does not
    // matter here.
    if (busy) (void)PointerMove(event);
}

void CRemovePointTool::OnMouseUp(const DocEvent& event) {
    (void)PointerUp(event);
    busy = false;
    CTool::OnMouseUp(event);
}

void CRemovePointTool::OnTrackCursor(const DocEvent& event) {
    if (commandHeld(event))
        LayerHandles::get().SetFloaterCursorAndPalettes(event);
    else
        ToolEnvironment::get().SetCursor(kRemovePointCursor);
}

// ---- corner point

void CCornerPointTool::RefreshOverlay(EditArea* area) {
    // Taking a new rectangle from the selection first is what keeps the margin added by
    // InvalidatePointerOverlay from piling up.
    currentOverlay_ = selection_.InvalidateOverlay(area);
    InvalidatePointerOverlay(area);
}

void CCornerPointTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    if (PointerDown(event)) return;
    previousOverlay_ = currentOverlay_ = Neutral::CNRect::ZeroRect;
    SetBulkTransformIdentity();
    (void)selection_.OnCornerClickDown(event);
    RefreshOverlay(event.GetArea());
    // Set whether or not the click took hold of anything; the move and release handlers ask
    // IsCornerClick before acting.
    busy = true;
}

void CCornerPointTool::OnMouseMove(const DocEvent& event) {
    if (!busy) return;
    if (PointerMove(event)) return;
    if (!selection_.IsCornerClick()) return;
    selection_.OnCornerClickMove(event);
    RefreshOverlay(event.GetArea());
}

void CCornerPointTool::OnMouseUp(const DocEvent& event) {
    // PointerUp comes first, so a drag begun with command ends as a shape-pointer drag and the
    // corner click is left alone.
    if (!PointerUp(event) && selection_.IsCornerClick()) {
        selection_.OnCornerClickUp(event);
        RefreshOverlay(event.GetArea());
    }
    busy = false;
    CTool::OnMouseUp(event);
}

void CCornerPointTool::OnTrackCursor(const DocEvent& event) { LayerHandles::get().SetFloaterCursorAndPalettes(event); }

} // namespace Zantiq::Orvella::Tools
