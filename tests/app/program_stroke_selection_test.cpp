// Select > Stroke Selection in the started program: the current brush
// paints along the selection's outline and nowhere else, in one undo step,
// and the selection and the document's path selections stay as they were.
#include "commands/command_table.h"
#include "masks/frisket.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "selection/selection_state.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace program_stroke_selection_test {

class ProgramStrokeSelection : public app_test::DocumentProgramTest {
protected:
    // Pixels of the canvas that differ from the paper colour inside `r`
    // (picture coordinates).
    int PaintedIn(const Rect& r) {
        const auto pixels = Read(doc);
        int painted = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                if ((pixels[size_t(y) * size_t(doc->width) + size_t(x)] & 0xFFFFFFu) != (doc->paper_color & 0xFFFFFFu))
                    ++painted;
        return painted;
    }
    int PaintedAnywhere() { return PaintedIn(Rect{0, 0, doc->height, doc->width}); }
    std::string Command(const std::string& name) { return shell->handle({"command", name}); }
};

TEST_F(ProgramStrokeSelection, TheBrushPaintsAlongTheRectangleOutlineOnly) {
    ASSERT_EQ(PaintedAnywhere(), 0);
    ASSERT_EQ(Play("rectangle_selection top 40 left 60 bottom 120 right 200\n"), "");
    ASSERT_EQ(Command("MenuSelect|Stroke_Selection"), "");
    // Each side of the outline is painted; the middle and far corners not.
    EXPECT_GT(PaintedIn(Rect{36, 100, 44, 160}), 0) << "top side";
    EXPECT_GT(PaintedIn(Rect{116, 100, 124, 160}), 0) << "bottom side";
    EXPECT_GT(PaintedIn(Rect{60, 56, 100, 64}), 0) << "left side";
    EXPECT_GT(PaintedIn(Rect{60, 196, 100, 204}), 0) << "right side";
    EXPECT_EQ(PaintedIn(Rect{60, 90, 100, 170}), 0) << "the middle";
    EXPECT_EQ(PaintedIn(Rect{0, 0, 20, 20}), 0) << "far from the outline";
    EXPECT_TRUE(Zantiq::Orvella::Selection::is_selection(doc)) << "the selection stays";
    EXPECT_TRUE(doc->changes);

    ASSERT_EQ(Command("MenuEdit|Undo"), "");
    EXPECT_EQ(PaintedAnywhere(), 0) << "one undo step takes every stroke back";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A document whose selection is already a path selection keeps exactly its
// records: the strokes trace the mask on their own.
TEST_F(ProgramStrokeSelection, ThePathSelectionsOfTheDocumentStayAsTheyWere) {
    ASSERT_EQ(Play("rectangle_selection top 40 left 60 bottom 120 right 200\ntransform_selection\n"), "");
    std::vector<frisket*> before;
    for_each_frisket(&doc->frisket_queue, [&](frisket* f) { before.push_back(f); });
    ASSERT_FALSE(before.empty()) << "the selection became a path selection";
    const int32_t left = before.front()->bounds[0];

    ASSERT_EQ(Command("MenuSelect|Stroke_Selection"), "");
    EXPECT_GT(PaintedIn(Rect{36, 100, 44, 160}), 0) << "the outline is painted";
    std::vector<frisket*> after;
    for_each_frisket(&doc->frisket_queue, [&](frisket* f) { after.push_back(f); });
    EXPECT_EQ(after, before);
    EXPECT_EQ(after.front()->bounds[0], left);
    EXPECT_TRUE(Zantiq::Orvella::Selection::is_selection(doc));
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Without a selection the item is disabled: the command paints nothing and
// says nothing.
TEST_F(ProgramStrokeSelection, WithoutASelectionNothingIsPainted) {
    EXPECT_FALSE(is_command_enabled("MenuSelect|Stroke_Selection", ""));
    ASSERT_EQ(Command("MenuSelect|Stroke_Selection"), "the command MenuSelect|Stroke_Selection did not run");
    EXPECT_EQ(PaintedAnywhere(), 0);
    EXPECT_FALSE(doc->changes);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_stroke_selection_test
