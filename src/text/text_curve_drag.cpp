// The text curve's point drags: move, add and remove, with their undo entries.
#include "text/text_curve_drag.h"

#include <cstdlib>

#include "picture/picture.h"
#include "picture/undo.h"
#include "picture/undo_records.h"
#include "shapekernel/float_bounds.h"
#include "shapekernel/text_curve.h"
#include "text/text_curve_tokens.h"
#include "text/text_object.h"
#include "text/text_placement.h"

namespace Zantiq::Orvella::Text {

namespace {

constexpr uint32_t kCurveDragCommand = 0x0100;
constexpr uint32_t kCurveDragShift = 0x0200;
constexpr uint32_t kCurveDragControl = 0x1000;
// Holds the three bits above and 0x0800 as well. Move compares the masked value for equality, so
// command together with 0x0800 gives 0x0900, which matches no single modifier, and the drag goes
// on as if none were held.
constexpr uint32_t kCurveDragModifiers = 0x1b00;
// Undo codes: a moved curve point, and an added or removed one.
constexpr short kCurveMovedUndo = 315;
constexpr short kCurvePointUndo = 12;

// Called before the curve is altered, so that the entry is made from the curve as it was. If no
// undo step can be opened it returns without a word, and the callers go on with the edit.
void CurveDragUndo(CText& text, short code) {
    if (!init_operations_undo(code, text.ownerCanvas)) return;
    add_undo_text_curve_parameters(text.owner);
    Picture::done_with_undo();
}

// The hit test runs at the view's scale, restored afterwards.
int CurveDragFind(ShapeKernel::DTEditHandle& handles, Point p, float scale) {
    const float kept = handles.scale;
    handles.scale = scale;
    const int found = handles.FindHandle(p);
    handles.scale = kept;
    return found;
}

} // namespace

// The common end of both presses: from here text_ is set, so Move and Up act. The scale stays on
// the handles for the MoveHandle calls that follow, unlike in CurveDragFind, which puts the old
// one back.
bool CTextCurveDrag::Take(CText& text, Point picture, Point window, float scale) {
    text_ = &text;
    handles_ = text.GetCurveEditHandle();
    handles_->scale = scale > 0.0f ? scale : 1.0f;
    press_window_ = window;
    // A far-off position, so that the first Move is not dropped as a repeat of the last one.
    last_window_ = Point{-32000, -32000};
    last_constrain_ = point_moved_ = undo_taken_ = false;
    (void)picture;
    return true;
}

bool CTextCurveDrag::MoveDown(CText& text, Point picture, Point window, float scale, uint32_t modifiers) {
    // Cleared first, so that a refused press leaves no drag active and later moves do nothing.
    text_ = nullptr;
    ShapeKernel::DTEditHandle& handles = *text.GetCurveEditHandle();
    active_ = CurveDragFind(handles, picture, scale);
    moving_curve_ = adding_ = false;
    handles.move_whole = false;
    if (active_ >= 0) {
        text.SelectBezierPoint(active_);
    } else {
        ShapeKernel::DTBounds shown;
        text.GetDisplayBounds(&shown);
        const float x = picture.h, y = picture.v;
        const bool inside = !shown.Null() && x > shown.left && x < shown.right && y > shown.top && y < shown.bottom;
        // Either bit is enough here, whatever else is held, whereas Move wants exactly one
        // modifier.
        if (!inside || (modifiers & (kCurveDragCommand | kCurveDragControl)) == 0) return false;
        active_ = 0;
        moving_curve_ = true;
        handles.move_whole = true;
    }
    return Take(text, picture, window, scale);
}

bool CTextCurveDrag::AddDown(CText& text, Point picture, Point window, float scale) {
    text_ = nullptr;
    moving_curve_ = false;
    adding_ = true;
    ShapeKernel::DTEditHandle& handles = *text.GetCurveEditHandle();
    handles.move_whole = false;
    const float kept = handles.scale;
    handles.scale = scale > 0.0f ? scale : 1.0f;
    // A press on a handle adds no point: it leaves no undo step either.
    if (handles.FindHandle(picture) >= 0) {
        handles.scale = kept;
        return false;
    }
    // Comes after the handle test and before the point exists. Move takes no entry of its own
    // while adding_ is set, so adding a point and dragging it on share this one.
    CurveDragUndo(text, kCurvePointUndo);
    active_ = text.AddBezierPoint(picture);
    handles.scale = kept;
    if (active_ < 0) return false;
    text.SelectBezierPoint(active_);
    return Take(text, picture, window, scale);
}

bool CTextCurveDrag::Move(Point picture, Point window, uint32_t modifiers) {
    if (!text_) return false;
    if (window.h == last_window_.h && window.v == last_window_.v) return false;
    last_window_ = window;
    if (!point_moved_) {
        // With a press at h 100, a move to 103 is still a click and 104 starts the drag. Once
        // started, coming back within 3 pixels still moves the point.
        if (std::abs(window.h - press_window_.h) <= 3 && std::abs(window.v - press_window_.v) <= 3) return false;
        point_moved_ = true;
    }
    // Waits for the first real movement, so a plain click on a point leaves no undo entry and Up
    // records nothing.
    if (!adding_ && !undo_taken_) {
        CurveDragUndo(*text_, kCurveMovedUndo);
        undo_taken_ = true;
    }
    const uint32_t held = modifiers & kCurveDragModifiers;
    const bool constrain = held == kCurveDragCommand || held == kCurveDragControl;
    const bool symmetric = moving_curve_ || held == kCurveDragShift;
    // For a single point this is true only on the move where the constraint changes: pressing
    // command gives true once, then false while it is held, then true again on release. A
    // whole-curve drag passes true each time.
    const bool toggle = moving_curve_ || constrain != last_constrain_;
    ShapeKernel::DTBounds before;
    text_->GetDisplayBounds(&before);
    if (!handles_->MoveHandle(active_, picture, symmetric, toggle)) return false;
    // Set only after MoveHandle succeeds, so a change of constraint that came with a refused move
    // is passed again on the next one.
    last_constrain_ = constrain;
    // The placement must exist; the window's gestures hand over only texts that have one. The
    // redraw comes last, once the placement has taken up the new curve.
    text_->placement->TransformUpdate();
    text_->placement->InvalidateCharacterBounds();
    text_->RedrawFloater();
    return true;
}

void CTextCurveDrag::Up() {
    // An added point is recorded even if it was never dragged; a move counts only once it has
    // passed the threshold.
    if (text_ != nullptr && (adding_ || undo_taken_)) Text::rec_text_curve_change(*text_);
    if (handles_) handles_->move_whole = false;
    text_ = nullptr;
    handles_ = nullptr;
}

bool CTextCurveDrag::RemoveDown(CText& text, Point picture, float scale) {
    const int found = CurveDragFind(*text.GetCurveEditHandle(), picture, scale);
    // A miss returns before the undo step is opened, so it leaves no entry.
    if (found < 0) return false;
    CurveDragUndo(text, kCurvePointUndo);
    const bool removed = text.RemoveBezierPoint(found);
    Text::rec_text_curve_change(text);
    text.placement->TransformUpdate();
    text.placement->InvalidateCharacterBounds();
    text.RedrawFloater();
    return removed;
}

} // namespace Zantiq::Orvella::Text
