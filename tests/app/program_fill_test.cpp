// Effects > Fill (through its dialog) and the four fill lines in the started
// program without a window: each fills the document in one undo step that
// Undo takes back, the opacity line leaves its opacity for the next fill, and
// a line naming a source the fill cannot fill with is refused.
#include "app/shell.h"
#include "canvasedit/fill.h"
#include "effects/effects_manager.h"
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "fill_dialog_answers.h"
#include "program_fixture.h"
#include "selection/paint_bucket.h"

#include <gtest/gtest.h>

#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Selection = Zantiq::Orvella::Selection;

namespace program_fill_test {

namespace Edit = Zantiq::Orvella::CanvasEdit;

class ProgramFill : public app_test::DocumentProgramTest {
protected:
    void TearDown() override {
        Selection::external_set_fill_with(0);
        Edit::fill_state().set_fill_opacity(1.0);
        ShellProgramTest::TearDown();
    }
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0x00FFFFFFu;
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    app_test::FillDialogAnswers fills;
};

TEST_F(ProgramFill, TheMenuAndTheLinesFillInOneStepEach) {
    const uint32_t paper = Pixel(3, 3);
    ASSERT_EQ(Play("colour.txt", "edit_fill apreture_type 0 amount 1 red1 200 green1 10 blue1 20\n"), "");
    EXPECT_EQ(Pixel(3, 3), 0x00C80A14u);
    EXPECT_EQ(Pixel(doc->width - 1, doc->height - 1), 0x00C80A14u);
    int steps = Steps();
    // The menu's dialog fills with the current colour.
    ASSERT_EQ(fills.Fill(*shell), "");
    EXPECT_EQ(Steps(), steps + 1);
    const uint32_t current = Pixel(3, 3);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Pixel(3, 3), 0x00C80A14u) << "Undo takes the menu's fill back";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Redo"}), "");
    EXPECT_EQ(Pixel(3, 3), current);

    steps = Steps();
    ASSERT_EQ(Play("lines.txt", "fill with 0\nfill_3 with 0\nopac_fill_3 with 0 opacity 0.5\n"), "");
    EXPECT_EQ(Steps(), steps + 3);
    EXPECT_DOUBLE_EQ(Edit::fill_state().fill_opacity(), 0.5);
    ASSERT_EQ(Play("back.txt", "fill_3 with 0\n"), "");
    EXPECT_DOUBLE_EQ(Edit::fill_state().fill_opacity(), 1.0);
    for (int i = 0; i < 6; ++i) ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Pixel(3, 3), paper) << "every fill was one step";

    // A source the fill cannot fill with is refused: nothing is filled.
    steps = Steps();
    EXPECT_NE(Play("refused.txt", "fill with 7\n"), "");
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Pixel(3, 3), paper);
}

// Without a clone source the dialog's clone-source entry cannot be chosen,
// and a played line filling from it says what is missing (not that memory
// ran out) and fills nothing.
TEST_F(ProgramFill, WithoutACloneSourceTheFillSaysSo) {
    Picture::clone_source = nullptr;
    const uint32_t paper = Pixel(3, 3);
    const int steps = Steps();
    Selection::external_set_fill_with(Selection::kFillWithClone);
    fills.ShowDocument();
    ASSERT_EQ(shell->handle({"command", "MenuEffects|Fill"}), "");
    auto* list = app_test::FillDialogAnswers::FillWith();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->getIsEnabledAtIndex(2)) << "no clone source to choose";
    EXPECT_TRUE(list->getIsEnabledAtIndex(3));
    app_test::PressAnswer(fills.host.last->cancel);
    (void)Play("clone.txt", "fill with 2\n");
    (void)Play("effect.txt", "edit_fill apreture_type 2 amount 1 red1 0 green1 0 blue1 0\n");
    ASSERT_EQ(alerts.texts.size(), 2u);
    for (const std::string& text : alerts.texts) {
        EXPECT_NE(text.find("no clone source to fill from"), std::string::npos) << text;
        EXPECT_EQ(text.find("memory"), std::string::npos) << text;
    }
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Pixel(3, 3), paper);
    EXPECT_EQ(Selection::get_fill_with_value(), Selection::kFillWithClone) << "the chosen source stays";

    // Said before anything changes: a current shape is not committed first.
    ASSERT_EQ(Play("shape.txt", "make_shape type 101 top 4 left 6 bottom 40 right 50 flags 0\n"), "");
    ASSERT_NE(dynamic_cast<Picture::shape*>(doc->selected_cruiser), nullptr);
    const int withShape = Steps();
    (void)Play("effect.txt", "edit_fill apreture_type 2 amount 1 red1 0 green1 0 blue1 0\n");
    EXPECT_EQ(alerts.texts.size(), 3u);
    EXPECT_NE(dynamic_cast<Picture::shape*>(doc->selected_cruiser), nullptr) << "the shape stays a shape";
    EXPECT_EQ(Steps(), withShape);
}

// The played "edit_fill" line runs the framework's Fill effect: one undo
// step that Undo takes back exactly, and the line's source stays the paint
// bucket's fill source afterwards, as after any run of the effect.
TEST_F(ProgramFill, TheFillEffectLineRunsTheEffectAndItsSourceStays) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("Fill"), nullptr) << "registered by the started program";
    const uint32_t paper = Pixel(3, 3);
    const int steps = Steps();
    ASSERT_EQ(Play("gradient.txt", "edit_fill apreture_type 1 amount 1 red1 0 green1 0 blue1 0\n"), "");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(Pixel(3, 3), paper) << "the gradient was laid on";
    EXPECT_EQ(Selection::get_fill_with_value(), Selection::kFillWithGradient) << "the effect's source stays";
    EXPECT_FALSE(manager->runOpen());
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Pixel(3, 3), paper);

    // Half the amount of a colour: each channel halfway.
    ASSERT_EQ(Play("half.txt", "edit_fill apreture_type 0 amount 0.5 red1 0 green1 0 blue1 0\n"), "");
    const uint32_t half = Pixel(3, 3);
    EXPECT_NEAR(int(half >> 16), int(paper >> 16) / 2, 1);
    EXPECT_EQ(Selection::get_fill_with_value(), Selection::kFillWithColour);
    EXPECT_TRUE(alerts.texts.empty());
}

} // namespace program_fill_test
