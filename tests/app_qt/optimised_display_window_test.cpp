// The optimised display in the program on screen: a turn of the mouse wheel
// over the canvas zooms with the fast display, and a quarter of a second
// later the display is drawn at full quality again.
#include "window_fixture.h"

#include "document/zoom.h"

#include <QWheelEvent>

#include <chrono>

namespace optimised_display_window_test {
namespace {

namespace Orvella = Zantiq::Orvella;
using window_test::WindowTest;
using namespace std::chrono_literals;

class OptimisedDisplayWindow : public WindowTest {};

TEST_F(OptimisedDisplayWindow, AWheelZoomDrawsFastThenAtFullQualityOnceItStops) {
    NewDocumentInView(300, 200);
    Orvella::Platform::RunLoop& loop = Orvella::Platform::RunLoop::current();
    // Zooming to actual pixels drew fast too, a moment ago.
    loop.advanceBy(300ms);
    ASSERT_FALSE(Orvella::Document::EditArea::sFastDisplay);
    const QPointF at(view->width() / 2.0, view->height() / 2.0);
    QWheelEvent wheel(at, view->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(view, &wheel);
    EXPECT_TRUE(Orvella::Document::EditArea::sFastDisplay) << "the wheel draws with the fast display";
    loop.advanceBy(100ms);
    EXPECT_TRUE(Orvella::Document::EditArea::sFastDisplay) << "still turning: a tenth of a second on";
    loop.advanceBy(200ms);
    EXPECT_FALSE(Orvella::Document::EditArea::sFastDisplay) << "a quarter of a second after the wheel stopped";
}

} // namespace
} // namespace optimised_display_window_test
