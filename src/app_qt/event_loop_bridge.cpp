// The run loop's timers and the shell's poll on Qt's event loop.
#include "app_qt/event_loop_bridge.h"

#include <QAbstractEventDispatcher>

#include <chrono>
#include <cmath>

#include "app/shell.h"

namespace Zantiq::Orvella::App {

int QtTimerDelay(const Platform::RunLoop& loop) {
    Platform::RunLoop::Duration when{};
    if (!loop.nextFireTime(when)) return -1;
    const double ms = std::chrono::duration<double, std::milli>(when - loop.now()).count();
    return ms <= 0 ? 0 : int(std::ceil(ms));
}

EventLoopBridge::EventLoopBridge(Shell& shell) : mShell(shell) {
    mRunLoopTimer.setSingleShot(true);
    QObject::connect(&mRunLoopTimer, &QTimer::timeout, this, [] { Platform::RunLoop::current().runDueTimers(); });
    mPollTimer.setSingleShot(true);
    QObject::connect(&mPollTimer, &QTimer::timeout, this, [this] { pollShell(); });
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        mAboutToBlock = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                                         [this] { beforeWait(); });
}

EventLoopBridge::~EventLoopBridge() { QObject::disconnect(mAboutToBlock); }

void EventLoopBridge::watchRequests() {
    if (!mShell.server().listening()) return;
    mIncoming = std::make_unique<QSocketNotifier>(mShell.server().fd(), QSocketNotifier::Read);
    QObject::connect(mIncoming.get(), &QSocketNotifier::activated, this, [this] { pollShell(); });
}

void EventLoopBridge::beforeWait() {
    const int delay = QtTimerDelay(Platform::RunLoop::current());
    if (delay >= 0 && (!mRunLoopTimer.isActive() || mRunLoopTimer.remainingTime() > delay))
        mRunLoopTimer.start(delay);
    // Work that began elsewhere (a script started from a menu, the launch's
    // requests) is looked after from the next wait on.
    const int poll = mShell.pollMilliseconds();
    if (poll >= 0 && !mPollTimer.isActive()) mPollTimer.start(poll);
}

// Requests of connections already accepted, idle ones dropped, and what
// waited for a script playing in the window.
void EventLoopBridge::pollShell() {
    mShell.poll();
    const int next = mShell.pollMilliseconds();
    if (next >= 0 && !mPollTimer.isActive()) mPollTimer.start(next);
}

} // namespace Zantiq::Orvella::App
