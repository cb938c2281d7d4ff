// The idle table: interval crossings, delayed activities counted from the
// last user event, parking and waking, priorities, unregistering, and the
// idle ticks it asks the run loop for.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/timer/idle_table.h"
#include "platform/timer/run_loop.h"

using Zantiq::Orvella::Platform::IdleReceiver;
using Zantiq::Orvella::Platform::RunLoop;
using Zantiq::Orvella::Platform::ZelvIdleDelayedActivity;
using Zantiq::Orvella::Platform::ZelvIdleRegularInterval;
using Zantiq::Orvella::Platform::ZelvIdleTable;
using namespace std::chrono_literals;

namespace {

// Drives the idle table with a tick count set by hand and a run loop installed as the current one.
// Interval entries run when a tick crosses a multiple of their interval, delayed ones when the
// idle time since the last counted event reaches their delay. The handler's answer steers what
// follows: a negative one parks the entry until a counted event, zero asks for another tick at
// once, and a positive one puts a delayed entry off by that many ticks. The tick count and the
// loop's clock are independent, so a test that relies on queued ticks moves the loop itself.
constexpr int kLeftMouseDown = 1, kMouseMoved = 5, kKeyDown = 10, kScrollWheel = 22;

class IdleTableTest : public ::testing::Test {
protected:
    void SetUp() override { fPrevious = RunLoop::setCurrent(&fLoop); }
    // The loop is a member of the fixture and dies with it, so the previous one must be current
    // again before that.
    void TearDown() override { RunLoop::setCurrent(fPrevious); }

    // Runs one idle tick at the given tick count.
    void tickAt(uint32_t tick) {
        // The count is set first because the table reads it through its tick source during the
        // call. Calling the table directly also bypasses any tick queued on the loop.
        fTick = tick;
        fTable.tickIdle();
    }

    uint32_t fTick = 0;
    RunLoop fLoop;
    RunLoop* fPrevious = nullptr;
    // Declared after the tick count and the loop: members are built in order and destroyed in
    // reverse, so the source never reads an unset count and the table is gone before its loop.
    ZelvIdleTable fTable{[this] { return fTick; }};
    // Only the addresses matter; they identify the receivers that entries are registered for and
    // removed by.
    int fObject = 0, fOther = 0;
};

TEST_F(IdleTableTest, IntervalFiresOnlyWhenAMultipleIsCrossed) {
    // With interval 4, 12 and 15 both lie in the block 12..15, so nothing fires and 1 tick remains
    // until 16. From 13 to 16 the multiple 16 is reached, and the next is 4 away. From 3 to 100
    // many multiples are crossed, yet the handler runs once.
    struct Case {
        uint32_t from, to;
        bool fires;
        int32_t answer;
    } cases[] = {{12, 15, false, 1}, {13, 16, true, 4}, {15, 15, false, 1}, {3, 100, true, 4}};
    for (const Case& c : cases) {
        int calls = 0;
        ZelvIdleRegularInterval entry("handle", {&fObject, "View"}, [&] { ++calls; return 0; }, 4,
                                      0, 0);
        // The result is the number of ticks to the next multiple; the handler's own answer of 0
        // does not show in it.
        EXPECT_EQ(entry.callFrom(c.from, c.to), c.answer) << c.from << "->" << c.to;
        EXPECT_EQ(calls, c.fires ? 1 : 0) << c.from << "->" << c.to;
    }
    // The offset shifts the phase: 12+1 and 15+1 straddle 16.
    int calls = 0;
    ZelvIdleRegularInterval shifted("handle", {&fObject, "View"}, [&] { ++calls; return 0; }, 4, 1,
                                    0);
    EXPECT_EQ(shifted.callFrom(12, 15), 4);
    EXPECT_EQ(calls, 1);
}

TEST_F(IdleTableTest, ZeroIntervalIsRefused) {
    // An interval of zero has no multiples to cross, so registration answers false and adds no
    // entry.
    EXPECT_FALSE(fTable.registerRegularInterval("h", {&fObject, "V"}, [] { return 0; }, 0));
    EXPECT_EQ(fTable.activeCount(), 0u);
}

TEST_F(IdleTableTest, SecondTickInTheSameTickRunsNoIntervalButTheDueActivity) {
    int intervalCalls = 0, delayedCalls = 0;
    fTable.registerRegularInterval("marquee", {&fObject, "View"},
                                   [&] { ++intervalCalls; return 1; }, 1);
    fTable.registerDelayedActivity("wet", {&fObject, "View"},
                                   [&](int32_t) { ++delayedCalls; return 0; }, 0);
    tickAt(5);
    // From 5 to 5 no multiple is crossed, so the interval entry rests. The delayed entry has delay
    // 0 and answered 0, so it is due again.
    tickAt(5);
    EXPECT_EQ(intervalCalls, 1);
    EXPECT_EQ(delayedCalls, 2);
}

TEST_F(IdleTableTest, DelayedActivityCountsFromTheLastCountedEvent) {
    std::vector<int32_t> seen;
    fTable.registerDelayedActivity("longIdle", {&fObject, "View"},
                                   [&](int32_t t) { seen.push_back(t); return 1000; }, 150);
    tickAt(90);
    fTick = 100;
    fTable.eventReceived(kKeyDown); // restarts the countdown
    // 160 is past the first deadline of 150 but only 60 ticks after the event at 100; the entry is
    // now due at 250.
    tickAt(160);
    EXPECT_TRUE(seen.empty());
    tickAt(249);
    EXPECT_TRUE(seen.empty());
    tickAt(250);
    ASSERT_EQ(seen.size(), 1u);
    // The handler receives the idle time, 250 - 100 = 150, and not the tick count.
    EXPECT_EQ(seen[0], 150);
    // Answered 1000: next due 1150 ticks after the event.
    tickAt(1249);
    EXPECT_EQ(seen.size(), 1u);
    tickAt(1250);
    EXPECT_EQ(seen.size(), 2u);
}

// Another tick source counts the idle time afresh from its own present tick,
// and the handlers see its ticks, not the old source's.
TEST_F(IdleTableTest, ANewTickSourceCountsTheIdleTimeFromItsOwnPresent) {
    std::vector<int32_t> seen;
    fTable.registerDelayedActivity("wet", {&fObject, "View"},
                                   [&](int32_t t) { seen.push_back(t); return -1; }, 30);
    tickAt(10);
    uint32_t other = 5000;
    // Idle time restarts at the new source's present value, 5000, so the delay of 30 is reached at
    // 5030 and not at 5020.
    fTable.setTickSource([&] { return other; });
    other = 5020;
    fTable.tickIdle();
    EXPECT_TRUE(seen.empty()) << "20 ticks idle on the new clock, whatever the old one said";
    fTick = 100000; // the old source no longer counts
    fTable.tickIdle();
    EXPECT_TRUE(seen.empty());
    other = 5030;
    fTable.tickIdle();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0], 30);
}

TEST_F(IdleTableTest, MagicAnswerAsksForTheNextTickAndKeepsTheDelay) {
    int calls = 0;
    // The special answer is not taken as a number of ticks to wait: the delay stays 2 and a tick
    // is requested one ahead.
    fTable.registerDelayedActivity("script", {&fObject, "App"},
                                   [&](int32_t) { ++calls; return ZelvIdleTable::kMagicDelay; }, 2);
    tickAt(2);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fTable.pendingIdleMessage(), 1); // one tick ahead
    // The deferred tick turns into an immediate one, which runs the entry again.
    fTick = 3;
    // Advancing the loop does not move the tick count, which is why it was raised by hand
    // beforehand.
    fLoop.advanceBy(20ms);
    fLoop.advanceBy(1ms);
    EXPECT_EQ(calls, 2);
}

TEST_F(IdleTableTest, ZeroAnswerTicksAgainAtOnce) {
    int calls = 0;
    // The first two calls answer 0 and the third answers -1, which ends the chain and parks the
    // entry.
    fTable.registerDelayedActivity("wet", {&fObject, "View"},
                                   [&](int32_t) { return ++calls < 3 ? 0 : -1; }, 0);
    fTable.eventReceived();
    // An event without a type argument counts too. Here 0 means an immediate tick is pending,
    // while -1 below means none is.
    EXPECT_EQ(fTable.pendingIdleMessage(), 0);
    fLoop.advanceBy(1ms);
    EXPECT_EQ(calls, 3); // each zero answer queued another immediate tick
    EXPECT_EQ(fTable.pendingIdleMessage(), -1);
    EXPECT_EQ(fTable.parkedCount(), 1u);
}

TEST_F(IdleTableTest, ParkedEntryWakesOnlyOnCountedEvents) {
    int calls = 0;
    fTable.registerRegularInterval("cursor", {&fObject, "View"}, [&] { ++calls; return -1; }, 1);
    tickAt(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fTable.parkedCount(), 1u);
    // Eight further ticks each cross a multiple of 1, so an entry that was still active would have
    // run.
    for (uint32_t t = 2; t < 10; ++t)
        tickAt(t);
    EXPECT_EQ(calls, 1);

    struct Event {
        int type;
        bool wakes;
    } events[] = {{kMouseMoved, false}, {kScrollWheel, false}, {kLeftMouseDown, true},
                  {kKeyDown, true}};
    // After each wake the handler answers -1 and parks again, so the key press has to wake it anew
    // and cannot profit from the mouse press before it.
    for (const Event& e : events) {
        int before = calls;
        fTick += 5;
        fTable.eventReceived(e.type);
        tickAt(fTick + 1);
        EXPECT_EQ(calls - before, e.wakes ? 1 : 0) << e.type;
    }
}

TEST_F(IdleTableTest, HigherPriorityRunsFirst) {
    std::string order;
    // With interval 1 all three entries are due on the first tick, and the characters they append
    // spell out the order in which they ran.
    fTable.registerRegularInterval("low", {&fObject, "A"}, [&] { order += "0"; return 1; }, 1, 0, 0);
    fTable.registerRegularInterval("high", {&fObject, "A"}, [&] { order += "5"; return 1; }, 1, 0,
                                   5);
    fTable.registerRegularInterval("low2", {&fObject, "A"}, [&] { order += "z"; return 1; }, 1, 0,
                                   0);
    tickAt(1);
    EXPECT_EQ(order, "50z"); // equal priorities in the order registered
}

TEST_F(IdleTableTest, UnregisterRemovesActiveAndParkedEntries) {
    fTable.registerRegularInterval("a", {&fObject, "V"}, [] { return -1; }, 1);
    fTable.registerRegularInterval("b", {&fObject, "V"}, [] { return 1; }, 34);
    fTable.registerDelayedActivity("c", {&fObject, "V"}, [](int32_t) { return -1; }, 0);
    fTable.registerDelayedActivity("d", {&fObject, "V"}, [](int32_t) { return 15; }, 2);
    fTable.registerDelayedActivity("e", {&fObject, "V"}, [](int32_t) { return 1; }, 150);
    fTable.registerDelayedActivity("other", {&fOther, "W"}, [](int32_t) { return 1; }, 150);
    // This tick parks "a" and "c", which are due and answer -1. "b" has not reached 34, and "d"
    // and "e" still wait for their delays, so the removal below meets entries in both states.
    tickAt(1);
    EXPECT_EQ(fTable.parkedCount(), 2u);
    fTable.unregisterObject(&fObject);
    // Only the entry of the other object is left.
    EXPECT_EQ(fTable.activeCount(), 1u);
    EXPECT_EQ(fTable.parkedCount(), 0u);
}

TEST_F(IdleTableTest, HandlerMayUnregisterItsOwnObject) {
    int calls = 0;
    fTable.registerRegularInterval("a", {&fObject, "V"}, [&] {
        ++calls;
        // The entry is removed while its own handler runs inside the tick. The answer of 1 that
        // follows must not bring it back, and "b" of the same object goes with it.
        fTable.unregisterObject(&fObject);
        return 1;
    }, 1);
    fTable.registerDelayedActivity("b", {&fObject, "V"}, [&](int32_t) { return 1; }, 0);
    tickAt(1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fTable.activeCount(), 0u);
    tickAt(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(IdleTableTest, CountedEventTurnsADeferredTickIntoAnImmediateOne) {
    fTable.sendIdle(30);
    EXPECT_EQ(fTable.pendingIdleMessage(), 30);
    int calls = 0;
    fTable.registerDelayedActivity("d", {&fObject, "V"}, [&](int32_t) { ++calls; return -1; }, 0);
    fTable.eventReceived(kLeftMouseDown);
    EXPECT_EQ(fTable.pendingIdleMessage(), 0);
    // The immediate tick replaces the deferred one; a second timer would mean an extra tick later.
    EXPECT_EQ(fLoop.timerCount(), 1u);
    fLoop.advanceBy(1ms);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(fTable.pendingIdleMessage(), -1); // nothing more to do: the table sleeps
    EXPECT_EQ(fLoop.timerCount(), 0u);
}

TEST_F(IdleTableTest, LateDelayedEntryMovesBackIntoOrder) {
    std::string order;
    // Delay 0 puts this entry ahead of "fast", which waits for tick 5.
    fTable.registerDelayedActivity("slow", {&fObject, "V"}, [&](int32_t) { order += "s"; return 100; },
                                   0);
    fTable.registerDelayedActivity("fast", {&fObject, "V"}, [&](int32_t) { order += "f"; return 1; },
                                   5);
    tickAt(1); // slow is due first; it answers 100, so fast becomes the next due
    tickAt(5);
    // "fast" answered 1 at tick 5 and is due again at 6, while "slow" is still far from its next
    // turn.
    tickAt(6);
    EXPECT_EQ(order, "sff");
}

TEST_F(IdleTableTest, DumpListsEachNonEmptyList) {
    fTable.registerRegularInterval("handleIdleCursor", {&fObject, "EditAreaView"},
                                   [] { return 1; }, 34, 2, 3);
    fTable.registerDelayedActivity("handleIdleLongTime:", {&fObject, "EditAreaView"},
                                   [](int32_t) { return 1; }, 150);
    std::ostringstream out;
    fTable.dumpState(out);
    // Delayed entries are listed before interval ones whatever the order of registration. "34+2"
    // is interval plus offset, and the parked list is empty, so it gets no heading.
    EXPECT_EQ(out.str(), "Idle events state-----------\n"
                         "Active delayed events:\n"
                         "  EditAreaView->handleIdleLongTime: atDelay: 150 (initially 150)\n"
                         "Active intervals events:\n"
                         "  EditAreaView->handleIdleCursor atInterval: 34+2, priority 3\n"
                         "----------------------------\n");
}

} // namespace
