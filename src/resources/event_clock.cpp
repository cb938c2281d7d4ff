// The event clock's default tick source.
#include "resources/event_clock.h"

#include "platform/classic/events.h"

UInt32 IEventClock::ticks() { return TickCount(); }
