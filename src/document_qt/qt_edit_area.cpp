/*
 * Puts the document's edit area and scroll bars on screen as Qt widgets. The widgets are made in
 * create(), not in the constructors, and only inside a Qt document window; without one the
 * pointers stay null, which the other methods test for. Picture damage is noted in the display
 * cache, which recomposites it, and in a pending region that forceDrawIfNeeded paints at once.
 * Scroll bar actions become a knob value from 0 to 1, whose change is turned into a viewport move,
 * and updateBarPosition brings the knob back in line with the view.
 */
#include "document_qt/qt_edit_area.h"

#include <QScrollBar>
#include <QSignalBlocker>

#include <algorithm>

#include "document/enhanced_ghost.h"
#include "document/ghost_choice.h"
#include "document_qt/edit_area_view.h"
#include "document_qt/idle_work.h"
#include "document_qt/qt_doc_window.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Document::QtUi {

namespace {

// Converts edges to origin and size, with right and bottom exclusive: left 10 and right 30 give a
// width of 20.
QRect FromMac(const Rect& r) { return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top); }

// Null for a null window as well as for one of another kind, and create() then makes no widget.
QWidget* ContentOf(Document::DocWindow* w) {
    auto* qw = dynamic_cast<QtUi::DocWindow*>(w);
    return qw ? qw->contentWidget() : nullptr;
}

} // namespace

// ---- edit area

EditArea::EditArea(const Platform::Rect& f, Picture::canvas& c, Document::DocWindow* w) : Document::EditArea(f, c, w) {
    mDisplayCache.SetEditArea(this);
}

EditArea::~EditArea() {
    if (mView != nullptr) {
        // Deletion is deferred, so the view outlives this object for a while; it is detached
        // first, while both still exist.
        mView->detach();
        mView->hide();
        // The widget may be inside one of its own handlers (a close key).
        mView->deleteLater();
        mView = nullptr;
    }
}

// Owners are compared by address. The area keeps ownership of the ghost, so a returned pointer is
// good only until a call that makes a new one. The old ghost is hidden before it is replaced.
CBrushGhost* EditArea::ghost(Brush::IActiveBrushOwner& shown) {
    const bool enhanced = enhanced_ghost_preferred();
    if (!mGhost || enhanced != mGhostEnhanced || mGhost->shownOwner() != &shown) {
        if (mGhost) mGhost->hide();
        mGhost = make_brush_ghost(this, &shown);
        mGhostEnhanced = enhanced;
    }
    return mGhost.get();
}

void EditArea::create() {
    Document::EditArea::create();
    QWidget* content = ContentOf(GetDocWindow());
    if (content == nullptr) return;
    mView = new EditAreaView(this, content);
    mView->setGeometry(content->rect());
    mView->show();
    mView->setFocus();
    EditAreaIdle::Register(mView);
    // The baseline from which onBoundsChanged measures the next size change.
    mLastBounds = Platform::Rect{0, 0, mView->width(), mView->height()};
}

QRect EditArea::imageAreaRect() const { return FromMac(GetCanvas()->window_rect); }

QRect EditArea::pictureWindowRect() const { return FromMac(GetCanvas()->edit_rect); }

void EditArea::invalidate() const {
    const Platform::Rect f = getFrame();
    // The frame's size is in unscaled units: 400 by 300 at display scale 2 marks 800 by 600.
    invalidateWindowRect(QRect(f.x, f.y, f.width * displayScale(), f.height * displayScale()));
}

void EditArea::invalidate(const Platform::Rect& r) const { invalidateWindowRect(QRect(r.x, r.y, r.width, r.height)); }

void EditArea::invalidateWindow() { invalidate(); }

// Marks the damage in three places: the cache recomposites it, mPending lets forceDrawIfNeeded
// show it at once, and update() has Qt paint it later if nobody forces it.
void EditArea::invalidateWindowRect(const QRect& r) const {
    if (r.isEmpty()) return;
    mDisplayCache.AddDirtyRect(Zantiq::Neutral::CNRect(float(r.x()), float(r.y()), float(r.width()), float(r.height())));
    mPending += r;
    if (mView != nullptr) mView->update(r);
}

void EditArea::setVisible(bool visible) {
    Document::EditArea::setVisible(visible);
    if (mView == nullptr) return;
    mView->setVisible(visible);
    if (visible) mView->setFocus();
}

// While g_bItsJustAPaint is set the cache stays valid and only the widget is painted again. The
// unnamed flag has no effect here.
void EditArea::drawPicture(Rect* pictureRect, bool) {
    if (pictureRect == nullptr) {
        if (!g_bItsJustAPaint) mDisplayCache.InvalidateAll();
        mPending += imageAreaRect();
    } else {
        Rect w;
        picture_rect_to_window_rect(pictureRect, &w);
        const int s = displayScale();
        // The window rectangle is still unscaled: left 10 and right 30 at scale 2 become x 20 and
        // width 40.
        const QRect r(w.left * s, w.top * s, (w.right - w.left) * s, (w.bottom - w.top) * s);
        if (!g_bItsJustAPaint)
            mDisplayCache.AddDirtyRect(
                Zantiq::Neutral::CNRect(float(r.x()), float(r.y()), float(r.width()), float(r.height())));
        mPending += r;
    }
    forceDrawIfNeeded();
}

void EditArea::forceDrawIfNeeded() {
    // Pending updates of the widget are painted now.
    if (mView == nullptr || mPending.isEmpty()) return;
    // The region is emptied before painting because repaint() runs the paint handler at once;
    // damage added during it would be lost if the clearing came afterwards. A hidden view drops
    // its pending region, as Qt paints a widget when it is shown.
    const QRegion pending = mPending;
    mPending = QRegion();
    if (mView->isVisible()) mView->repaint(pending);
}

// Goes to the view alone: the cache and mPending are untouched, so the picture is not recomposited
// for an overlay change.
void EditArea::invalidateOverlayRect(const Rect& r) {
    if (mView != nullptr) mView->delayedSetNeedsDisplayInRect(FromMac(r));
}

void EditArea::invalidateOverlaySynchronous(const Rect& r) {
    if (mView != nullptr) mView->delayedSynchronousSetNeedsDisplayInRect(FromMac(r));
}

void EditArea::ContextClick(const DocEvent& event) {
    EditAreaHost::get().ContextClick(event);
}

void EditArea::onBoundsChanged() {
    if (mView == nullptr) return;
    // Widget pixels are turned back into document units: growing from 800 to 820 at scale 2
    // reports 10.
    const int dw = (mView->width() - mLastBounds.width) / displayScale();
    const int dh = (mView->height() - mLastBounds.height) / displayScale();
    // Stored before the window is resized, so a call that comes back here during the resize finds
    // a difference of 0.
    mLastBounds = Platform::Rect{0, 0, mView->width(), mView->height()};
    if (Document::DocWindow* w = GetDocWindow()) w->resize(dw, dh, true, true);
}

// dx and dy come in unscaled and are multiplied for both the base class and the cache, which must
// shift by the same amount. The refresh rectangle has to be taken before the base call, and the
// picture's new rectangle is added after it, so both the uncovered and the newly covered parts are
// painted.
void EditArea::move_window_real(Rect r, int dx, int dy) {
    const int s = displayScale();
    // What shows the picture before the move: the cache's and the picture's rectangles.
    const Zantiq::Neutral::CNRect cached = mDisplayCache.CacheRect();
    const QRect refresh = FromMac(r) | pictureWindowRect() |
                          QRect(int(cached.x), int(cached.y), int(cached.width), int(cached.height));
    Document::EditArea::move_window_real(r, dx * s, dy * s);
    mDisplayCache.Scroll(float(dx * s), float(dy * s));
    if (mView != nullptr) mView->repaint(refresh | pictureWindowRect());
}

// ---- scroll bar

ScrollBar::ScrollBar(const Platform::Rect& f) : Document::ScrollBar(f) {}

ScrollBar::~ScrollBar() {
    if (mBar != nullptr) {
        mBar->hide();
        mBar->deleteLater();
    }
}

void ScrollBar::create() {
    Document::ScrollBar::create();
    QWidget* content = ContentOf(getWindow());
    if (content == nullptr) return;
    mBar = new QScrollBar(isVertical() ? Qt::Vertical : Qt::Horizontal, content);
    mBar->setRange(0, kSteps);
    mBar->setPageStep(kSteps / 10);
    mBar->setSingleStep(kSteps / 100);
    mBar->setFocusPolicy(Qt::NoFocus);
    boundsChanged();
    mBar->show();
    // The bar shares its parent with the edit area's view, so it is raised above it.
    mBar->raise();
    // Qt emits this after moving the slider position but before the value follows, so the position
    // set at the end of the handler is the one that takes effect.
    QObject::connect(mBar, &QAbstractSlider::actionTriggered, mBar, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderPageStepSub: scrollerFeedback(1, 0); break;
        case QAbstractSlider::SliderPageStepAdd: scrollerFeedback(3, 0); break;
        case QAbstractSlider::SliderSingleStepSub: scrollerFeedback(4, 0); break;
        case QAbstractSlider::SliderSingleStepAdd: scrollerFeedback(5, 0); break;
        case QAbstractSlider::SliderMove: scrollerFeedback(2, double(mBar->sliderPosition()) / kSteps); break;
        default: return;
        }
        // The bar shows where the viewport went, not its own step.
        mBar->setSliderPosition(int(std::clamp(mKnob, 0.0f, 1.0f) * kSteps + 0.5f));
    });
    mKnob = float(mBar->value()) / kSteps;
}

// Does nothing before create(), which calls it to place the new bar.
void ScrollBar::boundsChanged() {
    if (mBar == nullptr) return;
    const Platform::Rect f = getFrame();
    mBar->setGeometry(f.x, f.y, f.width, f.height);
}

void ScrollBar::setVisible(bool visible) {
    if (mBar != nullptr) mBar->setVisible(visible);
}

// Rounds to the nearest step, so 0.25 becomes 250. Signals are blocked so that showing a position
// is not reported as a change of value.
void ScrollBar::showKnob(float p) {
    if (mBar == nullptr) return;
    const QSignalBlocker block(mBar);
    mBar->setValue(int(std::clamp(p, 0.0f, 1.0f) * kSteps + 0.5f));
}

// Follows a view that has already moved, so it sets the knob without moving the viewport: position
// 100 in a range of 400 gives 0.25. When no new values are available the knob stays.
void ScrollBar::updateBarPosition() {
    int range = 0, position = 0;
    if (!getNewValues(range, position)) return;
    // A picture that fits has nothing to scroll: the knob rests at 0.
    mKnob = range > 0 ? float(position) / float(range) : 0.0f;
    showKnob(mKnob);
}

int ScrollBar::getDocumentSize() const {
    Document::EditArea* area = window ? window->GetEditArea() : nullptr;
    if (area == nullptr) return 0;
    const Rect& e = area->GetCanvas()->edit_rect;
    return isVertical() ? e.bottom - e.top : e.right - e.left;
}

void ScrollBar::setKnobPosition(float p) {
    if (p == mKnob) return;
    Document::EditArea* area = window ? window->GetEditArea() : nullptr;
    if (area == nullptr) return;
    int range = 0, position = 0;
    getNewValues(range, position);
    // The viewport moves against the knob: from 0.25 to 0.5 in a range of 400 gives -100. The
    // fraction is cut off toward zero.
    const int move = int(float(range) * (mKnob - p));
    if (isVertical())
        area->MoveViewport(0, move);
    else
        area->MoveViewport(move, 0);
    mKnob = p;
    showKnob(p);
}

// Steps are fractions of the whole range, and paging stops at the ends: page down from 0.9 gives
// 1.0. An unknown part leaves the value as it was, and setKnobPosition then returns at once.
void ScrollBar::scrollerFeedback(int hitPart, double knobValue) {
    const float k = mKnob;
    float p = k;
    switch (hitPart) {
    case 1: p = std::max(0.0f, k - 0.2f); break;
    case 2: p = float(knobValue); break;
    case 3: p = std::min(1.0f, k + 0.2f); break;
    case 4: p = k - 0.1f; break;
    case 5: p = k + 0.01f; break;
    default: break;
    }
    setKnobPosition(p);
}

} // namespace Zantiq::Orvella::Document::QtUi
