// The Image Warp dialog and the tracking of its drags on the document.
#include "effects/surface/image_warp_dialog.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "document/doc_event.h"
#include "document/edit_area.h"
#include "document/overlay.h"
#include "document/pointer_entry.h"
#include "effects/dialog_slider_ends.h"
#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The window point of a document event.
Point WarpWindowPoint(const Document::DocEvent& event) { return event.windowPoint.toPoint(); }

// An empty first rectangle must not count. The drawn box starts as all zeros, and joining it would
// stretch the first dirty area to the window's origin.
Rect WarpUnion(const Rect& a, const Rect& b) {
    if (a.right <= a.left || a.bottom <= a.top) return b;
    return Rect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                std::max(a.right, b.right)};
}

// Segments of the dashed circle, alternately black and white.
constexpr int kWarpCircleDash = 4;

} // namespace

// Keeps the press in both coordinate systems: the window point for the circle on screen, the
// picture point for the warp added at release.
ImageWarpEventDelegate::ImageWarpEventDelegate(Document::EditArea* area, Point startWindow, Point startPicture)
    : mArea(area), mStartPoint(startWindow), mStartPicture(startPicture) {}

// The radius is rounded to the nearest pixel: 20.6 about a centre of 100 gives 21, so the box runs
// from 79 to 122.
Rect ImageWarpEventDelegate::circleBox(Point c, double radius) {
    const int r = int(radius + 0.5);
    return Rect{int16_t(c.v - r), int16_t(c.h - r), int16_t(c.v + r + 1), int16_t(c.h + r + 1)};
}

// Only the distance from the press matters, so circling it at the same distance redraws nothing.
void ImageWarpEventDelegate::moved(Point window) {
    const float dh = float(window.h - mStartPoint.h), dv = float(window.v - mStartPoint.v);
    const float length = std::sqrt(dh * dh + dv * dv);
    // The comparison is with the last accepted radius, not the last pointer position, so slow
    // moves add up: after 10, a length of 10.5 is ignored and 11 is taken.
    if (std::fabs(double(length) - mRadius) <= 0.999) return;
    const Rect box = circleBox(mStartPoint, length);
    // The old and new boxes are both repainted, since a shrinking circle would otherwise leave its
    // former outline behind. The margin of three pixels leaves room for the rounded segments.
    Rect dirty = WarpUnion(mDrawn, box);
    dirty = Rect{int16_t(dirty.top - 3), int16_t(dirty.left - 3), int16_t(dirty.bottom + 3), int16_t(dirty.right + 3)};
    // The new circle is stored before the area is invalidated, so a redraw that follows draws this
    // one.
    mDrawn = box;
    mRadius = length;
    if (mArea != nullptr) mArea->invalidateOverlayRect(dirty);
}

void ImageWarpEventDelegate::DrawOverlay(Document::IOverlayContext& context) const {
    if (mRadius < 0.5) return;
    // The oval inscribed in the circle's box, as short segments of the
    // marquee's black and white.
    const Rect box = circleBox(mStartPoint, mRadius);
    // The extra pixel of the box puts the centre on a half: edges of 79 and 122 give a centre of
    // 100.5 and a radius of 21.5.
    const double cx = (box.left + box.right) * 0.5, cy = (box.top + box.bottom) * 0.5;
    const double rx = (box.right - box.left) * 0.5, ry = (box.bottom - box.top) * 0.5;
    // Segments are about four pixels long, with at least 16 so that a small circle stays round. A
    // radius of 21.5 gives 33.
    const int steps = std::max(16, int(2.0 * M_PI * std::max(rx, ry) / kWarpCircleDash));
    // Starts at the rightmost point; the last step, a full turn later, comes back round to it and
    // closes the outline.
    int px = int(std::lround(cx + rx)), py = int(std::lround(cy));
    for (int i = 1; i <= steps; ++i) {
        const double a = 2.0 * M_PI * i / steps;
        const int x = int(std::lround(cx + rx * std::cos(a))), y = int(std::lround(cy + ry * std::sin(a)));
        context.SetPen(i % 2 ? 0xFF000000u : 0xFFFFFFFFu, 1);
        context.DrawLine(px, py, x, y);
        px = x;
        py = y;
    }
    context.SetPen(0, 0);
}

ImageWarpDialog::ImageWarpDialog()
    : sizeProperty(kSizeName, 0.5f, false), optionsProperty(kOptionsName, std::wstring(L"0"), false) {}

ImageWarpDialog::~ImageWarpDialog() {
    // The listener calls into this dialog, so it is removed while its source still exists and
    // before that source is finalized. After a Cancel this repeats the call made there.
    optionsProperty.unregisterForChangeNotifications(&optionsListener);
    optionsProperty.finalize();
    sizeProperty.finalize();
}

bool ImageWarpDialog::setupEffect() {
    optionsListener.bind(&optionsProperty, this, &ImageWarpDialog::onWarpFuncChanged, false);
    // The direct call takes the current choice at once, so the first drag has a profile even if
    // the list is never changed.
    onWarpFuncChanged(&optionsProperty);
    if (!createEffect(kImageWarpName, &params, true, kImageWarpToken)) return false;
    // Drags are measured against the run's rectangle even before any preview runs.
    params.effectRect = EffectsManager::getInstance()->effectArea();
    params.hasEffectRect = true;
    executeEffect();
    return true;
}

void ImageWarpDialog::onWarpFuncChanged(const DataBinding::IDataSource* source) {
    const auto* typed = dynamic_cast<const DataBinding::TypedDataSource<std::wstring>*>(source);
    // A null source or one of another type leaves the earlier choice standing.
    if (typed == nullptr) return;
    const std::wstring text = typed->getValue();
    // The number the text begins with, as a 32-bit whole number; 0 when none.
    wchar_t* end = nullptr;
    const long long value = std::wcstoll(text.c_str(), &end, 10);
    // Text with no leading number gives 0. The clamp comes before the narrowing, so 99999999999
    // becomes 2147483647 instead of wrapping.
    warpFunction = end == text.c_str() ? 0 : int32_t(std::clamp<long long>(value, INT32_MIN, INT32_MAX));
}

void ImageWarpDialog::addWarp(short startH, short startV, short endH, short endV) {
    // A layer's warps are in its own coordinates.
    const short dh = params.isCanvas ? 0 : params.originH, dv = params.isCanvas ? 0 : params.originV;
    // The strength is read as the warp is added; moving the slider later triggers nothing here. A
    // warp that is not taken runs no preview.
    if (params.addWarpFunc(ImageWarpFunction(int8_t(warpFunction & 0xFF)), short(startH - dh), short(startV - dv),
                           short(endH - dh), short(endV - dv), sizeProperty.getValue()))
        executeEffect();
}

void ImageWarpDialog::onSemiModalMouseDown(const Document::DocEvent& event, Document::EditArea* area) {
    // Cancel clears this flag, so no drag can begin after it. A press during a drag replaces that
    // drag.
    if (!executeEnabled) return;
    mTracking = std::make_unique<ImageWarpEventDelegate>(area, WarpWindowPoint(event), event.picturePoint.toPoint());
}

void ImageWarpDialog::onSemiModalMouseMove(const Document::DocEvent& event) {
    if (mTracking) mTracking->moved(WarpWindowPoint(event));
}

void ImageWarpDialog::onSemiModalMouseUp(const Document::DocEvent& event, Document::EditArea* area) {
    if (!mTracking) return;
    mTracking->moved(WarpWindowPoint(event));
    // The start must be copied out before the reset below destroys the tracker.
    const Point start = mTracking->startPicture();
    const Point end = event.picturePoint.toPoint();
    // The circle goes with the release.
    mTracking.reset();
    // The tracker is already gone, so any overlay drawing during this preview shows no circle.
    addWarp(start.h, start.v, end.h, end.v);
    if (area != nullptr) {
        area->invalidateWindow();
        area->invalidateOverlay(false);
    }
    Document::CCursor::set_arrow_cursor();
}

void ImageWarpDialog::onSemiModalOverlayDraw(Document::IOverlayContext& context, Document::EditArea*) {
    if (mTracking) mTracking->DrawOverlay(context);
}

void ImageWarpDialog::onResetEffect(const DataBinding::IEventSender* sender,
                                    const DataBinding::IEventArguments* arguments) {
    // The list is emptied before the base call, because the preview that call runs must already
    // see no warps.
    params.warpFuncs.clear();
    EffectsDialog::onResetEffect(sender, arguments);
}

void ImageWarpDialog::onCancel() {
    executeEnabled = false;
    // Dropping the drag makes a release that arrives later return early, without adding a warp.
    mTracking.reset();
    optionsProperty.unregisterForChangeNotifications(&optionsListener);
}

// What its sliders show where the layout gives no ends (the first list that
// states a source's ends gives them).
extern const SliderEndsRow kImageWarpSizeSliderEnds{220, [](const std::string& source) {
    return shown_in(kImageWarpSizeSlider, source);
}};

} // namespace Zantiq::Orvella::Effects
