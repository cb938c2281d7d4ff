// The idle table: background work on the main thread while the user is not
// acting (marching ants, the caret, wet paint, long-idle housekeeping, disk
// errors, script playback steps). Entries are either regular intervals, fired
// whenever a multiple of their period in ticks passes, or delayed activities,
// fired once so many ticks have passed since the last counted user event and
// then rescheduled by their own answer. User events and the run loop drive
// it: a counted event restarts the delayed activities and asks for a tick;
// each tick runs what is due and asks for the next one only as early as an
// entry needs it, or not at all.
//
// Ticks are 1/60 s (TickCount), unsigned 32-bit. Idle ticks are asked for on
// the thread's current run loop (platform/timer/run_loop.h): an immediate
// tick as a zero-delay timer, which the shell's loop fires after its pending
// events, a later one as a timer of that many ticks. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Zantiq::Orvella::Platform {

class RunLoopTimer;

// The receiver of an entry: the object (the key for unregistering; not owned,
// it must unregister before it goes away) and its class name for dumps.
struct IdleReceiver {
    const void* object = nullptr;
    std::string className;
};

class ZelvIdleBaseEntry {
public:
    ZelvIdleBaseEntry(std::string selector, IdleReceiver receiver);
    virtual ~ZelvIdleBaseEntry() = default;

    bool active() const { return fActive; }
    virtual void activate() { fActive = true; }
    const void* triggerObject() const { return fReceiver.object; }
    const std::string& selector() const { return fSelector; }

protected:
    std::string fSelector;
    IdleReceiver fReceiver;
    bool fActive = true;
};

class ZelvIdleRegularInterval : public ZelvIdleBaseEntry {
public:
    // The handler's answer: negative parks the entry until the next counted
    // user event.
    using Handler = std::function<int32_t()>;

    ZelvIdleRegularInterval(std::string selector, IdleReceiver receiver, Handler handler,
                            uint32_t interval, uint32_t offset, int32_t priority);

    // Fires the handler; a negative answer makes the entry inactive.
    int32_t trigger();
    // Fires when (tick + offset) crossed a multiple of the interval between
    // from and to; answers the ticks until the next multiple, or the
    // handler's negative answer (-1 for an inactive entry).
    int32_t callFrom(uint32_t from, uint32_t to);
    int32_t getPriority() const { return fPriority; }
    void dumpState(std::ostream& out) const;

private:
    Handler fHandler;
    uint32_t fInterval;
    uint32_t fOffset;
    int32_t fPriority;
};

class ZelvIdleDelayedActivity : public ZelvIdleBaseEntry {
public:
    // Called with the ticks since the last counted user event; answers the
    // ticks until it wants to run again (0: at once), the magic value 0x8000
    // (next tick, delay kept) or a negative value (parked).
    using Handler = std::function<int32_t(int32_t idleTicks)>;

    ZelvIdleDelayedActivity(std::string selector, IdleReceiver receiver, Handler handler,
                            int32_t delay);

    int32_t triggerWithTime(int32_t idleTicks);
    // Fires when the active delay has passed (t ticks since the last event);
    // otherwise answers the ticks still to wait.
    int32_t callIdleTime(int32_t idleTicks);
    int32_t getDelay() const { return fActiveDelay; }
    // Also restores the countdown to the delay given at registration.
    void activate() override;
    void dumpState(std::ostream& out) const;

private:
    Handler fHandler;
    int32_t fInitialDelay;
    int32_t fActiveDelay;
};

class ZelvIdleTable {
public:
    static constexpr int32_t kMagicDelay = 0x8000;
    static constexpr int32_t kNoTickNeeded = INT32_MAX;

    // The one table of the process, made on first use.
    static ZelvIdleTable& globalIdleTable();

    // Where ticks come from (TickCount by default); tests set their own.
    using TickSource = std::function<uint32_t()>;
    explicit ZelvIdleTable(TickSource ticks = {});
    ~ZelvIdleTable();
    ZelvIdleTable(const ZelvIdleTable&) = delete;
    ZelvIdleTable& operator=(const ZelvIdleTable&) = delete;

    // Takes its ticks from `ticks` from now on (TickCount when empty), the
    // idle time counted afresh from the source's present tick: a window test
    // puts the idle work on the clock it moves on.
    void setTickSource(TickSource ticks);

    // An interval of 0 ticks is refused (false).
    bool registerRegularInterval(const std::string& selector, IdleReceiver receiver,
                                 ZelvIdleRegularInterval::Handler handler, uint32_t interval,
                                 uint32_t offset = 0, int32_t priority = 0);
    void registerDelayedActivity(const std::string& selector, IdleReceiver receiver,
                                 ZelvIdleDelayedActivity::Handler handler, int32_t delay);
    // Removes every entry of the object, active or parked.
    void unregisterObject(const void* object);

    // A user event of the window system's type (left mouse down 1, up 2,
    // right down 3, up 4, left dragged 6, right dragged 7, key down 10, other
    // mouse down 25, up 26, dragged 27 count; the rest don't).
    void eventReceived(int eventType);
    // Activity without an event (a command ran): always counts.
    void eventReceived();

    // Asks for an idle tick after so many ticks (0: as soon as the loop is idle).
    void sendIdle(uint32_t ticks);
    void cancelPendingIdle();
    // Runs one idle tick.
    void tickIdle();
    // Returns every parked entry to service and restarts every countdown.
    void reAwaken();
    int32_t getMagicDelayValue() const { return kMagicDelay; }

    // -1 nothing asked for, 0 an immediate tick queued, > 0 a tick so many ticks ahead.
    int32_t pendingIdleMessage() const { return fPendingIdleMessage; }
    uint32_t lastEvent() const { return fLastEvent; }
    size_t activeCount() const { return fIntervals.size() + fDelayed.size(); }
    size_t parkedCount() const { return fInactiveIntervals.size() + fInactiveDelayed.size(); }

    // Writes the table's state (the system log by default: standard error).
    void dumpState(std::ostream& out) const;
    void dumpState() const;

private:
    void idleReceived();
    void deferredIdleReceived();
    uint32_t now() const;
    void insertDelayed(std::unique_ptr<ZelvIdleDelayedActivity> entry);

    TickSource fTicks;
    std::vector<std::unique_ptr<ZelvIdleRegularInterval>> fIntervals; // ascending priority
    std::vector<std::unique_ptr<ZelvIdleDelayedActivity>> fDelayed;   // descending delay
    std::vector<std::unique_ptr<ZelvIdleRegularInterval>> fInactiveIntervals;
    std::vector<std::unique_ptr<ZelvIdleDelayedActivity>> fInactiveDelayed;
    uint32_t fLastEvent = 0;
    uint32_t fLastIdleTime = 0;
    int32_t fPendingIdleMessage = -1;
    // Entries unregistered while a handler runs, freed once the tick ends.
    std::vector<std::unique_ptr<ZelvIdleBaseEntry>> fRemovedWhileFiring;
    bool fFiring = false;
    std::shared_ptr<RunLoopTimer> fQueued;   // the immediate tick
    std::shared_ptr<RunLoopTimer> fDeferred; // the later tick
};

} // namespace Zantiq::Orvella::Platform
