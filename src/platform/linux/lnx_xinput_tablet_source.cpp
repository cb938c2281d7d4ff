// Reads pen and mouse input through X Input 2: slave pointer devices are
// listed with their valuators, their motion and button events are turned into
// mouse events carrying tablet point records, and the driver's tool serial
// property gives the pen's proximity. Without a display it is never made.
#include "platform/linux/lnx_xinput_tablet_source.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#if defined(ORVELLA_HAVE_XINPUT2)
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/keysym.h>
#endif

namespace Zantiq::Orvella::Platform::Kvo {

namespace {

std::string Lowercase(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

bool Contains(const std::string& haystack, const char* needle) {
    return haystack.find(needle) != std::string::npos;
}

} // namespace

TLNX_AxisRole AxisRoleFromLabel(const std::string& label) {
    static const struct {
        const char* label;
        TLNX_AxisRole role;
    } kLabels[] = {
        {"Abs X", TLNX_AxisRole::kX},
        {"Abs Y", TLNX_AxisRole::kY},
        {"Abs Pressure", TLNX_AxisRole::kPressure},
        {"Abs Tilt X", TLNX_AxisRole::kTiltX},
        {"Abs Tilt Y", TLNX_AxisRole::kTiltY},
        {"Abs Wheel", TLNX_AxisRole::kWheel},
        {"Abs Rotary Z", TLNX_AxisRole::kRotation},
        {"Abs Z", TLNX_AxisRole::kHeight},
        {"Abs Distance", TLNX_AxisRole::kHeight},
    };
    for (const auto& entry : kLabels)
        if (label == entry.label) return entry.role;
    return TLNX_AxisRole::kNone;
}

uint16_t ScaleAxisToUnsigned(double value, TLNX_AxisRange range, uint16_t top) {
    const double span = range.max - range.min;
    if (!(span > 0) || std::isnan(value)) return 0;
    const double t = std::clamp((value - range.min) / span, 0.0, 1.0);
    return uint16_t(std::lround(t * top));
}

int16_t ScaleAxisToSigned(double value, TLNX_AxisRange range) {
    if (std::isnan(value)) return 0;
    if (range.min >= 0) return int16_t(ScaleAxisToUnsigned(value, range, 32767));
    const double end = std::max(std::fabs(range.min), std::fabs(range.max));
    if (!(end > 0)) return 0;
    return int16_t(std::lround(std::clamp(value / end, -1.0, 1.0) * 32767.0));
}

uint8_t PointerTypeFromDevice(const std::string& toolType, const std::string& deviceName) {
    if (!toolType.empty()) {
        if (toolType == "STYLUS") return kTabletPointerPen;
        if (toolType == "ERASER") return kTabletPointerEraser;
        if (toolType == "CURSOR") return kTabletPointerCursor;
        return kTabletPointerUnknown;   // pads and touch surfaces are no pointing tools
    }
    const std::string name = Lowercase(deviceName);
    if (Contains(name, "eraser")) return kTabletPointerEraser;
    if (Contains(name, "cursor") || Contains(name, "puck")) return kTabletPointerCursor;
    if (Contains(name, "pad") || Contains(name, "touch") || Contains(name, "finger")) return kTabletPointerUnknown;
    return kTabletPointerPen;
}

bool TLNX_TabletDevice::IsTablet() const {
    return pointerType != kTabletPointerUnknown &&
           std::any_of(axes.begin(), axes.end(), [](const Axis& a) { return a.role == TLNX_AxisRole::kPressure; });
}

UInt32 TLNX_TabletDevice::CapabilityMask() const {
    UInt32 mask = 0;
    for (const Axis& a : axes) {
        switch (a.role) {
        case TLNX_AxisRole::kPressure: mask |= kTabletCapPressure; break;
        case TLNX_AxisRole::kTiltX:
        case TLNX_AxisRole::kTiltY: mask |= kTabletCapTilt; break;
        case TLNX_AxisRole::kWheel: mask |= kTabletCapWheel; break;
        case TLNX_AxisRole::kRotation: mask |= kTabletCapRotation; break;
        case TLNX_AxisRole::kHeight: mask |= kTabletCapHeight; break;
        default: break;
        }
    }
    return mask;
}

void TLNX_TabletDevice::UpdateValue(int number, double value) {
    if (number >= 0 && size_t(number) < values.size()) values[size_t(number)] = value;
}

TabletPointRec TLNX_TabletDevice::PointRecord(uint16_t buttons) const {
    TabletPointRec rec{};
    rec.buttons = buttons;
    rec.deviceID = uint16_t(deviceId);
    for (const Axis& a : axes) {
        if (a.number < 0 || size_t(a.number) >= values.size()) continue;
        const double v = values[size_t(a.number)];
        if (std::isnan(v)) continue;
        switch (a.role) {
        case TLNX_AxisRole::kX: rec.absX = int32_t(std::clamp(v, -2147483648.0, 2147483647.0)); break;
        case TLNX_AxisRole::kY: rec.absY = int32_t(std::clamp(v, -2147483648.0, 2147483647.0)); break;
        case TLNX_AxisRole::kHeight: rec.absZ = int32_t(std::clamp(v, -2147483648.0, 2147483647.0)); break;
        case TLNX_AxisRole::kPressure: rec.pressure = ScaleAxisToUnsigned(v, a.range, 65535); break;
        case TLNX_AxisRole::kTiltX: rec.tiltX = ScaleAxisToSigned(v, a.range); break;
        case TLNX_AxisRole::kTiltY: rec.tiltY = ScaleAxisToSigned(v, a.range); break;
        case TLNX_AxisRole::kWheel: rec.tangentialPressure = ScaleAxisToSigned(v, a.range); break;
        // A full turn of the axis is 360 degrees x 64.
        case TLNX_AxisRole::kRotation: rec.rotation = ScaleAxisToUnsigned(v, a.range, 23040); break;
        default: break;
        }
    }
    return rec;
}

TabletProximityRec TLNX_TabletDevice::ProximityRecord(bool entering) const {
    TabletProximityRec rec{};
    rec.vendorID = vendorID;
    rec.tabletID = tabletID;
    rec.pointerID = 0;
    rec.deviceID = uint16_t(deviceId);
    rec.vendorPointerType = toolID;
    rec.pointerSerialNumber = serialNumber;
    rec.uniqueID = (uint64_t(toolID) << 32) | serialNumber;
    rec.capabilityMask = CapabilityMask();
    rec.pointerType = pointerType;
    rec.enterProximity = entering ? 1 : 0;
    return rec;
}

#if defined(ORVELLA_HAVE_XINPUT2)

namespace {

// Property of the Wacom X driver: tablet id, old serial, old tool id, current
// serial, current tool id (serial and tool 0 when the tool left proximity).
constexpr const char* kSerialIdsProperty = "Wacom Serial IDs";
constexpr const char* kToolTypeProperty = "Wacom Tool Type";
constexpr const char* kProductIdProperty = "Device Product ID";

class TLNX_XInputTabletSource : public ILNX_TabletEventSource {
public:
    TLNX_XInputTabletSource(Display* display, int opcode) : mDisplay(display), mOpcode(opcode) {
        mSerialIdsAtom = XInternAtom(mDisplay, kSerialIdsProperty, False);
        mToolTypeAtom = XInternAtom(mDisplay, kToolTypeProperty, False);
        mProductIdAtom = XInternAtom(mDisplay, kProductIdProperty, False);
        SelectEvents(DefaultRootWindow(mDisplay));
        ListDevices();
    }

    ~TLNX_XInputTabletSource() override { XCloseDisplay(mDisplay); }

    void DeliverPendingEvents() override {
        while (XPending(mDisplay) > 0) {
            XEvent ev;
            XNextEvent(mDisplay, &ev);
            XGenericEventCookie* cookie = &ev.xcookie;
            if (cookie->type != GenericEvent || cookie->extension != mOpcode) continue;
            if (!XGetEventData(mDisplay, cookie)) continue;
            HandleEvent(cookie);
            XFreeEventData(mDisplay, cookie);
        }
    }

    bool IsButtonDown() override { return mButtonDown; }
    void SetMouseCoalescingEnabled(bool) override {}   // X Input 2 sends every motion

private:
    void SelectEvents(Window window) {
        unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
        XISetMask(bits, XI_Motion);
        XISetMask(bits, XI_ButtonPress);
        XISetMask(bits, XI_ButtonRelease);
        XISetMask(bits, XI_PropertyEvent);
        XISetMask(bits, XI_HierarchyChanged);
        XIEventMask mask{XIAllDevices, int(sizeof bits), bits};
        XISelectEvents(mDisplay, window, &mask, 1);
        XFlush(mDisplay);
    }

    // 32-bit items of a device property (empty when missing).
    std::vector<uint32_t> ReadProperty(int deviceId, Atom property) {
        std::vector<uint32_t> items;
        if (property == None) return items;
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        if (XIGetProperty(mDisplay, deviceId, property, 0, 16, False, AnyPropertyType, &type, &format, &count,
                          &after, &data) == Success &&
            data != nullptr) {
            if (format == 32) {
                const auto* words = reinterpret_cast<const uint32_t*>(data);
                items.assign(words, words + count);
            }
        }
        if (data != nullptr) XFree(data);
        return items;
    }

    std::string AtomName(Atom atom) {
        if (atom == None) return {};
        char* name = XGetAtomName(mDisplay, atom);
        if (name == nullptr) return {};
        std::string s(name);
        XFree(name);
        return s;
    }

    void ReadSerials(TLNX_TabletDevice& device) {
        const std::vector<uint32_t> ids = ReadProperty(device.deviceId, mSerialIdsAtom);
        if (ids.size() >= 5) {
            device.tabletID = uint16_t(ids[0]);
            device.serialNumber = ids[3];
            device.toolID = uint16_t(ids[4]);
        }
    }

    void ListDevices() {
        mDevices.clear();
        int count = 0;
        XIDeviceInfo* info = XIQueryDevice(mDisplay, XIAllDevices, &count);
        if (info == nullptr) return;
        for (int i = 0; i < count; ++i) {
            const XIDeviceInfo& d = info[i];
            if (d.use != XISlavePointer && d.use != XIFloatingSlave) continue;
            TLNX_TabletDevice device;
            device.deviceId = d.deviceid;
            device.name = d.name != nullptr ? d.name : "";
            int highest = -1;
            for (int c = 0; c < d.num_classes; ++c) {
                if (d.classes[c]->type != XIValuatorClass) continue;
                const auto* v = reinterpret_cast<const XIValuatorClassInfo*>(d.classes[c]);
                device.axes.push_back({v->number, AxisRoleFromLabel(AtomName(v->label)), {v->min, v->max}});
                highest = std::max(highest, v->number);
            }
            device.values.assign(size_t(highest + 1), NAN);
            const std::vector<uint32_t> toolType = ReadProperty(d.deviceid, mToolTypeAtom);
            device.pointerType = PointerTypeFromDevice(toolType.empty() ? std::string() : AtomName(toolType[0]),
                                                       device.name);
            const std::vector<uint32_t> product = ReadProperty(d.deviceid, mProductIdAtom);
            if (!product.empty()) device.vendorID = uint16_t(product[0]);
            ReadSerials(device);
            mDevices[d.deviceid] = std::move(device);
        }
        XIFreeDeviceInfo(info);
        mProximityDevice = 0;
    }

    void Deliver(const TLNX_InputEvent& event) { TLNX_EventTarget::Application().Dispatch(event); }

    void DeliverProximity(const TLNX_TabletDevice& device, bool entering, double time) {
        TLNX_InputEvent event;
        event.eventClass = kEventClassTablet;
        event.kind = kEventTabletProximity;
        event.time = time;
        event.tabletEventType = kEventTabletProximity;
        event.proximityRecord = device.ProximityRecord(entering);
        Deliver(event);
        mProximityDevice = entering ? device.deviceId : 0;
        mProximitySerial = device.serialNumber;
    }

    // Button bits of a record: buttons 1-3 in bits 0-2; 4-7 scroll and are
    // left out; 8 and above from bit 3.
    static uint16_t ButtonBits(const XIButtonState& state) {
        uint16_t bits = 0;
        for (int b = 1; b < state.mask_len * 8 && b <= 20; ++b) {
            if (!XIMaskIsSet(state.mask, b)) continue;
            if (b <= 3) bits |= uint16_t(1u << (b - 1));
            else if (b >= 8) bits |= uint16_t(1u << (b - 5));
        }
        return bits;
    }

    void HandleDeviceEvent(const XIDeviceEvent& ev, int type) {
        // Each sample arrives once from the slave device and once through its
        // master; the slave's copy carries the device's own valuators.
        if (ev.deviceid != ev.sourceid) return;
        auto it = mDevices.find(ev.deviceid);
        if (it == mDevices.end()) return;
        TLNX_TabletDevice& device = it->second;

        const bool primaryDown = ev.buttons.mask_len > 0 && XIMaskIsSet(ev.buttons.mask, 1);
        TLNX_InputEvent event;
        event.eventClass = kEventClassMouse;
        if (type == XI_ButtonPress || type == XI_ButtonRelease) {
            if (ev.detail != 1) return;
            event.kind = type == XI_ButtonPress ? kEventMouseDown : kEventMouseUp;
            mButtonDown = type == XI_ButtonPress;
        } else {
            event.kind = primaryDown ? kEventMouseDragged : kEventMouseMoved;
            mButtonDown = primaryDown;
        }
        event.time = double(ev.time) / 1000.0;
        event.location = TLNX_EventLocation{ev.root_x, ev.root_y};

        if (device.IsTablet()) {
            int k = 0;
            for (int n = 0; n < ev.valuators.mask_len * 8; ++n)
                if (XIMaskIsSet(ev.valuators.mask, n)) device.UpdateValue(n, ev.valuators.values[k++]);
            if (mProximityDevice != device.deviceId || mProximitySerial != device.serialNumber)
                DeliverProximity(device, true, event.time);
            event.tabletEventType = kEventTabletPoint;
            event.pointRecord = device.PointRecord(ButtonBits(ev.buttons));
        }
        Deliver(event);
    }

    void HandlePropertyEvent(const XIPropertyEvent& ev) {
        if (ev.property != mSerialIdsAtom) return;
        auto it = mDevices.find(ev.deviceid);
        if (it == mDevices.end() || !it->second.IsTablet()) return;
        TLNX_TabletDevice& device = it->second;
        ReadSerials(device);
        const double now = double(ev.time) / 1000.0;
        if (device.serialNumber == 0 && device.toolID == 0) {
            if (mProximityDevice == device.deviceId) DeliverProximity(device, false, now);
        } else {
            DeliverProximity(device, true, now);
        }
    }

    void HandleEvent(XGenericEventCookie* cookie) {
        switch (cookie->evtype) {
        case XI_Motion:
        case XI_ButtonPress:
        case XI_ButtonRelease:
            HandleDeviceEvent(*static_cast<const XIDeviceEvent*>(cookie->data), cookie->evtype);
            break;
        case XI_PropertyEvent:
            HandlePropertyEvent(*static_cast<const XIPropertyEvent*>(cookie->data));
            break;
        case XI_HierarchyChanged:
            ListDevices();
            break;
        default:
            break;
        }
    }

    Display* mDisplay;
    int mOpcode;
    Atom mSerialIdsAtom = None;
    Atom mToolTypeAtom = None;
    Atom mProductIdAtom = None;
    std::map<int, TLNX_TabletDevice> mDevices;
    int mProximityDevice = 0;
    uint32_t mProximitySerial = 0;
    bool mButtonDown = false;
};

} // namespace

std::unique_ptr<ILNX_TabletEventSource> MakeXInputTabletSource() {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return nullptr;
    int opcode = 0, firstEvent = 0, firstError = 0;
    int major = 2, minor = 2;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &firstEvent, &firstError) ||
        XIQueryVersion(display, &major, &minor) != Success || major < 2 || (major == 2 && minor < 2)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::make_unique<TLNX_XInputTabletSource>(display, opcode);
}

namespace {

// A connection of its own for the direct questions below, opened on first use.
Display* queryDisplay() {
    static Display* display = XOpenDisplay(nullptr);
    return display;
}

} // namespace

bool PointerButtonHeld() {
    Display* display = queryDisplay();
    if (display == nullptr) return false;
    Window root = 0, child = 0;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rx, &ry, &wx, &wy, &mask)) return false;
    return (mask & (Button1Mask | Button2Mask | Button3Mask)) != 0;
}

bool CancelKeysHeld() {
    Display* display = queryDisplay();
    if (display == nullptr) return false;
    char keys[32] = {};
    XQueryKeymap(display, keys);
    const auto held = [&](KeySym symbol) {
        const KeyCode code = XKeysymToKeycode(display, symbol);
        return code != 0 && (keys[code / 8] & (1 << (code % 8))) != 0;
    };
    return held(XK_Escape) || ((held(XK_Control_L) || held(XK_Control_R)) && held(XK_period));
}

#else

std::unique_ptr<ILNX_TabletEventSource> MakeXInputTabletSource() {
    return nullptr;
}
bool PointerButtonHeld() { return false; }
bool CancelKeysHeld() { return false; }

#endif

} // namespace Zantiq::Orvella::Platform::Kvo
