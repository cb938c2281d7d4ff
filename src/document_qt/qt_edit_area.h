// The on-screen edit area and scroll bars of a document window. The edit area
// owns its widget and the display cache of the drawing layer: the composited
// picture as shown, recomposited only where it was marked dirty and scrolled
// in place when the view moves. The scroll bars turn clicks and drags into
// viewport moves.
#pragma once

#include <QRegion>

#include <functional>
#include <memory>

#include "document/brush_ghost.h"
#include "document/doc_window.h"
#include "document/edit_area.h"
#include "document/neutral/neutral_cache.h"
#include "platform/core/registered.h"

class QMimeData;
class QScrollBar;

namespace Zantiq::Orvella::Document::QtUi {

// What an edit area on screen tells the program above it: a context click
// (the tool's menu), and something dragged over the canvas: whether a drop
// of that data would be taken, and the drop at the event's point, answering
// whether it was taken. By default they go nowhere and nothing is taken.
class IEditAreaHost {
public:
    virtual ~IEditAreaHost() = default;
    virtual void ContextClick(const DocEvent&) {}
    virtual bool TakesDrop(const QMimeData&) { return false; }
    virtual bool Drop(const QMimeData&, const DocEvent&) { return false; }
};
using EditAreaHost = Registered<IEditAreaHost>;

class EditAreaView;

class EditArea : public Document::EditArea {
public:
    EditArea(const Platform::Rect& frame, Picture::canvas& c, Document::DocWindow* window);
    ~EditArea() override;

    void create() override;
    EditAreaView* view() const { return mView; }

    void invalidate() const override;
    void invalidate(const Platform::Rect& r) const override;
    void setVisible(bool visible) override;
    void invalidateWindow() override;
    // Marks a window rectangle dirty in the cache and in the widget.
    void invalidateWindowRect(const QRect& r) const;
    // The picture (or the picture rectangle) is drawn anew and shown at once.
    void drawPicture(Rect* pictureRect, bool justPaint) override;
    void invalidateOverlayRect(const Rect& r) override;
    void invalidateOverlaySynchronous(const Rect& r);
    void move_window_real(Rect r, int dx, int dy) override;
    // Shows the widget's pending damage now.
    void forceDrawIfNeeded();
    // The widget's size changed by (dw, dh): the document window follows.
    void onBoundsChanged();
    // A control-click or right click: the tool's context menu, through the
    // registered edit-area host.
    void ContextClick(const DocEvent& event);
    // The area's brush ghost, showing the brush of `shown` (the owner the
    // shell hands each time it asks): made at the first demand and made
    // again when the preferred kind of ghost or the owner changes.
    CBrushGhost* ghost(Brush::IActiveBrushOwner& shown);

    Zantiq::Neutral::DisplayCache::CNDisplayCache& displayCache() { return mDisplayCache; }
    // The picture's rectangle in window coordinates (clipped to the image area).
    QRect pictureWindowRect() const;
    QRect imageAreaRect() const;

private:
    mutable Zantiq::Neutral::DisplayCache::CNDisplayCache mDisplayCache;
    EditAreaView* mView = nullptr;
    mutable QRegion mPending; // shown by the next forceDrawIfNeeded
    Platform::Rect mLastBounds{0, 0, 0, 0};
    std::unique_ptr<CBrushGhost> mGhost;
    bool mGhostEnhanced = false;
};

class ScrollBar : public Document::ScrollBar {
public:
    explicit ScrollBar(const Platform::Rect& frame);
    ~ScrollBar() override;

    void create() override;
    void setVisible(bool visible) override;
    void boundsChanged() override;
    void updateBarPosition() override;
    // The edit area's extent along the bar; 0 without an edit area.
    int getDocumentSize() const;
    float getKnobPosition() const { return mKnob; }
    // Moves the viewport to knob value p (0 top or left, 1 bottom or right).
    void setKnobPosition(float p);
    // Which part of the bar was hit: 1 page up, 2 knob, 3 page down, 4 line up, 5 line down.
    void scrollerFeedback(int hitPart, double knobValue);
    QScrollBar* widget() const { return mBar; }

    static constexpr int kSteps = 1000; // the widget's range for knob values 0..1

private:
    void showKnob(float p);
    float mKnob = 0.0f;
    QScrollBar* mBar = nullptr;
};

} // namespace Zantiq::Orvella::Document::QtUi
