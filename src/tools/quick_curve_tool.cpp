// The quick-curve and scissors tools: the shape pointer under the command
// key, the freehand drag and the cut handed to the vector-shapes code, and
// the freehand line drawn over the edit area while it is collected.
#include "tools/quick_curve_tool.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "document/edit_area.h"
#include "document/overlay.h"
#include "tools/adjuster_tool.h"

namespace Zantiq::Orvella::Tools {

namespace {

// Runs freehand drawing and path cutting as press, move and release sequences. For the quick
// curve, Start opens a collection, Collect adds samples, and Finish or Cancel ends it; the points
// are read back from the service for each redraw, so the tool keeps no copy. The collecting and
// cutting flags tell the release whether there is work to complete. A press with command goes to
// the inherited shape pointer instead and leaves both flags false.
constexpr int kScissorsCutCursor = 146;
constexpr int kScissorsDoneCursor = 145;
constexpr int kMostQuickCurvePoints = 10000;
constexpr int kQcCheckeredDash = 2;

Utility::CFixedPoint2 qcPressPoint(const DocEvent& event) {
    int fixed[2] = {0, 0};
    (void)event.picturePoint.convert2fixed(fixed);
    return Utility::CFixedPoint2(fixed[0], fixed[1]);
}

// The collected points in window pixels.
std::vector<Point> collectedWindowPoints(const EditArea& area) {
    // The service lends its own array of x, y pairs; it is read at once and not kept. No points or
    // a null array gives an empty list.
    const int32_t* xy = nullptr;
    const int n = QuickCurves::get().EntryPoints(&xy);
    std::vector<Point> out;
    if (n <= 0 || xy == nullptr) return out;
    out.reserve(size_t(n));
    for (int k = 0; k < n; ++k) {
        int in[2] = {xy[2 * k], xy[2 * k + 1]}, w[2] = {0, 0};
        area.picture_fixed_to_window_fixed(in, w);
        // Adding 0x8000 before the shift rounds to the nearest pixel: 10.5 is 0xA8000, becomes
        // 0xB0000 and gives 11. The pair is x, y but Point takes v first, hence w[1] before w[0].
        out.push_back(Point{int16_t((w[1] + 0x8000) >> 16), int16_t((w[0] + 0x8000) >> 16)});
    }
    return out;
}

// Black dashes over white, the checkered pen of the freehand line.
void checkeredLine(Document::IOverlayContext& ctx, Point a, Point b) {
    // The full white line goes down first, so the gaps between the black dashes stay visible on
    // dark pictures.
    ctx.SetPen(0xFFFFFFFFu, 1);
    ctx.DrawLine(a.h, a.v, b.h, b.v);
    ctx.SetPen(0xFF000000u, 1);
    const int dx = b.h - a.h, dy = b.v - a.v;
    // Dashes are measured along the longer axis, so steep and flat lines get the same pattern
    // there.
    const int length = std::max(std::abs(dx), std::abs(dy));
    if (length == 0) return;
    // Each step covers a dash and a gap. For a length of 5 the dashes run 0 to 2 and 4 to 5, the
    // last cut short by the minimum so that it does not pass the end point.
    for (int at = 0; at < length; at += 2 * kQcCheckeredDash) {
        const int end = std::min(at + kQcCheckeredDash, length);
        ctx.DrawLine(a.h + dx * at / length, a.v + dy * at / length, a.h + dx * end / length,
                     a.v + dy * end / length);
    }
}

} // namespace

// ---- quick curve

void CShapesQuickCurveTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    previousOverlay_ = currentOverlay_ = Neutral::CNRect::ZeroRect;
    // Cleared before the shape pointer is tried, so a command press cannot be taken for a freehand
    // drag on release.
    collecting_ = false;
    SetBulkTransformIdentity();
    (void)EnsureStorageForNPoints(kMostQuickCurvePoints);
    if (PointerDown(event)) return;
    busy = true;
    collecting_ = true;
    lastDrawn_ = ::Rect{0, 0, 0, 0};
    QuickCurves::get().Start(event);
}

void CShapesQuickCurveTool::OnMouseMove(const DocEvent& event) {
    CTool::OnMouseMove(event);
    if (!busy) return;
    if (PointerMove(event)) return;
    if (!collecting_) return;
    // The sample must be collected before the redraw, which reads the points back from the
    // service.
    QuickCurves::get().Collect(event);
    InvalidateCollected(event.GetArea());
}

void CShapesQuickCurveTool::OnMouseUp(const DocEvent& event) {
    if (!PointerUp(event) && collecting_) {
        // The release position is added as the last sample before the path is fitted, so the curve
        // reaches the point where the button came up.
        QuickCurves::get().Collect(event);
        QuickCurves::get().Finish(event);
        // The whole overlay is invalidated because the moves marked only the newest piece, while
        // the entire dashed line must now go.
        if (EditArea* area = event.GetArea()) area->invalidateOverlay(false);
    }
    collecting_ = false;
    busy = false;
    CTool::OnMouseUp(event);
}

void CShapesQuickCurveTool::AbortAction() {
    // Only a drag still being collected is cancelled; one already finished is left alone.
    if (collecting_) QuickCurves::get().Cancel();
    collecting_ = false;
    CPathEditingTool::AbortAction();
}

void CShapesQuickCurveTool::OnTrackCursor(const DocEvent& event) {
    LayerHandles::get().SetFloaterCursorAndPalettes(event);
}

void CShapesQuickCurveTool::InvalidateCollected(EditArea* area) {
    if (area == nullptr) return;
    const std::vector<Point> points = collectedWindowPoints(*area);
    if (points.empty()) return;
    // Only the newest piece of the line is new; the rest is drawn already.
    const size_t from = points.size() >= 3 ? points.size() - 3 : 0;
    ::Rect r{SHRT_MAX, SHRT_MAX, SHRT_MIN, SHRT_MIN};
    // At most the last three points count: with 10 points, indices 7 to 9. The extreme starting
    // values let the first point set all four sides.
    for (size_t k = from; k < points.size(); ++k) {
        r.top = std::min(r.top, points[k].v);
        r.left = std::min(r.left, points[k].h);
        r.bottom = std::max(r.bottom, points[k].v);
        r.right = std::max(r.right, points[k].h);
    }
    // The margin leaves room for the pen. The right and bottom get one more because a rectangle
    // ends before those coordinates: points from h 40 to 52 give 38 to 55.
    r.top = int16_t(r.top - 2);
    r.left = int16_t(r.left - 2);
    r.bottom = int16_t(r.bottom + 3);
    r.right = int16_t(r.right + 3);
    area->invalidateOverlayRect(r);
    lastDrawn_ = r;
}

void CShapesQuickCurveTool::DrawOverlay(Document::IOverlayContext& ctx, EditArea& area) {
    CPathEditingTool::DrawOverlay(ctx, area);
    if (!busy || !collecting_) return;
    const std::vector<Point> points = collectedWindowPoints(area);
    // The line is drawn whole on each paint, starting at the second point; a single point draws
    // nothing.
    for (size_t k = 1; k < points.size(); ++k) checkeredLine(ctx, points[k - 1], points[k]);
}

// ---- scissors

void CScissorsTool::OnMouseDown(const DocEvent& event) {
    CTool::OnMouseDown(event);
    cutting_ = false;
    if (PointerDown(event)) return;
    // The shape pointer was tried first, so command with option does not reach the dropper.
    if (DropperDownIfOptionKey(event)) return;
    if (QuickCurves::get().ScissorsDown(event.GetArea(), qcPressPoint(event))) {
        ToolEnvironment::get().SetCursor(kScissorsCutCursor);
        // Set only when a cut was prepared, so a click that hits no path calls no ScissorsUp.
        cutting_ = true;
    }
}

void CScissorsTool::OnMouseMove(const DocEvent& event) {
    if (busy) (void)PointerMove(event);
}

void CScissorsTool::OnMouseUp(const DocEvent& event) {
    (void)PointerUp(event);
    if (cutting_) {
        // The cursor changes before the cut is completed, and the flag is cleared afterwards so
        // that tracking returns to the usual cursor.
        ToolEnvironment::get().SetCursor(kScissorsDoneCursor);
        (void)QuickCurves::get().ScissorsUp();
        cutting_ = false;
    }
    busy = false;
    CTool::OnMouseUp(event);
}

void CScissorsTool::OnTrackCursor(const DocEvent& event) {
    if (cutting_)
        ToolEnvironment::get().SetCursor(kScissorsCutCursor);
    else
        LayerHandles::get().SetFloaterCursorAndPalettes(event);
}

} // namespace Zantiq::Orvella::Tools
