/*
 * Changes the zoom, rotation and centre of an edit area's canvas and reports the result to the
 * scroll bars, menus and navigator. Menu, slider, wheel and fit requests end in zoom_window.
 * Finger gestures go from TwoFingerGesture through PanZoomRotate instead, which writes the canvas
 * directly and leaves temporary offsets that ResetCenterOffset must fold back when the gesture
 * ends. The canvas holds scales, angles and centres as 16.16 fixed point, and its view transform
 * has to be rebuilt after they change. During wheel and gesture input, COptimizedDisplayHelper
 * keeps a fast display mode on until its timer runs out.
 */
#include "document/zoom.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/doc_window.h"
#include "document/document_host.h"
#include "document/edit_area.h"
#include "document/pointer_entry.h"
#include "platform/classic/fix_math.h"
#include "platform/classic/quickdraw.h"

namespace Zantiq::Orvella::Document {

short zoom_index = 0;
int fRotationAngle = 0;
bool COptimizedDisplayHelper::highQualityDisplay = true;

int convert_zoom(short index) {
    switch (index) {
    case -7: return FixRatio(1, 20);
    case -6: return FixRatio(1, 10);
    case -5: return FixRatio(1, 4);
    case -4: return FixRatio(1, 3);
    case -3: return FixRatio(1, 2);
    case -2: return FixRatio(2, 3);
    case -1: return FixRatio(3, 4);
    case 0: return 0x10000;
    case 1: return FixRatio(3, 2);
    case 2: return 0x20000;
    case 3: return 0x40000;
    case 4: return 0x50000;
    case 5: return 0x60000;
    case 6: return 0x80000;
    case 7: return 0xa0000;
    case 8: return 0xc0000;
    case 9: return 0x100000;
    default: return 0x10000;
    }
}

int rounded_view_scale(int scale) {
    // The scale is counted in tenths of a percent, and adding 0.49 sends an exact half down. Two
    // thirds, 43691, gives 666.67, becomes 667 and is returned as 43713, so a stored zoom can
    // differ slightly from its menu step.
    const double q = std::floor(double(scale) / 65536.0 * 100.0 * 10.0 + 0.49);
    int s = int(q / 10.0 / 100.0 * 65536.0 + 0.5);
    if (s >= 0x8001 && s <= 0x800f) s = 0x8000;
    return s;
}

static int log_zoom_value(int scale) {
    // The natural logarithm of the percentage in 16.16: 100 % gives ln 100 = 4.605, sent as
    // 301804. scale_changeproc is the inverse and turns 301804 back into exactly 65536.
    return int(std::log(double(scale) / 65536.0 * 100.0) * 65536.0 + 0.5);
}

void center_window(EditArea* area) {
    if (area == nullptr) return;
    Picture::canvas& c = *area->GetCanvas();
    // Shifting up before halving keeps the half pixel of an odd size: a width of 101 gives 50.5,
    // or 0x328000.
    c.picture_centre[0] = int32_t(uint32_t(c.width) << 16) >> 1;
    c.picture_centre[1] = int32_t(uint32_t(c.height) << 16) >> 1;
    area->set_view_transform();
}

// Stores the rounded scale, then refreshes whatever depends on it. Without a center the old
// picture centre is kept. The unnamed bool has no effect, and `fit` is just recorded in the area.
void zoom_window(int scale, EditArea* area, bool, const DocPoint* center, bool fit) {
    if (area == nullptr) return;
    scale = rounded_view_scale(scale);
    Picture::canvas& c = *area->GetCanvas();
    if (center) {
        c.picture_centre[0] = int(uint32_t(center->h) << 16);
        c.picture_centre[1] = int(uint32_t(center->v) << 16);
    }
    c.zoom = scale;
    area->fitted = fit;
    // The window is resized before the transform is rebuilt, and the visibility test below needs
    // that new transform to place the picture's corners.
    if (DocWindow* w = area->GetDocWindow()) w->resize_window();
    area->set_view_transform();
    Rect whole{0, 0, c.height, c.width}, quad;
    int corners[8];
    area->picture_rect_to_window_rect4(&whole, corners);
    Picture::Rect4Bounds(corners, &quad);
    Rect meet;
    // If the zoomed picture would lie wholly outside the edit rectangle, it is centred so that the
    // user does not face an empty window. This comes before the scroll bars are updated, so they
    // show the final centre.
    if (!SectRect(&quad, &c.edit_rect, &meet)) center_window(area);
    if (DocWindow* w = area->GetDocWindow()) w->UpdateScrollBarPositions();
    update_zoom_menus();
    c.UpdateWindowTitle();
    IDocumentHost& host = DocumentHost::get();
    host.menusChanged();
    host.dispatcherValue(353, log_zoom_value(scale));
    host.updateNavigatorZoom();
}

void zoom_to_fit(EditArea* area, bool allowEnlarge, bool fit) {
    if (area == nullptr) return;
    Picture::canvas& c = *area->GetCanvas();
    DocWindow* w = area->GetDocWindow();
    const Platform::Rect b = w ? w->getBounds() : area->getBounds();
    const int availW = b.width - DocWindow::kScrollBarWidth;
    const int availH = b.height - DocWindow::kScrollBarWidth;
    // A window with no room inside its scroll bars (empty, or not laid out
    // yet) has nothing to fit the picture into: the zoom stays as it is.
    if (availW < 1 || availH < 1) return;
    // The rotated picture's bounding box, in whole pixels rounded up.
    const double m0 = c.rotation_matrix[0] / 65536.0, m1 = c.rotation_matrix[1] / 65536.0;
    // Absolute cosine and sine give the box around the turned picture. At 90 degrees an 800 x 600
    // picture needs 600 x 800.
    const double pw = std::ceil(std::abs(m0) * c.width + std::abs(m1) * c.height);
    const double ph = std::ceil(std::abs(m1) * c.width + std::abs(m0) * c.height);
    if (pw <= 0 || ph <= 0) return;
    // The tighter axis decides. With 400 x 300 available, a box of 600 x 800 gives min(0.667,
    // 0.375), so the zoom is 37.5 %.
    float r = std::min(float(availW) / float(pw), float(availH) / float(ph));
    if (!allowEnlarge) r = std::min(r, 1.0f);
    // Never below the smallest zoom: a huge picture in a sliver of a window
    // would round to no scale at all.
    zoom_window(std::max(int(r * 65536.0f + 0.5f), kMinViewScale), area, false, nullptr, fit);
    // zoom_window recentres just when the picture has left the view, so outside full screen mode
    // the middle is set here. Full screen keeps the centre it has.
    if (!(area->isFullScreenMode())) {
        c.picture_centre[0] = int32_t(uint32_t(c.width) << 16) >> 1;
        c.picture_centre[1] = int32_t(uint32_t(c.height) << 16) >> 1;
        if (w) w->resize_window();
        area->set_view_transform();
        if (w) w->UpdateScrollBarPositions();
        DocumentHost::get().updateNavigatorZoom();
    }
    area->invalidate();
    DocumentHost::get().onNavigatorFramePositionChanged();
}

void update_zoom_menus() {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr) {
        zoom_index = 0;
        return;
    }
    const double scale = area->GetCanvas()->zoom / 65536.0;
    // Entries 0 to 16 stand for steps -7 to 9 of convert_zoom. When no step matches, zoom_index
    // keeps its earlier value and nothing is sent.
    for (short i = 0; i <= 16; ++i) {
        // The tolerance absorbs the rounding of rounded_view_scale: the two-thirds step is stored
        // as 0.667, which is 0.00034 away and still matches.
        if (std::abs(scale - convert_zoom(short(i - 7)) / 65536.0) < 0.0005) {
            zoom_index = i;
            DocumentHost::get().dispatcherValue(352, i);
            return;
        }
    }
}

void zoom_respond_proc() {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr) return;
    // Entry 7 is step 0, or 100 %. Callers put the chosen entry into zoom_index, for instance with
    // set_zoom_factor, before this runs.
    const int scale = convert_zoom(short(zoom_index - 7));
    if (area->GetCanvas()->zoom != scale) zoom_window(scale, area, false, nullptr, false);
}

void scale_changeproc(int logValue) {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr) return;
    const int scale = int(std::exp(logValue / 65536.0) / 100.0 * 65536.0 + 0.5);
    // The slider's value is echoed by zoom_window through log_zoom_value. Skipping an equal scale
    // avoids a needless second pass.
    if (area->GetCanvas()->zoom != scale) zoom_window(scale, area, false, nullptr, false);
}

void set_zoom_factor(short index) { zoom_index = index; }

void rotation_matrix_of(double angle, int32_t* m) {
    // The four values are cos, sin, -sin, cos in 16.16. A quarter turn gives exactly 0, 65536,
    // -65536, 0.
    const int32_t c = int32_t(std::round(std::cos(angle) * 65536.0));
    const int32_t s = int32_t(std::round(std::sin(angle) * 65536.0));
    m[0] = c;
    m[1] = s;
    m[2] = -s;
    m[3] = c;
}

// Angle and matrix are written together so that they cannot disagree. The caller still has to
// rebuild the view transform.
static void set_rotation(Picture::canvas& c, double angle) {
    c.rotation = int32_t(angle * 65536.0 + 0.5);
    rotation_matrix_of(angle, c.rotation_matrix);
}

// Unlike rotate_canvas, which works on the current area and leaves drawing to its caller, this
// takes a given area, updates its scroll bars and redraws the picture.
void rotate_page(EditArea& area, double angle) {
    set_rotation(*area.GetCanvas(), angle);
    area.set_view_transform();
    if (DocWindow* w = area.GetDocWindow()) w->UpdateScrollBarPositions();
    rot_angle_update_proc(true);
    area.drawPicture(nullptr, true);
}

void rotate_canvas(double angle) {
    EditArea* area = EditArea::GetCurrent();
    if (area == nullptr) return;
    set_rotation(*area->GetCanvas(), angle);
    area->set_view_transform();
    rot_angle_update_proc(true);
}

void rot_angle_update_proc(bool) {
    IDocumentHost& host = DocumentHost::get();
    EditArea* area = EditArea::GetCurrent();
    int value = 0;
    if (area != nullptr) {
        constexpr double kTwoPi = 2.0 * std::numbers::pi;
        double a = area->GetCanvas()->rotation / 65536.0;
        // One full turn is added or taken off, which covers angles from -2 pi to 4 pi. An angle of
        // -0.5 is reported as 5.783. With no current area the value sent is 0 and fRotationAngle
        // stays as it was.
        if (a < 0)
            a += kTwoPi;
        else if (a > kTwoPi)
            a -= kTwoPi;
        value = int(a * 65536.0 + 0.5);
        fRotationAngle = value;
    }
    host.dispatcherValue(96, value);
    host.updateNavigatorRotation(value);
}

int wheel_zoom_scale(int scale, int delta) {
    if (delta > 0) {
        // Each unit is a separate step with the fraction cut off: from 65536 one unit in gives
        // 72817, one unit out 58982. Stepping stops at the limit, and the final min or max trims
        // an overshoot, so 1000000 becomes 1048576 rather than 1111111.
        for (int i = 0; i < delta; ++i)
            if (scale <= 0xFFFFF) scale = int(int64_t(scale) * 10 / 9);
        return std::min(scale, kMaxViewScale);
    }
    for (int i = 0; i < -delta; ++i)
        if (scale > kMinViewScale) scale = int(int64_t(scale) * 9 / 10);
    return std::max(scale, kMinViewScale);
}

void HandleMouseWheel(Point, unsigned int modifiers, int delta) {
    EditArea* area = EditArea::GetCurrent();
    // The wheel is ignored while a tool is tracking, so the view does not shift under a stroke or
    // drag in progress.
    if (area == nullptr || delta == 0 || DocumentTool::get().tracking) return;
    COptimizedDisplayHelper::instance().UseOptimizedDisplay(false);
    Picture::canvas& c = *area->GetCanvas();
    // The whole modifier mask is compared, not single bits. Command or option together with a
    // further modifier therefore falls through to zooming.
    switch (modifiers) {
    case kModCommand | kModOption:
        rotate_page(*area, delta * std::numbers::pi / 180.0 + c.rotation / 65536.0);
        break;
    case kModOption:
        area->move_window(-delta, 0, true);
        if (DocWindow* w = area->GetDocWindow()) w->UpdateScrollBarPositions();
        break;
    case kModCommand:
        area->move_window(0, -delta, true);
        if (DocWindow* w = area->GetDocWindow()) w->UpdateScrollBarPositions();
        break;
    default:
        zoom_window(wheel_zoom_scale(c.zoom, delta), area, false, nullptr, false);
        break;
    }
}

// ---- optimised display

COptimizedDisplayHelper& COptimizedDisplayHelper::instance() {
    static COptimizedDisplayHelper helper;
    return helper;
}

// Enters fast display, or prolongs it: each call restarts the delay, so a steady stream of events
// keeps it on. The latest call decides the lock, so passing false also releases an earlier lock.
void COptimizedDisplayHelper::UseOptimizedDisplay(bool lock) {
    ResetTimer();
    const bool wasActive = active;
    active = true;
    EditArea::sFastDisplay = true;
    if (highQualityDisplay) {
        // Remembers that the switch was on, so that OnTimer restores it and does not turn it on
        // for someone who had it off.
        savedHighQuality = true;
        g_bItsJustAPaint = true;
        highQualityDisplay = false;
        g_bItsJustAPaint = false;
    } else if (!wasActive) {
        if (EditArea* area = EditArea::GetCurrent()) {
            g_bItsJustAPaint = true;
            area->drawPicture(nullptr, true);
            g_bItsJustAPaint = false;
        }
    }
    locked = lock;
}

void COptimizedDisplayHelper::ResetTimer() {
    IDisplayTimer& timer = DisplayTimer::get();
    if (timerPending) timer.cancel();
    timerPending = true;
    timer.start(kDelay, [this] {
        // Cleared before OnTimer runs, because a locked OnTimer calls ResetTimer, which would
        // otherwise cancel the timer that has just fired.
        timerPending = false;
        OnTimer();
    });
}

void COptimizedDisplayHelper::OnTimer() {
    // While locked, the timer re-arms itself and looks again after each delay. Fast display ends
    // at the first firing after the lock is released.
    if (locked) {
        ResetTimer();
        return;
    }
    active = false;
    // The fast flag is dropped before drawing so that the closing redraw is made at normal
    // quality.
    EditArea::sFastDisplay = false;
    if (savedHighQuality) {
        savedHighQuality = false;
        highQualityDisplay = true;
        if (EditArea* area = EditArea::GetCurrent()) area->drawPicture(nullptr, false);
    } else if (EditArea* area = EditArea::GetCurrent()) {
        g_bItsJustAPaint = true;
        area->drawPicture(nullptr, false);
        g_bItsJustAPaint = false;
    }
}

// ---- gestures

MultiTouchSettings& MultiTouchSettings::Instance() {
    static MultiTouchSettings settings;
    return settings;
}

double PanThresholdInDeviceUnits(const TouchDeviceSize& device, const MultiTouchSettings& settings,
                                 PanThresholdSource* source) {
    // Both sizes must be positive, which also rules out a division by zero. A 15 mm threshold on a
    // surface 100 mm and 2000 units wide gives 300 units, while the default fallback gives 15 x
    // 100 = 1500.
    if (device.widthMm > 0.0 && device.widthUnits > 0.0) {
        if (source) *source = PanThresholdSource::Device;
        return settings.panThresholdMm * device.widthUnits / device.widthMm;
    }
    if (source) *source = PanThresholdSource::Preference;
    return double(settings.panThresholdMm) * settings.fallbackUnitsPerMm;
}

bool IgnoreFingerData() {
    const MultiTouchSettings& s = MultiTouchSettings::Instance();
    return s.penInProximity && s.disableTouchOnPenProximity;
}

bool DoPan() { return MultiTouchSettings::Instance().enablePan; }
bool DoZoom() { return MultiTouchSettings::Instance().enableZoom; }
bool DoRotate() { return MultiTouchSettings::Instance().enableRotate; }
float GetPanThreshold() { return MultiTouchSettings::Instance().panThresholdMm; }
float GetPanSensitivity() { return MultiTouchSettings::Instance().panSensitivity; }
float GetZoomThreshold() { return MultiTouchSettings::Instance().zoomThreshold; }
float GetRotateThreshold() { return MultiTouchSettings::Instance().rotateThreshold; }

// ---- two-finger gestures

bool TwoFingerGesture::begin(EditArea& area, double x, double y, double seconds) {
    // A gesture still open is settled first, even if the new one is then refused because of the
    // pen.
    end(seconds);
    if (IgnoreFingerData()) return false;
    mArea = &area;
    const Picture::canvas& c = *area.GetCanvas();
    // The scale factor and rotation passed to update count from the gesture's start, so they are
    // applied to these starting values and not to the canvas's current ones.
    mStartScale = c.zoom / 65536.0;
    mStartAngle = c.rotation / 65536.0;
    mStartX = mLastX = x;
    mStartY = mLastY = y;
    mPanning = mZooming = mRotating = false;
    mBegan = seconds;
    return true;
}

void TwoFingerGesture::update(double x, double y, double factor, double rotation) {
    if (mArea == nullptr) return;
    // Each movement starts once it passes its threshold and then follows the
    // fingers to the end of the gesture, so a pinch does not also pan.
    if (!mPanning && DoPan() && std::hypot(x - mStartX, y - mStartY) >= GetPanThreshold()) {
        // Panning is measured from the point where the threshold was passed. The distance covered
        // until then is dropped, so the picture does not jump.
        mPanning = true;
        mLastX = x;
        mLastY = y;
    }
    // The comparison is strict: with a threshold of 0, a factor of exactly 1 does not start a
    // zoom, but the slightest change does.
    if (!mZooming && DoZoom() && factor > 0.0 && std::fabs(factor - 1.0) > GetZoomThreshold())
        mZooming = true;
    if (!mRotating && DoRotate() &&
        std::fabs(rotation) * 180.0 / std::numbers::pi > GetRotateThreshold())
        mRotating = true;
    if (!mPanning && !mZooming && !mRotating) return;
    // The picture follows the fingers: its centre moves against them.
    const double sensitivity = GetPanSensitivity();
    const double panX = mPanning ? (mLastX - x) * sensitivity : 0.0;
    const double panY = mPanning ? (mLastY - y) * sensitivity : 0.0;
    if (mPanning) {
        mLastX = x;
        mLastY = y;
    }
    // The view's angle turns the picture counter-clockwise on screen; the
    // fingers' is clockwise.
    PanZoomRotate(*mArea, x, y, panX, panY, mStartScale * (mZooming ? factor : 1.0),
                  mStartAngle - (mRotating ? rotation : 0.0));
}

void TwoFingerGesture::end(double seconds) {
    if (mArea == nullptr) return;
    EditArea* area = mArea;
    // Cleared first, so the gesture already counts as finished while the view is being settled.
    mArea = nullptr;
    const bool moved = mPanning || mZooming || mRotating;
    ResetCenterOffset(*area);
    // Two quick touches that moved nothing, one soon after the other: the view
    // returns upright, centred and fitted.
    const bool tap = !moved && seconds - mBegan <= kTapSeconds;
    // Both taps must be on the same area, and their ends at most 0.5 s apart: ends at 1.0 and 1.4
    // s count, 1.0 and 1.6 s do not. The remembered area is then cleared, so a third tap starts a
    // new pair.
    if (tap && mLastTapArea == area && seconds - mLastTap <= kDoubleTapSeconds) {
        mLastTapArea = nullptr;
        OnDoubleFingerDoubleTap(*area);
        return;
    }
    mLastTapArea = tap ? area : nullptr;
    mLastTap = seconds;
}

// Drops the raw pointers without settling the view, so a later end() does not touch an area that
// is gone.
void TwoFingerGesture::forget(EditArea* area) {
    if (mArea == area) mArea = nullptr;
    if (mLastTapArea == area) mLastTapArea = nullptr;
}

void PanZoomRotate(EditArea& area, double x, double y, double panX, double panY, double scale,
                   double angle) {
    COptimizedDisplayHelper::instance().UseOptimizedDisplay(false);
    Picture::canvas& c = *area.GetCanvas();
    set_rotation(c, angle);
    const int s = area.displayScale();
    int G[2] = {int(x * 65536.0 + 0.5), int(y * 65536.0 + 0.5)};
    // The offsets record how far the point under the fingers lies from the window centre, and its
    // picture point from the picture centre.
    c.window_offset[0] = G[0] - c.window_centre[0];
    c.window_offset[1] = G[1] - c.window_centre[1];
    int Gs[2] = {G[0] * s, G[1] * s}, P[2];
    c._window_fixed_to_picture_fixed(Gs, P);
    c.picture_offset[0] = P[0] - c.picture_centre[0];
    c.picture_offset[1] = P[1] - c.picture_centre[1];
    int pan[2] = {int(panX * 65536.0 + 0.5) * s, int(panY * 65536.0 + 0.5) * s}, pv[2];
    c._window_fixed_to_picture_fixed_vector(pan, pv);
    // The pan is added after picture_offset was taken, so centre plus offset moves by exactly the
    // pan: centre 60 and offset 40 with a pan of 5 become 65 and 40, which is 105 instead of 100.
    c.picture_centre[0] += pv[0];
    c.picture_centre[1] += pv[1];
    c.zoom = std::clamp(int(scale * 65536.0 + 0.5), kMinViewScale, kMaxViewScale);
    area.set_view_transform_canvas();
    area.invalidate();
    DocumentHost::get().invalidateMarquee(&c);
    // Tells ResetCenterOffset that there are offsets to fold back. After a touch that moved
    // nothing it stays unset and that call returns at once.
    area.centerOffsetActive = true;
}

void MFTUpdateWindow(EditArea* area) {
    if (area == nullptr) return;
    if (DocWindow* w = area->GetDocWindow()) w->UpdateScrollBarPositions();
    update_zoom_menus();
    DocumentHost::get().menusChanged();
}

void MFTUpdateNavigator(EditArea* area) {
    if (area == nullptr) return;
    IDocumentHost& host = DocumentHost::get();
    // PanZoomRotate sets the canvas's zoom without zoom_window, so the value zoom_window would
    // have sent is sent here.
    host.dispatcherValue(353, log_zoom_value(area->GetCanvas()->zoom));
    host.updateNavigatorZoom();
    rot_angle_update_proc(true);
}

// Replaces the gesture's offsets by an equivalent plain picture centre, so the view keeps its
// place when they are cleared.
void ResetCenterOffset(EditArea& area) {
    if (!area.centerOffsetActive) return;
    Picture::canvas& c = *area.GetCanvas();
    const int s = area.displayScale();
    int origin[2] = {0, 0}, O[2];
    // The picture's origin is mapped while the gesture's transform still holds. The vector from
    // there to the window centre, turned into picture units, is itself the picture point at the
    // centre, since the origin is 0, 0.
    area.picture_fixed_to_window_fixed(origin, O);
    int v[2] = {(c.window_centre[0] - O[0]) * s, (c.window_centre[1] - O[1]) * s}, pv[2];
    c._window_fixed_to_picture_fixed_vector(v, pv);
    c.picture_centre[0] = pv[0];
    c.picture_centre[1] = pv[1];
    c.window_offset[0] = c.window_offset[1] = 0;
    c.picture_offset[0] = c.picture_offset[1] = 0;
    area.set_view_transform_canvas();
    MFTUpdateWindow(&area);
    MFTUpdateNavigator(&area);
    area.centerOffsetActive = false;
}

void OnDoubleFingerDoubleTap(EditArea& area) {
    ResetCenterOffset(area);
    // The rotation is cleared before the fit, because zoom_to_fit measures the picture with the
    // rotation matrix. The fit may enlarge a small picture beyond 100 %.
    set_rotation(*area.GetCanvas(), 0.0);
    area.set_view_transform();
    rot_angle_update_proc(true);
    center_window(&area);
    zoom_to_fit(&area, true, true);
}

} // namespace Zantiq::Orvella::Document
