// Classic dates on the POSIX clock: the user's time zone comes from the C
// library (TZ), and the date and time patterns are formatted here in US
// English so that the texts do not depend on installed locales.
#include "platform/core/date_time.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

namespace Zantiq::Orvella::Platform {

namespace {

const char* const kMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                     "July",    "August",   "September", "October", "November", "December"};
const char* const kDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// Classic seconds for a POSIX time; false when outside the unsigned 32-bit range.
bool UnixToClassic(time_t t, unsigned int* out) {
    const long long classic = static_cast<long long>(t) + kClassicToUnixSeconds;
    if (classic < 0 || classic > static_cast<long long>(UINT32_MAX)) return false;
    *out = static_cast<unsigned int>(classic);
    return true;
}

// Local broken-down time of classic seconds.
bool ClassicToLocal(int seconds, struct tm* out) {
    const time_t t = static_cast<time_t>(static_cast<long long>(static_cast<uint32_t>(seconds)) -
                                         kClassicToUnixSeconds);
    return localtime_r(&t, out) != nullptr;
}

void AppendNumber(std::string& s, long value, int minDigits) {
    std::string digits = std::to_string(value < 0 ? -value : value);
    if (static_cast<int>(digits.size()) < minDigits) digits.insert(0, minDigits - digits.size(), '0');
    if (value < 0) s += '-';
    s += digits;
}

// Formats the fields of the date pattern letters (M, d, y, E, h, H, m, s, a)
// of the patterns this module uses; other characters are copied.
std::string FormatPattern(const char* pattern, const struct tm& t) {
    std::string s;
    for (const char* p = pattern; *p;) {
        const char letter = *p;
        int n = 0;
        while (p[n] == letter) ++n;
        p += n;
        switch (letter) {
        case 'M':
            if (n >= 4)
                s += kMonthNames[t.tm_mon];
            else if (n == 3)
                s.append(kMonthNames[t.tm_mon], 3);
            else
                AppendNumber(s, t.tm_mon + 1, n);
            break;
        case 'd':
            AppendNumber(s, t.tm_mday, n);
            break;
        case 'y': {
            const long year = t.tm_year + 1900L;
            if (n == 2)
                AppendNumber(s, ((year % 100) + 100) % 100, 2);
            else
                AppendNumber(s, year, n);
            break;
        }
        case 'E':
            if (n >= 4)
                s += kDayNames[t.tm_wday];
            else
                s.append(kDayNames[t.tm_wday], 3);
            break;
        case 'h':
            AppendNumber(s, t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12, n);
            break;
        case 'H':
            AppendNumber(s, t.tm_hour, n);
            break;
        case 'm':
            AppendNumber(s, t.tm_min, n);
            break;
        case 's':
            AppendNumber(s, t.tm_sec, n);
            break;
        case 'a':
            s += t.tm_hour < 12 ? "AM" : "PM";
            break;
        default:
            s.append(n, letter);
            break;
        }
    }
    return s;
}

// Stores ASCII text (a subset of Mac Roman) as a length-prefixed string.
void StorePascal(const std::string& text, unsigned char* out) {
    const size_t n = std::min<size_t>(text.size(), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, text.data(), n);
}

void FormatClassic(int seconds, const char* pattern, unsigned char* out) {
    if (out == nullptr) return;
    out[0] = 0;
    struct tm t;
    if (!ClassicToLocal(seconds, &t)) return;
    StorePascal(FormatPattern(pattern, t), out);
}

} // namespace

void DateTime::GetDateTime(unsigned int* seconds) {
    if (seconds == nullptr) return;
    const time_t now = time(nullptr);
    if (now == static_cast<time_t>(-1) || !UnixToClassic(now, seconds)) *seconds = 0;
}

void DateTime::GetTime(DateTimeRec* record) {
    if (record == nullptr) return;
    const time_t now = time(nullptr);
    struct tm t;
    if (now == static_cast<time_t>(-1) || localtime_r(&now, &t) == nullptr) return;
    record->year = static_cast<SInt16>(t.tm_year + 1900);
    record->month = static_cast<SInt16>(t.tm_mon + 1);
    record->day = static_cast<SInt16>(t.tm_mday);
    record->hour = static_cast<SInt16>(t.tm_hour);
    record->minute = static_cast<SInt16>(t.tm_min);
    record->second = static_cast<SInt16>(t.tm_sec);
    // Monday-first numbering (1 Monday .. 7 Sunday) to the classic Sunday-first one.
    const int isoDay = t.tm_wday == 0 ? 7 : t.tm_wday;
    record->dayOfWeek = static_cast<SInt16>(isoDay % 7 + 1);
}

void DateTime::DateToSeconds(const DateTimeRec* record, unsigned int* seconds) {
    if (record == nullptr || seconds == nullptr) return;
    *seconds = 0;
    struct tm t {};
    t.tm_year = record->year - 1900;
    t.tm_mon = record->month - 1;
    t.tm_mday = record->day;
    t.tm_hour = record->hour;
    t.tm_min = record->minute;
    t.tm_sec = record->second;
    t.tm_isdst = -1;
    errno = 0;
    const time_t when = mktime(&t);
    if (when == static_cast<time_t>(-1) && errno != 0) return;
    unsigned int classic;
    if (UnixToClassic(when, &classic)) *seconds = classic;
}

void DateTime::DateString(int seconds, signed char form, unsigned char* out, char**) {
    const char* pattern = form == 0 ? "M/d/yy" : form == 1 ? "EEEE, MMMM d, yyyy" : "EEE, MMM d, yyyy";
    FormatClassic(seconds, pattern, out);
}

void DateTime::TimeString(int seconds, unsigned char withSeconds, unsigned char* out, char**) {
    FormatClassic(seconds, withSeconds != 0 ? "h:mm:ss a" : "h:mm a", out);
}

} // namespace Zantiq::Orvella::Platform
