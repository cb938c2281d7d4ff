// Canvas > Canvas Size in the program on screen: the dialog shows the
// document's size, OK with margins typed grows (or cuts) the document in one
// undo step with its pixels moved by the margins, and Cancel changes
// nothing.
#include "window_fixture.h"

#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>

#include <vector>

namespace canvas_size_window_test {
namespace {

using window_test::WindowTest;
namespace Orvella = Zantiq::Orvella;

constexpr uint32_t kRed = 0x00FF0000u;

class CanvasSizeWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        const std::string script = scratch.write(
            "new.txt", "is_orvella_3\nscript_version_number version 15\n"
                       "new width 64 height 48 resolution 72.00000 width_unit 1 height_unit 1 resolution_unit 1 "
                       "paper_color red 255 green 255 blue 255\n");
        ASSERT_EQ(shell->handle({"play", script}), "");
        document = canvas::GetCanvasMainBuffer();
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(document->width, 64);
        // A red pixel at (10, 8).
        const unsigned int red = kRed;
        ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), 8, 10, 1, &red));
    }
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0xFFFFFFu;
    }
    int Steps() { return countqueue(&document->undo_queue); }
    // Fills the dialog's four lines (top, left, bottom, right) and answers it;
    // the texts of its labels come back.
    void AnswerWith(std::vector<QString> margins, bool ok, QStringList* shown) {
        WhenDialogShows([margins, ok, shown](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("Canvas Size"));
            for (QLabel* label : dialog.findChildren<QLabel*>()) shown->append(label->text());
            const QList<QLineEdit*> fields = dialog.findChildren<QLineEdit*>();
            if (fields.size() != 4) {
                ADD_FAILURE() << "the dialog has " << fields.size() << " lines";
                dialog.reject();
                return;
            }
            for (int i = 0; i < 4; ++i) {
                EXPECT_EQ(fields[i]->text(), QStringLiteral("0")) << "every run starts from 0";
                fields[i]->setText(margins[size_t(i)]);
                Q_EMIT fields[i]->editingFinished();
            }
            if (ok)
                dialog.accept();
            else
                dialog.reject();
        });
    }
};

TEST_F(CanvasSizeWindow, OKTakesTheMarginsInOneStepAndCancelChangesNothing) {
    ASSERT_TRUE(enabled("MenuCanvas|Canvas_Size"));
    const int steps = Steps();
    QStringList shown;
    AnswerWith({"5", "10", "0", "-4"}, false, &shown);
    const int before = dialogsShown;
    Menu("MenuCanvas|Canvas_Size");
    ASSERT_EQ(dialogsShown, before + 1);
    EXPECT_TRUE(shown.contains(QStringLiteral("64 pixels"))) << shown.join('|').toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("48 pixels"))) << shown.join('|').toStdString();
    EXPECT_EQ(document->width, 64);
    EXPECT_EQ(document->height, 48);
    EXPECT_EQ(Steps(), steps) << "cancelled: no step";

    shown.clear();
    AnswerWith({"5", "10", "0", "-4"}, true, &shown);
    Menu("MenuCanvas|Canvas_Size");
    ASSERT_EQ(dialogsShown, before + 2);
    EXPECT_EQ(document->width, 64 + 10 - 4);
    EXPECT_EQ(document->height, 48 + 5);
    EXPECT_EQ(Pixel(20, 13), kRed) << "the picture moved by the left and top margins";
    EXPECT_EQ(Pixel(0, 0), 0xFFFFFFu) << "new rows take the paper colour";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the new canvas";

    Menu("MenuEdit|Undo");
    EXPECT_EQ(document->width, 64);
    EXPECT_EQ(document->height, 48);
    EXPECT_EQ(Pixel(10, 8), kRed);
}

} // namespace
} // namespace canvas_size_window_test
