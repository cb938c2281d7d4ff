// The neighbours of the document window and edit area that are built above
// them (navigator, selection marquee, tools, menus, feature switches). Each has
// a headless default; the shell and tests register their own.
#pragma once

#include <cstdint>
#include <string>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "picture/clone_source_panel.h"
#include "picture/undo_neighbour.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Document {

class DocEvent;
class EditArea;

class IDocumentHost {
public:
    virtual ~IDocumentHost() = default;
    // The navigator follows the visible frame, the zoom and the rotation.
    virtual void onNavigatorFramePositionChanged() {}
    virtual void updateNavigatorZoom() {}
    virtual void updateNavigatorRotation(int /*fixedAngle*/) {}
    // The selection marquee's window bits must be redrawn.
    virtual void invalidateMarquee(Picture::canvas*) {}
    // Whether the canvas carries a floating selection that a scroll must redraw whole.
    virtual bool hasFloatingSelection(Picture::canvas*) { return false; }
    // Whether grid tracing covers the whole image area (grid visible and tracing).
    virtual bool gridTracingVisible(Picture::canvas*) { return false; }
    // The current tool number, -1 when there is none.
    virtual int currentToolNumber() { return -1; }
    virtual bool perspectiveGuidesVisible(Picture::canvas*) { return false; }
    // Auto-painting or underpainting playback is running.
    virtual bool autoPaintingPlaying() { return false; }
    // Whether the selected layer's visible mask is shown as the canvas mask.
    virtual bool layerMaskDisplayed(Picture::canvas*) { return false; }
    // Menus, window list and zoom controls after a view change.
    virtual void menusChanged() {}
    // A dispatcher item's value changed (zoom menu 352, zoom slider 353,
    // rotation 96).
    virtual void dispatcherValue(int /*item*/, int /*value*/) {}
    // The current tool erases its ghost from the area.
    virtual void eraseGhost(EditArea*) {}
    // The tool framework accepts a change of state (842: another document
    // becomes current or a document closes); a busy tool refuses.
    virtual bool acceptStateChange(int /*code*/) { return true; }
    virtual void toolResetAction() {}
    // The switch to a document is recorded into the running script.
    virtual void recordDocumentSwitch(const std::string& /*name*/) {}
    // Everything that follows the current document (palettes, menus,
    // navigator, papers, undo state) is brought in line.
    virtual void currentDocumentChanged(Picture::canvas*) {}
    // The save question: 1 save, 3 cancel, anything else don't save.
    virtual int askSaveChanges(const std::wstring& /*name*/) { return 2; }
    // Writes the document; false when it could not be saved.
    virtual bool saveDocument(Picture::canvas*) { return false; }
    // The working area of the active monitor, less docked palettes.
    virtual Rect maxEditWindowRect() { return Rect{0, 0, 1080, 1920}; }
    // Shows an alert by number (11 out of memory, 73 picture not made).
    virtual void stopAlert(int /*number*/) {}

    // ---- closing a document
    // A pending underpainting is committed before a document closes or
    // another becomes current; by default through the undo services, which
    // commit it before every undoable operation too.
    virtual void applyUnderpainting() { Registered<Picture::IUndoServices>::get().ApplyUnderpainting(); }
    // A frame stack writes its current frame back, and ends its frame access
    // when it stops being current.
    virtual void saveCurrentFrame(Picture::canvas*) {}
    virtual void endFrameAccess(Picture::canvas*) {}
    // The recent-documents list: a document saved on closing joins it; a
    // closing document's window frame is kept in its entry, whose open mark
    // is cleared.
    virtual void addToRecentDocuments(Picture::canvas*) {}
    virtual void storeFrameInRecentDocuments(const std::string& /*fullPath*/, const std::string& /*frame*/) {}
    // The closing document was the current clone source.
    virtual void disablePointToPointCloning() { Picture::CloneSourcePanel::get().disablePointToPointCloning(); }
    // The last current document closed: the auto-painting and source-image
    // palettes show that there is none.
    virtual void noDocumentLeft() {}
    // The close is recorded into the running script (`wasNotCurrent` when
    // another document was current).
    virtual void recordClose(bool /*wasNotCurrent*/, const std::string& /*name*/) {}
    // The document of a closing window is about to be disposed of: whoever
    // keeps it in a list lets it go.
    virtual void documentDisposed(Picture::canvas*) {}

    // ---- rulers
    // The system's double-click time in ticks.
    virtual uint32_t doubleClickTime() { return 30; }
    // The ruler options dialog of a document.
    virtual void showRulerOptionsDialog(Picture::canvas*) {}

    // ---- context menus and cursors
    // A feature switch of the application ("NoContextMenus").
    virtual bool featureEnabled(const char* /*name*/) { return false; }
    // Brush tracking is under way.
    virtual bool brushTracking() { return false; }
    // The brush ghost of an edit area hides.
    virtual void hideBrushGhost(EditArea*) {}
    // The context menu of a tool (-1: none selected) at the event.
    virtual void showToolContextMenu(EditArea*, const DocEvent& /*event*/, int /*toolNumber*/) {}
    // The painting-cursor index of the legacy preference record, and the
    // preference to show the brush ghost instead of a cursor.
    virtual int paintCursorIndex() { return 0; }
    virtual void setPaintCursorIndex(int) {}
    virtual bool ghostInsteadOfCursor() { return false; }
};

using DocumentHost = Registered<IDocumentHost>;

} // namespace Zantiq::Orvella::Document
