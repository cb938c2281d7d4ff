// Effects > Focus > Smart Blur in the program on screen, both forms: the
// modal dialog (the menu item) and the semi-modal one (the item with Option
// held) show the amount slider, the preview box and Reset; a slider move shows
// on the document at once and the screen follows; Cancel puts the document
// back exactly with no step; OK is one step that undo takes back exactly.
#include "window_fixture.h"

#include "platform/timer/run_loop.h"

#include "effects/semi_modal_dialog.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"

#include <QCheckBox>
#include <QDialog>
#include <QSlider>

#include <chrono>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace smart_blur_window_test {
namespace {

using window_test::WindowTest;

class SmartBlurWindow : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        if (HasFatalFailure()) return;
        NewDocumentInView(64, 48);
        if (HasFatalFailure()) return;
        std::vector<unsigned int> row(64);
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) row[size_t(x)] = ((x / 4 + y / 3) % 3) ? 0x00E03010u : 0x002040C0u;
            ASSERT_TRUE(tile_store::put_row(document->pixel_db.get(), y, 0, 64, row.data()));
        }
        original = Pixels();
        // The pixels were written behind the program's back: the panel's
        // thumbnails are brought up to them first.
        panel->refreshThumbnails();
        ASSERT_EQ(Mismatch(), "");
    }
    std::vector<uint32_t> Pixels() {
        std::vector<uint32_t> out(size_t(64) * 48);
        for (int y = 0; y < 48; ++y)
            EXPECT_TRUE(tile_store::get_row(document->pixel_db.get(), y, 0, 64, out.data() + size_t(y) * 64));
        return out;
    }
    int Steps() { return countqueue(&document->undo_queue); }
    // Moves the dialog's slider as a drag of it does, with the preview on;
    // the preview runs once the program's loop turns.
    void Move(QDialog& dialog, int value) {
        const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
        ASSERT_EQ(sliders.size(), 1);
        sliders[0]->setValue(value);
        screen_check::Settle();
        TurnLoop();
    }
    static void TurnLoop() {
        using namespace std::chrono_literals;
        Zantiq::Orvella::Platform::RunLoop::current().advanceBy(1ms);
        screen_check::Settle();
    }
    std::vector<uint32_t> original;
};

TEST_F(SmartBlurWindow, ModalPreviewCancelAndOk) {
    ASSERT_TRUE(enabled("MenuFocus|Smart_Blur"));
    const int steps = Steps();
    std::vector<uint32_t> previewed;
    std::string mismatch;
    const auto answer = [&](bool ok) {
        WhenDialogShows([&, ok](QDialog& dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("FX Smart Blur Dialog"));
            EXPECT_EQ(dialog.findChildren<QCheckBox*>().size(), 1) << "the preview box";
            Move(dialog, 40);
            previewed = Pixels();
            mismatch = Mismatch();
            if (ok)
                dialog.accept();
            else
                dialog.reject();
        });
    };
    answer(false);
    Menu("MenuFocus|Smart_Blur");
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_NE(previewed, original) << "the slider's move shows on the document";
    EXPECT_EQ(mismatch, "") << "the screen shows the preview";
    EXPECT_EQ(Pixels(), original) << "Cancel: the document as before";
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Mismatch(), "");

    answer(true);
    Menu("MenuFocus|Smart_Blur");
    ASSERT_EQ(dialogsShown, 2);
    EXPECT_EQ(Pixels(), previewed) << "OK keeps the preview";
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(Pixels(), original);
    EXPECT_EQ(Mismatch(), "");
}

// A drag faster than the effect runs: the moves that come before the loop
// turns share one run, with the last value, which the screen shows.
TEST_F(SmartBlurWindow, MovesBeforeThePreviewRunsShareOneRunWithTheLastValue) {
    std::vector<uint32_t> direct, dragged, beforeTurn;
    WhenDialogShows([&](QDialog& dialog) {
        Move(dialog, 60);
        direct = Pixels();
        Move(dialog, 0);
        const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
        ASSERT_EQ(sliders.size(), 1);
        for (int value = 5; value <= 60; value += 5) sliders[0]->setValue(value);
        screen_check::Settle();
        beforeTurn = Pixels();
        TurnLoop();
        dragged = Pixels();
        EXPECT_EQ(Mismatch(), "") << "the screen shows the preview";
        dialog.reject();
    });
    Menu("MenuFocus|Smart_Blur");
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_NE(direct, original);
    EXPECT_EQ(beforeTurn, original) << "no run while the moves keep coming";
    EXPECT_EQ(dragged, direct) << "one run, with the last value";

    // OK before the loop turned applies the last value.
    WhenDialogShows([&](QDialog& dialog) {
        Move(dialog, 0);
        const QList<QSlider*> sliders = dialog.findChildren<QSlider*>();
        ASSERT_EQ(sliders.size(), 1);
        sliders[0]->setValue(60);
        dialog.accept();
    });
    Menu("MenuFocus|Smart_Blur");
    ASSERT_EQ(dialogsShown, 2);
    EXPECT_EQ(Pixels(), direct);
    EXPECT_EQ(Mismatch(), "");
}

TEST_F(SmartBlurWindow, SemiModalWithOptionHeldPreviewCancelAndOk) {
    const int steps = Steps();
    const auto open = [&]() -> QDialog* {
        Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
        QTest::keyPress(&window(), Qt::Key_Alt, Qt::AltModifier);
        Menu("MenuFocus|Smart_Blur");
        QTest::keyRelease(&window(), Qt::Key_Alt, Qt::NoModifier);
        EXPECT_NE(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr) << "open beside the document";
        for (QDialog* dialog : window().findChildren<QDialog*>())
            if (dialog->isVisible() && dialog->objectName() == QStringLiteral("FX Smart Blur Dialog")) return dialog;
        ADD_FAILURE() << "no Smart Blur window";
        return nullptr;
    };
    const auto closed = [] {
        for (int turn = 0; turn < 10000 && Zantiq::Orvella::Effects::SemiModalDialog::current() != nullptr; ++turn)
            QCoreApplication::processEvents();
        EXPECT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    };
    const auto button = [](QDialog& dialog, const QString& text) -> QPushButton* {
        for (QPushButton* b : dialog.findChildren<QPushButton*>())
            if (b->text() == text) return b;
        return nullptr;
    };

    QDialog* dialog = open();
    ASSERT_NE(dialog, nullptr);
    Move(*dialog, 50);
    const std::vector<uint32_t> previewed = Pixels();
    EXPECT_NE(previewed, original);
    EXPECT_EQ(Mismatch(), "") << "the screen shows the preview";
    QPushButton* reset = button(*dialog, QStringLiteral("Reset"));
    ASSERT_NE(reset, nullptr);
    QTest::mouseClick(reset, Qt::LeftButton);
    screen_check::Settle();
    EXPECT_EQ(Pixels(), original) << "Reset: amount 0 gives every pixel back";
    Move(*dialog, 50);
    EXPECT_EQ(Pixels(), previewed);
    QPushButton* cancel = button(*dialog, QStringLiteral("Cancel"));
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    closed();
    screen_check::Settle();
    EXPECT_EQ(Pixels(), original);
    EXPECT_EQ(Steps(), steps);
    EXPECT_EQ(Mismatch(), "");

    dialog = open();
    ASSERT_NE(dialog, nullptr);
    Move(*dialog, 50);
    QPushButton* ok = button(*dialog, QStringLiteral("OK"));
    ASSERT_NE(ok, nullptr);
    QTest::mouseClick(ok, Qt::LeftButton);
    closed();
    screen_check::Settle();
    EXPECT_EQ(Pixels(), previewed);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Mismatch(), "");
    Menu("MenuEdit|Undo");
    EXPECT_EQ(Pixels(), original);
    EXPECT_EQ(Mismatch(), "");
}

// While the semi-modal dialog works on the document, nothing closes the
// document or takes steps back under it: the items are disabled, and their
// keys, the window's close box and the request socket are refused; once
// the dialog has gone they work again.
TEST_F(SmartBlurWindow, TheDocumentNeitherClosesNorUndoesUnderTheSemiModalDialog) {
    // A step to undo, and a document to close.
    Menu("MenuSelect|All");
    const int steps = Steps();
    ASSERT_GT(steps, 0);
    Zantiq::Orvella::UI::SetAttendance(Zantiq::Orvella::UI::Attendance::Attended);
    window().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
    QTest::keyPress(&window(), Qt::Key_Alt, Qt::AltModifier);
    Menu("MenuFocus|Smart_Blur");
    QTest::keyRelease(&window(), Qt::Key_Alt, Qt::NoModifier);
    ASSERT_NE(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    QDialog* dialog = nullptr;
    for (QDialog* d : window().findChildren<QDialog*>())
        if (d->isVisible() && d->objectName() == QStringLiteral("FX Smart Blur Dialog")) dialog = d;
    ASSERT_NE(dialog, nullptr);
    Move(*dialog, 50);
    const std::vector<uint32_t> previewed = Pixels();

    for (const char* item : {"MenuEdit|Undo", "MenuEdit|Redo", "MenuFile|Close", "MenuFile|Revert", "MenuFile|Quit"})
        EXPECT_FALSE(enabled(item)) << item;
    window().activateWindow();
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(view, Qt::Key_W, Qt::ControlModifier);
    screen_check::Settle();
    EXPECT_EQ(shell->handleRemote({"close", ""}).empty(), false) << "the socket's close is refused with a reason";
    window().close();
    screen_check::Settle();
    EXPECT_EQ(terminations, 0);
    EXPECT_EQ(Picture::canvas::GetCanvasMainBuffer(), document) << "the document is still open";
    EXPECT_EQ(Steps(), steps) << "no step was taken back";
    EXPECT_EQ(Pixels(), previewed) << "the preview stands";
    EXPECT_TRUE(dialog->isVisible());

    QPushButton* cancel = nullptr;
    for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Cancel")) cancel = b;
    ASSERT_NE(cancel, nullptr);
    QTest::mouseClick(cancel, Qt::LeftButton);
    for (int turn = 0; turn < 10000 && Zantiq::Orvella::Effects::SemiModalDialog::current() != nullptr; ++turn)
        QCoreApplication::processEvents();
    ASSERT_EQ(Zantiq::Orvella::Effects::SemiModalDialog::current(), nullptr);
    EXPECT_EQ(Pixels(), original);
    EXPECT_TRUE(enabled("MenuEdit|Undo")) << "after the dialog";
    EXPECT_TRUE(enabled("MenuFile|Close"));
}

} // namespace
} // namespace smart_blur_window_test
