/*
 * Turns presses, moves and releases into moving, scaling, rotating or skewing the selected layers,
 * and draws the marks that show what is selected. The press picks adjustMode; the moves and the
 * release read it to pass the gesture to the registered layer operations as phases 0, 1 and 2, and
 * the release sets it back to idle. Handle transforms also keep two overlay rectangles, so that a
 * step can clear the handles drawn before it; drawing rolls the current one into the previous. The
 * layer adjuster runs this for every press, the path adjuster only for command presses away from
 * its hot spots.
 */
#include "tools/adjuster_tool.h"

#include <algorithm>
#include <cmath>

#include "document/edit_area.h"
#include "tools/dropper_tool.h"

namespace Zantiq::Orvella::Tools {

// Tries the handles first, then the colour pick, then a move. A handle hit returns before any
// modifier is stripped, so command still reaches floater_handles_proc_down and selects rotate or
// skew there.
void CBaseAdjusterTool::AdjustLayerDown(const DocEvent& event) {
    DocEvent copy = event;
    ILayerHandles& layers = LayerHandles::get();
    short handle = 0;
    if (layers.HitHandle(copy, handle)) {
        handleIndex = handle;
        floater_handles_proc_down(copy);
        busy = true;
        handlesShown = true;
        return;
    }
    // In a press lent by the path adjuster, command only summoned the layer adjuster, so it is
    // removed before the drag sees it: command and shift drags as shift alone. The flag is spent
    // here, and this branch also keeps the press from reaching the colour pick.
    uint32_t m = copy.modifiers & kModifierMask;
    if (layerAdjust && (m == kCommandKey || m == (kCommandKey | kShiftKey) || m == (kCommandKey | kOptionKey))) {
        copy.modifiers &= ~kCommandKey;
        layerAdjust = false;
    } else if (m == (kShiftKey | kOptionKey)) {
        // adjustMode stays kIdle on this path, which is how the layer adjuster's OnMouseDown tells
        // a colour pick from a drag.
        CDropperTool::dropper_down(copy, false, true);
        busy = true;
        return;
    }
    m = copy.modifiers & kModifierMask;
    // Control, option and shift together drag as if no modifier were held.
    if (m == (kControlKey | kOptionKey | kShiftKey)) copy.modifiers &= ~kModifierMask;
    layers.HandleDrag(copy, 0);
    adjustMode = kMoveLayers;
    busy = true;
    handlesShown = false;
}

void CBaseAdjusterTool::AdjustLayerMove(const DocEvent& event) {
    if (adjustMode == kIdle) return;
    if (adjustMode == kMoveLayers)
        LayerHandles::get().HandleDrag(event, 1);
    else
        floater_handles_proc_move(event);
}

// Both branches leave adjustMode at kIdle: the move sets it here, the handle release inside
// floater_handles_proc_up. The handles end hidden, so a tool that shows them at rest must turn
// them on again afterwards.
void CBaseAdjusterTool::AdjustLayerUp(const DocEvent& event) {
    if (adjustMode == kMoveLayers) {
        LayerHandles::get().HandleDrag(event, 2);
        adjustMode = kIdle;
    } else if (adjustMode != kIdle) {
        floater_handles_proc_up(event);
    }
    busy = false;
    handlesShown = false;
}

// The overlay's margin: max(2, 2 x zoom) window pixels.
float CBaseAdjusterTool::OverlayMargin(EditArea* area) {
    // Zoom is 16.16, so 0x40000 (4x) gives a margin of 8, while 0x8000 (half size) gives 1 and is
    // raised to 2. Without an area the margin is 2.
    return area ? std::max(2.0f, 2.0f * float(LayerHandles::get().Zoom(area)) / 65536.0f) : 2.0f;
}

void CBaseAdjusterTool::floater_handles_proc_down(const DocEvent& event) {
    // Rectangles left from an earlier gesture must not be joined to the first invalidation of this
    // one.
    previousOverlay = Neutral::CNRect::ZeroRect;
    currentOverlay = Neutral::CNRect::ZeroRect;
    const bool command = (event.modifiers & kCommandKey) != 0;
    // Odd handle numbers are sides, even ones corners.
    const bool side = (handleIndex & 1) != 0;
    int base = kScaleLayer;
    switch (LayerHandles::get().CurrentLayerClass()) {
    case 1: base = kScaleShapes; break;
    case 2: base = kScaleText; break;
    default: break;
    }
    // Relies on each family in AdjustMode being ordered scale, rotate, skew. On a text layer (base
    // 5), command on handle 2 gives 6, kRotateText, and command on handle 3 gives 7, kSkewText.
    adjustMode = uint8_t(base + (command ? (side ? 2 : 1) : 0));
    LayerHandles::get().Transform(adjustMode, event, 0, handleIndex);
}

void CBaseAdjusterTool::floater_handles_proc_up(const DocEvent& event) {
    ILayerHandles& layers = LayerHandles::get();
    EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
    // Where the handles end: the release redraws the window while the
    // transform is still under way (no handles drawn), so they are drawn
    // again once the tool is idle and shows them (RedrawReleasedHandles).
    releasedOverlay = adjustMode == kScaleShapes ? Neutral::CNRect::ZeroRect : layers.HandlesRect(area, adjustMode);
    releasedArea = area;
    // The final phase has to run before adjustMode is reset, because it passes that mode to the
    // transform.
    handlesPhase(event, 2);
    adjustMode = kIdle;
}

// Takes the stored rectangle and empties it first, so one release is redrawn once. A call with
// nothing stored, as after a plain layer move or the scaling of shapes, returns without
// invalidating.
void CBaseAdjusterTool::RedrawReleasedHandles() {
    const Neutral::CNRect r = releasedOverlay;
    releasedOverlay = Neutral::CNRect::ZeroRect;
    if (releasedArea == nullptr || r.width <= 0 || r.height <= 0) return;
    const float margin = OverlayMargin(releasedArea);
    LayerHandles::get().InvalidateOverlay(releasedArea, r.expand(margin, margin));
    releasedArea = nullptr;
}

// Invalidates twice around the transform: first the handles as they stand before it, joined with
// those last drawn, then the handles where it has put them. Scaling shapes has no rectangle of its
// own here and leaves after the transform.
void CBaseAdjusterTool::handlesPhase(const DocEvent& event, ReplacementMouseEvent phase) {
    ILayerHandles& layers = LayerHandles::get();
    EditArea* area = event.IsValid() ? event.GetArea() : nullptr;
    currentOverlay = adjustMode == kScaleShapes ? Neutral::CNRect::ZeroRect : layers.HandlesRect(area, adjustMode);
    // Has to be taken before Transform, since HandlesRect answers for the transform as it stands
    // at the time of the call.
    const Neutral::CNRect u = UpdatedInvalidationRect(area);
    if (u.x != 0 || u.y != 0 || u.width != 0 || u.height != 0) layers.InvalidateOverlay(area, u);
    layers.Transform(adjustMode, event, phase, handleIndex);
    // The handles show where the transform has just put them: that rectangle
    // is drawn next and is the one the next step clears.
    if (adjustMode == kScaleShapes) return;
    currentOverlay = layers.HandlesRect(area, adjustMode);
    if (currentOverlay.width <= 0 || currentOverlay.height <= 0) return;
    const float margin = OverlayMargin(area);
    layers.InvalidateOverlay(area, currentOverlay.expand(margin, margin));
}

Neutral::CNRect CBaseAdjusterTool::UpdatedInvalidationRect(EditArea* area) const {
    const float margin = OverlayMargin(area);
    return currentOverlay.expand(margin, margin).unionRect(previousOverlay);
}


namespace {

constexpr uint32_t kAdjusterBlackPen = 0xFF000000u;
constexpr uint32_t kAdjusterWhiteBrush = 0xFFFFFFFFu;
constexpr uint32_t kAdjusterNoBrush = 0x00000000u;

// Fills the polygon with the brush and outlines it with the pen.
void adjuster_poly(Document::IOverlayContext& ctx, const Neutral::CNPoint* points, int count) {
    // Room for eight points, so count must not exceed 8; the callers pass 6 and 4.
    int xy[16];
    for (int k = 0; k < count; ++k) {
        xy[2 * k] = int(std::lround(points[k].x));
        xy[2 * k + 1] = int(std::lround(points[k].y));
    }
    ctx.DrawPoly(xy, count, true);
}

// The point reached from p along the angle, in radians; a negative length walks the opposite way.
Neutral::CNPoint adjuster_step(Neutral::CNPoint p, double length, double angle) {
    return {float(p.x + length * std::cos(angle)), float(p.y + length * std::sin(angle))};
}

double adjuster_distance(Neutral::CNPoint a, Neutral::CNPoint b) {
    return std::hypot(double(a.x) - b.x, double(a.y) - b.y);
}

} // namespace

void CBaseAdjusterTool::DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) {
    CTool::DrawOverlay(ctx, area);
    if (handlesShown) {
        ILayerHandles& layers = LayerHandles::get();
        // Idle, moving and scaling shapes fall to the plain indicators; the other transforms draw
        // their handles as transformed so far.
        if (adjustMode == kRotateShapes || adjustMode == kSkewShapes || adjustMode >= kScaleText)
            layers.DrawTransformedHandles(ctx, &area, adjustMode);
        else
            display_floater_selection_indicators(ctx, &area, layers.IndicatorLayers(&area));
    }
    // What was just drawn becomes the area the next invalidation has to clear.
    previousOverlay = currentOverlay;
    currentOverlay = Neutral::CNRect::ZeroRect;
}

void CBaseAdjusterTool::display_floater_selection_indicators(Document::IOverlayContext& ctx, EditArea* area,
                                                             const std::vector<indicator_layer>& layers) {
    ILayerHandles& handles = LayerHandles::get();
    const int selected = handles.SelectedLayerCount(area);
    for (const indicator_layer& l : layers) {
        // An open group is replaced by its members. A closed one goes on below and is framed as a
        // single item.
        if (l.kind == indicator_layer::kGroup && l.open) {
            display_floater_selection_indicators(ctx, area, l.members);
            continue;
        }
        // Members are visited before the layer's own selected and hidden tests, so a selected
        // member is marked even when its parent is not.
        if (l.kind == indicator_layer::kPixel && !l.members.empty())
            display_floater_selection_indicators(ctx, area, l.members);
        if (!l.selected || l.hidden) continue;
        // A reference layer gets its handles only while no more than one layer of the canvas is
        // selected. The count is taken from the area, so it is the same at each level of the
        // recursion.
        const bool shown = l.kind == indicator_layer::kShapes      ? handles.DisplayShapeMarquee()
                           : l.kind == indicator_layer::kReference ? selected <= 1
                                                                   : handles.DisplayItemMarquee();
        if (!shown) continue;
        ctx.SetPen(kAdjusterBlackPen, 1);
        ctx.SetBrush(kAdjusterWhiteBrush);
        const bool withHandles = l.kind == indicator_layer::kShapes || l.kind == indicator_layer::kText ||
                                 l.kind == indicator_layer::kReference;
        if (!withHandles) {
            display_boundingbox(ctx, l.topLeft, l.topRight, l.bottomLeft, l.bottomRight);
            continue;
        }
        // Left and top coordinates move out by one pixel, right and bottom ones stay. Corners (10,
        // 20) and (110, 60) put handles at (9, 19) and (110, 60), and the top middle one at (59,
        // 19), as 119 / 2 drops its fraction.
        const short tlh = short(l.topLeft.x - 1), tlv = short(l.topLeft.y - 1);
        const short trh = short(l.topRight.x), trv = short(l.topRight.y - 1);
        const short blh = short(l.bottomLeft.x - 1), blv = short(l.bottomLeft.y);
        const short brh = short(l.bottomRight.x), brv = short(l.bottomRight.y);
        display_handle(ctx, tlh, tlv);
        display_handle(ctx, blh, blv);
        display_handle(ctx, trh, trv);
        display_handle(ctx, brh, brv);
        display_handle(ctx, short((tlh + trh) / 2), short((tlv + trv) / 2));
        display_handle(ctx, short((blh + brh) / 2), short((blv + brv) / 2));
        display_handle(ctx, short((tlh + blh) / 2), short((tlv + blv) / 2));
        display_handle(ctx, short((trh + brh) / 2), short((trv + brv) / 2));
    }
}

void CBaseAdjusterTool::display_handle(Document::IOverlayContext& ctx, short h, short v) {
    // Rect takes top, left, bottom, right, with the last two one past the square: around (9, 19)
    // it spans columns 6 to 12 and rows 16 to 22, the same edges the frame follows.
    ctx.FillRect(Rect{short(v - 3), short(h - 3), short(v + 4), short(h + 4)});
    // The frame: the square's outline with no fill.
    ctx.SetBrush(kAdjusterNoBrush);
    const int xy[8] = {h - 3, v - 3, h + 3, v - 3, h + 3, v + 3, h - 3, v + 3};
    ctx.DrawPoly(xy, 4, true);
    // The caller sets the brush once for all eight handles of a layer, so the white must be back
    // before the next one is filled.
    ctx.SetBrush(kAdjusterWhiteBrush);
}

void CBaseAdjusterTool::display_boundingbox(Document::IOverlayContext& ctx, Neutral::CNPoint topLeft,
                                            Neutral::CNPoint topRight, Neutral::CNPoint bottomLeft,
                                            Neutral::CNPoint bottomRight) {
    // The corners are passed clockwise as seen on screen; DrawCornerHandles puts the bracket's
    // thickness on the inner side only for that order.
    DrawCornerHandles(ctx, bottomLeft, topLeft, topRight);
    DrawCornerHandles(ctx, topLeft, topRight, bottomRight);
    DrawCornerHandles(ctx, topRight, bottomRight, bottomLeft);
    DrawCornerHandles(ctx, bottomRight, bottomLeft, topLeft);
}

void CBaseAdjusterTool::DrawCornerHandles(Document::IOverlayContext& ctx, Neutral::CNPoint previous,
                                          Neutral::CNPoint corner, Neutral::CNPoint next) {
    // Two brackets share an edge with arms of 16 each, so on an edge under 32 they would overlap.
    if (adjuster_distance(corner, previous) < 32 || adjuster_distance(corner, next) < 32) return;
    const double a = std::atan2(double(previous.y) - corner.y, double(previous.x) - corner.x);
    // This angle points away from next, hence the negative lengths that walk towards it. For
    // corner (0, 0), previous (0, 100) and next (100, 0), a is 90 and b 180 degrees, and the
    // outline runs (0, 16), (0, 0), (16, 0), (16, 3), (3, 3), (3, 16).
    const double b = std::atan2(double(corner.y) - next.y, double(corner.x) - next.x);
    Neutral::CNPoint p[6];
    p[0] = adjuster_step(corner, 16, a);
    p[1] = corner;
    p[2] = adjuster_step(corner, -16, b);
    p[3] = adjuster_step(p[2], 3, b - M_PI / 2);
    p[4] = adjuster_step(p[3], 13, b);
    p[5] = adjuster_step(p[0], 3, a - M_PI / 2);
    adjuster_poly(ctx, p, 6);
}

void CBaseAdjusterTool::DrawRectHandles(Document::IOverlayContext& ctx, Neutral::CNPoint a, Neutral::CNPoint b) {
    const Neutral::CNPoint m{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f};
    // Measures half the side, so 32 here means a side of 64.
    if (adjuster_distance(a, m) < 32) return;
    const double c = std::atan2(double(a.y) - m.y, double(a.x) - m.x);
    Neutral::CNPoint p[4];
    // For a (0, 0) and b (100, 0) the bar covers x 34 to 66 and y 0 to 3. Swapping a and b puts
    // its thickness on the other side of the line.
    p[0] = adjuster_step(m, 16, c);
    p[3] = adjuster_step(m, -16, c);
    p[1] = adjuster_step(p[0], 3, c - M_PI / 2);
    p[2] = adjuster_step(p[3], 3, c - M_PI / 2);
    adjuster_poly(ctx, p, 4);
}

// ---- the layer adjuster

void CFloaterAdjusterTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    AdjustLayerDown(event);
    if (adjustMode == kIdle)
        CTool::OnMouseUp(event); // a colour was picked: nothing to follow
    else if (adjustMode == kMoveLayers)
        handlesShown = false;
}

void CFloaterAdjusterTool::OnMouseMove(const DocEvent& event) {
    if (adjustMode != kIdle) AdjustLayerMove(event);
}

void CFloaterAdjusterTool::OnMouseUp(const DocEvent& event) {
    if (adjustMode == kIdle) return;
    // AdjustLayerUp hides the handles, so they are turned on after it, and the redraw comes last,
    // when the tool is idle and shows them.
    AdjustLayerUp(event);
    handlesShown = true;
    RedrawReleasedHandles();
}

// ---- the path adjuster

bool CPathAdjusterTool::AdjustsLayers(const DocEvent& event) {
    const uint32_t m = event.modifiers & kModifierMask;
    if (m != kCommandKey && m != (kCommandKey | kShiftKey) && m != (kCommandKey | kOptionKey)) return false;
    int which = 8;
    return !ReplacementServices::get().FrisketHotSpotAt(event, &which);
}

// Returns 0 to keep the press for this tool, either because it adjusts layers or because no path
// operation applies. The cursor changes only when a replacement is chosen and supplies one.
ReplacementTool CPathAdjusterTool::CheckToolReplacement(const DocEvent& event) {
    if (AdjustsLayers(event)) return 0;
    int cursor = -1;
    const ReplacementTool code = ReplacementServices::get().FrisketPressOperation(event, true, &cursor);
    if (code == 0) return 0;
    if (cursor >= 0) ToolEnvironment::get().SetCursor(cursor);
    return code;
}

void CPathAdjusterTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    if (!AdjustsLayers(event)) return;
    // Tells AdjustLayerDown to drop the command key before a move. Since command is held on this
    // route, a press on a handle rotates or skews and does not scale.
    layerAdjust = true;
    AdjustLayerDown(event);
}

void CPathAdjusterTool::OnMouseMove(const DocEvent& event) {
    if (adjustMode != kIdle) AdjustLayerMove(event);
}

void CPathAdjusterTool::OnMouseUp(const DocEvent& event) {
    if (adjustMode != kIdle) AdjustLayerUp(event);
    RedrawReleasedHandles();
}

void CPathAdjusterTool::OnTrackCursor(const DocEvent& event) {
    if (AdjustsLayers(event)) {
        layerAdjust = true;
        TrackFloaterAdjuster(event);
    } else {
        TrackPathAdjuster(event);
    }
}

void CPathAdjusterTool::BeginTool(short) {
    if (EditArea* area = EditArea::GetCurrent()) ReplacementServices::get().SelectionToPathForAdjuster(area);
}

} // namespace Zantiq::Orvella::Tools
