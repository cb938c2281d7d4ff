// Keyword and value parsers of script text lines. A failure stores its code
// in err_code, sets err_abort and returns false; the reader decides what the
// user sees. The parameter-change readers record the change themselves.
#pragma once

#include "platform/classic/date_time_rec.h"
#include "script/script_out.h"
#include "script/session_channel.h"

#include <cstdint>
#include <string>

class TKvoStringUTF8;

// Failure codes of a line.
enum : short {
    kErrNoCommand = 1,
    kErrUnknownCommand = 2,
    kErrNumberMissing = 6,
    kErrNotANumber = 7,
    kErrStringMissing = 8,
    kErrStringIncomplete = 9,
    kErrTrailingText = 12,
    kErrNegativePercent = 13,
    kErrNotACheckBox = 14,
    kErrKeywordMissing = 17,
    kErrWrongKeyword = 18,
    kErrNoContinuation = 19,
    kErrWrongContinuation = 20,
    kErrBadHexPair = 22,
    kErrNoReader = 23,
    kErrLineTooLong = 24,
    kErrNumberTooLarge = 25,
    kErrNotAvailable = 26, // the command's subsystem is not part of this build
    kErrOutOfRange = 27,   // a value the setting cannot take
};

extern short err_code;
extern bool err_abort;

// Sets the failure code and the abort flag; returns false.
bool script_parse_fail(short code);

bool kw_next(char** cursor, const char* keyword);
bool kw_optional(char** cursor, const char* keyword);
bool kw_short(char** cursor, const char* keyword, short* value, short min, short max);
bool kw_int(char** cursor, const char* keyword, int* value, int min, int max);
bool kw_long(char** cursor, const char* keyword, int* value, int min, int max);
bool kw_fixed(char** cursor, const char* keyword, int* value, double min, double max);
bool kw_double(char** cursor, const char* keyword, double* value, double min, double max);
bool kw_float(char** cursor, const char* keyword, float* value, float min, float max);
bool assure_eol(char** cursor);
bool input_qstring(char** cursor, std::string& text);
bool input_qstring(char** cursor, TKvoStringUTF8& text);
bool input_qstring(char** cursor, unsigned char* text);
bool string2DTR(char** cursor, DateTimeRec* record);
// A slider's value in its text form, as 16.16: a whole percentage or number
// of degrees, a real, or a whole number; a negative percentage or a number
// beyond 16 bits fails. The unit word after a percentage or degrees is read
// by slider_unit.
bool slider_number(char** cursor, SliderParameterType type, int* stored);
bool slider_unit(char** cursor, SliderParameterType type);
void input_long_parameter(session_channel* channel, char* text, short parameter, SliderParameterType type);
// The same for a real slider value that must lie within [least, most] (in the
// line's own units): a number outside it, or one that is not finite, fails
// the parse as out of range and writes nothing.
bool input_bounded_real_parameter(session_channel* channel, char* text, short parameter, double least, double most);
void input_short_parameter(session_channel* channel, char* text, short parameter);
void input_checkbox(session_channel* channel, char* text, short parameter);
short bad_kw(const char* keyword);
short wrong_kw(const char* keyword, const char* found);

// A real in pixels or fractions as 16.16, rounded half away from zero:
// -1.5 gives -98304. False when the value does not fit 32 bits.
bool fixed_from_double(double value, int* out);
// The 16.16 value `value` gives back when written as a real with `digits` decimals (0 to 9;
// printf's "%.<digits>f" of value / 65536) and read by getdouble and fixed_from_double,
// computed without the text. False where that reading fails (out of 32 bits) or `digits` is
// out of range.
bool fixed_as_written(int32_t value, int digits, int* out);
