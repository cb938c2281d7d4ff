// A small run loop of our own for timers: each thread has a current loop on
// which timers are scheduled, and whoever drives the loop (the shell's event
// loop, or a test) fires the timers that are due, earliest first. The clock is
// either virtual, moved on only by advanceBy, or the monotonic system clock.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace Zantiq::Orvella::Platform {

// One scheduled timer. The loop keeps it while it is valid; invalidate stops
// it for good (a timer is never rescheduled), even from inside its own action.
class RunLoopTimer {
public:
    using Duration = std::chrono::nanoseconds;

    RunLoopTimer(Duration interval, bool repeats, std::function<void()> action);
    RunLoopTimer(const RunLoopTimer&) = delete;
    RunLoopTimer& operator=(const RunLoopTimer&) = delete;

    void invalidate() { mValid = false; }
    bool isValid() const { return mValid; }
    bool repeats() const { return mRepeats; }
    Duration interval() const { return mInterval; }
    // The loop time of the next firing.
    Duration fireTime() const { return mFireTime; }

private:
    friend class RunLoop;

    Duration mInterval;
    Duration mFireTime{0};
    uint64_t mSequence = 0; // scheduling order, for timers due at the same time
    bool mRepeats;
    bool mValid = true;
    std::function<void()> mAction;
};

class RunLoop {
public:
    using Duration = std::chrono::nanoseconds;
    enum class Clock { Virtual, Monotonic };

    // Intervals at or below zero are taken as 0.1 ms, so that a repeating
    // timer always lets time move on.
    static constexpr Duration kMinimumInterval{100000};

    explicit RunLoop(Clock clock = Clock::Virtual);
    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The calling thread's loop: the one installed with setCurrent, else a
    // loop on the monotonic clock made for the thread on first use.
    static RunLoop& current();
    // Installs loop as the calling thread's current loop (null goes back to
    // the thread's own); answers the loop installed before, null for its own.
    static RunLoop* setCurrent(RunLoop* loop);

    // Schedules a timer that first fires one interval from now; repeating
    // timers then fire every interval counted from their scheduled times.
    std::shared_ptr<RunLoopTimer> scheduleTimer(double intervalSeconds, bool repeats,
                                                std::function<void()> action);

    Clock clock() const { return mClock; }
    // The loop's time: virtual time since the loop was made, or the monotonic
    // clock's time since then.
    Duration now() const;

    // Virtual clock: moves time on by step, firing on the way every timer that
    // falls due, each at its own time, earliest first and in scheduling order
    // among equals; timers scheduled by an action fire in the same step when
    // they fall due within it. On the monotonic clock it fires what is due.
    // Answers the number of firings; a call from inside an action does nothing.
    size_t advanceBy(Duration step);
    // Fires the timers due at now(). A repeating timer that fell behind fires
    // once and skips the firings it missed.
    size_t runDueTimers();

    // Valid timers still scheduled.
    size_t timerCount() const;
    // The earliest time a valid timer is due; false when none is scheduled.
    bool nextFireTime(Duration& when) const;

private:
    // Fires every timer due at or before limit; the virtual clock follows the
    // firing times when followTime is set.
    size_t fireUntil(Duration limit, bool followTime);
    std::shared_ptr<RunLoopTimer> earliestDue(Duration limit);
    void dropInvalid();

    Clock mClock;
    Duration mVirtualNow{0};
    std::chrono::steady_clock::time_point mStart;
    uint64_t mNextSequence = 0;
    bool mFiring = false;
    std::vector<std::shared_ptr<RunLoopTimer>> mTimers;
};

} // namespace Zantiq::Orvella::Platform
