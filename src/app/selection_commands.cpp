// The Select menu's whole-selection commands, Float, Stroke Selection, and
// whether the selection marquee shows.
#include "app/selection_commands.h"
#include "app/shell_parts.h"

#include "commands/command_table.h"
#include "commands/menu_update_manager.h"
#include "document/edit_area.h"
#include "picture/canvas.h"
#include "picture/document_windows_neighbour.h"
#include "picture/selections_neighbour.h"
#include "resources/alerts.h"
#include "script/stroke_selection.h"
#include "selection/float_selection.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "selection/selection_to_path.h"
#include "selection/whole_selection.h"
#include "tools/tool_selector.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Selection = Zantiq::Orvella::Selection;

namespace {

constexpr short kNotEnoughMemoryAlert = 11;

// Each command changes what the marquee outlines: the window is redrawn
// so that the marquee follows at once.
void redrawSelectionWindow(Picture::canvas* document) {
    if (document == nullptr) return;
    if (Zantiq::Orvella::Document::EditArea* area = document->GetEditArea())
        Registered<Picture::IDocumentWindows>::get().invalidate(area);
}

// The items are offered only when they have something to do, so a command
// that answers false could not keep its undo entry or write the mask: the
// user is told, and the selection is as it was.
template <bool (*Command)(Picture::canvas*)> void RunOnSelection(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return;
    if (!Command(document)) stop_alert(kNotEnoughMemoryAlert);
    redrawSelectionWindow(document);
}

bool invertWithUndo(Picture::canvas* document) { return Selection::invert_selection(document, true); }

// Float lifts the selected pixels of the canvas into a new layer, current
// and moved by the layer adjuster; the canvas keeps its paper colour there
// and the selection goes (one undo step). The copy leaves the pixels where
// they were.
template <bool Copy> void FloatSelection(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr || !Selection::is_selection(document)) return;
    constexpr short kLayerAdjuster = 2;
    (void)Zantiq::Orvella::Tools::set_tool(kLayerAdjuster);
    if (Selection::float_selection(document, Copy, true) != nullptr)
        Registered<Picture::ISelections>::get().do_selection_none(document);
    redrawSelectionWindow(document);
}

// The deselect key: the selection goes without an undo step of its own.
void SelectNone(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return;
    Registered<Picture::ISelections>::get().do_selection_none(document);
    redrawSelectionWindow(document);
}

// Convert Selection to Path: a pixel selection becomes path selections;
// without one (or with path selections already) nothing happens.
void ConvertSelectionToPath(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document != nullptr && Selection::selection_to_path(document)) redrawSelectionWindow(document);
}

// Stroke Selection paints along the selection's outline with the current
// brush; the strokes are recorded as drawn ones.
void StrokeSelection(const CMDParams&) {
    if (Picture::canvas::GetCanvasMainBuffer() == nullptr) return;
    stroke_all_selections();
}

void ToggleSelectionMarquee(const CMDParams&) {
    Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
    if (document == nullptr) return;
    Selection::do_set_marquee_state(document, document->marquee_state == 0);
    redrawSelectionWindow(document);
}

} // namespace

namespace Zantiq::Orvella::App {

namespace {

// What the selection state and the path selections reach of the window: the
// menus' update categories and the current tool (a traced selection makes
// the path adjuster current, whose hot spots then show). No panel shows the
// selection's position and size yet.
class ProgramSelectionViews : public Selection::ISelectionViews {
public:
    void update_menu_category(short category, bool on) override { ::update_menu_category(category, on ? 1 : 0); }
    int current_tool() override { return Tools::g_Tool().number(); }
    void set_tool(int tool) override { (void)Tools::set_tool(short(tool)); }
};

} // namespace

void attach_selection_commands() {
    Selection::SelectionViews::set(&TheShellParts().held<ProgramSelectionViews>());
    attach_command("MenuSelect|All", &RunOnSelection<&Selection::do_selection_all>, nullptr);
    attach_command("MenuSelect|None", &RunOnSelection<&Selection::do_selection_remove>, nullptr);
    attach_command("MenuSelect|Reselect", &RunOnSelection<&Selection::do_selection_reselect>, nullptr);
    attach_command("MenuSelect|Invert", &RunOnSelection<&invertWithUndo>, nullptr);
    attach_command("MenuSelect|ShowHide_Marquee", &ToggleSelectionMarquee, nullptr);
    attach_command("MenuSelect|Float", &FloatSelection<false>, nullptr);
    attach_command("MenuOther|Float_Copy", &FloatSelection<true>, nullptr);
    attach_command("MenuOther|Select_None", &SelectNone, nullptr);
    attach_command("MenuSelect|Transform_Selection", &ConvertSelectionToPath, nullptr);
    attach_command("MenuSelect|Stroke_Selection", &StrokeSelection, nullptr);
    attach_widen_commands();
    attach_drawing_mode_commands();
}

bool selection_marquee_shown(Picture::canvas* document) {
    return document != nullptr && document->marquee_state != 0 && Selection::is_selection(document);
}

} // namespace Zantiq::Orvella::App
