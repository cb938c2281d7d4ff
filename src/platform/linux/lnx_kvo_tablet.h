// The Linux tablet: handlers on the application event target copy every pen
// and mouse sample into a ring buffer for the stroke spooler, keep the latest
// hover sample, and track the pen's proximity in class-wide state that the
// main dispatcher drains. Events come from an input source (X Input 2 when a
// display exists) or from whoever dispatches them, such as tests.
#pragma once

#include "platform/tablet/kvo_tablet.h"
#include "platform/linux/lnx_tablet_events.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Platform::Kvo {

// Flag bits of a buffered sample.
enum : uint16_t {
    kSpoolerTabletData = 0x0001,
    kSpoolerButtonDown = 0x0002,
    kSpoolerPressureValid = 0x0004,
    kSpoolerWheelValid = 0x0008,
    kSpoolerTiltValid = 0x0010,
    kSpoolerHeightValid = 0x0020,
    kSpoolerRotationValid = 0x0040,
    kSpoolerHover = 0x0080,          // the pointer moved without a button
};

// Mouse actions of a buffered sample.
enum : uint8_t {
    kSpoolerNoAction = 0,
    kSpoolerMouseWentDown = 1,
    kSpoolerMouseWentUp = 2,
};

// One buffered sample.
struct TSpoolerPoint {
    uint16_t flags;                  // kSpooler... bits
    uint8_t pointerType;             // of the current proximity record
    uint16_t buttons;
    uint16_t pressure;               // 0..4095
    int16_t wheel;                   // -4096..4095
    int16_t tiltX, tiltY;            // -64..63
    uint16_t rotation;               // degrees x 64
    int32_t x, y;                    // whole pixels within the 16-bit range
    int32_t height;
    float fractionalX, fractionalY;
    uint16_t vendorPointerType;
    uint32_t pointerSerialNumber;
    int32_t ticks;                   // trunc(time x 60 + 0.5)
    double time;                     // seconds
    bool fractionalPositionValid;
    uint8_t mouseAction;             // kSpooler... action
};

class TLNX_KvoTablet : public TKvoTablet {
public:
    static constexpr int kRingBufferPoints = 10000;

    // Ring of buffered samples. When full, a new sample replaces the single
    // oldest unread one, and the loss is counted.
    class CRingBuffer {
    public:
        explicit CRingBuffer(int points);   // at least 2 slots
        // Appends a copy of point; false only for a null point.
        bool Push(const TSpoolerPoint* point);
        // The next unread point (valid until the next Push), or null when empty.
        const TSpoolerPoint* GetNextPoint();
        // Moves the read position to the first slot (read or not) holding the
        // mouse-down with these ticks and position; false when empty or none.
        bool SetReadPtr(int ticks, int x, int y);
        // Empties the buffer.
        void Flush();

        size_t Capacity() const { return mSlots.size(); }
        size_t UnreadCount() const;
        // Unread points replaced by newer ones because the buffer was full.
        uint64_t DroppedCount() const { return mDropped; }

    private:
        size_t Next(size_t index) const { return index == mLast ? 0 : index + 1; }

        std::vector<TSpoolerPoint> mSlots;
        size_t mLast;
        size_t mWrite = 0;
        size_t mRead = 0;
        uint64_t mDropped = 0;
    };

    // Takes the given source, or without one the X Input 2 reader when a
    // display exists and a silent source otherwise.
    explicit TLNX_KvoTablet(std::unique_ptr<ILNX_TabletEventSource> source = nullptr);
    ~TLNX_KvoTablet() override;

    bool SyncOSMouseDown(int ticks, int x, int y) override;
    bool ReadPacket(TKvoTabletPacket& packet) override;
    bool ReadHoverPacket(TKvoTabletPacket& packet) override;

    // Appends a sample to the ring buffer; false without a buffer.
    bool Push(TSpoolerPoint& point);
    // Lets the source deliver its waiting events.
    void PumpEvents();
    void TabletPacketFromSpoolerPoint(TKvoTabletPacket& packet, const TSpoolerPoint& point) const;

    uint64_t GetDroppedPointCount() const { return mRingBuffer ? mRingBuffer->DroppedCount() : 0; }
    const CRingBuffer* GetRingBuffer() const { return mRingBuffer.get(); }
    bool IsMouseCoalescingEnabled() const { return mMouseCoalescing; }

    // Reports the waiting proximity change into data; false when none.
    static bool ProximityChangeHook(TKvoTabletEventData& data);
    static uint8_t GetWacomCursorType(unsigned char pointerType, unsigned short vendorPointerType, bool isWacom);

    // Handlers installed on the application target.
    static OSStatus TabletEventHandler(const TLNX_InputEvent& event, void* tablet);
    static OSStatus ProximityEventHandler(const TLNX_InputEvent& event);
    static bool MouseEventHandler(const TLNX_InputEvent& event, TSpoolerPoint& point);
    static OSStatus AppActivatedEventHandler(const TLNX_InputEvent& event, void* tablet);

    // Class-wide proximity state, shared by all instances.
    static bool IsTabletInstalled() { return mTabletInstalled; }
    static bool IsWacom() { return mWacom; }
    static const TabletProximityRec& GetProximityRec() { return mProximityRec; }
    // Forgets the proximity state and the installed mark (shut-down, tests).
    static void ResetSharedState();

private:
    friend class TKvoTablet;

    // A hover sample replaces the hover point; any other is buffered.
    void Store(const TSpoolerPoint& point);
    void SetMouseCoalescing(bool enabled);

    std::unique_ptr<ILNX_TabletEventSource> mSource;
    std::unique_ptr<CRingBuffer> mRingBuffer;
    TKvoTabletPacket mLastPacket{};
    TSpoolerPoint mHoverPoint{};
    TLNX_EventTarget::HandlerRef mTabletHandler = 0;
    TLNX_EventTarget::HandlerRef mAppHandler = 0;
    bool mMouseCoalescing = true;

    static bool mTabletInstalled;
    static bool mWacom;
    static TabletProximityRec mProximityRec;
    static bool mNewProximity;
    static std::deque<TabletProximityRec> mProximityQueue;
    static bool mFloatingPointMouse;
};

} // namespace Zantiq::Orvella::Platform::Kvo
