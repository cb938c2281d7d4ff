/*
 * Feeds Qt touch events to the multi-touch helper and carries the gestures it finds back to an
 * edit area. QtTouchFramework numbers the pointing devices, announces them through the attach
 * callback and hands each touch event, as a frame of fingers, to the reader stored under the
 * device's number. EditAreaTouchTarget answers for the area's bounds, thresholds and switches and
 * passes the gestures on to the document's functions. The callbacks can be registered only after
 * initialize has succeeded, and quit drops them again. The device numbers are shared by the
 * announcement, the reader table and the frames, so all three must use deviceNumber.
 */
#include "document_qt/touch_frames.h"

#include "document/edit_area.h"
#include "document/zoom.h"

#include <QGuiApplication>
#include <QInputDevice>
#include <QPointingDevice>
#include <QScreen>
#include <QTouchEvent>
#include <QWidget>

#include <numbers>

namespace Zantiq::Orvella::Document::QtUi {

namespace MT = MultiTouch;

EditAreaTouchTarget::~EditAreaTouchTarget() {
    // The check matters with several windows: destroying one target must not end the reading that
    // another target has since taken over.
    if (MT::MFTHelper::Instance().area() == this) MT::MFTHelper::Instance().UnregisterAllDevicesForFingerRead();
}

QRect EditAreaTouchTarget::globalFrame() const { return QRect(mView.mapToGlobal(QPoint(0, 0)), mView.size()); }

// The bounds are in the widget's own coordinates with the origin at 0, the same space
// areaGlobalToLocal converts into.
void EditAreaTouchTarget::areaBounds(double& left, double& top, double& right, double& bottom) {
    left = top = 0;
    right = mView.width();
    bottom = mView.height();
}

void EditAreaTouchTarget::areaGlobalToLocal(double& x, double& y) {
    const QPointF local = mView.mapFromGlobal(QPointF(x, y));
    x = local.x();
    y = local.y();
}

double EditAreaTouchTarget::areaGetViewRotAngle() { return mArea.areaGetViewRotAngle(); }
double EditAreaTouchTarget::areaGetScaleFactor() { return mArea.areaGetScaleFactor(); }
// The Document:: qualifier is needed in these forwarders: a plain DoPan() would find this member
// and call itself without end.
bool EditAreaTouchTarget::DoPan() { return Document::DoPan(); }
bool EditAreaTouchTarget::DoZoom() { return Document::DoZoom(); }
bool EditAreaTouchTarget::DoRotate() { return Document::DoRotate(); }
double EditAreaTouchTarget::GetPanThreshold() { return Document::GetPanThreshold(); }
double EditAreaTouchTarget::GetPanSensitivity() { return Document::GetPanSensitivity(); }
double EditAreaTouchTarget::GetZoomThreshold() { return Document::GetZoomThreshold(); }
// The preference is in degrees.
double EditAreaTouchTarget::GetRotateThreshold() { return Document::GetRotateThreshold() * std::numbers::pi / 180.0; }
bool EditAreaTouchTarget::IgnoreFingerData() { return Document::IgnoreFingerData(); }

void EditAreaTouchTarget::PanZoomRotate(double x, double y, double panX, double panY, double scale, double angle) {
    Document::PanZoomRotate(mArea, x, y, panX, panY, scale, angle);
}

void EditAreaTouchTarget::ResetCenterOffset() {
    Document::ResetCenterOffset(mArea);
}

void EditAreaTouchTarget::OnDoubleFingerDoubleTap() { Document::OnDoubleFingerDoubleTap(mArea); }

// Returns 0 on success and 1 on refusal, as the register functions do. Without an application
// object there are no devices to ask Qt for, so the start is refused.
int QtTouchFramework::initialize(int apiVersion) {
    if (apiVersion < 1 || qApp == nullptr) return 1;
    mStarted = true;
    return 0;
}

// The callback can run before this function returns, once for each touch device present. userData
// is not kept: it goes only to these calls, and a device announced later by deliver comes with
// null. A null callback clears the old one and announces nothing.
int QtTouchFramework::registerAttachCallback(MT::AttachCallbackProc callback, void* userData) {
    if (!mStarted) return 1;
    mAttach = callback;
    // The devices there now are announced at once.
    if (mAttach)
        for (const QInputDevice* device : QInputDevice::devices())
            if (device->type() == QInputDevice::DeviceType::TouchScreen || device->type() == QInputDevice::DeviceType::TouchPad) {
                // The type test above makes this downcast valid. Taking the number here also
                // enters the device in mNumbers, so deliver does not announce it a second time.
                const auto* pointing = static_cast<const QPointingDevice*>(device);
                mAttach(capabilityOf(pointing, deviceNumber(pointing)), userData);
            }
    return 0;
}

int QtTouchFramework::registerDetachCallback(MT::DetachCallbackProc callback, void*) {
    if (!mStarted) return 1;
    mDetach = callback;
    return 0;
}

int QtTouchFramework::registerFingerReadCallback(int32_t device, const float*, int mode, MT::FingerCallbackProc callback,
                                                 void*) {
    // Mode 0 is the only one accepted. There is one reader for each device number: a second
    // registration replaces the first, and a null callback removes it.
    if (!mStarted || mode != 0) return 1;
    if (callback)
        mReaders[device] = callback;
    else
        mReaders.erase(device);
    return 0;
}

void QtTouchFramework::quit() {
    mStarted = false;
    mAttach = nullptr;
    mDetach = nullptr;
    // mNumbers is left alone, so a device has the same number after a new start.
    mReaders.clear();
}

int32_t QtTouchFramework::deviceNumber(const QPointingDevice* device) {
    // The size is read before the insertion, so the first device gets 1 and, with two known, the
    // next gets 3. A known device keeps its number; as entries are not removed, no number is given
    // twice.
    auto [at, added] = mNumbers.try_emplace(device, int32_t(mNumbers.size() + 1));
    return at->second;
}

MT::TouchCapability QtTouchFramework::capabilityOf(const QPointingDevice* device, int32_t number) const {
    MT::TouchCapability c;
    c.version = 2;
    c.deviceID = number;
    c.fingerMax = device->maximumPoints();
    if (device->type() == QInputDevice::DeviceType::TouchScreen) {
        // Screen coordinates; the screen tells its size in millimetres.
        c.type = MT::kDisplayDevice;
        const QScreen* screen = QGuiApplication::primaryScreen();
        const QRect geometry = screen ? screen->geometry() : QRect(0, 0, 1920, 1080);
        const QSizeF mm = screen ? screen->physicalSize() : QSizeF();
        c.logicalOriginX = float(geometry.x());
        c.logicalOriginY = float(geometry.y());
        c.logicalWidth = float(geometry.x() + geometry.width());
        c.logicalHeight = float(geometry.y() + geometry.height());
        // 96 dots an inch when the screen does not say.
        c.physicalSizeX = mm.width() > 0 ? float(mm.width()) : float(geometry.width() * 25.4 / 96.0);
        // Width and height fall back separately: 1080 pixels without a stated height become 1080 *
        // 25.4 / 96 = 285.75 mm.
        c.physicalSizeY = mm.height() > 0 ? float(mm.height()) : float(geometry.height() * 25.4 / 96.0);
    } else {
        // Fractions of the pad, whose size Qt does not tell: a common pad's.
        c.type = MT::kOpaqueDevice;
        // The extent of 1 matches the normalized positions that deliver sends for pads.
        c.logicalWidth = c.logicalHeight = 1.0f;
        c.physicalSizeX = 100.0f;
        c.physicalSizeY = 70.0f;
    }
    return c;
}

bool QtTouchFramework::deliver(const QTouchEvent& event, EditAreaTouchTarget& target) {
    const QPointingDevice* device = event.pointingDevice();
    if (!mStarted || device == nullptr) return false;
    MT::MFTHelper& helper = MT::MFTHelper::Instance();
    // This must be asked before deviceNumber, which enters the device and would make it look
    // known.
    const bool known = mNumbers.count(device) != 0;
    const int32_t number = deviceNumber(device);
    if (!known && mAttach) mAttach(capabilityOf(device, number), nullptr);
    if (helper.area() != &target) {
        const QRect hit = target.globalFrame();
        (void)helper.RegisterAllDevicesForFingerRead(&target, float(hit.x()), float(hit.y()), float(hit.width()),
                                                     float(hit.height()));
    }
    // Looked up only now because the attach callback and the change of area above can both lead to
    // a reader being registered.
    auto reader = mReaders.find(number);
    if (reader == mReaders.end()) return false;
    const bool display = device->type() == QInputDevice::DeviceType::TouchScreen;
    MT::TouchFrame frame;
    frame.deviceID = number;
    frame.timeMs = double(event.timestamp());
    bool pressed = false;
    for (const QEventPoint& point : event.points()) {
        MT::TouchFinger f;
        f.fingerID = point.id();
        // The choice has to agree with capabilityOf: screen coordinates for a display, fractions
        // of the pad otherwise.
        const QPointF at = display ? point.globalPosition() : point.normalizedPosition();
        f.x = float(at.x());
        f.y = float(at.y());
        f.confidence = true;
        switch (point.state()) {
        case QEventPoint::Pressed: f.touchState = MT::kTouchDown; pressed = true; break;
        case QEventPoint::Released: f.touchState = MT::kTouchUp; break;
        default: f.touchState = MT::kTouchHold; break;
        }
        frame.fingers.push_back(f);
    }
    (void)reader->second(frame, nullptr);
    // The device reports resting fingers steadily, Qt only when they move: a
    // finger that touched down is at once reported held where it is.
    if (pressed) {
        // Lifted fingers go first, or the next line would turn them into held ones. If finger 1
        // lifts as finger 2 lands, the first frame has both and the second only finger 2, held.
        std::erase_if(frame.fingers, [](const MT::TouchFinger& f) { return f.touchState == MT::kTouchUp; });
        for (MT::TouchFinger& f : frame.fingers) f.touchState = MT::kTouchHold;
        // The first call may have changed mReaders, so the old iterator is not reused.
        if (auto again = mReaders.find(number); again != mReaders.end()) (void)again->second(frame, nullptr);
    }
    return true;
}

QtTouchFramework& TouchFrameworkOnScreen() {
    // Made on first use and kept until the program ends, so the pointer given to
    // TouchFramework::set stays valid while the program runs.
    static QtTouchFramework framework;
    return framework;
}

void RegisterTouchFramework() { MT::TouchFramework::set(&TouchFrameworkOnScreen()); }

} // namespace Zantiq::Orvella::Document::QtUi
