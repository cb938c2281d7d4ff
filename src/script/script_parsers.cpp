// Keyword and value parsers over the argument readers.
#include "script/script_parsers.h"

#include "platform/core/date_time.h"
#include "platform/strings/kvo_string.h"
#include "resources/alerts.h"
#include "script/session.h"
#include "script/text_args.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>

// Reads the words and values of a script text line through a cursor that moves on as each piece is
// taken. The keyword functions match a word, then read the number behind it and pull it into its
// range. The parameter functions parse a whole line and record the change only when nothing is
// left over. Parse failures go through script_parse_fail into the shared err_code and err_abort,
// so a caller takes the pieces in their written order and stops at the first failure. The slider
// readers undo the text forms that slider_text writes.
short err_code = 0;
// A later success here does not clear this flag, so it must be reset before a new line for its
// failures to be told from the last one's.
bool err_abort = false;

namespace {

// A line feed alone does not count as an end; the line must stop at a carriage return or a zero
// byte.
bool atLineEnd(char* p) { return *p == '\r' || *p == 0; }

TKvoStringUTF8 text(const char* s) {
    TKvoStringUTF8 t;
    t.FromUTF8(s ? s : "");
    return t;
}

const TKvoStringUTF8& unset() {
    static const TKvoStringUTF8 u = text(CParamText::kPlaceholder);
    return u;
}

// The message's third slot gets the wanted keyword and the fourth the word found. The others get
// the placeholder, so no text from an earlier message stays in them.
bool failKeyword(const char* keyword, const char* found) {
    if (found)
        _ParamText(unset(), unset(), text(keyword), text(found));
    else
        _ParamText(unset(), unset(), text(keyword), unset());
    return script_parse_fail(found ? kErrWrongKeyword : kErrKeywordMissing);
}

// kw_next steps 1 and 2.
bool expectKeyword(char** cursor, const char* keyword) {
    skwhit(cursor);
    char id[63];
    if (atLineEnd(*cursor) || !getid(cursor, id, false)) return failKeyword(keyword, nullptr);
    // The buffer holds 62 characters and a zero, so longer words are compared by their first 62
    // only. On a mismatch the cursor is not put back, unlike in kw_optional.
    if (std::strncmp(id, keyword, 62) != 0) return failKeyword(keyword, id);
    return true;
}

// Keyword (when given), white space and the line-end check before a number.
bool beforeNumber(char** cursor, const char* keyword) {
    // A null keyword means the number stands alone, and only the white space and line-end checks
    // are made.
    if (keyword && !expectKeyword(cursor, keyword)) return false;
    skwhit(cursor);
    if (atLineEnd(*cursor)) return script_parse_fail(kErrNumberMissing);
    return true;
}

// Asks about the latest integer reading, so it must be called before another number is read.
bool numberFailure() { return script_parse_fail(number_overflowed() ? kErrNumberTooLarge : kErrNotANumber); }

template <typename T>
void limit(T* value, T min, T max) {
    // A minimum above the maximum switches limiting off: with 1 and 0 the value stays as read.
    if (min <= max) {
        if (*value < min) *value = min;
        if (*value > max) *value = max;
    }
}

} // namespace

// The constant false lets a parser store the code and leave in one return statement.
bool script_parse_fail(short code) {
    err_code = code;
    err_abort = true;
    return false;
}

bool fixed_from_double(double value, int* out) {
    const double scaled = value * 65536.0;
    const double rounded = scaled >= 0 ? std::trunc(scaled + 0.5) : -std::trunc(-scaled + 0.5);
    // Tested after rounding, so 32767.99999 still fits as 2147483647 while 32768 fails. The
    // negated form also turns away a NaN, for which both comparisons are false. On failure the
    // output is left untouched.
    if (!(rounded >= -2147483648.0 && rounded <= 2147483647.0)) return false;
    *out = int(rounded);
    return true;
}

// With 5 digits the value 1 is written as 0.00002, which reads back as 1. With 2 digits it is
// written as 0.00 and comes back as 0.
bool fixed_as_written(int32_t value, int digits, int* out) {
    if (digits < 0 || digits > 9) return false;
    // printf writes the exact binary value value / 65536 rounded to `digits` decimals, a tie
    // to the even last digit; value * 10^digits / 65536 in integers has that rounding exact.
    int64_t scale = 1;
    for (int i = 0; i < digits; ++i) scale *= 10;
    // At most 2^31 times 10^9, about 2.1e18, so the product fits 64 bits.
    const int64_t scaled = int64_t(value) * scale;
    int64_t units = scaled >> 16; // floor
    const int64_t rest = scaled - units * 65536;
    // Because units is a floor, rest lies in 0 to 65535 for negative values too. With no digits,
    // 98304 (1.5) has units 1 and rest 32768, so the odd 1 goes up to 2; 32768 (0.5) stays at the
    // even 0.
    if (rest > 32768 || (rest == 32768 && (units & 1) != 0)) ++units;
    // The text carries the sign of the value itself ("-0.00" for a small negative one).
    const bool negative = value < 0;
    // For a negative value units is at most 0 even after the step up, so its negation is a valid
    // unsigned magnitude.
    return fixed_from_double(decimal_as_read(negative, uint64_t(negative ? -units : units), digits), out);
}

// Returns the failure code, which is nonzero, where the bool parsers return false; the two kinds
// of result cannot be tested alike.
short bad_kw(const char* keyword) {
    failKeyword(keyword, nullptr);
    return kErrKeywordMissing;
}

short wrong_kw(const char* keyword, const char* found) {
    failKeyword(keyword, found);
    return kErrWrongKeyword;
}

bool kw_next(char** cursor, const char* keyword) {
    if (!expectKeyword(cursor, keyword)) return false;
    skwhit(cursor);
    return true;
}

// False has two meanings. If the keyword is absent, the cursor is back at the start of the next
// word and no error is set; if no word can be read there, the parse has failed. A caller tells
// them apart by err_abort.
bool kw_optional(char** cursor, const char* keyword) {
    skwhit(cursor);
    char* start = *cursor;
    if (atLineEnd(start)) return false;
    char id[63];
    if (!getid(cursor, id, false)) return failKeyword(keyword, nullptr);
    if (std::strncmp(id, keyword, 62) == 0) {
        skwhit(cursor);
        return true;
    }
    *cursor = start;
    return false;
}

namespace {

// keyword, then an integer read by `read` and limited to [min, max].
template <class T, class Reader>
bool KeywordInteger(char** cursor, const char* keyword, T* value, T min, T max, Reader read) {
    if (!beforeNumber(cursor, keyword)) return false;
    if (!read(cursor, value)) return numberFailure();
    skwhit(cursor);
    // A number outside the range is no error: with limits 0 and 100, 250 becomes 100.
    limit(value, min, max);
    return true;
}

} // namespace

bool kw_short(char** cursor, const char* keyword, short* value, short min, short max) {
    // The cast names one signature of getshort, since the name of an overloaded function cannot
    // settle the Reader type.
    return KeywordInteger(cursor, keyword, value, min, max,
                          static_cast<bool (*)(char**, short*)>(getshort));
}

bool kw_int(char** cursor, const char* keyword, int* value, int min, int max) {
    return KeywordInteger(cursor, keyword, value, min, max, getint);
}

bool kw_long(char** cursor, const char* keyword, int* value, int min, int max) {
    return KeywordInteger(cursor, keyword, value, min, max, getlong);
}

bool kw_fixed(char** cursor, const char* keyword, int* value, double min, double max) {
    if (!beforeNumber(cursor, keyword)) return false;
    double d = 0;
    if (!getdouble(cursor, &d)) return script_parse_fail(kErrNotANumber);
    // getdouble accepts numbers that 16.16 cannot hold, so the size is checked here as a failure
    // of its own, before any limiting.
    if (!fixed_from_double(d, value)) return script_parse_fail(kErrNumberTooLarge);
    skwhit(cursor);
    if (min <= max) {
        int lo = 0, hi = 0;
        // Limits are converted like the value, so both sides are compared after the same rounding.
        // A limit that does not fit 16.16 is ignored by itself: with 0 and 100000 only the lower
        // one applies.
        const bool loOk = fixed_from_double(min, &lo), hiOk = fixed_from_double(max, &hi);
        if (loOk && *value < lo) *value = lo;
        if (hiOk && *value > hi) *value = hi;
    }
    return true;
}

// Pulls an outlying number to the nearer limit without an error, while
// input_bounded_real_parameter refuses it.
bool kw_double(char** cursor, const char* keyword, double* value, double min, double max) {
    if (!beforeNumber(cursor, keyword)) return false;
    if (!getdouble(cursor, value)) return script_parse_fail(kErrNotANumber);
    skwhit(cursor);
    limit(value, min, max);
    return true;
}

bool kw_float(char** cursor, const char* keyword, float* value, float min, float max) {
    if (!beforeNumber(cursor, keyword)) return false;
    if (!getfloat(cursor, value)) return script_parse_fail(kErrNotANumber);
    skwhit(cursor);
    limit(value, min, max);
    return true;
}

bool assure_eol(char** cursor) {
    skwhit(cursor);
    if (atLineEnd(*cursor)) return true;
    return script_parse_fail(kErrTrailingText);
}

bool input_qstring(char** cursor, std::string& out) {
    skwhit(cursor);
    if (atLineEnd(*cursor)) return script_parse_fail(kErrStringMissing);
    if (!getqstring(cursor, out)) return script_parse_fail(kErrStringIncomplete);
    skwhit(cursor);
    return true;
}

bool input_qstring(char** cursor, TKvoStringUTF8& out) {
    skwhit(cursor);
    if (atLineEnd(*cursor)) return script_parse_fail(kErrStringMissing);
    std::string s;
    const bool ok = getqstring(cursor, s);
    // Stored before the check, so an incomplete string still hands over what was read. When the
    // string is missing altogether, the output is not touched.
    out.FromUTF8(s.c_str());
    if (!ok) return script_parse_fail(kErrStringIncomplete);
    skwhit(cursor);
    return true;
}

// The output is a length byte and up to 255 bytes, so it needs room for 256. It is written on
// failure too, and a missing string gives length 0.
bool input_qstring(char** cursor, unsigned char* out) {
    std::string s;
    const bool ok = input_qstring(cursor, s);
    const size_t n = s.size() < 255 ? s.size() : 255;
    out[0] = uint8_t(n);
    std::memcpy(out + 1, s.data(), n);
    return ok;
}

namespace {

const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Day of the week as the classic record counts it: 1 Sunday to 7 Saturday.
const char* const kDays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

// Three letters match in any case, but only lower-case letters after them are skipped: "Tuesday"
// is taken whole, while "TUESDAY" leaves "SDAY" behind.
bool readWord3(char** p, const char* const* table, int n, int* index) {
    for (int i = 0; i < n; ++i)
        if (strncasecmp(*p, table[i], 3) == 0) {
            *index = i;
            *p += 3;
            while (**p >= 'a' && **p <= 'z') ++*p; // a full name reads too
            return true;
        }
    return false;
}

// Stops after maxDigits and leaves the rest for the next check: "123" with 2 gives 12 and leaves
// "3". The callers ask for at most 4 digits, so the sum cannot overflow.
bool readNumber(char** p, int maxDigits, int* out) {
    int v = 0, n = 0;
    while (**p >= '0' && **p <= '9' && n < maxDigits) {
        v = v * 10 + (**p - '0');
        ++*p;
        ++n;
    }
    if (n == 0) return false;
    *out = v;
    return true;
}

void skipBlanks(char** p) {
    while (**p == ' ' || **p == '\t') ++*p;
}

// "Tue, Dec 15, 2026": weekday, comma, month, day, comma, year.
bool readDate(char** cursor, DateTimeRec* r) {
    // Works on a copy, so a date that fails part way leaves both the cursor and the record as they
    // were.
    char* p = *cursor;
    int wd = 0, mon = 0, day = 0, year = 0;
    if (!readWord3(&p, kDays, 7, &wd)) return false;
    skipBlanks(&p);
    if (*p++ != ',') return false;
    skipBlanks(&p);
    if (!readWord3(&p, kMonths, 12, &mon)) return false;
    skipBlanks(&p);
    if (!readNumber(&p, 2, &day) || day < 1 || day > 31) return false;
    skipBlanks(&p);
    if (*p++ != ',') return false;
    skipBlanks(&p);
    if (!readNumber(&p, 4, &year) || year < 1904 || year > 9999) return false;
    r->year = SInt16(year);
    r->month = SInt16(mon + 1);
    r->day = SInt16(day);
    r->dayOfWeek = SInt16(wd + 1);
    // A date with no readable time after it means midnight, not the current time that string2DTR
    // put in the record first.
    r->hour = r->minute = r->second = 0;
    *cursor = p;
    return true;
}

// "2:05 PM" or "2:05:30 PM".
bool readTime(char** cursor, DateTimeRec* r) {
    char* p = *cursor;
    int hour = 0, minute = 0, second = 0;
    if (!readNumber(&p, 2, &hour) || hour < 1 || hour > 12) return false;
    if (*p++ != ':') return false;
    if (!readNumber(&p, 2, &minute) || minute > 59) return false;
    if (*p == ':') {
        ++p;
        if (!readNumber(&p, 2, &second) || second > 59) return false;
    }
    skipBlanks(&p);
    bool pm;
    if (strncasecmp(p, "AM", 2) == 0)
        pm = false;
    else if (strncasecmp(p, "PM", 2) == 0)
        pm = true;
    else
        return false;
    p += 2;
    // The remainder turns 12 into 0 before the afternoon is added: 12 AM gives 0, 12 PM gives 12
    // and 2 PM gives 14.
    r->hour = SInt16(hour % 12 + (pm ? 12 : 0));
    r->minute = SInt16(minute);
    r->second = SInt16(second);
    *cursor = p;
    return true;
}

} // namespace

// Only a missing "date" keyword or a failing clock gives false, and the clock failure sets no
// error code. An unreadable date is accepted and leaves the current date and time in the record.
bool string2DTR(char** cursor, DateTimeRec* record) {
    if (!expectKeyword(cursor, "date")) return false;
    skwhit(cursor);
    const time_t now = time(nullptr);
    struct tm t;
    if (now == time_t(-1) || !localtime_r(&now, &t)) return false;
    record->year = SInt16(t.tm_year + 1900);
    record->month = SInt16(t.tm_mon + 1);
    record->day = SInt16(t.tm_mday);
    record->hour = SInt16(t.tm_hour);
    record->minute = SInt16(t.tm_min);
    record->second = SInt16(t.tm_sec);
    record->dayOfWeek = SInt16(t.tm_wday + 1);
    if (readDate(cursor, record)) {
        skwhit(cursor);
        char* save = *cursor;
        char id[63];
        if (!atLineEnd(*cursor) && getid(cursor, id, false) && std::strcmp(id, "time") == 0) {
            skwhit(cursor);
            // The result is not needed: on failure the record keeps the midnight set by readDate.
            readTime(cursor, record);
        } else {
            *cursor = save;
        }
    }
    // Whatever follows on the line is dropped unread, so the cursor ends past this line in each
    // successful case.
    skip_through_eol(cursor);
    return true;
}

bool input_bounded_real_parameter(session_channel* channel, char* text, short parameter, double least, double most) {
    if (text != nullptr) {
        char* end = nullptr;
        const double v = std::strtod(text, &end);
        // Checked before anything is recorded. When strtod finds no number at all, the text goes
        // on to input_long_parameter, which reports the proper error.
        if (end != text && (!std::isfinite(v) || v < least || v > most)) return script_parse_fail(kErrOutOfRange);
    }
    input_long_parameter(channel, text, parameter, kSliderReal);
    // True says only that the range check passed; a failure inside input_long_parameter shows in
    // err_abort.
    return true;
}

bool slider_number(char** cursor, SliderParameterType type, int* stored) {
    skwhit(cursor);
    if (atLineEnd(*cursor)) return script_parse_fail(kErrNumberMissing);
    switch (type) {
    case kSliderPercent:
    case kSliderDegrees: {
        int n = 0;
        if (!getint(cursor, &n)) return numberFailure();
        // Negative percentages must stop here, because adding 0.5 and truncating below rounds
        // correctly only from zero up. 33 gives 21627. Degrees are truncated instead: 90 gives
        // 102944, which slider_text writes as 90 again.
        if (type == kSliderPercent && n < 0) return script_parse_fail(kErrNegativePercent);
        if (n < -32768 || n > 32767) return script_parse_fail(kErrNumberTooLarge);
        *stored = type == kSliderPercent ? int(double(n) / 100.0 * 65536.0 + 0.5)
                                         : int(double(n) * 65536.0 / 3754925.0 * 65536.0);
        return true;
    }
    case kSliderReal: {
        double d = 0;
        if (!getdouble(cursor, &d)) return script_parse_fail(kErrNotANumber);
        if (!fixed_from_double(d, stored)) return script_parse_fail(kErrNumberTooLarge);
        return true;
    }
    default: {
        int n = 0;
        if (!getint(cursor, &n)) return numberFailure();
        // The number becomes the upper 16 bits of the result, so it must fit a signed 16-bit
        // value. The shift is done unsigned to keep negative numbers well defined: -2 gives
        // -131072.
        if (n < -32768 || n > 32767) return script_parse_fail(kErrNumberTooLarge);
        *stored = int(uint32_t(n) << 16);
        return true;
    }
    }
}

// Must follow slider_number, which leaves the cursor right behind the number. Reals and whole
// numbers have no unit word and pass without moving the cursor.
bool slider_unit(char** cursor, SliderParameterType type) {
    if (type != kSliderPercent && type != kSliderDegrees) return true;
    skwhit(cursor);
    if (!expectKeyword(cursor, type == kSliderPercent ? "percent" : "degrees")) return false;
    skwhit(cursor);
    return true;
}

void input_long_parameter(session_channel* channel, char* line, short parameter, SliderParameterType type) {
    char* cur = line;
    int stored = 0;
    // The chain stops at the first failure, so a line with a wrong unit or trailing text records
    // nothing. The caller learns of it only through err_abort.
    if (!slider_number(&cur, type, &stored) || !slider_unit(&cur, type) || !assure_eol(&cur)) return;
    rec_long_parameter_change_direct(channel, parameter, stored);
}

void input_short_parameter(session_channel* channel, char* line, short parameter) {
    char* cur = line;
    skwhit(&cur);
    short v = 0;
    // An empty line also ends up in numberFailure, without the separate missing-number code that
    // slider_number gives.
    if (!getshort(&cur, &v)) {
        numberFailure();
        return;
    }
    if (!assure_eol(&cur)) return;
    rec_short_parameter_change_direct(channel, parameter, v);
}

// Takes the two words output_check_box writes and records 1 or 0, so another nonzero setting
// written as "checked" comes back as 1.
void input_checkbox(session_channel* channel, char* line, short parameter) {
    char* cur = line;
    skwhit(&cur);
    char id[63];
    short v = 0;
    if (!getid(&cur, id, false)) {
        script_parse_fail(kErrNotACheckBox);
        return;
    }
    if (std::strcmp(id, "checked") == 0)
        v = 1;
    else if (std::strcmp(id, "unchecked") == 0)
        v = 0;
    else {
        script_parse_fail(kErrNotACheckBox);
        return;
    }
    if (!assure_eol(&cur)) return;
    rec_short_parameter_change_direct(channel, parameter, v);
}
