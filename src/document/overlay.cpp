#include "document/overlay.h"

#include "document/edit_area.h"
#include "document/pointer_entry.h"

namespace Zantiq::Orvella::Document {

bool g_bSkipAnimatingSelection = false;

void IOverlaySources::drawToolOverlay(IOverlayContext& context, EditArea& area) {
    DocumentTool::get().DrawOverlay(context, area);
}

void drawOverlay(EditArea& area, IOverlayContext& context) {
    IOverlaySources& sources = OverlaySources::get();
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
