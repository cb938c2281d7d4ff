// The Select, Modify, Shapes, Orientation, Effects and toolbox items in the
// started program: every item is either built (it runs from the menu and
// from a command request) or plainly not available and disabled; the items
// show their enabled state and captions as the document changes.
#include "app/palette_organizer.h"
#include "app/shell.h"
#include "brush/engine/engine_context.h"
#include "brushlib/current_variant.h"
#include "color/color_area.h"
#include "commands/application_commands.h"
#include "commands/command_table.h"
#include "commands/menu_table.h"
#include "databinding/events.h"
#include "document/edit_commands.h"
#include "document/brush_adjustment.h"
#include "picture/canvas.h"
#include "program_fixture.h"
#include "tools/segmented_strokes.h"
#include "transform/transform_tool.h"
#include "selection/rect_selection.h"
#include "selection/selection_state.h"
#include "tools/tool_selector.h"
#include "workspace/custom_palette_set.h"
#include "workspace/custom_palettes.h"
#include "app/missing_services.h"
#include "content/types/typed_libraries.h"
#include "databinding/data_source_registry.h"
#include "platform/strings/string_conversions.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Selection = Zantiq::Orvella::Selection;

namespace program_menu_families_test {

using app_test::DocumentProgramTest;
using Zantiq::Orvella::App::IUserStateSaver;

class ProgramMenuFamilies : public DocumentProgramTest {
protected:
    // The colour area's commands (the colour sets' items among them) are
    // the started window's, as every program has them, whichever test of
    // this process registered them first.
    void SetUp() override {
        DocumentProgramTest::SetUp();
        Zantiq::Orvella::Color::RegisterColorArea();
    }
    void TearDown() override {
        (void)Zantiq::Orvella::Tools::set_tool(1);
        DocumentProgramTest::TearDown();
    }
    std::string Command(const std::string& key) { return shell->handle({"command", key}); }
    static bool Enabled(const std::string& key) { return is_command_enabled(key, ""); }
    static std::string Caption(const std::string& key) { return ::w_to_utf8(get_command_caption(key, "")); }
    static int Tool() { return Zantiq::Orvella::Tools::g_Tool().number(); }
    void SelectRectangle() {
        ASSERT_EQ(Play("rectangle_selection top 10 left 10 bottom 60 right 80\n"), "");
    }
    // The colours of the canvas, without the mask byte the selection writes.
    std::vector<uint32_t> Colours() {
        std::vector<uint32_t> out = Read(doc);
        for (uint32_t& p : out) p &= 0x00FFFFFFu;
        return out;
    }
    void CloseDocument() {
        ASSERT_EQ(Command("MenuFile|Close"), "");
        ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), nullptr);
    }
};

// The items of these families that need a document.
const std::vector<std::string> kDocumentItems = {
    "MenuSelect|All", "MenuSelect|None", "MenuSelect|Invert", "MenuSelect|Reselect", "MenuSelect|Float",
    "MenuSelect|Feather", "MenuSelect|Save_Selection", "MenuSelect|Stroke_Selection", "MenuSelect|ShowHide_Marquee",
    "MenuSelect|Auto_Select", "MenuSelect|Color_Select", "MenuModify|Widen", "MenuModify|Contract",
    "MenuModify|Smooth", "MenuModify|Border", "MenuShapes|Average_Points", "MenuShapes|Blend",
    "MenuShapes|Make_Compound", "MenuShapes|Release_Compound", "MenuShapes|Delete_Last_Point",
    "MenuShapes|Close_Shape", "MenuOrientation|Move", "MenuOrientation|Scale", "MenuOrientation|Rotate",
    "MenuOrientation|Skew", "MenuOrientation|Distort", "MenuOrientation|Free_Transform",
    "MenuOrientation|Flip_Horizontal", "MenuOrientation|Flip_Vertical", "MenuOrientation|RotateDlg",
    "MenuOrientation|ScaleDlg", "MenuOrientation|FlipHorizontalTransform", "MenuOther|TransformDuplicate",
    "MenuFocus|Sharpen", "MenuFocus|Soften", "MenuTonalControl|BrightnessContrast", "MenuTonalControl|Negative",
    "MenuTonalControl|Adjust_Colors", "MenuSurfaceControl|Apply_Lighting", "MenuSurfaceControl|Serigraphy",
    "MenuEsoterica|Maze", "MenuEsoterica|Highpass", "MenuEsoterica|Custom_Tile", "MenuEsoterica|Place_Elements",
    "MenuEffects|Fill", "AlignSubMenu|LeftEdges",
};

TEST_F(ProgramMenuFamilies, WithoutADocumentTheItemsAreDisabled) {
    CloseDocument();
    for (const std::string& key : kDocumentItems) EXPECT_FALSE(Enabled(key)) << key;
    EXPECT_EQ(Caption("MenuSelect|ShowHide_Marquee"), "Show Marquee") << "no document: it offers to show";
    // A command request for a disabled item runs nothing and says so.
    EXPECT_EQ(Command("MenuSelect|All"), "the command MenuSelect|All did not run");
    EXPECT_EQ(Command("MenuFocus|Sharpen"), "the command MenuFocus|Sharpen did not run");
}

TEST_F(ProgramMenuFamilies, SelectItemsFollowTheSelectionAndTheMarquee) {
    EXPECT_TRUE(Enabled("MenuSelect|All"));
    for (const char* key : {"MenuSelect|None", "MenuSelect|Invert", "MenuSelect|Float", "MenuSelect|Feather",
                            "MenuSelect|Save_Selection", "MenuSelect|Stroke_Selection"})
        EXPECT_FALSE(Enabled(key)) << key << " without a selection";
    SelectRectangle();
    for (const char* key : {"MenuSelect|None", "MenuSelect|Invert", "MenuSelect|Float", "MenuSelect|Feather",
                            "MenuSelect|Save_Selection", "MenuSelect|Stroke_Selection", "MenuModify|Widen"})
        EXPECT_TRUE(Enabled(key)) << key << " with a selection";
    EXPECT_EQ(Caption("MenuSelect|ShowHide_Marquee"), "Hide Marquee");
    ASSERT_EQ(Command("MenuSelect|ShowHide_Marquee"), "");
    EXPECT_EQ(Caption("MenuSelect|ShowHide_Marquee"), "Show Marquee");
    ASSERT_EQ(Command("MenuSelect|ShowHide_Marquee"), "");
    EXPECT_EQ(Caption("MenuSelect|ShowHide_Marquee"), "Hide Marquee");

    // Float lifts the selection into a layer that the layer adjuster moves.
    ASSERT_EQ(Command("MenuSelect|Float"), "");
    EXPECT_NE(doc->selected_cruiser, nullptr);
    EXPECT_EQ(Tool(), 2);
    EXPECT_FALSE(Enabled("MenuSelect|Float")) << "the selection went into the layer";
}

TEST_F(ProgramMenuFamilies, TheTransformToolBlocksAllButItsModes) {
    ASSERT_EQ(Command("MenuLayers|New_Layer"), "");
    SelectRectangle();
    for (const char* key : {"MenuOrientation|Free_Transform", "MenuOrientation|Flip_Horizontal",
                            "MenuSelect|Feather", "MenuFocus|Sharpen", "MenuEffects|Fill"})
        EXPECT_TRUE(Enabled(key)) << key << " before the transform";
    // A mode item first makes the transform tool current, then sets its mode.
    ASSERT_EQ(Command("MenuOrientation|Scale"), "");
    EXPECT_EQ(Tool(), 3);
    for (const char* key : {"MenuOrientation|Move", "MenuOrientation|Scale", "MenuOrientation|Rotate"})
        EXPECT_TRUE(Enabled(key)) << key << " with the transform tool";
    for (const char* key : {"MenuOrientation|Free_Transform", "MenuOrientation|Flip_Horizontal",
                            "MenuSelect|Feather", "MenuSelect|Float", "MenuModify|Widen", "MenuFocus|Sharpen",
                            "MenuTonalControl|BrightnessContrast", "MenuEffects|Fill"})
        EXPECT_FALSE(Enabled(key)) << key << " with the transform tool";
    EXPECT_EQ(Command("MenuFocus|Sharpen"), "the command MenuFocus|Sharpen did not run");
}

// The arrow-key commands move the floated layer a pixel (nudge) or ten
// (move) each; a copy float leaves the canvas as it was.
TEST_F(ProgramMenuFamilies, ArrowKeysMoveTheFloatedCopy) {
    SelectRectangle();
    ASSERT_EQ(Play("fill.txt", "edit_fill apreture_type 0 amount 1 red1 0 green1 0 blue1 0\n"), "") << "the rectangle filled";
    const std::vector<uint32_t> canvasBefore = Colours();
    ASSERT_EQ(Command("MenuOther|Float_Copy"), "");
    ASSERT_NE(doc->selected_cruiser, nullptr);
    EXPECT_EQ(Colours(), canvasBefore) << "a copy leaves the canvas's pixels";
    const Rect start = doc->selected_cruiser->bounds;
    struct Step {
        const char* key;
        int dx, dy;
    } const steps[] = {
        {"MenuOther|Nudge_Selection_Right", 1, 0}, {"MenuOther|Nudge_Selection_Down", 0, 1},
        {"MenuOther|Move_Selection_Left", -10, 0}, {"MenuOther|Move_Selection_Up", 0, -10},
        {"MenuOther|Nudge_Selection_Left", -1, 0}, {"MenuOther|Move_Selection_Down", 0, 10},
        {"MenuOther|Move_Selection_Right", 10, 0}, {"MenuOther|Nudge_Selection_Up", 0, -1},
    };
    int dx = 0, dy = 0;
    for (const Step& step : steps) {
        ASSERT_EQ(Command(step.key), "") << step.key;
        dx += step.dx, dy += step.dy;
        EXPECT_EQ(doc->selected_cruiser->bounds.left, start.left + dx) << step.key;
        EXPECT_EQ(doc->selected_cruiser->bounds.top, start.top + dy) << step.key;
    }
}

// Delete clears the selected pixels; with the selection adjuster it only
// drops the path selection; without a selection it changes nothing.
TEST_F(ProgramMenuFamilies, DeleteClearsTheSelectionAndSelectNoneDropsIt) {
    const std::vector<uint32_t> white = Colours();
    SelectRectangle();
    ASSERT_EQ(Play("fill.txt", "edit_fill apreture_type 0 amount 1 red1 0 green1 0 blue1 0\n"), "");
    const std::vector<uint32_t> filled = Colours();
    ASSERT_NE(filled, white);

    ASSERT_TRUE(Zantiq::Orvella::Tools::set_tool(10));
    ASSERT_EQ(Command("MenuOther|Delete_SelectionNode"), "");
    EXPECT_EQ(Colours(), filled) << "the selection adjuster deletes no pixels";
    ASSERT_TRUE(Zantiq::Orvella::Tools::set_tool(1));
    SelectRectangle();
    ASSERT_EQ(Command("MenuOther|Delete_SelectionNode"), "");
    EXPECT_EQ(Colours(), white) << "the selected pixels are cleared to the paper";

    SelectRectangle();
    ASSERT_EQ(Play("fill.txt", "edit_fill apreture_type 0 amount 1 red1 0 green1 0 blue1 0\n"), "");
    ASSERT_TRUE(Enabled("MenuSelect|None"));
    ASSERT_EQ(Command("MenuOther|Select_None"), "");
    EXPECT_FALSE(Enabled("MenuSelect|None")) << "no selection left";
    const std::vector<uint32_t> before = Colours();
    ASSERT_EQ(Command("MenuOther|Delete_SelectionNode"), "");
    EXPECT_EQ(Colours(), before) << "nothing to delete without a selection";
}

// Each toolbox item selects its tool, from the menu table and from a command
// request; the brush items choose freehand or straight strokes.
TEST_F(ProgramMenuFamilies, ToolboxItemsSelectTheirTools) {
    struct Case {
        const char* key;
        int tool;
    } const cases[] = {
        {"Toolbox|Layer_Adjuster", 2},     {"Toolbox|Layer_Transform", 3},  {"Toolbox|Rectangular_Selection", 4},
        {"Toolbox|Oval_Selection", 5},     {"Toolbox|Lasso", 6},            {"Toolbox|PolySel", 7},
        {"Toolbox|Magic_Wand", 8},         {"Toolbox|Crop", 9},             {"Toolbox|Selection_Adjuster", 10},
        {"Toolbox|Pen", 11},               {"Toolbox|Quick_Curve", 12},     {"Toolbox|Rectangular_Shape", 13},
        {"Toolbox|Oval_Shape", 14},        {"Toolbox|Text", 15},            {"Toolbox|Shape_Selection", 16},
        {"Toolbox|Scissors", 17},          {"Toolbox|Add_Point", 18},       {"Toolbox|Remove_Point", 19},
        {"Toolbox|Convert_Point", 20},     {"Toolbox|Dodge", 21},           {"Toolbox|Burn", 22},
        {"Toolbox|Divine_Proportion", 23}, {"Toolbox|Layout_Grid", 24},     {"Toolbox|Cloner", 26},
        {"Toolbox|Rubber_Stamp", 27},      {"Toolbox|Eraser", 28},          {"Toolbox|Dropper", 29},
        {"Toolbox|Paint_Bucket", 30},      {"Toolbox|Magnifier", 31},       {"Toolbox|Grabber", 32},
        {"Toolbox|Rotate_Page", 33},       {"Toolbox|Path_Adjuster", 10},   {"Toolbox|Direct_Selection", 16},
        {"Toolbox|Brush", 1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(command_available(c.key)) << c.key;
        EXPECT_TRUE(Enabled(c.key)) << c.key;
        ASSERT_EQ(Command(c.key), "") << c.key;
        EXPECT_EQ(Tool(), c.tool) << c.key;
    }
    ASSERT_EQ(Command("Toolbox|Brush_Line"), "");
    EXPECT_EQ(Tool(), 1);
    EXPECT_TRUE(Zantiq::Orvella::Tools::get_draw_style_brush_value()) << "straight-line strokes";
    ASSERT_EQ(Command("Toolbox|Cloner"), "");
    EXPECT_FALSE(Zantiq::Orvella::Tools::get_draw_style_brush_value()) << "the cloner paints freehand";
    ASSERT_EQ(Command("Toolbox|Brush_Line"), "");
    ASSERT_EQ(Command("Toolbox|Brush"), "");
    EXPECT_FALSE(Zantiq::Orvella::Tools::get_draw_style_brush_value()) << "the brush paints freehand";

    // The adjustment keys arm the on-canvas size or opacity adjustment.
    using Zantiq::Orvella::Document::BrushAdjustment;
    ASSERT_EQ(Command("MenuOther|Show_BrushOpacityClaw"), "");
    EXPECT_TRUE(BrushAdjustment::mInAdjustmentMode);
    EXPECT_EQ(BrushAdjustment::mAdjustmentMode, BrushAdjustment::kOpacity);
    ASSERT_EQ(Command("MenuOther|Show_BrushClaw"), "");
    EXPECT_EQ(BrushAdjustment::mAdjustmentMode, BrushAdjustment::kSize);
    BrushAdjustment::mInAdjustmentMode = false;
}

// A transform mode item selects the transform tool once, then only its mode;
// Free Transform with the tool current does nothing and is disabled.
TEST_F(ProgramMenuFamilies, TransformItemsChooseTheToolAndItsMode) {
    ASSERT_EQ(Command("MenuLayers|New_Layer"), "");
    ASSERT_EQ(Command("MenuOrientation|Free_Transform"), "");
    EXPECT_EQ(Tool(), 3);
    EXPECT_FALSE(Enabled("MenuOrientation|Free_Transform"));
    using Zantiq::Orvella::Transform::CTransformTool;
    struct Case {
        const char* key;
        int16_t mode;
    } const cases[] = {
        {"MenuOrientation|Rotate", CTransformTool::kRotate},
        {"MenuOrientation|Skew", CTransformTool::kSkew},
        {"MenuOrientation|Distort", CTransformTool::kDistort},
        {"MenuOrientation|PersDistort", CTransformTool::kPerspectiveDistort},
        {"MenuOrientation|Scale", CTransformTool::kScale},
        {"MenuOrientation|Move", CTransformTool::kMove},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(Command(c.key), "") << c.key;
        auto* tool = dynamic_cast<CTransformTool*>(Zantiq::Orvella::Tools::g_Tool().GetCurrentTool());
        ASSERT_NE(tool, nullptr) << c.key;
        EXPECT_EQ(tool->Mode(), c.mode) << c.key;
    }
}

// The cloner items choose the cloner and its hard- or soft-edged variant; the
// clone colour item switches the brush's clone colour; the tracing paper key
// switches tracing paper of a clone.
TEST_F(ProgramMenuFamilies, ClonerItemsAndTheCloneColour) {
    namespace Selection = Zantiq::Orvella::BrushLib::CurrentBrushSelection;
    struct Case {
        const char* key;
        const wchar_t* variant;
    } const cases[] = {{"MenuUnknown|ClonerSoftEdge", L"Soft Cloner"}, {"MenuUnknown|ClonerHardEdge", L"Straight Cloner"}};
    for (const Case& c : cases) {
        ASSERT_EQ(Command(c.key), "") << c.key;
        EXPECT_EQ(Tool(), 26) << c.key;
        EXPECT_EQ(Selection::getCategoryKey(), L"Cloners") << c.key;
        EXPECT_EQ(Selection::getVariantKey(), c.variant) << c.key;
    }
    const int16_t sample = active_brush().bdef.clone_sample;
    ASSERT_EQ(Command("MenuColorsPal|Use_Clone_Color"), "");
    EXPECT_NE(active_brush().bdef.clone_sample == 0, sample == 0) << "switched";
    ASSERT_EQ(Command("MenuColorsPal|Use_Clone_Color"), "");
    EXPECT_EQ(active_brush().bdef.clone_sample == 0, sample == 0) << "switched back";

    for (const char* key : {"CloneSourceOptions|NoThumbnail", "CloneSourceOptions|LargeThumbnail",
                            "CloneSourceOptions|RenameSourceImage", "MenuUnknown|TracingPaper"})
        EXPECT_TRUE(command_available(key)) << key;
    ASSERT_EQ(Play("clone.txt", "clone\n"), "");
    ASSERT_TRUE(Enabled("MenuCanvas|Tracing_Paper"));
    const bool on = Zantiq::Orvella::Document::is_tracing_paper_on();
    ASSERT_EQ(Command("MenuUnknown|TracingPaper"), "");
    EXPECT_NE(Zantiq::Orvella::Document::is_tracing_paper_on(), on);
    ASSERT_EQ(Command("MenuUnknown|TracingPaper"), "");
    EXPECT_EQ(Zantiq::Orvella::Document::is_tracing_paper_on(), on);
}

// An effect item becomes the Last Effect item's target; Brightness/Contrast
// with tracing paper on asks first, and declined it neither opens nor
// becomes the last effect.
TEST_F(ProgramMenuFamilies, EffectsBecomeTheLastEffectAndBrightnessAsksAboutTracingPaper) {
    ASSERT_EQ(Command("MenuFocus|Sharpen"), "");
    EXPECT_EQ(Caption("MenuEffects|Last_Effect"), "Sharpen");
    EXPECT_TRUE(Enabled("MenuEffects|Last_Effect"));
    ASSERT_EQ(Command("MenuEffects|Last_Effect"), "");

    ASSERT_EQ(Play("clone.txt", "clone\n"), "");
    ASSERT_TRUE(Zantiq::Orvella::Document::toggle_tracing_paper(true, true));
    struct Declining : app_test::RecordingAlerts {
        signed char showMessage(const std::wstring& text, int kind) override {
            RecordingAlerts::showMessage(text, kind);
            return 2;
        }
    } declining;
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&declining);
    ASSERT_EQ(Command("MenuTonalControl|BrightnessContrast"), "");
    Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    ASSERT_EQ(declining.texts.size(), 1u) << "asked once";
    EXPECT_NE(declining.texts.front().find("tracing paper"), std::string::npos) << declining.texts.front();
    EXPECT_TRUE(Zantiq::Orvella::Document::is_tracing_paper_on()) << "declined: the paper stays";
    EXPECT_EQ(Caption("MenuEffects|Last_Effect"), "Sharpen") << "declined: not the last effect";

    // Answered yes: the paper goes and the effect becomes the last one.
    ASSERT_EQ(Command("MenuTonalControl|BrightnessContrast"), "");
    EXPECT_FALSE(Zantiq::Orvella::Document::is_tracing_paper_on());
    EXPECT_EQ(Caption("MenuEffects|Last_Effect"), "Brightness/Contrast");
    EXPECT_EQ(Caption("MenuEffects|2nd_Last_Effect"), "Sharpen");
}

// The rows of these families, by key prefix or key.
bool InFamilies(const std::string& key) {
    static const char* const kPrefixes[] = {
        "MenuSelect|", "MenuModify|", "MenuShapes|", "AlignSubMenu|", "MenuOrientation|", "Toolbox|",
        "MenuTonalControl|", "MenuSurfaceControl|", "MenuFocus|", "MenuEsoterica|", "MenuObjects|",
        "MenuEffects|", "Plugins|", "CSPanelOpenSource|", "CloneSourceOptions|", "MenuTracingPaper|",
        "MenuDrawingMode|"};
    static const char* const kKeys[] = {
        "MenuOther|Select_None", "MenuOther|Float_Copy", "MenuOther|Delete_SelectionNode",
        "MenuOther|First_FrameNode", "MenuOther|Last_FrameNode", "MenuOther|Next_FrameNode",
        "MenuOther|Previous_FrameNode", "MenuOther|Move_Selection_Left", "MenuOther|Move_Selection_Right",
        "MenuOther|Move_Selection_Up", "MenuOther|Move_Selection_Down", "MenuOther|Nudge_Selection_Left",
        "MenuOther|Nudge_Selection_Right", "MenuOther|Nudge_Selection_Up", "MenuOther|Nudge_Selection_Down",
        "MenuOther|TransformDuplicate", "MenuOther|CancelTransformation", "MenuOther|SetRefTrans",
        "MenuOther|CreateReference", "MenuOther|Show_BrushClaw", "MenuOther|Show_BrushOpacityClaw",
        "MenuOther|Lighting_Mover", "MenuUnknown|EscapeMode", "MenuUnknown|TracingPaper",
        "MenuUnknown|ClonerHardEdge", "MenuUnknown|ClonerSoftEdge", "MenuColorsPal|Use_Clone_Color",
        "MenuCanvas|Tracing_Paper", "MenuNavPal|Tracing_Paper", "MenuSelectionsPal|Capture",
        "MenuColorSetPal|New_Color_Set_Sel"};
    for (const char* prefix : kPrefixes)
        if (key.rfind(prefix, 0) == 0) return true;
    return std::find(std::begin(kKeys), std::end(kKeys), key) != std::end(kKeys);
}

// Every row of these families runs from a command request, or is plainly not
// available: its item disabled, the request refused and the user told.
TEST_F(ProgramMenuFamilies, EveryItemIsBuiltOrPlainlyNotAvailable) {
    // Areas still to come: the shape point and compound edits,
    // plug-in layers, the symmetry, guide and composition items,
    // and the effects without a dialog yet.
    const std::set<std::string> toCome = {"MenuOther|Lighting_Mover", "MenuSelect|NewLayer_Copy",
                                          "MenuSelect|NewLayer_Cut", "MenuUnknown|EscapeMode"};
    size_t count = 0;
    UIITEM_DATA* rows = command_table_rows(&count);
    std::set<std::string> notAvailable;
    for (size_t i = 0; i < count; ++i) {
        const std::string key = rows[i].guid;
        if (!InFamilies(key) || command_available(key)) continue;
        notAvailable.insert(key);
        EXPECT_FALSE(Enabled(key)) << key;
        const size_t told = alerts.texts.size();
        EXPECT_EQ(Command(key), "the command " + key + " did not run") << key;
        EXPECT_EQ(alerts.texts.size(), told + 1) << key << ": the user is told";
    }
    std::string listed;
    for (const std::string& key : notAvailable) listed += "\"" + key + "\", ";
    EXPECT_EQ(notAvailable, toCome) << listed;
}

// The alignment items line the selected layers up and become the last
// effect; with one layer selected they are disabled.
TEST_F(ProgramMenuFamilies, AlignmentLinesUpTheSelectedLayers) {
    ASSERT_EQ(Play("box1.txt", "rectangle_selection top 10 left 10 bottom 30 right 30\n"), "");
    ASSERT_EQ(Play("fill1.txt", "edit_fill apreture_type 0 amount 1 red1 0 green1 0 blue1 0\n"), "");
    ASSERT_EQ(Command("MenuSelect|Float"), "");
    Picture::cruiser* first = doc->selected_cruiser;
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(Enabled("AlignSubMenu|LeftEdges")) << "one layer";
    ASSERT_EQ(Play("box2.txt", "rectangle_selection top 40 left 50 bottom 70 right 90\n"), "");
    ASSERT_EQ(Play("fill2.txt", "edit_fill apreture_type 0 amount 1 red1 0 green1 0 blue1 0\n"), "");
    ASSERT_EQ(Command("MenuSelect|Float"), "");
    Picture::cruiser* second = doc->selected_cruiser;
    ASSERT_NE(second, first);
    ASSERT_EQ(Command("MenuLayers|Select_All_Layers"), "");
    ASSERT_TRUE(Enabled("AlignSubMenu|LeftEdges"));
    ASSERT_EQ(Command("AlignSubMenu|LeftEdges"), "");
    EXPECT_EQ(first->bounds.left, second->bounds.left);
    ASSERT_EQ(Command("AlignSubMenu|BottomEdges"), "");
    EXPECT_EQ(first->bounds.bottom, second->bounds.bottom);
    EXPECT_EQ(Caption("MenuEffects|Last_Effect"), "Bottom Edges");
    EXPECT_EQ(Caption("MenuEffects|2nd_Last_Effect"), "Left Edges");
}

// A desktop that can hide other programs' windows.
class HidingDesktop : public Zantiq::Orvella::Commands::IApplicationWindows {
public:
    bool CanHideOthers() override { return true; }
    void HideSelf() override { calls += "self "; }
    void HideOthers() override { calls += "others "; }
    void ShowAll() override { calls += "all "; }
    std::string calls;
};

// Hide Others disables itself and Hide Self and enables Show All; Show All
// turns that round again. Hide Self alone changes no item. Without the
// desktop's service Hide Others is disabled.
TEST_F(ProgramMenuFamilies, HideAndShowItemsFollowEachOther) {
    EXPECT_FALSE(Enabled("MenuFile|HideOthers")) << "the headless desktop hides no one";
    HidingDesktop desktop;
    Zantiq::Orvella::Commands::IApplicationWindows* before = Zantiq::Orvella::Commands::ApplicationWindows::set(&desktop);
    struct Step {
        const char* run;
        bool hideOthers, hideSelf, showAll;
    } const steps[] = {
        {nullptr, true, true, false},
        {"MenuFile|HideSelf", true, true, false},
        {"MenuFile|HideOthers", false, false, true},
        {"MenuFile|ShowAll", true, true, false},
    };
    for (const Step& step : steps) {
        if (step.run) ASSERT_EQ(Command(step.run), "") << step.run;
        const std::string after = step.run ? step.run : "start";
        EXPECT_EQ(Enabled("MenuFile|HideOthers"), step.hideOthers) << after;
        EXPECT_EQ(Enabled("MenuFile|HideSelf"), step.hideSelf) << after;
        EXPECT_EQ(Enabled("MenuFile|ShowAll"), step.showAll) << after;
    }
    EXPECT_EQ(Command("MenuFile|ShowAll"), "the command MenuFile|ShowAll did not run") << "disabled again";
    EXPECT_EQ(desktop.calls, "self others all ");
    Zantiq::Orvella::Commands::ApplicationWindows::set(before);
}

// Window > Custom Palette is the program's own menu: its item runs the
// organiser by name. With a framework that makes no dialog the organiser
// returns at once, touches no palette and leaves none of its events behind.
TEST_F(ProgramMenuFamilies, TheOrganizerRunsFromItsOwnMenuAndWithoutItsDialogChangesNothing) {
    struct Palettes : Zantiq::Orvella::Workspace::ICustomPaletteSet {
        std::string calls;
        size_t count() override { return calls += "count ", 1; }
        std::wstring title(size_t) override { return L"Mine"; }
        bool setTitle(size_t, const std::wstring&) override { return calls += "title ", true; }
        bool remove(size_t) override { return calls += "remove ", true; }
        void importPalettes(size_t) override { calls += "import "; }
        void exportPalette(size_t, bool) override { calls += "export "; }
    } palettes;
    using Zantiq::Orvella::App::kCustomPaletteMenuId;
    menu_table_item* menu = get_menu_table_item(kCustomPaletteMenuId);
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->item_count, 2);
    EXPECT_EQ(menu_table_item_key(menu, 1), "MenuWindow|Organizer");
    EXPECT_EQ(menu_table_item_key(menu, 2), "MenuWindow|Add_Command");
    EXPECT_TRUE(command_available("MenuWindow|Add_Command"));
    EXPECT_TRUE(command_available("MenuWindow|Organizer"));
    EXPECT_TRUE(Enabled("MenuWindow|Organizer"));
    using Zantiq::Orvella::Workspace::CustomPaletteSet;
    Zantiq::Orvella::Workspace::ICustomPaletteSet* before = CustomPaletteSet::set(&palettes);
    execute_menu_command(menu, 1, 0, nullptr);
    EXPECT_EQ(palettes.calls, "count ") << "the organiser read the palettes and changed none";
    EXPECT_EQ(Command("MenuWindow|Organizer"), "") << "and it runs from a command request";
    CustomPaletteSet::set(before);
    using Handler = Zantiq::Orvella::DataBinding::EventHandler<Zantiq::Orvella::App::CustomPaletteOranizerDialog>;
    for (const char* event : Zantiq::Orvella::App::kOrganizerEvents)
        EXPECT_EQ(dynamic_cast<Handler*>(Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find(event)),
                  nullptr)
            << event;
}

// Capture Custom Icon on a button of a palette, through its row: enabled
// only with a selection (and a tool other than the rectangle selection);
// the icon is the selection at the icon size, 48 by 48 after Bigger Icon
// Size even from a selection that is not square, and the button becomes an
// icon. With the button gone the row does nothing.
TEST_F(ProgramMenuFamilies, CaptureCustomIconTakesTheSelectionAtTheIconSize) {
    using Zantiq::Orvella::Workspace::CustomPalettes;
    CustomPalettes& palettes = CustomPalettes::instance();
    auto* palette = palettes.Create(Zantiq::Orvella::Workspace::PaletteRect{50, 50, 200, 64}, 31, L"Capture");
    auto* item = palettes.AddMenuCommand(palette, new Zantiq::Orvella::Commands::CCmdMenuCmd("MenuEdit|Undo"));
    ASSERT_NE(item, nullptr);
    const std::string id = item->id;
    item->command()->setButtonMode(Zantiq::Orvella::Workspace::kTextButton);
    palettes.editObject(id);
    const auto run = [](const char* key) {
        return execute_command(key, CMDParams(0, 0, key, "", key));
    };
    EXPECT_FALSE(is_command_enabled("MenuCustomPal|CaptureCustomIcon", "")) << "no selection";
    ASSERT_TRUE(Selection::make_rect_selection(doc, Rect{10, 20, 40, 100}, Selection::kNew, true));
    ASSERT_TRUE(Zantiq::Orvella::Tools::set_tool(1));
    EXPECT_TRUE(is_command_enabled("MenuCustomPal|CaptureCustomIcon", ""));
    for (const auto& [sizeRow, size] : {std::pair{"MenuCustomPal|BiggerIconSize", 48u},
                                        std::pair{"MenuCustomPal|RegularIconSize", 32u}}) {
        ASSERT_TRUE(run(sizeRow));
        EXPECT_EQ(get_command_state(sizeRow, "").checked, true) << sizeRow;
        ASSERT_TRUE(run("MenuCustomPal|CaptureCustomIcon"));
        const auto* icon = palettes.getIcon(id);
        ASSERT_NE(icon, nullptr);
        EXPECT_NE(icon->pixels, nullptr);
        EXPECT_EQ(icon->width, size);
        EXPECT_EQ(icon->height, size);
        EXPECT_EQ(palettes.item(id)->command()->getButtonMode(), Zantiq::Orvella::Workspace::kIconButton);
    }
    ASSERT_TRUE(run("MenuCustomPal|DeleteItem"));
    EXPECT_EQ(palettes.item(id), nullptr);
    EXPECT_EQ(palettes.paletteById(31), nullptr) << "the palette went with its only button";
    EXPECT_TRUE(run("MenuCustomPal|CaptureCustomIcon")) << "no button: nothing happens";
    (void)Selection::clear_selection(doc);
}

} // namespace program_menu_families_test

namespace program_menu_families_test {

// A paper dropped on the screen becomes a button on a new custom palette of
// the started program: the button chooses its paper, the Window menu's entry
// hides and shows the palette, the organiser sees it, and the palettes file
// written at quit brings it back with the same id and button.
TEST_F(ProgramMenuFamilies, ADroppedPaperMakesAPaletteWhoseButtonChoosesItAndWhichComesBackFromItsFile) {
    using Zantiq::Orvella::Workspace::CustomPalettes;
    namespace Content = Zantiq::Orvella::Content;
    Content::Library* papers = Content::PaperLibrary::Collection().GetCurrent();
    ASSERT_NE(papers, nullptr);
    ASSERT_GE(papers->List().count(), 2u);
    auto* dropped = dynamic_cast<Content::LibraryItem*>(papers->List().getKeyAtIndex(1));
    auto* other = dynamic_cast<Content::LibraryItem*>(papers->List().getKeyAtIndex(0));
    ASSERT_TRUE(dropped && other);
    CustomPalettes& palettes = CustomPalettes::instance();
    const size_t before = palettes.palettes().size();
    ASSERT_TRUE(palettes.DropObject(700, 500, dropped));
    ASSERT_EQ(palettes.palettes().size(), before + 1);
    Zantiq::Orvella::Workspace::CustomPalette* made = palettes.palettes().back().get();
    ASSERT_EQ(made->items.size(), 1u);
    // A second drop on the palette lands beside the first button.
    ASSERT_TRUE(palettes.DropObject(made->bounds.x + 2, made->bounds.y + 2, other));
    ASSERT_EQ(made->items.size(), 2u);
    EXPECT_EQ(palettes.item(made->items[1])->command()->getGridCol(), 1);

    papers->SelectByKey(other->GetKey());
    palettes.executeCommand(made->items[0]);
    EXPECT_EQ(papers->GetSelectedItemKey(), dropped->GetKey()) << "the button chose its paper";

    using Zantiq::Orvella::Workspace::CustomPaletteSet;
    EXPECT_EQ(CustomPaletteSet::get().count(), palettes.palettes().size()) << "the organiser sees the palettes";
    auto* menu = dynamic_cast<Zantiq::Orvella::DataBinding::IListDataSource*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("Custom-Palettes-List-Datasource", false));
    ASSERT_NE(menu, nullptr);
    const unsigned long entry = palettes.palettes().size(); // after the separator
    ASSERT_EQ(menu->count(), entry + 1);
    EXPECT_TRUE(menu->getIsEnabledAtIndex(entry));
    // Choosing the entry in the Window menu (item entry + 1) hides the palette.
    execute_command("MenuWindow|ToggleCustomPalette",
                    CMDParams(0, short(entry + 1), "MenuWindow|ToggleCustomPalette", "", "MenuWindow|ToggleCustomPalette"));
    EXPECT_FALSE(made->visible);
    EXPECT_FALSE(menu->getIsEnabledAtIndex(entry));
    execute_command("MenuWindow|ToggleCustomPalette",
                    CMDParams(0, short(entry + 1), "MenuWindow|ToggleCustomPalette", "", "MenuWindow|ToggleCustomPalette"));
    EXPECT_TRUE(made->visible);

    // What the quit saves comes back as it was, and saves to the same bytes.
    const short id = made->id;
    Registered<IUserStateSaver>::get().saveUserState();
    const std::wstring file = CustomPalettes::GetDefaultFileName();
    ASSERT_FALSE(file.empty());
    auto bytes = [&] {
        std::ifstream in(::w_to_utf8(file), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    const std::string saved = bytes();
    EXPECT_NE(saved.find("Zantiq::Orvella::Commands::CCmdSetPaper\r"), std::string::npos);
    palettes.DeleteAllPalettes();
    EXPECT_EQ(menu->count(), 0u);
    CustomPalettes::LoadCustomPalettes(std::wstring());
    ASSERT_NE(palettes.paletteById(id), nullptr);
    EXPECT_EQ(palettes.paletteById(id)->items.size(), 2u);
    Registered<IUserStateSaver>::get().saveUserState();
    EXPECT_EQ(bytes(), saved);
    palettes.DeleteAllPalettes();
    Registered<IUserStateSaver>::get().saveUserState();
    EXPECT_EQ(bytes(), "") << "no palettes: an empty file";
}

} // namespace program_menu_families_test
