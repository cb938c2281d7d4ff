// The golden-ratio and layout grids in the started program: the Canvas
// menu's toggles through the request line, the grid tools from the toolbox
// numbers with their reset, and both grids saved in a native document and
// opened again exactly. The other property bars in the started program: the
// paint bucket's fill-source list and option flags (its script line too),
// the perspective grid's values, the shapes and text bars' colours, and the
// brush bar's sections with the tool.
#include "brush/engine/engine_context.h"
#include "brushlib/brush_methods.h"
#include "commands/palette_dispatch.h"
#include "commands/quiet_palette_object.h"
#include "databinding/data_source_registry.h"
#include "document/grid.h"
#include "palettes/brush_context_bar.h"
#include "palettes/paint_bucket_bar.h"
#include "palettes/perspective_bar.h"
#include "palettes/shape_text_bars.h"
#include "selection/paint_bucket.h"
#include "shapes/shape_attributes.h"
#include "commands/update_dispatch.h"
#include "palettes/composition_grids.h"
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "program_fixture.h"
#include "tools/tool_selector.h"
#include "transform/composition_grid_tools.h"

#include <gtest/gtest.h>

#include "support/current_brush.h"
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Shapes = Zantiq::Orvella::Shapes;
namespace Selection = Zantiq::Orvella::Selection;

namespace app_test {
namespace {

namespace Pal = Zantiq::Orvella::Palettes;

std::vector<uint8_t> GridBytes(Picture::canvas& c, FourCharCode type) {
    std::vector<uint8_t> out;
    (void)write_guide_record(c, type, out);
    return out;
}

class ProgramCompositionGrids : public DocumentProgramTest {};

TEST_F(ProgramCompositionGrids, MenuToggleToolsAndResetReachTheCurrentDocument) {
    const std::vector<uint32_t> pixels = Read(doc);
    EXPECT_EQ(shell->handle({"command", "MenuCompositionLayouts|SHDivProp"}), "");
    EXPECT_TRUE(doc->golden_grid_enabled);
    EXPECT_EQ(shell->handle({"command", "MenuCompositionLayouts|SHLayout_Grid"}), "");
    EXPECT_TRUE(doc->layout_grid_enabled);
    EXPECT_EQ(Read(doc), pixels) << "the grids are drawn over the view, never into the picture";

    namespace T = Zantiq::Orvella::Transform;
    Zantiq::Orvella::Tools::set_tool(T::kGoldenGridToolNumber);
    EXPECT_NE(dynamic_cast<T::CGoldenTool*>(Zantiq::Orvella::Tools::g_Tool().GetCurrentTool()), nullptr);
    Pal::set_golden_grid_size(32768);
    EXPECT_EQ(doc->golden_grid.size, 50.0);
    function_dispatcher("Reset Golden", nullptr, 0, 0);
    EXPECT_FALSE(doc->golden_grid_enabled);
    EXPECT_EQ(doc->golden_grid.size, 100.0);
    EXPECT_TRUE(doc->layout_grid_enabled) << "the golden-ratio tool resets only its grid";

    Zantiq::Orvella::Tools::set_tool(T::kLayoutGridToolNumber);
    EXPECT_NE(dynamic_cast<T::CProportionalGridTool*>(Zantiq::Orvella::Tools::g_Tool().GetCurrentTool()), nullptr);
    function_dispatcher("Reset Proportional Grid", nullptr, 0, 0);
    EXPECT_FALSE(doc->layout_grid_enabled);
}

TEST_F(ProgramCompositionGrids, BothGridsSaveAndOpenAgainExactly) {
    Pal::set_enable_golden_grid(true);
    Pal::set_golden_grid_orientation(5);
    Pal::set_golden_grid_angle(102944);
    Pal::set_golden_spiral_color(0x123456);
    Pal::set_golden_grid_location({0.125, -0.25});
    Pal::set_enable_layout_grid(true);
    Pal::set_layout_grid_vertdiv(7 * 65536);
    Pal::set_layout_grid_horz_size(3 * 65536 / 4);
    Pal::set_enable_layout_size_sync(true);
    Pal::set_layout_grid_angle(-65536);
    const std::vector<uint8_t> golden = GridBytes(*doc, Picture::kGoldenGridType);
    const std::vector<uint8_t> layout = GridBytes(*doc, Picture::kLayoutGridType);
    ASSERT_EQ(golden.size(), Picture::kGoldenGridBytes);
    ASSERT_EQ(layout.size(), Picture::kLayoutGridBytes);

    const std::string path = scratch / "grids.rif";
    ASSERT_EQ(shell->handle({"save", path}), "");
    ASSERT_EQ(shell->handle({"close-all", "without-asking"}), "");
    update_bool_dispatcher(443, false, false);
    update_bool_dispatcher(464, false, false);
    ASSERT_EQ(shell->handle({"open", path}), "");
    Picture::canvas* opened = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(GridBytes(*opened, Picture::kGoldenGridType), golden);
    EXPECT_EQ(GridBytes(*opened, Picture::kLayoutGridType), layout);
    EXPECT_EQ(opened->golden_grid.spiral_color, 0x123456u);
    EXPECT_EQ(opened->layout_grid.vertical_divisions, 7);
    // The controls follow the document made current.
    Zantiq::Orvella::Commands::DispatchCache* shown = Zantiq::Orvella::Commands::DispatchCache::instance();
    EXPECT_TRUE(shown->getBoolValue(443));
    EXPECT_TRUE(shown->getBoolValue(464)) << "the size link is published too";

    // A hidden grid is not kept: the document opens with the defaults.
    Pal::set_enable_golden_grid(false);
    const std::string hidden = scratch / "hidden.rif";
    ASSERT_EQ(shell->handle({"save", hidden}), "");
    ASSERT_EQ(shell->handle({"close-all", "without-asking"}), "");
    ASSERT_EQ(shell->handle({"open", hidden}), "");
    Picture::canvas* again = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->golden_grid_enabled);
    EXPECT_EQ(again->golden_grid.orientation, 2);
    EXPECT_EQ(GridBytes(*again, Picture::kLayoutGridType), layout);
}

// A toolbox button's report: the tool's toolbox index.
class ToolboxChoice : public orvella_test::QuietPaletteObject<> {
public:
    explicit ToolboxChoice(short index) : mIndex(index) {}
    bool HasShort() override { return true; }
    short GetShort() override { return mIndex; }

private:
    short mIndex;
};

template <class T> Zantiq::Orvella::DataBinding::DataSource<T>* BarSource(const char* name) {
    return dynamic_cast<Zantiq::Orvella::DataBinding::DataSource<T>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find(name, false));
}

TEST_F(ProgramCompositionGrids, PaintBucketBarListFollowsTheFillSourceBothWays) {
    using Zantiq::Orvella::Palettes::PaintBucketBar;
    auto* list = dynamic_cast<Zantiq::Orvella::DataBinding::ListDataSource<short>*>(
        Zantiq::Orvella::DataBinding::DataSourceRegistry::instance()->find("Paint Bucket Fill With", false));
    ASSERT_NE(list, nullptr) << "the bar's list is published by name";
    ASSERT_EQ(list->count(), 4u);
    PaintBucketBar* bar = PaintBucketBar::Instance();
    EXPECT_EQ(list->getSelectedKey(), Selection::get_fill_with_value()) << "the list starts on the bucket's source";
    const char* flags[] = {"paint-bucket-show-current-color", "paint-bucket-show-gradients",
                           "paint-bucket-show-source-image", "paint-bucket-show-weaves"};
    auto shown = [&] {
        std::vector<bool> out;
        for (const char* f : flags) out.push_back(BarSource<bool>(f)->getValue());
        return out;
    };
    // A choice in the list reaches the bucket, and the options follow.
    ASSERT_TRUE(list->setSelectedKey(3));
    EXPECT_EQ(Selection::get_fill_with_value(), 3);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, false, true}));
    // The bucket's own change (its script line) selects the entry.
    ASSERT_EQ(shell->handle({"play", scratch.write("bucket.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                                 "paint_bucket_options_5 layer 0 with 1 tolerance 32 "
                                                                 "feather 0 antialias 1\n")}),
              "");
    EXPECT_EQ(Selection::get_fill_with_value(), 1);
    EXPECT_EQ(list->getSelectedKey(), 1);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false, false}));
    Selection::external_set_fill_with(Selection::kFillWithColour);
    EXPECT_EQ(list->getSelectedKey(), 0);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false, false}));

    // A colour picked in the bar is what the bucket fills with.
    bar->colour().colour().setValue(0x00336699u, nullptr);
    EXPECT_EQ(Selection::PaintBucketHost::get().fill_colour(), 0x00336699u);
    // Choosing the tool shows the colour it fills with.
    Selection::PaintBucketHost::get().set_current_colour(0x00C0FFEEu);
    Zantiq::Orvella::Tools::set_tool(Selection::kFillToolNumber);
    EXPECT_EQ(bar->colour().colour().getValue(), 0x00C0FFEEu);
    EXPECT_EQ(Selection::PaintBucketHost::get().fill_colour(), 0x00C0FFEEu);
}

TEST_F(ProgramCompositionGrids, PerspectiveBarAndGridKeepOneAnotherInStep) {
    using Zantiq::Orvella::Palettes::PerspectiveBar;
    PerspectiveBar* bar = PerspectiveBar::Instance();
    auto* vanish = BarSource<Zantiq::Orvella::DataBinding::GoodPoint>("perspective-grid-vanish");
    auto* spacing = BarSource<int>("perspective-grid-spacing");
    auto* horizontal = BarSource<unsigned int>("perspective-grid-horizontal-color");
    ASSERT_TRUE(vanish && spacing && horizontal && BarSource<bool>("perspective-grid-on"));
    (void)set_grid_vanish(Point{1, 1});
    vanish->setValue({12.9, -3.7}, nullptr);
    EXPECT_EQ(get_grid_vanish().h, 12);
    EXPECT_EQ(get_grid_vanish().v, -3);
    EXPECT_EQ(vanish->getValue(), (Zantiq::Orvella::DataBinding::GoodPoint{12.0, -3.0}));
    // Beyond 16 bits the point is held to the range, not wrapped round.
    vanish->setValue({70000.0, -1e9}, nullptr);
    EXPECT_EQ(get_grid_vanish().h, 32767);
    EXPECT_EQ(get_grid_vanish().v, -32768);
    EXPECT_EQ(vanish->getValue(), (Zantiq::Orvella::DataBinding::GoodPoint{32767.0, -32768.0}));
    // The grid's own change (the tool's drag) shows on the bar.
    ASSERT_TRUE(set_grid_edges(Point{40, 30}));
    EXPECT_EQ(bar->edges().getValue(), (Zantiq::Orvella::DataBinding::GoodPoint{30.0, 40.0}));
    spacing->setValue(98304, nullptr);
    EXPECT_EQ(grid_spacing_value(), 2 << 16);
    EXPECT_EQ(spacing->getValue(), 2 << 16);
    spacing->setValue(-5 << 16, nullptr);
    EXPECT_EQ(grid_spacing_value(), 2 << 16) << "no spacing below a pixel";
    EXPECT_EQ(spacing->getValue(), 2 << 16) << "the bar shows the spacing the grid kept";
    horizontal->setValue(0x00102030u, nullptr);
    EXPECT_EQ(get_horizontal_grid_color(), 0x00102030u);
    set_horizontal_grid_color(0x00405060u);
    EXPECT_EQ(horizontal->getValue(), 0x00405060u);
}

TEST_F(ProgramCompositionGrids, ShapesAndTextBarsCarryTheirColours) {
    using Zantiq::Orvella::Palettes::ShapesBar;
    using Zantiq::Orvella::Palettes::TextBar;
    auto* stroke = BarSource<unsigned int>("selected-shape-stroke-color");
    auto* fill = BarSource<unsigned int>("selected-shape-fill-color");
    auto* text = BarSource<unsigned int>("selected-text-fill-color");
    ASSERT_TRUE(stroke && fill && text);
    // A pick in the shapes bar becomes the default of new shapes, and a
    // default changed elsewhere shows in the bar.
    stroke->setValue(0x00112233u, nullptr);
    EXPECT_EQ(Shapes::default_shape().stroke_color, 0x00112233u);
    Shapes::set_pb_shape_default_fill_color(0x00445566u);
    EXPECT_EQ(fill->getValue(), 0x00445566u);
    // The text bar shows the current colour (no text layer), and a pick in
    // it becomes the current colour and stays shown.
    Zantiq::Orvella::Palettes::ITextBarNeighbours& colours = Zantiq::Orvella::Palettes::TextBarNeighbours::get();
    colours.setForeColour(0x00A0B0C0u);
    EXPECT_EQ(text->getValue(), 0x00A0B0C0u);
    text->setValue(0x00010203u, nullptr);
    EXPECT_EQ(colours.foreColour(), 0x00010203u);
    EXPECT_EQ(text->getValue(), 0x00010203u);
}

TEST_F(ProgramCompositionGrids, BrushBarSectionsFollowTheTool) {
    namespace O = Zantiq::Orvella;
    auto* divider = BarSource<bool>("dynamicbrushpopup-show-divider");
    ASSERT_NE(divider, nullptr);
    // The toolbox's choice of the eraser (its index) places the eraser's sections.
    ToolboxChoice eraser(27), brush(0);
    function_dispatcher("Set Tool", &eraser, 0, 0);
    ASSERT_EQ(O::Tools::g_Tool().number(), 28);
    const std::string dynamic = "PropertyBars/Brushes/" + O::Palettes::resolveBrushUI(active_brush().bdef, O::BrushLib::get_methods_category()) + ".xml";
    EXPECT_EQ(O::Palettes::BrushBarSectionLayout("cs_eraser_dynamic"), dynamic);
    EXPECT_EQ(O::Palettes::BrushBarSectionLayout("cs_eraser_dynamic_controls"), "PropertyBars/Brushes/dynamic_controls.xml");
    EXPECT_EQ(divider->getValue(), dynamic != "PropertyBars/Brushes/empty.xml" ||
                                       O::Palettes::BrushBarSectionLayout("cs_eraser_stroke_attributes") !=
                                           "PropertyBars/Brushes/empty.xml");
    function_dispatcher("Set Tool", &brush, 0, 0);
    EXPECT_EQ(O::Palettes::BrushBarSectionLayout("cs_brush_dynamic"), dynamic);
}

} // namespace
} // namespace app_test
