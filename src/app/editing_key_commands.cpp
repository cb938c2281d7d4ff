// The editing keys that the key bindings send as commands: Delete, and the
// arrows that move (ten steps) or nudge (one step) the selection, its layers
// or the shape's control points; also the Shapes menu's Delete Last Point.
// (Home, End, Page Up and Page Down are the frame and node keys of
// app/frame_stack_commands.cpp.)
// Each chooses its action from the current tool and what the document holds.
#include "app/editing_key_commands.h"

#include "commands/command_table.h"
#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/edit_commands.h"
#include "document/key_entry.h"
#include "masks/drawing_mode.h"
#include "picture/canvas.h"
#include "picture/cruiser.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "shapes/pen_digitise.h"
#include "shapes/point_editing.h"
#include "shapes/point_selection.h"
#include "tools/tool_selector.h"

namespace Zantiq::Orvella::App {

namespace {

constexpr int kSelectionAdjusterTool = 10, kPenTool = 11, kQuickCurveTool = 12;

// Delete: the selected control points with a direct selection tool, the
// last point of the shape being drawn with the pen or quick curve, the path
// selection with the selection adjuster, else the selected pixels or layers.
void DeleteSelectionNode(const CMDParams&) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    Document::EditArea* area = c->GetEditArea();
    if (Shapes::using_direct_select_tool(0)) {
        (void)Shapes::kill_control_points(true);
        return;
    }
    const int tool = Tools::g_Tool().number();
    const Picture::cruiser* layer = c->selected_cruiser;
    if ((tool == kPenTool || tool == kQuickCurveTool) && layer != nullptr &&
        (layer->kind == Picture::kCruiserShape || layer->kind == Picture::kCruiserText)) {
        if (area == nullptr || !Shapes::delete_last_shapes_point(area)) (void)Shapes::kill_control_points(true);
        return;
    }
    if (tool == kSelectionAdjusterTool) {
        Masks::clear_out_frisket();
        return;
    }
    if (Selection::is_selection(c) || Selection::is_floating(c)) {
        if (Document::do_pixel_delete(c, false, false)) Document::rec_backspace(false);
    }
}

// Delete Last Point of the Shapes menu: the shape being drawn loses its
// last point; once none can go, the control points are dropped.
void DeleteLastShapePoint(const CMDParams&) {
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    Document::EditArea* area = c->GetEditArea();
    if (area == nullptr || !Shapes::delete_last_shapes_point(area)) (void)Shapes::kill_control_points(true);
}

// One step is a picture pixel at the view's scale; with a current layer at
// least one whole pixel, so a layer always moves.
// The document's own scale serves also while no window shows it (a command
// request, a script).
template <int DX, int DY, bool Move> void ArrowKey(const CMDParams&) {
    const Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    const int step = c->selected_cruiser != nullptr ? c->_at_least_one_pixel() : c->_one_pixel();
    Document::ProcessArrowKeys(Document::KeyEvent{}, DX * step, DY * step, Move);
}

struct KeyRow {
    const char* key;
    CMDHandler handler;
};

const KeyRow kKeyRows[] = {
    {"MenuOther|Delete_SelectionNode", &DeleteSelectionNode},
    {"MenuOther|Move_Selection_Left", &ArrowKey<-1, 0, true>},
    {"MenuOther|Move_Selection_Right", &ArrowKey<1, 0, true>},
    {"MenuOther|Move_Selection_Up", &ArrowKey<0, -1, true>},
    {"MenuOther|Move_Selection_Down", &ArrowKey<0, 1, true>},
    {"MenuOther|Nudge_Selection_Left", &ArrowKey<-1, 0, false>},
    {"MenuOther|Nudge_Selection_Right", &ArrowKey<1, 0, false>},
    {"MenuOther|Nudge_Selection_Up", &ArrowKey<0, -1, false>},
    {"MenuOther|Nudge_Selection_Down", &ArrowKey<0, 1, false>},
};

} // namespace

void attach_editing_key_commands() {
    for (const KeyRow& row : kKeyRows) (void)attach_command(row.key, row.handler, &CMDNoDocumentUpdate);
    // Its row's rule asks for a floating shape.
    (void)attach_command("MenuShapes|Delete_Last_Point", &DeleteLastShapePoint, nullptr);
}

} // namespace Zantiq::Orvella::App
