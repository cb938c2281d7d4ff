// The Select menu's whole-selection commands, Float, and the selection marquee.
#include "app/selection_commands.h"

#include "commands/command_table.h"
#include "document/edit_area.h"
#include "document/overlay.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/selections_neighbour.h"
#include "resources/alerts.h"
#include "selection/float_selection.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "selection/whole_selection.h"
#include "tools/tool_selector.h"

#include <cmath>

namespace {

constexpr short kNotEnoughMemoryAlert = 11;

// Each command changes what the marquee outlines: the window is redrawn
// so that the marquee follows at once.
void redrawSelectionWindow(canvas* document) {
    if (document == nullptr) return;
    if (Zantiq::Orvella::Document::EditArea* area = document->GetEditArea())
        Neighbour<IDocumentWindows>::get().invalidate(area);
}

// The items are offered only when they have something to do, so a command
// that answers false could not keep its undo entry or write the mask: the
// user is told, and the selection is as it was.
template <bool (*Command)(canvas*)> void RunOnSelection(const CMDParams&) {
    canvas* document = canvas::GetCanvasMainBuffer();
    if (document == nullptr) return;
    if (!Command(document)) stop_alert(kNotEnoughMemoryAlert);
    redrawSelectionWindow(document);
}

bool invertWithUndo(canvas* document) { return selection::invert_selection(document, true); }

// Float lifts the selected pixels of the canvas into a new layer, current
// and moved by the layer adjuster; the canvas keeps its paper colour there
// and the selection goes (one undo step).
void FloatSelection(const CMDParams&) {
    canvas* document = canvas::GetCanvasMainBuffer();
    if (document == nullptr || !selection::is_selection(document)) return;
    constexpr short kLayerAdjuster = 2;
    (void)Zantiq::Orvella::Tools::set_tool(kLayerAdjuster);
    if (selection::float_selection(document, false, true) != nullptr)
        Neighbour<ISelections>::get().do_selection_none(document);
    redrawSelectionWindow(document);
}

void ToggleSelectionMarquee(const CMDParams&) {
    canvas* document = canvas::GetCanvasMainBuffer();
    if (document == nullptr) return;
    selection::do_set_marquee_state(document, document->marquee_state == 0);
    redrawSelectionWindow(document);
}

// The rectangle the marquee outlines: the rectangle selection itself, or the
// bounds of the selected mask values.
Rect marqueeRect(const canvas* document) {
    bool rectangle = false;
    if (!selection::is_selection(document, &rectangle)) return Rect{0, 0, 0, 0};
    return rectangle ? document->selection_rect : document->selection_bounds;
}

void dashedLine(Zantiq::Orvella::Document::IOverlayContext& context, int x1, int y1, int x2, int y2) {
    constexpr int kDash = 4;
    const double length = std::hypot(double(x2 - x1), double(y2 - y1));
    const int dashes = int(length / kDash);
    for (int i = 0; i < dashes; i += 2) {
        const double a = double(i) / dashes, b = double(i + 1) / dashes;
        context.DrawLine(int(std::lround(x1 + (x2 - x1) * a)), int(std::lround(y1 + (y2 - y1) * a)),
                         int(std::lround(x1 + (x2 - x1) * b)), int(std::lround(y1 + (y2 - y1) * b)));
    }
}

} // namespace

namespace Zantiq::Orvella::App {

void attach_selection_commands() {
    attach_command("MenuSelect|All", &RunOnSelection<&selection::do_selection_all>, nullptr);
    attach_command("MenuSelect|None", &RunOnSelection<&selection::do_selection_remove>, nullptr);
    attach_command("MenuSelect|Reselect", &RunOnSelection<&selection::do_selection_reselect>, nullptr);
    attach_command("MenuSelect|Invert", &RunOnSelection<&invertWithUndo>, nullptr);
    attach_command("MenuSelect|ShowHide_Marquee", &ToggleSelectionMarquee, nullptr);
    attach_command("MenuSelect|Float", &FloatSelection, nullptr);
}

bool selection_marquee_shown(canvas* document) {
    return document != nullptr && document->marquee_state != 0 && selection::is_selection(document);
}

bool selection_marquee_corners(Document::EditArea& area, int corners[8]) {
    canvas* document = area.GetCanvas();
    Rect bounds = marqueeRect(document);
    if (bounds.right <= bounds.left || bounds.bottom <= bounds.top) return false;
    // The corners come in 16.16 window coordinates, in the order top left,
    // top right, bottom left, bottom right; the outline goes round them.
    int fixed[8] = {};
    area.picture_rect_to_window_rect4(&bounds, fixed);
    constexpr int kRound[4] = {0, 1, 3, 2};
    for (int i = 0; i < 4; ++i) {
        corners[2 * i] = (fixed[2 * kRound[i]] + 0x8000) >> 16;
        corners[2 * i + 1] = (fixed[2 * kRound[i] + 1] + 0x8000) >> 16;
    }
    return true;
}

void draw_selection_marquee(Document::IOverlayContext& context, Document::EditArea& area) {
    int corners[8] = {};
    if (!selection_marquee_corners(area, corners)) return;
    context.SetBrush(0);
    context.SetPen(0xFF000000u, 1);
    context.DrawPoly(corners, 4, true);
    context.SetPen(0xFFFFFFFFu, 1);
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        dashedLine(context, corners[2 * i], corners[2 * i + 1], corners[2 * j], corners[2 * j + 1]);
    }
}

} // namespace Zantiq::Orvella::App
