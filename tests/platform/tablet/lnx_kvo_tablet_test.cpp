// Capture of pen and mouse samples on Linux: events dispatched on the
// application target reach the ring buffer, the hover sample and the
// proximity state; reads, stroke synchronisation and a full buffer.
#include "platform/linux/lnx_kvo_tablet.h"
#include "platform/linux/lnx_tablet_ae_helpers.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>

using namespace Zantiq::Orvella::Platform::Kvo;

namespace {

// An input source fed by the test: its events go out through the
// application target exactly as the X Input 2 reader sends them.
class FakeSource : public ILNX_TabletEventSource {
public:
    std::deque<TLNX_InputEvent>* queue;
    bool* button;
    bool* coalescing;

    FakeSource(std::deque<TLNX_InputEvent>* q, bool* b, bool* c) : queue(q), button(b), coalescing(c) {}
    void DeliverPendingEvents() override {
        while (!queue->empty()) {
            TLNX_InputEvent e = queue->front();
            queue->pop_front();
            TLNX_EventTarget::Application().Dispatch(e);
        }
    }
    bool IsButtonDown() override { return *button; }
    void SetMouseCoalescingEnabled(bool enabled) override { *coalescing = enabled; }
};

// A driver stand-in that records requests and may act on them.
class FakeDriver : public IAppleEventTransport {
public:
    std::vector<AppleEvent> requests;
    std::function<void()> onResend;

    OSErr Deliver(const AppleEvent& event, AppleEvent&, AESendMode, AESendPriority, SInt32) override {
        requests.push_back(event);
        if (onResend && event.eventID == kTabletDriverResendEvent) onResend();
        return noErr;
    }
};

TLNX_InputEvent MouseEvent(UInt32 kind, double x, double y, double time = 1.0) {
    TLNX_InputEvent e;
    e.eventClass = kEventClassMouse;
    e.kind = kind;
    e.time = time;
    e.location = TLNX_EventLocation{x, y};
    return e;
}

TLNX_InputEvent PenEvent(UInt32 kind, double x, double y, UInt16 device, double time = 1.0) {
    TLNX_InputEvent e = MouseEvent(kind, x, y, time);
    e.tabletEventType = kEventTabletPoint;
    TabletPointRec rec{};
    rec.deviceID = device;
    e.pointRecord = rec;
    return e;
}

TabletProximityRec Proximity(UInt16 vendor, UInt16 device, bool entering, UInt8 pointerType = kTabletPointerPen,
                             UInt16 vendorPointerType = 0x0802, UInt32 serial = 0x1234) {
    TabletProximityRec rec{};
    rec.vendorID = vendor;
    rec.deviceID = device;
    rec.pointerType = pointerType;
    rec.vendorPointerType = vendorPointerType;
    rec.pointerSerialNumber = serial;
    rec.capabilityMask = kTabletCapPressure | kTabletCapTilt | kTabletCapWheel | kTabletCapHeight;
    rec.enterProximity = entering ? 1 : 0;
    return rec;
}

TLNX_InputEvent ProximityEvent(const TabletProximityRec& rec) {
    TLNX_InputEvent e;
    e.eventClass = kEventClassTablet;
    e.kind = kEventTabletProximity;
    e.tabletEventType = kEventTabletProximity;
    e.proximityRecord = rec;
    return e;
}

TSpoolerPoint Numbered(int n) {
    TSpoolerPoint p{};
    p.x = n;
    p.flags = kSpoolerButtonDown;
    return p;
}

class LnxTablet : public ::testing::Test {
protected:
    void SetUp() override {
        TLNX_KvoTablet::ResetSharedState();
        // The factory marks the tablet installed; the tests then work on a
        // tablet of their own fed by a fake source.
        TKvoTablet* made = nullptr;
        TKvoTablet::Create(&made, 250, 10000);
        delete made;
        tablet = std::make_unique<TLNX_KvoTablet>(std::make_unique<FakeSource>(&queue, &button, &coalescing));
    }
    void TearDown() override {
        tablet.reset();
        AppleEventTransport::set(nullptr);
        TLNX_KvoTablet::ResetSharedState();
    }
    // Delivers one event now, as a source would.
    OSStatus Send(const TLNX_InputEvent& e) { return TLNX_EventTarget::Application().Dispatch(e); }
    // Makes the pen of rec current: its proximity change arrives and is drained.
    void EnterPen(const TabletProximityRec& rec) {
        Send(ProximityEvent(rec));
        TKvoTabletEventData data{};
        while (TLNX_KvoTablet::ProximityChangeHook(data)) {}
    }

    std::deque<TLNX_InputEvent> queue;
    bool button = false;
    bool coalescing = true;
    std::unique_ptr<TLNX_KvoTablet> tablet;
};

} // namespace

// ---------------------------------------------------------------------------
// Ring buffer

TEST(LnxTabletRing, ReadsInOrderAcrossTheWrap) {
    TLNX_KvoTablet::CRingBuffer ring(4);
    EXPECT_EQ(ring.GetNextPoint(), nullptr);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 3; ++i) {
            TSpoolerPoint p = Numbered(round * 10 + i);
            EXPECT_TRUE(ring.Push(&p));
        }
        for (int i = 0; i < 3; ++i) {
            const TSpoolerPoint* p = ring.GetNextPoint();
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->x, round * 10 + i);
        }
        EXPECT_EQ(ring.GetNextPoint(), nullptr);
    }
    EXPECT_EQ(ring.DroppedCount(), 0u);
    EXPECT_FALSE(ring.Push(nullptr));
}

TEST(LnxTabletRing, FullBufferDropsOnlyTheOldestPoint) {
    TLNX_KvoTablet::CRingBuffer ring(TLNX_KvoTablet::kRingBufferPoints);
    // One slot always stays free: 9,999 unread points fill the buffer.
    const int pushed = TLNX_KvoTablet::kRingBufferPoints + 5;
    for (int i = 0; i < pushed; ++i) {
        TSpoolerPoint p = Numbered(i);
        ring.Push(&p);
    }
    EXPECT_EQ(ring.UnreadCount(), size_t(TLNX_KvoTablet::kRingBufferPoints - 1));
    EXPECT_EQ(ring.DroppedCount(), 6u);
    int expected = 6;
    while (const TSpoolerPoint* p = ring.GetNextPoint()) {
        ASSERT_EQ(p->x, expected);
        ++expected;
    }
    EXPECT_EQ(expected, pushed);
}

TEST(LnxTabletRing, ReadPositionSyncsOnlyToMatchingMouseDown) {
    TLNX_KvoTablet::CRingBuffer ring(8);
    EXPECT_FALSE(ring.SetReadPtr(100, 5, 6));   // empty
    TSpoolerPoint drag = Numbered(5);
    drag.y = 6;
    drag.ticks = 100;
    TSpoolerPoint down = drag;
    down.mouseAction = kSpoolerMouseWentDown;
    TSpoolerPoint after = Numbered(7);
    ring.Push(&drag);
    ring.Push(&down);
    ring.Push(&after);

    EXPECT_FALSE(ring.SetReadPtr(101, 5, 6));
    EXPECT_FALSE(ring.SetReadPtr(100, 5, 7));
    EXPECT_FALSE(ring.SetReadPtr(100, 4, 6));
    ASSERT_TRUE(ring.SetReadPtr(100, 5, 6));
    const TSpoolerPoint* p = ring.GetNextPoint();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->mouseAction, kSpoolerMouseWentDown);   // the drag before it is skipped
    EXPECT_EQ(ring.GetNextPoint()->x, 7);
    EXPECT_EQ(ring.GetNextPoint(), nullptr);

    // A read point is still found while unread points remain.
    TSpoolerPoint more = Numbered(9);
    ring.Push(&more);
    ASSERT_TRUE(ring.SetReadPtr(100, 5, 6));
    EXPECT_EQ(ring.UnreadCount(), 3u);
    ring.Flush();
    EXPECT_EQ(ring.GetNextPoint(), nullptr);
    EXPECT_FALSE(ring.SetReadPtr(100, 5, 6));
}

// ---------------------------------------------------------------------------
// Cursor types

TEST(LnxTabletCursor, TypeFromPointerAndVendorKind) {
    struct Case {
        unsigned char pointer;
        unsigned short vendor;
        bool wacom;
        uint8_t expected;
    };
    const Case cases[] = {
        {kTabletPointerPen, 0, true, kKvoCursorPenTip},
        {kTabletPointerCursor, 0, true, kKvoCursorPuck},
        {kTabletPointerEraser, 0, true, kKvoCursorPenEraser},
        {0, 0, true, kKvoCursorUnknown},
        {kTabletPointerEraser, 0x0902, false, kKvoCursorPenEraser},   // vendor kinds only count on Wacom
        {kTabletPointerPen, 0x0094, true, kKvoCursorPuck4D},
        {kTabletPointerCursor, 0x0096, true, kKvoCursorPuck},
        {kTabletPointerPen, 0x0902, true, kKvoCursorAirbrushTip},
        {kTabletPointerPen, 0x091A, true, kKvoCursorAirbrushTip},     // masked with 0x0F06
        {kTabletPointerEraser, 0x0902, true, kKvoCursorAirbrushEraser},
        {kTabletPointerPen, 0x0812, true, kKvoCursorPenTip},
        {kTabletPointerEraser, 0x0812, true, kKvoCursorPenEraser},
        {kTabletPointerCursor, 0x0802, true, kKvoCursorPenEraser},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TLNX_KvoTablet::GetWacomCursorType(c.pointer, c.vendor, c.wacom), c.expected)
            << int(c.pointer) << " " << std::hex << c.vendor;
}

// ---------------------------------------------------------------------------
// Mouse events

TEST(LnxTabletMouse, KindsLocationsAndTicks) {
    struct Case {
        UInt32 kind;
        double x, y;
        bool accepted;
        uint16_t flags;
        uint8_t action;
        int32_t px, py;
    };
    const Case cases[] = {
        {kEventMouseDown, 12.5, -12.5, true, kSpoolerButtonDown, kSpoolerMouseWentDown, 13, -13},
        {kEventMouseDragged, 12.49, -12.49, true, kSpoolerButtonDown, kSpoolerNoAction, 12, -12},
        {kEventMouseUp, 0.5, -0.5, true, 0, kSpoolerMouseWentUp, 1, -1},
        {kEventMouseMoved, 40000.0, -40000.0, true, kSpoolerHover, kSpoolerNoAction, 32767, -32768},
        {3, 1.0, 1.0, false, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        TSpoolerPoint p{};
        ASSERT_EQ(TLNX_KvoTablet::MouseEventHandler(MouseEvent(c.kind, c.x, c.y, 2.5), p), c.accepted) << c.kind;
        if (!c.accepted) continue;
        EXPECT_EQ(p.flags, c.flags) << c.kind;
        EXPECT_EQ(p.mouseAction, c.action) << c.kind;
        EXPECT_EQ(p.x, c.px) << c.kind;
        EXPECT_EQ(p.y, c.py) << c.kind;
        EXPECT_EQ(p.ticks, 150);
        EXPECT_EQ(p.time, 2.5);
    }
    TLNX_InputEvent noLocation = MouseEvent(kEventMouseDown, 1, 1);
    noLocation.location.reset();
    TSpoolerPoint p{};
    EXPECT_FALSE(TLNX_KvoTablet::MouseEventHandler(noLocation, p));
}

TEST_F(LnxTablet, PlainMouseEventsFillBufferAndHover) {
    EXPECT_TRUE(tablet->IsAvailable());
    EXPECT_EQ(tablet->GetPressureLevels(), 4096);
    EXPECT_EQ(Send(MouseEvent(kEventMouseMoved, 3.2, 4.7)), eventNotHandledErr);
    queue.push_back(MouseEvent(kEventMouseDown, 10.4, 20.6));
    queue.push_back(MouseEvent(kEventMouseUp, 11, 21));

    TKvoScaledTabletPacket hover{};
    ASSERT_TRUE(tablet->ReadScaledHoverPacket(hover));
    EXPECT_EQ(hover.deviceKind, kKvoTabletDeviceMouse);
    EXPECT_EQ(hover.x, 3);
    EXPECT_EQ(hover.y, 5);
    EXPECT_FALSE(hover.buttonDown);

    TKvoScaledTabletPacket p{};
    ASSERT_TRUE(tablet->ReadScaledPacket(p));
    EXPECT_EQ(p.deviceKind, kKvoTabletDeviceMouse);
    EXPECT_TRUE(p.buttonDown);
    EXPECT_EQ(p.scaledX, 10.0);
    EXPECT_EQ(p.scaledY, 21.0);
    EXPECT_EQ(p.scaledPressure, 1.0);
    EXPECT_FALSE(p.fractionalPositionValid);
    ASSERT_TRUE(tablet->ReadScaledPacket(p));
    EXPECT_FALSE(p.buttonDown);
    EXPECT_EQ(p.x, 11);
}

TEST_F(LnxTablet, NoHoverPacketUntilPointerMoves) {
    TKvoTabletPacket p{};
    EXPECT_FALSE(tablet->ReadHoverPacket(p));
    Send(MouseEvent(kEventMouseDragged, 1, 1));   // a drag is no hover
    EXPECT_FALSE(tablet->ReadHoverPacket(p));
}

// ---------------------------------------------------------------------------
// Tablet samples

TEST_F(LnxTablet, PenSampleCarriesRecordValuesAndCapabilities) {
    TabletProximityRec pen = Proximity(kWacomVendorID, 7, true, kTabletPointerEraser, 0x0802, 0xABCDEF);
    EnterPen(pen);
    TLNX_InputEvent e = PenEvent(kEventMouseDragged, 100.25, 200.75, 7, 10.0);
    e.pointRecord->absZ = -12;
    e.pointRecord->pressure = 65535;
    e.pointRecord->tangentialPressure = -32767;
    e.pointRecord->tiltX = 32767;
    e.pointRecord->tiltY = -32767;
    e.pointRecord->rotation = 23040;
    e.pointRecord->buttons = 0x5;
    EXPECT_EQ(Send(e), eventNotHandledErr);

    TKvoTabletPacket p{};
    ASSERT_TRUE(tablet->ReadPacket(p));
    EXPECT_EQ(p.deviceKind, kKvoTabletDeviceTablet);
    EXPECT_TRUE(p.buttonDown);
    EXPECT_TRUE(p.eraser);
    EXPECT_TRUE(p.pressureValid);
    EXPECT_TRUE(p.tiltValid);
    EXPECT_TRUE(p.rotationValid);   // follows the tilt capability
    EXPECT_TRUE(p.wheelValid);
    EXPECT_TRUE(p.heightValid);
    EXPECT_TRUE(p.fractionalPositionValid);
    EXPECT_EQ(p.fractionalX, 100.25f);
    EXPECT_EQ(p.fractionalY, 200.75f);
    EXPECT_EQ(p.x, 100);
    EXPECT_EQ(p.y, 201);
    EXPECT_EQ(p.height, -12);
    EXPECT_EQ(p.pressure, 4095);
    EXPECT_EQ(p.wheel, -4096);
    EXPECT_EQ(p.tiltX, 63);
    EXPECT_EQ(p.tiltY, -64);
    EXPECT_EQ(p.rotation, 23040);
    EXPECT_EQ(p.buttons, 0x5);
    EXPECT_EQ(p.cursorType, kKvoCursorPenEraser);
    EXPECT_EQ(p.cursorId, 0x0000080200ABCDEFull);
    EXPECT_EQ(p.ticks, 600);
    EXPECT_EQ(p.reserved, 0);
}

TEST_F(LnxTablet, CapabilitiesLimitTheValidFlags) {
    TabletProximityRec pen = Proximity(kWacomVendorID, 7, true);
    pen.capabilityMask = kTabletCapPressure | kTabletCapRotation;   // rotation alone sets nothing
    EnterPen(pen);
    Send(PenEvent(kEventMouseDragged, 1, 1, 7));
    TKvoTabletPacket p{};
    ASSERT_TRUE(tablet->ReadPacket(p));
    EXPECT_TRUE(p.pressureValid);
    EXPECT_FALSE(p.tiltValid);
    EXPECT_FALSE(p.rotationValid);
    EXPECT_FALSE(p.wheelValid);
    EXPECT_FALSE(p.heightValid);
}

TEST_F(LnxTablet, SampleWithoutPointRecordAnswersTheReadFailure) {
    TLNX_InputEvent e = PenEvent(kEventMouseDragged, 1, 1, 0);
    e.pointRecord.reset();
    EXPECT_EQ(Send(e), eventParameterNotFoundErr);
    EXPECT_EQ(tablet->GetRingBuffer()->UnreadCount(), 0u);
}

TEST_F(LnxTablet, SecondPointerSamplesAreDropped) {
    TabletProximityRec second = Proximity(0x1234, 7, true);
    second.pointerID = 1;
    Send(ProximityEvent(second));   // ignored: not the first pointer
    TKvoTabletEventData data{};
    EXPECT_FALSE(TLNX_KvoTablet::ProximityChangeHook(data));

    TabletProximityRec first = Proximity(0x1234, 7, true);
    EnterPen(first);
    Send(PenEvent(kEventMouseDragged, 1, 1, 7));
    EXPECT_EQ(tablet->GetRingBuffer()->UnreadCount(), 1u);
}

TEST_F(LnxTablet, UnexpectedDeviceAsksDriverToResendProximity) {
    EnterPen(Proximity(kWacomVendorID, 7, true));
    // Without a driver the sample of another device is dropped.
    Send(PenEvent(kEventMouseDragged, 1, 1, 8));
    EXPECT_EQ(tablet->GetRingBuffer()->UnreadCount(), 0u);

    // A driver that resends the proximity of the new device brings the
    // record up to date and the sample is kept.
    FakeDriver driver;
    driver.onResend = [this] { Send(ProximityEvent(Proximity(kWacomVendorID, 8, true))); };
    AppleEventTransport::set(&driver);
    Send(PenEvent(kEventMouseDragged, 2, 2, 8));
    ASSERT_EQ(driver.requests.size(), 1u);
    EXPECT_EQ(driver.requests[0].eventClass, kTabletDriverEventClass);
    UInt32 type = 0;
    ASSERT_TRUE(driver.requests[0].Param(keyAEData)->GetUInt32(type));
    EXPECT_EQ(type, kTabletEventProximity);
    EXPECT_EQ(tablet->GetRingBuffer()->UnreadCount(), 1u);
    EXPECT_EQ(TLNX_KvoTablet::GetProximityRec().deviceID, 8);
}

TEST_F(LnxTablet, OtherDeviceOnNonWacomTabletIsKept) {
    EnterPen(Proximity(0x1234, 7, true));
    FakeDriver driver;
    AppleEventTransport::set(&driver);
    Send(PenEvent(kEventMouseDragged, 1, 1, 8));
    EXPECT_TRUE(driver.requests.empty());
    EXPECT_EQ(tablet->GetRingBuffer()->UnreadCount(), 1u);
}

TEST_F(LnxTablet, AppActivationAsksWacomDriverOnly) {
    FakeDriver driver;
    AppleEventTransport::set(&driver);
    TLNX_InputEvent activated;
    activated.eventClass = kEventClassApplication;
    activated.kind = kEventAppActivated;
    EXPECT_EQ(Send(activated), eventNotHandledErr);
    EXPECT_TRUE(driver.requests.empty());
    EnterPen(Proximity(kWacomVendorID, 7, true));
    EXPECT_EQ(Send(activated), eventNotHandledErr);
    EXPECT_EQ(driver.requests.size(), 1u);
}

// ---------------------------------------------------------------------------
// Proximity changes

TEST_F(LnxTablet, ProximityChangesAreReportedInOrder) {
    Send(ProximityEvent(Proximity(kWacomVendorID, 7, true, kTabletPointerPen, 0x0902, 0x55)));
    Send(ProximityEvent(Proximity(kWacomVendorID, 7, false, kTabletPointerPen, 0x0902, 0x55)));
    TKvoTabletEventData data{};
    ASSERT_TRUE(TLNX_KvoTablet::ProximityChangeHook(data));
    EXPECT_EQ(data.proximity, kKvoProximityEnter);
    EXPECT_EQ(data.cursorType, kKvoCursorAirbrushTip);
    EXPECT_EQ(data.cursorId, 0x0000090200000055ull);
    ASSERT_TRUE(TLNX_KvoTablet::ProximityChangeHook(data));
    EXPECT_EQ(data.proximity, kKvoProximityLeave);   // even on a Wacom tablet
    EXPECT_EQ(data.cursorType, kKvoCursorUnknown);
    EXPECT_EQ(data.cursorId, 0u);
    EXPECT_FALSE(TLNX_KvoTablet::ProximityChangeHook(data));
    EXPECT_EQ(data.proximity, kKvoProximityNone);
    EXPECT_EQ(data.cursorType, kKvoCursorUnknown);
}

TEST_F(LnxTablet, NonWacomProximityHasNoCursorIdButPacketsDo) {
    EnterPen(Proximity(0x1234, 7, true, kTabletPointerPen, 0x0802, 0x99));
    Send(ProximityEvent(Proximity(0x1234, 7, true, kTabletPointerPen, 0x0802, 0x99)));
    TKvoTabletEventData data{};
    ASSERT_TRUE(TLNX_KvoTablet::ProximityChangeHook(data));
    EXPECT_EQ(data.proximity, kKvoProximityEnter);
    EXPECT_EQ(data.cursorType, kKvoCursorPenTip);
    EXPECT_EQ(data.cursorId, 0u);

    Send(PenEvent(kEventMouseDragged, 1, 1, 7));
    TKvoTabletPacket p{};
    ASSERT_TRUE(tablet->ReadPacket(p));
    EXPECT_EQ(p.cursorId, 0x0000080200000099ull);
}

TEST(LnxTabletProximity, HookNeedsAnInstalledTablet) {
    TLNX_KvoTablet::ResetSharedState();
    TKvoTabletEventData data{0xBEEF, 9, 9, 42};
    EXPECT_FALSE(TLNX_KvoTablet::ProximityChangeHook(data));
    EXPECT_EQ(data.reserved, 0xBEEF);
    EXPECT_EQ(data.cursorId, 42u);
}

// ---------------------------------------------------------------------------
// Reads and stroke synchronisation

TEST_F(LnxTablet, EmptyBufferRepeatsLastPacketWithLiveButton) {
    TKvoTabletPacket p{};
    ASSERT_TRUE(tablet->ReadPacket(p));   // nothing yet: the zeroed last packet
    EXPECT_EQ(p.x, 0);
    EXPECT_FALSE(p.buttonDown);

    Send(MouseEvent(kEventMouseDragged, 30, 40));
    ASSERT_TRUE(tablet->ReadPacket(p));
    button = true;
    TKvoTabletPacket again{};
    ASSERT_TRUE(tablet->ReadPacket(again));
    EXPECT_EQ(again.x, 30);
    EXPECT_EQ(again.y, 40);
    EXPECT_TRUE(again.buttonDown);
    button = false;
    ASSERT_TRUE(tablet->ReadPacket(again));
    EXPECT_FALSE(again.buttonDown);
    EXPECT_EQ(again.x, 30);
}

TEST_F(LnxTablet, StrokeSyncTurnsCoalescingOffUntilRelease) {
    queue.push_back(MouseEvent(kEventMouseMoved, 1, 1, 0.5));
    queue.push_back(MouseEvent(kEventMouseDragged, 2, 2, 0.9));     // before the stroke
    queue.push_back(MouseEvent(kEventMouseDown, 5, 6, 1.0));
    queue.push_back(MouseEvent(kEventMouseDragged, 7, 8, 1.1));
    EXPECT_FALSE(tablet->SyncOSMouseDown(61, 5, 6));
    ASSERT_TRUE(tablet->SyncOSMouseDown(60, 5, 6));   // the queued events were delivered first
    EXPECT_FALSE(coalescing);
    EXPECT_FALSE(tablet->IsMouseCoalescingEnabled());

    TKvoTabletPacket p{};
    ASSERT_TRUE(tablet->ReadPacket(p));
    EXPECT_EQ(p.x, 5);
    EXPECT_TRUE(p.buttonDown);
    queue.push_back(MouseEvent(kEventMouseUp, 9, 9, 1.2));   // waiting release reaches the buffer
    ASSERT_TRUE(tablet->ReadPacket(p));
    EXPECT_EQ(p.x, 7);
    EXPECT_FALSE(coalescing);
    ASSERT_TRUE(tablet->ReadPacket(p));
    EXPECT_EQ(p.x, 9);
    EXPECT_FALSE(p.buttonDown);
    EXPECT_TRUE(coalescing);
}

TEST_F(LnxTablet, FloodOfSamplesKeepsTheNewest) {
    const int total = TLNX_KvoTablet::kRingBufferPoints + 100;
    for (int i = 0; i < total; ++i) queue.push_back(MouseEvent(kEventMouseDragged, i % 30000, 0, i / 60.0));
    TKvoTabletPacket p{};
    ASSERT_TRUE(tablet->ReadPacket(p));
    EXPECT_EQ(tablet->GetDroppedPointCount(), 101u);
    EXPECT_EQ(p.ticks, 101);   // the oldest survivor
    int read = 1;
    while (tablet->GetRingBuffer()->UnreadCount() > 0) {
        ASSERT_TRUE(tablet->ReadPacket(p));
        ++read;
    }
    EXPECT_EQ(read, TLNX_KvoTablet::kRingBufferPoints - 1);
    EXPECT_EQ(p.ticks, total - 1);
}

// ---------------------------------------------------------------------------
// Life cycle

TEST(LnxTabletLife, FactoryReplacesHeldTabletAndHandlersGoWithIt) {
    TLNX_KvoTablet::ResetSharedState();
    TLNX_EventTarget& target = TLNX_EventTarget::Application();
    const size_t before = target.HandlerCount();
    TKvoTablet* slot = nullptr;
    TKvoTablet::Create(&slot, 250, 10000);
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(TLNX_KvoTablet::IsTabletInstalled());
    EXPECT_TRUE(slot->IsAvailable());
    EXPECT_EQ(target.HandlerCount(), before + 2);
    TKvoTablet::Create(&slot, 250, 10000);   // the first one is deleted (ASan would report a leak)
    EXPECT_NE(slot, nullptr);
    EXPECT_EQ(target.HandlerCount(), before + 2);
    delete slot;
    EXPECT_EQ(target.HandlerCount(), before);
    TKvoTablet::Create(nullptr, 0, 0);   // no slot: nothing happens

    std::unique_ptr<TKvoTablet> made(TKvoTablet::Create(250, 10000));
    EXPECT_NE(made, nullptr);
    TLNX_KvoTablet::ResetSharedState();
}

TEST(LnxTabletLife, TargetDispatchOrderAndRemoval) {
    TLNX_EventTarget target;
    static std::vector<int> calls;
    calls.clear();
    auto first = [](const TLNX_InputEvent&, void*) -> OSStatus {
        calls.push_back(1);
        return eventNotHandledErr;
    };
    auto second = [](const TLNX_InputEvent&, void*) -> OSStatus {
        calls.push_back(2);
        return noErr;   // stops the dispatch
    };
    const TLNX_EventTypeSpec down[] = {{kEventClassMouse, kEventMouseDown}};
    TLNX_EventTarget::HandlerRef a = 0, b = 0;
    ASSERT_EQ(target.InstallHandler(first, down, nullptr, &a), noErr);
    EXPECT_EQ(target.Dispatch(MouseEvent(kEventMouseDown, 0, 0)), eventNotHandledErr);
    ASSERT_EQ(target.InstallHandler(second, down, nullptr, &b), noErr);
    EXPECT_EQ(target.Dispatch(MouseEvent(kEventMouseDown, 0, 0)), noErr);
    EXPECT_EQ(target.Dispatch(MouseEvent(kEventMouseUp, 0, 0)), eventNotHandledErr);   // nobody listens
    EXPECT_EQ(calls, (std::vector<int>{1, 2}));
    EXPECT_EQ(target.RemoveHandler(b), noErr);
    EXPECT_EQ(target.RemoveHandler(b), paramErr);
    EXPECT_EQ(target.InstallHandler(nullptr, down, nullptr, nullptr), paramErr);
    EXPECT_EQ(target.InstallHandler(first, {}, nullptr, nullptr), paramErr);
}
