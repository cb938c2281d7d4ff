// Capture of pen and mouse samples on Linux: the handlers on the application
// event target, the ring buffer the stroke spooler reads, the hover sample and
// the proximity state with its queue of changes.
#include "platform/linux/lnx_kvo_tablet.h"

#include "platform/linux/lnx_tablet_ae_helpers.h"
#include "platform/linux/lnx_xinput_tablet_source.h"

#include <algorithm>
#include <cmath>

namespace Zantiq::Orvella::Platform::Kvo {

// Turns mouse and tablet events into samples and hands them out as packets. TabletEventHandler
// fills a point through MouseEventHandler, adds pen data where the event carries it, and Store
// puts it in the ring buffer or, for hovering, in a single slot. The packet readers pump the event
// source first, so that waiting events pass the handlers before anything is read. Proximity state
// is static: ProximityEventHandler fills it, ProximityChangeHook hands its changes out in order,
// and tablet samples take their pointer type and valid flags from it. SyncOSMouseDown places the
// reader at the start of a stroke.
bool TLNX_KvoTablet::mTabletInstalled = false;
// Follows the vendor of the newest accepted proximity record, even while that record still waits
// in the queue.
bool TLNX_KvoTablet::mWacom = false;
TabletProximityRec TLNX_KvoTablet::mProximityRec{};
// True while mProximityRec holds a change not yet handed out. The queue is only filled while this
// is true, so pending changes are mProximityRec first, then the queue from its front.
bool TLNX_KvoTablet::mNewProximity = false;
std::deque<TabletProximityRec> TLNX_KvoTablet::mProximityQueue;
bool TLNX_KvoTablet::mFloatingPointMouse = true;

namespace {

constexpr TLNX_EventTypeSpec kMouseAndTabletEvents[] = {
    {kEventClassMouse, kEventMouseMoved},   {kEventClassMouse, kEventMouseDragged},
    {kEventClassMouse, kEventMouseDown},    {kEventClassMouse, kEventMouseUp},
    {kEventClassTablet, kEventTabletPoint}, {kEventClassTablet, kEventTabletProximity},
};
constexpr TLNX_EventTypeSpec kAppEvents[] = {{kEventClassApplication, kEventAppActivated}};

// Rounds half away from zero and keeps the result within the 16-bit range.
int32_t RoundToPixel(double v) {
    // NaN passes through clamp unchanged, and converting it to an integer is undefined, so it is
    // caught first. Otherwise -2.5 gives -3 and 40000 gives 32767.
    if (std::isnan(v)) return 0;
    v = std::trunc(v + (v < 0 ? -0.5 : 0.5));
    return int32_t(std::clamp(v, -32768.0, 32767.0));
}

// Ticks of 1/60 s for a time in seconds, rounded.
int32_t TicksFromSeconds(double seconds) {
    // A time of 2.5 s becomes 150.5 and is cut to 150 ticks.
    const double t = std::trunc(seconds * 60.0 + 0.5);
    // Written as a negated range test so that NaN, which fails both comparisons, also ends in
    // INT32_MIN instead of an undefined conversion.
    if (!(t > -2147483649.0 && t < 2147483648.0)) return INT32_MIN;
    return int32_t(t);
}

} // namespace

// ---------------------------------------------------------------------------
// Ring buffer

TLNX_KvoTablet::CRingBuffer::CRingBuffer(int points)
    : mSlots(size_t(std::max(points, 2)), TSpoolerPoint{}), mLast(mSlots.size() - 1) {}

// Equal read and write positions mean empty, so one slot stays unused: a buffer of 8 slots holds
// at most 7 unread points. The point is copied; only a null pointer is refused.
bool TLNX_KvoTablet::CRingBuffer::Push(const TSpoolerPoint* point) {
    if (point == nullptr) return false;
    // A full buffer gives up its oldest unread point rather than letting the
    // write position catch the read position, which would empty it.
    if (Next(mWrite) == mRead) {
        mRead = Next(mRead);
        ++mDropped;
    }
    mSlots[mWrite] = *point;
    mWrite = Next(mWrite);
    return true;
}

// The pointer leads into the buffer itself and a later Push may overwrite that slot, so a caller
// that keeps the sample has to copy it, as ReadPacket does.
const TSpoolerPoint* TLNX_KvoTablet::CRingBuffer::GetNextPoint() {
    if (mRead == mWrite) return nullptr;
    const TSpoolerPoint* point = &mSlots[mRead];
    mRead = Next(mRead);
    return point;
}

// Places the reader on the mouse-down with exactly these ticks and whole-pixel coordinates, so
// that the next read returns it. Slots are searched by index, not by age, and those already read
// count too, so the position can also move back. An empty buffer answers false without a search,
// and a failed search leaves the position alone.
bool TLNX_KvoTablet::CRingBuffer::SetReadPtr(int ticks, int x, int y) {
    if (mRead == mWrite) return false;
    for (size_t i = 0; i < mSlots.size(); ++i) {
        const TSpoolerPoint& p = mSlots[i];
        if (p.mouseAction == kSpoolerMouseWentDown && p.ticks == ticks && p.x == x && p.y == y) {
            mRead = i;
            return true;
        }
    }
    return false;
}

// Only the positions are reset. Old points stay in their slots, but SetReadPtr does not look at
// them while the buffer is empty.
void TLNX_KvoTablet::CRingBuffer::Flush() {
    mRead = 0;
    mWrite = 0;
}

size_t TLNX_KvoTablet::CRingBuffer::UnreadCount() const {
    // Once the write position has wrapped, the two parts are added: with 8 slots, read at 6 and
    // write at 2, the count is 8 - 6 + 2 = 4.
    return mWrite >= mRead ? mWrite - mRead : mSlots.size() - mRead + mWrite;
}

// ---------------------------------------------------------------------------
// Life cycle

void TKvoTablet::Create(TKvoTablet** slot, int, int) {
    if (slot == nullptr) return;
    // The old tablet goes first, so that its destructor removes its handlers before the new one
    // installs its own. The slot must hold null or an object that may be deleted here.
    delete *slot;
    *slot = nullptr;
    *slot = new TLNX_KvoTablet();
    TLNX_KvoTablet::mTabletInstalled = true;
}

TLNX_KvoTablet::TLNX_KvoTablet(std::unique_ptr<ILNX_TabletEventSource> source) : mSource(std::move(source)) {
    if (!mSource) mSource = MakeXInputTabletSource();
    if (!mSource) mSource = std::make_unique<TLNX_SilentTabletSource>();
    // Matches the shift in TabletEventHandler: a 16-bit pressure cut by 4 bits runs from 0 to
    // 4095.
    mPressureLevels = 4096;
    mRingBuffer = std::make_unique<CRingBuffer>(kRingBufferPoints);
    mProximityRec = TabletProximityRec{};

    TLNX_EventTarget& target = TLNX_EventTarget::Application();
    // The handlers receive this object as user data, so the destructor has to remove them. A
    // handle of 0 means nothing was installed. Availability depends on this handler alone; the
    // activation handler may fail without changing it.
    if (target.InstallHandler(&TabletEventHandler, kMouseAndTabletEvents, this, &mTabletHandler) == noErr)
        mAvailable = true;
    else
        mTabletHandler = 0;
    if (target.InstallHandler(&AppActivatedEventHandler, kAppEvents, this, &mAppHandler) != noErr)
        mAppHandler = 0;
}

TLNX_KvoTablet::~TLNX_KvoTablet() {
    TLNX_EventTarget& target = TLNX_EventTarget::Application();
    if (mTabletHandler != 0) target.RemoveHandler(mTabletHandler);
    if (mAppHandler != 0) target.RemoveHandler(mAppHandler);
}

// Forgets the proximity state and its queue together, since a queue left behind without
// mNewProximity would break their order. mFloatingPointMouse is left as it is.
void TLNX_KvoTablet::ResetSharedState() {
    mTabletInstalled = false;
    mWacom = false;
    mProximityRec = TabletProximityRec{};
    mNewProximity = false;
    mProximityQueue.clear();
}

// ---------------------------------------------------------------------------
// Reading

void TLNX_KvoTablet::PumpEvents() {
    if (mSource) mSource->DeliverPendingEvents();
}

void TLNX_KvoTablet::SetMouseCoalescing(bool enabled) {
    mMouseCoalescing = enabled;
    if (mSource) mSource->SetMouseCoalescingEnabled(enabled);
}

bool TLNX_KvoTablet::Push(TSpoolerPoint& point) {
    if (!mRingBuffer) return false;
    return mRingBuffer->Push(&point);
}

void TLNX_KvoTablet::Store(const TSpoolerPoint& point) {
    // A hover sample replaces the one before it and never takes a place among the stroke points.
    if (point.flags & kSpoolerHover)
        mHoverPoint = point;
    else if (mRingBuffer)
        mRingBuffer->Push(&point);
}

bool TLNX_KvoTablet::SyncOSMouseDown(int ticks, int x, int y) {
    // The mouse-down must have reached the buffer before it can be found.
    PumpEvents();
    if (!mRingBuffer || !mRingBuffer->SetReadPtr(ticks, x, y)) return false;
    // Coalescing stays off while the stroke is read, so that drags are not merged; ReadPacket
    // turns it on again once it sees the button up.
    SetMouseCoalescing(false);
    return true;
}

bool TLNX_KvoTablet::ReadPacket(TKvoTabletPacket& packet) {
    if (!mRingBuffer) return false;
    // Every waiting event (a release and the drags included) goes through the
    // handlers, in order, before the buffer is read.
    PumpEvents();
    if (const TSpoolerPoint* point = mRingBuffer->GetNextPoint()) {
        // Copied before use, because the slot belongs to the buffer.
        const TSpoolerPoint sample = *point;
        TabletPacketFromSpoolerPoint(packet, sample);
        mLastPacket = packet;
        if (!(sample.flags & kSpoolerButtonDown)) SetMouseCoalescing(true);
        return true;
    }
    // With nothing new to read, the last packet is repeated with the button state asked from the
    // source at this moment. The answer is still true, so callers cannot tell a repeat from a new
    // sample by it.
    packet = mLastPacket;
    packet.buttonDown = mSource && mSource->IsButtonDown();
    if (!packet.buttonDown) SetMouseCoalescing(true);
    return true;
}

bool TLNX_KvoTablet::ReadHoverPacket(TKvoTabletPacket& packet) {
    PumpEvents();
    // Reading does not clear the hover point, so the same one is returned until a newer one
    // replaces it.
    if (!(mHoverPoint.flags & kSpoolerHover)) return false;
    TabletPacketFromSpoolerPoint(packet, mHoverPoint);
    return true;
}

void TLNX_KvoTablet::TabletPacketFromSpoolerPoint(TKvoTabletPacket& packet, const TSpoolerPoint& point) const {
    // A mouse sample gives 1 and a tablet sample 1 plus the value of the flag bit, so renumbering
    // that flag would change the device kind.
    packet.deviceKind = uint8_t((point.flags & kSpoolerTabletData) + 1);
    packet.buttonDown = (point.flags & kSpoolerButtonDown) != 0;
    packet.eraser = point.pointerType == kTabletPointerEraser;
    packet.pressureValid = (point.flags & kSpoolerPressureValid) != 0;
    packet.wheelValid = (point.flags & kSpoolerWheelValid) != 0;
    packet.tiltValid = (point.flags & kSpoolerTiltValid) != 0;
    packet.heightValid = (point.flags & kSpoolerHeightValid) != 0;
    packet.rotationValid = (point.flags & kSpoolerRotationValid) != 0;
    packet.buttons = point.buttons;
    packet.reserved = 0;
    packet.cursorType = GetWacomCursorType(point.pointerType, point.vendorPointerType, mWacom);
    // The serial number fills the low half and the vendor type sits above it: type 0x0902 with
    // serial 0x1234 gives 0x0000090200001234. ProximityChangeHook builds its id the same way, so
    // the two can be compared.
    packet.cursorId = uint64_t(point.pointerSerialNumber) | (uint64_t(point.vendorPointerType) << 32);
    packet.x = point.x;
    packet.y = point.y;
    packet.height = point.height;
    packet.fractionalX = point.fractionalX;
    packet.fractionalY = point.fractionalY;
    packet.fractionalPositionValid = point.fractionalPositionValid;
    packet.time = point.time;
    packet.ticks = point.ticks;
    packet.pressure = point.pressure;
    packet.wheel = point.wheel;
    packet.rotation = point.rotation;
    packet.tiltX = point.tiltX;
    packet.tiltY = point.tiltY;
}

// ---------------------------------------------------------------------------
// Proximity

uint8_t TLNX_KvoTablet::GetWacomCursorType(unsigned char pointerType, unsigned short vendorPointerType,
                                           bool isWacom) {
    if (vendorPointerType == 0 || !isWacom) {
        switch (pointerType) {
        case kTabletPointerPen: return kKvoCursorPenTip;
        case kTabletPointerCursor: return kKvoCursorPuck;
        case kTabletPointerEraser: return kKvoCursorPenEraser;
        default: return kKvoCursorUnknown;
        }
    }
    // Only the masked bits choose the case: 0x0912 becomes 0x0902, an airbrush. In the airbrush
    // and default cases, a pointer type other than pen counts as the eraser end.
    switch (vendorPointerType & 0x0F06) {
    case 0x0004: return kKvoCursorPuck4D;
    case 0x0006: return kKvoCursorPuck;
    case 0x0902: return pointerType == kTabletPointerPen ? kKvoCursorAirbrushTip : kKvoCursorAirbrushEraser;
    default: return pointerType == kTabletPointerPen ? kKvoCursorPenTip : kKvoCursorPenEraser;
    }
}

// Hands out one change per call, so callers repeat it until it answers false. Without an installed
// tablet data is untouched; with no change waiting it is reset to no proximity and an unknown
// cursor.
bool TLNX_KvoTablet::ProximityChangeHook(TKvoTabletEventData& data) {
    if (!mTabletInstalled) return false;
    data.reserved = 0;
    data.proximity = kKvoProximityNone;
    data.cursorType = kKvoCursorUnknown;
    data.cursorId = 0;
    if (!mNewProximity) return false;
    if (mProximityRec.enterProximity != 0) {
        data.proximity = kKvoProximityEnter;
        data.cursorType = GetWacomCursorType(mProximityRec.pointerType, mProximityRec.vendorPointerType, mWacom);
        if (mWacom)
            data.cursorId = uint64_t(mProximityRec.pointerSerialNumber) |
                            (uint64_t(mProximityRec.vendorPointerType) << 32);
    } else {
        data.proximity = kKvoProximityLeave;
    }
    if (!mProximityQueue.empty()) {
        // The next change also becomes the state that TabletEventHandler copies into samples.
        // After the last one mProximityRec keeps its value, so later samples still find their
        // pointer.
        mProximityRec = mProximityQueue.front();
        mProximityQueue.pop_front();
    } else {
        mNewProximity = false;
    }
    return true;
}

// ---------------------------------------------------------------------------
// Handlers

bool TLNX_KvoTablet::MouseEventHandler(const TLNX_InputEvent& event, TSpoolerPoint& point) {
    if (!event.location) return false;
    int32_t x, y;
    if (mFloatingPointMouse) {
        x = RoundToPixel(event.location->x);
        y = RoundToPixel(event.location->y);
    } else {
        // A whole-pixel location, as an integer point reports it.
        x = RoundToPixel(std::trunc(event.location->x));
        y = RoundToPixel(std::trunc(event.location->y));
    }
    switch (event.kind) {
    case kEventMouseDown:      // also the kind of a tablet point event
        point.mouseAction = kSpoolerMouseWentDown;
        point.flags = kSpoolerButtonDown;
        break;
    case kEventMouseDragged:
        // The action is left as the caller set it, so only real presses and releases are marked
        // and SetReadPtr cannot stop at a drag.
        point.flags = kSpoolerButtonDown;
        break;
    case kEventMouseUp:
        point.mouseAction = kSpoolerMouseWentUp;
        point.flags = 0;
        break;
    case kEventMouseMoved:
        point.flags = kSpoolerHover;
        break;
    default:
        return false;
    }
    point.x = x;
    point.y = y;
    point.ticks = TicksFromSeconds(event.time);
    point.time = event.time;
    return true;
}

OSStatus TLNX_KvoTablet::TabletEventHandler(const TLNX_InputEvent& event, void* userData) {
    auto* tablet = static_cast<TLNX_KvoTablet*>(userData);
    TSpoolerPoint point{};
    // Proximity is handled before the location is looked at, because MouseEventHandler would
    // reject an event without one.
    if (event.tabletEventType && *event.tabletEventType == kEventTabletProximity) {
        ProximityEventHandler(event);
        return eventNotHandledErr;
    }
    if (!MouseEventHandler(event, point)) return eventNotHandledErr;
    if (!event.tabletEventType) {
        if (tablet) tablet->Store(point);
        return eventNotHandledErr;
    }
    if (!event.pointRecord) return eventParameterNotFoundErr;
    const TabletPointRec& rec = *event.pointRecord;

    if (rec.deviceID != mProximityRec.deviceID && mWacom) {
        // The driver may bring the proximity record up to date.
        ResendLastTabletEventofType(kTabletEventProximity);
        // Compared again because the resend may have replaced the record. If a change was already
        // waiting, a resent record only joins the queue, the mismatch remains and the sample is
        // dropped.
        if (rec.deviceID != mProximityRec.deviceID) return eventNotHandledErr;
    }
    // Only the first pointer of a tablet is followed.
    if (mProximityRec.pointerID != 0) return eventNotHandledErr;

    point.flags |= kSpoolerTabletData;
    point.fractionalX = float(event.location->x);
    point.fractionalY = float(event.location->y);
    point.fractionalPositionValid = true;
    point.height = rec.absZ;
    // The readings are cut to smaller ranges: pressure 65535 becomes 4095, tangential pressure
    // 32767 becomes 4095 and a tilt of 32767 becomes 63.
    point.pressure = uint16_t(rec.pressure >> 4);
    point.wheel = int16_t(rec.tangentialPressure >> 3);
    point.tiltX = int16_t(rec.tiltX >> 9);
    point.tiltY = int16_t(rec.tiltY >> 9);
    point.rotation = rec.rotation;
    // Copied at capture, so that a later proximity change does not alter samples already in the
    // buffer.
    point.pointerType = mProximityRec.pointerType;
    point.vendorPointerType = mProximityRec.vendorPointerType;
    point.pointerSerialNumber = mProximityRec.pointerSerialNumber;
    point.buttons = rec.buttons;

    // The values above are stored in any case; these flags tell readers which ones the device
    // really supplies. The tilt capability vouches for rotation as well.
    const UInt32 caps = mProximityRec.capabilityMask;
    if (caps & kTabletCapPressure) point.flags |= kSpoolerPressureValid;
    if (caps & kTabletCapTilt) point.flags |= kSpoolerTiltValid | kSpoolerRotationValid;
    if (caps & kTabletCapWheel) point.flags |= kSpoolerWheelValid;
    if (caps & kTabletCapHeight) point.flags |= kSpoolerHeightValid;

    if (tablet) tablet->Store(point);
    return eventNotHandledErr;
}

// Records of further pointers are ignored. While a change is still waiting, a new one is queued
// rather than written over it, so a quick leave and enter both reach ProximityChangeHook.
OSStatus TLNX_KvoTablet::ProximityEventHandler(const TLNX_InputEvent& event) {
    if (!event.proximityRecord || event.proximityRecord->pointerID != 0) return eventNotHandledErr;
    const TabletProximityRec& rec = *event.proximityRecord;
    if (mNewProximity) {
        mProximityQueue.push_back(rec);
    } else {
        mProximityRec = rec;
        mNewProximity = true;
    }
    mWacom = rec.vendorID == kWacomVendorID;
    return eventNotHandledErr;
}

// Asks for the last proximity event again when the application becomes active, which lets the
// shared record catch up. It needs no tablet object, as it reads static state only.
OSStatus TLNX_KvoTablet::AppActivatedEventHandler(const TLNX_InputEvent&, void*) {
    if (mWacom) ResendLastTabletEventofType(kTabletEventProximity);
    return eventNotHandledErr;
}

} // namespace Zantiq::Orvella::Platform::Kvo
