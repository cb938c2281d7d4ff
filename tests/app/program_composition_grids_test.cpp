// The golden-ratio and layout grids in the started program: the Canvas
// menu's toggles through the request line, the grid tools from the toolbox
// numbers with their reset, and both grids saved in a native document and
// opened again exactly.
#include "commands/palette_dispatch.h"
#include "commands/update_dispatch.h"
#include "palettes/composition_grids.h"
#include "picture/canvas.h"
#include "picture/guide_settings.h"
#include "program_fixture.h"
#include "tools/tool_selector.h"
#include "transform/composition_grid_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app_test {
namespace {

namespace Pal = Zantiq::Orvella::Palettes;

std::vector<uint8_t> GridBytes(canvas& c, FourCharCode type) {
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
    const std::vector<uint8_t> golden = GridBytes(*doc, kGoldenGridType);
    const std::vector<uint8_t> layout = GridBytes(*doc, kLayoutGridType);
    ASSERT_EQ(golden.size(), kGoldenGridBytes);
    ASSERT_EQ(layout.size(), kLayoutGridBytes);

    const std::string path = scratch / "grids.rif";
    ASSERT_EQ(shell->handle({"save", path}), "");
    ASSERT_EQ(shell->handle({"close-all", "without-asking"}), "");
    update_bool_dispatcher(443, false, false);
    update_bool_dispatcher(464, false, false);
    ASSERT_EQ(shell->handle({"open", path}), "");
    canvas* opened = canvas::GetCanvasMainBuffer();
    ASSERT_NE(opened, nullptr);
    EXPECT_EQ(GridBytes(*opened, kGoldenGridType), golden);
    EXPECT_EQ(GridBytes(*opened, kLayoutGridType), layout);
    EXPECT_EQ(opened->golden_grid.spiral_color, 0x123456u);
    EXPECT_EQ(opened->layout_grid.vertical_divisions, 7);
    // The controls follow the document made current.
    Zantiq::Orvella::DispatchCache* shown = Zantiq::Orvella::DispatchCache::instance();
    EXPECT_TRUE(shown->getBoolValue(443));
    EXPECT_TRUE(shown->getBoolValue(464)) << "the size link is published too";

    // A hidden grid is not kept: the document opens with the defaults.
    Pal::set_enable_golden_grid(false);
    const std::string hidden = scratch / "hidden.rif";
    ASSERT_EQ(shell->handle({"save", hidden}), "");
    ASSERT_EQ(shell->handle({"close-all", "without-asking"}), "");
    ASSERT_EQ(shell->handle({"open", hidden}), "");
    canvas* again = canvas::GetCanvasMainBuffer();
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->golden_grid_enabled);
    EXPECT_EQ(again->golden_grid.orientation, 2);
    EXPECT_EQ(GridBytes(*again, kLayoutGridType), layout);
}

} // namespace
} // namespace app_test
