// What the resources ask of the program's event loop: the tick clock of the
// progress reports, the double-click interval and whether the user asked to
// cancel. The headless default reads TickCount, answers half a second and
// never cancels; the program or a test registers its own.
#pragma once

#include "platform/classic/mac_types.h"
#include "platform/core/registered.h"

class IEventClock {
public:
    virtual ~IEventClock() = default;
    // The tick clock (1/60 s) of the progress reports.
    virtual UInt32 ticks();
    // The double-click interval in ticks.
    virtual UInt32 double_click_ticks() { return 30; }
    // Whether the user asked to cancel the operation running.
    virtual bool user_cancelled() { return false; }
};
using EventClock = Registered<IEventClock>;
