// The crop tool class: modifier dispatch, cursors and the overlay of the
// crop rectangle.
#include "canvasedit/crop_tool_class.h"

#include <cmath>

#include "canvasedit/crop_tool.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "picture/canvas.h"
#include "picture/selections_neighbour.h"
#include "tools/dropper_tool.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::Tools {

namespace {

// The three owners an event can have; the press and the cursor tracking both ask ClassOf, so the
// cursor shown is that of the tool a press would go to.
enum class ModifierClass { LayerAdjust, Dropper, Own };

// The masked modifiers must match a case exactly: command with both shift and option is no case
// here, so it falls to Own like a plain press.
ModifierClass ClassOf(const DocEvent& event) {
    switch (event.modifiers & kModifierMask) {
    case kCommandKey:
    case kCommandKey | kShiftKey:
    case kCommandKey | kOptionKey: return ModifierClass::LayerAdjust;
    case kOptionKey: return ModifierClass::Dropper;
    default: return ModifierClass::Own;
    }
}

constexpr uint32_t kWhitePen = 0xFFFFFFFFu, kBlackPen = 0xFF000000u, kWhiteBrush = 0xFFFFFFFFu,
                   kNoBrush = 0x00000000u;

} // namespace

int CCropTool::CursorForHandle(int handle) {
    // Indexed by the handle class, so the order must follow point_near_rect. Top and bottom share
    // 119, left and right share 118, and each corner has its own number; a class outside 0 to 9
    // gets the plain cursor.
    static constexpr int kCursors[] = {kPlainCursor, 117, 119, 116, 118, 121, 119, 120, 118, kInsideCursor};
    return handle >= 0 && handle <= 9 ? kCursors[handle] : kPlainCursor;
}

void CCropTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    // Cleared before the dispatch, so a press that goes to the adjuster or the dropper cannot
    // leave later moves going to the crop rectangle.
    mCropping = false;
    switch (ClassOf(event)) {
    case ModifierClass::LayerAdjust:
        layerAdjust = true;
        AdjustLayerDown(event);
        return;
    case ModifierClass::Dropper:
        CDropperTool::dropper_down(event, false, true);
        busy = true;
        return;
    case ModifierClass::Own:
        SetBulkTransformIdentity();
        // Only the answer 0 starts a drag. After a 1 both flags stay as they were, and the moves
        // and the release that follow do not reach the crop rectangle.
        if (CanvasEdit::crop_tool_mouse_down(event, CanvasEdit::kCropHandleTolerance) == 0) {
            busy = true;
            mCropping = true;
        }
        return;
    }
}

// Goes by the state the press left, not by the modifiers, so letting go of command or option in
// mid-drag does not hand the drag to another owner.
void CCropTool::OnMouseMove(const DocEvent& event) {
    if (adjustMode != kIdle) AdjustLayerMove(event);
    if (mCropping) CanvasEdit::crop_tool_mouse_move(event);
}

void CCropTool::OnMouseUp(const DocEvent& event) {
    if (adjustMode != kIdle) AdjustLayerUp(event);
    // Both flags are already down when crop_tool_mouse_up runs. A dropper press is known by the
    // dropper's own flag, since this class keeps none for it.
    if (mCropping) {
        busy = false;
        mCropping = false;
        CanvasEdit::crop_tool_mouse_up(event);
    } else if (CDropperTool::droppering) {
        CDropperTool::dropper_up(event, false);
        busy = false;
    }
}

void CCropTool::OnTrackCursor(const DocEvent& event) {
    IToolEnvironment& environment = ToolEnvironment::get();
    switch (ClassOf(event)) {
    case ModifierClass::LayerAdjust:
        layerAdjust = true;
        TrackFloaterAdjuster(event);
        return;
    case ModifierClass::Dropper: environment.SetCursor(CDropperTool::kCursor); return;
    case ModifierClass::Own: break;
    }
    EditArea* area = event.GetArea();
    Picture::canvas* c = area ? area->GetCanvas() : nullptr;
    Picture::crop_info* info = CanvasEdit::assure_crop_info(c);
    // A null area gives a null canvas and so a null record, which is why the area can be
    // dereferenced below this test.
    if (info == nullptr) {
        environment.SetCursor(kPlainCursor);
        return;
    }
    const int handle = Document::point_near_rect(*area, event.windowPoint.toPoint(), info->crop_rect,
                                                 short(CanvasEdit::kCropHandleTolerance));
    environment.SetCursor(CursorForHandle(handle));
}

bool CCropTool::ChangePaletteState() {
    // When the base class refuses, the selection and the property bar are left alone.
    if (!CBaseAdjusterTool::ChangePaletteState()) return false;
    if (Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer()) {
        Registered<Picture::ISelections>::get().do_selection_none(c);
        c->has_mask_selection = false;
    }
    CanvasEdit::update_crop_info();
    return true;
}

void CCropTool::BeginTool(short previousTool) {
    CBaseAdjusterTool::BeginTool(previousTool);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    EditArea* area = c ? c->GetEditArea() : nullptr;
    // Tests the record directly instead of calling assure_crop_info, so choosing the tool does not
    // make a record for a document without one.
    if (area != nullptr && c->crop != nullptr) CanvasEdit::animate_crop(area);
}

void CCropTool::DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) {
    CBaseAdjusterTool::DrawOverlay(ctx, area);
    Picture::canvas* c = area.GetCanvas();
    Picture::crop_info* info = c ? c->crop : nullptr;
    if (info == nullptr || (info->shown & 0xFF) == 0) return;
    Rect picture = info->crop_rect;
    // Four zeros stand for no rectangle, and nothing is drawn.
    if (picture.top == 0 && picture.left == 0 && picture.bottom == 0 && picture.right == 0) return;
    area.picture_rect_to_window_rect(&picture, &info->w_crop_rect);
    const Rect& w = info->w_crop_rect;
    if (w.top == 0 && w.left == 0 && w.bottom == 0 && w.right == 0) return;
    // The corners (left, top), (right, top), (right, bottom), (left, bottom)
    // in window pixels.
    const Rect& r = info->crop_rect;
    const int16_t corners[4][2] = {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}};
    Neutral::CNPoint p[4];
    for (int i = 0; i < 4; ++i) {
        // Whole pixels to 16.16, so 100 becomes 6553600; a 16-bit coordinate times 65536 still
        // fits an int.
        int fixed[2] = {corners[i][0] * 65536, corners[i][1] * 65536};
        Point window{0, 0};
        area.picture_fixed_to_window_point(fixed, &window);
        p[i] = Neutral::CNPoint(float(window.h), float(window.v));
    }
    // A white frame one pixel inside the black one, along each edge's normal.
    const double a = std::atan2(p[0].y - p[1].y, p[0].x - p[1].x);
    // All four point inward. In an upright view a is pi, which gives (0, 1) for the top edge, (-1,
    // 0) for the right, (0, -1) for the bottom and (1, 0) for the left.
    const double normals[4] = {a - M_PI / 2, a, a + M_PI / 2, a + M_PI};
    // Two points for each edge, as neighbouring edges move in different directions: with the
    // top-right corner at (110, 10), the top edge ends at (110, 11) and the right one starts at
    // (109, 10).
    int inner[16];
    for (int edge = 0; edge < 4; ++edge) {
        const Neutral::CNPoint& from = p[edge];
        const Neutral::CNPoint& to = p[(edge + 1) % 4];
        const double dx = std::cos(normals[edge]), dy = std::sin(normals[edge]);
        inner[edge * 4 + 0] = int(std::lround(from.x + dx));
        inner[edge * 4 + 1] = int(std::lround(from.y + dy));
        inner[edge * 4 + 2] = int(std::lround(to.x + dx));
        inner[edge * 4 + 3] = int(std::lround(to.y + dy));
    }
    ctx.SetBrush(kNoBrush);
    ctx.SetPen(kWhitePen, 1);
    ctx.DrawPoly(inner, 8, true);
    int outer[8];
    for (int i = 0; i < 4; ++i) outer[i * 2] = int(std::lround(p[i].x)), outer[i * 2 + 1] = int(std::lround(p[i].y));
    // Drawn after the white frame, so black wins wherever the two share pixels.
    ctx.SetPen(kBlackPen, 1);
    ctx.DrawPoly(outer, 4, true);
    ctx.SetBrush(kWhiteBrush);
    // Each call takes a corner between its two neighbours, in the order of p.
    DrawCornerHandles(ctx, p[3], p[0], p[1]);
    DrawCornerHandles(ctx, p[0], p[1], p[2]);
    DrawCornerHandles(ctx, p[1], p[2], p[3]);
    DrawCornerHandles(ctx, p[2], p[3], p[0]);
    DrawRectHandles(ctx, p[0], p[1]);
    DrawRectHandles(ctx, p[1], p[2]);
    DrawRectHandles(ctx, p[2], p[3]);
    DrawRectHandles(ctx, p[3], p[0]);
    ctx.SetBrush(kNoBrush);
    ctx.SetPen(0x00000000u, 0);
}

void RegisterCropTool() {
    CToolSelector::RegisterToolFactory(kCropToolNumber, [] { return std::unique_ptr<CTool>(new CCropTool()); });
}

} // namespace Zantiq::Orvella::Tools
