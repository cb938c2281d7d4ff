// Effects > Fill in the program on screen: the item fills the document (or
// the selected rectangle) with the current colour in one undo step, and the
// canvas on screen shows what the document holds after the fill and its undo;
// its dialog shows the source it fills from, and a fill from a clone source
// that is not there says so.
#include "window_fixture.h"

#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "selection/paint_bucket.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

namespace fill_window_test {
namespace {

using window_test::WindowTest;

class FillWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(64, 48);
    }
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0xFFFFFFu;
    }
    std::string Play(const std::string& lines) {
        const std::string path = scratch.write("lines.txt", "is_orvella_3\nscript_version_number version 15\n" + lines);
        return shell->handle({"play", path});
    }
    int Steps() { return countqueue(&document->undo_queue); }
    // The text of the dialog's checked choice.
    static QString Checked(QDialog& dialog) {
        for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
            if (radio->isChecked()) return radio->text();
        return {};
    }
    static void Choose(QDialog& dialog, const QString& text) {
        for (QRadioButton* radio : dialog.findChildren<QRadioButton*>())
            if (radio->text() == text) radio->click();
    }
    std::vector<QString> checked;
    QString message;
};

TEST_F(FillWindow, TheScreenShowsTheFilledDocument) {
    // A red fill of a selected rectangle, then the menu's fill of it.
    ASSERT_EQ(Play("rectangle_selection top 4 left 8 bottom 12 right 20\n"
                   "edit_fill apreture_type 0 amount 1 red1 255 green1 0 blue1 0\n"),
              "");
    EXPECT_EQ(Pixel(10, 6), 0xFF0000u);
    EXPECT_EQ(Pixel(30, 30), 0xFFFFFFu);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the filled rectangle";
    const int steps = Steps();
    Menu("MenuEffects|Fill");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the menu's fill";
    Menu("MenuEdit|Undo");
    EXPECT_EQ(Pixel(10, 6), 0xFF0000u);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the undone fill";
}

// The Fill dialog shows the source the fill fills from; Cancel leaves the
// source as it was and fills nothing, another choice fills with it, and the
// clone source when there is none is said by name.
TEST_F(FillWindow, TheDialogShowsTheSourceAndAMissingCloneSourceIsSaid) {
    ::clone_source = nullptr;
    selection::external_set_fill_with(selection::kFillWithClone);
    const QString colour = QStringLiteral("Fill with the current colour");
    const QString clone = QStringLiteral("Fill from the clone source");
    const int steps = Steps();

    WhenDialogsShow({[this](QDialog& dialog) {
        checked.push_back(Checked(dialog));
        Choose(dialog, QStringLiteral("Fill with the current colour"));
        dialog.reject();
    }});
    Menu("MenuEffects|Fill");
    ASSERT_EQ(shownDialogs, std::vector<QString>{QStringLiteral("Fill")});
    EXPECT_EQ(checked, std::vector<QString>{clone}) << "the dialog shows the source";
    EXPECT_EQ(selection::get_fill_with_value(), selection::kFillWithClone) << "cancelled: the source stays";
    EXPECT_EQ(Steps(), steps);

    // OK with the clone source and none there: the message names it.
    WhenDialogsShow({[](QDialog& dialog) { dialog.accept(); },
                     [this](QDialog& box) {
                         for (QLabel* label : box.findChildren<QLabel*>()) message += label->text();
                         box.accept();
                     }});
    Menu("MenuEffects|Fill");
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
    ASSERT_EQ(shownDialogs.size(), 3u);
    EXPECT_TRUE(message.contains(QStringLiteral("no clone source to fill from"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("memory"))) << message.toStdString();
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Pixel(30, 30), 0xFFFFFFu);

    // The current colour chosen in the dialog fills.
    WhenDialogsShow({[this, colour](QDialog& dialog) {
        Choose(dialog, colour);
        checked.push_back(Checked(dialog));
        dialog.accept();
    }});
    Menu("MenuEffects|Fill");
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Automatic);
    EXPECT_EQ(checked.back(), colour);
    EXPECT_EQ(selection::get_fill_with_value(), selection::kFillWithColour);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(Pixel(30, 30), 0xFFFFFFu);
    EXPECT_EQ(Mismatch(), "");
}

} // namespace
} // namespace fill_window_test
