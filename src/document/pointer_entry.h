// Where a press, drag, release or cursor move on a document enters the
// program: the hit test against scroll bars and rulers, the choice between the
// current tool and a temporary replacement tool, the handle hit test of a
// rectangle, and the cursor requests.
#pragma once

#include "document/doc_event.h"
#include "platform/core/registered.h"

#include <cstdint>

namespace Zantiq::Orvella::Document {

class EditArea;
class IOverlayContext;

// The current tool as the document's event entry sees it; headless there is
// no tool and nothing handles the events.
class IDocumentTool {
public:
    virtual ~IDocumentTool() = default;
    // The tool number, -1 when no tool is selected.
    virtual int number() { return -1; }
    // From a handled mouse-down until the mouse-up.
    bool tracking = false;
    // The cached answer whether a replacement tool handles the gesture.
    bool replacing = false;
    virtual bool CheckSystemWideReplacement(const DocEvent&) { return false; }
    virtual bool CheckToolReplacement(const DocEvent&) { return false; }
    virtual void OnMouseDown(const DocEvent&) {}
    virtual void OnReplacementMouseDown(const DocEvent&) {}
    virtual void OnMouseMove(const DocEvent&) {}
    virtual void OnReplacementMouseMove(const DocEvent&) {}
    virtual void OnMouseUp(const DocEvent&) {}
    virtual void OnReplacementMouseUp(const DocEvent&) {}
    virtual void OnTrackCursor(const DocEvent&) {}
    virtual void OnReplacementTrackCursor(const DocEvent&) {}
    virtual void EraseGhost(EditArea*) {}
    // Draws the current tool's overlay (handles, indicators) over the picture.
    virtual void DrawOverlay(IOverlayContext&, EditArea&) {}
    virtual void ValidateTool() {}
    virtual void AddCurrentBrushToRecent() {}
    // A press in the ruler band; by default the rulers' own handling.
    virtual void RulerHit(const DocEvent& event);
    // Whether a replacement drag is under way, and starting one (operation
    // 20 a vertical guide, 21 a horizontal guide, 22 the ruler origin).
    virtual bool ReplacementDragActive() { return false; }
    virtual void StartReplacementDrag(int /*operation*/, void* /*item*/) {}
    // The cursor service of the user-interface framework.
    virtual void SetCursor(int) {}
    // The pointer position, rounded to whole pixels, for the info displays.
    virtual void MousePictureMoved(int /*packed*/) {}
};
using DocumentTool = Registered<IDocumentTool>;

// A window that stays open over the documents and picks from them (the
// colour of a click): while one is open it takes the document's pointer
// events and keys before the tool. Each answers whether it took the event.
// Headless, and whenever none is open, the tool gets every event.
class ISemiModalPointer {
public:
    virtual ~ISemiModalPointer() = default;
    virtual bool mouseDown(const DocEvent&) { return false; }
    virtual bool mouseMove(const DocEvent&) { return false; }
    virtual bool mouseUp(const DocEvent&) { return false; }
    // A key on the current document (its virtual key code).
    virtual bool keyDown(const DocEvent&, int /*keyCode*/) { return false; }
    virtual bool keyUp(const DocEvent&, int /*keyCode*/) { return false; }
    // Before the picture is drawn: false leaves the picture undrawn.
    virtual bool preDraw(IOverlayContext&, EditArea&) { return true; }
    // Before the overlay: false leaves the edit area's own overlay undrawn.
    virtual bool overlayDraw(IOverlayContext&, EditArea&) { return true; }
};
using SemiModalPointer = Registered<ISemiModalPointer>;

// Counted up by one at every mouse-down that reaches the document.
extern int g_PaintingFocusCount;

void EDI__mouse_down_event(const DocEvent& event);
void EDI__null_event(const DocEvent& event);
void EDI__mouse_up_event(const DocEvent& event);
void EDI__track_cursor(const DocEvent& event);

// Which part of a picture rectangle a window point is near: 0 outside or for
// an empty rectangle, 1 ... 8 clockwise from the top-left corner, 9 inside
// away from every edge.
int point_near_rect(EditArea& area, Point windowPoint, const Rect& pictureRect, short tolerance);

// The cursor of the painting tools (128 at start).
extern int paint_cursor;
// The painting cursor of a cursor style of the preferences (1 to 7): 128
// for a style out of that range.
int paint_cursor_of_style(int style);
// Shows the painting cursor, or the brush ghost in its place when the
// preference asks for it.
void set_painting_cursor();

// The window system's side of the cursor requests: shows a cursor by its
// number over the current edit area. Headless nothing is shown.
class ICursorDisplay {
public:
    virtual ~ICursorDisplay() = default;
    virtual void show(int /*number*/) {}
    // From now on the cursor of that number is drawn in the colour
    // (0x00RRGGBB) and turned by the angle (radians).
    virtual void tint(int /*number*/, uint32_t /*colour*/, float /*angle*/) {}
};
using CursorDisplay = Registered<ICursorDisplay>;

class CCursor {
public:
    static void set_cursor(int number);
    static void set_arrow_cursor() { set_cursor_erasing(-1); }
    static void set_wait_cursor() { set_cursor_erasing(4); }
    static void set_supress_cursor_change(bool suppress) { suppress_ = suppress; }
    // The cursor of that number drawn in the colour and turned by the angle.
    static void transform_cursor(int number, uint32_t colour, float angle) {
        CursorDisplay::get().tint(number, colour, angle);
    }
    // The cursor shown while the brush ghost stands in for it.
    static constexpr int kGhostCursor = 155;

private:
    static void set_cursor_erasing(int number);
    static inline bool suppress_ = false;
};

} // namespace Zantiq::Orvella::Document
