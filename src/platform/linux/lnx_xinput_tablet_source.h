// The pen and mouse reader over X Input 2: device valuators become tablet
// point records, changes of the driver's tool serial become proximity
// records, and both reach the application event target as input events.
// The pure conversions are declared here so that they can be checked without
// a display.
#pragma once

#include "platform/linux/lnx_tablet_events.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Platform::Kvo {

// What a device valuator measures, named by its X axis label.
enum class TLNX_AxisRole { kNone, kX, kY, kPressure, kTiltX, kTiltY, kWheel, kRotation, kHeight };

TLNX_AxisRole AxisRoleFromLabel(const std::string& label);

struct TLNX_AxisRange {
    double min, max;
};

// value within range mapped onto 0..top (clamped; 0 for an empty range).
uint16_t ScaleAxisToUnsigned(double value, TLNX_AxisRange range, uint16_t top);
// value mapped onto -32767..32767 around 0 by the larger end of range; a range
// that does not reach below 0 maps onto 0..32767 instead.
int16_t ScaleAxisToSigned(double value, TLNX_AxisRange range);

// Pointer type (kTabletPointer...) of a tablet device from the driver's tool
// type name ("STYLUS", "ERASER", "CURSOR"; may be empty) or, failing that,
// from words of the device name. kTabletPointerUnknown for other tools.
uint8_t PointerTypeFromDevice(const std::string& toolType, const std::string& deviceName);

// One pointing device as the reader knows it.
struct TLNX_TabletDevice {
    struct Axis {
        int number;                  // valuator number
        TLNX_AxisRole role;
        TLNX_AxisRange range;
    };

    int deviceId = 0;
    std::string name;
    uint16_t vendorID = 0;           // from the device's product id, 0 when unknown
    uint8_t pointerType = kTabletPointerUnknown;
    uint16_t tabletID = 0;
    uint32_t serialNumber = 0;       // tool serial reported by the driver, 0 out of proximity
    uint16_t toolID = 0;             // the vendor's tool kind, 0 out of proximity
    std::vector<Axis> axes;
    std::vector<double> values;      // latest value per valuator number

    // A pen-like device: it reports pressure.
    bool IsTablet() const;
    UInt32 CapabilityMask() const;
    // Records the valuators an event carried (numbers beyond the list are ignored).
    void UpdateValue(int number, double value);
    TabletPointRec PointRecord(uint16_t buttons) const;
    TabletProximityRec ProximityRecord(bool entering) const;
};

// The reader for the default display, or null when there is no display or it
// lacks X Input 2.2 (or the program was built without it).
std::unique_ptr<ILNX_TabletEventSource> MakeXInputTabletSource();

// Asked of the display server directly, without the event queue (for work
// that keeps the main thread): a mouse button is held down; Escape, or
// Control with period, is held down. False without a display.
bool PointerButtonHeld();
bool CancelKeysHeld();

} // namespace Zantiq::Orvella::Platform::Kvo
