// The rectangle, oval and text tools: the drag that makes a shape, its
// overlay, and the shape pointer they become with the command key.
#include "tools/shape_tool.h"

#include <algorithm>

#include "document/edit_area.h"
#include "document/guides.h"
#include "document/overlay.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "picture/selections_neighbour.h"
#include "platform/classic/fix_math.h"
#include "platform/classic/quickdraw.h"
#include "tools/adjuster_tool.h"
#include "tools/text_tool_services.h"

namespace Zantiq::Orvella::Tools {

namespace {

constexpr float kOverlayMargin = 10.0f;
constexpr int kOvalOverlayPoints = 51;
// The oval overlay uses steps 0 to 50 of this angle. Step 50 is 50 * 8235 = 411750, just short of
// 2 pi in 16.16 (about 411775), so the last point falls almost on the first and the outline looks
// closed. Change the step and the point count together.
constexpr int32_t kOvalAngleStep = 8235; // 51 steps of it just pass 2 pi in 16.16
constexpr int16_t kRectangleKind = 101, kOvalKind = 102;
// stage_ is 1 from a press without command, 256 from the first drag move, and 0 again after the
// release.
constexpr int16_t kStagePressed = 1, kStageDragging = 256;

bool CommandHeld(const DocEvent& event) { return (event.modifiers & kCommandKey) != 0; }
bool ShiftHeld(const DocEvent& event) { return (event.modifiers & kShiftKey) != 0; }

// Written as a negation so that a rectangle with a zero or negative side, or a side that is not a
// number, counts as empty.
bool IsZero(const Neutral::CNRect& r) { return !(r.width > 0 && r.height > 0); }

// Holds a picture point where a square of `size` pixels stays in the canvas.
void ClampIntoPicture(const Picture::canvas& c, Point& p, int size) {
    // The inner max keeps the upper limit from dropping below 0 when the square is larger than the
    // canvas; std::clamp needs its limits in order. With a width of 100 and a size of 2, h stays
    // within 0 to 98.
    p.h = int16_t(std::clamp<int>(p.h, 0, std::max(0, c.width - size)));
    p.v = int16_t(std::clamp<int>(p.v, 0, std::max(0, c.height - size)));
}

// The zebra of the overlay: white under black.
void StrokePoly(Document::IOverlayContext& ctx, const int* xy, int count, bool closed) {
    // The clear brush leaves the inside unfilled. The wider white line has to go first, so that it
    // shows on both sides of the black one.
    ctx.SetBrush(0x00000000u);
    ctx.SetPen(0xFFFFFFFFu, 2);
    ctx.DrawPoly(xy, count, closed);
    ctx.SetPen(0xFF000000u, 1);
    ctx.DrawPoly(xy, count, closed);
    ctx.SetPen(0x00000000u, 0);
}

// The cursor and palettes of the layer under the pointer, as the adjusters show them.
void CursorAndPalettes(const DocEvent& event) { LayerHandles::get().SetFloaterCursorAndPalettes(event); }

} // namespace

// ---------------------------------------------------------------- CShapeTool

std::unique_ptr<CShapeTool> CShapeTool::ShapeToolForMode(short toolNumber) {
    if (toolNumber == kOvalShapeToolNumber) return std::make_unique<CShapeTool>(kOvalKind);
    if (toolNumber == kRectangleShapeToolNumber) return std::make_unique<CShapeTool>(kRectangleKind);
    return nullptr;
}

int CShapeTool::ScreenPixelWidth(int32_t zoom) {
    // At 100% (0x10000) and above, one screen pixel covers no more than one picture pixel, so the
    // answer is 1. Testing for zero here also protects the division below.
    if (zoom > 0xFFFF || zoom <= 0) return 1;
    // The reciprocal of the zoom in 16.16, rounded to the nearest whole pixel. At 50% (0x8000) it
    // is 2.0, giving 2; at 75% (0xC000) it is about 1.33, giving 1.
    return (int(65536.0 / zoom * 65536.0) + 0x8000) >> 16;
}

Neutral::CNRect CShapeTool::WindowBounds(const Rect& r, const EditArea& area) {
    // Points are written v first, then h. The four corners are mapped separately and the extremes
    // taken, so the result holds even if the view's mapping swaps or turns the edges.
    const Point corners[4] = {{r.top, r.left}, {r.top, r.right}, {r.bottom, r.right}, {r.bottom, r.left}};
    int minX = 0, minY = 0, maxX = 0, maxY = 0;
    for (int i = 0; i < 4; ++i) {
        Point in = corners[i], out{0, 0};
        area.picture_point_to_window_point(&in, &out);
        minX = i == 0 ? out.h : std::min<int>(minX, out.h);
        maxX = i == 0 ? out.h : std::max<int>(maxX, out.h);
        minY = i == 0 ? out.v : std::min<int>(minY, out.v);
        maxY = i == 0 ? out.v : std::max<int>(maxY, out.v);
    }
    return Neutral::CNRect(float(minX), float(minY), float(maxX - minX), float(maxY - minY))
        .expand(kOverlayMargin, kOverlayMargin);
}

namespace {

// The shape pointer's overlay grown by the pen's width round its lines.
Neutral::CNRect PointerOverlay(const ShapeSelection& selection, EditArea* area) {
    const Neutral::CNRect r = selection.InvalidateOverlay(area);
    // An empty overlay goes back unchanged, since growing it would turn it into a real area to
    // repaint.
    if (area == nullptr || IsZero(r)) return r;
    const float margin = std::max(2.0f, 2.0f * float(area->areaGetScaleFactor()));
    return r.expand(margin, margin);
}

} // namespace

void CShapeTool::InvalidateUnion(EditArea* area) {
    if (area == nullptr) return;
    // previousOverlay_ is what the last paint left on the view and currentOverlay_ is what the
    // next one will draw. Invalidating both erases the old outline and shows the new one in a
    // single refresh.
    const Neutral::CNRect u = previousOverlay_.unionRect(currentOverlay_);
    if (!IsZero(u)) area->invalidateOverlayRect(::Rect(u));
}

void CShapeTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    // Drops any shape pointer state of the last press. Move and release ask selection_ which kind
    // of gesture is running, not the command key, so pressing or letting go of the key halfway
    // does not switch it.
    selection_ = ShapeSelection{};
    // Stays false until a move builds a rectangle, which is how the release recognises a plain
    // click.
    rectValid_ = false;
    previousOverlay_ = currentOverlay_ = Neutral::CNRect::ZeroRect;
    // DrawOverlay sends the rectangle's corners through the bulk transform, so one left over from
    // earlier work would draw the outline away from the drag.
    SetBulkTransformIdentity();
    if (CommandHeld(event)) {
        selection_.OnShapesPointerDown(event);
    } else {
        dragging_ = true;
        lastWindowPoint_ = event.windowPoint.toPoint();
        pressPoint_ = event.picturePoint.toPoint();
        stage_ = kStagePressed;
        // The drag keeps to the area it was pressed in; later moves convert their points through
        // area_, not through the event's own area.
        area_ = event.GetArea();
    }
    busy = true;
}

void CShapeTool::OnMouseMove(const DocEvent& event) {
    if (!busy) return;
    if (selection_.IsShapesPointer()) {
        selection_.OnShapesPointerMove(event);
        currentOverlay_ = PointerOverlay(selection_, event.GetArea());
        InvalidateUnion(event.GetArea());
        return;
    }
    if (!dragging_ || area_ == nullptr) return;
    Picture::canvas* c = area_->GetCanvas();
    if (c == nullptr) return;
    Point window = event.windowPoint.toPoint();
    // Guides are snapped to in window coordinates, so this has to come before the conversion to
    // picture points.
    snap_to_shown_guides(c, &window);
    Point current{0, 0};
    area_->window_point_to_picture_point(&window, &current);
    const int onePixel = ScreenPixelWidth(c->zoom);
    ClampIntoPicture(*c, current, onePixel);
    // The press may lie outside the canvas, so it is held inside too. Both points leave room for
    // the onePixel added to the far edges below: at 50% on a canvas 100 wide, h stops at 98 and
    // the right edge at 100.
    ClampIntoPicture(*c, pressPoint_, onePixel);
    if (ShiftHeld(event)) {
        const Rect whole{0, 0, c->height, c->width};
        rect_ = ShapeToolServices::get().SquareRect(pressPoint_, current, whole, short(onePixel));
    } else {
        // Pt2Rect puts the corners in order, so dragging up or to the left still gives a proper
        // rectangle.
        Pt2Rect(pressPoint_, current, &rect_);
    }
    // The right and bottom edges reach the pointer's screen pixel.
    rect_.right = int16_t(rect_.right + onePixel);
    rect_.bottom = int16_t(rect_.bottom + onePixel);
    rectValid_ = true;
    stage_ = kStageDragging;
    lastWindowPoint_ = window;
    ShapeToolServices::get().ShowRectInfo(rect_);
    currentOverlay_ = WindowBounds(rect_, *area_);
    InvalidateUnion(area_);
}

// The release point itself is not read for a drag: the shape is made from the rectangle of the
// last move.
void CShapeTool::OnMouseUp(const DocEvent& event) {
    if (selection_.IsShapesPointer()) {
        selection_.OnShapesPointerUp(event);
        currentOverlay_ = PointerOverlay(selection_, event.GetArea());
        InvalidateUnion(event.GetArea());
    } else if (dragging_) {
        dragging_ = false;
        stage_ = 0;
        EditArea* area = area_ ? area_ : event.GetArea();
        Picture::canvas* c = area ? area->GetCanvas() : event.GetCanvas();
        Picture::ILayersModel& layers = Registered<Picture::ILayersModel>::get();
        // Only a rectangle of at most 1 pixel in both directions counts as a click. One of 1 x 1
        // makes no shape, while 1 x 5 does.
        const bool tooSmall = !rectValid_ || (rect_.right - rect_.left <= 1 && rect_.bottom - rect_.top <= 1);
        if (tooSmall) {
            if (c != nullptr) layers.deselect_floater(c, true);
            ShapeToolServices::get().ClearCornerInfo();
        } else if (c != nullptr) {
            // The selection and the floater are let go first, because CreateShape then makes the
            // new shape current.
            Registered<Picture::ISelections>::get().do_selection_none(c);
            layers.deselect_floater(c, true);
            (void)ShapeToolServices::get().CreateShape(c, rect_, kind_);
        }
        if (rectValid_ && area != nullptr) {
            // A paint may have already handed the bounds over and emptied currentOverlay_, so they
            // are worked out again. Once busy is false the next paint draws no outline, which
            // clears it from this region.
            currentOverlay_ = WindowBounds(rect_, *area);
            InvalidateUnion(area);
        }
    }
    CTool::OnMouseUp(event);
    busy = false;
}

void CShapeTool::OnTrackCursor(const DocEvent& event) { CursorAndPalettes(event); }

ReplacementTool CShapeTool::CheckToolReplacement(const DocEvent& event) {
    // Comparing the masked modifiers for equality means that option together with another key of
    // the mask does not call up the replacement.
    return (event.modifiers & kModifierMask) == kOptionKey ? 1 : 0;
}

void CShapeTool::DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) {
    CTool::DrawOverlay(ctx, area);
    if (!busy) return;
    selection_.DrawShapeOverlay(ctx, &area);
    if (rectValid_) {
        if (kind_ == kRectangleKind) {
            // Corners as x, y pairs in 16.16, clockwise from the top left, so that the closed
            // polygon does not cross itself.
            const int32_t corners[8] = {rect_.left * 65536,  rect_.top * 65536,    rect_.right * 65536,
                                        rect_.top * 65536,   rect_.right * 65536,  rect_.bottom * 65536,
                                        rect_.left * 65536,  rect_.bottom * 65536};
            int32_t moved[8];
            BulkTransformPoints(corners, 4, moved);
            int xy[8];
            for (int i = 0; i < 4; ++i) {
                Point w{0, 0};
                area.picture_fixed_to_window_point(&moved[2 * i], &w);
                xy[2 * i] = w.h;
                xy[2 * i + 1] = w.v;
            }
            StrokePoly(ctx, xy, 4, true);
        } else {
            const int32_t p = area.one_pixel();
            // One pixel is taken off before halving so that the oval ends on the last pixel inside
            // the rectangle. With left 10, right 20 and a pixel of 1.0, rx is 4.5 and the centre
            // 14.5, so the oval runs from 10 to 19.
            const int32_t rx = (rect_.right * 65536 - p - rect_.left * 65536) >> 1;
            const int32_t ry = (rect_.bottom * 65536 - p - rect_.top * 65536) >> 1;
            const int32_t cx = rect_.left * 65536 + rx, cy = rect_.top * 65536 + ry;
            int xy[2 * kOvalOverlayPoints];
            for (int i = 0; i < kOvalOverlayPoints; ++i) {
                const Fixed angle = Fixed(i * kOvalAngleStep);
                // FracCos and FracSin answer in 2.30 fixed point; shifting by 14 brings that to
                // 16.16, where 1.0 is 65536.
                const int32_t cosine = FracCos(angle) >> 14, sine = FracSin(angle) >> 14;
                // The product of two 16.16 values needs 64 bits: 1.0 times a radius of 4.5 is
                // already 65536 * 294912, far beyond 32 bits.
                int fixed[2] = {cx + int32_t(int64_t(cosine) * rx / 65536), cy + int32_t(int64_t(sine) * ry / 65536)};
                Point w{0, 0};
                area.picture_fixed_to_window_point(fixed, &w);
                xy[2 * i] = w.h;
                xy[2 * i + 1] = w.v;
            }
            // Left open because the last point already meets the first.
            StrokePoly(ctx, xy, kOvalOverlayPoints, false);
        }
    }
    // A second paint before the next refresh keeps the rectangle drawn
    // first, which the next refresh must clear.
    if (!IsZero(currentOverlay_)) {
        // From here on the rectangle counts as painted, and the next InvalidateUnion includes it
        // so that it gets erased.
        previousOverlay_ = currentOverlay_;
        currentOverlay_ = Neutral::CNRect::ZeroRect;
    }
}

// ---------------------------------------------------------------- CTextTool

namespace {

// The event's edit area; none for an event without a window (a script's).
EditArea* TextEventArea(const DocEvent& event) { return event.window != nullptr ? event.GetArea() : nullptr; }

} // namespace

void CTextTool::InvalidateUnion(EditArea* area) {
    if (area == nullptr) return;
    const Neutral::CNRect u = previousOverlay_.unionRect(currentOverlay_);
    if (!IsZero(u)) area->invalidateOverlayRect(::Rect(u));
}

void CTextTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    previousOverlay_ = currentOverlay_ = Neutral::CNRect::ZeroRect;
    SetBulkTransformIdentity();
    if (CommandHeld(event)) {
        selection_.OnShapesPointerDown(event);
        currentOverlay_ = PointerOverlay(selection_, event.GetArea());
        busy = true;
    } else {
        // The text service decides whether the press starts a gesture. If it answers false, the
        // moves and the release that follow do not reach it.
        busy = TextToolServices::get().TextPress(event);
    }
    // For an event without a window the area is null and nothing is invalidated.
    InvalidateUnion(TextEventArea(event));
}

void CTextTool::OnMouseMove(const DocEvent& event) {
    // A press taken by the text service sends its moves there; one taken by the shape pointer goes
    // on to the code below.
    if (busy && !selection_.IsShapesPointer()) {
        TextToolServices::get().TextDrag(event);
        return;
    }
    if (!busy || !selection_.IsShapesPointer()) return;
    selection_.OnShapesPointerMove(event);
    currentOverlay_ = PointerOverlay(selection_, event.GetArea());
    InvalidateUnion(TextEventArea(event));
}

void CTextTool::OnMouseUp(const DocEvent& event) {
    if (busy && selection_.IsShapesPointer()) {
        selection_.OnShapesPointerUp(event);
        currentOverlay_ = PointerOverlay(selection_, event.GetArea());
        InvalidateUnion(TextEventArea(event));
    } else if (busy) {
        TextToolServices::get().TextRelease(event);
    }
    // The base class is told before busy is cleared, and also when the press was refused.
    CTool::OnMouseUp(event);
    busy = false;
}

bool CTextTool::OnTextKey(const KeyEvent& key) { return TextToolServices::get().TextKey(key); }

bool CTextTool::WantsTextKey(const KeyEvent& key) { return TextToolServices::get().WantsKey(key); }

void CTextTool::OnTrackCursor(const DocEvent& event) { CursorAndPalettes(event); }

ReplacementTool CTextTool::CheckToolReplacement(const DocEvent& event) {
    return (event.modifiers & kModifierMask) == kOptionKey ? 1 : 0;
}

void CTextTool::EndTool(short nextTool) {
    CTool::EndTool(nextTool);
    // The view may draw its overlay again at once, while this tool is still
    // the current one: it draws nothing of the text from now on.
    ended_ = true;
    // Repaints the overlay so that the caret and text box disappear; ended_ must already be set,
    // or they would be drawn again.
    if (EditArea* area = EditArea::GetCurrent()) area->invalidateOverlay(true);
}

void CTextTool::BeginTool(short previousTool) {
    CTool::BeginTool(previousTool);
    // Lets DrawOverlay show the text overlay again after an earlier EndTool.
    ended_ = false;
}

void CTextTool::DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) {
    CTool::DrawOverlay(ctx, area);
    if (busy && selection_.IsShapesPointer()) selection_.DrawShapeOverlay(ctx, &area);
    // Unlike the shape pointer's overlay, this does not depend on busy, so the text overlay is
    // also drawn between clicks.
    if (!ended_) TextToolServices::get().DrawTextOverlay(ctx, area);
    // A second paint before the next refresh keeps the rectangle drawn
    // first, which the next refresh must clear.
    if (!IsZero(currentOverlay_)) {
        previousOverlay_ = currentOverlay_;
        currentOverlay_ = Neutral::CNRect::ZeroRect;
    }
}

} // namespace Zantiq::Orvella::Tools
