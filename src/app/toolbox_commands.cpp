// The toolbox items and their shortcuts: each selects its tool by number;
// the brush items also choose freehand or straight-line strokes, and the
// dodge, burn, rubber stamp and cloner items freehand strokes. Also the two
// keys that arm the on-canvas brush size and opacity adjustment.
#include "app/toolbox_commands.h"

#include "commands/command_table.h"
#include "commands/update_dispatch.h"
#include "document/brush_adjustment.h"
#include "document/edit_area.h"
#include "tools/segmented_strokes.h"
#include "tools/tool_numbers.h"

namespace Zantiq::Orvella::App {

namespace {

constexpr short kBrushTool = 1;
constexpr short kBrushDrawStyleCategory = 40;

template <short Tool> void SelectTool(const CMDParams&) { (void)Tools::set_tool(Tool); }

void SelectBrush(const CMDParams&) {
    (void)Tools::set_tool(kBrushTool);
    Tools::external_set_draw_style_brush(false);
}

// Straight-line strokes start a new chain.
void SelectBrushLine(const CMDParams&) {
    (void)Tools::set_tool(kBrushTool);
    Tools::external_set_draw_style_brush(true);
    if (Document::EditArea* area = Document::EditArea::GetCurrent()) Tools::remove_segment_origin(area);
}

// The brush-like tools paint freehand; the property bar's draw style follows.
template <short Tool> void SelectFreehandTool(const CMDParams&) {
    (void)Tools::set_tool(Tool);
    Tools::external_set_draw_style_brush(false);
    update_short_dispatcher(kBrushDrawStyleCategory, Tools::get_draw_style_brush_value() ? 0 : 1, false);
}

template <signed char Mode> void ArmBrushAdjustment(const CMDParams&) { Document::BrushAdjustment::arm(Mode); }

const CommandRow kToolboxRows[] = {
    {"Toolbox|Brush", &SelectBrush},
    {"Toolbox|Brush_Line", &SelectBrushLine},
    {"Toolbox|Layer_Adjuster", &SelectTool<2>},
    {"Toolbox|Layer_Transform", &SelectTool<3>},
    {"Toolbox|Rectangular_Selection", &SelectTool<4>},
    {"Toolbox|Oval_Selection", &SelectTool<5>},
    {"Toolbox|Lasso", &SelectTool<6>},
    {"Toolbox|PolySel", &SelectTool<7>},
    {"Toolbox|Magic_Wand", &SelectTool<8>},
    {"Toolbox|Crop", &SelectTool<9>},
    {"Toolbox|Selection_Adjuster", &SelectTool<10>},
    {"Toolbox|Path_Adjuster", &SelectTool<10>}, // the toolbox's own name of the selection adjuster
    {"Toolbox|Pen", &SelectTool<11>},
    {"Toolbox|Quick_Curve", &SelectTool<12>},
    {"Toolbox|Rectangular_Shape", &SelectTool<13>},
    {"Toolbox|Oval_Shape", &SelectTool<14>},
    {"Toolbox|Text", &SelectTool<15>},
    {"Toolbox|Shape_Selection", &SelectTool<16>},
    {"Toolbox|Direct_Selection", &SelectTool<16>}, // the toolbox's own name of the shape selection
    {"Toolbox|Scissors", &SelectTool<17>},
    {"Toolbox|Add_Point", &SelectTool<18>},
    {"Toolbox|Remove_Point", &SelectTool<19>},
    {"Toolbox|Convert_Point", &SelectTool<20>},
    {"Toolbox|Dodge", &SelectFreehandTool<21>},
    {"Toolbox|Burn", &SelectFreehandTool<22>},
    {"Toolbox|Divine_Proportion", &SelectTool<23>},
    {"Toolbox|Layout_Grid", &SelectTool<24>},
    {"Toolbox|Cloner", &SelectFreehandTool<26>},
    {"Toolbox|Rubber_Stamp", &SelectFreehandTool<27>},
    {"Toolbox|Eraser", &SelectTool<28>},
    {"Toolbox|Dropper", &SelectTool<29>},
    {"Toolbox|Paint_Bucket", &SelectTool<30>},
    {"Toolbox|Magnifier", &SelectTool<31>},
    {"Toolbox|Grabber", &SelectTool<32>},
    {"Toolbox|Rotate_Page", &SelectTool<33>},
    {"Toolbox|Mirror Painting", &SelectTool<35>},
    {"Toolbox|Kaleidoscope", &SelectTool<36>},
    {"Toolbox|Perspective_Guides", &SelectTool<37>},
    {"MenuOther|Show_BrushClaw", &ArmBrushAdjustment<Document::BrushAdjustment::kSize>},
    {"MenuOther|Show_BrushOpacityClaw", &ArmBrushAdjustment<Document::BrushAdjustment::kOpacity>},
};

} // namespace

void attach_toolbox_commands() {
    attach_commands(kToolboxRows);
}

} // namespace Zantiq::Orvella::App
