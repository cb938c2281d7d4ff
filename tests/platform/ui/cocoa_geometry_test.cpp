// The y-flipping conversions between the program's integer geometry and the
// window system's: screens, views and windows, the free functions with a
// reference frame, and the screen choice for global points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/ui/cocoa_geometry.h"

using namespace Zantiq::Orvella;
using Platform::NSObject;
using Platform::NSScreen;
using Platform::NSView;
using Platform::NSWindow;

namespace {

void ExpectRect(const Platform::Rect& r, int x, int y, int w, int h) {
    EXPECT_EQ(r.x, x);
    EXPECT_EQ(r.y, y);
    EXPECT_EQ(r.width, w);
    EXPECT_EQ(r.height, h);
}

void ExpectNSRect(const NSRect& r, double x, double y, double w, double h) {
    EXPECT_DOUBLE_EQ(r.origin.x, x);
    EXPECT_DOUBLE_EQ(r.origin.y, y);
    EXPECT_DOUBLE_EQ(r.size.width, w);
    EXPECT_DOUBLE_EQ(r.size.height, h);
}

// Installs a screen list for one test and restores the empty list after.
class CocoaGeometryTest : public ::testing::Test {
protected:
    void TearDown() override { NSScreen::setScreens({}); }

    // A primary screen 1440 x 900 whose visible frame lacks a 25-point menu
    // bar and a 75-point dock, and a second screen to its right.
    void InstallTwoScreens() {
        NSScreen::setScreens(
            {NSScreen(NSMakeRect(0, 0, 1440, 900), NSMakeRect(0, 75, 1440, 800)),
             NSScreen(NSMakeRect(1440, 0, 1920, 1200), NSMakeRect(1440, 0, 1920, 1177))});
    }
};

TEST_F(CocoaGeometryTest, ViewConversionsFlipWithinTheFrameHeight) {
    NSView view(NSMakeRect(5, 5, 300, 800));
    ExpectRect(view.translatedRect(NSMakeRect(10, 20, 100, 50)), 10, 730, 100, 50);
    ExpectNSRect(view.translatedRectFromZantiqRect(Platform::Rect{10, 730, 100, 50}), 10, 20, 100,
                 50);
    ExpectNSRect(view.translatedRectWithXYWidthHeight(10, 730, 100, 50), 10, 20, 100, 50);
    NSPoint p = view.translatedPointWithXY(3, 100);
    EXPECT_DOUBLE_EQ(p.x, 3);
    EXPECT_DOUBLE_EQ(p.y, 700);

    NSView small(NSMakeRect(0, 0, 50, 100));
    Platform::Point q = small.translatedPoint(NSMakePoint(10.9, 0.2));
    EXPECT_EQ(q.x, 10);
    EXPECT_EQ(q.y, 99);
    // Truncation goes towards zero on the negative side as well.
    q = small.translatedPoint(NSMakePoint(-10.9, 100.7));
    EXPECT_EQ(q.x, -10);
    EXPECT_EQ(q.y, 0);
    q = small.translatedPoint(NSMakePoint(0, 101.5));
    EXPECT_EQ(q.y, -1);
    ExpectRect(small.translatedRect(NSMakeRect(1.9, 2.5, 3.99, 4.2)), 1, 93, 3, 4);
    // Values beyond 32 bits never have undefined results.
    q = small.translatedPoint(NSMakePoint(1e300, std::nan("")));
    EXPECT_EQ(q.x, INT32_MIN);
    EXPECT_EQ(q.y, INT32_MIN);
}

TEST_F(CocoaGeometryTest, ScreensMeasureAgainstTheirVisibleFrame) {
    InstallTwoScreens();
    const NSScreen& primary = NSScreen::screens()[0];
    ExpectRect(primary.translatedRect(NSMakeRect(10, 20, 100, 50)), 10, 730, 100, 50);
    NSPoint p = primary.translatedPointWithXY(0, 0);
    EXPECT_DOUBLE_EQ(p.y, 800);
    // Relative to the frame: the visible top is origin y + height = 875.
    Platform::Point q = primary.translatedPointRelativeToFrame(NSMakePoint(7.5, 75));
    EXPECT_EQ(q.x, 7);
    EXPECT_EQ(q.y, 800);
}

TEST_F(CocoaGeometryTest, PrimaryScreenConversionRoundsHalfAwayFromZero) {
    InstallTwoScreens();
    const NSScreen& second = NSScreen::screens()[1];
    struct Case {
        double x, y, ex, ey;
    } cases[] = {
        {10.5, 20.5, 11, 880},
        {-10.5, 0, -11, 900},
        {0.49, 899.5, 0, 1},
        {-0.5, 900.5, -1, -1},
    };
    for (const Case& c : cases) {
        // The full height of the first screen, whichever screen is asked.
        NSPoint p = second.translatedPointRelativeToPrimaryScreenWithXY(c.x, c.y);
        EXPECT_DOUBLE_EQ(p.x, c.ex) << c.x;
        EXPECT_DOUBLE_EQ(p.y, c.ey) << c.y;
    }
    NSScreen::setScreens({});
    NSPoint p = NSScreen().translatedPointRelativeToPrimaryScreenWithXY(3.5, 4.5);
    EXPECT_DOUBLE_EQ(p.x, 4);
    EXPECT_DOUBLE_EQ(p.y, -5);
}

TEST_F(CocoaGeometryTest, WindowsConvertThroughTheirScreenOrTheFirst) {
    InstallTwoScreens();
    NSWindow onSecond(&NSScreen::screens()[1]);
    NSWindow offScreen;
    EXPECT_EQ(onSecond._screen_safe(), &NSScreen::screens()[1]);
    EXPECT_EQ(offScreen._screen_safe(), &NSScreen::screens()[0]);
    ExpectRect(onSecond.translatedRect(NSMakeRect(10, 20, 100, 50)), 10, 1107, 100, 50);
    ExpectRect(offScreen.translatedRect(NSMakeRect(10, 20, 100, 50)), 10, 730, 100, 50);
    Platform::Point q = offScreen.translatedPointRelativeToFrame(NSMakePoint(1, 75));
    EXPECT_EQ(q.y, 800);

    // Without any screen every conversion of a window answers zero.
    NSScreen::setScreens({});
    ExpectRect(offScreen.translatedRect(NSMakeRect(10, 20, 100, 50)), 0, 0, 0, 0);
    ExpectNSRect(offScreen.translatedRectWithXYWidthHeight(1, 2, 3, 4), 0, 0, 0, 0);
    ExpectNSRect(offScreen.translatedRectFromZantiqRect(Platform::Rect{1, 2, 3, 4}), 0, 0, 0, 0);
    NSPoint p = offScreen.translatedPointWithXY(5, 6);
    EXPECT_DOUBLE_EQ(p.x, 0);
    EXPECT_DOUBLE_EQ(p.y, 0);
    q = offScreen.translatedPoint(NSMakePoint(5, 6));
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
    q = offScreen.translatedPointRelativeToFrame(NSMakePoint(5, 6));
    EXPECT_EQ(q.x, 0);
    EXPECT_EQ(q.y, 0);
}

TEST_F(CocoaGeometryTest, FreeFunctionsWithAFrame) {
    CGRect frame = CGRectMake(100, 100, 640, 480);
    NSPoint p = ZantiqMakeNSPoint(10, 20, frame);
    EXPECT_DOUBLE_EQ(p.x, 10);
    EXPECT_DOUBLE_EQ(p.y, 460);
    Platform::Point q = ZantiqPointFromNSPoint(CGPointMake(10.7, 459.9), frame);
    EXPECT_EQ(q.x, 10);
    EXPECT_EQ(q.y, 20);
    ExpectNSRect(ZantiqMakeNSRect(10, 20, 100, 50, frame), 10, 410, 100, 50);
    ExpectRect(ZantiqRectFromNSRect(CGRectMake(10, 410, 100, 50), frame), 10, 20, 100, 50);
}

TEST_F(CocoaGeometryTest, FreeFunctionsWithAnObject) {
    InstallTwoScreens();
    NSView view(NSMakeRect(0, 0, 10, 300));
    NSWindow window(&NSScreen::screens()[1]);
    NSObject other;
    struct Case {
        const NSObject* object;
        double expectedY; // of the point (0, 20)
    } cases[] = {
        {&view, 280},   {&NSScreen::screens()[1], 1157}, {&window, 1157}, {&other, 780},
        {nullptr, 780},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ZantiqMakeNSPoint(0, 20, c.object).y, c.expectedY);
        EXPECT_DOUBLE_EQ(ZantiqMakeNSRect(0, 20, 5, 10, c.object).origin.y, c.expectedY - 10);
    }
    NSScreen::setScreens({});
    ExpectNSRect(ZantiqMakeNSRect(1, 2, 3, 4, &other), 0, 0, 0, 0);
    EXPECT_DOUBLE_EQ(ZantiqMakeNSPoint(1, 2, nullptr).y, 0);
    EXPECT_DOUBLE_EQ(ZantiqMakeNSPoint(1, 2, &view).y, 298);
}

TEST_F(CocoaGeometryTest, GlobalPointsChooseTheScreenByItsTestRectangle) {
    // A second screen above the primary one: its test rectangle reaches from
    // y = 900 to 900 + (900 + 1000) = 2800.
    NSScreen::setScreens(
        {NSScreen(NSMakeRect(0, 0, 1440, 900), NSMakeRect(0, 0, 1440, 875)),
         NSScreen(NSMakeRect(0, 900, 1600, 1000), NSMakeRect(0, 900, 1600, 1000))});
    struct Case {
        double x, y;
        int ex, ey;
    } cases[] = {
        {10.9, 100.2, 10, 774},  // primary: H = 875
        {10, 874.5, 10, 0},      // still inside the primary's visible frame
        {10, 880, 10, -880},     // between the primary's top 875 and 900: no screen
        {10, 1000, 10, 900},     // second: H = 1900
        {10, 2500, 10, -600},    // beyond the second's frame yet inside its test rectangle
        {5000, 100, 5000, -100}, // on no screen: H = 0
    };
    for (const Case& c : cases) {
        Platform::Point q = ZantiqPointFromNSPoint(CGPointMake(c.x, c.y));
        EXPECT_EQ(q.x, c.ex) << c.x << "," << c.y;
        EXPECT_EQ(q.y, c.ey) << c.x << "," << c.y;
    }
    NSScreen::setScreens({});
    Platform::Point q = ZantiqPointFromNSPoint(CGPointMake(3, 4));
    EXPECT_EQ(q.y, -4);
}

} // namespace
