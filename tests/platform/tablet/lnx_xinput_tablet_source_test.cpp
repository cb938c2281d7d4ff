// The X Input 2 reader's conversions of valuators and device names, checked
// without a display, and its absence when no display exists.
#include "platform/linux/lnx_xinput_tablet_source.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

using namespace Zantiq::Orvella::Platform::Kvo;

// Exercises the conversions behind the X Input 2 tablet reader with literal numbers, so that apart
// from the first test no display is involved. Scaling functions map raw axis values to record
// ranges, and a classifier turns a device type and name into a pointer kind. A device record
// brings these together: its axis list and value slots are filled first, updates then store raw
// values by axis number, and the point record scales what is stored at the moment it is asked for.
TEST(XInputTabletSource, NoDisplayNoSource) {
    if (std::getenv("DISPLAY") != nullptr) GTEST_SKIP() << "a display is present";
    EXPECT_EQ(MakeXInputTabletSource(), nullptr);
}

TEST(XInputTabletSource, AxisScaling) {
    EXPECT_EQ(ScaleAxisToUnsigned(0, {0, 2047}, 65535), 0);
    EXPECT_EQ(ScaleAxisToUnsigned(2047, {0, 2047}, 65535), 65535);
    // Values outside the axis range are clamped, so 5000 on a 0..2047 axis gives the full 65535
    // instead of wrapping.
    EXPECT_EQ(ScaleAxisToUnsigned(5000, {0, 2047}, 65535), 65535);
    EXPECT_EQ(ScaleAxisToUnsigned(-5, {0, 2047}, 65535), 0);
    // Half of the input range gives half of the output range: 900 / 1800 * 23040 = 11520.
    EXPECT_EQ(ScaleAxisToUnsigned(900, {0, 1800}, 23040), 11520);
    EXPECT_EQ(ScaleAxisToUnsigned(5, {3, 3}, 100), 0);          // empty range
    // Converting NaN to an integer is undefined in C++, so it has to be caught before the cast.
    EXPECT_EQ(ScaleAxisToUnsigned(NAN, {0, 1}, 100), 0);
    EXPECT_EQ(ScaleAxisToSigned(-64, {-64, 63}), -32767);
    EXPECT_EQ(ScaleAxisToSigned(0, {-64, 63}), 0);
    EXPECT_EQ(ScaleAxisToSigned(64, {-64, 63}), 32767);
    EXPECT_EQ(ScaleAxisToSigned(1023, {0, 1023}), 32767);         // one-sided wheel
    EXPECT_EQ(ScaleAxisToSigned(0, {0, 1023}), 0);
    // Through the record's shifts the driver's tilt range lands on -64..63.
    EXPECT_EQ(ScaleAxisToSigned(-64, {-64, 63}) >> 9, -64);
    // The scale divides by 64, the larger magnitude of the two ends: 63 * 32767 / 64 = 32255, one
    // short of 63 * 512, so the shift by 9 gives 62.
    EXPECT_EQ(ScaleAxisToSigned(63, {-64, 63}) >> 9, 62);
}

TEST(XInputTabletSource, ToolKindFromTypeOrName) {
    struct Case {
        const char* type;
        const char* name;
        uint8_t pointer;
    };
    // A filled type wins over the name: ERASER with a name ending in "stylus" is still an eraser.
    // The name decides only in the rows with an empty type.
    const Case cases[] = {
        {"STYLUS", "anything", kTabletPointerPen},
        {"ERASER", "Wacom Intuos Pen stylus", kTabletPointerEraser},
        {"CURSOR", "", kTabletPointerCursor},
        {"PAD", "Wacom Intuos Pad pad", kTabletPointerUnknown},
        {"", "Wacom Intuos Pen eraser", kTabletPointerEraser},
        {"", "Wacom Intuos Pen Cursor", kTabletPointerCursor},
        {"", "Wacom Intuos Pen stylus", kTabletPointerPen},
        {"", "Wacom Intuos Finger touch", kTabletPointerUnknown},
    };
    for (const Case& c : cases) EXPECT_EQ(PointerTypeFromDevice(c.type, c.name), c.pointer) << c.name;
}

TEST(XInputTabletSource, DeviceRecords) {
    TLNX_TabletDevice d;
    d.deviceId = 12;
    d.vendorID = kWacomVendorID;
    d.pointerType = kTabletPointerPen;
    d.serialNumber = 0x1234;
    d.toolID = 0x0802;
    d.axes = {{0, AxisRoleFromLabel("Abs X"), {0, 44704}},
              {1, AxisRoleFromLabel("Abs Y"), {0, 27940}},
              {2, AxisRoleFromLabel("Abs Pressure"), {0, 2047}},
              {3, AxisRoleFromLabel("Abs Tilt X"), {-64, 63}},
              {4, AxisRoleFromLabel("Abs Tilt Y"), {-64, 63}},
              {5, AxisRoleFromLabel("Abs Wheel"), {0, 1023}},
              {6, AxisRoleFromLabel("Some Other"), {0, 1}}};
    // One slot for each of the seven axes. NAN marks an axis that has not reported, which is why
    // tilt Y reads 0 below.
    d.values.assign(7, NAN);
    ASSERT_TRUE(d.IsTablet());
    // X, Y and the unrecognised label add no capability bit.
    EXPECT_EQ(d.CapabilityMask(), UInt32(kTabletCapPressure | kTabletCapTilt | kTabletCapWheel));

    d.UpdateValue(0, 1000);
    d.UpdateValue(1, 2000);
    d.UpdateValue(2, 2047);
    d.UpdateValue(3, -64);
    d.UpdateValue(99, 5);   // beyond the list: ignored
    const TabletPointRec rec = d.PointRecord(0x3);
    EXPECT_EQ(rec.absX, 1000);
    EXPECT_EQ(rec.absY, 2000);
    EXPECT_EQ(rec.pressure, 65535);
    EXPECT_EQ(rec.tiltX, -32767);
    EXPECT_EQ(rec.tiltY, 0);     // not reported yet
    EXPECT_EQ(rec.buttons, 0x3);
    EXPECT_EQ(rec.deviceID, 12);

    const TabletProximityRec prox = d.ProximityRecord(true);
    EXPECT_EQ(prox.vendorID, kWacomVendorID);
    EXPECT_EQ(prox.deviceID, 12);
    EXPECT_EQ(prox.pointerID, 0);
    EXPECT_EQ(prox.vendorPointerType, 0x0802);
    EXPECT_EQ(prox.pointerSerialNumber, 0x1234u);
    EXPECT_EQ(prox.pointerType, kTabletPointerPen);
    EXPECT_EQ(prox.enterProximity, 1);
    EXPECT_EQ(d.ProximityRecord(false).enterProximity, 0);

    TLNX_TabletDevice mouse;
    mouse.pointerType = kTabletPointerPen;
    // A pen pointer type is not enough to make a tablet when X is the only axis.
    mouse.axes = {{0, TLNX_AxisRole::kX, {0, 1}}};
    EXPECT_FALSE(mouse.IsTablet());
}
