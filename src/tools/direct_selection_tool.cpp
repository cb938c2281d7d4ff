// The direct selection tool and the shape gesture state it drives.
#include "tools/direct_selection_tool.h"

#include <algorithm>

#include "document/edit_area.h"
#include "tools/adjuster_tool.h"
#include "tools/text_curve_gestures.h"
#include "tools/tool_numbers.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Tools {

namespace {

constexpr int kDirectOptionCursor = 204;

bool directOverlayEmpty(const Neutral::CNRect& r) { return !(r.width > 0 && r.height > 0); }

} // namespace

// ---- ShapeSelection

void ShapeSelection::OnShapesPointerDown(const DocEvent& event) {
    // Over a text layer the pointer edits the text's curve and nothing else.
    ITextCurveGestures& text = TextCurveGestures::get();
    if (text.OnTextLayer(event)) {
        state_ = text.MoveDown(event) ? uint8_t(kTextCurvePointer) : uint8_t(kNoGesture);
        return;
    }
    const uint8_t state = ShapeGestures::get().PointerDown(event);
    state_ = state > kTextCurvePointer && state <= kLastPointerState ? state : uint8_t(kNoGesture);
}

void ShapeSelection::OnShapesPointerMove(const DocEvent& event) {
    if (state_ == kTextCurvePointer)
        TextCurveGestures::get().MoveDrag(event);
    else if (IsShapesPointer())
        ShapeGestures::get().PointerMove(event, state_);
}

void ShapeSelection::OnShapesPointerUp(const DocEvent& event) {
    if (state_ == kTextCurvePointer)
        TextCurveGestures::get().MoveUp(event);
    else if (IsShapesPointer())
        ShapeGestures::get().PointerUp(event, state_);
    state_ = kNoGesture;
}

void ShapeSelection::OnShapesObjectDown(const DocEvent& event) {
    const uint8_t state = ShapeGestures::get().ObjectDown(event);
    state_ = state >= kFirstObjectState && state <= kLastObjectState ? state : uint8_t(kNoGesture);
}

void ShapeSelection::OnShapesObjectMove(const DocEvent& event) {
    if (IsShapesObject()) ShapeGestures::get().ObjectMove(event, state_);
}

void ShapeSelection::OnShapesObjectUp(const DocEvent& event) {
    if (IsShapesObject()) ShapeGestures::get().ObjectUp(event, state_);
    state_ = kNoGesture;
}

void ShapeSelection::OnTextAddCPDown(const DocEvent& event) {
    state_ = TextCurveGestures::get().AddDown(event) ? uint8_t(kTextAddPoint) : uint8_t(kNoGesture);
}

void ShapeSelection::OnTextAddCPMove(const DocEvent& event) {
    if (IsTextAddControlPoint()) TextCurveGestures::get().AddDrag(event);
}

void ShapeSelection::OnTextAddCPUp(const DocEvent& event) {
    if (IsTextAddControlPoint()) TextCurveGestures::get().AddUp(event);
    state_ = kNoGesture;
}

bool ShapeSelection::OnCornerClickDown(const DocEvent& event) {
    if (!ShapeGestures::get().CornerDown(event)) return false;
    state_ = kCornerClick;
    return true;
}

void ShapeSelection::OnCornerClickMove(const DocEvent& event) {
    if (IsCornerClick()) ShapeGestures::get().CornerMove(event);
}

void ShapeSelection::OnCornerClickUp(const DocEvent& event) {
    if (IsCornerClick()) ShapeGestures::get().CornerUp(event);
    state_ = kNoGesture;
}

namespace {

// A text curve's gestures redraw their own overlay (the curve is drawn with
// the control points whenever the tool shows them).
bool shapeGestureOwnsOverlay(uint8_t state) {
    return state != ShapeSelection::kNoGesture && state != ShapeSelection::kTextCurvePointer &&
           state != ShapeSelection::kTextAddPoint;
}

} // namespace

Neutral::CNRect ShapeSelection::InvalidateOverlay(EditArea* area) const {
    if (!shapeGestureOwnsOverlay(state_)) return Neutral::CNRect::ZeroRect;
    return ShapeGestures::get().OverlayRect(area, state_);
}

void ShapeSelection::DrawShapeOverlay(Document::IOverlayContext& ctx, EditArea* area) const {
    if (shapeGestureOwnsOverlay(state_)) ShapeGestures::get().DrawOverlay(ctx, area, state_);
}

// ---- CDirectSelectionTool

short CDirectSelectionTool::NumberForModifiers(uint32_t modifiers) {
    return (modifiers & kModifierMask) == kCommandKey ? kDirectObjectSelectionTool : kDirectSelectionTool;
}

void CDirectSelectionTool::OnTrackCursor(const DocEvent& event) {
    if (!selection_.IsNoSelection()) return;
    const short wanted = NumberForModifiers(event.modifiers);
    DocEvent copy = event;
    if (wanted == kDirectObjectSelectionTool) copy.modifiers &= ~kModifierMask;
    // The switch replaces this object: nothing below reads it any more (the
    // selector keeps it alive until this handler returns).
    if (toolNumber != wanted) (void)new_mode(wanted);
    if ((copy.modifiers & kModifierMask) == kOptionKey)
        ToolEnvironment::get().SetCursor(kDirectOptionCursor);
    else
        LayerHandles::get().SetFloaterCursorAndPalettes(copy);
}

void CDirectSelectionTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    SetBulkTransformIdentity();
    previousOverlay_ = Neutral::CNRect::ZeroRect;
    currentOverlay_ = Neutral::CNRect::ZeroRect;
    const short wanted = NumberForModifiers(event.modifiers);
    // The modifiers changed since the cursor was last tracked: this object
    // handles the whole press as the wanted tool would, and the switch waits
    // for the release (switching now would destroy the object handling it).
    if (toolNumber != wanted) g_Tool().DelayToolSwitch(wanted);
    if (wanted == kDirectObjectSelectionTool)
        selection_.OnShapesObjectDown(event);
    else
        selection_.OnShapesPointerDown(event);
    busy = true;
    RefreshOverlay(event.GetArea());
}

void CDirectSelectionTool::OnMouseMove(const DocEvent& event) {
    if (!busy) return;
    if (selection_.IsShapesObject())
        selection_.OnShapesObjectMove(event);
    else if (selection_.IsShapesPointer())
        selection_.OnShapesPointerMove(event);
    RefreshOverlay(event.GetArea());
}

void CDirectSelectionTool::OnMouseUp(const DocEvent& event) {
    CTool::OnMouseUp(event);
    if (selection_.IsShapesObject())
        selection_.OnShapesObjectUp(event);
    else if (selection_.IsShapesPointer())
        selection_.OnShapesPointerUp(event);
    RefreshOverlay(event.GetArea());
    busy = false;
}

void CDirectSelectionTool::RefreshOverlay(EditArea* area) {
    currentOverlay_ = selection_.InvalidateOverlay(area);
    if (area == nullptr) return;
    // The margin covers the pen's width round the overlay's lines; the grown
    // rectangle is what the next refresh clears.
    const float margin = std::max(2.0f, 2.0f * float(area->areaGetScaleFactor()));
    if (!directOverlayEmpty(currentOverlay_)) currentOverlay_ = currentOverlay_.expand(margin, margin);
    const Neutral::CNRect u = currentOverlay_.unionRect(previousOverlay_);
    if (!directOverlayEmpty(u)) area->invalidateOverlayRect(::Rect(u));
}

void CDirectSelectionTool::DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) {
    CTool::DrawOverlay(ctx, area);
    if (!busy) return;
    selection_.DrawShapeOverlay(ctx, &area);
    // A second paint before the next refresh keeps the rectangle drawn
    // first, which the next refresh must clear.
    if (!directOverlayEmpty(currentOverlay_)) {
        previousOverlay_ = currentOverlay_;
        currentOverlay_ = Neutral::CNRect::ZeroRect;
    }
}

} // namespace Zantiq::Orvella::Tools
