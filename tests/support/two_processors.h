// A second processor for the calling thread while the object lives, where the
// machine has one: for tests of work the program hands to a thread of its own
// only when the caller may run on two processors. Its processors as before
// afterwards; Have() says whether two are allowed.
#pragma once

#include <sched.h>
#include <unistd.h>

namespace orvella_test {

class TwoProcessors {
public:
    TwoProcessors() {
        if (sched_getaffinity(0, sizeof before, &before) != 0) return;
        if (CPU_COUNT(&before) >= 2) {
            two = true;
            return;
        }
        int mine = 0;
        while (mine < CPU_SETSIZE && !CPU_ISSET(mine, &before)) ++mine;
        // The first processor beside this one that the system lets the thread
        // use (a processor outside the process's cpuset is dropped from the set).
        const long known = sysconf(_SC_NPROCESSORS_CONF);
        for (int other = 0; other < known && other < CPU_SETSIZE && !two; ++other) {
            if (other == mine) continue;
            cpu_set_t pair, now;
            CPU_ZERO(&pair);
            CPU_SET(mine, &pair);
            CPU_SET(other, &pair);
            if (sched_setaffinity(0, sizeof pair, &pair) != 0) continue;
            widened = true;
            two = sched_getaffinity(0, sizeof now, &now) == 0 && CPU_COUNT(&now) >= 2;
        }
        if (widened && !two) Restore();
    }
    ~TwoProcessors() {
        if (widened) Restore();
    }
    TwoProcessors(const TwoProcessors&) = delete;
    TwoProcessors& operator=(const TwoProcessors&) = delete;

    bool Have() const { return two; }

private:
    void Restore() {
        (void)sched_setaffinity(0, sizeof before, &before);
        widened = false;
    }

    cpu_set_t before{};
    bool widened = false;
    bool two = false;
};

} // namespace orvella_test
