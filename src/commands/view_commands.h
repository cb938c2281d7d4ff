// The view commands of the Window menu: zoom in and out by the zoom ladder,
// zoom to fit, actual pixels, centring, view rotation by quarter turns and its
// reset, and moving between and closing the open documents.
#pragma once

#include "commands/command_table.h"

#include <vector>

namespace Zantiq::Orvella::Picture {
class canvas;
} // namespace Zantiq::Orvella::Picture

namespace Zantiq::Orvella::Commands {

// The view angle (radians) a quarter turn leads to: the next multiple of 90
// degrees clockwise (smaller) or counter-clockwise (larger). An angle already
// on a multiple moves on to the next one.
double quarter_turn_angle(double angle, bool clockwise);
// The document after (or before) current in the list, wrapping round; null
// when there is none other than current.
Picture::canvas* adjacent_document(const std::vector<Picture::canvas*>& open, Picture::canvas* current, bool next);

} // namespace Zantiq::Orvella::Commands

void CMDZoomIn(const CMDParams&);
void CMDZoomOut(const CMDParams&);
void CMDZoomToFit(const CMDParams&);
void CMDCenterDocument(const CMDParams&);
void CMDZoomToActual(const CMDParams&);
void CMDResetRotateDocument(const CMDParams&);
void CMDRotateDocument_90_CW(const CMDParams&);
void CMDRotateDocument_90_CCW(const CMDParams&);
void CMDNextDocument(const CMDParams&);
void CMDPrevDocument(const CMDParams&);
void CMDCloseAllWindows(const CMDParams&);

// Grid, guides, rulers, impasto, display quality and the single-document view.
void CMDToggleGrid(const CMDParams&);
void CMDToggleSnapToGrid(const CMDParams&);
void CMDSnapToGrid(const CMDParams&);
void CMDToggleGuides(const CMDParams&);
void CMDSnapToGuides(const CMDParams&);
void CMDToggleRenderImpasto(const CMDParams&);
// The rulers of the current document shown or hidden (guides are made and
// their options opened from them).
void CMDToggleRulers(const CMDParams&);
// Snapping to the ruler ticks of the current document switched on or off.
void CMDToggleSnapToRulers(const CMDParams&);
void CMDToggleHQRendering(const CMDParams&);
// In the system's full-screen mode: out of it; otherwise the single-document
// view switched.
void CMDToggleSingleDocumentView(const CMDParams&);
// Whether the current document window fills the screen in the system's
// full-screen (presentation) mode.
bool current_window_in_system_full_screen();
// The current document window into the system's full-screen mode or out of
// it; checked while it is in it, and only with a document.
void CMDTogglePresentationMode(const CMDParams&);
bool CMDTogglePresentationModeUpdate(CMDUpdateParams&);
// The whole interface around the documents hidden or shown, through the
// framework; the caption names what the item would do.
void CMDToggleApplicationUI(const CMDParams&);
bool CMDToggleApplicationUIUpdate(CMDUpdateParams&);
// Delete Layout: enabled while the framework holds a layout the user may
// remove.
bool CMDRemovePaletteLayoutUpdate(CMDUpdateParams&);
// All panels hidden or shown again, through the framework.
void CMDTogglePanels(const CMDParams&);
bool CMDTogglePanelsUpdate(CMDUpdateParams&);
