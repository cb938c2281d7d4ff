// The path-selection script lines in the started program: outlines replacing,
// added to and taken from the selection one at a time, each an undo step; a
// run of whole-selection lines of which only the last counts; an outline
// merged into a pixel selection; the selected outlines relaxed and recorded.
#include "app/shell.h"
#include "commands/command_table.h"
#include "masks/frisket.h"
#include "masks/frisket_relax.h"
#include "picture/canvas.h"
#include "selection/selection_state.h"
#include "support/session_text.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Selection = Zantiq::Orvella::Selection;

namespace path_selection_lines_test {

class PathSelectionLines : public app_test::ShellProgramTest {
protected:
    void SetUp() override {
        ShellProgramTest::SetUp();
        ASSERT_TRUE(shell->launch({}));
        document = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(document, nullptr);
        // A fresh document's mask means nothing until a selection is made.
        ASSERT_EQ(Play("start.txt", "rectangle_selection top 0 left 0 bottom 2 right 2\n"), "");
    }
    std::string Play(const std::string& name, const std::string& lines) {
        return shell->handle(
            {"play", scratch.write(name, "is_orvella_3\nscript_version_number version 15\n" + lines)});
    }
    int MaskAt(int x, int y) {
        uint8_t value = 0;
        EXPECT_TRUE(Selection::get_mask_row(document, y, x, 1, &value));
        return value;
    }
    int PathCount() { return countqueue(&document->frisket_queue); }
    static bool Run(const char* key) { return execute_command(key, CMDParams(0, 0, key, "", key)); }
    Picture::canvas* document = nullptr;
};

// One outline line: a square with its corner at (x, y) and side `size`.
std::string Incremental(int op, bool undo, int x, int y, int size) {
    const auto pt = [](int px, int py) {
        char line[64];
        std::snprintf(line, sizeof line, "  fpnt x %7.2f y %7.2f\n", double(px), double(py));
        return std::string(line);
    };
    return "incremental_frisket_selection op " + std::to_string(op) + (undo ? " create_undo" : "") +
           " antialias 0\nfrisket points 4 holes 0\nfrisket_start_points\n" + pt(x, y) + pt(x + size, y) +
           pt(x + size, y + size) + pt(x, y + size) + "frisket_end_points\nend_frisket\nfrisket_selection_end\n";
}

TEST_F(PathSelectionLines, OutlinesReplaceAddAndSubtractOneStepEach) {
    ASSERT_EQ(Play("replace.txt", Incremental(0, true, 10, 10, 40)), "");
    EXPECT_EQ(MaskAt(30, 30), 0);
    EXPECT_EQ(MaskAt(60, 30), 255);
    EXPECT_EQ(PathCount(), 1);

    ASSERT_EQ(Play("add.txt", Incremental(1, true, 60, 10, 20)), "");
    EXPECT_EQ(MaskAt(30, 30), 0);
    EXPECT_EQ(MaskAt(70, 20), 0);
    EXPECT_EQ(PathCount(), 2);

    ASSERT_EQ(Play("subtract.txt", Incremental(2, true, 20, 20, 10)), "");
    EXPECT_EQ(MaskAt(25, 25), 255);
    EXPECT_EQ(MaskAt(15, 15), 0);
    EXPECT_EQ(MaskAt(70, 20), 0);
    ASSERT_EQ(PathCount(), 3);
    EXPECT_TRUE(last_frisket(&document->frisket_queue)->flags & FRI_INVERTED);

    // Each line was one undo step.
    ASSERT_TRUE(Run("MenuEdit|Undo"));
    EXPECT_EQ(MaskAt(25, 25), 0);
    EXPECT_EQ(PathCount(), 2);
    ASSERT_TRUE(Run("MenuEdit|Undo"));
    EXPECT_EQ(MaskAt(70, 20), 255);
    EXPECT_EQ(MaskAt(30, 30), 0);

    // Replacing drops everything before.
    ASSERT_EQ(Play("again.txt", Incremental(0, false, 70, 70, 10)), "");
    EXPECT_EQ(MaskAt(30, 30), 255);
    EXPECT_EQ(MaskAt(75, 75), 0);
    EXPECT_EQ(PathCount(), 1);

    // The same lines give the same mask, bit for bit.
    const std::string lines = Incremental(0, false, 10, 10, 40) + Incremental(1, false, 45, 5, 30) +
                              Incremental(2, false, 20, 20, 10);
    std::vector<uint8_t> first, second;
    const Rect area{0, 0, 90, 90};
    ASSERT_EQ(Play("first.txt", lines), "");
    ASSERT_TRUE(Selection::get_mask_area(document, area, first));
    ASSERT_EQ(Play("second.txt", Incremental(0, false, 0, 0, 5) + lines), "");
    ASSERT_TRUE(Selection::get_mask_area(document, area, second));
    EXPECT_TRUE(first == second);
}

TEST_F(PathSelectionLines, PixelSelectionsTakeOutlinesIntoTheirMask) {
    ASSERT_EQ(Play("rect.txt", "rectangle_selection top 10 left 10 bottom 30 right 30\n"), "");
    ASSERT_TRUE(document->has_mask_selection || !document->has_path_selection);
    const int before = PathCount();
    ASSERT_EQ(Play("add.txt", Incremental(1, true, 50, 50, 20)), "");
    EXPECT_EQ(MaskAt(20, 20), 0);
    EXPECT_EQ(MaskAt(60, 60), 0);
    EXPECT_EQ(MaskAt(40, 40), 255);
    EXPECT_EQ(PathCount(), before) << "the outline is merged, not kept";
    // A line without an open document's selection to move still plays.
    EXPECT_EQ(Play("move.txt", "translate_selection dx 5 dy -3\n"), "");
}

TEST_F(PathSelectionLines, OfARunOfWholeSelectionLinesOnlyTheLastCounts) {
    const auto whole = [](int x) {
        return "frisket_selection create_undo top 0 left 0 bottom 100 right 100 count 1 feather    0.00\n" +
               Incremental(0, false, x, 10, 20).substr(Incremental(0, false, x, 10, 20).find('\n') + 1);
    };
    ASSERT_EQ(Play("run.txt", whole(10) + whole(60)), "");
    EXPECT_EQ(MaskAt(20, 20), 255);
    EXPECT_EQ(MaskAt(70, 20), 0);
    EXPECT_EQ(PathCount(), 1);
    // The first line was never applied: one undo step goes back before both.
    ASSERT_TRUE(Run("MenuEdit|Undo"));
    EXPECT_EQ(MaskAt(20, 20), 255);
    EXPECT_EQ(MaskAt(70, 20), 255);
    ASSERT_TRUE(Run("MenuEdit|Redo"));
    EXPECT_EQ(MaskAt(70, 20), 0);
    std::string recorded;

    // Relaxing the selected outline rounds its corners and records the result.
    for_each_frisket(&document->frisket_queue, [](frisket* f) { f->flags |= FRI_SELECTED; });
    {
        orvella_test::RecordingChannel recording;
        Zantiq::Orvella::Masks::relax_set(document);
        recorded = recording.text();
    }
    EXPECT_EQ(recorded.rfind("frisket_selection create_undo top", 0), 0u) << recorded;
    EXPECT_GT(first_frisket(&document->frisket_queue)->point_count, 4);
    EXPECT_EQ(MaskAt(60, 10), 255) << "the corner is cut";
    EXPECT_EQ(MaskAt(70, 20), 0);
}

} // namespace path_selection_lines_test
