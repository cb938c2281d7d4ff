// The widget of one edit area, the canvas part of a document window: every
// mouse, pen, wheel and key event on the canvas enters the program here as a
// DocEvent for the current tool, and the canvas is drawn here: the grey
// surround, the picture from the edit area's display cache, then the tool
// overlays, guides and rulers. Overlay invalidations come much faster than the
// screen can show them, so they pass through two throttled redraw queues.
#pragma once

#include <QElapsedTimer>
#include <QImage>
#include <QTimer>
#include <QTabletEvent>
#include <QWidget>

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "document/doc_event.h"
#include "document/zoom.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Document::QtUi {

class EditArea;
class EditAreaTouchTarget;

// Qt's modifiers as the classic modifier word: Ctrl is the command key, Alt
// the option key, Meta the control key.
uint32_t ModifierWord(Qt::KeyboardModifiers modifiers);
// The modifier word the wheel handler reads for the desktop's wheel keys:
// Ctrl zooms, Ctrl+Alt rotates, Shift or Alt scrolls across, the plain wheel
// scrolls down.
uint32_t WheelModifierWord(Qt::KeyboardModifiers modifiers);

// The parts of the dirty rectangle d that lie outside the picture rectangle a
// (both in window coordinates), as the grey surround fills them.
std::vector<QRect> GrayAreaPieces(const Rect& d, const Rect& a);

class EditAreaView : public QWidget {
public:
    EditAreaView(EditArea* area, QWidget* parent);
    ~EditAreaView() override;

    EditArea* editArea() const { return mArea; }
    // The edit area is going away: events and drawing stop here.
    void detach();

    // A DocEvent at a point of this widget; invalid without an edit area.
    DocEvent docEventAt(QPointF position, Qt::KeyboardModifiers modifiers, uint32_t ticks) const;

    // ---- throttled redraw of overlay rectangles (view coordinates)
    static constexpr double kDelayedPeriod = 1.0 / 60.0;
    static constexpr double kSynchronousPeriod = 1.0 / 30.0;
    void delayedSetNeedsDisplayInRect(const QRect& r);
    void displayDelayedRects();
    void delayedSynchronousSetNeedsDisplayInRect(const QRect& r);
    void displayDelayedSynchronousRects();
    size_t pendingDelayedRects() const { return mDelayed.size(); }
    size_t pendingSynchronousRects() const { return mDelayedSynchronous.size(); }

    // The window image as last painted (what the screen shows of the view).
    const QImage& windowImage() const { return mFrame; }

    // While the button is down and the pointer rests this long, the tool gets
    // the resting position once more, as the window system would give a
    // still pen's samples: the stroke is drawn up to the pointer and shown.
    static constexpr int kRestMilliseconds = 16;
    bool restPending() const { return mRestTimer.isActive(); }

    // The input method's uncommitted text, drawn in a box at the text caret.
    const std::wstring& markedText() const { return mMarkedText; }

    // ---- idle work; the answers follow the idle table's conventions
    int handleIdleSelectionMarquee();
    int handleIdleCursor();
    int handleIdleWetData(int idleTicks);
    int handleIdleLongTime(int idleTicks);
    int handleIdleDiskErr(int idleTicks);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void tabletEvent(QTabletEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    bool event(QEvent* event) override;

private:
    // The global point of a widget point and its event time, posted to the
    // tablet layer before the DocEvent is made.
    DocEvent postedEvent(uint32_t kind, QPointF position, Qt::KeyboardModifiers modifiers, uint64_t milliseconds,
                         const QTabletEvent* pen);
    void pressed(const DocEvent& event, Qt::MouseButton button);
    void dragged(const DocEvent& event);
    void released(const DocEvent& event);
    void moved(const DocEvent& event);
    void drawGrayArea(cairo_t* cr, const Rect& dirty);
    // A drag sample at a point: remembered for the rest, which repeats it.
    void noteDragSample(QPointF position, Qt::KeyboardModifiers modifiers, uint64_t milliseconds,
                        const QTabletEvent* pen);
    void rested();
    // The window image the drawing layer draws each pass into, with its
    // Cairo surface over the same pixels; kept while the size stays.
    bool ensureFrame();
    void releaseFrame();
    bool windowIsKey() const;
    // Two-finger touches and touchpad gestures steer the view.
    bool touched(QEvent* event);
    bool nativeGesture(QEvent* event);
    double gestureSeconds() const { return mGestureClock.elapsed() / 1000.0; }

    EditArea* mArea;
    TwoFingerGesture mGesture;
    // The edit area as two-finger navigation drives it, made at the first touch.
    std::unique_ptr<EditAreaTouchTarget> mTouchTarget;
    QElapsedTimer mGestureClock;
    // The two fingers' distance and angle when the touch began.
    double mTouchDistance = 0.0, mTouchAngle = 0.0;
    // A touchpad gesture's centre, scale factor and turn so far.
    double mPadX = 0.0, mPadY = 0.0, mPadFactor = 1.0, mPadTurn = 0.0;
    QImage mFrame;
    cairo_surface_t* mFrameSurface = nullptr;
    std::wstring mMarkedText;
    bool mPenDown = false;
    bool mMouseDown = false; // the left button, pressed on the canvas
    std::vector<QRect> mDelayed;
    QElapsedTimer mDelayedClock;
    QTimer mDelayedTimer;
    std::vector<QRect> mDelayedSynchronous;
    QElapsedTimer mSynchronousClock; // invalid until the first synchronous pass
    QTimer mSynchronousTimer;
    // The last sample of the stroke in progress and when it came.
    QTimer mRestTimer;
    QPointF mRestPosition;
    Qt::KeyboardModifiers mRestModifiers;
    uint64_t mRestMilliseconds = 0;
    QElapsedTimer mRestClock;
    std::unique_ptr<QTabletEvent> mRestPen;
};

} // namespace Zantiq::Orvella::Document::QtUi
