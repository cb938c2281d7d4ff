/*
 * Turns Qt's input and paint events for one edit area into calls of the document's event
 * functions, and draws that area into an off-screen image that is copied to the widget. Mouse and
 * pen share one path: the handler builds a DocEvent with postedEvent, which also posts the sample
 * to the tablet bridge, and then pressed, dragged, released or moved passes it on. Presses and
 * drags also arm a timer that repeats the last sample when the pointer rests. Touch and trackpad
 * gestures both steer mGesture. Redraw requests gather in two throttled lists that end in repaint
 * and so in paintEvent. After detach mArea is null, so code that uses the area has to test it
 * first.
 */
#include "document_qt/edit_area_view.h"

#include <QDropEvent>
#include <QGuiApplication>
#include <QMimeData>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QTouchEvent>
#include <QPainter>
#include <QTabletEvent>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/doc_window.h"
#include "document/guides.h"
#include "document/key_entry.h"
#include "document/neutral/neutral_cairo.h"
#include "document/neutral/neutral_overlay.h"
#include "document/overlay.h"
#include "document/pointer_entry.h"
#include "document_qt/idle_work.h"
#include "document_qt/qt_edit_area.h"
#include "document_qt/tablet_bridge.h"
#include "document_qt/touch_frames.h"
#include "document/rulers.h"
#include "document/zoom.h"
#include "picture/canvas.h"
#include "platform/linux/lnx_tablet_events.h"

namespace Zantiq::Orvella::Document::QtUi {

using namespace Platform::Kvo;

// Maps by role, not by name: Ctrl gives the command bit, Alt the option bit and Meta the control
// bit. Ctrl+Shift therefore becomes kModCommand | kModShift, and Meta alone is what pressed()
// takes for a context click.
uint32_t ModifierWord(Qt::KeyboardModifiers m) {
    uint32_t word = 0;
    if (m & Qt::ControlModifier) word |= kModCommand;
    if (m & Qt::ShiftModifier) word |= kModShift;
    if (m & Qt::AltModifier) word |= kModOption;
    if (m & Qt::MetaModifier) word |= kModControl;
    return word;
}

// The wheel has its own mapping, in which Ctrl and no key trade places: Ctrl gives 0 and a bare
// wheel gives kModCommand. Meta is masked off before the comparisons, so Meta+Ctrl still gives 0.
// Only combinations without a case here, such as Ctrl+Shift, go through ModifierWord.
uint32_t WheelModifierWord(Qt::KeyboardModifiers m) {
    const Qt::KeyboardModifiers keys = m & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (keys == Qt::ControlModifier) return 0;
    if (keys == (Qt::ControlModifier | Qt::AltModifier)) return kModCommand | kModOption;
    if (keys == Qt::ShiftModifier || keys == Qt::AltModifier) return kModOption;
    if (keys == Qt::NoModifier) return kModCommand;
    return ModifierWord(m) & kModifierMask;
}

// Gives the parts of d that a leaves uncovered, as rectangles that do not overlap. Both rectangles
// are half-open: right and bottom lie one past the last pixel. Pieces may reach outside d when a
// does, so the caller has to clip to d, as paintEvent does.
std::vector<QRect> GrayAreaPieces(const Rect& d, const Rect& a) {
    std::vector<QRect> pieces;
    auto add = [&](int x, int y, int w, int h) {
        if (w > 0 && h > 0) pieces.emplace_back(x, y, w, h);
    };
    const int dw = d.right - d.left, dh = d.bottom - d.top;
    // When both span the same columns only the bands above and below can remain, and in the next
    // case, with the same rows, only the strips at the sides.
    if (a.left == d.left && a.right == d.right) {
        if (d.top < a.top) add(d.left, d.top, dw, a.top - d.top);
        if (a.bottom < d.bottom) add(d.left, a.bottom, dw, d.bottom - a.bottom);
    } else if (a.top == d.top && a.bottom == d.bottom) {
        if (d.left < a.left) add(d.left, d.top, a.left - d.left, dh);
        if (a.right < d.right) add(a.right, d.top, d.right - a.right, dh);
    } else if (a.top == 0 && a.left == 0 && a.bottom == 0 && a.right == 0) {
        // No picture on screen: nothing is filled.
    } else {
        // The side strips take the full height of d and the top and bottom bands only the width of
        // a, so no corner is filled twice. With d from 0,0 to 100,80 and a from 20,10 to 60,50 the
        // pieces are 20x80 at 0,0, 40x80 at 60,0, 40x10 at 20,0 and 40x30 at 20,50.
        if (d.left < a.left) add(d.left, d.top, a.left - d.left, dh);
        if (a.right < d.right) add(a.right, d.top, d.right - a.right, dh);
        if (d.top < a.top) add(a.left, d.top, a.right - a.left, a.top - d.top);
        if (a.bottom < d.bottom) add(a.left, a.bottom, a.right - a.left, d.bottom - a.bottom);
    }
    return pieces;
}


EditAreaView::EditAreaView(EditArea* area, QWidget* parent) : QWidget(parent), mArea(area) {
    // Moves with no button down arrive only with tracking on, and moved() needs them for the
    // tool's cursor. WA_TabletTracking below does the same for a hovering pen.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    // Qt then leaves the background unerased, so paintEvent has to cover the exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setAttribute(Qt::WA_TabletTracking);
    setAttribute(Qt::WA_AcceptTouchEvents);
    setAcceptDrops(true);
    mDelayedClock.start();
    mGestureClock.start();
    mDelayedTimer.setSingleShot(true);
    // Rounded up to whole milliseconds, so that the timer does not fire before the period is over.
    mDelayedTimer.setInterval(int(std::ceil(kDelayedPeriod * 1000)));
    QObject::connect(&mDelayedTimer, &QTimer::timeout, this, [this] { displayDelayedRects(); });
    mSynchronousTimer.setSingleShot(true);
    mSynchronousTimer.setInterval(int(std::ceil(kSynchronousPeriod * 1000)));
    QObject::connect(&mSynchronousTimer, &QTimer::timeout, this, [this] { displayDelayedSynchronousRects(); });
    mRestTimer.setSingleShot(true);
    mRestTimer.setInterval(kRestMilliseconds);
    QObject::connect(&mRestTimer, &QTimer::timeout, this, [this] { rested(); });
}

// The touch target was built with references to the area and to this view, so it goes before the
// rest of the view is taken down.
EditAreaView::~EditAreaView() {
    mTouchTarget.reset();
    EditAreaIdle::Unregister(this);
    releaseFrame();
}

// The Cairo surface only borrows the pixels of mFrame, so it is destroyed before the image that
// owns them.
void EditAreaView::releaseFrame() {
    if (mFrameSurface != nullptr) cairo_surface_destroy(mFrameSurface);
    mFrameSurface = nullptr;
    mFrame = QImage();
}

// Makes the window image match the widget's size and answers whether it can be drawn into. An
// image of the right size is kept with its contents, and a new one starts with undefined pixels.
// An empty widget or a failed allocation leaves no frame at all, never a half-made one.
bool EditAreaView::ensureFrame() {
    if (mFrameSurface != nullptr && mFrame.size() == size()) return true;
    releaseFrame();
    if (width() <= 0 || height() <= 0) return false;
    // Qt's premultiplied ARGB32 and Cairo's ARGB32 are the same native-endian words.
    mFrame = QImage(size(), QImage::Format_ARGB32_Premultiplied);
    if (mFrame.isNull()) return false;
    // The surface works directly on the image's memory with the image's own row stride. While it
    // lives mFrame must not be reassigned or resized, or Cairo would write to freed pixels.
    mFrameSurface = cairo_image_surface_create_for_data(mFrame.bits(), CAIRO_FORMAT_ARGB32, mFrame.width(),
                                                        mFrame.height(), int(mFrame.bytesPerLine()));
    // Cairo reports failure through a surface in an error state, not through a null pointer, so
    // the status is what has to be tested.
    if (cairo_surface_status(mFrameSurface) != CAIRO_STATUS_SUCCESS) {
        releaseFrame();
        return false;
    }
    return true;
}

// Cuts the view loose from its area while the widget lives on. The gesture must forget the area
// while mArea still names it. Timers and collected rectangles are dropped, so that nothing queued
// for the old area comes due later.
void EditAreaView::detach() {
    EditAreaIdle::Unregister(this);
    mGesture.forget(mArea);
    mTouchTarget.reset();
    mArea = nullptr;
    mDelayedTimer.stop();
    mSynchronousTimer.stop();
    mRestTimer.stop();
    mDelayed.clear();
    mDelayedSynchronous.clear();
}

bool EditAreaView::windowIsKey() const { return window() != nullptr && window()->isActiveWindow(); }

DocEvent EditAreaView::docEventAt(QPointF position, Qt::KeyboardModifiers modifiers, uint32_t ticks) const {
    // Without an area the event carries a null one, and callers catch that with IsValid().
    if (mArea == nullptr) return DocEvent(static_cast<Document::EditArea*>(nullptr));
    // Floor and not a plain cast, so that positions left of or above the view round outward: -0.5
    // becomes -1, where a cast would give 0 and land inside.
    DocEvent event(mArea, DocPoint{int32_t(std::floor(position.x())), int32_t(std::floor(position.y()))}, true,
                   ModifierWord(modifiers));
    // Zero ticks means the caller has no time of its own, and the event keeps the time its
    // constructor gave it.
    if (ticks != 0) event.when = ticks;
    return event;
}

// Event and tablet sample take their time from the same Qt timestamp, so that the two can be
// matched. The pen is null for a mouse, which picks the kind of sample posted. The event is
// returned undelivered: the caller passes it to pressed, dragged, released or moved.
DocEvent EditAreaView::postedEvent(uint32_t kind, QPointF position, Qt::KeyboardModifiers modifiers,
                                   uint64_t milliseconds, const QTabletEvent* pen) {
    const double seconds = double(milliseconds) / 1000.0;
    const uint32_t ticks = TicksOf(seconds);
    DocEvent event = docEventAt(position, modifiers, ticks);
    if (TabletBridge* bridge = TabletBridge::Instance(); bridge != nullptr && event.IsValid()) {
        // The sample goes to the tablet layer first, so that the tool finds it.
        Point global = event.windowPoint.toPoint();
        event.getWindow()->LocalToGlobal(global);
        if (pen != nullptr)
            bridge->postTablet(kind, *pen, global.h, global.v, seconds);
        else
            bridge->postMouse(kind, global.h, global.v, seconds);
    }
    return event;
}

void EditAreaView::pressed(const DocEvent& event, Qt::MouseButton) {
    if (!event.IsValid()) return;
    // Only the control bit alone asks for the context menu. Together with any other modifier in
    // the mask the press goes to the tool.
    if ((event.modifiers & kModifierMask) == kModControl)
        mArea->ContextClick(event);
    else
        EDI__mouse_down_event(event);
}

// An open semi-modal dialog may hold the keys, yet what it shows on the
// document follows the pointer over it, pressed or not; a press the tool
// took stays the tool's.
static void MovedUnderSemiModal(const DocEvent& event) {
    if (!DocumentTool::get().tracking) (void)SemiModalPointer::get().mouseMove(event);
}

void EditAreaView::dragged(const DocEvent& event) {
    if (!event.IsValid()) return;
    if (windowIsKey())
        EDI__null_event(event);
    else
        MovedUnderSemiModal(event);
}

// Unlike dragged and moved this does not ask whether the window is active, so a press already
// given to the tool still gets its release when activation changed in between.
void EditAreaView::released(const DocEvent& event) {
    if (event.IsValid()) EDI__mouse_up_event(event);
}

void EditAreaView::moved(const DocEvent& event) {
    if (!event.IsValid()) return;
    if (windowIsKey()) {
        // The cursor is tracked before the tool gets its idle call. A drag leaves this step out,
        // so the cursor is not chosen anew here while the button is held.
        EDI__track_cursor(event);
        EDI__null_event(event);
    } else {
        MovedUnderSemiModal(event);
    }
}

// Remembers the last press or drag sample and starts the rest timer over, so rested() runs only
// after kRestMilliseconds without a new sample.
void EditAreaView::noteDragSample(QPointF position, Qt::KeyboardModifiers modifiers, uint64_t milliseconds,
                                  const QTabletEvent* pen) {
    mRestPosition = position;
    mRestModifiers = modifiers;
    mRestMilliseconds = milliseconds;
    mRestClock.start();
    // Qt's event is gone once its handler returns, so the pen sample is cloned and mRestPen owns
    // the copy. A null mRestPen marks a mouse sample, and rested() goes by that.
    mRestPen.reset(pen != nullptr ? static_cast<QTabletEvent*>(pen->clone()) : nullptr);
    mRestTimer.start();
}

// Once per rest: a still pointer makes no events, and the tool would keep
// what it holds back for the next sample.
void EditAreaView::rested() {
    if (mArea == nullptr) return;
    // The flag has to belong to the device that made the sample: the pen's for a pen sample, else
    // the mouse's.
    if (!(mRestPen ? mPenDown : mMouseDown)) return;
    // At least a tick later than the last sample, or the tablet layer takes
    // the repeat for the same sample.
    const uint64_t at = mRestMilliseconds + uint64_t(std::max<qint64>(1000 / 60 + 1, mRestClock.elapsed()));
    // Goes straight to dragged() without noteDragSample, so the single-shot timer stays unarmed
    // until the pointer moves again.
    dragged(postedEvent(kEventMouseDragged, mRestPosition, mRestModifiers, at, mRestPen.get()));
}

void EditAreaView::mousePressEvent(QMouseEvent* e) {
    if (mArea == nullptr) return;
    EditAreaIdle::UserEvent(e->button() == Qt::RightButton ? 3 : e->button() == Qt::LeftButton ? 1 : 25);
    // The right button opens the context menu and returns before mMouseDown is set, so it never
    // starts a drag or a rest.
    if (e->button() == Qt::RightButton) {
        mArea->ContextClick(docEventAt(e->position(), e->modifiers(), 0));
        return;
    }
    if (e->button() != Qt::LeftButton) return;
    mMouseDown = true;
    pressed(postedEvent(kEventMouseDown, e->position(), e->modifiers(), e->timestamp(), nullptr), e->button());
    noteDragSample(e->position(), e->modifiers(), e->timestamp(), nullptr);
}

// Something dragged over the canvas is taken or refused by the program.
void EditAreaView::dragEnterEvent(QDragEnterEvent* e) {
    if (mArea != nullptr && e->mimeData() != nullptr && EditAreaHost::get().TakesDrop(*e->mimeData()))
        e->acceptProposedAction();
}

void EditAreaView::dragMoveEvent(QDragMoveEvent* e) {
    if (mArea != nullptr && e->mimeData() != nullptr && EditAreaHost::get().TakesDrop(*e->mimeData()))
        e->acceptProposedAction();
    else
        e->ignore();
}

void EditAreaView::dropEvent(QDropEvent* e) {
    if (mArea == nullptr || e->mimeData() == nullptr) return;
    // A drop needs only the place and the modifiers, so the event comes from docEventAt and no
    // tablet sample is posted for it.
    if (EditAreaHost::get().Drop(*e->mimeData(), docEventAt(e->position(), e->modifiers(), 0)))
        e->acceptProposedAction();
    else
        e->ignore();
}

void EditAreaView::mouseReleaseEvent(QMouseEvent* e) {
    if (mArea == nullptr) return;
    EditAreaIdle::UserEvent(e->button() == Qt::RightButton ? 4 : e->button() == Qt::LeftButton ? 2 : 26);
    if (e->button() != Qt::LeftButton) return;
    // The flag and the timer are cleared before the tool hears of the release, so that no rest
    // sample can follow it as a late drag.
    mMouseDown = false;
    mRestTimer.stop();
    released(postedEvent(kEventMouseUp, e->position(), e->modifiers(), e->timestamp(), nullptr));
}

void EditAreaView::mouseMoveEvent(QMouseEvent* e) {
    if (mArea == nullptr) return;
    if (e->buttons() & Qt::LeftButton) {
        EditAreaIdle::UserEvent(6);
        dragged(postedEvent(kEventMouseDragged, e->position(), e->modifiers(), e->timestamp(), nullptr));
        noteDragSample(e->position(), e->modifiers(), e->timestamp(), nullptr);
    } else {
        moved(postedEvent(kEventMouseMoved, e->position(), e->modifiers(), e->timestamp(), nullptr));
    }
}

void EditAreaView::leaveEvent(QEvent*) {
    // The tool's cursor is for the canvas: back in, the tool sets it anew.
    unsetCursor();
    if (mArea == nullptr) return;
    if (windowIsKey()) {
        // A leave event carries neither position nor modifiers, so both are asked of the system.
        const DocEvent event = docEventAt(mapFromGlobal(QCursor::pos()), QGuiApplication::keyboardModifiers(), 0);
        if (event.IsValid()) EDI__track_cursor(event);
    }
    // Out of the view the brush ghost goes, wherever the tool left it: the
    // pointer has left even when it stands over the view's rectangle (on a
    // panel floating above it), and whichever window has the keyboard.
    if (mArea->IsCurrent()) DocumentTool::get().EraseGhost(mArea);
}

void EditAreaView::tabletEvent(QTabletEvent* e) {
    // Accepted whatever happens next: for a tablet event left unaccepted Qt sends a mouse event as
    // well, and the same stroke would arrive twice.
    e->accept();
    if (mArea == nullptr) return;
    switch (e->type()) {
    case QEvent::TabletPress:
        if (e->button() != Qt::LeftButton) return;
        EditAreaIdle::UserEvent(1);
        mPenDown = true;
        pressed(postedEvent(kEventMouseDown, e->position(), e->modifiers(), e->timestamp(), e), Qt::LeftButton);
        noteDragSample(e->position(), e->modifiers(), e->timestamp(), e);
        break;
    case QEvent::TabletMove:
        if (mPenDown) {
            EditAreaIdle::UserEvent(6);
            dragged(postedEvent(kEventMouseDragged, e->position(), e->modifiers(), e->timestamp(), e));
            noteDragSample(e->position(), e->modifiers(), e->timestamp(), e);
        } else {
            moved(postedEvent(kEventMouseMoved, e->position(), e->modifiers(), e->timestamp(), e));
        }
        break;
    case QEvent::TabletRelease:
        // A release counts only after a press that set mPenDown, so letting go of another pen
        // button while hovering does nothing.
        if (!mPenDown) return;
        mPenDown = false;
        mRestTimer.stop();
        EditAreaIdle::UserEvent(2);
        released(postedEvent(kEventMouseUp, e->position(), e->modifiers(), e->timestamp(), e));
        break;
    default: break;
    }
}

void EditAreaView::wheelEvent(QWheelEvent* e) {
    e->accept();
    if (mArea == nullptr) return;
    const DocEvent event = docEventAt(e->position(), e->modifiers(), 0);
    // One notch (120 eighths of a degree) is one unit; with Shift some
    // systems turn the wheel into a sideways one.
    const QPoint angle = e->angleDelta();
    // Integer division drops what is short of a full notch: 240 gives 2, -120 gives -1, and 60
    // gives 0, for which nothing is called.
    const int delta = (angle.y() != 0 ? angle.y() : angle.x()) / 120;
    if (event.IsValid() && delta != 0)
        HandleMouseWheel(event.windowPoint.toPoint(), WheelModifierWord(e->modifiers()), delta);
}

namespace {

// Builds a classic event record from a Qt key event. The caller picks the kind: 3 for a key going
// down, 5 for its auto-repeat, 4 for its release.
EventRecord KeyRecord(const QKeyEvent& e, uint16_t what) {
    EventRecord r{};
    r.what = what;
    const QString text = e.text();
    uint32_t ch = text.isEmpty() ? 0u : uint32_t(text.at(0).unicode() & 0xff);
    // The arrow and paging keys carry their classic characters.
    switch (e.key()) {
    case Qt::Key_Home: ch = 0x01; break;
    case Qt::Key_End: ch = 0x04; break;
    case Qt::Key_PageUp: ch = 0x0B; break;
    case Qt::Key_PageDown: ch = 0x0C; break;
    case Qt::Key_Left: ch = 0x1C; break;
    case Qt::Key_Right: ch = 0x1D; break;
    case Qt::Key_Up: ch = 0x1E; break;
    case Qt::Key_Down: ch = 0x1F; break;
    default: break;
    }
    // The character sits in bits 0 to 7 and the low byte of the native key code in bits 8 to 15.
    // Left arrow with a native code of 0x7B would give 0x7B1C.
    r.message = ch | ((e.nativeVirtualKey() & 0xff) << 8);
    r.when = TickCount();
    r.modifiers = uint16_t(ModifierWord(e.modifiers()));
    return r;
}

} // namespace

void EditAreaView::keyPressEvent(QKeyEvent* e) {
    if (mArea == nullptr) return;
    EditAreaIdle::UserEvent(10);
    handleKeyDownEvent(KeyRecord(*e, e->isAutoRepeat() ? 5 : 3));
}

void EditAreaView::keyReleaseEvent(QKeyEvent* e) {
    // Qt sends a release before each repeat of a held key. Those are dropped, so that the key
    // counts as down until it is really let go.
    if (mArea == nullptr || e->isAutoRepeat()) return;
    handleKeyUpEvent(KeyRecord(*e, 4));
}

void EditAreaView::inputMethodEvent(QInputMethodEvent* e) {
    if (mArea == nullptr) return;
    // Only the text still being composed is kept here, and paintEvent draws it. An empty one takes
    // the box away with the same overlay redraw.
    mMarkedText = e->preeditString().toStdWString();
    mArea->invalidateOverlay(false);
    e->accept();
}

QVariant EditAreaView::inputMethodQuery(Qt::InputMethodQuery query) const {
    // The input method is given a fixed spot at the view's top left, near which it can place its
    // own window.
    if (query == Qt::ImCursorRectangle) return QRect(0, 0, 5, 5);
    return QWidget::inputMethodQuery(query);
}

bool EditAreaView::event(QEvent* e) {
    switch (e->type()) {
    case QEvent::ShortcutOverride:
        // Typing into a text takes its letters before the tools' keys do.
        if (mArea != nullptr && key_is_typing(KeyRecord(*static_cast<QKeyEvent*>(e), 3))) {
            // Accepting the override makes Qt deliver the key as an ordinary key press instead of
            // looking for a shortcut.
            e->accept();
            return true;
        }
        return QWidget::event(e);
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TouchCancel:
        return touched(e);
    case QEvent::NativeGesture:
        return nativeGesture(e);
    default:
        return QWidget::event(e);
    }
}

// The touch framework gets the event first. If it has not started or does not take the event,
// exactly two fingers steer mGesture here, and any other number ends a running gesture. The event
// is accepted on every path.
bool EditAreaView::touched(QEvent* e) {
    auto* touch = static_cast<QTouchEvent*>(e);
    // With touch started, the fingers' frames steer the view.
    if (mArea != nullptr && TouchFrameworkOnScreen().started()) {
        if (!mTouchTarget) mTouchTarget = std::make_unique<EditAreaTouchTarget>(*mArea, *this);
        if (TouchFrameworkOnScreen().deliver(*touch, *mTouchTarget)) {
            e->accept();
            return true;
        }
    }
    const auto& points = touch->points();
    const bool two = points.size() == 2 && e->type() != QEvent::TouchEnd && e->type() != QEvent::TouchCancel;
    if (!two || mArea == nullptr) {
        if (mGesture.active()) mGesture.end(gestureSeconds());
        // Accepting the begin keeps the updates of this touch coming.
        e->accept();
        return true;
    }
    const QPointF a = points[0].position(), b = points[1].position();
    const QPointF centre = (a + b) / 2.0;
    const double distance = std::hypot(b.x() - a.x(), b.y() - a.y());
    const double angle = std::atan2(b.y() - a.y(), b.x() - a.x());
    if (!mGesture.active()) {
        // Fingers on the same spot cannot start a gesture: their distance becomes the divisor for
        // the zoom factor below.
        if (distance <= 0.0 || !mGesture.begin(*mArea, centre.x(), centre.y(), gestureSeconds())) {
            e->accept();
            return true;
        }
        mTouchDistance = distance;
        mTouchAngle = angle;
    }
    // Factor and turn are measured from the start of the gesture, not from the last frame. Fingers
    // that began 100 apart and are now 150 apart give 1.5.
    mGesture.update(centre.x(), centre.y(), distance / mTouchDistance, angle - mTouchAngle);
    e->accept();
    return true;
}

// The pad reports small steps, while mGesture.update takes totals since the start. The steps are
// therefore summed in the mPad fields, which a begin resets.
bool EditAreaView::nativeGesture(QEvent* e) {
    auto* gesture = static_cast<QNativeGestureEvent*>(e);
    e->accept();
    if (mArea == nullptr) return true;
    const QPointF at = gesture->position();
    switch (gesture->gestureType()) {
    case Qt::BeginNativeGesture:
        mPadX = at.x();
        mPadY = at.y();
        mPadFactor = 1.0;
        mPadTurn = 0.0;
        mGesture.begin(*mArea, mPadX, mPadY, gestureSeconds());
        break;
    case Qt::ZoomNativeGesture:
        // Steps multiply: two zoom steps of 0.1 give 1.1 * 1.1 = 1.21.
        mPadFactor *= 1.0 + gesture->value();
        break;
    case Qt::RotateNativeGesture:
        // Degrees, counter-clockwise on the pad.
        mPadTurn -= gesture->value() * std::numbers::pi / 180.0;
        break;
    case Qt::PanNativeGesture:
        mPadX += gesture->delta().x();
        mPadY += gesture->delta().y();
        break;
    case Qt::SmartZoomNativeGesture:
        OnDoubleFingerDoubleTap(*mArea);
        return true;
    case Qt::EndNativeGesture:
        mGesture.end(gestureSeconds());
        return true;
    default:
        return true;
    }
    // If begin was refused the gesture is not active, and the sums go nowhere. The begin event
    // itself brings no change to report.
    if (mGesture.active() && gesture->gestureType() != Qt::BeginNativeGesture)
        mGesture.update(mPadX, mPadY, mPadFactor, mPadTurn);
    return true;
}

void EditAreaView::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The frame is left alone here: ensureFrame sees the new size at the next paint and replaces
    // it.
    if (mArea != nullptr) mArea->onBoundsChanged();
}

// ---- throttled redraws

void EditAreaView::delayedSetNeedsDisplayInRect(const QRect& r) {
    // Each request starts the wait over, yet a steady stream cannot hold the redraw off: once the
    // period since the last one has passed, the clock test redraws at once.
    mDelayedTimer.stop();
    if (mDelayedClock.elapsed() >= qint64(kDelayedPeriod * 1000)) {
        mDelayed.push_back(r);
        displayDelayedRects();
    } else {
        mDelayed.push_back(r);
        mDelayedTimer.start();
    }
}

void EditAreaView::displayDelayedRects() {
    QRegion region;
    for (const QRect& r : mDelayed) region += r;
    // Emptied before the repaint, which runs paintEvent right away, so that rectangles asked for
    // during painting stay for the next round.
    mDelayed.clear();
    if (!region.isEmpty()) repaint(region);
    mDelayedClock.restart();
}

void EditAreaView::delayedSynchronousSetNeedsDisplayInRect(const QRect& r) {
    mSynchronousTimer.stop();
    mDelayedSynchronous.push_back(r);
    // The clock is not started in the constructor, so the very first request finds it invalid and
    // is drawn at once.
    if (!mSynchronousClock.isValid() || mSynchronousClock.elapsed() >= qint64(kSynchronousPeriod * 1000))
        displayDelayedSynchronousRects();
    // Armed even after an immediate redraw. If nothing is added by then, the timer finds an empty
    // region and only restarts the clock.
    mSynchronousTimer.start();
}

void EditAreaView::displayDelayedSynchronousRects() {
    mSynchronousTimer.stop();
    QRegion region;
    for (const QRect& r : mDelayedSynchronous) region += r;
    mDelayedSynchronous.clear();
    if (!region.isEmpty()) repaint(region);
    mSynchronousClock.start();
}

// ---- drawing

void EditAreaView::drawGrayArea(cairo_t* cr, const Rect& dirty) {
    const QRect pic = mArea->pictureWindowRect();
    // QRect's bottom and right are the last pixels inside, hence the + 1: ten rows from 0 have
    // bottom 9 and edge 10. With no picture the all-zero Rect tells GrayAreaPieces to fill
    // nothing.
    const Rect a = pic.isEmpty() ? Rect{0, 0, 0, 0}
                                 : Rect{int16_t(pic.top()), int16_t(pic.left()), int16_t(pic.bottom() + 1),
                                        int16_t(pic.right() + 1)};
    const std::vector<QRect> pieces = GrayAreaPieces(dirty, a);
    if (pieces.empty()) return;
    const uint32_t pixel = mArea->GetCanvas()->getBackgroundColor();
    cairo_set_source_rgb(cr, ((pixel >> 16) & 0xFF) / 255.0, ((pixel >> 8) & 0xFF) / 255.0, (pixel & 0xFF) / 255.0);
    for (const QRect& r : pieces) cairo_rectangle(cr, r.x(), r.y(), r.width(), r.height());
    cairo_fill(cr);
}

void EditAreaView::paintEvent(QPaintEvent* e) {
    QPainter painter(this);
    const QRect image = mArea != nullptr ? mArea->imageAreaRect() : QRect();
    // What lies outside the image area (the corner by the scroll bars).
    for (const QRect& r : QRegion(e->rect()).subtracted(image)) painter.fillRect(r, palette().window());
    // Without an area the image rectangle is empty, so the loop above has already painted
    // everything and the method ends here.
    const QRect dirty = e->rect() & image;
    if (mArea == nullptr || dirty.isEmpty() || !ensureFrame()) return;

    // One pass of the drawing layer into the window image, clipped to the damage.
    cairo_t* cr = cairo_create(mFrameSurface);
    cairo_rectangle(cr, dirty.x(), dirty.y(), dirty.width(), dirty.height());
    cairo_clip(cr);
    drawGrayArea(cr, Rect{int16_t(dirty.top()), int16_t(dirty.left()), int16_t(dirty.bottom() + 1),
                          int16_t(dirty.right() + 1)});
    {
        // These wrappers work on cr and the frame surface, so they live in a block of their own
        // and are gone before cr is destroyed.
        Zantiq::Neutral::CNDrawingSurface_Cairo surface(mFrameSurface);
        Zantiq::Neutral::CNDrawingContext_Cairo context(&surface, cr);
        // The brush ghost is drawn with the overlay below, where it stands
        // now: nothing of an earlier one is left to erase.
        Zantiq::Neutral::CNOverlayContext overlay(context);
        // An open semi-modal dialog may keep the picture from being drawn.
        auto& cache = mArea->displayCache();
        // The picture is drawn only if preDraw allows it and the cache could be updated. The
        // overlay and postDrawPicture run either way.
        if (SemiModalPointer::get().preDraw(overlay, *mArea) && cache.UpdateCache(context)) cache.Draw(context);
        drawOverlay(*mArea, overlay);
        postDrawPicture(*mArea, overlay);
        if (!mMarkedText.empty()) {
            // The input method's text in a white box at the top left of the picture.
            const QPoint at = mArea->pictureWindowRect().topLeft();
            const Zantiq::Neutral::CNRect size = context.MeasureText(mMarkedText.c_str());
            // The box leaves room around the text: a text of 40 by 12 gets a box of 50 by 17, with
            // the text set in by 5 and 2.
            const Rect box{int16_t(at.y()), int16_t(at.x()), int16_t(at.y() + int(size.height) + 5),
                           int16_t(at.x() + int(size.width) + 10)};
            overlay.SetPen(0xFF000000u, 1);
            overlay.SetBrush(0xFFFFFFFFu);
            overlay.FillRect(box);
            overlay.DrawText(mMarkedText, at.x() + 5, at.y() + 2);
        }
        // Guides and rulers come last, so they lie over the picture, the overlay and the input
        // method's box.
        draw_guides(*mArea, overlay);
        if (mArea->rulersVisible()) draw_rulers(*mArea, overlay);
    }
    cairo_destroy(cr);
    // Finishes Cairo's pending drawing, so that the pixels Qt reads from mFrame on the next line
    // are complete.
    cairo_surface_flush(mFrameSurface);
    painter.drawImage(dirty.topLeft(), mFrame, dirty);
}

} // namespace Zantiq::Orvella::Document::QtUi
