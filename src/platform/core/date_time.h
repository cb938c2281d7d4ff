// Dates and times in the classic form: the current time as classic seconds or
// as a date record, the conversion of a record to seconds, and the date and
// time texts written as length-prefixed Mac Roman strings.
#pragma once

#include "platform/classic/date_time_rec.h"

namespace Zantiq::Orvella::Platform {

class DateTime {
public:
    // The current time in classic seconds; 0 when it has no classic form.
    static void GetDateTime(unsigned int* seconds);
    // The current local date and time and day of the week; the record is left
    // unchanged when the time cannot be decomposed.
    static void GetTime(DateTimeRec* record);
    // Local date and time of the record (its day of the week unused) as classic
    // seconds; 0 when it has no classic form.
    static void DateToSeconds(const DateTimeRec* record, unsigned int* seconds);
    // Date of the classic seconds into the 256-byte buffer out: form 0 "M/d/yy",
    // form 1 "EEEE, MMMM d, yyyy", any other "EEE, MMM d, yyyy" (US English).
    // Empty on failure; the last argument is not used.
    static void DateString(int seconds, signed char form, unsigned char* out, char** unused);
    // Time of day of the classic seconds: "h:mm:ss a" when withSeconds is not
    // 0, else "h:mm a". Empty on failure; the last argument is not used.
    static void TimeString(int seconds, unsigned char withSeconds, unsigned char* out, char** unused);
};

} // namespace Zantiq::Orvella::Platform
