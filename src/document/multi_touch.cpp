/*
 * Turns frames of finger records into pan, zoom and rotation calls on the registered edit area. A
 * frame enters at ProcessFingerData, which looks up the device record and the area in the
 * MFTHelper singleton and hands both to its FingerTracker. There each finger goes from absent (0)
 * through down (1) to holding (2), and the view moves only while both slots are at 2. Distances
 * are compared in millimetres, while pan is sent in window units. Two timers run on the frames'
 * clock to recognise a double tap, whose progress must outlive the reset between gestures. Devices
 * come and go through the attach and detach callbacks.
 */
#include "document/multi_touch.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zantiq::Orvella::Document::MultiTouch {

// Default route back to the helper for an area that adds nothing of its own. The result is
// dropped, so a refusal by the framework does not show here.
void IEditArea::RegisterDeviceForFingerRead(int32_t device, int32_t fingers) {
    (void)MFTHelper::Instance().RegisterDeviceForFingerRead(this, device, fingers);
}

void IEditArea::UnregisterDeviceForFingerRead(int32_t device) { MFTHelper::Instance().UnregisterDeviceForFingerRead(device); }

// ---- MFTTimer

void MFTTimer::start(double nowMs) {
    mStart = mLast = nowMs;
    mElapsed = 0;
    mStarted = true;
    // Set only by a measurement: a lone finger's lift is no quick touch.
    mNotElapsed = false;
}

// The verdict is stored, not live: delayNotElapsed() keeps answering for the last evaluate() until
// the next evaluate(), start() or reset(). A timer that was not started measures infinity, so no
// delay can exceed it.
void MFTTimer::evaluate(double nowMs) {
    mLast = nowMs;
    mElapsed = mStarted ? nowMs - mStart : std::numeric_limits<double>::infinity();
    mNotElapsed = mElapsed < mDelay;
}

void MFTTimer::reset() {
    mStart = mLast = mElapsed = 0;
    mStarted = false;
    mNotElapsed = false;
}

// ---- FingerTracker

namespace {

constexpr double kShortDelayMs = 100.0;
constexpr double kLongDelayMs = 1000.0;

// Units per millimetre of one axis; a device without a size counts one unit
// a millimetre rather than dividing by zero.
double touchUnitsPerMm(float logicalExtent, float origin, float physical) {
    const float u = (logicalExtent - origin) / physical;
    return std::isfinite(u) && u > 0.0f ? double(u) : 1.0;
}

} // namespace

// A pad reports fractions, which are stretched over the whole area: x = 0.25 in an area from 100
// to 900 gives 300. A display reports screen positions, which the area converts itself.
FingerTracker::Vec FingerTracker::toWindow(const TouchFinger& f) const {
    Vec at{double(f.x), double(f.y)};
    if (mDevice.type == kOpaqueDevice) {
        double left = 0, top = 0, right = 0, bottom = 0;
        mArea->areaBounds(left, top, right, bottom);
        at = {left + (right - left) * f.x, top + (bottom - top) * f.y};
    } else if (mDevice.type == kDisplayDevice) {
        mArea->areaGlobalToLocal(at.x, at.y);
    }
    return at;
}

// Needs startGesture() to have run, because reset() leaves the units at zero.
FingerTracker::Vec FingerTracker::perMm(const Vec& v) const { return {v.x / mUnitsPerMm.x, v.y / mUnitsPerMm.y}; }

// Clears one gesture but leaves mTapTracking, mBetweenTaps and the processing flags with their end
// times alone. A double tap spans two gestures with a reset between them, so clearing those here
// would lose the first tap.
void FingerTracker::reset() {
    mCur1 = mCur2 = mPrev1 = mPrev2 = {};
    mStartVector = mCurVector = {};
    mStartNorm = mCurNorm = 0;
    mPanDistance = mPanDistanceF1 = mPanDistanceF2 = {};
    mAngleOffset = mZoomOffset = 0;
    mUnitsPerMm = {};
    mDoPan = mDoZoom = mDoRotate = true;
    mPanThreshold = mZoomThreshold = mRotateThreshold = mZoomThresholdOffset = 0;
    mPanSensitivity = mRotateThresholdSign = 1;
    mCheckPan = mCheckZoom = mCheckRotate = true;
    mFingerID1 = mFingerID2 = -1;
    mFingerState1 = mFingerState2 = 0;
    mTwoFingers.reset();
}

// Runs each time a finger goes from down to holding, so the view's angle and scale are taken
// afresh as the base that the later absolute values build on. The user's settings are read for
// pads only; a display follows the fingers with zero thresholds.
void FingerTracker::startGesture(double) {
    mAngleOffset = mArea->areaGetViewRotAngle();
    mZoomOffset = mArea->areaGetScaleFactor();
    if (mDevice.type == kOpaqueDevice) {
        mDoPan = mArea->DoPan();
        mDoZoom = mArea->DoZoom();
        mDoRotate = mArea->DoRotate();
        mPanThreshold = mArea->GetPanThreshold();
        mPanSensitivity = mArea->GetPanSensitivity();
        mZoomThreshold = mArea->GetZoomThreshold();
        mRotateThreshold = mArea->GetRotateThreshold();
    } else {
        mDoPan = mDoZoom = mDoRotate = true;
        mPanThreshold = mZoomThreshold = mRotateThreshold = 0;
        mPanSensitivity = 1;
    }
    mPanDistance = mPanDistanceF1 = mPanDistanceF2 = {};
    mZoomThresholdOffset = 0;
    mRotateThresholdSign = 1;
    mCheckPan = mCheckZoom = mCheckRotate = true;
    const double uX = touchUnitsPerMm(mDevice.logicalWidth, mDevice.logicalOriginX, mDevice.physicalSizeX);
    const double uY = touchUnitsPerMm(mDevice.logicalHeight, mDevice.logicalOriginY, mDevice.physicalSizeY);
    if (mDevice.type == kOpaqueDevice) {
        double left = 0, top = 0, right = 0, bottom = 0;
        mArea->areaBounds(left, top, right, bottom);
        // Pad units are fractions per millimetre, scaled here to the window. With 0.005 of the pad
        // per millimetre and an area 1000 wide, one millimetre is 5 window units.
        mUnitsPerMm = {(right - left) * uX, (bottom - top) * uY};
    } else if (mDevice.type == kDisplayDevice) {
        double x = uX, y = uY, ox = 0, oy = 0;
        mArea->areaGlobalToLocal(x, y);
        // Mapping the origin as well and subtracting it removes the window's offset. At 4 units a
        // millimetre in a window starting at 300, the points map to -296 and -300, and the
        // difference is 4 again.
        mArea->areaGlobalToLocal(ox, oy);
        mUnitsPerMm = {x - ox, y - oy};
    } else {
        mUnitsPerMm = {uX, uY};
    }
    // A scale that maps to nothing would divide by zero below.
    if (!(std::fabs(mUnitsPerMm.x) > 0.0) || !std::isfinite(mUnitsPerMm.x)) mUnitsPerMm.x = 1.0;
    if (!(std::fabs(mUnitsPerMm.y) > 0.0) || !std::isfinite(mUnitsPerMm.y)) mUnitsPerMm.y = 1.0;
}

// Fills the first free slot; a repeated touch-down of a finger still in state 1 keeps its slot.
// The first finger starts mTwoFingers and the second measures it, so only two fingers landing less
// than 300 ms apart can count towards a tap. Tap progress runs 1 idle, 2 first tap down, 3 first
// tap lifted, 4 second tap down.
void FingerTracker::touchDown(const TouchFinger& f, double nowMs) {
    mShortFlag = mLongFlag = true;
    mShortUntil = mLongUntil = std::numeric_limits<double>::infinity();
    if (mFingerState1 == 0 || (f.fingerID == mFingerID1 && mFingerState1 == 1)) {
        mFingerID1 = f.fingerID;
        mFingerState1 = 1;
        mTwoFingers.start(nowMs);
    } else if (mFingerState2 == 0 || (f.fingerID == mFingerID2 && mFingerState2 == 1)) {
        mFingerID2 = f.fingerID;
        mFingerState2 = 1;
        mTwoFingers.evaluate(nowMs);
        if (mTwoFingers.delayNotElapsed()) {
            if (mTapTracking == 1) {
                // Started at the first tap's landing and not restarted by the second, so this one
                // delay covers the whole double tap.
                mBetweenTaps.start(nowMs);
                mTapTracking = 2;
            } else if (mTapTracking == 3) {
                mBetweenTaps.evaluate(nowMs);
                if (mBetweenTaps.delayNotElapsed()) {
                    mTapTracking = 4;
                } else {
                    mTapTracking = 1;
                    mBetweenTaps.reset();
                }
            }
        } else {
            mTapTracking = 1;
            mBetweenTaps.reset();
        }
    }
}

// A finger is promoted to holding only once the other is at least down, so a lone finger never
// starts a gesture. Whichever finger is promoted second sets the start vector, which runs from
// finger 1 to finger 2 in both branches; swapping it would turn the angle by half a circle.
void FingerTracker::hold(const TouchFinger& f, const Vec& at) {
    if (f.fingerID == mFingerID1 && mFingerState1 == 1 && (mFingerState2 == 1 || mFingerState2 == 2)) {
        mFingerState1 = 2;
        // Must come before perMm() below, which divides by the units set here.
        startGesture(0);
        mPrev1 = mCur1 = at;
        if (mFingerState2 == 2) {
            mStartVector = perMm({mPrev2.x - at.x, mPrev2.y - at.y});
            mStartNorm = std::hypot(mStartVector.x, mStartVector.y);
        }
    }
    if (f.fingerID == mFingerID2 && mFingerState2 == 1 && (mFingerState1 == 1 || mFingerState1 == 2)) {
        mFingerState2 = 2;
        startGesture(0);
        mPrev2 = mCur2 = at;
        if (mFingerState1 == 2) {
            mStartVector = perMm({at.x - mPrev1.x, at.y - mPrev1.y});
            mStartNorm = std::hypot(mStartVector.x, mStartVector.y);
        }
    }
    if (mFingerState1 == 2 && mFingerState2 == 2) {
        if (f.fingerID == mFingerID1) {
            mPrev1 = mCur1;
            // Averaging with the last position smooths jitter at the cost of some lag: from 100,
            // two readings of 110 give 105 and then 107.5. A finger promoted in this very call is
            // averaged with itself and stays put.
            mCur1 = {(at.x + mCur1.x) * 0.5, (at.y + mCur1.y) * 0.5};
        } else if (f.fingerID == mFingerID2) {
            mPrev2 = mCur2;
            mCur2 = {(at.x + mCur2.x) * 0.5, (at.y + mCur2.y) * 0.5};
        }
    }
}

void FingerTracker::gestureStep() {
    mCurVector = perMm({mCur2.x - mCur1.x, mCur2.y - mCur1.y});
    mCurNorm = std::hypot(mCurVector.x, mCurVector.y);
    // Fingers that started at one point give no start distance or direction:
    // the first frame that parts them becomes the start.
    if (!(mStartNorm > 0.0)) {
        mStartVector = mCurVector;
        mStartNorm = mCurNorm;
    }
    const bool haveStart = mStartNorm > 0.0;

    Vec pan{};
    if (mDoPan) {
        // Previous minus current midpoint, so the pan is opposite to the fingers' movement: both
        // going from 100 to 105 gives -5 at sensitivity 1.
        pan = {((mPrev1.x + mPrev2.x) - (mCur1.x + mCur2.x)) * 0.5 * mPanSensitivity,
               ((mPrev1.y + mPrev2.y) - (mCur1.y + mCur2.y)) * 0.5 * mPanSensitivity};
        if (mCheckPan) {
            const Vec p = perMm(pan), f1 = perMm({mPrev1.x - mCur1.x, mPrev1.y - mCur1.y}),
                      f2 = perMm({mPrev2.x - mCur2.x, mPrev2.y - mCur2.y});
            mPanDistance = {mPanDistance.x + p.x, mPanDistance.y + p.y};
            mPanDistanceF1 = {mPanDistanceF1.x + f1.x, mPanDistanceF1.y + f1.y};
            mPanDistanceF2 = {mPanDistanceF2.x + f2.x, mPanDistanceF2.y + f2.y};
            const auto len = [](const Vec& v) { return std::hypot(v.x, v.y); };
            // The midpoint and each finger must all have travelled the threshold. In a pinch or a
            // turn the midpoint hardly moves, which keeps the pan out of it. The sums are vectors,
            // so shaking back and forth cancels out. Once passed, the check stays off for the rest
            // of the gesture.
            if (len(mPanDistance) < mPanThreshold || len(mPanDistanceF1) < mPanThreshold ||
                len(mPanDistanceF2) < mPanThreshold)
                pan = {};
            else
                mCheckPan = false;
        }
    }

    double scale = mZoomOffset;
    if (mDoZoom && haveStart) {
        const double ratio = mCurNorm / mStartNorm;
        if (mCheckZoom) {
            // The ratio at the crossing becomes the new zero point, so the zoom starts without a
            // jump. Starting 40 mm apart and crossing at 50 stores 1.25; at 60 the ratio 1.5 gives
            // 1.5 / 1.25 = 1.2 times the original scale. Requiring a ratio above zero keeps the
            // later division valid.
            if (std::fabs(mCurNorm - mStartNorm) > mZoomThreshold && ratio > 0.0) {
                mZoomThresholdOffset = ratio;
                mCheckZoom = false;
            }
        } else {
            scale = mZoomOffset * ratio / mZoomThresholdOffset;
        }
    }

    double angle = mAngleOffset;
    if (mDoRotate && haveStart && mCurNorm > 0.0) {
        const double dot = mCurVector.x * mStartVector.x + mCurVector.y * mStartVector.y;
        // Rounding can push the cosine just past 1, where acos would give NaN, hence the clamp.
        // The angle has no sign; the cross product below supplies the direction.
        const double theta = std::acos(std::clamp(dot / (mStartNorm * mCurNorm), -1.0, 1.0));
        const double cross = mCurVector.y * mStartVector.x - mCurVector.x * mStartVector.y;
        if (mCheckRotate) {
            if (theta > mRotateThreshold) {
                if (cross > 0) mRotateThresholdSign = -1;
                mCheckRotate = false;
            }
        } else {
            // Takes the threshold off the turn so that rotation also starts without a jump. With
            // offset 0, threshold 0.1, theta 0.3 and a positive cross product, the base is 0.1 and
            // the angle -0.2. The sign is kept from the crossing, so turning back through the
            // start direction stays continuous.
            const double base = mAngleOffset - mRotateThresholdSign * mRotateThreshold;
            angle = cross > 0 ? base - theta : base + theta;
        }
    }

    if (!mDoPan && !mDoZoom && !mDoRotate) return;
    // Ignored touch also forgets a tap in progress and ends the processing flags at once.
    if (mArea->IgnoreFingerData()) {
        mTapTracking = 1;
        mBetweenTaps.reset();
        mShortFlag = mLongFlag = false;
        return;
    }
    // The pan is this frame's step alone, while scale and angle are absolute values for the view.
    mArea->PanZoomRotate((mCur1.x + mCur2.x) * 0.5, (mCur1.y + mCur2.y) * 0.5, pan.x, pan.y, scale, angle);
}

// Runs on every frame that leaves both slots empty. The quick branch rests on the measurement from
// the second finger's landing, not on how long the fingers stayed. Its reset() clears that timer,
// so later empty frames take the other branch, which keeps state 3 while waiting for the second
// tap.
void FingerTracker::endGesture(double nowMs) {
    if (mTwoFingers.delayNotElapsed()) {
        if (mTapTracking == 2) {
            mTapTracking = 3;
        } else {
            if (mTapTracking == 4 && !mArea->IgnoreFingerData()) mArea->OnDoubleFingerDoubleTap();
            mTapTracking = 1;
            mBetweenTaps.reset();
        }
        mArea->ResetCenterOffset();
        reset();
        mShortUntil = nowMs + kShortDelayMs;
        mLongUntil = nowMs + kLongDelayMs;
    } else {
        if (mTapTracking != 3) {
            mTapTracking = 1;
            mBetweenTaps.reset();
        }
        reset();
    }
}

void FingerTracker::process(const TouchFrame& frame, const TouchCapability& device, IEditArea* area) {
    mArea = area;
    if (mArea == nullptr) {
        reset();
        return;
    }
    mDevice = device;
    const std::vector<TouchFinger>& fingers = frame.fingers;
    const double now = frame.timeMs;
    // A new finger landing where another is still tracked means that finger's lift was not seen,
    // so the old gesture is dropped first.
    if (fingers.size() == 2 &&
        ((fingers[0].touchState == kTouchDown && fingers[0].fingerID != mFingerID1 && mFingerState1 != 0) ||
         (fingers[1].touchState == kTouchDown && fingers[1].fingerID != mFingerID2 && mFingerState2 != 0)))
        reset();
    // Checked on every frame, so the second tap must also lift within 800 ms of the first landing.
    // Landing again at 500 and lifting at 700 is a double tap; lifting at 850 is not.
    mBetweenTaps.evaluate(now);
    if (!mBetweenTaps.delayNotElapsed()) {
        mTapTracking = 1;
        mBetweenTaps.reset();
    }
    // A third finger cancels a gesture that is still forming, but one with both fingers already
    // holding carries on.
    if (fingers.size() > 2 && !(mFingerState1 == 2 && mFingerState2 == 2)) {
        mArea->ResetCenterOffset();
        reset();
        return;
    }
    for (const TouchFinger& f : fingers) {
        // Confidence is asked of holds only. Lifts are read regardless, or a slot would stay
        // taken.
        const bool read = f.touchState == kTouchDown || f.touchState == kTouchUp ||
                          (f.touchState == kTouchHold && f.confidence);
        if (!read) continue;
        const Vec at = toWindow(f);
        if (f.touchState == kTouchDown) {
            touchDown(f, now);
        } else if (f.touchState == kTouchHold) {
            hold(f, at);
        } else if (f.fingerID == mFingerID1) {
            mFingerID1 = -1;
            mFingerState1 = 0;
        } else if (f.fingerID == mFingerID2) {
            mFingerID2 = -1;
            mFingerState2 = 0;
        }
    }
    // A possible second tap must not move the view. Positions are still followed meanwhile, so if
    // the delay runs out the gesture continues without a leap in the pan.
    if (mTapTracking != 4 && mFingerState1 == 2 && mFingerState2 == 2) gestureStep();
    if (mFingerState1 == 0 && mFingerState2 == 0) endGesture(now);
}

// ---- MFTHelper

MFTHelper& MFTHelper::Instance() {
    static MFTHelper gMFTHelper;
    return gMFTHelper;
}

// On failure mStatus keeps the failing call's code. Being nonzero, it also stops Quit() from
// closing the framework a second time.
bool MFTHelper::Init(bool useHitRect) {
    mUseHitRect = useHitRect;
    ITouchFramework& framework = TouchFramework::get();
    if (!framework.present()) return false;
    mStatus = framework.initialize(2);
    if (mStatus != 0) return false;
    // A framework that takes the attach callback but not the detach one would
    // leave devices behind: both or neither.
    if (const int attached = framework.registerAttachCallback(&AttachCallback, nullptr); attached != 0) {
        framework.quit();
        mStatus = attached;
        return false;
    }
    if (const int detached = framework.registerDetachCallback(&DetachCallback, nullptr); detached != 0) {
        (void)framework.registerAttachCallback(nullptr, nullptr);
        framework.quit();
        mStatus = detached;
        return false;
    }
    return true;
}

void MFTHelper::Quit() {
    ITouchFramework& framework = TouchFramework::get();
    if (mStatus == 0 && framework.present()) framework.quit();
    mStatus = 4;
}

// A device already known keeps its first record. The record must be stored before registering,
// since registerDevice() reads the type from it. Without an area the device is only remembered
// until RegisterAllDevicesForFingerRead().
void MFTHelper::AddDeviceInfo(const TouchCapability& capability) {
    if (mDevices.count(capability.deviceID) != 0) return;
    mDevices[capability.deviceID] = capability;
    if (mArea) mArea->RegisterDeviceForFingerRead(capability.deviceID, capability.fingerMax);
}

// Unregisters before erasing: the other way round, GetDeviceInfo() would put a blank record back.
void MFTHelper::RemoveDeviceInfo(int32_t device) {
    if (mDevices.count(device) == 0) return;
    if (mArea) mArea->UnregisterDeviceForFingerRead(device);
    mDevices.erase(device);
}

// An unknown id gets a blank record, whose type 0 reads as an opaque pad. Use knows() to ask
// without adding.
TouchCapability& MFTHelper::GetDeviceInfo(int32_t device) {
    auto [at, added] = mDevices.try_emplace(device);
    if (added) at->second.deviceID = device;
    return at->second;
}

// Answers 0 also where there is nothing to register: a display when hit rectangles are off, or a
// type not handled. A pad has no place on the screen and so passes no rectangle.
int MFTHelper::registerDevice(int32_t device, bool on) {
    const TouchCapability& capability = GetDeviceInfo(device);
    const float* hit = nullptr;
    if (capability.type == kDisplayDevice) {
        if (!mUseHitRect) return 0;
        hit = mHitRect;
    } else if (capability.type != kOpaqueDevice) {
        return 0;
    }
    return TouchFramework::get().registerFingerReadCallback(device, hit, 0, on ? &ProcessFingerData : nullptr, nullptr);
}

// The area and rectangle are set first because registration uses them. A refusal does not undo the
// devices already registered.
bool MFTHelper::RegisterAllDevicesForFingerRead(IEditArea* area, float x, float y, float width, float height) {
    mArea = area;
    mHitRect[0] = x;
    mHitRect[1] = y;
    mHitRect[2] = width;
    mHitRect[3] = height;
    bool all = true;
    std::vector<int32_t> devices;
    for (const auto& [device, capability] : mDevices) devices.push_back(device);
    // The call stands left of && so that every device is tried even after one has failed.
    for (int32_t device : devices) all = registerDevice(device, true) == 0 && all;
    return all;
}

void MFTHelper::UnregisterAllDevicesForFingerRead() {
    // Cleared first, so a frame that still arrives finds no area and only resets the tracker.
    mArea = nullptr;
    std::vector<int32_t> devices;
    for (const auto& [device, capability] : mDevices) devices.push_back(device);
    for (int32_t device : devices) (void)registerDevice(device, false);
    for (float& v : mHitRect) v = 0;
    mTracker.reset();
}

// The area argument is not adopted; gestures go to the one set by
// RegisterAllDevicesForFingerRead().
bool MFTHelper::RegisterDeviceForFingerRead(IEditArea*, int32_t device, int32_t) { return registerDevice(device, true) == 0; }

void MFTHelper::UnregisterDeviceForFingerRead(int32_t device) { (void)registerDevice(device, false); }

void AttachCallback(const TouchCapability& capability, void*) { MFTHelper::Instance().AddDeviceInfo(capability); }

void DetachCallback(int32_t device, void*) { MFTHelper::Instance().RemoveDeviceInfo(device); }

int ProcessFingerData(const TouchFrame& frame, void*) {
    MFTHelper& helper = MFTHelper::Instance();
    // A device without a record is not one the framework announced: nothing to read it by.
    if (!helper.knows(frame.deviceID)) {
        // A null area makes process() reset and return before it looks at the frame or device.
        helper.tracker().process(TouchFrame{}, TouchCapability{}, nullptr);
        return 0;
    }
    helper.tracker().process(frame, helper.GetDeviceInfo(frame.deviceID), helper.area());
    return 0;
}

} // namespace Zantiq::Orvella::Document::MultiTouch
