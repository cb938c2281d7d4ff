// Tests of the interface-layer geometry: points, the classic rectangle of a
// Rect, monitor rectangles from the services object, and the numeric helpers.
#include "platform/ui/ui_geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/services/app_services.h"

namespace {

using Zantiq::Orvella::Platform::Point;
using Zantiq::Orvella::Platform::Rect;
using Zantiq::Orvella::Platform::Size;
namespace Math = Zantiq::Orvella::Platform::Math;

TEST(UiGeometry, PointArithmetic) {
    Point p{1, 2};
    // += works in place and leaves p at {11, 22}; the lines below start from that value, so + and
    // - must not change p.
    p += Size{10, 20};
    EXPECT_EQ(p, (Point{11, 22}));
    EXPECT_EQ((p + Point{1, 1}), (Point{12, 23}));
    EXPECT_EQ((p - Point{12, 2}), (Point{-1, 20}));
    EXPECT_FALSE(p == (Point{11, 23}));
}

TEST(UiGeometry, MacRectFromOriginAndExtent) {
    const ::Rect m = Rect{10, 20, 30, 40}.getMacRect();
    EXPECT_EQ(m.top, 20);
    EXPECT_EQ(m.left, 10);
    EXPECT_EQ(m.bottom, 60);
    EXPECT_EQ(m.right, 40);
    const ::Rect cut = Rect{70000, -5, 100, 10}.getMacRect();  // each edge cut to 16 bits
    // 70000 wraps to 4464 and the right edge 70100 to 4564, so the width of 100 outlives the cut.
    EXPECT_EQ(cut.left, 70000 - 65536);
    EXPECT_EQ(cut.right, 70100 - 65536);
    EXPECT_EQ(cut.top, -5);
    EXPECT_EQ(cut.bottom, 5);
}

// A monitor at (100, 50) of 800 x 600 whose scroll bars take 15 pixels.
class FakeMonitor final : public Zantiq::Orvella::Framework::ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool cached) override {
        lastCached = cached;
        // The order is top, left, bottom, right: the width is 900 - 100 = 800 and the height 650 -
        // 50 = 600.
        return ::Rect{50, 100, 650, 900};
    }
    void adjustRectForScrollBars(Rect& r) const override {
        r.width -= 15;
        r.height -= 15;
    }
    bool memoryPrepare(unsigned long) override { return true; }
    // Starts as true, so finding false later proves that the call came and passed false.
    bool lastCached = true;
};

class UiGeometryMonitor : public ::testing::Test {
protected:
    void SetUp() override { Zantiq::Orvella::Framework::AppServicesSlot::set(&fake); }
    // The slot was given the address of a fixture member, so it is cleared before fake is
    // destroyed.
    void TearDown() override { Zantiq::Orvella::Framework::AppServicesSlot::set(nullptr); }
    FakeMonitor fake;
};

TEST_F(UiGeometryMonitor, ScreenApplicationAndWindowRects) {
    Rect r{1, 2, 3, 4};
    r.getScreenRect();
    EXPECT_FALSE(fake.lastCached);
    EXPECT_EQ(r.x, 100);
    EXPECT_EQ(r.y, 50);
    EXPECT_EQ(r.width, 800);
    EXPECT_EQ(r.height, 600);
    Rect a{1, 2, 3, 4};
    a.getApplicationRect();
    EXPECT_EQ(a.x, 100);
    EXPECT_EQ(a.width, 800);
    Rect w{1, 2, 3, 4};
    w.getMainWindowRect();
    EXPECT_EQ(w.x, 100);
    EXPECT_EQ(w.y, 50);
    // The scroll bars come off the monitor's extent, 800 - 15 = 785 and 600 - 15 = 585, while the
    // origin stays.
    EXPECT_EQ(w.width, 785);
    EXPECT_EQ(w.height, 585);
}

TEST(UiGeometry, HeadlessMonitorIsFullHd) {
    Rect r;
    r.getMainWindowRect();
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 1920);
    EXPECT_EQ(r.height, 1080);
}

TEST(UiGeometryMath, AngleConversions) {
    EXPECT_EQ(Math::deg2rad(180.0f), 3.1415927f);
    // The comparison is exact, so the order of multiplying and dividing matters: another order may
    // differ in the last bit.
    EXPECT_EQ(Math::deg2rad(90), 3.1415927f * 90.0f / 180.0f);
    EXPECT_EQ(Math::rad2deg(3.1415927f), 180.0f);
    EXPECT_EQ(Math::deg2rad(180.0), 3.1415927410125732);
    EXPECT_EQ(Math::rad2deg(3.1415927410125732), 180.0);
    EXPECT_NE(Math::deg2rad(180.0), M_PI);  // pi taken at single precision
}

TEST(UiGeometryMath, FixedConversionsRoundHalvesAwayFromZero) {
    EXPECT_EQ(Math::Float2Fixed(-0.5f), -32768);
    EXPECT_EQ(Math::Float2Fixed(1.0f), 0x10000);
    // This is half of the smallest fixed step, 1/65536. Truncation or rounding halves to even
    // would give 0 here and for the negative twin below.
    EXPECT_EQ(Math::Float2Fixed(0.5f / 65536), 1);
    EXPECT_EQ(Math::Float2Fixed(-0.5f / 65536), -1);
    EXPECT_EQ(Math::Double2Fixed(1.0 / 131072), 1);
    EXPECT_EQ(Math::Double2Fixed(-1.0 / 131072), -1);
    EXPECT_EQ(Math::Double2Fixed(0.4 / 65536), 0);
    EXPECT_EQ(Math::Fixed2Float(0x18000), 1.5f);
    EXPECT_EQ(Math::Fixed2Double(-0x8000), -0.5);
    // 0.3 * 65536 = 19660.8, which rounds to 19661 steps.
    EXPECT_EQ(Math::Clamp2Fixed(0.3), 19661 / 65536.0);
    EXPECT_EQ(Math::Clamp2Fixed(0.3f), 19661 / 65536.0f);
    EXPECT_EQ(Math::Clamp2Fixed(-2.25), -2.25);
    EXPECT_EQ(Math::Clamp2Fixed(30000.000001), 30000.0);  // snapped only
    // Beyond the 32-bit range: a defined result, no failure.
    EXPECT_NO_FATAL_FAILURE(Math::Double2Fixed(1e12));
}

TEST(UiGeometryUtil, ByteScalingAndGcd) {
    EXPECT_EQ(util::scaleFloat2Byte(2.0f), 255);
    EXPECT_EQ(util::scaleFloat2Byte(1.0f), 255);
    EXPECT_EQ(util::scaleFloat2Byte(-1.0f), 0);
    // 0.5 lies at 127.5 on the scale of 0 to 255 and goes up to 128, while 0.001 lies at 0.255 and
    // goes down to 0.
    EXPECT_EQ(util::scaleFloat2Byte(0.5f), 128);
    EXPECT_EQ(util::scaleFloat2Byte(0.001f), 0);
    // NaN compares false with both bounds, so a plain range check can let it through, and
    // converting it to an integer is undefined in C++.
    EXPECT_EQ(util::scaleFloat2Byte(std::nanf("")), 0);
    EXPECT_EQ(util::scaleByte2Float(255), 1.0f);
    EXPECT_EQ(util::scaleByte2Float(51), 0.2f);
    EXPECT_EQ(util::gcd(12, 18), 6u);
    EXPECT_EQ(util::gcd(18, 12), 6u);
    EXPECT_EQ(util::gcd(7, 0), 7u);
    EXPECT_EQ(util::gcd(0, 7), 7u);
    // With one zero the other number is the result, but two zeros give 0, so a caller that divides
    // by the result must rule that out.
    EXPECT_EQ(util::gcd(0, 0), 0u);
    EXPECT_EQ(util::gcd(17, 5), 1u);
}

} // namespace
