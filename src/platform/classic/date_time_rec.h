// The classic date and time record and the offset between the classic clock
// (unsigned seconds since 1904-01-01 00:00 UTC) and the POSIX clock.
#pragma once

#include "platform/classic/mac_types.h"

struct DateTimeRec {
    SInt16 year;
    SInt16 month;      // 1 to 12
    SInt16 day;        // 1 to 31
    SInt16 hour;       // 0 to 23
    SInt16 minute;
    SInt16 second;
    SInt16 dayOfWeek;  // 1 Sunday to 7 Saturday
};

static_assert(sizeof(DateTimeRec) == 14, "DateTimeRec is seven 16-bit fields");

// Seconds from 1904-01-01 to 1970-01-01.
constexpr long long kClassicToUnixSeconds = 2082844800LL;
