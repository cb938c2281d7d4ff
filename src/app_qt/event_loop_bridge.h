// Joins the program's own timers and its request socket to Qt's event loop:
// before the loop waits, one Qt timer is set for the earliest timer of the
// run loop (the idle table's ticks among them), and the shell is polled only
// while something waits for it, so that an idle program sleeps.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

#include "platform/timer/run_loop.h"

namespace Zantiq::Orvella::App {

class Shell;

// The delay, in whole milliseconds, of the Qt timer for the loop's earliest
// timer; -1 when the loop has none.
int QtTimerDelay(const Platform::RunLoop& loop);

class EventLoopBridge : public QObject {
public:
    explicit EventLoopBridge(Shell& shell);
    ~EventLoopBridge() override;

    // New connections on the shell's listening socket wake the loop.
    void watchRequests();
    // Whether a Qt timer is set for the run loop or for the shell's poll.
    bool runLoopTimerActive() const { return mRunLoopTimer.isActive(); }
    bool pollTimerActive() const { return mPollTimer.isActive(); }
    // What the loop does before it waits (tests call it themselves).
    void beforeWait();

private:
    void pollShell();

    Shell& mShell;
    QTimer mRunLoopTimer;
    QTimer mPollTimer;
    std::unique_ptr<QSocketNotifier> mIncoming;
    QMetaObject::Connection mAboutToBlock;
};

} // namespace Zantiq::Orvella::App
