// The sketch-pad brush drawer: the toggle, the one visible button the rule
// leaves for each drawer state and tool, and brush numbers outside the
// table selecting nothing.
#include "book_fixture.h"

#include "sketchbook/brush_drawer.h"

#include <tuple>

namespace {

TEST_F(BookTest, DrawerButtonsFollowTheDrawerAndTheTool) {
    CloseBrushDrawer();
    ToggleBrushDrawer();
    EXPECT_TRUE(BrushDrawerOpen());
    ToggleBrushDrawer();
    EXPECT_FALSE(BrushDrawerOpen());
    // drawer open, tool -> open, active, close button shown
    const std::vector<std::tuple<bool, int, bool, bool, bool>> cases{
        {false, 1, false, true, false}, {true, 1, false, false, true}, {false, 5, true, false, false},
        {true, 5, false, false, true}};
    for (const auto& [open, tool, openShown, activeShown, closeShown] : cases) {
        if (open) OpenBrushDrawer();
        else CloseBrushDrawer();
        UpdateDrawerButtons(tool);
        EXPECT_EQ(DrawerButtonVisible("drawer-open-button-visible"), openShown) << open << tool;
        EXPECT_EQ(DrawerButtonVisible("drawer-active-button-visible"), activeShown) << open << tool;
        EXPECT_EQ(DrawerButtonVisible("drawer-close-button-visible"), closeShown) << open << tool;
    }
    // No current tool: the buttons stay as they were.
    UpdateDrawerButtons(-1);
    EXPECT_TRUE(DrawerButtonVisible("drawer-close-button-visible"));
    CloseBrushDrawer();
}

TEST_F(BookTest, SketchPadBrushNumbersOutsideTheTableSelectNothing) {
    EXPECT_STREQ(SketchPadBrushKey(10), "Blender");
    EXPECT_STREQ(SketchPadBrushKey(3), "Pencil");
    for (int number : {11, -1, 999, 70000}) {
        EXPECT_EQ(SketchPadBrushKey(number), nullptr);
        EXPECT_FALSE(SetSketchPadBrush(number)) << number;
    }
    EXPECT_EQ(CurrentSketchPadBrush(), 999) << "the value is kept even when it selects nothing";
}

} // namespace
