// Strokes after menus and dialogs closed with Escape, in the program on
// screen. Escape closes a menu or a dialog as it goes down, and the display
// server sends the key's release to the window the press went to, which is
// gone by then: the program never hears the release. A drag afterwards paints
// its whole line, not a dab at its start (the cancel check does not take the
// key for held), and Escape held over the document still stops a stroke.
#include "window_fixture.h"

#include "resources/common_routines.h"
#include "script/stroke_driver.h"

#include <QMenuBar>

#include <chrono>
#include <thread>

namespace strokes_after_escape_window_test {
namespace {

using window_test::WindowTest;

class StrokesAfterEscapeWindow : public WindowTest {
protected:
    // The cancel checks read the keys at most every 15 ms.
    static void PastTheLastRead() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
    // The menu of the menu bar with that title, opened as a click on the
    // title opens it.
    QMenu* OpenMenu(const QString& title) {
        QMenuBar* bar = window().menuBar();
        for (QAction* action : bar->actions())
            if (action->menu() != nullptr && action->text().remove(QLatin1Char('&')) == title) {
                bar->setActiveAction(action);
                screen_check::Settle();
                return action->menu();
            }
        ADD_FAILURE() << "no menu " << title.toStdString();
        return nullptr;
    }
    // Escape goes down in the window that has the keys and closes it; its
    // release goes to that closed window and never reaches the program.
    static void EscapeClosing(QWidget* window) {
        QTest::keyPress(window, Qt::Key_Escape);
        screen_check::Settle();
    }
    // The picture columns along row y from x0 to x1 (every 10 pixels) the
    // stroke left white.
    std::vector<int> WhiteAlong(int x0, int x1, int y) {
        std::vector<int> white;
        for (int x = x0; x <= x1; x += 10)
            if (DocumentPixel(x, y) == 0xFFFFFFu) white.push_back(x);
        return white;
    }
};

TEST_F(StrokesAfterEscapeWindow, ADragAfterMenusAndDialogsClosedWithEscapePaintsItsWholeLine) {
    NewDocumentInView(200, 100);
    ASSERT_EQ(PlayLines("round.txt", "variant \"Orvella Brushes\" \"Basic Round\" \"Round\"\n"
                                     "color red 0 green 0 blue 0\n"),
              "");
    // The menus a session went through (Help's items, the shapes, the
    // reference image and portfolio panels, New Movie), each closed again
    // with Escape.
    for (const QString& title : {QStringLiteral("Help"), QStringLiteral("Shapes"), QStringLiteral("Window"),
                                QStringLiteral("File")}) {
        SCOPED_TRACE(title.toStdString());
        QMenu* menu = OpenMenu(title);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(menu->isVisible());
        EscapeClosing(menu);
        EXPECT_FALSE(menu->isVisible()) << "Escape closed the menu";
    }
    // File > New Movie turned down with Escape.
    bool closed = false;
    WhenDialogShows([&](QDialog& dialog) {
        EscapeClosing(&dialog);
        closed = !dialog.isVisible();
    });
    Menu("MenuMovie|NewMovie");
    screen_check::Settle();
    ASSERT_EQ(dialogsShown, 1);
    EXPECT_TRUE(closed) << "Escape turned the New Movie window down";
    ViewAtActualPixelsInFocus();

    PastTheLastRead();
    EXPECT_FALSE(CheckEventQueueForUserCancel()) << "no cancel key held";
    DragOn(view, At(15, 50), At(185, 50), {}, 24);
    screen_check::Settle();
    EXPECT_NE(DocumentPixel(15, 50), 0xFFFFFFu) << "the stroke's first dab";
    EXPECT_EQ(WhiteAlong(25, 175, 50), std::vector<int>{}) << "the whole line painted";
    EXPECT_EQ(Mismatch(), "");

    // Escape held over the document is heard, and its release too.
    QTest::keyPress(view, Qt::Key_Escape);
    PastTheLastRead();
    EXPECT_TRUE(stroke_user_cancelled());
    QTest::keyRelease(view, Qt::Key_Escape);
    PastTheLastRead();
    EXPECT_FALSE(stroke_user_cancelled());
}

} // namespace
} // namespace strokes_after_escape_window_test
