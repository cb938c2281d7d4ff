/*
 * Routes pointer events on a document to whoever should handle them. A press is hit-tested against
 * the scroll-bar and ruler bands, then offered to an open semi-modal window, then to the current
 * tool or its temporary replacement. The tool's tracking and replacing flags carry that choice
 * from the press through the moves to the release, which clears tracking. Cursor requests also
 * pass through here, so that the brush ghost is erased when another cursor is shown.
 */
#include "document/pointer_entry.h"

#include "document/doc_window.h"
#include "document/document_host.h"
#include "document/edit_area.h"
#include "document/rulers.h"
#include "platform/classic/quickdraw.h"

namespace Zantiq::Orvella::Document {

int g_PaintingFocusCount = 0;

namespace {

constexpr int kBand = 15;

Rect BoundsRect(const View& v) {
    const Platform::Rect b = v.getBounds();
    return Rect{int16_t(b.y), int16_t(b.x), int16_t(b.y + b.height), int16_t(b.x + b.width)};
}

// The part of the window where a press reaches the tool: less the scroll-bar
// band unless full screen, less the ruler band when the rulers show.
Rect ToolHitRect(const DocWindow& w, const EditArea& area) {
    Rect r = BoundsRect(w);
    if (!(w.isFullScreenMode() || w.isInMacFullScreenMode())) {
        r.right = int16_t(r.right - kBand);
        r.bottom = int16_t(r.bottom - kBand);
    }
    if (area.rulersVisible()) {
        r.top = int16_t(r.top + kBand);
        r.left = int16_t(r.left + kBand);
    }
    return r;
}

// The choice is made afresh only while no gesture is tracked, so a modifier key released in the
// middle of a drag cannot hand the rest of it to the other tool. The tool's own check is not asked
// when the system-wide one says yes.
bool Replaced(IDocumentTool& tool, const DocEvent& event) {
    if (tool.tracking) return tool.replacing;
    tool.replacing = tool.CheckSystemWideReplacement(event) || tool.CheckToolReplacement(event);
    return tool.replacing;
}

} // namespace

void EDI__mouse_down_event(const DocEvent& event) {
    if (!event.IsValid()) return;
    IDocumentTool& tool = DocumentTool::get();
    if (tool.tracking) return;
    // Counted before the hit test, so presses in the scroll-bar and ruler bands count too.
    ++g_PaintingFocusCount;
    EditArea& area = *event.GetArea();
    const Rect hit = ToolHitRect(*event.getWindow(), area);
    const Point p = event.windowPoint.toPoint();
    if (PtInRect(p, &hit)) {
        if (SemiModalPointer::get().mouseDown(event)) return;
        if (Replaced(tool, event))
            tool.OnReplacementMouseDown(event);
        else
            tool.OnMouseDown(event);
    } else if (area.rulersVisible() && p.h < hit.right && p.v < hit.bottom) {
        // The press is outside the hit rectangle but short of its right and bottom edges, which
        // leaves just the ruler bands at the top and left.
        tool.RulerHit(event);
    }
}

// A press the tool took before a semi-modal window opened stays the tool's
// until its release, so that the tool never keeps tracking.
void EDI__null_event(const DocEvent& event) {
    if (!event.IsValid()) return;
    IDocumentTool& tool = DocumentTool::get();
    if (!tool.tracking && SemiModalPointer::get().mouseMove(event)) return;
    // Uses the answer cached at the press or the last cursor move instead of asking Replaced
    // again.
    if (tool.replacing)
        tool.OnReplacementMouseMove(event);
    else
        tool.OnMouseMove(event);
}

void EDI__mouse_up_event(const DocEvent& event) {
    if (!event.IsValid()) return;
    IDocumentTool& tool = DocumentTool::get();
    if (!tool.tracking && SemiModalPointer::get().mouseUp(event)) return;
    if (tool.replacing) {
        tool.OnReplacementMouseUp(event);
    } else {
        // Saved first because OnMouseUp may itself change tracking; a release without a tracked
        // press adds no brush to the recent ones.
        const bool wasTracking = tool.tracking;
        tool.OnMouseUp(event);
        if (wasTracking) tool.AddCurrentBrushToRecent();
    }
    tool.tracking = false;
    tool.ValidateTool();
}

void EDI__track_cursor(const DocEvent& event) {
    if (!event.IsValid()) return;
    IDocumentTool& tool = DocumentTool::get();
    EditArea& area = *event.GetArea();
    DocWindow& w = *event.getWindow();
    const Point p = event.windowPoint.toPoint();
    if (!area.IsCurrent()) {
        Rect hit = BoundsRect(w);
        hit.right = int16_t(hit.right - kBand);
        // For an area that is not current the scroll-bar band is taken off even in full screen,
        // and the ruler band is not.
        hit.bottom = int16_t(hit.bottom - kBand);
        const int n = tool.number();
        if (PtInRect(p, &hit) && n != -1) {
            const bool optionAlone = (event.modifiers & kModifierMask) == kModOption;
            // Cursor 204 is for tool 29, or for tools 1 and 30 when Option is the only modifier
            // held; other tools get -1.
            CCursor::set_cursor(n == 29 || ((n == 1 || n == 30) && optionAlone) ? 204 : -1);
        }
        return;
    }
    const Rect hit = ToolHitRect(w, area);
    if (hit.left < p.h && p.h < hit.right && hit.top < p.v && p.v < hit.bottom) {
        Point local = p;
        int fixed[2];
        area.window_point_to_picture_fixed(&local, fixed);
        // Shared by all documents; the starting values make the first move count as a change, and
        // a pointer at rest is not reported again.
        static int last[2] = {INT32_MIN, INT32_MIN};
        if (fixed[0] != last[0] || fixed[1] != last[1]) {
            last[0] = fixed[0];
            last[1] = fixed[1];
            // Adding half a unit before the shift rounds 16.16 to the nearest whole pixel: 2.5 is
            // 0x28000 and gives 3.
            const int h = (fixed[0] + 0x8000) >> 16, v = (fixed[1] + 0x8000) >> 16;
            // The horizontal position goes in the high half and the vertical in the low. The mask
            // keeps a negative v out of h: 3 and -1 pack to 0x0003FFFF.
            tool.MousePictureMoved(int(uint32_t(h) << 16 | (uint32_t(v) & 0xffff)));
        }
        if (!tool.tracking && SemiModalPointer::get().mouseMove(event)) return;
        if (Replaced(tool, event))
            tool.OnReplacementTrackCursor(event);
        else
            tool.OnTrackCursor(event);
    } else {
        CCursor::set_cursor(-1);
        // Erased here as well because set_cursor returns early while cursor changes are
        // suppressed, and otherwise erases on the current area.
        tool.EraseGhost(&area);
    }
}

int point_near_rect(EditArea& area, Point windowPoint, const Rect& r, short tolerance) {
    if (r.left == r.right || r.top == r.bottom) return 0;
    int p[2];
    area.window_point_to_picture_fixed(&windowPoint, p);
    // The sums are 64-bit since an edge near 32767 shifted to 16.16, plus the tolerance, would
    // overflow 32 bits.
    const int64_t t = int64_t(tolerance) * area.one_pixel();
    const int64_t h = p[0], v = p[1];
    const int64_t left = int64_t(r.left) << 16, right = int64_t(r.right) << 16;
    const int64_t top = int64_t(r.top) << 16, bottom = int64_t(r.bottom) << 16;
    if (h < left - t || h >= right + t || v < top - t || v >= bottom + t) return 0;
    // Left wins over right and top over bottom when a small rectangle's edge zones overlap. With
    // edges at 0 and 100 and a tolerance of 3 picture pixels, the point (98, 1) is near right and
    // top and gives 3.
    const bool nearLeft = h < left + t, nearRight = !nearLeft && h >= right - t;
    const bool nearTop = v < top + t, nearBottom = !nearTop && v >= bottom - t;
    if (nearTop) return nearLeft ? 1 : nearRight ? 3 : 2;
    if (nearBottom) return nearLeft ? 7 : nearRight ? 5 : 6;
    if (nearRight) return 4;
    if (nearLeft) return 8;
    return 9;
}

void CCursor::set_cursor(int number) {
    if (suppress_) return;
    IDocumentTool& tool = DocumentTool::get();
    // The ghost cursor's own number leaves the ghost standing, since the ghost is what it shows.
    if (number != kGhostCursor) tool.EraseGhost(EditArea::GetCurrent());
    tool.SetCursor(number);
}

void CCursor::set_cursor_erasing(int number) {
    if (suppress_) return;
    IDocumentTool& tool = DocumentTool::get();
    tool.EraseGhost(EditArea::GetCurrent());
    tool.SetCursor(number);
}

void IDocumentTool::RulerHit(const DocEvent& event) { ruler_hit(event); }

int paint_cursor = 128;

int paint_cursor_of_style(int style) {
    switch (style) {
    case 2: return 253;
    case 3: return 252;
    case 4: return 228;
    case 5: return 236;
    case 6: return 244;
    case 7: return 213;
    default: return 128;
    }
}

void set_painting_cursor() {
    IDocumentHost& host = DocumentHost::get();
    // Cursor indices from 9 on are no longer offered.
    if (host.paintCursorIndex() >= 9) host.setPaintCursorIndex(0);
    CCursor::set_cursor(host.ghostInsteadOfCursor() ? CCursor::kGhostCursor : paint_cursor);
}

void EditArea::ContextClick(const DocEvent& event) {
    IDocumentHost& host = DocumentHost::get();
    IDocumentTool& tool = DocumentTool::get();
    // No menu opens during a stroke or a tracked gesture, so the menu cannot interrupt one.
    if (host.brushTracking() || tool.tracking || host.featureEnabled("NoContextMenus")) return;
    host.hideBrushGhost(this);
    host.showToolContextMenu(this, event, tool.number());
}

} // namespace Zantiq::Orvella::Document
