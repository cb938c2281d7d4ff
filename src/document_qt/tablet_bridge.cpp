/*
 * Carries pen and mouse input from Qt to the tablet layer and hands the buffered samples to brush
 * strokes. Install makes the one bridge, watches the application for pens coming and going, and
 * registers the bridge as spooler host and stroke sample source; Uninstall takes all of this back.
 * Pen events become point records sent along with mouse events through the shared event target. A
 * stroke begins with Press, takes its samples through Next, and ends with Release, which discards
 * what is left.
 */
#include "document_qt/tablet_bridge.h"

#include "tools/pen_ends.h"

#include <QCoreApplication>
#include <QPointingDevice>
#include <QTabletEvent>

#include <algorithm>
#include <cmath>

#include "document/doc_window.h"

namespace Zantiq::Orvella::Document::QtUi {

using namespace Platform::Kvo;

namespace {

// Owned here: Install creates it and Uninstall deletes it, so it is null outside that span.
TabletBridge* g_bridge = nullptr;

// Proximity changes reach the application object, not a widget.
class ProximityWatch : public QObject {
public:
    // A filter on the application object sees the events of other objects too, so the type is
    // tested before the cast. It returns false so that Qt goes on delivering the event.
    bool eventFilter(QObject*, QEvent* e) override {
        if (g_bridge == nullptr) return false;
        if (e->type() == QEvent::TabletEnterProximity || e->type() == QEvent::TabletLeaveProximity)
            g_bridge->postProximity(static_cast<QTabletEvent*>(e)->pointingDevice(),
                                    e->type() == QEvent::TabletEnterProximity);
        return false;
    }
};
ProximityWatch* g_watch = nullptr;

// Maps -1..1 symmetrically to -32767..32767, clamping anything beyond; 0.5 gives 16384.
int16_t Full16(double fraction) {
    return int16_t(std::lround(std::clamp(fraction, -1.0, 1.0) * 32767.0));
}

} // namespace

// Sixtieths of a second, rounded to nearest for times from zero up: 1.5 seconds give 90 ticks.
uint32_t TicksOf(double seconds) { return uint32_t(int32_t(std::trunc(seconds * 60.0 + 0.5))); }

// Scales Qt's values to the integer ranges of the record. Pressure 0..1 becomes 0..65535, and a
// tilt of 30 degrees is half the span, 16384. Values outside their range are clamped, except the
// rotation, which wraps.
TabletPointRec TabletPointFrom(double pressure, double xTilt, double yTilt, double rotation, double tangential,
                               double z, bool buttonDown) {
    TabletPointRec rec{};
    rec.absZ = int32_t(z);
    rec.buttons = buttonDown ? 1 : 0;
    rec.pressure = uint16_t(std::lround(std::clamp(pressure, 0.0, 1.0) * 65535.0));
    // Qt reports tilt within +-60 degrees; the tablet layer's full range is that span.
    rec.tiltX = Full16(xTilt / 60.0);
    rec.tiltY = Full16(yTilt / 60.0);
    // fmod keeps the sign, so negative angles are lifted into 0..360: -90 becomes 270, stored as
    // 17280 in units of 1/64 degree. An angle just below 360 can round up to 23040, which the
    // modulo turns into 0.
    double turn = std::fmod(rotation, 360.0);
    if (turn < 0) turn += 360.0;
    rec.rotation = uint16_t(std::lround(turn * 64.0) % (360 * 64));
    rec.tangentialPressure = Full16(tangential);
    // The same fixed number as in ProximityFrom, so points and proximity records name one device.
    rec.deviceID = 1;
    return rec;
}

TabletProximityRec ProximityFrom(const QPointingDevice* device, bool enter) {
    TabletProximityRec rec{};
    rec.deviceID = 1;
    rec.enterProximity = enter ? 1 : 0;
    rec.pointerType = kTabletPointerPen;
    // Without a device the record describes a plain pen that reports pressure only.
    if (device == nullptr) {
        rec.capabilityMask = kTabletCapPressure;
        return rec;
    }
    switch (device->pointerType()) {
    case QPointingDevice::PointerType::Eraser: rec.pointerType = kTabletPointerEraser; break;
    case QPointingDevice::PointerType::Cursor: rec.pointerType = kTabletPointerCursor; break;
    case QPointingDevice::PointerType::Pen: rec.pointerType = kTabletPointerPen; break;
    default: rec.pointerType = kTabletPointerUnknown; break;
    }
    rec.uniqueID = uint64_t(device->uniqueId().numericId());
    // Keeps only the low 32 bits of the unique id.
    rec.pointerSerialNumber = uint32_t(rec.uniqueID);
    const auto caps = device->capabilities();
    if (caps & QInputDevice::Capability::Pressure) rec.capabilityMask |= kTabletCapPressure;
    // Either tilt axis is enough to announce tilt.
    if (caps & (QInputDevice::Capability::XTilt | QInputDevice::Capability::YTilt))
        rec.capabilityMask |= kTabletCapTilt;
    if (caps & QInputDevice::Capability::Rotation) rec.capabilityMask |= kTabletCapRotation;
    if (caps & QInputDevice::Capability::TangentialPressure) rec.capabilityMask |= kTabletCapWheel;
    if (caps & QInputDevice::Capability::ZPosition) rec.capabilityMask |= kTabletCapHeight;
    return rec;
}

// Only an entering pen gets a cursor type; for a leaving one it is unknown and cursorId stays 0.
TKvoTabletEventData ProximityEventData(const TabletProximityRec& rec) {
    TKvoTabletEventData data{};
    const bool wacom = rec.vendorID == kWacomVendorID;
    if (rec.enterProximity != 0) {
        data.proximity = kKvoProximityEnter;
        data.cursorType = TLNX_KvoTablet::GetWacomCursorType(rec.pointerType, rec.vendorPointerType, wacom);
        // The pointer type fills the high 32 bits and the serial number the low ones: type 2 with
        // serial 5 gives 0x0000000200000005.
        if (wacom) data.cursorId = (uint64_t(rec.vendorPointerType) << 32) | rec.pointerSerialNumber;
    } else {
        data.proximity = kKvoProximityLeave;
        data.cursorType = kKvoCursorUnknown;
    }
    return data;
}

// ---- the bridge

TabletBridge::TabletBridge() {
    auto source = std::make_unique<QtTabletSource>();
    // The plain pointer is taken before ownership moves on to the tablet object; dispatch sets the
    // button state through it.
    mSource = source.get();
    mTablet = std::make_unique<TLNX_KvoTablet>(std::move(source));
}

// May be called again: an existing bridge is kept. The watch needs an application object, so a
// call made before there is one leaves it out and a later call adds it.
TabletBridge& TabletBridge::Install() {
    if (g_bridge == nullptr) g_bridge = new TabletBridge();
    if (g_watch == nullptr && QCoreApplication::instance() != nullptr) {
        g_watch = new ProximityWatch();
        QCoreApplication::instance()->installEventFilter(g_watch);
    }
    Script::SpoolerHostSlot::set(g_bridge);
    Tools::StrokeSamples::set(g_bridge);
    return *g_bridge;
}

// The filter and both slots are cleared before the bridge is deleted, so none of them is left
// pointing at it. The shared tablet state is reset last, once the tablet object is gone.
void TabletBridge::Uninstall() {
    if (g_watch != nullptr) {
        if (QCoreApplication::instance() != nullptr) QCoreApplication::instance()->removeEventFilter(g_watch);
        delete g_watch;
        g_watch = nullptr;
    }
    if (g_bridge == nullptr) return;
    Script::SpoolerHostSlot::set(nullptr);
    Tools::StrokeSamples::set(nullptr);
    delete g_bridge;
    g_bridge = nullptr;
    TLNX_KvoTablet::ResetSharedState();
}

TabletBridge* TabletBridge::Instance() { return g_bridge; }

void TabletBridge::dispatch(uint32_t eventClass, uint32_t kind, double x, double y, double seconds,
                            const TabletPointRec* point) {
    TLNX_InputEvent event;
    event.eventClass = eventClass;
    event.kind = kind;
    event.time = seconds;
    event.location = TLNX_EventLocation{x, y};
    if (point != nullptr) {
        event.tabletEventType = kEventTabletPoint;
        event.pointRecord = *point;
    }
    // The button state is set before dispatching, so whoever reads the source while handling the
    // event sees the new state.
    if (kind == kEventMouseDown) mSource->buttonDown = true;
    if (kind == kEventMouseUp) mSource->buttonDown = false;
    TLNX_EventTarget::Application().Dispatch(event);
}

void TabletBridge::postMouse(uint32_t kind, double x, double y, double seconds) {
    dispatch(kEventClassMouse, kind, x, y, seconds, nullptr);
}

// Reached from the application watch and from postTablet. The event is dispatched first, then the
// state is stored and the tools are told.
void TabletBridge::postProximity(const QPointingDevice* device, bool enter) {
    TLNX_InputEvent event;
    event.eventClass = kEventClassTablet;
    event.kind = kEventTabletProximity;
    event.tabletEventType = kEventTabletProximity;
    const TabletProximityRec rec = ProximityFrom(device, enter);
    event.proximityRecord = rec;
    TLNX_EventTarget::Application().Dispatch(event);
    mPenInProximity = enter;
    mLastProximity = ProximityEventData(rec);
    // Each pen end brings back the tool and brush it last used.
    Tools::process_KvoTablet_event(mLastProximity);
}

void TabletBridge::postTablet(uint32_t kind, const QTabletEvent& e, double x, double y, double seconds) {
    // A pen whose arrival was not seen is announced first, so its points follow a proximity
    // record.
    if (!mPenInProximity) postProximity(e.pointingDevice(), true);
    const bool down = kind == kEventMouseDown || kind == kEventMouseDragged;
    const TabletPointRec rec =
        TabletPointFrom(e.pressure(), e.xTilt(), e.yTilt(), e.rotation(), e.tangentialPressure(), e.z(), down);
    dispatch(kEventClassMouse, kind, x, y, seconds, &rec);
}

// ---- samples

void TabletBridge::drainUnread() {
    const TLNX_KvoTablet::CRingBuffer* ring = mTablet->GetRingBuffer();
    TKvoTabletPacket packet{};
    while (ring != nullptr && ring->UnreadCount() > 0) mTablet->ReadPacket(packet);
}

// Starts the spooler's stroke at the press, given in screen coordinates. If the spooler reports a
// stroke in progress, the unread samples are kept. Otherwise, or for an invalid event, all but the
// newest are dropped: of 5 unread, 4 go and 1 is left for Next.
void TabletBridge::Press(const DocEvent& event) {
    const TLNX_KvoTablet::CRingBuffer* ring = mTablet->GetRingBuffer();
    bool synced = false;
    if (event.IsValid()) {
        Point global = event.windowPoint.toPoint();
        event.getWindow()->LocalToGlobal(global);
        CSpooler::getInstance()->mouseDown(global, int(event.when));
        synced = CSpooler::notDoneStroke();
    }
    // Without its own press in the ring the stroke starts at the newest sample.
    TKvoTabletPacket packet{};
    if (!synced)
        while (ring != nullptr && ring->UnreadCount() > 1) mTablet->ReadPacket(packet);
}

bool TabletBridge::Next(const DocEvent& event, Utility::BrushSavePnt& s) {
    const TLNX_KvoTablet::CRingBuffer* ring = mTablet->GetRingBuffer();
    // Only what is buffered: the ring repeats its last sample once drained.
    while (ring != nullptr && ring->UnreadCount() > 0) {
        TKvoScaledTabletPacket packet{};
        if (!mTablet->ReadScaledPacket(packet)) return false;
        // Samples taken with the button up, such as hovering, are not part of the stroke.
        if (!packet.buttonDown) continue;
        s = Utility::BrushSavePnt{};
        double when = 0;
        CSpooler::getInstance()->convertPacket(packet, &s.x, &s.y, &s.pressure, &s.time, &when, &s.tilt,
                                                       &s.bearing, &s.wheel, &s.rotation);
        Point origin{0, 0};
        if (event.IsValid()) event.getWindow()->GlobalToLocal(origin);
        // Positions are fixed point with 65536 to the pixel. Mapping the screen's 0, 0 into the
        // window gives the offset to add: for a window whose content starts at 100, 50 it is -100,
        // -50.
        s.x += int32_t(origin.h) * 65536;
        s.y += int32_t(origin.v) * 65536;
        return true;
    }
    return false;
}

// Counts every unread sample, also those with the button up, so Next can still return false after
// this has answered false.
bool TabletBridge::Done() {
    const TLNX_KvoTablet::CRingBuffer* ring = mTablet->GetRingBuffer();
    return ring == nullptr || ring->UnreadCount() == 0;
}

void TabletBridge::Release() {
    // Emptied first, so leftover samples do not run into the next stroke.
    drainUnread();
    CSpooler::getInstance()->mouseUp();
}

} // namespace Zantiq::Orvella::Document::QtUi
