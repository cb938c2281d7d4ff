// The Linux native timer: a repeating timer of our run loop whose action is a
// small companion object that calls back into the timer while it exists.
#pragma once

#include <memory>

#include "platform/timer/native_timer.h"
#include "platform/core/non_copyable.h"
#include "platform/timer/run_loop.h"

namespace Zantiq::Orvella::Platform {

class NativeTimerLinux;

// The target of the run-loop timer: it holds a back pointer to its timer
// (cleared when the timer goes) and the running run-loop timer, if any.
class NativeTimerLinuxPrivate {
public:
    explicit NativeTimerLinuxPrivate(NativeTimerLinux* nativeTimer) : m_nativeTimer(nativeTimer) {}

    // Calls the timer's function when the back pointer is set.
    void timerProc();

    NativeTimerLinux* m_nativeTimer;
    std::shared_ptr<Platform::RunLoopTimer> timer;
};

class NativeTimerLinux : public NativeTimer, public Platform::_NonCopyable {
public:
    NativeTimerLinux(unsigned int intervalMs, const std::function<void()>& function);
    ~NativeTimerLinux() override;

    // Schedules a repeating timer of interval / 1000 s on the calling thread's
    // run loop, unless one is running already.
    void start() override;
    // Invalidates the running timer, if any.
    void stop() override;

    bool isRunning() const;

private:
    std::shared_ptr<NativeTimerLinuxPrivate> m_private;
};

} // namespace Zantiq::Orvella::Platform
