// The document window on Qt's offscreen platform: mouse and pen strokes sent
// through Qt's event delivery paint the document with the pen's pressure and
// the window's image shows the paint; scroll bars, the wheel, the disabled
// state, closing, the throttled overlay redraws, the grey surround and the
// idle handlers.
#include "qt_fixture.h"
#include "support/stroke_display.h"

#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTabletEvent>
#include <numbers>

#include "document/overlay.h"
#include "document/picture_link.h"
#include "document_qt/idle_work.h"
#include "support/test_support.h"
#include "document/zoom.h"
#include "picture/memory_info.h"
#include "picture/undo.h"
#include "platform/timer/idle_table.h"
#include "platform/timer/run_loop.h"
#include "script/stroke_driver.h"
#include "tools/brush_tool.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace qt_test {
namespace {

using namespace Zantiq::Orvella::Platform::Kvo;

// Base fixture for the window tests. Input goes in as Qt events sent to the view, and results are
// read from two sides: the document's pixels through PixelAt and a grab of the widget through
// Shown. Comparing the two separates a stroke that was not painted from one that was painted but
// not redrawn.
class DocumentWindow : public QtDocumentTest {
protected:
    void SetUp() override {
        QtDocumentTest::SetUp();
        // Strokes redraw the document through the window, as in the program.
        orvella_test::SetStrokeDisplay({});
        // Must stay paired with the call in TearDown, which turns the link off again before the
        // base fixture is torn down.
        InstallDocumentWindowsLink(true);
    }
    void TearDown() override {
        InstallDocumentWindowsLink(false);
        QtDocumentTest::TearDown();
    }

    // Sends a press, then steps moves, then a release. The points are interpolated from the start,
    // so rounding does not add up and the last move lands exactly on the end: from x 20 to x 90 in
    // 14 steps moves 5 pixels at a time.
    void Drag(QWidget* w, QPoint from, QPoint to, int steps) {
        QTest::mousePress(w, Qt::LeftButton, {}, from);
        for (int i = 1; i <= steps; ++i) {
            const QPoint p = from + (to - from) * i / steps;
            // A move names no button as its cause but has to carry the left button as held;
            // without that it would be a hover and not a drag.
            QMouseEvent move(QEvent::MouseMove, p, w->mapToGlobal(p), Qt::NoButton, Qt::LeftButton, {});
            QApplication::sendEvent(w, &move);
        }
        QTest::mouseRelease(w, Qt::LeftButton, {}, to);
    }

    // A pen stroke along a row at one pressure, as Qt delivers tablet events.
    void PenStroke(QWidget* w, int fromX, int toX, int y, double pressure) {
        // Static, because the events hold a pointer to the device: it outlives each of them, and
        // strokes in the same test come from one and the same pen.
        static const QPointingDevice stylus(
            "test pen", 4242, QInputDevice::DeviceType::Stylus, QPointingDevice::PointerType::Pen,
            QInputDevice::Capability::Position | QInputDevice::Capability::Pressure |
                QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt |
                QInputDevice::Capability::Rotation,
            1, 2);
        const QPointingDevice* pen = &stylus;
        auto send = [&](QEvent::Type type, int x, Qt::MouseButton button, Qt::MouseButtons buttons, double p) {
            const QPointF local(x, y);
            // After the pressure come the tilts of 10 and -5 degrees, no tangential pressure, a
            // rotation of 30 degrees and a height of 0.
            QTabletEvent e(type, pen, local, w->mapToGlobal(local), p, 10.0f, -5.0f, 0.0f, 30.0, 0.0f, {},
                           button, buttons);
            QApplication::sendEvent(w, &e);
        };
        // The moves start 4 pixels after the press and go on in steps of 4. From 20 to 90 that is
        // 24, 28 and so on to 88, and the release then falls on 90 with the button already up and
        // no pressure.
        send(QEvent::TabletPress, fromX, Qt::LeftButton, Qt::LeftButton, pressure);
        for (int x = fromX + 4; x <= toX; x += 4) send(QEvent::TabletMove, x, Qt::NoButton, Qt::LeftButton, pressure);
        send(QEvent::TabletRelease, toX, Qt::LeftButton, Qt::NoButton, 0.0);
    }

    // Point takes its vertical value first, so y goes in before x. The casts limit the input to
    // the 16-bit range.
    Point ToPicture(int x, int y) const {
        Point in{int16_t(y), int16_t(x)}, out{};
        area()->window_point_to_picture_point(&in, &out);
        return out;
    }
    // The window's own image at a window point.
    static QRgb Shown(QWidget* w, int x, int y) { return w->grab().toImage().pixel(x, y) & 0xFFFFFFu; }
};

// Draws along row 50 and probes two points in the same column: one on the stroke, and one 35
// pixels below it that has to stay blank.
TEST_F(DocumentWindow, MouseStrokePaintsTheDocumentAndTheWindowShowsIt) {
    OpenDocument(120, 100);
    const int undoBefore = UndoEntries();
    Drag(view(), QPoint(20, 50), QPoint(90, 50), 14);

    EXPECT_FALSE(Zantiq::Orvella::Tools::brush_tracking);
    // The whole drag makes a single undo entry, however many moves it had.
    EXPECT_EQ(UndoEntries(), undoBefore + 1);
    const Point mid = ToPicture(50, 50);
    const uint32_t painted = PixelAt(mid.h, mid.v);
    EXPECT_NE(painted, tools_test::kBlank);
    const Point away = ToPicture(50, 85);
    EXPECT_EQ(PixelAt(away.h, away.v), tools_test::kBlank);
    // The pixels on screen are the document's.
    EXPECT_EQ(Shown(view(), 50, 50), painted);
    EXPECT_EQ(Shown(view(), 50, 85), tools_test::kBlank);
    // The driver saw mouse samples at full pressure.
    ASSERT_FALSE(tools_test::g_driver.empty());
    // A mouse has no pressure of its own, so its samples have to arrive at 0x10000, the same value
    // a pen pressed fully gives.
    for (const auto& d : tools_test::g_driver) EXPECT_EQ(d.p.pressure, 0x10000);
}

// While the button is held, what is painted reaches the screen without
// waiting for the pointer to move again: the first dab at the press, and the
// stroke up to a resting pointer once the rest timer has run (the test waits
// for the event loop to run it, not for a time).
TEST_F(DocumentWindow, AHeldStrokeIsShownUpToTheRestingPointer) {
    OpenDocument(200, 100);
    const struct {
        bool inbetweens;
        Qt::KeyboardModifiers keys;
    } cases[] = {{true, {}}, {false, {}}, {true, Qt::ShiftModifier}};
    // Each case draws on its own row, 20, 50 and 80, so that paint from an earlier case cannot
    // satisfy the checks of a later one. All three rows lie inside the document's height of 100.
    int row = 20;
    for (const auto& c : cases) {
        Zantiq::Orvella::Tools::stroke_tracking_settings().inbetweens = c.inbetweens;
        QWidget* w = view();
        QTest::mousePress(w, Qt::LeftButton, c.keys, QPoint(20, row));
        // Both checks are needed: equality alone would also hold if neither the document nor the
        // window had been painted.
        EXPECT_EQ(Shown(w, 20, row), PixelAt(ToPicture(20, row).h, ToPicture(20, row).v)) << "the first dab";
        EXPECT_NE(Shown(w, 20, row), tools_test::kBlank) << "the first dab";
        for (int x = 32; x <= 140; x += 12) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, row), w->mapToGlobal(QPointF(x, row)), Qt::NoButton,
                             Qt::LeftButton, c.keys);
            QApplication::sendEvent(w, &move);
        }
        // The last move, at x 140, must leave the rest timer running. The 5000 milliseconds are a
        // ceiling and not a delay, since qWaitFor returns as soon as its condition holds.
        EXPECT_TRUE(view()->restPending());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !view()->restPending(); }, 5000));
        QCoreApplication::processEvents();
        EXPECT_TRUE(Zantiq::Orvella::Tools::brush_tracking) << "the button is still down";
        // One pixel short of the resting pointer at 140, so the probe falls inside the part that
        // the rest had to draw.
        const Point end = ToPicture(139, row);
        EXPECT_NE(PixelAt(end.h, end.v), tools_test::kBlank) << c.inbetweens << " row " << row;
        EXPECT_EQ(Shown(w, 139, row), PixelAt(end.h, end.v)) << c.inbetweens << " row " << row;
        // Moving on after the rest, the stroke goes on from the pointer:
        // nothing is drawn back over the part the rest drew.
        tools_test::g_driver.clear();
        for (int x = 152; x <= 188; x += 12) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, row), w->mapToGlobal(QPointF(x, row)), Qt::NoButton,
                             Qt::LeftButton, c.keys);
            QApplication::sendEvent(w, &move);
        }
        QTest::mouseRelease(w, Qt::LeftButton, c.keys, QPoint(188, row));
        EXPECT_FALSE(view()->restPending());
        // Driver positions have 16 fraction bits, so the pixel is multiplied by 65536 to compare
        // with them. The driver's list was cleared after the rest; from here on each sample may
        // not lie left of the one before it, and the first may not lie left of pixel 139.
        int32_t lastX = ToPicture(139, row).h * 65536;
        for (const auto& d : tools_test::g_driver) {
            EXPECT_GE(d.p.x, lastX) << c.inbetweens << " row " << row;
            lastX = d.p.x;
        }
        EXPECT_NE(PixelAt(ToPicture(186, row).h, ToPicture(186, row).v), tools_test::kBlank);
        row += 30;
    }
    // Back to default settings, because the loop changed the shared ones and later strokes would
    // otherwise run with its last case.
    Zantiq::Orvella::Tools::stroke_tracking_settings() = {};
}

// At half size and a quarter the window draws from reduced tiles kept
// between passes (as the program keeps them from its start): a stroke and
// its undo still show as the document has them.
TEST_F(DocumentWindow, ZoomedOutTheWindowFollowsStrokesAndUndoThroughKeptReductions) {
    const int16_t cachedBefore = Picture::sZoomFactorCached;
    Picture::sZoomFactorCached = 2;
    // Zoom has 16 fraction bits: 0x8000 is one half and 0x4000 one quarter, at which the 480 by
    // 320 picture measures 240 by 160 and 120 by 80.
    for (const int zoom : {0x8000, 0x4000}) {
        OpenDocument(480, 320);
        Zantiq::Orvella::Document::zoom_window(zoom, area(), false, nullptr, false);
        ASSERT_EQ(doc->zoom, zoom);
        QWidget* w = view();
        // This draw has to come before the stroke. With reductions already kept, the later checks
        // fail if painting or undo does not refresh them; without it they could be built fresh
        // from the painted picture and hide that.
        w->repaint(); // the reductions are made and kept
        const QRect pic = area()->pictureWindowRect();
        // The ends lie 10 pixels inside the left and right edges at half height, so the point
        // halfway between them is on the stroke at either zoom.
        const QPoint from = pic.topLeft() + QPoint(10, pic.height() / 2);
        const QPoint to = pic.topLeft() + QPoint(pic.width() - 10, pic.height() / 2);
        const QPoint middle = (from + to) / 2;
        ASSERT_EQ(Shown(w, middle.x(), middle.y()), tools_test::kBlank);
        Drag(w, from, to, 12);
        w->repaint();
        EXPECT_NE(Shown(w, middle.x(), middle.y()), tools_test::kBlank) << zoom;
        // Undo changes the document without any pointer event, so the kept reductions have to
        // follow that path too.
        Picture::undo(false);
        w->repaint();
        EXPECT_EQ(Shown(w, middle.x(), middle.y()), tools_test::kBlank) << zoom;
    }
    Picture::sZoomFactorCached = cachedBefore;
}

TEST_F(DocumentWindow, PenPressureReachesTheBrushThroughTheRingAndSpooler) {
    OpenDocument(120, 100);
    PenStroke(view(), 20, 90, 30, 0.25);
    ASSERT_FALSE(tools_test::g_driver.empty());
    // The raw level 0.25 of 4096, shaped by the spooler's response table.
    const int32_t expected = CSpooler::getInstance()->pressureAt(int(std::lround(0.25 * 65535)) >> 4);
    // 0.25 * 65535 rounds to 16384, and the shift by 4 makes it level 1024, a quarter of 4096. The
    // table should give about a quarter of 0x10000 for it, with 0x100 of room for the curve.
    EXPECT_NEAR(expected, 0x4000, 0x100);
    // Holds for each sample, so the release, which PenStroke sends with pressure 0, must not reach
    // the brush as a sample of its own.
    for (const auto& d : tools_test::g_driver) EXPECT_EQ(d.p.pressure, expected);
    const Point light = ToPicture(50, 30);
    EXPECT_NE(PixelAt(light.h, light.v), tools_test::kBlank);
    EXPECT_EQ(Shown(view(), 50, 30), PixelAt(light.h, light.v));
    // A harder stroke lays the samples with a harder pressure.
    tools_test::g_driver.clear();
    PenStroke(view(), 20, 90, 70, 1.0);
    ASSERT_FALSE(tools_test::g_driver.empty());
    for (const auto& d : tools_test::g_driver) EXPECT_EQ(d.p.pressure, 0x10000);
    // PenStroke sends presses, moves and releases but no proximity event, and the bridge still has
    // to report the pen as entered.
    EXPECT_EQ(bridge->lastProximity().proximity, kKvoProximityEnter);
    EXPECT_EQ(bridge->tablet().GetRingBuffer()->UnreadCount(), 0u) << "a release leaves nothing behind";
}

// Qt reports the Control key of a Mac keyboard as MetaModifier, which is why the clicks below
// carry that one and not ControlModifier.
TEST_F(DocumentWindow, ControlClickAndRightClickOpenTheContextMenuInsteadOfPainting) {
    OpenDocument(80, 80);
    struct CountingHost : QtUi::IEditAreaHost {
        int menus = 0;
        void ContextClick(const DocEvent&) override { ++menus; }
    } host;
    // Declared after the host it points to, so it is destroyed first and the slot does not outlive
    // the object.
    orvella_test::ScopedSlot<QtUi::EditAreaHost> registered(&host);
    const int& menus = host.menus;
    const int undoBefore = UndoEntries();
    QTest::mouseClick(view(), Qt::LeftButton, Qt::MetaModifier, QPoint(40, 40));
    QTest::mouseClick(view(), Qt::RightButton, {}, QPoint(40, 40));
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(UndoEntries(), undoBefore);
    // Control with shift is an ordinary press.
    QTest::mouseClick(view(), Qt::LeftButton, Qt::MetaModifier | Qt::ShiftModifier, QPoint(40, 40));
    EXPECT_EQ(menus, 2);
    EXPECT_EQ(UndoEntries(), undoBefore + 1);
}

// The second click is the control: the same click at the same point paints once the window is
// enabled, so the first was ignored because of the disabled state and not because of where it
// fell.
TEST_F(DocumentWindow, ADisabledWindowIgnoresClicks) {
    OpenDocument(80, 80);
    const int undoBefore = UndoEntries();
    qwin->Enable(false);
    QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(UndoEntries(), undoBefore);
    qwin->Enable(true);
    QTest::mouseClick(view(), Qt::LeftButton, {}, QPoint(40, 40));
    EXPECT_EQ(UndoEntries(), undoBefore + 1);
}

TEST_F(DocumentWindow, ScrollBarsMoveTheViewAndTheCacheFollows) {
    OpenDocument(120, 300);
    // Paint a mark, then shrink the window so that the picture is taller.
    Drag(view(), QPoint(60, 10), QPoint(60, 290), 28);
    // The scroll bars take their width from the right and the bottom, which leaves 60 by 150 for a
    // picture of 120 by 300, so there is something to scroll both ways.
    qwin->widget()->resize(60 + DocWindow::kScrollBarWidth, 150 + DocWindow::kScrollBarWidth);
    QCoreApplication::processEvents();
    ASSERT_EQ(doc->window_rect.right, 60);
    ASSERT_EQ(doc->window_rect.bottom, 150);
    // The vertical bar is expected as the second child. The cast and the isVertical check stop the
    // test here if the order of the children changes.
    auto* vertical = dynamic_cast<QtUi::ScrollBar*>(qwin->getChildren()[1]);
    ASSERT_NE(vertical, nullptr);
    ASSERT_TRUE(vertical->isVertical());
    EXPECT_EQ(vertical->widget()->geometry(), QRect(60, 0, 16, 150));
    vertical->setKnobPosition(0.0f);
    const long top0 = doc->visible_raster_rect.top;

    // The steps run in sequence, each from the knob the last one left. Part 3 adds 0.2, part 5
    // adds 0.01 and part 4 takes off 0.1. Part 1 brings 0.11 to 0 and then leaves 0 as it is, so
    // the knob does not go below its range.
    struct Step {
        int hitPart;
        float knob; // the knob after the click
    } steps[] = {{3, 0.2f}, {5, 0.21f}, {4, 0.11f}, {1, 0.0f}, {1, 0.0f}, {3, 0.2f}, {3, 0.4f}};
    for (const Step& s : steps) {
        vertical->scrollerFeedback(s.hitPart, 0);
        EXPECT_NEAR(vertical->getKnobPosition(), s.knob, 1e-5) << s.hitPart;
    }
    int range = 0, position = 0;
    ASSERT_TRUE(vertical->getNewValues(range, position));
    EXPECT_EQ(doc->visible_raster_rect.top, top0 + int(range * 0.4f)) << "the knob's share of the range";
    // A click in the page area below the knob of the widget pages down.
    QScrollBar* bar = vertical->widget();
    QTest::mouseClick(bar, Qt::LeftButton, {}, QPoint(bar->width() / 2, bar->height() - 25));
    // One page from 0.4 is 0.2 more, the same as part 3 gave above: a click on the widget and a
    // direct call have to agree.
    EXPECT_NEAR(vertical->getKnobPosition(), 0.6f, 1e-5);
    // Every shown picture pixel is still the document's pixel under it.
    const QImage shown = view()->grab().toImage();
    const QRect pic = area()->pictureWindowRect();
    ASSERT_FALSE(pic.isEmpty());
    int marked = 0;
    // Samples each third row and each second column. The count of marked pixels keeps the
    // comparison from passing on a view that shows nothing but blank paper.
    for (int y = pic.top(); y <= pic.bottom(); y += 3)
        for (int x = pic.left(); x <= pic.right(); x += 2) {
            const Point p = ToPicture(x, y);
            ASSERT_EQ(shown.pixel(x, y) & 0xFFFFFFu, PixelAt(p.h, p.v)) << x << "," << y;
            marked += PixelAt(p.h, p.v) != tools_test::kBlank;
        }
    EXPECT_GT(marked, 0) << "the mark is in view";
    // Setting the knob to where it is moves nothing.
    const long before = doc->visible_raster_rect.top;
    vertical->setKnobPosition(vertical->getKnobPosition());
    EXPECT_EQ(doc->visible_raster_rect.top, before);
}

TEST_F(DocumentWindow, TheWheelZoomsOrScrollsTheCurrentDocument) {
    OpenDocument(100, 100);
    ASSERT_EQ(doc->zoom, 0x10000);
    // Angles are in eighths of a degree, 120 to a notch. The delta is vertical whatever the
    // modifiers are, so turning it into a sideways scroll for Shift is left to the view.
    auto wheel = [&](int eighths, Qt::KeyboardModifiers modifiers) {
        QWheelEvent e(QPointF(30, 40), view()->mapToGlobal(QPointF(30, 40)), {}, QPoint(0, eighths), Qt::NoButton,
                      modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view(), &e);
    };
    wheel(240, Qt::ControlModifier); // two notches in with Ctrl: two steps of 10/9
    const int zoomed = rounded_view_scale(wheel_zoom_scale(0x10000, 2));
    EXPECT_EQ(doc->zoom, zoomed);
    // Two steps make 65536 * 100 / 81, about 80909, while one step would make about 72818. The
    // bound therefore proves that both notches counted, without relying on the helper functions
    // used for the expected value.
    EXPECT_GT(zoomed, 80000);
    wheel(60, Qt::ControlModifier); // less than a notch: nothing
    EXPECT_EQ(doc->zoom, zoomed);
    // The plain wheel scrolls down, Shift scrolls across.
    const long top = doc->visible_raster_rect.top;
    wheel(-120, {});
    EXPECT_EQ(doc->zoom, zoomed);
    EXPECT_EQ(doc->visible_raster_rect.top, top + 1);
    const long left = doc->visible_raster_rect.left;
    wheel(-120, Qt::ShiftModifier);
    EXPECT_EQ(doc->zoom, zoomed);
    EXPECT_EQ(doc->visible_raster_rect.left, left + 1);
    // Ctrl+Alt turns the view by a degree a notch.
    wheel(120, Qt::ControlModifier | Qt::AltModifier);
    // Rotation is in radians with 16 fraction bits: one degree is about 0.01745, stored as about
    // 1144.
    EXPECT_NEAR(doc->rotation / 65536.0, std::numbers::pi / 180.0, 1e-4);
}

TEST_F(DocumentWindow, TouchpadPinchesAndTwoFingerTouchesZoomTheView) {
    OpenDocument(100, 100);
    ASSERT_EQ(doc->zoom, 0x10000);
    static QPointingDevice* pad =
        QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad, QInputDevice::Capability::Position);
    // Sends one step of a touchpad gesture at a fixed point. For a zoom the value is the change
    // since the last step, so 0.25 means a factor of 1.25.
    auto padGesture = [&](Qt::NativeGestureType type, double value) {
        const QPointF at(30, 40);
        QNativeGestureEvent e(type, pad, 2, at, at, view()->mapToGlobal(at), value, QPointF());
        QApplication::sendEvent(view(), &e);
    };
    padGesture(Qt::BeginNativeGesture, 0);
    padGesture(Qt::ZoomNativeGesture, 0.25);
    padGesture(Qt::ZoomNativeGesture, 0.2); // 1.25 x 1.2
    padGesture(Qt::EndNativeGesture, 0);
    // The steps multiply and do not add: 1.25 * 1.2 is 1.5, stored as 98304, where adding 0.25 and
    // 0.2 would give 1.45.
    EXPECT_EQ(doc->zoom, int(1.5 * 65536 + 0.5));
    // Two fingers on a touch screen spread from 20 to 40 pixels apart.
    static QPointingDevice* screen = QTest::createTouchDevice();
    // Each statement makes one touch event with both fingers, because the temporary sequence sends
    // its points when it is destroyed at the semicolon.
    QTest::touchEvent(view(), screen).press(0, QPoint(40, 50)).press(1, QPoint(60, 50));
    QTest::touchEvent(view(), screen).move(0, QPoint(30, 50)).move(1, QPoint(70, 50));
    QTest::touchEvent(view(), screen).release(0, QPoint(30, 50)).release(1, QPoint(70, 50));
    // The distance doubles, and the factor of 2 applies to the 1.5 the touchpad left, which makes
    // 3.0.
    EXPECT_EQ(doc->zoom, int(3.0 * 65536 + 0.5));
}

TEST_F(DocumentWindow, GreyFillsOnlyWhatLiesOutsideThePicture) {
    // Rect is given as top, left, bottom, right, but QRect as x, y, width, height. In the first
    // case the picture covers rows 10 to 90 at full width, which leaves a strip of 10 rows above
    // and one below.
    struct Case {
        Rect dirty, picture;
        std::vector<QRect> pieces;
    } cases[] = {
        {{0, 0, 100, 100}, {10, 0, 90, 100}, {QRect(0, 0, 100, 10), QRect(0, 90, 100, 10)}},
        {{0, 0, 100, 100}, {0, 20, 100, 80}, {QRect(0, 0, 20, 100), QRect(80, 0, 20, 100)}},
        {{0, 0, 100, 100}, {0, 0, 0, 0}, {}},
        {{0, 0, 100, 100},
         {10, 20, 90, 80},
         {QRect(0, 0, 20, 100), QRect(80, 0, 20, 100), QRect(20, 0, 60, 10), QRect(20, 90, 60, 10)}},
        {{20, 30, 40, 50}, {10, 20, 90, 80}, {}}, // wholly inside the picture
    };
    // The lists compare in order: left, right, top, bottom. The side pieces take the full height
    // and the other two just the width between them, so no pixel is filled twice. An empty picture
    // gives no pieces at all.
    for (const Case& c : cases) EXPECT_EQ(QtUi::GrayAreaPieces(c.dirty, c.picture), c.pieces);
    // On screen: the surround of a small picture in a large window is grey.
    OpenDocument(40, 40);
    qwin->widget()->resize(140, 140);
    QCoreApplication::processEvents();
    const QRect pic = area()->pictureWindowRect();
    ASSERT_FALSE(pic.isEmpty());
    EXPECT_EQ(Shown(view(), pic.left() - 5, pic.center().y()), doc->getBackgroundColor() & 0xFFFFFFu);
    EXPECT_EQ(Shown(view(), pic.center().x(), pic.center().y()), tools_test::kBlank);
}

TEST_F(DocumentWindow, OverlayRedrawsAreThrottled) {
    OpenDocument(60, 60);
    QtUi::EditAreaView* v = view();
    // Makes the quiet period that lets the next request through at once, whatever was drawn while
    // the document opened.
    QTest::qWait(30);
    v->delayedSetNeedsDisplayInRect(QRect(0, 0, 5, 5));
    EXPECT_EQ(v->pendingDelayedRects(), 0u) << "the first after a quiet period shows at once";
    v->delayedSetNeedsDisplayInRect(QRect(5, 5, 5, 5));
    v->delayedSetNeedsDisplayInRect(QRect(9, 9, 5, 5));
    EXPECT_EQ(v->pendingDelayedRects(), 2u);
    // Nothing more is asked for here, so the queue has to empty itself while the event loop runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return v->pendingDelayedRects() == 0; }, 1000));
    // The first synchronous request is shown at once.
    v->delayedSynchronousSetNeedsDisplayInRect(QRect(0, 0, 5, 5));
    // The synchronous requests have a queue and a count of their own, and the second one right
    // after the first has to wait here too.
    EXPECT_EQ(v->pendingSynchronousRects(), 0u);
    v->delayedSynchronousSetNeedsDisplayInRect(QRect(0, 0, 5, 5));
    EXPECT_EQ(v->pendingSynchronousRects(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return v->pendingSynchronousRects() == 0; }, 1000));
}

TEST_F(DocumentWindow, ClosingAskedThroughTheDocumentAndRefusedInAModalMenu) {
    OpenDocument(60, 60); // a current document for the tool fixture
    // Closes a canvas of its own, so that the document of the fixture stays open and current
    // throughout.
    Picture::canvas* c = new_canvas(50, 40, 72.0, 1, 1, tools_test::kBlank, "closing", false, false);
    ASSERT_NE(c, nullptr);
    if (window_of(c) == nullptr) {
        ASSERT_TRUE(make_edit_window(c, nullptr, false));
    }
    auto* w = dynamic_cast<QtUi::DocWindow*>(window_of(c));
    ASSERT_NE(w, nullptr);
    // Guarded pointers turn null when the widget is destroyed, which lets the test ask about
    // objects that may be gone.
    QPointer<QWidget> widget = w->widget();
    QPointer<QWidget> canvasView = static_cast<QtUi::EditArea*>(w->GetEditArea())->view();
    // A handler may be active or parked at any moment, so just the sum of both counts can be
    // compared before and after.
    const size_t idleBefore = Zantiq::Orvella::Platform::ZelvIdleTable::globalIdleTable().activeCount() +
                              Zantiq::Orvella::Platform::ZelvIdleTable::globalIdleTable().parkedCount();

    {
        struct : QtUi::IDocWindowQuestions {
            bool inModalMenuState() override { return true; }
        } modal;
        // Registered for this block alone. Once it ends, the same close call is expected to
        // succeed, which shows that the modal menu was the reason for the refusal.
        orvella_test::ScopedSlot<QtUi::DocWindowQuestions> registered(&modal);
        EXPECT_FALSE(widget->close());
        EXPECT_EQ(window_of(c), w);
    }

    EXPECT_TRUE(widget->close());
    EXPECT_EQ(window_of(c), nullptr);
    // Objects given to deleteLater wait for an event loop. This delivers those deletions now, so
    // the pointers below can be checked without running one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(widget.isNull());
    EXPECT_TRUE(canvasView.isNull());
    const auto& table = Zantiq::Orvella::Platform::ZelvIdleTable::globalIdleTable();
    // Exactly five handlers must go: the selection marquee, the cursor, wet paint, disk errors and
    // the long-idle work.
    EXPECT_EQ(table.activeCount() + table.parkedCount(), idleBefore - 5) << "the idle handlers went with it";
}

TEST_F(DocumentWindow, ZoomingTogglesBetweenTheIdealSizeAndTheFrameBefore) {
    OpenDocument(60, 60);
    QWidget* w = qwin->widget();
    // The ideal size is the 60 by 60 picture at full size plus the scroll bars at the right and
    // the bottom.
    const QSize ideal(60 + DocWindow::kScrollBarWidth, 60 + DocWindow::kScrollBarWidth);
    ASSERT_EQ(w->size(), ideal);
    qwin->widget()->zoom();
    EXPECT_EQ(w->size(), ideal) << "already ideal and never zoomed: nothing happens";
    w->resize(150, 120);
    QCoreApplication::processEvents();
    const QRect before = w->geometry();
    qwin->widget()->zoom();
    EXPECT_EQ(w->size(), ideal);
    EXPECT_EQ(w->geometry().topLeft(), before.topLeft()) << "the top edge stays";
    qwin->widget()->zoom();
    // The second zoom has to bring back position and size as they were before the first, not
    // merely some larger frame.
    EXPECT_EQ(w->geometry(), before);
    // A window off every screen opens on the primary one.
    EXPECT_EQ(QtUi::DocWindow::ChooseScreen(QRect(-50000, -50000, 100, 100)),
              QGuiApplication::screens().indexOf(QGuiApplication::primaryScreen()));
}

TEST_F(DocumentWindow, FullScreenAndBack) {
    OpenDocument(60, 60);
    const QRect before = qwin->widget()->geometry();
    qwin->togglePresentationMode();
    EXPECT_TRUE(qwin->isInMacFullScreenMode());
    EXPECT_FALSE(qwin->isFullScreenMode()) << "the system's mode, not the program's own";
    qwin->togglePresentationMode();
    QCoreApplication::processEvents();
    EXPECT_FALSE(qwin->isInMacFullScreenMode());
    EXPECT_EQ(qwin->widget()->geometry(), before);
}

TEST_F(DocumentWindow, LocalAndGlobalPointsRoundTrip) {
    OpenDocument(60, 60);
    // The vertical value comes first: this is v 12 and h 34, hence QPoint(34, 12) in the
    // comparison below.
    Point p{12, 34};
    qwin->LocalToGlobal(p);
    const QPoint g = qwin->widget()->mapToGlobal(QPoint(34, 12));
    EXPECT_EQ(p.h, g.x());
    EXPECT_EQ(p.v, g.y());
    qwin->GlobalToLocal(p);
    EXPECT_EQ(p.h, 34);
    EXPECT_EQ(p.v, 12);
    void* ref = nullptr;
    Picture::canvas* found = nullptr;
    // A point far outside any window must give the result 0 and leave both outputs null.
    DocEvent outside(qwin->GetEditArea(), DocPoint{-500, -500}, true, 0);
    EXPECT_EQ(QtUi::DocWindow::FindWindowRef(outside, ref, found), 0);
    EXPECT_EQ(ref, nullptr);
    EXPECT_EQ(found, nullptr);
}

TEST_F(DocumentWindow, CancelKeysAreReadAtMostEvery15Milliseconds) {
    OpenDocument(60, 60);
    // A clock the test moves by hand, so the 15 millisecond limit is checked to the millisecond
    // without waiting.
    struct Clock : QtUi::IDocWindowQuestions {
        uint64_t now = 1000;
        uint64_t cancelClockMilliseconds() override { return now; }
    } clock;
    orvella_test::ScopedSlot<QtUi::DocWindowQuestions> registered(&clock);
    uint64_t& now = clock.now;
    // Reads the keys at time 1000 and starts the interval; the answer kept from here is no.
    const bool start = QtUi::DocWindow::CheckForUserCancel();
    EXPECT_FALSE(start);
    QTest::keyPress(view(), Qt::Key_Escape);
    // Sees the key at once, at the same clock time, so this check is not held back by the
    // interval.
    EXPECT_TRUE(QtUi::DocWindow::CheckForCancelOperation());
    now += 10;
    EXPECT_FALSE(QtUi::DocWindow::CheckForUserCancel()) << "within 15 ms: the kept answer";
    // The time is now 1015, exactly 15 after the first reading, and the limit counts as reached:
    // the keys are read again and Escape is found.
    now += 5;
    EXPECT_TRUE(QtUi::DocWindow::CheckForUserCancel());
    QTest::keyRelease(view(), Qt::Key_Escape);
    now += 15;
    EXPECT_FALSE(QtUi::DocWindow::CheckForUserCancel());
}

TEST(TabletProximity, ProximityChangesAsTheToolsReceiveThem) {
    struct Case {
        UInt16 vendor;
        UInt8 enter;
        UInt16 vendorPointer;
        UInt32 serial;
        uint8_t proximity, cursor;
        uint64_t id;
    } cases[] = {
        {0x1234, 1, 0x0802, 77, kKvoProximityEnter, kKvoCursorPenTip, 0},
        {kWacomVendorID, 1, 0x0802, 77, kKvoProximityEnter, kKvoCursorPenTip, (uint64_t(0x0802) << 32) | 77},
        {kWacomVendorID, 0, 0x0802, 77, kKvoProximityLeave, kKvoCursorUnknown, 0},
    };
    // An id is made just when the vendor matches and the pen enters: the pointer type goes in the
    // upper 32 bits and the serial number 77 in the lower. Another vendor still gets a pen tip but
    // id 0, and leaving clears both the cursor type and the id.
    for (const Case& c : cases) {
        TabletProximityRec rec{};
        rec.vendorID = c.vendor;
        rec.enterProximity = c.enter;
        rec.vendorPointerType = c.vendorPointer;
        rec.pointerSerialNumber = c.serial;
        rec.pointerType = kTabletPointerPen;
        const TKvoTabletEventData d = QtUi::ProximityEventData(rec);
        EXPECT_EQ(d.proximity, c.proximity);
        EXPECT_EQ(d.cursorType, c.cursor);
        EXPECT_EQ(d.cursorId, c.id);
    }
}

TEST(TabletSamples, QtValuesBecomeFullRangeTabletValues) {
    const TabletPointRec r = QtUi::TabletPointFrom(0.5, 60.0, -30.0, -90.0, -1.0, 3.0, true);
    // 0.5 of 65535 is 32767.5, rounded up. In the same way a tilt of 60 degrees is the full 32767
    // and -30 is half of it, rounded away from zero to -16384.
    EXPECT_EQ(r.pressure, 32768);
    EXPECT_EQ(r.tiltX, 32767);
    EXPECT_EQ(r.tiltY, -16384);
    // A negative angle is first brought into the full circle, so -90 becomes 270, and is then
    // stored in 64ths of a degree.
    EXPECT_EQ(r.rotation, 270 * 64);
    EXPECT_EQ(r.tangentialPressure, -32767);
    EXPECT_EQ(r.buttons, 1);
    EXPECT_EQ(QtUi::TicksOf(1.0), 60u);
    EXPECT_EQ(QtUi::TicksOf(0.0), 0u);
}

// ---- idle work

class IdleHost : public QtUi::IEditAreaIdleHost {
public:
    // The answers come from the fields below, which a test sets beforehand, and the calls that
    // would animate or alert are counted or recorded instead.
    bool hasSelection(Picture::canvas*) override { return selection; }
    void marqueeCheckAnim(Picture::canvas*) override { ++marquee; }
    void removeCropRect(Picture::canvas*) override { ++cropRemoved; }
    void textLoop(Picture::canvas*) override { ++caret; }
    int wetTimeout() override { return wet; }
    bool handleWetData() override { return redraws; }
    int animationStep() override { return step; }
    bool resumeMemory() override { return freed; }
    bool tempFileOverflow() override { return overflow; }
    // Clearing really resets the flag, as it does for disk errors. Without that, a handler would
    // find the same fault at each turn and the tests could not check that it is reported once.
    void clearTempFileOverflow() override { overflow = false; }
    bool diskError() override { return disk; }
    void clearDiskError() override { disk = false; }
    void stopAlert(int n) override { alerts.push_back(n); }
    bool selection = false, redraws = false, freed = false, overflow = false, disk = false;
    int wet = 0, step = 0, marquee = 0, cropRemoved = 0, caret = 0;
    std::vector<int> alerts;
};

class EditAreaIdleWork : public DocumentWindow {
protected:
    void SetUp() override {
        DocumentWindow::SetUp();
        // Set after the base fixture is ready and taken away before it is torn down, so the
        // handlers do not reach the host outside the test. As a member, the host lives longer than
        // both.
        QtUi::EditAreaIdleHost::set(&idle);
    }
    void TearDown() override {
        QtUi::EditAreaIdleHost::set(nullptr);
        DocumentWindow::TearDown();
    }
    IdleHost idle;
};

TEST_F(EditAreaIdleWork, RegularHandlersAnimateOnlyWhatThereIs) {
    OpenDocument(60, 60);
    // The brush is current: nothing to animate, the crop rectangle goes.
    EXPECT_EQ(view()->handleIdleSelectionMarquee(), -1);
    EXPECT_EQ(idle.cropRemoved, 1);
    EXPECT_EQ(view()->handleIdleCursor(), -1);
    idle.selection = true;
    // The handlers answer with the ticks to wait until their next turn, and -1 parks them. A
    // selection alone changes the answer from -1 to 1.
    EXPECT_EQ(view()->handleIdleSelectionMarquee(), 1);
    EXPECT_EQ(idle.marquee, 1);
    g_bSkipAnimatingSelection = true;
    EXPECT_EQ(view()->handleIdleSelectionMarquee(), -1);
    // The flag is global, so it has to be put back for the tests that follow.
    g_bSkipAnimatingSelection = false;
    EXPECT_EQ(idle.caret, 0);
}

TEST_F(EditAreaIdleWork, WetPaintWaitsThenStepsAtTheBrushesPace) {
    OpenDocument(60, 60);
    struct Case {
        int timeout, idleTicks, step;
        bool redraws;
        int answer;
    } cases[] = {
        {30, 10, 1, true, 20},       // wait the rest of the timeout
        {30, 30, 1, true, 0x8000},   // animating: again at the next tick
        {30, 45, 0, true, 0},        // not animating: at once
        {0, 0, 0, false, -1},        // nothing redrawn: parked
    };
    // With a timeout of 30, 10 idle ticks leave 20 to wait. At 30 and 45 the wait is over and the
    // animation step decides: 1 gives 0x8000 and 0 gives 0. If nothing is redrawn the answer is
    // -1.
    for (const Case& c : cases) {
        idle.wet = c.timeout;
        idle.step = c.step;
        idle.redraws = c.redraws;
        EXPECT_EQ(view()->handleIdleWetData(c.idleTicks), c.answer) << c.timeout << " " << c.idleTicks;
    }
}

TEST_F(EditAreaIdleWork, DiskErrorsAndSwapOverflowAreReportedOnce) {
    OpenDocument(60, 60);
    idle.disk = true;
    EXPECT_EQ(view()->handleIdleDiskErr(2), 15);
    // The first call cleared the error, so this one finds none and adds no second alert. Both ask
    // for another look after 15 ticks, a quarter of a second.
    EXPECT_EQ(view()->handleIdleDiskErr(17), 15);
    EXPECT_EQ(idle.alerts, std::vector<int>{75});
    EXPECT_EQ(view()->handleIdleLongTime(150), -1) << "nothing freed: parked until the next event";
    idle.freed = true;
    idle.overflow = true;
    EXPECT_EQ(view()->handleIdleLongTime(150), -1);
    // The overflow was cleared when alert 74 was recorded, so a later turn stays silent although
    // memory is still reported as freed.
    EXPECT_EQ(view()->handleIdleLongTime(300), -1);
    EXPECT_EQ(idle.alerts, (std::vector<int>{75, 74}));
}

TEST_F(EditAreaIdleWork, DiskErrorsAreWatchedUntilTheLongIdleWorkIsPast) {
    OpenDocument(60, 60);
    // The limit is exact: 164 ticks still ask for another look and 165 park the handler. That is
    // 150, the idle time used for the long-idle work in these tests, plus one interval of 15.
    const struct {
        int idleTicks, answer;
    } cases[] = {{2, 15}, {150, 15}, {164, 15}, {165, -1}, {600, -1}};
    for (const auto& c : cases) EXPECT_EQ(view()->handleIdleDiskErr(c.idleTicks), c.answer) << c.idleTicks;
    // An error found late is still reported before the handler parks.
    idle.disk = true;
    EXPECT_EQ(view()->handleIdleDiskErr(170), -1);
    EXPECT_EQ(idle.alerts, std::vector<int>{75});
}

// The handlers of a window with nothing to animate, on a table of their own
// whose ticks follow a virtual clock: once the long-idle work is done the
// table asks for no more ticks, so the idle program sleeps.
TEST_F(EditAreaIdleWork, AnIdleWindowStopsAskingForTicks) {
    OpenDocument(60, 60);
    using Zantiq::Orvella::Platform::RunLoop;
    using Zantiq::Orvella::Platform::ZelvIdleTable;
    RunLoop loop(RunLoop::Clock::Virtual);
    // The loop is a local object, so the previous one is put back at the end, after the inner
    // block has destroyed the table that reads this loop's time.
    RunLoop* previous = RunLoop::setCurrent(&loop);
    {
        // Turns the virtual time into ticks of a sixtieth of a second. Ten seconds are 600 of
        // them, well past the 165 at which the disk error handler parks.
        ZelvIdleTable table([&] { return uint32_t(loop.now() / std::chrono::nanoseconds(1'000'000'000 / 60)); });
        QtUi::EditAreaIdle::Register(view(), table);
        // Starts the idle time from here, so the delays of the handlers are counted from this
        // moment.
        table.eventReceived();
        // Ten seconds: the delayed handlers all had their turn.
        loop.advanceBy(std::chrono::seconds(10));
        EXPECT_EQ(table.pendingIdleMessage(), -1);
        EXPECT_EQ(table.activeCount(), 0u);
        EXPECT_EQ(loop.advanceBy(std::chrono::seconds(10)), 0u) << "no ticks while nothing happens";
        // A click wakes them all; the long-idle work runs again after its delay.
        idle.freed = true;
        idle.overflow = true;
        table.eventReceived(1);
        loop.advanceBy(std::chrono::seconds(10));
        // Alert 74 shows that the long-idle handler, parked before, was woken by the event and ran
        // after its delay; the single entry shows that it reported once.
        EXPECT_EQ(idle.alerts, std::vector<int>{74});
        EXPECT_EQ(table.pendingIdleMessage(), -1);
        // The view lives longer than this table, so it is taken out before the table goes.
        table.unregisterObject(view());
    }
    RunLoop::setCurrent(previous);
}

TEST_F(EditAreaIdleWork, TheIdleTableRunsTheHandlersOfAnOpenWindow) {
    auto& table = Zantiq::Orvella::Platform::ZelvIdleTable::globalIdleTable();
    OpenDocument(60, 60);
    idle.selection = true;
    idle.disk = true;
    // Wakes the handlers and restarts the idle time, so that both the marquee and the disk error
    // get their turn.
    table.eventReceived();
    // Run idle ticks until the handlers had their time (the table reads the real clock).
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            // Each poll runs a tick by hand, so the test does not depend on the run loop to drive
            // the global table. It ends as soon as both handlers have acted, or fails after two
            // seconds.
            table.tickIdle();
            return idle.marquee > 0 && !idle.alerts.empty();
        },
        2000));
    EXPECT_EQ(idle.alerts.front(), 75);
}

} // namespace
} // namespace qt_test
