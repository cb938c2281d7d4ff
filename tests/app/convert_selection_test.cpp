// Convert Selection to Path in the started program: the menu command and the
// transform_selection script line trace the pixel selection into path
// selections that render back into the mask, in one undo step, and make the
// path adjuster current.
#include "app/shell.h"
#include "commands/command_table.h"
#include "masks/frisket.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "selection/selection_marquee.h"
#include "selection/selection_state.h"
#include "tools/tool_selector.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace convert_selection_test {

class ConvertSelection : public app_test::ShellProgramTest {
protected:
    static int MaskAt(Picture::canvas* c, int x, int y) {
        uint8_t value = 0;
        EXPECT_TRUE(Zantiq::Orvella::Selection::get_mask_row(c, y, x, 1, &value));
        return value;
    }
    static std::vector<frisket*> Members(Utility::queue* q) {
        std::vector<frisket*> out;
        for_each_frisket(q, [&](frisket* f) { out.push_back(f); });
        return out;
    }
    // A rectangle selected and the selection inverted: a pixel selection of
    // everything but the rectangle.
    std::string InvertedRectangle(const std::string& more) {
        return scratch.write("select.txt", "is_orvella_3\n"
                                           "script_version_number version 6\n"
                                           "rectangle_selection top 40 left 60 bottom 120 right 200\n"
                                           "invert_selection\n" +
                                               more);
    }
    // The traced selection: one group holding the outline round the picture
    // with the rectangle as its hole, rendered back into the mask.
    void ExpectTraced(Picture::canvas* c) {
        EXPECT_TRUE(c->has_path_selection);
        EXPECT_FALSE(c->has_mask_selection);
        const std::vector<frisket*> top = Members(&c->frisket_queue);
        ASSERT_EQ(top.size(), 1u);
        EXPECT_TRUE(top[0]->group);
        EXPECT_EQ(top[0]->flags & (FRI_SELECTED | FRI_RENDERED), FRI_SELECTED | FRI_RENDERED);
        const std::vector<frisket*> outlines = Members(&top[0]->subpaths);
        ASSERT_EQ(outlines.size(), 1u);
        EXPECT_EQ(Members(&outlines[0]->subpaths).size(), 1u) << "the rectangle is a hole";
        EXPECT_EQ(MaskAt(c, 130, 80), 255);
        EXPECT_EQ(MaskAt(c, 20, 20), 0);
        EXPECT_EQ(MaskAt(c, 300, 200), 0);
    }
};

TEST_F(ConvertSelection, MenuCommandTracesThePixelSelectionInOneUndoStep) {
    ASSERT_TRUE(shell->launch({{"play", InvertedRectangle("")}, {"command", "MenuSelect|Transform_Selection"}}));
    EXPECT_EQ(shell->launchFailures(), 0);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(c, nullptr);
    ExpectTraced(c);

    // Undo gives the pixel selection back, without path selections.
    ASSERT_TRUE(execute_command("MenuEdit|Undo", CMDParams(0, 0, "MenuEdit|Undo", "", "MenuEdit|Undo")));
    EXPECT_TRUE(emptyqueue(&c->frisket_queue));
    EXPECT_TRUE(c->has_mask_selection);
    EXPECT_EQ(MaskAt(c, 130, 80), 255);
    EXPECT_EQ(MaskAt(c, 20, 20), 0);

    // A second conversion works again from the restored selection.
    ASSERT_TRUE(execute_command("MenuSelect|Transform_Selection",
                                CMDParams(0, 0, "MenuSelect|Transform_Selection", "", "MenuSelect|Transform_Selection")));
    ExpectTraced(c);
}

// The traced path selections are the path adjuster's to work on: it becomes
// the current tool, and their hot spots show.
TEST_F(ConvertSelection, TheTraceMakesThePathAdjusterCurrent) {
    ASSERT_TRUE(shell->launch({{"play", InvertedRectangle("")}}));
    ASSERT_TRUE(Zantiq::Orvella::Tools::set_tool(Zantiq::Orvella::Tools::kBrushToolNumber));
    ASSERT_TRUE(execute_command("MenuSelect|Transform_Selection",
                                CMDParams(0, 0, "MenuSelect|Transform_Selection", "", "MenuSelect|Transform_Selection")));
    ExpectTraced(Picture::canvas::GetCanvasMainBuffer());
    EXPECT_EQ(Zantiq::Orvella::Tools::g_Tool().number(), Zantiq::Orvella::Selection::kToolPathAdjuster);
    (void)Zantiq::Orvella::Tools::set_tool(Zantiq::Orvella::Tools::kBrushToolNumber);
}

TEST_F(ConvertSelection, ScriptLineTracesThePixelSelection) {
    ASSERT_TRUE(shell->launch({{"play", InvertedRectangle("transform_selection\n")}}));
    EXPECT_EQ(shell->launchFailures(), 0);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(c, nullptr);
    ExpectTraced(c);
}

// A new selection after a conversion replaces the path selections with it, so
// the next conversion traces the new selection; undoing the inversion brings
// the deleted path selections back with its mask.
TEST_F(ConvertSelection, ANewSelectionReplacesThePathSelectionsAndUndoBringsThemBack) {
    ASSERT_TRUE(shell->launch({{"play", InvertedRectangle("transform_selection\n"
                                                          "rectangle_selection top 10 left 10 bottom 50 right 50\n"
                                                          "invert_selection\n")}}));
    EXPECT_EQ(shell->launchFailures(), 0);
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(emptyqueue(&c->frisket_queue)) << "the new selection left the old path selections";
    EXPECT_TRUE(c->has_mask_selection);
    EXPECT_EQ(MaskAt(c, 30, 30), 255);
    EXPECT_EQ(MaskAt(c, 130, 80), 0);

    ASSERT_TRUE(execute_command("MenuSelect|Transform_Selection",
                                CMDParams(0, 0, "MenuSelect|Transform_Selection", "", "MenuSelect|Transform_Selection")));
    ASSERT_EQ(Members(&c->frisket_queue).size(), 1u) << "the new selection was not traced";
    EXPECT_EQ(MaskAt(c, 30, 30), 255);
    EXPECT_EQ(MaskAt(c, 130, 80), 0);

    // Undo the conversion, then the inversion: the rectangle's selection
    // without paths; undo the rectangle: the first conversion's paths again.
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(execute_command("MenuEdit|Undo", CMDParams(0, 0, "MenuEdit|Undo", "", "MenuEdit|Undo")));
    ExpectTraced(c);
}

} // namespace convert_selection_test
