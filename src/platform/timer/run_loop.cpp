// The timer run loop: scheduling, the per-thread current loop, and firing due
// timers in time order on a virtual or monotonic clock.
#include "platform/timer/run_loop.h"

#include <cmath>

namespace Zantiq::Orvella::Platform {

namespace {

thread_local RunLoop* tInstalledLoop = nullptr;
thread_local std::unique_ptr<RunLoop> tOwnLoop;

// Interval in whole nanoseconds; non-positive, NaN or vanishing intervals take
// the minimum, huge ones are capped at about a century.
RunLoop::Duration IntervalFromSeconds(double seconds) {
    constexpr double kMaxSeconds = 3.0e9;
    if (!(seconds > 0)) return RunLoop::kMinimumInterval;
    double nanos = std::round(std::fmin(seconds, kMaxSeconds) * 1e9);
    if (nanos < 1) return RunLoop::kMinimumInterval;
    return RunLoop::Duration(static_cast<int64_t>(nanos));
}

// Clears a flag when leaving scope.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : mFlag(flag) { mFlag = true; }
    ~FlagScope() { mFlag = false; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& mFlag;
};

} // namespace

RunLoopTimer::RunLoopTimer(Duration interval, bool repeats, std::function<void()> action)
    : mInterval(interval), mRepeats(repeats), mAction(std::move(action)) {}

RunLoop::RunLoop(Clock clock) : mClock(clock), mStart(std::chrono::steady_clock::now()) {}

RunLoop::~RunLoop() {
    // Timers of a loop that is gone never fire again.
    for (const auto& timer : mTimers)
        timer->invalidate();
    if (tInstalledLoop == this) tInstalledLoop = nullptr;
}

RunLoop& RunLoop::current() {
    if (tInstalledLoop != nullptr) return *tInstalledLoop;
    if (!tOwnLoop) tOwnLoop = std::make_unique<RunLoop>(Clock::Monotonic);
    return *tOwnLoop;
}

RunLoop* RunLoop::setCurrent(RunLoop* loop) {
    RunLoop* previous = tInstalledLoop;
    tInstalledLoop = loop;
    return previous;
}

RunLoop::Duration RunLoop::now() const {
    if (mClock == Clock::Virtual) return mVirtualNow;
    return std::chrono::duration_cast<Duration>(std::chrono::steady_clock::now() - mStart);
}

std::shared_ptr<RunLoopTimer> RunLoop::scheduleTimer(double intervalSeconds, bool repeats,
                                                     std::function<void()> action) {
    auto timer = std::make_shared<RunLoopTimer>(IntervalFromSeconds(intervalSeconds), repeats,
                                                std::move(action));
    timer->mFireTime = now() + timer->mInterval;
    timer->mSequence = mNextSequence++;
    mTimers.push_back(timer);
    return timer;
}

size_t RunLoop::advanceBy(Duration step) {
    if (mFiring) return 0;
    if (mClock != Clock::Virtual) return runDueTimers();
    FlagScope firing(mFiring);
    Duration target = mVirtualNow + (step > Duration::zero() ? step : Duration::zero());
    size_t fired = fireUntil(target, true);
    mVirtualNow = target;
    return fired;
}

size_t RunLoop::runDueTimers() {
    if (mFiring) return 0;
    FlagScope firing(mFiring);
    return fireUntil(now(), false);
}

std::shared_ptr<RunLoopTimer> RunLoop::earliestDue(Duration limit) {
    std::shared_ptr<RunLoopTimer> best;
    for (const auto& timer : mTimers) {
        if (!timer->mValid || timer->mFireTime > limit) continue;
        if (!best || timer->mFireTime < best->mFireTime ||
            (timer->mFireTime == best->mFireTime && timer->mSequence < best->mSequence))
            best = timer;
    }
    return best;
}

size_t RunLoop::fireUntil(Duration limit, bool followTime) {
    size_t fired = 0;
    while (std::shared_ptr<RunLoopTimer> timer = earliestDue(limit)) {
        Duration due = timer->mFireTime;
        if (followTime && due > mVirtualNow) mVirtualNow = due;
        if (timer->mRepeats) {
            // The next firing counts from the scheduled time; on the real
            // clock the firings already missed are skipped.
            Duration next = due + timer->mInterval;
            if (!followTime && next <= limit)
                next = due + timer->mInterval * ((limit - due) / timer->mInterval + 1);
            timer->mFireTime = next;
        } else {
            timer->mValid = false;
        }
        // The local reference keeps the timer and its action alive even when
        // the action invalidates it or lets go of its owner.
        if (timer->mAction) timer->mAction();
        ++fired;
    }
    dropInvalid();
    return fired;
}

void RunLoop::dropInvalid() {
    std::erase_if(mTimers,
                  [](const std::shared_ptr<RunLoopTimer>& timer) { return !timer->mValid; });
}

size_t RunLoop::timerCount() const {
    size_t count = 0;
    for (const auto& timer : mTimers)
        count += timer->mValid ? 1 : 0;
    return count;
}

bool RunLoop::nextFireTime(Duration& when) const {
    bool found = false;
    for (const auto& timer : mTimers) {
        if (timer->mValid && (!found || timer->mFireTime < when)) {
            when = timer->mFireTime;
            found = true;
        }
    }
    return found;
}

} // namespace Zantiq::Orvella::Platform
