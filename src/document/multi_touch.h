// Two-finger navigation of the current document from a touch device: moving
// two fingers pans the view, spreading or pinching them zooms it, turning
// them rotates it, and a quick two-finger double tap resets the view. The
// touch framework (ITouchFramework, registered by the window system's side)
// reports devices and frames of finger records; MFTHelper keeps the devices
// and the edit area that receives gestures, and ProcessFingerData turns
// frames into calls on that edit area (IEditArea). Time comes from the
// frames, so the same frames always give the same view.
#pragma once

#include "platform/core/registered.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Zantiq::Orvella::Document::MultiTouch {

// A touch device as the framework describes it.
struct TouchCapability {
    int32_t version = 0;
    int32_t deviceID = 0;
    int32_t type = 0; // 0 an opaque pad, 1 a display; others are not handled
    float logicalOriginX = 0, logicalOriginY = 0;
    float logicalWidth = 0, logicalHeight = 0;
    float physicalSizeX = 0, physicalSizeY = 0; // millimetres
    int32_t fingerMax = 0;
};
enum { kOpaqueDevice = 0, kDisplayDevice = 1 };
enum { kTouchDown = 1, kTouchHold = 2, kTouchUp = 3 };

struct TouchFinger {
    int32_t fingerID = 0;
    float x = 0, y = 0; // fractions of a pad, screen coordinates of a display
    bool confidence = false;
    int32_t touchState = 0;
};

// One frame of a device's fingers, at a time in milliseconds on a steady clock.
struct TouchFrame {
    int32_t deviceID = 0;
    double timeMs = 0;
    std::vector<TouchFinger> fingers;
};

// The edit area as gestures drive it. Coordinates are the area's window
// coordinates; angles in radians.
class IEditArea {
public:
    virtual ~IEditArea() = default;
    virtual void areaBounds(double& left, double& top, double& right, double& bottom) = 0;
    virtual void areaGlobalToLocal(double& x, double& y) = 0;
    virtual double areaGetViewRotAngle() = 0;
    virtual double areaGetScaleFactor() = 0;
    // The user's gesture settings (touch pads only): thresholds in
    // millimetres, the rotation's in radians.
    virtual bool DoPan() = 0;
    virtual bool DoZoom() = 0;
    virtual bool DoRotate() = 0;
    virtual double GetPanThreshold() = 0;
    virtual double GetPanSensitivity() = 0;
    virtual double GetZoomThreshold() = 0;
    virtual double GetRotateThreshold() = 0;
    // True while touch is to be ignored (a pen near the tablet).
    virtual bool IgnoreFingerData() = 0;
    virtual void PanZoomRotate(double x, double y, double panX, double panY, double scale, double angle) = 0;
    virtual void ResetCenterOffset() = 0;
    virtual void OnDoubleFingerDoubleTap() = 0;
    virtual void RegisterDeviceForFingerRead(int32_t device, int32_t fingers);
    virtual void UnregisterDeviceForFingerRead(int32_t device);
};

using AttachCallbackProc = void (*)(const TouchCapability& capability, void* userData);
using DetachCallbackProc = void (*)(int32_t device, void* userData);
using FingerCallbackProc = int (*)(const TouchFrame& frame, void* userData);

// The touch framework. Each call answers 0 on success. The default is a
// program without one: not present.
class ITouchFramework {
public:
    virtual ~ITouchFramework() = default;
    virtual bool present() { return false; }
    virtual int initialize(int /*apiVersion*/) { return 4; }
    virtual int registerAttachCallback(AttachCallbackProc /*callback*/, void* /*userData*/) { return 4; }
    virtual int registerDetachCallback(DetachCallbackProc /*callback*/, void* /*userData*/) { return 4; }
    // A null callback unregisters the device; hitRect (x, y, width, height) may be null.
    virtual int registerFingerReadCallback(int32_t /*device*/, const float* /*hitRect*/, int /*mode*/,
                                           FingerCallbackProc /*callback*/, void* /*userData*/) {
        return 4;
    }
    virtual void quit() {}
};
using TouchFramework = Registered<ITouchFramework>;

// Time between two events, on the frames' clock.
class MFTTimer {
public:
    explicit MFTTimer(double delayMs) : mDelay(delayMs) {}
    void start(double nowMs);
    // Measures the time since the start; a timer not started has always elapsed.
    void evaluate(double nowMs);
    void reset();
    bool delayNotElapsed() const { return mNotElapsed; }
    double elapsedMs() const { return mElapsed; }

private:
    double mStart = 0, mLast = 0, mElapsed = 0;
    double mDelay;
    bool mStarted = false;
    bool mNotElapsed = false;
};

// The state of one two-finger gesture and of the double tap across gestures.
class FingerTracker {
public:
    // One frame of the device described by `device`, for the area (null: none registered).
    void process(const TouchFrame& frame, const TouchCapability& device, IEditArea* area);
    void reset();
    int tapTracking() const { return mTapTracking; }
    // Whether finger data was being processed at the time (set at a
    // touch-down, cleared 0.1 s and 1 s after a quick gesture's end).
    bool processingShort(double nowMs) const { return mShortFlag && nowMs < mShortUntil; }
    bool processingLong(double nowMs) const { return mLongFlag && nowMs < mLongUntil; }

private:
    struct Vec {
        double x = 0, y = 0;
    };
    Vec toWindow(const TouchFinger& f) const;
    void startGesture(double nowMs);
    void gestureStep();
    void endGesture(double nowMs);
    void touchDown(const TouchFinger& f, double nowMs);
    void hold(const TouchFinger& f, const Vec& at);
    Vec perMm(const Vec& v) const;

    IEditArea* mArea = nullptr;
    TouchCapability mDevice;
    double mShortUntil = 0, mLongUntil = 0;
    bool mShortFlag = false, mLongFlag = false;
    MFTTimer mBetweenTaps{800};
    MFTTimer mTwoFingers{300};
    int mTapTracking = 1;
    int32_t mFingerID1 = -1, mFingerID2 = -1;
    int mFingerState1 = 0, mFingerState2 = 0;
    Vec mCur1, mCur2, mPrev1, mPrev2;
    Vec mStartVector, mCurVector;
    double mStartNorm = 0, mCurNorm = 0;
    Vec mPanDistance, mPanDistanceF1, mPanDistanceF2;
    double mAngleOffset = 0, mZoomOffset = 0;
    double mPanThreshold = 0, mPanSensitivity = 1;
    double mZoomThreshold = 0, mZoomThresholdOffset = 0;
    double mRotateThreshold = 0, mRotateThresholdSign = 1;
    bool mCheckPan = true, mCheckZoom = true, mCheckRotate = true;
    bool mDoPan = true, mDoZoom = true, mDoRotate = true;
    Vec mUnitsPerMm;
};

// The attached touch devices and the edit area that receives gestures.
class MFTHelper {
public:
    static MFTHelper& Instance();

    // Starts the framework when there is one; false when it is missing, does
    // not start, or refuses the device callbacks (the status then tells).
    bool Init(bool useHitRect);
    void Quit();
    void AddDeviceInfo(const TouchCapability& capability);
    void RemoveDeviceInfo(int32_t device);
    TouchCapability& GetDeviceInfo(int32_t device);
    bool RegisterAllDevicesForFingerRead(IEditArea* area, float x, float y, float width, float height);
    void UnregisterAllDevicesForFingerRead();
    // False when the framework refuses the device.
    bool RegisterDeviceForFingerRead(IEditArea* area, int32_t device, int32_t fingers);
    void UnregisterDeviceForFingerRead(int32_t device);

    int status() const { return mStatus; }
    IEditArea* area() const { return mArea; }
    bool knows(int32_t device) const { return mDevices.count(device) != 0; }
    FingerTracker& tracker() { return mTracker; }

private:
    int registerDevice(int32_t device, bool on);

    int mStatus = 4;
    IEditArea* mArea = nullptr;
    float mHitRect[4] = {0, 0, 0, 0};
    bool mUseHitRect = false;
    std::map<int32_t, TouchCapability> mDevices;
    FingerTracker mTracker;
};

void AttachCallback(const TouchCapability& capability, void* userData);
void DetachCallback(int32_t device, void* userData);
// One frame for the registered edit area; answers 0.
int ProcessFingerData(const TouchFrame& frame, void* userData);

} // namespace Zantiq::Orvella::Document::MultiTouch
