/*
 * Carries out the view commands on the edit area, canvas or window that is current when they run,
 * or on a program-wide setting. The zoom, centring and rotation handlers fetch the current edit
 * area, do nothing when there is none, and hand the work to the Document functions, invalidating
 * the window themselves where they ask for a redraw. Paired commands share one local function that
 * takes the direction, and the next angle and the neighbouring document are worked out by two
 * functions that change no state. Update functions run CMDGenericUpdate first and return whether
 * the item is enabled.
 */
#include "commands/view_commands.h"

#include "commands/menu_gantry.h"
#include "commands/menu_refresh.h"
#include "document/doc_window.h"
#include "document/documents.h"
#include "document/edit_commands.h"
#include "document/grid.h"
#include "document/guides.h"
#include "document/rulers.h"
#include "document/screen_modes.h"
#include "document/edit_area.h"
#include "document/zoom.h"
#include "picture/canvas.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Picture = Zantiq::Orvella::Picture;

namespace Zantiq::Orvella::Commands {

double quarter_turn_angle(double angle, bool clockwise) {
    constexpr double kTwoPi = 2.0 * std::numbers::pi;
    // One turn at most is added or taken off, so the input should lie less than a turn outside 0
    // to 2 pi; -90 degrees becomes 270.
    if (angle < 0)
        angle += kTwoPi;
    else if (angle >= kTwoPi)
        angle -= kTwoPi;
    // A margin of a hundredth of a quarter turn moves an angle that sits on a
    // multiple on to the next one.
    const double quarters = 2.0 * angle / std::numbers::pi;
    // At 30 degrees quarters is 0.33, which gives 0 clockwise and 1 (90 degrees)
    // counter-clockwise. At exactly 90 it is 1, and the margin turns these into 0 and 2. A
    // multiple less than 0.9 degrees ahead is passed over in the same way: clockwise from 90.5
    // leads to 0, not 90.
    const double k = clockwise ? std::floor(quarters - 0.01) : std::ceil(quarters + 0.01);
    // The result is not wrapped again: clockwise from 0 gives -90 degrees, and counter-clockwise
    // from 270 gives 360.
    return k * std::numbers::pi * 0.5;
}

Picture::canvas* adjacent_document(const std::vector<Picture::canvas*>& open, Picture::canvas* current, bool next) {
    const auto at = std::find(open.begin(), open.end(), current);
    // A current document that is not in the list also gives null. Past this test n is at least 2.
    if (current == nullptr || at == open.end() || open.size() < 2) return nullptr;
    const std::size_t i = std::size_t(at - open.begin());
    const std::size_t n = open.size();
    // Adding n before taking 1 keeps the unsigned index from wrapping below zero: with three
    // documents, going back from index 0 gives (0 + 3 - 1) % 3 = 2. With two documents both
    // directions lead to the other one.
    return open[next ? (i + 1) % n : (i + n - 1) % n];
}

} // namespace Zantiq::Orvella::Commands

namespace Document = Zantiq::Orvella::Document;
namespace Commands = Zantiq::Orvella::Commands;
using Document::EditArea;

namespace {

void zoomStep(bool in) {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr) return;
    Document::zoom_window(area->GetNewScaleFactor(in), area, true, nullptr, false);
}

void quarterTurn(bool clockwise) {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr) return;
    // The canvas holds its rotation as radians in 16.16 fixed point, hence the division: 102944 is
    // about 1.5708, a quarter turn.
    Document::rotate_canvas(Commands::quarter_turn_angle(area->GetCanvas()->rotation / 65536.0, clockwise));
    area->invalidateWindow();
}

void stepDocument(bool next) {
    Picture::canvas* target = Commands::adjacent_document(Document::open_documents(),
                                                 Picture::canvas::GetCanvasMainBuffer(), next);
    if (target == nullptr) return;
    // A document without a window still becomes the active buffer; only the raising below is
    // skipped.
    Document::make_buffer_active(target);
    // Its window comes to the front too, so the window in front stays the
    // current document.
    if (Document::DocWindow* window = Document::window_of(target)) window->BringWindowToFront();
}

} // namespace

void CMDZoomIn(const CMDParams&) { zoomStep(true); }
void CMDZoomOut(const CMDParams&) { zoomStep(false); }

void CMDZoomToFit(const CMDParams&) {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr) return;
    Document::zoom_to_fit(area, true, true);
    Document::center_window(area);
    area->invalidateWindow();
}

void CMDCenterDocument(const CMDParams&) {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr) return;
    Document::center_window(area);
    area->invalidateWindow();
}

// 100 % about the picture point at the window centre, which stays where it is.
void CMDZoomToActual(const CMDParams&) {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr || Picture::canvas::GetCanvasMainBuffer() == nullptr) return;
    const Picture::canvas& c = *area->GetCanvas();
    // The centre is held in 16.16 and rounded to whole picture points; 163840 is 2.5 and becomes
    // 3, as lround takes halves away from zero.
    const Document::DocPoint centre{int32_t(std::lround(c.picture_centre[0] / 65536.0)),
                                    int32_t(std::lround(c.picture_centre[1] / 65536.0))};
    // 0x10000 is 1.0 in 16.16, so the scale is set outright instead of stepped as in zoomStep.
    Document::zoom_window(0x10000, area, false, &centre, false);
}

void CMDResetRotateDocument(const CMDParams&) {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr) return;
    Picture::canvas& c = *area->GetCanvas();
    // An unrotated view returns here, with nothing redrawn or reported.
    if (c.rotation == 0) return;
    c.rotation = 0;
    // The angle and the matrix describe the same turn and must change together. In 16.16, 0x10000
    // on the diagonal and 0 elsewhere is the identity; all of it is written before the view
    // transform is set.
    c.rotation_matrix[0] = c.rotation_matrix[3] = 0x10000;
    c.rotation_matrix[1] = c.rotation_matrix[2] = 0;
    area->set_view_transform();
    area->invalidateWindow();
    Document::rot_angle_update_proc(false);
}

void CMDRotateDocument_90_CW(const CMDParams&) { quarterTurn(true); }
void CMDRotateDocument_90_CCW(const CMDParams&) { quarterTurn(false); }
void CMDNextDocument(const CMDParams&) { stepDocument(true); }
void CMDPrevDocument(const CMDParams&) { stepDocument(false); }

// Stops at the first document whose close the user cancels (or that stays
// open for any other reason).
void CMDCloseAllWindows(const CMDParams&) {
    while (EditArea::GetCurrent() != nullptr) {
        const std::size_t before = Document::open_documents().size();
        // The count is checked as well as the result, because a close that reports success but
        // leaves the list as long would keep the loop running for ever. Starting from three
        // documents, a pass must leave two or fewer to go on.
        if (!Document::close_file(true) || Document::open_documents().size() >= before) break;
    }
}

void CMDToggleGrid(const CMDParams&) { toggle_grid(); }
void CMDToggleSnapToGrid(const CMDParams&) { toggle_snap_to_grid(); }
// Flips the same setting as CMDToggleSnapToGrid and then updates the menus too.
void CMDSnapToGrid(const CMDParams&) {
    toggle_snap_to_grid();
    menu_update();
}
void CMDToggleGuides(const CMDParams&) { toggle_guides(Picture::canvas::GetCanvasMainBuffer()); }
void CMDSnapToGuides(const CMDParams&) { toggle_snap_to_guides(Picture::canvas::GetCanvasMainBuffer()); }
void CMDToggleRenderImpasto(const CMDParams&) { Document::toggle_impasto(); }
void CMDToggleRulers(const CMDParams&) { toggle_rulers(EditArea::GetCurrent()); }
void CMDToggleSnapToRulers(const CMDParams&) { toggle_snap_to_rulers(Picture::canvas::GetCanvasMainBuffer()); }

void CMDToggleHQRendering(const CMDParams&) {
    // The flag is one static value and flips even with no document open; only the current window
    // is redrawn here.
    bool& on = Document::COptimizedDisplayHelper::highQualityDisplay;
    on = !on;
    if (EditArea* area = EditArea::GetCurrent()) area->invalidateWindow();
}

bool current_window_in_system_full_screen() {
    return Document::ScreenModeSwitching::isCurrentWindowInMacFullScreenMode();
}

// In the system's full-screen mode the item takes the window out of it;
// otherwise it switches the single-document view.
void CMDToggleSingleDocumentView(const CMDParams&) {
    if (current_window_in_system_full_screen())
        Document::DocWindow::GetCurrent()->togglePresentationMode();
    else
        Document::ScreenModeSwitching::toggleSingleDocumentView();
}

void CMDTogglePresentationMode(const CMDParams&) { Document::ScreenModeSwitching::togglePresentationMode(); }

bool CMDTogglePresentationModeUpdate(CMDUpdateParams& p) {
    if (!CMDGenericUpdate(p)) return false;
    // Set before the canvas test below, so an item disabled for want of a document still carries a
    // check state.
    p.checkState = current_window_in_system_full_screen() ? 1 : 2;
    return Picture::canvas::GetCanvasMainBuffer() != nullptr;
}

namespace {

// A part of the interface the framework hides and shows as a whole: its
// state (-1 none, 0 hidden, 1 shown) and the switch.
struct InterfacePart {
    // Pointers to member functions let togglePart and togglePartUpdate serve each part; the gantry
    // itself is fetched at every call, not held here.
    int (Commands::IMenuGantry::*state)();
    void (Commands::IMenuGantry::*setShown)(bool);
    const wchar_t* name;
};
constexpr InterfacePart kApplicationUI{&Commands::IMenuGantry::ApplicationUIState,
                                       &Commands::IMenuGantry::SetApplicationUIShown, L"Application UI"};
constexpr InterfacePart kPanels{&Commands::IMenuGantry::PanelsState, &Commands::IMenuGantry::SetPanelsShown,
                                L"Panels"};

void togglePart(const InterfacePart& part) {
    Commands::IMenuGantry& gantry = Commands::MenuGantry::get();
    const int state = (gantry.*part.state)();
    // State 0 passes true and shows the part, 1 passes false and hides it, and -1 leaves the
    // gantry untouched.
    if (state >= 0) (gantry.*part.setShown)(state == 0);
}

// The caption names what the item does; without the part (headless) there
// is nothing to hide, and the item is disabled.
bool togglePartUpdate(CMDUpdateParams& p, const InterfacePart& part) {
    if (!CMDGenericUpdate(p)) return false;
    const int state = (Commands::MenuGantry::get().*part.state)();
    // State -1 also reads "Hide", but the return below then disables the item.
    p.caption = std::wstring(state == 0 ? L"Show " : L"Hide ") + part.name;
    return state >= 0;
}

} // namespace

void CMDToggleApplicationUI(const CMDParams&) { togglePart(kApplicationUI); }
bool CMDToggleApplicationUIUpdate(CMDUpdateParams& p) { return togglePartUpdate(p, kApplicationUI); }

bool CMDRemovePaletteLayoutUpdate(CMDUpdateParams& p) {
    return CMDGenericUpdate(p) && Commands::MenuGantry::get().RemovableLayoutCount() > 0;
}

void CMDTogglePanels(const CMDParams&) { togglePart(kPanels); }
bool CMDTogglePanelsUpdate(CMDUpdateParams& p) { return togglePartUpdate(p, kPanels); }
