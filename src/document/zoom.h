// Zoom steps (1 % to 1600 %), wheel zoom, scroll and rotation, view rotation,
// two-finger gestures and the optimised display that renders fast while the
// view moves.
#pragma once

#include <functional>

#include "document/doc_event.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Document {

class EditArea;

constexpr int kMinViewScale = 655;      // 1 %
constexpr int kMaxViewScale = 0x100000; // 1600 %

// The 16.16 scale of zoom menu entry `index` (-7 ... 9); 100 % for any other.
int convert_zoom(short index);
// The selected zoom menu entry, 0 ... 16.
extern short zoom_index;
// The current rotation in 16.16 radians, normalised to 0 ... 2 pi.
extern int fRotationAngle;

// The scale rounded to a tenth of a percent, with 50 % made exact.
int rounded_view_scale(int scale);
// Sets the zoom of the area, optionally bringing a picture point to the window centre.
void zoom_window(int scale, EditArea* area, bool, const DocPoint* center, bool fit);
void zoom_to_fit(EditArea* area, bool allowEnlarge, bool fit);
void update_zoom_menus();
void zoom_respond_proc();
void scale_changeproc(int logValue);
void set_zoom_factor(short index);
// The rotation matrix of an angle in radians, halves away from zero.
void rotation_matrix_of(double angle, int32_t* matrix);
void rotate_page(EditArea& area, double angle);
void rotate_canvas(double angle);
void rot_angle_update_proc(bool notify);
// The picture's middle comes to the window centre.
void center_window(EditArea* area);

// The next scale of a wheel zoom of `delta` units (10/9 in, 9/10 out, held
// within 1 % ... 1600 %).
int wheel_zoom_scale(int scale, int delta);
// The wheel over the current document: command+option rotates by a degree a
// unit, option scrolls across, command scrolls down, anything else zooms.
void HandleMouseWheel(Point windowPoint, unsigned int modifiers, int delta);

// The one-shot timer of the main event loop; headless it never fires and
// tests fire it themselves.
class IDisplayTimer {
public:
    virtual ~IDisplayTimer() = default;
    virtual void start(double /*seconds*/, std::function<void()> /*fire*/) {}
    virtual void cancel() {}
};
using DisplayTimer = Registered<IDisplayTimer>;

class COptimizedDisplayHelper {
public:
    static COptimizedDisplayHelper& instance();
    void UseOptimizedDisplay(bool lock);
    void UnlockOptimizedDisplay() { locked = false; }
    void ResetTimer();
    void OnTimer();
    bool isActive() const { return active; }
    bool isLocked() const { return locked; }
    // The "high-quality-display" switch this object turns off and back on.
    static bool highQualityDisplay;
    static constexpr double kDelay = 0.25;

private:
    bool timerPending = false;
    bool savedHighQuality = false;
    bool active = false;
    bool locked = false;
};

// Two-finger gesture settings, read from the application defaults.
struct MultiTouchSettings {
    bool disableTouchOnPenProximity = true;
    bool enablePan = true;
    bool enableZoom = true;
    bool enableRotate = true;
    float panThresholdMm = 15.0f;
    float panSensitivity = 1.0f;
    float zoomThreshold = 0.0f;
    float rotateThreshold = 0.0f;
    // Device units per millimetre used when the device does not report its size.
    float fallbackUnitsPerMm = 100.0f;
    bool penInProximity = false;
    static MultiTouchSettings& Instance();
};

// The touch surface as the platform reports it; a zero size means unknown.
struct TouchDeviceSize {
    double widthMm = 0.0;
    double widthUnits = 0.0;
};
enum class PanThresholdSource { Device, Preference };
// The pan threshold in the device's own units: from the device's size when it
// reports one, else from the preference's units per millimetre.
double PanThresholdInDeviceUnits(const TouchDeviceSize& device, const MultiTouchSettings& settings,
                                 PanThresholdSource* source = nullptr);

// Gesture entry of the edit area: the picture point under the gesture centre
// stays under it, moved by the pan, while scale and angle change.
void PanZoomRotate(EditArea& area, double x, double y, double panX, double panY, double scale,
                   double angle);
void ResetCenterOffset(EditArea& area);
void OnDoubleFingerDoubleTap(EditArea& area);
bool IgnoreFingerData();
// The updates after a gesture: the window's scroll bars, zoom menus and menus,
// and the navigator's zoom and rotation. Nothing for a null area.
void MFTUpdateWindow(EditArea* area);
void MFTUpdateNavigator(EditArea* area);
// Which movements a gesture may make, and the thresholds they start at: the
// pan in window pixels, the zoom as a change of the scale factor, the rotation
// in degrees.
bool DoPan();
bool DoZoom();
bool DoRotate();
float GetPanThreshold();
float GetPanSensitivity();
float GetZoomThreshold();
float GetRotateThreshold();

// A two-finger gesture on an edit area, fed by the window system's touch or
// touchpad events: where the fingers' centre is (window pixels), and the scale
// factor and rotation (radians, clockwise on screen) since the gesture began.
// Each movement starts once past its threshold; the end settles the view
// (ResetCenterOffset), and two quick touches that moved nothing are a double
// tap. Times are in seconds on any steady clock.
class TwoFingerGesture {
public:
    static constexpr double kTapSeconds = 0.3;
    static constexpr double kDoubleTapSeconds = 0.5;
    // False when finger data is ignored (a pen near the tablet).
    bool begin(EditArea& area, double x, double y, double seconds);
    void update(double x, double y, double factor, double rotation);
    void end(double seconds);
    bool active() const { return mArea != nullptr; }
    // The area is going away.
    void forget(EditArea* area);

private:
    EditArea* mArea = nullptr;
    EditArea* mLastTapArea = nullptr;
    double mStartScale = 1.0, mStartAngle = 0.0;
    double mStartX = 0.0, mStartY = 0.0, mLastX = 0.0, mLastY = 0.0;
    double mBegan = 0.0, mLastTap = -1.0;
    bool mPanning = false, mZooming = false, mRotating = false;
};

} // namespace Zantiq::Orvella::Document
