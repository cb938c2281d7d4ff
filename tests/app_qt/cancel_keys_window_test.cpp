// The cancel keys in the program on screen: while Escape (or Ctrl with
// period) is held, long work and played strokes hear that the user asked to
// stop, and once it is let go they go on; an Escape that closed a menu or a
// dialog, whose release the program never hears, is not held afterwards; a
// double click is the desktop's interval.
#include "window_fixture.h"

#include "resources/app_utilities.h"
#include "resources/common_routines.h"
#include "script/stroke_driver.h"

#include <QMenu>

#include <chrono>
#include <functional>
#include <thread>

namespace cancel_keys_window_test {
namespace {

using window_test::WindowTest;

class CancelKeysWindow : public WindowTest {
protected:
    // The cancel checks read the keys at most every 15 ms.
    static void PastTheLastRead() { std::this_thread::sleep_for(std::chrono::milliseconds(20)); }
};

TEST_F(CancelKeysWindow, HeldCancelKeysStopLongWorkAndPlayedStrokes) {
    struct Keys {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Qt::Key held;
    };
    const Keys cases[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier, Qt::Key_unknown},
                          {"Ctrl+.", Qt::Key_Period, Qt::ControlModifier, Qt::Key_Control}};
    for (const Keys& c : cases) {
        SCOPED_TRACE(c.name);
        PastTheLastRead();
        EXPECT_FALSE(CheckEventQueueForUserCancel());
        if (c.held != Qt::Key_unknown) QTest::keyPress(view, c.held, c.modifiers);
        QTest::keyPress(view, c.key, c.modifiers);
        PastTheLastRead();
        EXPECT_TRUE(CheckEventQueueForUserCancel());
        EXPECT_TRUE(stroke_user_cancelled());
        QTest::keyRelease(view, c.key, c.modifiers);
        if (c.held != Qt::Key_unknown) QTest::keyRelease(view, c.held, Qt::NoModifier);
        PastTheLastRead();
        EXPECT_FALSE(CheckEventQueueForUserCancel());
        EXPECT_FALSE(stroke_user_cancelled());
    }
}

// Escape pressed to close a menu or a dialog: the window goes at the press,
// and the window system hands the release to the window that is gone, so the
// program never hears it. The key is not held for that: long work goes on,
// and a stroke dragged afterwards paints its whole length, not its first dab.
TEST_F(CancelKeysWindow, AnEscapeThatClosedAMenuOrADialogIsNotHeldAfterwards) {
    NewDocumentInView(200, 100);
    QMenu menu(&window());
    menu.addAction(QStringLiteral("Item"));
    QDialog dialog(&window());
    const struct {
        const char* what;
        QWidget* closed;
        std::function<void()> open;
    } cases[] = {
        {"a menu", &menu, [&] { menu.popup(window().mapToGlobal(QPoint(40, 40))); }},
        {"a dialog", &dialog, [&] { dialog.show(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.open();
        screen_check::Settle();
        ASSERT_TRUE(c.closed->isVisible());
        QTest::keyPress(c.closed, Qt::Key_Escape);
        screen_check::Settle();
        ASSERT_FALSE(c.closed->isVisible());
        PastTheLastRead();
        EXPECT_FALSE(CheckEventQueueForUserCancel());
        EXPECT_FALSE(stroke_user_cancelled());
    }
    const std::vector<uint32_t> before = DocumentPixels();
    DragOn(view, At(20, 50), At(180, 50), {}, 16);
    EXPECT_NE(DocumentPixel(170, 50), before[size_t(50) * 200 + 170] & 0x00FFFFFFu) << "the stroke's far end";
}

TEST_F(CancelKeysWindow, ADoubleClickIsTheDesktopsInterval) {
    EXPECT_EQ(UtlGetDblTime(), UInt32(std::max(1, QApplication::doubleClickInterval() * 60 / 1000)));
}

} // namespace
} // namespace cancel_keys_window_test
