// The portable face of pen-tablet input: the raw and scaled pen packets and the
// tablet base class that turns a platform's raw packets into doubles in fixed
// units, with tilt and bearing interpolated in a precomputed grid.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Platform::Kvo {

// Device kinds of a raw packet.
enum : uint8_t {
    kKvoTabletDeviceMouse = 1,   // mouse only, no tablet data
    kKvoTabletDeviceTablet = 2,  // tablet data present
};

// Pointing-device kinds (cursor type) of packets and proximity changes.
enum : uint8_t {
    kKvoCursorPenTip = 1,
    kKvoCursorPenEraser = 2,
    kKvoCursorPuck = 3,
    kKvoCursorPuck4D = 4,          // puck of Wacom device kind 0x004
    kKvoCursorAirbrushTip = 5,     // airbrush stylus (Wacom device kind 0x902)
    kKvoCursorAirbrushEraser = 6,
    kKvoCursorUnknown = 7,
};

// One raw pen sample as the platform hands it out.
struct TKvoTabletPacket {
    uint8_t deviceKind;              // kKvoTabletDeviceMouse or kKvoTabletDeviceTablet
    bool buttonDown;                 // primary button or pen tip down
    bool eraser;                     // the pointing device is a pen's eraser end
    bool pressureValid;
    bool wheelValid;                 // tangential pressure (airbrush wheel)
    bool tiltValid;
    bool heightValid;                // absolute z coordinate
    bool rotationValid;
    bool fractionalPositionValid;
    uint16_t buttons;                // one bit per device button, bit 0 the first
    uint16_t reserved;               // always 0
    uint8_t cursorType;              // kKvoCursor... code
    uint64_t cursorId;               // serial number | vendor pointer type << 32
    int32_t x, y;                    // global screen pixels, y growing downwards
    int32_t height;                  // absolute z in the tablet's units
    float fractionalX, fractionalY;
    double time;                     // seconds since system start
    int32_t ticks;                   // 1/60 s
    uint16_t pressure;               // 0..4095
    int16_t wheel;                   // -4096..4095
    uint16_t rotation;               // degrees x 64, 0..23040
    int32_t tiltX, tiltY;            // -100..100 accepted by the scaler
};

// A raw packet followed by its scaled values.
struct TKvoScaledTabletPacket : TKvoTabletPacket {
    double scaledX, scaledY;
    double scaledHeight;
    double scaledPressure;           // 0..1
    double scaledWheel;              // about -1..1 (1.0 for a pen without a wheel)
    double scaledTilt;               // 0..1, 1 standing for 75 degrees
    double scaledBearing;            // fraction of a full turn from +tilt x towards +tilt y
    double scaledRotation;           // 0..1 of a full turn
};

// Proximity codes of a proximity change.
enum : uint8_t {
    kKvoProximityNone = 0,
    kKvoProximityEnter = 1,   // a pen end entered proximity
    kKvoProximityLeave = 2,   // it left
};

// One proximity change handed to the application.
struct TKvoTabletEventData {
    uint16_t reserved;        // always 0
    uint8_t proximity;        // kKvoProximity... code
    uint8_t cursorType;       // kKvoCursor... code
    uint64_t cursorId;        // serial number | vendor pointer type << 32; 0 unless a Wacom pen entered
};

// Pen-tablet input: a platform subclass captures pointer and tablet events and
// supplies ReadPacket and ReadHoverPacket; this base scales what they return.
class TKvoTablet {
public:
    static constexpr int kTiltGridSize = 31;          // rows and columns of the tilt grid
    static constexpr int kTiltRange = 100;             // tilt components accepted: -100..100
    static constexpr int kTiltTableSize = 2 * kTiltRange + 1;

    TKvoTablet();
    virtual ~TKvoTablet();
    TKvoTablet(const TKvoTablet&) = delete;
    TKvoTablet& operator=(const TKvoTablet&) = delete;

    // The platform's tablet (made by the platform file). The first form
    // deletes the tablet *slot held and stores the new one; the second
    // returns it. The arguments are ignored on this platform.
    static void Create(TKvoTablet** slot, int packetRate, int bufferPoints);
    static TKvoTablet* Create(int packetRate, int bufferPoints);

    // Fills tilt and bearing of a packet from its raw tilt components.
    virtual void ConvertTiltBearing(TKvoScaledTabletPacket& packet);
    // Lines the packet reads up with the mouse-down that starts a stroke.
    virtual bool SyncOSMouseDown(int ticks, int x, int y) = 0;
    // The next raw stroke packet and the latest hover packet; false when none.
    virtual bool ReadPacket(TKvoTabletPacket& packet) = 0;
    virtual bool ReadHoverPacket(TKvoTabletPacket& packet) = 0;

    // ReadPacket / ReadHoverPacket followed by ScalePacket.
    bool ReadScaledPacket(TKvoScaledTabletPacket& packet);
    bool ReadScaledHoverPacket(TKvoScaledTabletPacket& packet);
    // Scales a packet whose raw part is already filled.
    void ScalePacket(TKvoScaledTabletPacket& packet);

    // True once the platform's event hooks are installed.
    bool IsAvailable() const { return mAvailable; }
    // Number of distinct raw pressure values (0 when unknown).
    uint16_t GetPressureLevels() const { return mPressureLevels; }

    // Grid entry for row i (tilt y) and column j (tilt x), 0..30: tilt byte
    // in the high byte, bearing byte in the low byte.
    uint16_t TiltGridEntry(int row, int column) const { return mTiltGrid[row * kTiltGridSize + column]; }

protected:
    bool mAvailable = false;
    uint16_t mPressureLevels = 0;

private:
    uint16_t mTiltGrid[kTiltGridSize * kTiltGridSize];
    uint16_t mTiltColumn[kTiltTableSize];     // grid column of v (index v + 100)
    uint16_t mTiltRowOffset[kTiltTableSize];  // 31 x grid row of v
    uint16_t mTiltFraction[kTiltTableSize];   // fraction of v between grid lines, 16.16
};

} // namespace Zantiq::Orvella::Platform::Kvo
