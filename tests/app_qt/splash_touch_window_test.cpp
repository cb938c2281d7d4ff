// The splash screen while the program starts, and two-finger navigation of
// the document view in the started program: its branding picture shows the
// artwork through its openings and is gone once the window is up; two
// fingers zoom and turn the view, the same fingers always give the same
// view, fingers starting at one point are harmless, and a quick two-finger
// double tap fits the view again.
#include "window_fixture.h"

#include "document/multi_touch.h"
#include "picture/canvas.h"

#include <QApplication>
#include <QImage>
#include <QPointingDevice>
#include <QTest>
#include <QTouchEvent>

#include <array>
#include <cmath>
#include <tuple>

namespace splash_touch_window_test {
namespace {

using window_test::WindowTest;

// Keeps what the splash window last showed when it goes.
class SplashWatch : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget != nullptr && widget->objectName() == QStringLiteral("branded-window")) {
            if (event->type() == QEvent::Show) ++shown;
            if (event->type() == QEvent::Hide) last = widget->grab().toImage();
        }
        return false;
    }
    int shown = 0;
    QImage last;
};

class SplashAndTouch : public WindowTest {
protected:
    static void SetUpTestSuite() {
        WindowTest::SetUpTestSuite();
        watch = new SplashWatch;
        qApp->installEventFilter(watch);
    }
    static void TearDownTestSuite() {
        qApp->removeEventFilter(watch);
        delete watch;
        watch = nullptr;
        WindowTest::TearDownTestSuite();
    }

    // One touch event of two fingers at view points, at a time in ms.
    void Touch(QEvent::Type type, std::array<QEventPoint::State, 2> states, std::array<QPointF, 2> at, ulong ms) {
        static QPointingDevice* screen = QTest::createTouchDevice();
        QList<QEventPoint> points;
        for (int i = 0; i < 2; ++i) points.append(QEventPoint(i + 1, states[i], at[i], view->mapToGlobal(at[i])));
        QTouchEvent event(type, screen, Qt::NoModifier, points);
        event.setTimestamp(ms);
        QApplication::sendEvent(view, &event);
    }
    // Two fingers down at a and b, moved over `steps` frames by their
    // offsets, then lifted.
    ulong Gesture(QPointF a, QPointF b, QPointF moveA, QPointF moveB, int steps, ulong ms) {
        Touch(QEvent::TouchBegin, {QEventPoint::Pressed, QEventPoint::Pressed}, {a, b}, ms);
        for (int i = 1; i <= steps; ++i)
            Touch(QEvent::TouchUpdate, {QEventPoint::Updated, QEventPoint::Updated},
                  {a + moveA * (double(i) / steps), b + moveB * (double(i) / steps)}, ms += 16);
        Touch(QEvent::TouchEnd, {QEventPoint::Released, QEventPoint::Released}, {a + moveA, b + moveB}, ms += 16);
        screen_check::Settle();
        return ms;
    }
    ulong DoubleTap(ulong ms) {
        const QPointF a(100, 100), b(160, 100);
        for (int tap = 0; tap < 2; ++tap) {
            Touch(QEvent::TouchBegin, {QEventPoint::Pressed, QEventPoint::Pressed}, {a, b}, ms += 10);
            Touch(QEvent::TouchEnd, {QEventPoint::Released, QEventPoint::Released}, {a, b}, ms += 60);
        }
        screen_check::Settle();
        return ms + 1000;
    }
    auto View() const {
        return std::make_tuple(document->zoom, document->rotation, document->picture_centre[0], document->picture_centre[1],
                               document->window_centre[0], document->window_centre[1], view->width(), view->height());
    }

    static inline SplashWatch* watch = nullptr;
};

TEST_F(SplashAndTouch, TheSplashShowedTheArtworkWhileTheProgramStarted) {
    EXPECT_EQ(watch->shown, 1);
    ASSERT_FALSE(watch->last.isNull());
    EXPECT_EQ(watch->last.size(), QSize(640, 400));
    // An opening of the branding picture shows a piece of artwork; the frame
    // around it is the picture's own.
    const QColor shot = watch->last.pixelColor(100, 270), frame = watch->last.pixelColor(5, 5);
    EXPECT_EQ(shot.alpha(), 255);
    EXPECT_EQ(frame.alpha(), 255);
    EXPECT_NE(shot.rgb(), frame.rgb());
    // Gone once the window is up.
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->objectName() == QStringLiteral("branded-window") && w->isVisible());
}

TEST_F(SplashAndTouch, TwoFingersZoomAndTurnTheViewTheSameWayEveryTime) {
    // The same frames on two new documents of one size give the same view
    // (the second a while after the first, which is no double tap).
    std::vector<decltype(View())> views;
    for (int run = 0; run < 2; ++run) {
        NewDocumentInView(400, 300);
        const auto before = View();
        // Spread from 60 to about 130 units apart while turning.
        (void)Gesture({150, 150}, {210, 150}, {-30, -10}, {30, 10}, 12, 1000 + 5000 * ulong(run));
        views.push_back(View());
        EXPECT_GT(std::get<0>(views.back()), std::get<0>(before) * 3 / 2);
        EXPECT_NE(std::get<1>(views.back()), std::get<1>(before));
    }
    EXPECT_EQ(views[0], views[1]);
    EXPECT_EQ(Zantiq::Orvella::Document::MultiTouch::MFTHelper::Instance().status(), 0);
    EXPECT_EQ(screen_check::CanvasMismatch(document), "");
}

TEST_F(SplashAndTouch, ADoubleTapFitsTheViewAndFingersAtOnePointAreHarmless) {
    NewDocumentInView(400, 300);
    ulong ms = DoubleTap(1000);
    const int fitted = document->zoom;
    ms = Gesture({150, 150}, {210, 150}, {-30, -10}, {30, 10}, 12, ms);
    ASSERT_NE(document->rotation, 0);
    ASSERT_NE(document->zoom, fitted);
    // A quick two-finger double tap fits the view again, upright.
    ms = DoubleTap(ms);
    EXPECT_EQ(document->zoom, fitted);
    EXPECT_EQ(document->rotation, 0);
    // Fingers that start at one point zoom once they part.
    (void)Gesture({150, 150}, {150, 150}, {-30, 0}, {30, 0}, 12, ms);
    EXPECT_GT(document->zoom, fitted);
    EXPECT_EQ(document->rotation, 0);
}

} // namespace
} // namespace splash_touch_window_test
