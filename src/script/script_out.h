// The script text writer: a recorded session becomes one command line per
// token, each written by the token's handler through the value writers here.
#pragma once

#include "platform/classic/date_time_rec.h"

#include <cstddef>
#include <cstdio>
#include <string>

// Slider value forms: 1 percent, 2 degrees, 3 real, 4 integer.
enum SliderParameterType : short { kSliderPercent = 1, kSliderDegrees = 2, kSliderReal = 3, kSliderInteger = 4 };

constexpr int kMaxScriptLine = 255; // characters before the line end

// The conversion that runs: its output, and whether a line was too long or a
// write failed.
struct script_text_writer {
    std::FILE* ochan = nullptr;
    bool line_too_long = false;
    bool write_error = false;
};

// The program's script text writer.
script_text_writer& script_writer();

// Writes a line the handler built (with its line end). A line longer than
// 255 characters before its end is not written: the conversion fails.
void script_output(const char* text);
// A slider's 16.16 value in its text form ("50 percent", "90 degrees", a
// real to five places, a whole number); empty for no form.
std::string slider_text(int value, SliderParameterType type);
void output_slider_change(const char* name, int value, SliderParameterType type);
void output_check_box(const char* name, short checked);
void output_popup(const char* name, short item);
void output_string(const char* name, const char* text);
// Bytes as "  hex_data  " lines of `per_line` bytes each (64 unless told),
// two upper-case digits a byte, the form parse_hex_lines reads.
void output_hex_lines(const std::string& bytes, std::size_t per_line = 64);
// "date " date " time " time as a length-prefixed string (at most 255).
void DTR2string(const DateTimeRec* record, unsigned char* out);

// Why the last conversion ended: 0 at the end of the session, else one of
// these.
enum ScriptWriteResult : short {
    kWriteComplete = 0,
    kWriteNoSession = 1,    // the session could not be opened
    kWriteUnknownToken = 2, // a token without a handler or with a mismatched parameter
    kWriteHandlerFailed = 3,
    kWriteCancelled = 4,
    kWriteLineTooLong = 5,
    kWriteDamaged = 6,      // a damaged token header
    kWriteFileError = 7,
};

// Writes a stored script of the current library, or a session in memory, to
// an open file. Answers why it ended; only kWriteComplete is a whole script.
ScriptWriteResult session_to_text_file(short scriptNumber, short second, std::FILE* file, bool finalNewline);
ScriptWriteResult session_to_text_file(const unsigned char* bytes, unsigned long length, std::FILE* file,
                                       bool finalNewline);
// Exports a stored script as a text file that replaces `path` only when the
// whole script was written; otherwise the old file stays and the failure is
// reported to the user.
ScriptWriteResult export_script(short scriptNumber, const std::string& path);
