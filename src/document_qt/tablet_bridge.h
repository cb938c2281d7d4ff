// Pointer and pen input of the document windows on its way to the brush: Qt's
// mouse and tablet events become samples on the application event target,
// where the tablet layer buffers them in its ring; the spooler reads them back
// with the pen's pressure, tilt, rotation and wheel. The bridge is also the
// spooler's host (it owns the tablet) and the brush tool's sample source.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/linux/lnx_kvo_tablet.h"
#include "script/spooler.h"
#include "tools/brush_tool.h"

class QTabletEvent;
class QPointingDevice;

namespace Zantiq::Orvella::Document::QtUi {

// What the tablet reads from: Qt hands over each event as it comes, so there
// is nothing to pump; the button is down between a press and its release.
class QtTabletSource : public Platform::Kvo::ILNX_TabletEventSource {
public:
    void DeliverPendingEvents() override {}
    bool IsButtonDown() override { return buttonDown; }
    void SetMouseCoalescingEnabled(bool) override {}
    bool buttonDown = false;
};

// One pen sample in the form the tablet layer stores, from Qt's values
// (pressure 0..1, tilt in degrees, rotation in degrees, tangential -1..1).
Platform::Kvo::TabletPointRec TabletPointFrom(double pressure, double xTiltDegrees, double yTiltDegrees,
                                             double rotationDegrees, double tangential, double z,
                                             bool buttonDown);
// The proximity record of a pointing device entering or leaving.
Platform::Kvo::TabletProximityRec ProximityFrom(const QPointingDevice* device, bool enter);
// The proximity change as the tools receive it: state 1 entering, 2 leaving;
// the cursor kind from the device's kind, 7 when leaving; a tool identifier
// only for an entering pen of vendor 0x056A.
Platform::Kvo::TKvoTabletEventData ProximityEventData(const Platform::Kvo::TabletProximityRec& rec);

// Ticks of 1/60 s of an event time in seconds, rounded as the tablet layer
// rounds the samples it buffers, so that a press finds its own sample.
uint32_t TicksOf(double seconds);

class TabletBridge : public Script::ISpoolerHost, public Tools::IStrokeSamples {
public:
    // Makes the bridge and registers it as the spooler's host and the brush's
    // sample source; Uninstall takes both registrations back.
    static TabletBridge& Install();
    static void Uninstall();
    static TabletBridge* Instance();

    Platform::Kvo::TLNX_KvoTablet& tablet() { return *mTablet; }

    // A mouse press (kEventMouseDown), drag, release or move at a global
    // point, `seconds` since start.
    void postMouse(uint32_t kind, double globalX, double globalY, double seconds);
    // A pen sample of the same kinds; a pen never seen entering proximity is
    // announced first from its device.
    void postTablet(uint32_t kind, const QTabletEvent& event, double globalX, double globalY, double seconds);
    void postProximity(const QPointingDevice* device, bool enter);
    // The last proximity change the bridge announced.
    const Platform::Kvo::TKvoTabletEventData& lastProximity() const { return mLastProximity; }

    // ---- spooler host
    Platform::Kvo::TKvoTablet* Tablet() override { return mTablet.get(); }

    // ---- brush samples: read from the ring from the press's own sample on
    void Press(const DocEvent& event) override;
    void BeginBatch(const DocEvent&) override {}
    bool Next(const DocEvent& event, Utility::BrushSavePnt& sample) override;
    bool Done() override;
    void Release() override;

private:
    TabletBridge();
    void dispatch(uint32_t eventClass, uint32_t kind, double x, double y, double seconds,
                  const Platform::Kvo::TabletPointRec* point);
    void drainUnread();

    QtTabletSource* mSource = nullptr;
    std::unique_ptr<Platform::Kvo::TLNX_KvoTablet> mTablet;
    bool mPenInProximity = false;
    Platform::Kvo::TKvoTabletEventData mLastProximity{};
};

} // namespace Zantiq::Orvella::Document::QtUi
