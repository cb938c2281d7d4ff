// In the window on an X server, with the mouse the server moves: the divider
// below the Brush Selector follows a drag down though the palettes below it
// show whole, the one below giving its room and scrolling its controls, the
// window and the canvas staying where they are; the heights the drag left
// hold, and a drag back gives the palette below its whole height again.
#include "app_qt/window_fixture.h"

#include "x11_environment.h"

#include <QDockWidget>
#include <QMdiArea>
#include <QProcess>
#include <QProcessEnvironment>
#include <QScrollArea>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <string>

namespace {

class PaletteDividerWindow : public window_test::WindowTest {
protected:
    void SetUp() override {
        if (!x11_test::ServerRunning()) GTEST_SKIP() << "no Xvfb to start";
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) GTEST_SKIP() << "no xdotool";
        WindowTest::SetUp();
    }
    // The palettes docked at the right with their heights, for the messages.
    std::string Heights() {
        std::string text;
        for (QDockWidget* dock : window().findChildren<QDockWidget*>())
            if (!dock->isHidden() && !dock->visibleRegion().isEmpty() &&
                window().dockWidgetArea(dock) == Qt::RightDockWidgetArea)
                text += dock->objectName().toStdString() + " " + std::to_string(dock->height()) + "; ";
        return text;
    }
    // The palette shown right below `above` in its column, or null.
    QDockWidget* Below(QDockWidget* above) {
        QDockWidget* nearest = nullptr;
        for (QDockWidget* dock : window().findChildren<QDockWidget*>()) {
            if (dock == above || dock->isHidden() || dock->isFloating() || dock->visibleRegion().isEmpty() ||
                window().dockWidgetArea(dock) != window().dockWidgetArea(above) ||
                dock->geometry().top() <= above->geometry().bottom() ||
                dock->geometry().left() >= above->geometry().right() ||
                dock->geometry().right() <= above->geometry().left())
                continue;
            if (nearest == nullptr || dock->geometry().top() < nearest->geometry().top()) nearest = dock;
        }
        return nearest;
    }
    // Presses the left button at a point of the window (its coordinates),
    // moves down by `by` pixels in steps and lets go, all through the X
    // server as a mouse does; the window's events are handled meanwhile.
    void DragOnServer(QPoint at, int by) {
        const QPoint from = window().mapToGlobal(at);
        QStringList words = {QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                             QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("mousedown"),
                             QStringLiteral("1"), QStringLiteral("sleep"), QStringLiteral("0.1")};
        const int steps = 6;
        for (int i = 1; i <= steps; ++i)
            words << QStringLiteral("mousemove") << QString::number(from.x()) << QString::number(from.y() + by * i / steps)
                  << QStringLiteral("sleep") << QStringLiteral("0.1");
        words << QStringLiteral("mouseup") << QStringLiteral("1");
        QProcess mouse;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DISPLAY"), QString::fromStdString(x11_test::DisplayName()));
        mouse.setProcessEnvironment(environment);
        mouse.start(QStringLiteral("xdotool"), words);
        ASSERT_TRUE(mouse.waitForStarted(5000));
        for (int turn = 0; turn < 1000 && mouse.state() != QProcess::NotRunning; ++turn) QTest::qWait(10);
        ASSERT_EQ(mouse.state(), QProcess::NotRunning) << "xdotool did not end";
        ASSERT_EQ(mouse.exitCode(), 0) << mouse.readAllStandardError().toStdString();
        QTest::qWait(50);
        screen_check::Settle();
    }
    // The point of the divider between two palettes of a column, in the
    // window's coordinates.
    QPoint DividerBetween(QDockWidget* above, QDockWidget* below) {
        return {above->geometry().center().x(), (above->geometry().bottom() + below->geometry().top() + 1) / 2};
    }
};

TEST_F(PaletteDividerWindow, TheDividerBelowTheBrushSelectorFollowsADragDown) {
    QDockWidget* brushes = window().palette("Brushes");
    ASSERT_NE(brushes, nullptr);
    ASSERT_TRUE(brushes->isVisible());
    window().activateWindow();
    window().raise();
    screen_check::Settle();
    QDockWidget* below = Below(brushes);
    ASSERT_NE(below, nullptr) << Heights();
    auto* scroller = qobject_cast<QScrollArea*>(below->widget());
    ASSERT_NE(scroller, nullptr);
    ASSERT_NE(scroller->widget(), nullptr);
    // The palette below shows whole to begin with: it cannot give room
    // without scrolling.
    ASSERT_GE(scroller->height(), scroller->widget()->minimumSizeHint().height()) << Heights();

    const QSize windowSize = window().size();
    const QRect canvas = window().documentArea()->geometry();
    const int brushesBefore = brushes->height(), belowBefore = below->height();
    const int drag = std::min(80, belowBefore - 50);
    ASSERT_GT(drag, 20) << Heights();

    DragOnServer(DividerBetween(brushes, below), drag);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(brushes->height(), brushesBefore + drag - 8) << "the Brush Selector did not grow: " << Heights();
    EXPECT_LE(below->height(), belowBefore - drag + 8) << Heights();
    EXPECT_LT(scroller->viewport()->height(), scroller->widget()->height())
        << "the palette below scrolls its controls: " << Heights();
    EXPECT_EQ(window().size(), windowSize) << "the window keeps its size";
    EXPECT_EQ(window().documentArea()->geometry(), canvas) << "the canvas stays where it was";

    // The heights hold through the window's next layout.
    const int grown = brushes->height();
    window().updateGeometry();
    QTest::qWait(50);
    screen_check::Settle();
    EXPECT_EQ(brushes->height(), grown) << Heights();

    // Dragged back up, the palette below shows whole again.
    DragOnServer(DividerBetween(brushes, below), -drag);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_GE(below->height(), belowBefore - 8) << Heights();
    EXPECT_GE(scroller->height(), scroller->widget()->minimumSizeHint().height()) << Heights();
    EXPECT_EQ(window().size(), windowSize);
    EXPECT_EQ(window().documentArea()->geometry(), canvas);
}

} // namespace
