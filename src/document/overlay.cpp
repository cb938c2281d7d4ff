/*
 * Lays the interactive drawing over a finished picture, back to front. An open semi-modal dialog
 * is asked first and can stop the rest; otherwise the pieces come from the registered
 * OverlaySources, with the tool's overlay passed on by default to the current DocumentTool. A
 * modal delegate is drawn by a separate call, postDrawPicture.
 */
#include "document/overlay.h"

#include "document/edit_area.h"
#include "document/pointer_entry.h"

namespace Zantiq::Orvella::Document {

bool g_bSkipAnimatingSelection = false;

void IOverlaySources::drawToolOverlay(IOverlayContext& context, EditArea& area) {
    DocumentTool::get().DrawOverlay(context, area);
}

void IOverlayContext::DrawPixels(const uint32_t* argb, int width, int height, int x, int y) {
    for (int row = 0; row < height; ++row)
        for (int col = 0; col < width; ++col) {
            const uint32_t p = argb[size_t(row) * size_t(width) + size_t(col)];
            if ((p >> 24) == 0) continue;
            SetBrush(p);
            // Rect is ordered top, left, bottom, right, so the pixel at x 10, y 5 fills {5, 10, 6,
            // 11}.
            FillRect(Rect{int16_t(y + row), int16_t(x + col), int16_t(y + row + 1), int16_t(x + col + 1)});
        }
}

void drawOverlay(EditArea& area, IOverlayContext& context) {
    // An open semi-modal dialog draws first and may keep the usual overlay off.
    if (!SemiModalPointer::get().overlayDraw(context, area)) return;
    IOverlaySources& sources = OverlaySources::get();
    // Set only after the early return above, so each suppression is matched by the release at the
    // end.
    sources.suppressProgress(true);
    if (area.IsCurrent() && sources.hasSelection(area.GetCanvas())) {
        sources.drawMarquee(context, area, !g_bSkipAnimatingSelection);
        sources.drawFrisketHotspots(context, area);
    }
    sources.drawToolOverlay(context, area);
    if (sources.toolShowsControlPoints()) sources.drawShapeHandles(context, area);
    sources.drawBrushGhost(context, area);
    sources.suppressProgress(false);
}

void postDrawPicture(EditArea& area, IOverlayContext& context) {
    IOverlaySources& sources = OverlaySources::get();
    if (sources.hasModalDelegate(area)) sources.drawModalDelegate(context, area);
}

} // namespace Zantiq::Orvella::Document
