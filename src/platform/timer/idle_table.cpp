/*
 * Calls registered handlers while the program is idle: interval entries when the clock passes a
 * multiple of their interval, delayed ones after a stretch without user activity. One pass is
 * tickIdle, run from a zero-delay run-loop timer; it ends by asking sendIdle for the next pass,
 * after a wait drawn from the entries' answers. fPendingIdleMessage tracks that request: negative
 * for none, 0 for a queued pass, positive for one deferred by that many ticks. An entry that
 * answers with a negative number is parked in an inactive list until a pass finds activity since
 * the one before and calls reAwaken.
 */
#include "platform/timer/idle_table.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <utility>

#include "platform/classic/events.h"
#include "platform/timer/run_loop.h"

namespace Zantiq::Orvella::Platform {

namespace {

// Moves every entry of the object out of the list, scanning from its end.
template <class Entry>
void removeFromArray(std::vector<std::unique_ptr<Entry>>& list, const void* object,
                     std::vector<std::unique_ptr<ZelvIdleBaseEntry>>& removed) {
    // Going downwards, an erase shifts only entries already looked at, so none is skipped.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i]->triggerObject() == object) {
            removed.push_back(std::move(list[i]));
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

// Hands ownership of the entry to the caller, or null when the list no longer holds it. Only
// addresses are compared; the entry itself is not read.
template <class Entry>
std::unique_ptr<Entry> takeEntry(std::vector<std::unique_ptr<Entry>>& list, const Entry* entry) {
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].get() == entry) {
            std::unique_ptr<Entry> taken = std::move(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return taken;
        }
    }
    return nullptr;
}

// True for the window-system event types that count as user activity.
bool countsAsActivity(int eventType) {
    switch (eventType) {
    case 1:  // left mouse down
    case 2:  // left mouse up
    case 3:  // right mouse down
    case 4:  // right mouse up
    case 6:  // left mouse dragged
    case 7:  // right mouse dragged
    case 10: // key down
    case 25: // other mouse down
    case 26: // other mouse up
    case 27: // other mouse dragged
        return true;
    default:
        return false;
    }
}

} // namespace

ZelvIdleBaseEntry::ZelvIdleBaseEntry(std::string selector, IdleReceiver receiver)
    : fSelector(std::move(selector)), fReceiver(std::move(receiver)) {}

ZelvIdleRegularInterval::ZelvIdleRegularInterval(std::string selector, IdleReceiver receiver,
                                                 Handler handler, uint32_t interval,
                                                 uint32_t offset, int32_t priority)
    : ZelvIdleBaseEntry(std::move(selector), std::move(receiver)), fHandler(std::move(handler)),
      fInterval(interval), fOffset(offset), fPriority(priority) {}

int32_t ZelvIdleRegularInterval::trigger() {
    // Without a handler the answer is -1, so such an entry retires on its first call.
    int32_t answer = fHandler ? fHandler() : -1;
    if (answer < 0)
        fActive = false;
    return answer;
}

// Fires when a boundary of the interval, shifted by the offset, lies after `from` and up to `to`.
// With interval 60 and offset 10, going from 45 to 70 compares 55 / 60 = 0 with 80 / 60 = 1, so
// the handler runs, and 60 - 80 % 60 = 40 ticks remain until the next boundary at 110. Several
// boundaries passed in one step still make a single call.
int32_t ZelvIdleRegularInterval::callFrom(uint32_t from, uint32_t to) {
    if (!fActive)
        return -1;
    uint32_t a = (from + fOffset) / fInterval;
    uint32_t b = (to + fOffset) / fInterval;
    int32_t remaining = static_cast<int32_t>(fInterval - (to + fOffset) % fInterval);
    if (a == b)
        return remaining;
    int32_t answer = trigger();
    // Only the sign of the handler's answer counts here; the wait comes from the interval grid.
    return answer < 0 ? answer : remaining;
}

void ZelvIdleRegularInterval::dumpState(std::ostream& out) const {
    char line[512];
    std::snprintf(line, sizeof line, "  %s->%s atInterval: %d+%d, priority %d",
                  fReceiver.className.c_str(), fSelector.c_str(), static_cast<int>(fInterval),
                  static_cast<int>(fOffset), static_cast<int>(fPriority));
    out << line << '\n';
}

ZelvIdleDelayedActivity::ZelvIdleDelayedActivity(std::string selector, IdleReceiver receiver,
                                                 Handler handler, int32_t delay)
    : ZelvIdleBaseEntry(std::move(selector), std::move(receiver)), fHandler(std::move(handler)),
      fInitialDelay(delay), fActiveDelay(delay) {}

int32_t ZelvIdleDelayedActivity::triggerWithTime(int32_t idleTicks) {
    int32_t answer = fHandler ? fHandler(idleTicks) : -1;
    if (answer < 0)
        fActive = false;
    return answer;
}

// Returns the ticks left to wait, or calls the handler once the idle time reaches the active
// delay. An ordinary answer is a further wait counted from now: a delay of 120 met at 130 idle
// ticks and answered with 60 becomes 190.
int32_t ZelvIdleDelayedActivity::callIdleTime(int32_t idleTicks) {
    if (!fActive)
        return -1;
    if (fActiveDelay > idleTicks)
        return fActiveDelay - idleTicks;
    int32_t answer = triggerWithTime(idleTicks);
    if (answer < 0) {
        fActiveDelay = -1;
        return answer;
    }
    // The active delay is left as it was, already met, so the entry is due again on the next pass
    // of the same idle stretch.
    if (answer == ZelvIdleTable::kMagicDelay)
        return answer;
    fActiveDelay = idleTicks + answer;
    return answer;
}

void ZelvIdleDelayedActivity::activate() {
    ZelvIdleBaseEntry::activate();
    // Replaces a delay moved on by callIdleTime, or the -1 left by retirement, with the full
    // initial wait.
    fActiveDelay = fInitialDelay;
}

void ZelvIdleDelayedActivity::dumpState(std::ostream& out) const {
    char line[512];
    std::snprintf(line, sizeof line, "  %s->%s atDelay: %d (initially %d)",
                  fReceiver.className.c_str(), fSelector.c_str(), static_cast<int>(fActiveDelay),
                  static_cast<int>(fInitialDelay));
    out << line << '\n';
}

ZelvIdleTable& ZelvIdleTable::globalIdleTable() {
    static ZelvIdleTable table;
    return table;
}

ZelvIdleTable::ZelvIdleTable(TickSource ticks) : fTicks(std::move(ticks)) {
    fIntervals.reserve(10);
    fDelayed.reserve(10);
    fInactiveIntervals.reserve(10);
    fInactiveDelayed.reserve(10);
    // Equal stamps make the first pass count as following an event.
    fLastEvent = fLastIdleTime = now();
}

ZelvIdleTable::~ZelvIdleTable() {
    // This cancels just the deferred timer, so the queued one is invalidated separately. Both
    // callbacks capture `this` and must not run once the table is gone.
    cancelPendingIdle();
    if (fQueued)
        fQueued->invalidate();
}

void ZelvIdleTable::setTickSource(TickSource ticks) {
    fTicks = std::move(ticks);
    // Stamps taken from the previous source can't be subtracted from the new one's ticks, so both
    // start afresh.
    fLastEvent = fLastIdleTime = now();
}

uint32_t ZelvIdleTable::now() const {
    return fTicks ? fTicks() : static_cast<uint32_t>(TickCount());
}

bool ZelvIdleTable::registerRegularInterval(const std::string& selector, IdleReceiver receiver,
                                            ZelvIdleRegularInterval::Handler handler,
                                            uint32_t interval, uint32_t offset,
                                            int32_t priority) {
    // callFrom divides by the interval.
    if (interval == 0)
        return false;
    auto entry = std::make_unique<ZelvIdleRegularInterval>(selector, std::move(receiver),
                                                           std::move(handler), interval, offset,
                                                           priority);
    // After the last entry of lower priority, so that equal priorities run
    // in the order they were registered.
    size_t at = fIntervals.size();
    // A new entry goes in front of older ones of equal priority; tickIdle walks from the back and
    // so reaches the older ones first.
    while (at > 0 && fIntervals[at - 1]->getPriority() >= priority)
        --at;
    fIntervals.insert(fIntervals.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
    return true;
}

// Keeps the list in descending order of delay, so that the entry due soonest is at the back, where
// tickIdle looks. A new entry lands behind those of equal delay and is reached before them.
void ZelvIdleTable::insertDelayed(std::unique_ptr<ZelvIdleDelayedActivity> entry) {
    size_t at = fDelayed.size();
    while (at > 0 && fDelayed[at - 1]->getDelay() < entry->getDelay())
        --at;
    fDelayed.insert(fDelayed.begin() + static_cast<std::ptrdiff_t>(at), std::move(entry));
}

void ZelvIdleTable::registerDelayedActivity(const std::string& selector, IdleReceiver receiver,
                                            ZelvIdleDelayedActivity::Handler handler,
                                            int32_t delay) {
    insertDelayed(std::make_unique<ZelvIdleDelayedActivity>(selector, std::move(receiver),
                                                            std::move(handler), delay));
}

void ZelvIdleTable::unregisterObject(const void* object) {
    // Outside a pass the entries are destroyed on return. During one they are kept, which also
    // stops their addresses from being reused while tickIdle still compares them.
    std::vector<std::unique_ptr<ZelvIdleBaseEntry>> removed;
    removeFromArray(fIntervals, object, removed);
    removeFromArray(fDelayed, object, removed);
    removeFromArray(fInactiveIntervals, object, removed);
    removeFromArray(fInactiveDelayed, object, removed);
    // A handler may unregister its own object: its entry lives until the
    // tick that called it is over.
    if (fFiring)
        for (auto& entry : removed)
            fRemovedWhileFiring.push_back(std::move(entry));
}

void ZelvIdleTable::eventReceived(int eventType) {
    if (!countsAsActivity(eventType))
        return;
    eventReceived();
}

void ZelvIdleTable::eventReceived() {
    fLastEvent = now();
    // At 0 a pass is already queued and will see the new stamp.
    if (fPendingIdleMessage != 0)
        sendIdle(0);
}

// Zero asks for a pass as soon as possible and replaces a deferred one. Any other wait is taken up
// only when nothing is pending, so it neither delays nor doubles an earlier request.
void ZelvIdleTable::sendIdle(uint32_t ticks) {
    if (ticks == 0) {
        if (fPendingIdleMessage > 0)
            cancelPendingIdle();
        // Also true right after the cancel above, which leaves -1.
        if (fPendingIdleMessage < 0) {
            fQueued = RunLoop::current().scheduleTimer(0.0, false, [this] { idleReceived(); });
            fPendingIdleMessage = 0;
        }
        return;
    }
    if (fPendingIdleMessage < 0) {
        // Ticks are sixtieths of a second: 90 ticks make a 1.5 second timer.
        fDeferred = RunLoop::current().scheduleTimer(ticks / 60.0, false,
                                                     [this] { deferredIdleReceived(); });
        // The cap keeps the value positive; a larger count would turn negative in the cast and
        // read as nothing pending.
        fPendingIdleMessage = static_cast<int32_t>(std::min<uint32_t>(ticks, INT32_MAX));
    }
}

void ZelvIdleTable::cancelPendingIdle() {
    if (fPendingIdleMessage > 0) {
        if (fDeferred)
            fDeferred->invalidate();
        fDeferred.reset();
        fPendingIdleMessage = -1;
    }
}

void ZelvIdleTable::idleReceived() {
    fQueued.reset();
    // Cleared before the pass, or sendIdle, called at its end or by way of a handler, would find a
    // request pending and schedule nothing.
    fPendingIdleMessage = -1;
    tickIdle();
}

void ZelvIdleTable::deferredIdleReceived() {
    fDeferred.reset();
    fPendingIdleMessage = -1;
    sendIdle(0);
}

void ZelvIdleTable::tickIdle() {
    // Read once, so that all entries are measured against the same moment. The comparison below
    // uses unsigned distances, which hold across a wrap of the counter: with the last pass at 100,
    // an event at 130 and now 160, 30 <= 60 wakes the parked entries.
    const uint32_t tick = now();
    // An event at or after the last tick brings the parked entries back.
    if (tick - fLastEvent <= tick - fLastIdleTime)
        reAwaken();

    // Saved because a handler may lead back into tickIdle; the inner pass must not end the outer
    // one's firing state.
    const bool outerFiring = fFiring;
    fFiring = true;
    int32_t next = kNoTickNeeded;

    if (tick != fLastIdleTime) {
        // Highest priority first; handlers may register or unregister, so
        // each entry is looked up again after its call.
        std::vector<ZelvIdleRegularInterval*> order;
        // A copy of the pointers, since handlers can change fIntervals during the walk.
        for (auto& entry : fIntervals)
            order.push_back(entry.get());
        for (size_t i = order.size(); i-- > 0;) {
            ZelvIdleRegularInterval* entry = order[i];
            bool present = std::any_of(fIntervals.begin(), fIntervals.end(),
                                       [entry](const auto& e) { return e.get() == entry; });
            if (!present)
                continue;
            int32_t answer = entry->callFrom(fLastIdleTime, tick);
            if (answer < 0) {
                if (auto parked = takeEntry(fIntervals, entry))
                    fInactiveIntervals.push_back(std::move(parked));
            } else {
                next = std::min(next, answer);
            }
        }
    }

    if (!fDelayed.empty()) {
        // Only the entry with the shortest delay is asked in each pass.
        ZelvIdleDelayedActivity* entry = fDelayed.back().get();
        int32_t answer = entry->callIdleTime(static_cast<int32_t>(tick - fLastEvent));
        // The handler may have changed the list; act only on an entry still in it.
        if (auto taken = takeEntry(fDelayed, entry)) {
            if (answer < 0) {
                fInactiveDelayed.push_back(std::move(taken));
                // Parking uncovers an entry that has not been asked yet, so another pass follows
                // at once.
                if (!fDelayed.empty())
                    next = 0;
            } else if (answer == kMagicDelay) {
                next = std::min(next, 1);
                fDelayed.push_back(std::move(taken));
            } else {
                next = std::min(next, answer);
                // A re-armed entry that now waits longer than the one at the back is sorted in
                // again. An answer of 0 keeps it at the back, first in line for the next pass.
                if (answer != 0 && !fDelayed.empty() &&
                    fDelayed.back()->getDelay() < taken->getDelay())
                    insertDelayed(std::move(taken));
                else
                    fDelayed.push_back(std::move(taken));
            }
        }
    }

    fLastIdleTime = tick;
    fFiring = outerFiring;
    // Only the outermost pass may destroy removed entries, as an outer handler may still be
    // running in one.
    if (!fFiring)
        fRemovedWhileFiring.clear();
    // When no entry asked for a wait, no timer is set, and the table rests until something calls
    // sendIdle again, such as an event.
    if (next != kNoTickNeeded)
        sendIdle(static_cast<uint32_t>(next));
}

void ZelvIdleTable::reAwaken() {
    for (size_t i = fInactiveIntervals.size(); i-- > 0;)
        fInactiveIntervals[i]->activate();
    for (auto& entry : fInactiveIntervals)
        fIntervals.push_back(std::move(entry));
    fInactiveIntervals.clear();
    // The sort is stable, so a revived entry stays behind active ones of equal priority and is
    // called before them.
    std::stable_sort(fIntervals.begin(), fIntervals.end(), [](const auto& a, const auto& b) {
        return a->getPriority() < b->getPriority();
    });

    for (auto& entry : fInactiveDelayed)
        fDelayed.push_back(std::move(entry));
    fInactiveDelayed.clear();
    // Covers entries that were never parked too: after activity each delayed entry starts its full
    // wait again. The sort follows because these resets can change the order.
    for (size_t i = fDelayed.size(); i-- > 0;)
        fDelayed[i]->activate();
    std::stable_sort(fDelayed.begin(), fDelayed.end(), [](const auto& a, const auto& b) {
        return a->getDelay() > b->getDelay();
    });
}

void ZelvIdleTable::dumpState(std::ostream& out) const {
    out << "Idle events state-----------\n";
    if (!fDelayed.empty()) {
        out << "Active delayed events:\n";
        // Printed in stored order, so the last line is the entry tickIdle asks next.
        for (const auto& entry : fDelayed)
            entry->dumpState(out);
    }
    if (!fInactiveDelayed.empty()) {
        out << "Inactive delayed events:\n";
        for (const auto& entry : fInactiveDelayed)
            entry->dumpState(out);
    }
    if (!fIntervals.empty()) {
        out << "Active intervals events:\n";
        for (const auto& entry : fIntervals)
            entry->dumpState(out);
    }
    if (!fInactiveIntervals.empty()) {
        out << "Inactive intervals events:\n";
        for (const auto& entry : fInactiveIntervals)
            entry->dumpState(out);
    }
    out << "----------------------------\n";
}

void ZelvIdleTable::dumpState() const {
    dumpState(std::clog);
}

} // namespace Zantiq::Orvella::Platform
