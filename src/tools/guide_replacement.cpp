// Dragging a guide with the replacement tool: the guide follows the pointer, and
// a guide dropped beyond the canvas is removed.
#include "document/edit_area.h"
#include "document/guides.h"
#include "document/rulers.h"
#include "picture/canvas.h"
#include "platform/classic/quickdraw.h"
#include "tools/tool.h"

namespace Zantiq::Orvella::Tools {

namespace {

constexpr int kRemoveGuideCursor = 141;

// The window strip a guide covers: a column for a vertical guide, a row for
// a horizontal one, a pixel either side.
Rect guideWindowRect(EditArea& area, const one_guide_rec& g, bool vertical) {
    // Guide positions are 16.16 picture coordinates; the other coordinate is left 0, as the strip
    // takes its full length from the area's bounds.
    int p[2] = {vertical ? g.position : 0, vertical ? 0 : g.position};
    Point w{};
    area.picture_fixed_to_window_point(p, &w);
    const Platform::Rect b = area.getBounds();
    // The right and bottom edges are exclusive: a guide at window column 100 gives 99 to 102,
    // which covers columns 99, 100 and 101.
    if (vertical) return Rect{0, int16_t(w.h - 1), int16_t(b.height), int16_t(w.h + 2)};
    return Rect{int16_t(w.v - 1), 0, int16_t(w.v + 2), int16_t(b.width)};
}

// A guide beyond the canvas is removed when dropped.
bool outsideCanvas(const Picture::canvas& c, const one_guide_rec& g, bool vertical) {
    // Widened to 64 bits first, as a 32-bit product would overflow from 32768 pixels on. A guide
    // exactly on either edge still counts as inside.
    const int64_t extent = int64_t(vertical ? c.width : c.height) * 65536;
    return g.position < 0 || g.position > extent;
}

} // namespace

void CTool::StartGuideDrag(ReplacementTool code, void* guide) {
    // Code 20 drags a vertical guide and 22 the ruler origin, which has no guide record; other
    // codes are handled as a horizontal guide. The pointer stays in use until the guide's release
    // clears it.
    replacement = code;
    s_toolSpecificPointer = guide;
    busy = true;
    s_toolEditArea = EditArea::GetCurrent();
}

void CTool::GuideReplacement_OnReplacementMouseDown(const DocEvent& event) {
    busy = true;
    s_toolEditArea = event.GetArea();
    auto* guide = static_cast<one_guide_rec*>(s_toolSpecificPointer);
    if (replacement != 22 && guide && s_toolEditArea)
        s_toolEditArea->invalidateOverlayRect(guideWindowRect(*s_toolEditArea, *guide, replacement == 20));
}

void CTool::GuideReplacement_OnReplacementMouseMove(const DocEvent& event) {
    EditArea* area = event.GetArea();
    if (!area) return;
    s_toolEditArea = area;
    const Point at{int16_t(event.windowPoint.v), int16_t(event.windowPoint.h)};
    if (replacement == 22) {
        set_new_ruler_origin(*area, at);
        area->invalidateOverlay(true);
        return;
    }
    auto* guide = static_cast<one_guide_rec*>(s_toolSpecificPointer);
    if (!guide) return;
    const bool vertical = replacement == 20;
    // Taken before the move, so the redraw covers both the strip the guide leaves and the one it
    // enters.
    const Rect before = guideWindowRect(*area, *guide, vertical);
    move_guide(*area, guide, vertical, at.h, at.v);
    area->invalidateOverlayRect(UnitedRects(before, guideWindowRect(*area, *guide, vertical)));
    const bool remove = outsideCanvas(*area->GetCanvas(), *guide, vertical);
    ToolEnvironment::get().SetCursor(remove ? kRemoveGuideCursor : (vertical ? 149 : 150));
}

void CTool::GuideReplacement_OnReplacementMouseUp(const DocEvent& event) {
    // A release may come without an area; the one stored by the press or the last move then stands
    // in.
    EditArea* area = event.GetArea() ? event.GetArea() : s_toolEditArea;
    s_toolEditArea = nullptr;
    busy = false;
    if (!area) return;
    Picture::canvas& c = *area->GetCanvas();
    if (replacement == 22) {
        area->invalidateOverlay(true);
        return;
    }
    auto* guide = static_cast<one_guide_rec*>(s_toolSpecificPointer);
    s_toolSpecificPointer = nullptr;
    if (!guide) return;
    const bool vertical = replacement == 20;
    if (outsideCanvas(c, *guide, vertical)) {
        // Worked out while the guide is still there; after delete_guide its position must not be
        // read.
        const Rect r = guideWindowRect(*area, *guide, vertical);
        delete_guide(guide);
        area->invalidateOverlayRect(r);
    } else {
        readd_guide(&c, guide, vertical);
    }
    // A ruler origin drag has returned above and does not set this mark.
    c.changes = true;
}

} // namespace Zantiq::Orvella::Tools
