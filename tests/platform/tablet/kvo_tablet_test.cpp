// Scaling of raw pen packets by the portable tablet: the tilt grid, the
// bilinear tilt and bearing, and the ratios of pressure, wheel and rotation.
#include "platform/tablet/kvo_tablet.h"

#include <gtest/gtest.h>

#include <deque>

using namespace Zantiq::Orvella::Platform::Kvo;

namespace {

// A tablet that hands out packets queued by the test.
class QueuedTablet : public TKvoTablet {
public:
    std::deque<TKvoTabletPacket> packets;
    std::deque<TKvoTabletPacket> hover;

    bool SyncOSMouseDown(int, int, int) override { return false; }
    bool ReadPacket(TKvoTabletPacket& p) override { return Take(packets, p); }
    bool ReadHoverPacket(TKvoTabletPacket& p) override { return Take(hover, p); }

private:
    static bool Take(std::deque<TKvoTabletPacket>& q, TKvoTabletPacket& p) {
        if (q.empty()) return false;
        p = q.front();
        q.pop_front();
        return true;
    }
};

TKvoScaledTabletPacket TiltPacket(int tx, int ty) {
    TKvoScaledTabletPacket p{};
    p.deviceKind = kKvoTabletDeviceTablet;
    p.tiltValid = true;
    p.tiltX = tx;
    p.tiltY = ty;
    return p;
}

} // namespace

TEST(KvoTabletGrid, EntriesPinnedAtAxesAndCorners) {
    QueuedTablet t;
    // Row is tilt y, column tilt x; 15 is 0 degrees, 30 is +75.
    EXPECT_EQ(t.TiltGridEntry(15, 15), 0);
    EXPECT_EQ(t.TiltGridEntry(15, 16), 17 * 256 + 0);      // 5 degrees along +x
    EXPECT_EQ(t.TiltGridEntry(16, 15), 17 * 256 + 63);     // +y: a quarter turn
    EXPECT_EQ(t.TiltGridEntry(15, 14), 17 * 256 + 127);    // -x: half a turn
    EXPECT_EQ(t.TiltGridEntry(14, 15), 17 * 256 + 191);    // -y
    // (75, 0) falls just short of 255 in floating point; (75, 75) is clamped.
    EXPECT_EQ(t.TiltGridEntry(15, 30) >> 8, 254);
    EXPECT_EQ(t.TiltGridEntry(30, 30) >> 8, 255);
    EXPECT_EQ(t.TiltGridEntry(30, 30) & 0xFF, 31);         // 45 degrees: 255/8
}

TEST(KvoTabletScale, MouseAndBareTabletPackets) {
    QueuedTablet t;
    TKvoScaledTabletPacket mouse{};
    mouse.deviceKind = kKvoTabletDeviceMouse;
    mouse.x = 12;
    mouse.y = -7;
    // Values a mouse packet must ignore.
    mouse.pressureValid = mouse.tiltValid = mouse.rotationValid = mouse.heightValid = true;
    mouse.pressure = 100;
    mouse.tiltX = 30;
    mouse.rotation = 500;
    mouse.height = 9;
    mouse.fractionalPositionValid = true;
    mouse.fractionalX = 99.5f;
    t.ScalePacket(mouse);
    EXPECT_EQ(mouse.scaledX, 12.0);
    EXPECT_EQ(mouse.scaledY, -7.0);
    EXPECT_EQ(mouse.scaledPressure, 1.0);
    EXPECT_EQ(mouse.scaledWheel, 0.0);
    EXPECT_EQ(mouse.scaledTilt, 0.0);
    EXPECT_EQ(mouse.scaledBearing, 0.0);
    EXPECT_EQ(mouse.scaledRotation, 0.0);
    EXPECT_EQ(mouse.scaledHeight, 0.0);

    TKvoScaledTabletPacket bare{};
    bare.deviceKind = kKvoTabletDeviceTablet;
    bare.x = 3;
    bare.y = 4;
    bare.pressure = 100;
    bare.wheel = -300;
    bare.rotation = 500;
    bare.height = 9;
    bare.tiltX = 30;
    t.ScalePacket(bare);
    EXPECT_EQ(bare.scaledX, 3.0);
    EXPECT_EQ(bare.scaledY, 4.0);
    EXPECT_EQ(bare.scaledPressure, 1.0);
    EXPECT_EQ(bare.scaledWheel, 1.0);   // a pen without a wheel
    EXPECT_EQ(bare.scaledTilt, 0.0);
    EXPECT_EQ(bare.scaledBearing, 0.0);
    EXPECT_EQ(bare.scaledRotation, 0.0);
    EXPECT_EQ(bare.scaledHeight, 0.0);
}

TEST(KvoTabletScale, RatiosAndClamps) {
    struct Case {
        uint16_t pressure;
        int16_t wheel;
        uint16_t rotation;
        double scaledPressure, scaledWheel, scaledRotation;
    };
    const Case cases[] = {
        {4095, 4095, 23040, 1.0, 1.0, 1.0},
        {0, 0, 0, 0.0, 0.0, 0.0},
        {2048, -2048, 11520, 2048 / 4095.0, -2048 / 4095.0, 0.5},
        {65535, 32767, 65535, 1.0, 1.0, 1.0},          // clamped at 1
        {1, -4096, 64, 1 / 4095.0, -4096 / 4095.0, 64 / 23040.0},  // no lower clamp on the wheel
    };
    QueuedTablet t;
    for (const Case& c : cases) {
        TKvoScaledTabletPacket p{};
        p.deviceKind = kKvoTabletDeviceTablet;
        p.pressureValid = p.wheelValid = p.rotationValid = p.heightValid = true;
        p.pressure = c.pressure;
        p.wheel = c.wheel;
        p.rotation = c.rotation;
        p.height = -250;
        t.ScalePacket(p);
        EXPECT_EQ(p.scaledPressure, c.scaledPressure) << c.pressure;
        EXPECT_EQ(p.scaledWheel, c.scaledWheel) << c.wheel;
        EXPECT_EQ(p.scaledRotation, c.scaledRotation) << c.rotation;
        EXPECT_EQ(p.scaledHeight, -250.0);
    }
}

TEST(KvoTabletScale, FractionalPositionWinsWhenValid) {
    QueuedTablet t;
    TKvoScaledTabletPacket p{};
    p.deviceKind = kKvoTabletDeviceTablet;
    p.x = 10;
    p.y = 20;
    p.fractionalX = 10.25f;
    p.fractionalY = 19.75f;
    t.ScalePacket(p);
    EXPECT_EQ(p.scaledX, 10.0);
    p.fractionalPositionValid = true;
    t.ScalePacket(p);
    EXPECT_EQ(p.scaledX, 10.25);
    EXPECT_EQ(p.scaledY, 19.75);
}

TEST(KvoTabletTilt, GridPointsAndInterpolation) {
    struct Case {
        int tx, ty;
        double tilt, bearing;
        double tolerance;
    };
    const Case cases[] = {
        {0, 0, 0.0, 0.0, 0},
        {7, 0, 17 / 256.0, 0.0, 0},
        {0, 7, 17 / 256.0, 63 / 256.0, 0},
        {-7, 0, 17 / 256.0, 127 / 256.0, 0},
        {0, -7, 17 / 256.0, 191 / 256.0, 0},
        {3, 0, 0.0284590, 0.0, 1e-6},
    };
    QueuedTablet t;
    for (const Case& c : cases) {
        TKvoScaledTabletPacket p = TiltPacket(c.tx, c.ty);
        t.ScalePacket(p);
        EXPECT_NEAR(p.scaledTilt, c.tilt, c.tolerance) << c.tx << "," << c.ty;
        EXPECT_NEAR(p.scaledBearing, c.bearing, c.tolerance) << c.tx << "," << c.ty;
    }
}

TEST(KvoTabletTilt, BearingWrapsAcrossFullTurn) {
    QueuedTablet t;
    // Between 5 degrees below the x axis and the axis itself: without the wrap
    // rule the bearing would average towards half a turn.
    TKvoScaledTabletPacket p = TiltPacket(10, -3);
    t.ScalePacket(p);
    EXPECT_NEAR(p.scaledBearing, 0.9540811, 1e-6);
    // Only on the row step (tx on a grid line): still near a full turn.
    p = TiltPacket(7, -3);
    t.ScalePacket(p);
    EXPECT_GT(p.scaledBearing, 0.9);
    EXPECT_LT(p.scaledBearing, 1.0);
}

TEST(KvoTabletTilt, StaysInRangeOverWholeTable) {
    QueuedTablet t;
    for (int tx = -100; tx <= 100; ++tx) {
        for (int ty = -100; ty <= 100; ++ty) {
            TKvoScaledTabletPacket p = TiltPacket(tx, ty);
            t.ConvertTiltBearing(p);
            ASSERT_GE(p.scaledTilt, 0.0);
            ASSERT_LE(p.scaledTilt, 1.0);
            ASSERT_GE(p.scaledBearing, 0.0);
            ASSERT_LT(p.scaledBearing, 1.0);
        }
    }
}

TEST(KvoTabletTilt, ComponentsBeyondTableSaturate) {
    QueuedTablet t;
    TKvoScaledTabletPacket wide = TiltPacket(5000, -128);
    TKvoScaledTabletPacket edge = TiltPacket(100, -100);
    t.ConvertTiltBearing(wide);
    t.ConvertTiltBearing(edge);
    EXPECT_EQ(wide.scaledTilt, edge.scaledTilt);
    EXPECT_EQ(wide.scaledBearing, edge.scaledBearing);
}

TEST(KvoTabletRead, ScaledReadsGoThroughPlatformReads) {
    QueuedTablet t;
    TKvoScaledTabletPacket p{};
    EXPECT_FALSE(t.ReadScaledPacket(p));
    EXPECT_FALSE(t.ReadScaledHoverPacket(p));

    TKvoTabletPacket raw{};
    raw.deviceKind = kKvoTabletDeviceTablet;
    raw.pressureValid = true;
    raw.pressure = 4095;
    raw.x = 40;
    t.packets.push_back(raw);
    raw.x = 41;
    raw.pressure = 0;
    t.hover.push_back(raw);

    ASSERT_TRUE(t.ReadScaledPacket(p));
    EXPECT_EQ(p.scaledX, 40.0);
    EXPECT_EQ(p.scaledPressure, 1.0);
    ASSERT_TRUE(t.ReadScaledHoverPacket(p));
    EXPECT_EQ(p.scaledX, 41.0);
    EXPECT_EQ(p.scaledPressure, 0.0);
    EXPECT_FALSE(t.IsAvailable());
    EXPECT_EQ(t.GetPressureLevels(), 0);
}
