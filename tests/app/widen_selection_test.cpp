// Widen, Contract and Border in the started program: the menu commands with
// the distance answered in their dialog, one undo step each, the
// frisket_selection line they record, and that line played from a script.
#include "app/shell.h"
#include "commands/command_table.h"
#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "masks/frisket.h"
#include "masks/widen.h"
#include "masks/widen_command.h"
#include "picture/canvas.h"
#include "picture/undo_names.h"
#include "platform/strings/string_conversions.h"
#include "support/session_text.h"
#include "selection/selection_state.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Masks = Zantiq::Orvella::Masks;

namespace widen_selection_test {

namespace DB = Zantiq::Orvella::DataBinding;

// The dialog answered as a person would: the distance typed, then OK (or
// Cancel once the answers run out); warnings are kept.
class AnsweringDialogs : public Masks::IWidenDialogs {
public:
    int run_do_widen() override {
        ++shown;
        if (answers.empty()) return 0;
        auto* amount = dynamic_cast<DB::TypedDataSource<float>*>(
            DB::DataSourceRegistry::instance()->find("do-widen-float", false));
        if (amount == nullptr) return 0;
        offered.push_back(amount->getValue());
        amount->setValue(answers.front(), nullptr);
        answers.erase(answers.begin());
        return 1;
    }
    void alert(const std::wstring& text) override { alerts.push_back(text); }
    std::vector<float> answers, offered;
    std::vector<std::wstring> alerts;
    int shown = 0;
};

class WidenSelection : public app_test::ShellProgramTest {
protected:
    void SetUp() override {
        ShellProgramTest::SetUp();
        mSaved = Masks::widen_state();
        ASSERT_TRUE(shell->launch({}));
        document = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(document, nullptr);
        mProgramDialogs = Masks::WidenDialogs::set(&dialogs);
    }
    void TearDown() override {
        Masks::WidenDialogs::set(mProgramDialogs);
        Masks::widen_state() = mSaved;
        ShellProgramTest::TearDown();
    }
    std::string Play(const std::string& name, const std::string& lines) {
        return shell->handle(
            {"play", scratch.write(name, "is_orvella_3\nscript_version_number version 15\n" + lines)});
    }
    // A 40 x 40 square at (60, 60) as a selected path selection.
    void SelectSquare() {
        ASSERT_EQ(Play("square.txt", "rectangle_selection top 60 left 60 bottom 100 right 100\n"
                                     "transform_selection\n"),
                  "");
        ASSERT_FALSE(emptyqueue(&document->frisket_queue));
    }
    int MaskAt(int x, int y) {
        uint8_t value = 0;
        EXPECT_TRUE(Zantiq::Orvella::Selection::get_mask_row(document, y, x, 1, &value));
        return value;
    }
    // The whole selection mask, row by row.
    std::vector<uint8_t> Mask() {
        std::vector<uint8_t> mask(size_t(document->width) * size_t(document->height));
        for (int y = 0; y < document->height; ++y)
            EXPECT_TRUE(Zantiq::Orvella::Selection::get_mask_row(document, y, 0, document->width, &mask[size_t(y) * document->width]));
        return mask;
    }
    static bool Run(const char* key) { return execute_command(key, CMDParams(0, 0, key, "", key)); }

    Picture::canvas* document = nullptr;
    AnsweringDialogs dialogs;
    Masks::IWidenDialogs* mProgramDialogs = nullptr;
    Masks::widen_settings mSaved;
};

TEST_F(WidenSelection, TheMenuCommandsChangeTheMaskAndUndoGivesItBack) {
    SelectSquare();
    struct Case {
        const char* key;
        float pixels;
        int outside, inside; // at (56, 80) and (62, 80)
    } const cases[] = {
        {"MenuModify|Widen", 5, 0, 0},
        {"MenuModify|Contract", 3, 255, 255},
        {"MenuModify|Border", 6, 0, 255},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        dialogs.answers = {c.pixels};
        ASSERT_TRUE(Run(c.key));
        EXPECT_EQ(MaskAt(56, 80), c.outside);
        EXPECT_EQ(MaskAt(62, 80), c.inside);
        ASSERT_TRUE(Run("MenuEdit|Undo"));
        EXPECT_EQ(MaskAt(56, 80), 255);
        EXPECT_EQ(MaskAt(62, 80), 0);
        EXPECT_EQ(MaskAt(80, 80), 0);
    }
    // The dialog opens with the last widen distance in every mode.
    EXPECT_EQ(dialogs.offered, (std::vector<float>{10, 5, 5}));
}

// Select > Smooth rounds the selected outlines' corners in one undo step;
// without a selected path selection it is not offered.
TEST_F(WidenSelection, SmoothRoundsTheCornersAndUndoGivesThemBack) {
    EXPECT_FALSE(is_command_enabled("MenuModify|Smooth", ""));
    SelectSquare();
    ASSERT_TRUE(is_command_enabled("MenuModify|Smooth", ""));
    ASSERT_EQ(MaskAt(61, 61), 0);
    ASSERT_TRUE(Run("MenuModify|Smooth"));
    EXPECT_GT(MaskAt(61, 61), 0) << "the corner is cut off";
    EXPECT_EQ(MaskAt(80, 80), 0);
    EXPECT_EQ(MaskAt(80, 61), 0) << "the middle of a side stays";
    ASSERT_TRUE(Run("MenuEdit|Undo"));
    EXPECT_EQ(MaskAt(61, 61), 0);
}

// The line "translate_selection" moves the pixel selection by whole pixels,
// and undo puts it back.
TEST_F(WidenSelection, TheMoveLineMovesThePixelSelection) {
    ASSERT_EQ(Play("rect.txt", "rectangle_selection top 60 left 60 bottom 100 right 100\n"), "");
    ASSERT_EQ(MaskAt(62, 80), 0);
    ASSERT_EQ(Play("move.txt", "translate_selection dx 5 dy -3\n"), "");
    EXPECT_EQ(MaskAt(62, 80), 255);
    EXPECT_EQ(MaskAt(102, 80), 0);
    EXPECT_EQ(MaskAt(80, 97), 255);
    ASSERT_TRUE(Run("MenuEdit|Undo"));
    EXPECT_EQ(MaskAt(62, 80), 0);
    EXPECT_EQ(MaskAt(102, 80), 255);
}

TEST_F(WidenSelection, DistancesOutOfRangeAreRefusedAndTheDialogAsksAgain) {
    SelectSquare();
    dialogs.answers = {0, float(document->width) + 1, 4};
    ASSERT_TRUE(Run("MenuModify|Widen"));
    EXPECT_EQ(dialogs.shown, 3);
    EXPECT_EQ(dialogs.alerts.size(), 2u);
    EXPECT_EQ(Masks::widen_state().widen_amount, 4 * 65536);
    EXPECT_EQ(MaskAt(57, 80), 0);
    EXPECT_EQ(MaskAt(55, 80), 255);

    // Cancelled: nothing changes.
    dialogs.answers.clear();
    ASSERT_TRUE(Run("MenuModify|Contract"));
    EXPECT_EQ(MaskAt(57, 80), 0);
}

// What the command records plays back on another document to the same mask.
TEST_F(WidenSelection, TheRecordedLinePlaysBackToTheSameSelection) {
    SelectSquare();
    std::string text;
    {
        orvella_test::RecordingChannel recording;
        dialogs.answers = {7};
        ASSERT_TRUE(Run("MenuModify|Widen"));
        text = recording.text();
    }
    EXPECT_NE(text.find("frisket_selection create_undo top"), std::string::npos) << text;
    std::vector<int> widened;
    for (int x = 40; x < 120; ++x) widened.push_back(MaskAt(x, 80));

    ASSERT_EQ(Play("clear.txt", "rectangle_selection top 0 left 0 bottom 10 right 10\n"), "");
    ASSERT_EQ(MaskAt(56, 80), 255);
    ASSERT_EQ(Play("recorded.txt", text), "");
    std::vector<int> played;
    for (int x = 40; x < 120; ++x) played.push_back(MaskAt(x, 80));
    // The text keeps outlines to a hundredth of a pixel: an anti-aliased
    // edge pixel may change by one coverage step (a quarter), nothing else.
    ASSERT_EQ(played.size(), widened.size());
    for (size_t i = 0; i < played.size(); ++i) EXPECT_NEAR(played[i], widened[i], 64) << "at x " << 40 + i;
    EXPECT_EQ(played[size_t(80 - 40)], 0);
    EXPECT_EQ(MaskAt(5, 5), 255) << "the played line replaces the selection";
    // The played line is one undo step.
    ASSERT_TRUE(Run("MenuEdit|Undo"));
    EXPECT_EQ(MaskAt(56, 80), 255);
}

// Every kind of selection a person makes (a rectangle, the magic wand, a
// colour range, Select All) offers Widen, Contract, Border and Smooth: the
// pixel selection becomes path selections and the command changes them, in
// one undo step that gives the selection back as it was.
TEST_F(WidenSelection, EveryKindOfSelectionCanBeWidenedContractedBorderedAndSmoothed) {
    // A dark square (60..100) on white paper, for the wand and the colour range.
    ASSERT_EQ(Play("paint.txt", "rectangle_selection top 60 left 60 bottom 100 right 100\n"
                                "edit_fill apreture_type 0 amount 1 red1 0 green1 0 blue1 0\n"
                                "remove_selection\n"),
              "");
    struct Selection {
        const char* name;
        const char* lines; // played; none: Select > All
        int inside, outside; // x at y 80: selected and not selected before
    } const selections[] = {
        {"rectangle", "rectangle_selection top 60 left 60 bottom 100 right 100\n", 62, 56},
        {"magic wand", "magic_wand_options tolerance 12 feather 0 antialias 0 sel_style 1\nmagic_wand_down h 80 v 80\n",
         62, 56},
        {"colour range", "colour_select hueR 1 hueF 0.1 satR 1 satF 1 valR 0.1 valF 0.1 redCol 0 greenCol 0 blueCol 0 "
                         "invert 0\n",
         62, 56},
        {"select all", nullptr, 1, -1},
    };
    struct Command {
        const char* key;
        const wchar_t* undoItem;
    } const commands[] = {
        {"MenuModify|Widen", L"Undo Widen Selection"},
        {"MenuModify|Contract", L"Undo Contract Selection"},
        {"MenuModify|Border", L"Undo Border Selection"},
        {"MenuModify|Smooth", L"Undo Smooth Path"},
    };
    for (const Selection& kind : selections) {
        for (const auto& [command, undoName] : commands) {
            SCOPED_TRACE(std::string(kind.name) + ", " + command);
            ASSERT_EQ(Play("none.txt", "remove_selection\n"), "");
            EXPECT_FALSE(is_command_enabled(command, "")) << "nothing selected";
            if (kind.lines != nullptr)
                ASSERT_EQ(Play("select.txt", kind.lines), "");
            else
                ASSERT_TRUE(Run("MenuSelect|All"));
            const std::vector<uint8_t> before = Mask();
            ASSERT_EQ(MaskAt(kind.inside, 80), 0) << "selected";
            if (kind.outside >= 0) ASSERT_EQ(MaskAt(kind.outside, 80), 255) << "not selected";
            ASSERT_TRUE(is_command_enabled(command, ""));
            const int steps = countqueue(&document->undo_queue);
            dialogs.answers = {4};
            ASSERT_TRUE(Run(command));
            // Widening everything leaves everything selected.
            if (kind.outside >= 0 || std::string(command) != "MenuModify|Widen")
                EXPECT_NE(Mask(), before) << "the selection changed";
            EXPECT_EQ(countqueue(&document->undo_queue), steps + 1) << "one undo step";
            std::wstring undoItem;
            ASSERT_TRUE(undo_menu_text(document, false, undoItem));
            EXPECT_EQ(undoItem, undoName) << w_to_utf8(undoItem);
            ASSERT_TRUE(Run("MenuEdit|Undo"));
            EXPECT_EQ(Mask(), before) << "undo gives the selection back";
        }
    }
}

// Resize Image takes the path selections along: their outlines scale with
// the pixels, the mask is drawn again from them, and undo gives both back.
TEST_F(WidenSelection, PathSelectionsFollowResizeImageAndItsUndo) {
    SelectSquare();
    const auto leftOf = [this] {
        int32_t left = INT32_MAX;
        for_each_frisket(&document->frisket_queue, [&](frisket* f) { left = std::min(left, f->bounds[0]); });
        return left;
    };
    // The traced outline lies within a hundredth of a pixel of the square.
    const int32_t before = leftOf();
    ASSERT_NEAR(before, 60 * 65536, 65536 / 100);
    ASSERT_EQ(Play("resize.txt", "resize_image scale 2\n"), "");
    EXPECT_NEAR(leftOf(), 2 * before, 1);
    EXPECT_EQ(MaskAt(121, 160), 0);
    EXPECT_EQ(MaskAt(118, 160), 255);
    EXPECT_EQ(MaskAt(198, 160), 0);

    ASSERT_TRUE(Run("MenuEdit|Undo"));
    EXPECT_EQ(leftOf(), before);
    EXPECT_EQ(MaskAt(61, 80), 0);
    EXPECT_EQ(MaskAt(58, 80), 255);
    ASSERT_TRUE(Run("MenuEdit|Redo"));
    EXPECT_NEAR(leftOf(), 2 * before, 1);
}

} // namespace widen_selection_test
