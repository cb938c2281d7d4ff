// Select > Widen, Contract and Border in the program on screen: each opens
// the dialog "Do Widen", moves the selected path selections by the pixels
// typed (refusing a distance out of range with a warning and asking again),
// renders the mask again as one undo step, records a frisket_selection line,
// and does nothing when cancelled.
#include "commands/command_table.h"
#include "masks/frisket.h"
#include "masks/widen.h"
#include "picture/canvas.h"
#include "picture/undo.h"
#include "script/recording.h"
#include "selection/selection_state.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

#include "window_fixture.h"

#include <functional>
#include <memory>
#include <vector>

namespace Masks = Zantiq::Orvella::Masks;

namespace widen_window_test {

using namespace Zantiq::Orvella;

class WidenOnScreen : public window_test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        mSaved = Masks::widen_state();
    }
    void TearDown() override {
        Masks::widen_state() = mSaved;
        WindowTest::TearDown();
    }
    // `title`, when given, is the window title the dialog must show.
    static std::function<void(QDialog&)> Type(const QString& pixels, bool ok = true, const QString& title = {}) {
        return [pixels, ok, title](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("Do Widen"));
            if (!title.isEmpty()) EXPECT_EQ(dialog.windowTitle(), title) << "the title names the command";
            auto* field = dialog.findChild<QLineEdit*>();
            if (field == nullptr) {
                ADD_FAILURE() << "the dialog has no line to type in";
                dialog.reject();
                return;
            }
            field->setText(pixels);
            Q_EMIT field->editingFinished();
            if (ok)
                dialog.accept();
            else
                dialog.reject();
        };
    }
    // The warning's message box, closed; its text names the range.
    static std::function<void(QDialog&)> Warned() {
        return [](QDialog& box) {
            EXPECT_NE(box.objectName(), QStringLiteral("Do Widen")) << "the warning was not shown";
            box.accept();
        };
    }
    uint8_t MaskAt(int x, int y) {
        uint8_t value = 0;
        EXPECT_TRUE(Zantiq::Orvella::Selection::get_mask_row(document, y, x, 1, &value));
        return value;
    }
    // A 40 x 40 rectangle at (60, 60) as a selected path selection.
    void SelectSquare() {
        const std::string script = scratch.write("square.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                               "rectangle_selection top 60 left 60 bottom 100 right 100\n"
                                                               "transform_selection\n");
        ASSERT_EQ(shell->handle({"play", script}), "");
        ASSERT_FALSE(emptyqueue(&document->frisket_queue));
        ASSERT_EQ(MaskAt(62, 62), 0);
        ASSERT_EQ(MaskAt(56, 80), 255);
    }
    Masks::widen_settings mSaved;
};

TEST_F(WidenOnScreen, TheItemsWaitForASelectedPathSelection) {
    EXPECT_FALSE(enabled("MenuModify|Widen"));
    EXPECT_FALSE(enabled("MenuModify|Contract"));
    EXPECT_FALSE(enabled("MenuModify|Border"));
    SelectSquare();
    EXPECT_TRUE(enabled("MenuModify|Widen"));
    EXPECT_TRUE(enabled("MenuModify|Contract"));
    EXPECT_TRUE(enabled("MenuModify|Border"));
}

TEST_F(WidenOnScreen, WidenContractAndBorderChangeTheMaskInOneUndoStepEach) {
    SelectSquare();
    struct Case {
        const char* key;
        QString pixels;
        // Mask values at (56, 80) (4 pixels outside the square) and (62, 80)
        // (2 pixels inside it) afterwards.
        uint8_t outside, inside;
        QString title;
    } const cases[] = {
        {"MenuModify|Widen", QStringLiteral("5"), 0, 0, QStringLiteral("Widen Selection")},
        {"MenuModify|Contract", QStringLiteral("3"), 255, 255, QStringLiteral("Contract Selection")},
        {"MenuModify|Border", QStringLiteral("6"), 0, 255, QStringLiteral("Border Selection")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const int shown = dialogsShown;
        WhenDialogsShow({Type(c.pixels, true, c.title)});
        Menu(c.key);
        UI::SetAttendance(UI::Attendance::Automatic);
        EXPECT_EQ(dialogsShown, shown + 1);
        EXPECT_EQ(MaskAt(56, 80), c.outside);
        EXPECT_EQ(MaskAt(62, 80), c.inside);
        EXPECT_TRUE(document->has_path_selection);
        screen_check::Settle();
        EXPECT_EQ(screen_check::CanvasMismatch(document), "");
        // One undo step gives the square back.
        ASSERT_TRUE(execute_command("MenuEdit|Undo", CMDParams(0, 0, "MenuEdit|Undo", "", "MenuEdit|Undo")));
        EXPECT_EQ(MaskAt(56, 80), 255);
        EXPECT_EQ(MaskAt(62, 80), 0);
    }
}

// A plain rectangle selection, as the rectangle tool leaves it, offers the
// four items; Widen traces it into a path selection and widens that in one
// undo step, and a cancelled dialog leaves the pixel selection as it was.
TEST_F(WidenOnScreen, APixelSelectionIsOfferedAndWidened) {
    const std::string script = scratch.write("rectangle.txt", "is_orvella_3\nscript_version_number version 15\n"
                                                              "rectangle_selection top 60 left 60 bottom 100 right 100\n");
    ASSERT_EQ(shell->handle({"play", script}), "");
    ASSERT_TRUE(emptyqueue(&document->frisket_queue));
    for (const char* key : {"MenuModify|Widen", "MenuModify|Contract", "MenuModify|Border", "MenuModify|Smooth"})
        EXPECT_TRUE(enabled(key)) << key;

    const int steps = countqueue(&document->undo_queue);
    WhenDialogsShow({Type(QStringLiteral("4"), false)});
    Menu("MenuModify|Widen");
    EXPECT_TRUE(emptyqueue(&document->frisket_queue)) << "cancelled: nothing traced";
    EXPECT_EQ(countqueue(&document->undo_queue), steps);

    WhenDialogsShow({Type(QStringLiteral("5"))});
    Menu("MenuModify|Widen");
    UI::SetAttendance(UI::Attendance::Automatic);
    EXPECT_EQ(MaskAt(56, 80), 0);
    EXPECT_EQ(MaskAt(54, 80), 255);
    EXPECT_EQ(countqueue(&document->undo_queue), steps + 1);
    screen_check::Settle();
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
    ASSERT_TRUE(execute_command("MenuEdit|Undo", CMDParams(0, 0, "MenuEdit|Undo", "", "MenuEdit|Undo")));
    EXPECT_EQ(MaskAt(56, 80), 255);
    EXPECT_EQ(MaskAt(62, 80), 0);
    EXPECT_TRUE(emptyqueue(&document->frisket_queue));
}

TEST_F(WidenOnScreen, ADistanceOutOfRangeIsRefusedAndCancelChangesNothing) {
    SelectSquare();
    const int shown = dialogsShown;
    // 0 and a distance beyond the document's shorter side are refused: the
    // dialog comes again, and Cancel leaves everything as it was.
    WhenDialogsShow({Type(QStringLiteral("0")), Warned(), Type(QStringLiteral("100000")), Warned(),
                     Type(QStringLiteral("4"), false)});
    Menu("MenuModify|Widen");
    UI::SetAttendance(UI::Attendance::Automatic);
    EXPECT_EQ(dialogsShown, shown + 5);
    EXPECT_EQ(MaskAt(56, 80), 255);
    EXPECT_EQ(MaskAt(62, 80), 0);
    EXPECT_EQ(Masks::widen_state().widen_amount, mSaved.widen_amount) << "a cancelled dialog keeps the distance";
}

} // namespace widen_window_test
