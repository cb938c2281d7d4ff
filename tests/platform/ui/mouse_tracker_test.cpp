// Tests of the mouse tracker, driven headless through the named events that
// it registers with the application's event services.
#include "platform/ui/mouse_tracker.h"

#include "platform/services/app_services.h"
#include "platform/ui/mouse_event_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

using namespace Zantiq::Orvella;
using Platform::MouseTracker;
using Platform::Point;
using Platform::Rect;

// What the listener was told in one call.
struct Call {
    std::string what;
    Point where;
    std::optional<unsigned long> index; // none: no region
    Point offset;
};

class TrackerRecorder : public MouseTracker::IListener {
public:
    void onMouseDown(const Point& p, MouseTracker::RegionRef* r) override { record("down", p, r); }
    void onMouseDrag(const Point& p, MouseTracker::RegionRef* r) override {
        // The call is recorded before the region moves, and index and offset are copied, so later
        // changes to the reference do not alter the log.
        record("drag", p, r);
        // The listener moves the grabbed region with the pointer.
        if (r && moveRegions) {
            // Subtracting the grab offset keeps the grabbed spot under the pointer: 50 - 3 = 47
            // and 60 - 2 = 58 in the test that turns this on.
            r->region->x = p.x - r->offset.x;
            r->region->y = p.y - r->offset.y;
        }
    }
    void onMouseUp(const Point& p, MouseTracker::RegionRef* r) override { record("up", p, r); }

    void record(const char* what, const Point& p, MouseTracker::RegionRef* r) {
        // A null reference means no region and is stored as an empty index with a zero offset.
        calls.push_back(
            {what, p, r ? std::optional(r->index) : std::nullopt, r ? r->offset : Point{}});
    }
    std::vector<Call> calls;
    // Off by default so that regions stay where a test put them.
    bool moveRegions = false;
};

class MouseTracking : public ::testing::Test {
protected:
    // Fires the named event of the tracker "histogram" as the framework would.
    void send(const char* event, int32_t x, int32_t y) {
        // The arguments live on the stack, which suffices because the responder is called before
        // this returns.
        const Framework::MouseEventArguments arguments(x, y);
        fire(event, &arguments);
    }
    void fire(const char* event, const DataBinding::IEventArguments* arguments) {
        DataBinding::IEventResponder* responder =
            _AppServices()->findEvent(std::string("histogram-mouse-") + event);
        // A failed ASSERT leaves only this helper, not the calling test, but it does prevent the
        // call through a null pointer.
        ASSERT_NE(responder, nullptr) << event;
        responder->onEvent(nullptr, &sender, arguments);
    }
    // Needs at least one recorded call, since back() on an empty vector is undefined.
    Call last() const { return listener.calls.back(); }

    TrackerRecorder listener;
    // Declared after the listener it refers to, so the listener is built first and destroyed last.
    MouseTracker tracker{"histogram", listener};
    DataBinding::IEventSender sender;
};

TEST_F(MouseTracking, RegistersItsThreeEventsWhileItLives) {
    auto* services = _AppServices();
    {
        // The inner block ends the tracker's life, so the lookups after it can show that its
        // events are gone.
        TrackerRecorder other;
        MouseTracker named("levels", other);
        for (const char* name : {"levels-mouse-down", "levels-mouse-drag", "levels-mouse-up"})
            EXPECT_NE(services->findEvent(name), nullptr) << name;
        // An empty name registers nothing, not even under the bare suffix.
        MouseTracker unnamed("", other);
        EXPECT_EQ(services->findEvent("-mouse-down"), nullptr);
    }
    EXPECT_EQ(services->findEvent("levels-mouse-down"), nullptr);
    EXPECT_EQ(services->findEvent("levels-mouse-up"), nullptr);
}

TEST_F(MouseTracking, AddRegionAnswersIndexes) {
    EXPECT_EQ(tracker.addRegion(Rect{0, 0, 4, 4}), 0u);
    EXPECT_EQ(tracker.addRegion(Rect{10, 5, 6, 8}), 1u);
    EXPECT_EQ(tracker.region(1).x, 10);
    EXPECT_EQ(tracker.region(1).height, 8);
    // Adding regions grabs none of them; that takes a press.
    EXPECT_EQ(tracker.activeRegion(), MouseTracker::kNoRegion);
}

// Both edges of a region are inside; where regions overlap the first wins.
TEST_F(MouseTracking, HitTesting) {
    tracker.addRegion(Rect{0, 0, 10, 10});
    tracker.addRegion(Rect{5, 5, 10, 10});
    // With no width or height, this region still contains its corner point, because both edges
    // count as inside.
    tracker.addRegion(Rect{-20, -20, 0, 0});
    // The point (7, 7) lies in the first two regions and goes to index 0. The second ends at 5 +
    // 10 = 15, so 15 hits and 16 misses.
    struct Case {
        int32_t x, y;
        std::optional<unsigned long> index;
    } const cases[] = {
        {0, 0, 0},   {10, 10, 0},  {10, 0, 0},  {0, 10, 0},  {7, 7, 0},     {11, 7, 1},
        {15, 15, 1}, {16, 15, {}}, {-1, 5, {}}, {5, 16, {}}, {-20, -20, 2}, {-21, -20, {}},
    };
    for (const Case& c : cases) {
        send("down", c.x, c.y);
        EXPECT_EQ(last().index, c.index) << c.x << "," << c.y;
        // Releasing ends the grab, so each case starts from an idle tracker.
        send("up", c.x, c.y);
    }
}

TEST_F(MouseTracking, DragsAndReleaseRepeatTheGrabbedRegion) {
    tracker.addRegion(Rect{0, 0, 4, 4});
    tracker.addRegion(Rect{10, 5, 6, 8});
    // The offset is the press relative to the region's corner: (13 - 10, 7 - 5) = (3, 2). It stays
    // fixed until the release.
    send("down", 13, 7);
    send("drag", 14, 9);
    send("drag", 200, -50); // far outside every region
    send("up", 201, -51);
    send("drag", 14, 9); // after the release: no region
    ASSERT_EQ(listener.calls.size(), 5u);
    // The press, both drags and the release carry the same region and offset; the fifth call,
    // after the release, does not.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(listener.calls[i].index, 1u) << i;
        EXPECT_EQ(listener.calls[i].offset, (Point{3, 2})) << i;
    }
    EXPECT_EQ(listener.calls[2].where, (Point{200, -50}));
    EXPECT_EQ(listener.calls[3].what, "up");
    EXPECT_EQ(listener.calls[4].index, std::nullopt);
    EXPECT_EQ(tracker.activeRegion(), MouseTracker::kNoRegion);
}

TEST_F(MouseTracking, ListenerMovesTheRegionThroughTheReference) {
    listener.moveRegions = true;
    tracker.addRegion(Rect{10, 5, 6, 8});
    send("down", 13, 7);
    send("drag", 50, 60);
    EXPECT_EQ(tracker.region(0).x, 47);
    EXPECT_EQ(tracker.region(0).y, 58);
    EXPECT_EQ(tracker.region(0).width, 6);
}

TEST_F(MouseTracking, PressOutsideLeavesTheTrackerIdle) {
    tracker.addRegion(Rect{10, 5, 6, 8});
    send("down", 13, 7);
    send("down", 0, 0); // a second press, outside: the first grab ends
    send("drag", 13, 7);
    send("up", 13, 7);
    ASSERT_EQ(listener.calls.size(), 4u);
    // Starts at 1 because call 0 is the first press, which did hit the region.
    for (int i = 1; i < 4; ++i)
        EXPECT_EQ(listener.calls[i].index, std::nullopt) << i;
}

TEST_F(MouseTracking, ReleaseWithoutPress) {
    tracker.addRegion(Rect{0, 0, 10, 10});
    // The point lies inside the region, yet none is reported: a release passes on the grabbed
    // region and does no hit test of its own.
    send("up", 5, 5);
    ASSERT_EQ(listener.calls.size(), 1u);
    EXPECT_EQ(last().what, "up");
    EXPECT_EQ(last().index, std::nullopt);
}

// Events without mouse arguments change nothing and call nobody.
TEST_F(MouseTracking, EventsWithoutMouseArgumentsAreIgnored) {
    tracker.addRegion(Rect{0, 0, 10, 10});
    send("down", 5, 5);
    // An object of the base type, so it is not null but carries no mouse position.
    const DataBinding::IEventArguments other;
    for (const char* event : {"drag", "up", "down"}) {
        fire(event, nullptr);
        fire(event, &other);
    }
    EXPECT_EQ(listener.calls.size(), 1u);
    // The grab from the first press survives all six events, including the "up" ones, and the drag
    // below still reports it.
    EXPECT_EQ(tracker.activeRegion(), 0u);
    send("drag", 6, 6);
    EXPECT_EQ(last().index, 0u);
}

// Region edges at the ends of the 32-bit range do not overflow.
TEST_F(MouseTracking, ExtremeRegions) {
    // The left edge plus the width exceeds the 32-bit range, so the edge comparison needs wider
    // arithmetic or a different form.
    tracker.addRegion(Rect{INT32_MAX - 1, INT32_MIN, INT32_MAX, INT32_MAX});
    send("down", INT32_MAX, -5);
    EXPECT_EQ(last().index, 0u);
    // x: INT32_MAX - (INT32_MAX - 1) = 1. y: -5 - INT32_MIN = 2147483643, which is INT32_MAX - 4
    // and just fits.
    EXPECT_EQ(last().offset, (Point{1, INT32_MAX - 4}));
}

} // namespace
