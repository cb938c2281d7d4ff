// The timer run loop on its virtual clock: firing order and times, repeating
// and one-shot timers, invalidation from inside actions, and the current loop.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/timer/run_loop.h"

using Zantiq::Orvella::Platform::RunLoop;
using Zantiq::Orvella::Platform::RunLoopTimer;
using namespace std::chrono_literals;

namespace {

// Runs timers on loops whose virtual clock moves only when a test advances it, which makes firing
// times exact; the last test uses the monotonic clock instead. Advancing steps through the due
// timers in time order, sets the clock to each one's own time while its action runs, and returns
// how many fired. Actions may schedule, invalidate or advance from inside, and the tests fix what
// each of these does to the step in progress.
TEST(RunLoop, FiresDueTimersInTimeOrderAtTheirOwnTimes) {
    RunLoop loop;
    std::vector<std::string> log;
    auto record = [&](const char* name) {
        return [&log, &loop, name] {
            // The time is read inside the action, so the log shows the timer's due time and not
            // the end of the step.
            log.push_back(std::string(name) + "@" + std::to_string(loop.now() / 1ms));
        };
    };
    loop.scheduleTimer(0.007, true, record("a"));
    loop.scheduleTimer(0.010, false, record("b"));
    loop.scheduleTimer(0.007, true, record("c")); // same times as a, scheduled later
    EXPECT_EQ(loop.advanceBy(6ms), 0u);
    // Seven firings fall in 7..21 ms: three each for "a" and "c", and one for "b".
    EXPECT_EQ(loop.advanceBy(15ms), 7u);
    EXPECT_EQ(log,
              (std::vector<std::string>{"a@7", "c@7", "b@10", "a@14", "c@14", "a@21", "c@21"}));
    EXPECT_EQ(loop.now(), 21ms);
    EXPECT_EQ(loop.timerCount(), 2u); // the one-shot timer is gone
}

TEST(RunLoop, RepeatingTimersDoNotDrift) {
    RunLoop loop;
    int count = 0;
    auto timer = loop.scheduleTimer(0.007, true, [&] { ++count; });
    for (int i = 0; i < 700; ++i)
        loop.advanceBy(1ms);
    EXPECT_EQ(count, 100);
    // The next time is exactly 101 * 7 ms. The value 0.007 has no exact binary form, so summing it
    // as a double could drift.
    EXPECT_EQ(timer->fireTime(), 707ms);
    EXPECT_EQ(timer->interval(), 7ms);
}

TEST(RunLoop, InvalidationInsideAnActionStopsAtOnce) {
    RunLoop loop;
    int first = 0;
    int second = 0;
    std::shared_ptr<RunLoopTimer> other;
    // Declared ahead of the call because the action captures the variable by reference; it is
    // assigned before the loop first fires.
    std::shared_ptr<RunLoopTimer> self;
    self = loop.scheduleTimer(0.001, true, [&] {
        // The second firing is at 2 ms, when the other timer is due as well but comes later in
        // order.
        if (++first == 2) {
            self->invalidate();
            other->invalidate(); // due at the same time, not fired yet
        }
    });
    other = loop.scheduleTimer(0.002, true, [&] { ++second; });
    loop.advanceBy(10ms);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(loop.timerCount(), 0u);
    EXPECT_FALSE(self->isValid());
}

TEST(RunLoop, ActionsMayScheduleTimersThatFireInTheSameStep) {
    RunLoop loop;
    std::vector<int> times;
    loop.scheduleTimer(0.002, false, [&] {
        times.push_back(int(loop.now() / 1ms));
        // Scheduled at 2 ms, it is due at 5 ms, inside the 10 ms step still running, so that step
        // counts it too.
        loop.scheduleTimer(0.003, false, [&] { times.push_back(int(loop.now() / 1ms)); });
    });
    EXPECT_EQ(loop.advanceBy(10ms), 2u);
    EXPECT_EQ(times, (std::vector<int>{2, 5}));
}

TEST(RunLoop, NestedAdvanceAndDegenerateIntervals) {
    RunLoop loop;
    int nested = -1;
    loop.scheduleTimer(0.001, false, [&] { nested = int(loop.advanceBy(5ms)); });
    loop.advanceBy(1ms);
    // An advance from inside an action fires nothing and leaves the clock at 1 ms; the 5 ms asked
    // for are not added.
    EXPECT_EQ(nested, 0);
    EXPECT_EQ(loop.now(), 1ms);

    // Zero, negative and NaN intervals take the minimum instead of spinning.
    for (double seconds : {0.0, -1.0, std::nan("")}) {
        RunLoop minimum;
        int count = 0;
        auto timer = minimum.scheduleTimer(seconds, true, [&] { ++count; });
        EXPECT_EQ(timer->interval(), RunLoop::kMinimumInterval);
        minimum.advanceBy(1ms);
        // Ten firings in 1 ms correspond to a minimum interval of 0.1 ms.
        EXPECT_EQ(count, 10);
    }
}

TEST(RunLoop, DestroyedLoopInvalidatesItsTimers) {
    // Held outside the block, so the timer object outlives its loop and can still be asked whether
    // it is valid.
    std::shared_ptr<RunLoopTimer> timer;
    {
        RunLoop loop;
        timer = loop.scheduleTimer(0.001, true, [] {});
        RunLoop::Duration when{};
        ASSERT_TRUE(loop.nextFireTime(when));
        EXPECT_EQ(when, 1ms);
    }
    EXPECT_FALSE(timer->isValid());
}

TEST(RunLoop, CurrentLoopIsPerThreadAndInstallable) {
    RunLoop& own = RunLoop::current();
    EXPECT_EQ(own.clock(), RunLoop::Clock::Monotonic);
    RunLoop loop;
    // The answer is the loop installed before; null means the thread was using its own.
    EXPECT_EQ(RunLoop::setCurrent(&loop), nullptr);
    EXPECT_EQ(&RunLoop::current(), &loop);
    // Uninstalling also keeps the thread from pointing at a local loop after the test ends.
    EXPECT_EQ(RunLoop::setCurrent(nullptr), &loop);
    EXPECT_EQ(&RunLoop::current(), &own);
}

TEST(RunLoop, MonotonicLoopSkipsMissedFirings) {
    RunLoop loop(RunLoop::Clock::Monotonic);
    int count = 0;
    auto timer = loop.scheduleTimer(0.000001, true, [&] { ++count; });
    // Wait until it is due, however slowly the machine runs.
    while (loop.now() < 3 * timer->interval()) {
    }
    // Three or more periods have passed, yet one call fires the timer once and moves its next time
    // past the present.
    EXPECT_EQ(loop.runDueTimers(), 1u);
    EXPECT_EQ(count, 1);
    EXPECT_GT(timer->fireTime(), 3 * timer->interval());
}

} // namespace
