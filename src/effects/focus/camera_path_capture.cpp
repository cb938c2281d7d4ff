// The camera path's store and its capture from the pen.
#include "effects/focus/camera_path_capture.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "document/doc_event.h"
#include "document/edit_area.h"
#include "script/spooler.h"
#include "tools/brush_tool.h"
#include "utility/fixed.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A sample closer than this (squared window pixels) within kCameraQuickTicks
// of the last one taken is dropped, and one closer than kCameraLeastSquare
// at any time.
constexpr int64_t kCameraNearSquare = 10;
constexpr int32_t kCameraQuickTicks = 3;
constexpr int64_t kCameraLeastSquare = 2;
// A middle sample this near the line of its neighbours (16.16) is smoothed.
constexpr int64_t kCameraStraightOffset = 0x4FFFF;

// A 16.16 position rounded to whole pixels.
int32_t CameraPixelOf(int32_t fixed) { return int32_t((int64_t(fixed) + 0x8000) >> 16); }

int32_t CameraClamped(int64_t v) {
    return int32_t(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

void CameraPathStore::ensure() {
    if (!mPoints) mPoints.emplace(1, Imaging::CameraPoint{0, 0});
}

const std::vector<Imaging::CameraPoint>& CameraPathStore::points() const {
    static const std::vector<Imaging::CameraPoint> kNone;
    return mPoints ? *mPoints : kNone;
}

void CameraPathCapture::take(const Utility::BrushSavePnt& window) {
    Utility::BrushSavePnt at = window;
    if (mArea != nullptr) {
        int in[2] = {window.x, window.y}, out[2] = {window.x, window.y};
        mArea->window_fixed_to_picture_fixed(in, out);
        at.x = out[0];
        at.y = out[1];
    }
    mRing[size_t(mNext)] = at;
    mNext = (mNext + 1) & 3;
    ++mTaken;
    mLastTime = window.time;
    mLastH = CameraPixelOf(window.x);
    mLastV = CameraPixelOf(window.y);
}

void CameraPathCapture::append(const Utility::BrushSavePnt& point) {
    std::vector<Imaging::CameraPoint>* path = mStore.buffer();
    if (path != nullptr && path->size() < size_t(Imaging::kMostCameraPoints)) path->push_back({point.x, point.y});
}

void CameraPathCapture::begin(const Utility::BrushSavePnt& sample) {
    // A drag always has a path to fill, also after the path was forgotten
    // and before any run made it again.
    mStore.ensure();
    mNext = 0;
    mTaken = 0;
    mDown = true;
    take(sample);
}

void CameraPathCapture::add(const Utility::BrushSavePnt& sample) {
    if (!mDown) return;
    const int64_t dh = int64_t(CameraPixelOf(sample.x)) - mLastH, dv = int64_t(CameraPixelOf(sample.y)) - mLastV;
    const int64_t square = dh * dh + dv * dv;
    const int64_t ticks = int64_t(sample.time) - mLastTime;
    if ((ticks < kCameraQuickTicks && square < kCameraNearSquare) || square < kCameraLeastSquare) return;
    take(sample);
    if (mTaken == 2) {
        // The drag moved: the path begins again at its first sample.
        if (std::vector<Imaging::CameraPoint>* path = mStore.buffer())
            path->assign(1, Imaging::CameraPoint{back(1).x, back(1).y});
        return;
    }
    if (mTaken < 3) return;
    const Utility::BrushSavePnt& o = back(2);
    Utility::BrushSavePnt& m = back(1);
    const Utility::BrushSavePnt& n = back(0);
    // The middle sample's distance from the line through its neighbours,
    // along the unit normal of their direction (16.16).
    const int32_t dx = CameraClamped(int64_t(n.x) - o.x), dy = CameraClamped(int64_t(n.y) - o.y);
    const int length = Utility::FixedVectorLength(dx, dy);
    const int64_t ux = length != 0 ? int64_t(std::trunc(double(dx) / length * 65536.0)) : 0;
    const int64_t uy = length != 0 ? int64_t(std::trunc(double(dy) / length * 65536.0)) : 0;
    const int64_t offset = (int64_t(m.y) - o.y) * ux / 65536 - (int64_t(m.x) - o.x) * uy / 65536;
    if (std::llabs(offset) <= kCameraStraightOffset) {
        m.x = CameraClamped((2 * int64_t(m.x) + o.x + n.x) >> 2);
        m.y = CameraClamped((2 * int64_t(m.y) + o.y + n.y) >> 2);
    }
    append(m);
}

bool CameraPathCapture::end() {
    if (!mDown) return false;
    mDown = false;
    if (mTaken < 2) return false;
    append(back(0));
    return true;
}

void CameraPathCapture::samplesOf(const Document::DocEvent& event, bool pressed) {
    Tools::IStrokeSamples& samples = Tools::StrokeSamples::get();
    samples.BeginBatch(event);
    Utility::BrushSavePnt s{};
    bool any = false;
    while (samples.Next(event, s)) {
        if (pressed && !any)
            begin(s);
        else
            add(s);
        any = true;
    }
    if (any || (!pressed && Script::SpoolerHost().Tablet() != nullptr)) return;
    // No queued sample: the event's own point.
    s = Utility::BrushSavePnt{};
    s.x = int32_t(int64_t(event.windowPoint.h) * 65536);
    s.y = int32_t(int64_t(event.windowPoint.v) * 65536);
    s.time = int32_t(event.when);
    s.pressure = Script::SpoolerHost().MousePressure();
    if (pressed)
        begin(s);
    else
        add(s);
}

void CameraPathCapture::press(const Document::DocEvent& event) {
    Tools::StrokeSamples::get().Press(event);
    samplesOf(event, true);
}

void CameraPathCapture::move(const Document::DocEvent& event) {
    if (mDown) samplesOf(event, false);
}

bool CameraPathCapture::release(const Document::DocEvent& event) {
    if (!mDown) return false;
    Tools::IStrokeSamples& samples = Tools::StrokeSamples::get();
    // Every sample up to the release: the tablet's queue, or the mouse's
    // position at the release itself.
    int before = 0;
    do {
        before = mTaken;
        samplesOf(event, false);
    } while (!samples.Done() && mTaken != before);
    samples.Release();
    return end();
}

} // namespace Zantiq::Orvella::Effects
