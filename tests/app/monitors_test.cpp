// The display list: the display a rectangle belongs to, fitting rectangles
// onto a display, resolutions, ids and the base unit, from screens given as
// the window system would report them.
#include "app/missing_services.h"
#include "app/monitors.h"

#include <gtest/gtest.h>

#include <tuple>

namespace app_test {
namespace {

using namespace Zantiq::Orvella::App;

// Feeds Monitors invented screens and checks its answers about displays and rectangles.
// MonitorScreen describes one screen; Use makes a list of them the screen source and then
// finalizes Monitors, so the next instance() is built from that list. Monitors is one shared
// object, so the source has to be set before instance() is asked for. A ::Rect is written top,
// left, bottom, right, a Platform::Rect x, y, width, height.
ScreenInfo MonitorScreen(double x, double y, double w, double h, double dpiX = 96, double dpiY = 96,
                  std::optional<uint32_t> id = std::nullopt) {
    ScreenInfo s;
    s.x = s.visibleX = x;
    s.y = s.visibleY = y;
    s.width = s.visibleWidth = w;
    s.height = s.visibleHeight = h;
    // The millimetres are worked back from the wanted density at 25.4 mm to the inch: 1280 pixels
    // at 110 dpi make about 295.6 mm.
    s.widthMm = w * 25.4 / dpiX;
    s.heightMm = h * 25.4 / dpiY;
    s.id = id;
    return s;
}

std::tuple<int, int, int, int> MonitorSides(const ::Rect& r) {
    return {r.top, r.left, r.bottom, r.right};
}

struct MenuBarDisplays : IDisplays {
    int menuBarHeight() override { return height; }
    int height = 22;
};

class MonitorsTest : public ::testing::Test {
protected:
    void Use(std::vector<ScreenInfo> screens) {
        // The source keeps its own copy of the list, so it stays valid after Use returns.
        SetScreenSource([screens] { return screens; });
        Monitors::finalize();
    }
    void TearDown() override {
        SetScreenSource({});
        Monitors::finalize();
        Registered<IDisplays>::set(nullptr);
    }
};

TEST_F(MonitorsTest, AreasIdsAndResolutions) {
    ScreenInfo main = MonitorScreen(0, 0, 1920, 1080, 96, 96, 7);
    // The visible part starts 25 lower and is 1055 high, so it still ends at 1080; getRect answers
    // with it, mainScreenRect with the whole screen.
    main.visibleY = 25;
    main.visibleHeight = 1055;
    Use({main, MonitorScreen(1920, 0, 1280, 1024, 110, 120)});
    Monitors* m = Monitors::instance();
    ASSERT_EQ(m->getNumber(), 2u);
    EXPECT_EQ(m->getPrimary(), 0u);
    EXPECT_EQ(MonitorSides(m->mainScreenRect()), std::make_tuple(0, 0, 1080, 1920));
    EXPECT_EQ(MonitorSides(m->getRect(0)), std::make_tuple(25, 0, 1080, 1920));
    const auto r = m->getScreenRect(1);
    EXPECT_EQ(std::make_tuple(r.x, r.y, r.width, r.height), std::make_tuple(1920, 0, 1280, 1024));
    EXPECT_EQ(m->getOSMonitorId(0), 7u);
    EXPECT_EQ(m->getOSMonitorId(1), 0xFFFFFFFFu); // the screen gave no id
    EXPECT_EQ(m->getOSMonitorId(2), 0u);
    EXPECT_FLOAT_EQ(m->getDPI(0), 96.0f);
    EXPECT_NEAR(m->getDPI(1), 120.0f, 0.01); // the larger of the two densities
    EXPECT_EQ(m->getDPI(-1), -1.0f);
    EXPECT_EQ(m->getDPI(int(m->getNumber())), -1.0f);
}

TEST_F(MonitorsTest, BestDisplayHoldsTheLargerPartAndTheEarlierWinsTies) {
    Use({MonitorScreen(0, 0, 1000, 800), MonitorScreen(1000, 0, 1000, 800)});
    const Monitors* m = Monitors::instance();
    struct Case {
        ::Rect r;
        unsigned best;
    } cases[] = {
        {{100, 900, 300, 1200}, 1u},    // 100 on the left, 200 on the right
        {{100, 800, 300, 1100}, 0u},    // 200 and 100
        {{100, 900, 300, 1100}, 0u},    // equal parts
        {{-500, -500, -400, -400}, 0u}, // on no display
        {{10, 1500, 20, 1600}, 1u},
    };
    for (const Case& c : cases) EXPECT_EQ(m->findBestMonitorIndex(c.r), c.best) << c.r.left << "," << c.r.right;
}

TEST_F(MonitorsTest, FittingMovesWithoutResizing) {
    Use({MonitorScreen(0, 0, 1000, 800)});
    const Monitors* m = Monitors::instance();
    // The third case is 200 x 200 and passes the right and bottom edges by 100 each, so it moves
    // left and up by 100 and keeps its size.
    struct Case {
        ::Rect in;
        bool moved;
        ::Rect out;
    } cases[] = {
        {{100, -50, 300, 250}, true, {100, 0, 300, 300}},          // 300 x 200 at left -50 moves right by 50
        {{100, 100, 300, 400}, false, {100, 100, 300, 400}},        // already inside
        {{700, 900, 900, 1100}, true, {600, 800, 800, 1000}},       // past the right and bottom edges
        {{0, -100, 100, 1100}, true, {0, -200, 100, 1000}},         // wider than the screen: right edge wins
        {{-2000, -2000, -1900, -1900}, true, {0, 0, 100, 100}},     // outside every display: onto display 0
    };
    for (const Case& c : cases) {
        ::Rect r = c.in;
        EXPECT_EQ(m->fitRectToScreen(r, nullptr), c.moved);
        EXPECT_EQ(MonitorSides(r), MonitorSides(c.out));
    }
}

TEST_F(MonitorsTest, ChildFollowsTheParentsDisplay) {
    Use({MonitorScreen(0, 0, 1000, 800), MonitorScreen(1000, 0, 1000, 800)});
    const Monitors* m = Monitors::instance();
    // The child spans 900 to 1100, half on each display, so alone it would count as on display 0,
    // where ties go. The parent lies on display 1, so the child's left edge moves to 1000.
    Zantiq::Orvella::Platform::Rect parent{1200, 100, 300, 300}, child{900, 100, 200, 100};
    const auto fitted = m->fitChildToParentScreen(parent, child);
    EXPECT_EQ(std::make_tuple(fitted.x, fitted.y, fitted.width, fitted.height), std::make_tuple(1000, 100, 200, 100));
    Zantiq::Orvella::Platform::Rect inside{1100, 100, 200, 100};
    const auto kept = m->fitChildToParentScreen(parent, inside);
    EXPECT_EQ(std::make_tuple(kept.x, kept.y), std::make_tuple(1100, 100));
}

TEST_F(MonitorsTest, NoScreensLeaveAnEmptyListAndRecalculateRebuilds) {
    std::vector<ScreenInfo> screens;
    // Captured by reference, unlike in Use, so the screens assigned below reach the source without
    // setting it again; recalculate then reads them into the existing object.
    SetScreenSource([&screens] { return screens; });
    Monitors::finalize();
    EXPECT_EQ(Monitors::instance()->getNumber(), 0u);
    screens = {MonitorScreen(0, 0, 800, 600), MonitorScreen(800, 0, 800, 600)};
    Monitors::instance()->recalculate();
    EXPECT_EQ(Monitors::instance()->getNumber(), 2u);
}

TEST_F(MonitorsTest, BaseUnitIsKeptOnceKnown) {
    MenuBarDisplays bar;
    Registered<IDisplays>::set(&bar);
    Use({MonitorScreen(0, 0, 800, 600)});
    EXPECT_FLOAT_EQ(Monitors::instance()->getBaseUnit(), 17.6f);
    // 17.6 is 0.8 of the bar height 22; at that ratio 30 would give 24, so the unchanged answer
    // shows that the first value is held.
    bar.height = 30;
    EXPECT_FLOAT_EQ(Monitors::instance()->getBaseUnit(), 17.6f);
}

} // namespace
} // namespace app_test
