// The neighbours of the document window and edit area that are built above
// them (navigator, selection marquee, tools, menus, feature switches). Each has
// a headless default; the shell and tests register their own.
#pragma once

#include "platform/core/registered.h"

class canvas;

namespace Zantiq::Orvella::Document {

class EditArea;

class IDocumentHost {
public:
    virtual ~IDocumentHost() = default;
    // The navigator follows the visible frame, the zoom and the rotation.
    virtual void onNavigatorFramePositionChanged() {}
    virtual void updateNavigatorZoom() {}
    virtual void updateNavigatorRotation(int /*fixedAngle*/) {}
    // The selection marquee's window bits must be redrawn.
    virtual void invalidateMarquee(canvas*) {}
    // Whether the canvas carries a floating selection that a scroll must redraw whole.
    virtual bool hasFloatingSelection(canvas*) { return false; }
    // Whether grid tracing covers the whole image area (grid visible and tracing).
    virtual bool gridTracingVisible(canvas*) { return false; }
    // The current tool number, -1 when there is none.
    virtual int currentToolNumber() { return -1; }
    virtual bool perspectiveGuidesVisible(canvas*) { return false; }
    // Auto-painting or underpainting playback is running.
    virtual bool autoPaintingPlaying() { return false; }
    // Whether the selected layer's visible mask is shown as the canvas mask.
    virtual bool layerMaskDisplayed(canvas*) { return false; }
    // Menus, window list and zoom controls after a view change.
    virtual void menusChanged() {}
    // A dispatcher item's value changed (zoom menu 352, zoom slider 353,
    // rotation 96).
    virtual void dispatcherValue(int /*item*/, int /*value*/) {}
    // The current tool erases its ghost from the area.
    virtual void eraseGhost(EditArea*) {}
};

using DocumentHost = Registered<IDocumentHost>;

} // namespace Zantiq::Orvella::Document
