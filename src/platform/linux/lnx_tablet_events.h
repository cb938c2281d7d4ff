// Pointer, tablet and application events as the Linux input sources deliver
// them: the tablet's point and proximity records, one event value with its
// optional parameters, the application event target on which handlers are
// installed, and the interface of a source that feeds that target.
#pragma once

#include "platform/classic/mac_types.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace Zantiq::Orvella::Platform::Kvo {

// Event classes and kinds.
constexpr UInt32 kEventClassMouse = FourCC("mous");
constexpr UInt32 kEventClassTablet = FourCC("tblt");
constexpr UInt32 kEventClassApplication = FourCC("appl");
enum : UInt32 {
    kEventMouseDown = 1,
    kEventMouseUp = 2,
    kEventMouseMoved = 5,
    kEventMouseDragged = 6,
    kEventTabletPoint = 1,       // also the tablet event type of a sample
    kEventTabletProximity = 2,   // also the tablet event type of a proximity change
    kEventAppActivated = 1,
};

// Answer of a parameter read when the event does not carry it.
constexpr OSStatus eventParameterNotFoundErr = -9870;

// Vendor number of Wacom tablets in proximity records.
constexpr UInt16 kWacomVendorID = 0x056A;

// Capability bits of a proximity record.
enum : UInt32 {
    kTabletCapHeight = 0x0200,
    kTabletCapPressure = 0x0400,
    kTabletCapWheel = 0x0800,        // tangential pressure
    kTabletCapTilt = 0x1000,
    kTabletCapRotation = 0x2000,
};

// Pointer types of a proximity record.
enum : UInt8 {
    kTabletPointerUnknown = 0,
    kTabletPointerPen = 1,
    kTabletPointerCursor = 2,
    kTabletPointerEraser = 3,
};

// One tablet sample as the input source reports it (full-range values).
struct TabletPointRec {
    SInt32 absX, absY, absZ;         // tablet coordinates
    UInt16 buttons;                  // one bit per button
    UInt16 pressure;                 // 0..65535
    SInt16 tiltX, tiltY;             // -32767..32767
    UInt16 rotation;                 // degrees x 64
    SInt16 tangentialPressure;       // -32767..32767
    UInt16 deviceID;                 // matches the proximity record of the same device
    SInt16 vendor1, vendor2, vendor3;
};

// A pointing device entering or leaving proximity.
struct TabletProximityRec {
    UInt16 vendorID;                 // kWacomVendorID for Wacom tablets
    UInt16 tabletID;
    UInt16 pointerID;                // 0 for the first pointer of a tablet
    UInt16 deviceID;
    UInt16 systemTabletID;
    UInt16 vendorPointerType;        // the vendor's tool kind
    UInt32 pointerSerialNumber;
    UInt64 uniqueID;
    UInt32 capabilityMask;           // kTabletCap... bits
    UInt8 pointerType;               // kTabletPointer... code
    UInt8 enterProximity;            // non-zero when entering
};

// A location in global pixels, y growing downwards, with fractions.
struct TLNX_EventLocation {
    double x, y;
};

// One event; each optional member is a parameter the event may carry.
struct TLNX_InputEvent {
    UInt32 eventClass = kEventClassMouse;
    UInt32 kind = kEventMouseMoved;
    double time = 0;                 // seconds since system start
    std::optional<TLNX_EventLocation> location;
    std::optional<UInt32> tabletEventType;          // kEventTabletPoint or kEventTabletProximity
    std::optional<TabletPointRec> pointRecord;
    std::optional<TabletProximityRec> proximityRecord;
};

// Handler of events on a target: answers eventNotHandledErr to let the next
// handler see the event, anything else to stop there.
typedef OSStatus (*TLNX_EventHandlerProc)(const TLNX_InputEvent& event, void* userData);

struct TLNX_EventTypeSpec {
    UInt32 eventClass;
    UInt32 kind;
};

// A target with a list of installed handlers; the application target receives
// every pointer, tablet and application event before the program's own
// dispatch. Events are delivered by plain calls to Dispatch.
class TLNX_EventTarget {
public:
    typedef uint64_t HandlerRef;     // 0 names no handler

    static TLNX_EventTarget& Application();

    // Installs proc for the listed event types; paramErr without a proc or types.
    OSStatus InstallHandler(TLNX_EventHandlerProc proc, std::span<const TLNX_EventTypeSpec> types, void* userData,
                            HandlerRef* outRef);
    // paramErr for a handler that is not installed.
    OSStatus RemoveHandler(HandlerRef ref);
    // Calls the matching handlers, latest installed first, until one answers
    // other than eventNotHandledErr; answers that status or eventNotHandledErr.
    // Handlers may install, remove or dispatch while they run.
    OSStatus Dispatch(const TLNX_InputEvent& event);

    size_t HandlerCount() const { return mHandlers.size(); }

private:
    struct Handler {
        HandlerRef ref;
        TLNX_EventHandlerProc proc;
        void* userData;
        std::vector<TLNX_EventTypeSpec> types;
    };
    std::vector<Handler> mHandlers;
    HandlerRef mNextRef = 1;
};

// A producer of input events for the application target (the X Input 2
// reader, or a test's own source).
class ILNX_TabletEventSource {
public:
    virtual ~ILNX_TabletEventSource() = default;
    // Dispatches every waiting event to the application target, in order.
    virtual void DeliverPendingEvents() = 0;
    // The live state of the primary button.
    virtual bool IsButtonDown() = 0;
    // Turns merging of successive pointer moves on or off; sources that never
    // merge them ignore it.
    virtual void SetMouseCoalescingEnabled(bool enabled) = 0;
};

// A source with no device: no events, button up.
class TLNX_SilentTabletSource : public ILNX_TabletEventSource {
public:
    void DeliverPendingEvents() override {}
    bool IsButtonDown() override { return false; }
    void SetMouseCoalescingEnabled(bool) override {}
};

} // namespace Zantiq::Orvella::Platform::Kvo
