// The native timer on a test-driven run loop: starting and stopping, the
// copied function, and destruction while running or while firing.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <memory>

#include "platform/linux/lnx_native_timer.h"
#include "platform/timer/native_timer.h"
#include "platform/timer/run_loop.h"

using Zantiq::Orvella::Platform::NativeTimer;
using Zantiq::Orvella::Platform::RunLoop;
using namespace std::chrono_literals;

namespace {

// Installs a virtual-clock loop as the thread's current loop for one test.
class NativeTimerTest : public ::testing::Test {
protected:
    void SetUp() override { fPrevious = RunLoop::setCurrent(&fLoop); }
    void TearDown() override { RunLoop::setCurrent(fPrevious); }

    RunLoop fLoop;
    RunLoop* fPrevious = nullptr;
};

TEST_F(NativeTimerTest, CreatedStoppedAndRepeatsEveryInterval) {
    int calls = 0;
    std::unique_ptr<NativeTimer> timer(NativeTimer::Create(7, [&] { ++calls; }));
    EXPECT_EQ(timer->interval(), 7u);
    fLoop.advanceBy(100ms);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(fLoop.timerCount(), 0u);

    timer->start();
    fLoop.advanceBy(70ms);
    EXPECT_EQ(calls, 10);
    timer->stop();
    fLoop.advanceBy(70ms);
    EXPECT_EQ(calls, 10);

    // A stopped timer starts again with a new system timer, one interval on.
    timer->start();
    fLoop.advanceBy(6ms);
    EXPECT_EQ(calls, 10);
    fLoop.advanceBy(1ms);
    EXPECT_EQ(calls, 11);
}

TEST_F(NativeTimerTest, StartTwiceSchedulesOneTimerAndStopTwiceIsHarmless) {
    int calls = 0;
    std::unique_ptr<NativeTimer> timer(NativeTimer::Create(5, [&] { ++calls; }));
    timer->stop();
    timer->start();
    fLoop.advanceBy(3ms);
    timer->start(); // must not restart the period or add a second timer
    EXPECT_EQ(fLoop.timerCount(), 1u);
    fLoop.advanceBy(2ms);
    EXPECT_EQ(calls, 1);
    timer->stop();
    timer->stop();
    EXPECT_EQ(fLoop.timerCount(), 0u);
}

TEST_F(NativeTimerTest, TheFunctionIsCopiedAtCreation) {
    int first = 0;
    int second = 0;
    std::function<void()> function = [&] { ++first; };
    std::unique_ptr<NativeTimer> timer(NativeTimer::Create(1, function));
    function = [&] { ++second; };
    timer->start();
    fLoop.advanceBy(3ms);
    EXPECT_EQ(first, 3);
    EXPECT_EQ(second, 0);
}

TEST_F(NativeTimerTest, DestroyedTimerMakesNoFurtherCalls) {
    int calls = 0;
    NativeTimer* timer = NativeTimer::Create(2, [&] { ++calls; });
    timer->start();
    fLoop.advanceBy(4ms);
    delete timer;
    fLoop.advanceBy(10ms);
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(fLoop.timerCount(), 0u);
}

TEST_F(NativeTimerTest, TimerMayDestroyItselfFromItsOwnFunction) {
    int calls = 0;
    NativeTimer* timer = nullptr;
    // The captured state is large enough to live on the heap, so a function
    // destroyed while it runs would show up under the address sanitizer.
    std::array<int, 64> padding{};
    timer = NativeTimer::Create(1, [&calls, &timer, padding] {
        calls += 1 + padding[0];
        delete timer;
        timer = nullptr;
        calls += padding[1];
    });
    timer->start();
    fLoop.advanceBy(5ms);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(timer, nullptr);
}

TEST_F(NativeTimerTest, RunsOnTheLoopCurrentWhenStarted) {
    int calls = 0;
    std::unique_ptr<NativeTimer> timer(NativeTimer::Create(1, [&] { ++calls; }));
    RunLoop other;
    RunLoop::setCurrent(&other);
    timer->start();
    RunLoop::setCurrent(&fLoop);
    fLoop.advanceBy(5ms);
    EXPECT_EQ(calls, 0);
    other.advanceBy(5ms);
    EXPECT_EQ(calls, 5);
    timer->stop();
}

} // namespace
