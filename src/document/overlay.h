// What is drawn over the picture inside the edit area's own drawing: the
// selection marquee, the current tool's overlay, shape handles and the brush
// ghost, in that order, through a drawing context the platform view supplies.
// Overlays are drawn here rather than in separate transparent windows, which
// need a compositor that many desktops lack.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Document {

class EditArea;

// The drawing operations overlays use, in window coordinates.
class IOverlayContext {
public:
    virtual ~IOverlayContext() = default;
    virtual void SetPen(uint32_t argb, int width) = 0;
    virtual void SetBrush(uint32_t argb) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    virtual void FillRect(const Rect& r) = 0;
    // A closed polygon is filled with the brush (unless fully transparent)
    // and outlined with the pen (when its width is above 0).
    virtual void DrawPoly(const int* xy, int count, bool closed) = 0;
    virtual void DrawText(const std::wstring& text, int x, int y) = 0;
    // A block of 0xAARRGGBB pixels (straight alpha) with its top left at
    // (x, y); fully transparent pixels draw nothing. By default each pixel
    // is filled as a one-pixel rectangle.
    virtual void DrawPixels(const uint32_t* argb, int width, int height, int x, int y);
};

// The overlay pieces that other subsystems draw; headless they draw nothing.
class IOverlaySources {
public:
    virtual ~IOverlaySources() = default;
    virtual bool hasSelection(Picture::canvas*) { return false; }
    virtual void drawMarquee(IOverlayContext&, EditArea&, bool /*animate*/) {}
    virtual void drawFrisketHotspots(IOverlayContext&, EditArea&) {}
    // By default the current tool's own overlay.
    virtual void drawToolOverlay(IOverlayContext& context, EditArea& area);
    virtual bool toolShowsControlPoints() { return false; }
    virtual void drawShapeHandles(IOverlayContext&, EditArea&) {}
    virtual void drawBrushGhost(IOverlayContext&, EditArea&) {}
    // A semi-modal dialog that draws on the document.
    virtual void drawModalDelegate(IOverlayContext&, EditArea&) {}
    virtual bool hasModalDelegate(EditArea&) { return false; }
    // Progress display is held off while the overlay draws.
    virtual void suppressProgress(bool) {}
};
using OverlaySources = Registered<IOverlaySources>;

// While set, the marquee is drawn without its animation step.
extern bool g_bSkipAnimatingSelection;

void drawOverlay(EditArea& area, IOverlayContext& context);
void postDrawPicture(EditArea& area, IOverlayContext& context);

} // namespace Zantiq::Orvella::Document
