// Script text writer: value forms, the date form and the walk over a session.
#include "script/script_out.h"
#include "script/script_state.h"
#include "script/pascal_text.h"

#include "content/types/script_item.h"
#include "platform/core/date_time.h"
#include "platform/linux/lnx_replace_file.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "script/session.h"
#include "script/simple_params.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

#include <algorithm>
#include <cinttypes>
#include <cstddef>
#include <cstring>
#include <string>
#include <unistd.h>

// Turns a recorded session into script text by walking its token headers and letting each token's
// handler, or its simple parameter, write the lines. The walk points the shared writer at the
// output file and clears its two failure flags. The value writers format their text and pass it to
// one line writer, which does nothing while no file is set. They return nothing, so a long line or
// a failed write stays in the flags until the walk looks at them after the token. Conversions must
// not overlap, since they share this writer.
script_text_writer& script_writer() { return script_state().writer; }

namespace {

// The length is measured over the whole text with only its trailing line ends left out, so two
// lines passed in one call count as one. A body of 255 characters is written; 256 sets
// line_too_long and writes nothing.
void writeLine(const char* text, size_t n) {
    script_text_writer& writer = script_writer();
    if (!writer.ochan) return;
    // The characters before the line end, without it.
    size_t body = n;
    while (body > 0 && (text[body - 1] == '\n' || text[body - 1] == '\r')) --body;
    if (body > size_t(kMaxScriptLine)) {
        writer.line_too_long = true;
        return;
    }
    if (std::fwrite(text, 1, n, writer.ochan) != n) writer.write_error = true;
}

// The format argument is plain text put between name and value, not a printf pattern, so a percent
// sign in a value comes out unchanged.
void writeFormatted(const char* format, const char* name, const std::string& value) {
    std::string line = std::string(name ? name : "") + format + value + "\n";
    writeLine(line.data(), line.size());
}

using Zantiq::Orvella::Script::fromPascal;

} // namespace

void script_output(const char* text) {
    if (text) writeLine(text, std::strlen(text));
}

std::string slider_text(int v, SliderParameterType type) {
    char value[64];
    switch (type) {
    case kSliderPercent: {
        // The product needs 64 bits, since a 16.16 value times 100 can pass 32. Adding 32768
        // rounds to the nearest percent: 21627 gives 2195468, which shifted by 16 is 33.
        const int64_t sum = int64_t(v) * 100 + 32768;
        std::snprintf(value, sizeof value, "%d percent", int(int16_t(uint16_t(uint64_t(sum >> 16)))));
        break;
    }
    case kSliderDegrees: {
        // The factor is about 57.2956. A stored 102944 becomes 5898239 after truncation, just
        // under 90 in 16.16, and the rounding below makes it 90.
        const int32_t t = int32_t(double(v) * 3754925.0 * (1.0 / 65536.0));
        std::snprintf(value, sizeof value, "%d degrees", int((int64_t(t) + 32768) >> 16));
        break;
    }
    case kSliderReal:
        std::snprintf(value, sizeof value, "%10.5f", double(v) * (1.0 / 65536.0));
        break;
    case kSliderInteger:
        // Halves go toward the larger number: 98304 (1.5) gives 2, and -98304 (-1.5) gives -1.
        std::snprintf(value, sizeof value, "%d", int((int64_t(v) + 32768) >> 16));
        break;
    default:
        return std::string();
    }
    return value;
}

void output_slider_change(const char* name, int v, SliderParameterType type) {
    const std::string value = slider_text(v, type);
    // A type outside the four forms gives an empty text, and then no line is written.
    if (!value.empty()) writeFormatted(" ", name, value);
}

void output_check_box(const char* name, short checked) {
    writeFormatted(" ", name, checked ? "checked" : "unchecked");
}

void output_popup(const char* name, short item) { writeFormatted(" ", name, std::to_string(item)); }

void output_string(const char* name, const char* text) { writeFormatted(" ", name, text ? text : ""); }

void output_hex_lines(const std::string& bytes, std::size_t per_line) {
    // One line a write, so each is held to the line length on its own.
    const std::size_t step = per_line > 0 ? per_line : 64;
    // 150 bytes at 64 a line give lines of 64, 64 and 22 bytes. A line of 128 bytes would fail in
    // writeLine, since its digits alone take 256 characters.
    for (std::size_t at = 0; at < bytes.size(); at += step)
        script_output(Zantiq::Orvella::Script::HexDataLines(bytes.substr(at, step), step).c_str());
}

// The out buffer must hold 256 bytes: the length byte and up to 255 characters. Seconds are lost,
// so string2DTR reads such a time back with second 0.
void DTR2string(const DateTimeRec* record, unsigned char* out) {
    using Zantiq::Orvella::Platform::DateTime;
    unsigned int seconds = 0;
    DateTime::DateToSeconds(record, &seconds);
    unsigned char date[256] = {}, time[256] = {};
    DateTime::DateString(int(seconds), 2, date, nullptr);
    DateTime::TimeString(int(seconds), 0, time, nullptr); // hours and minutes only
    std::string s = "date " + fromPascal(date) + " time " + fromPascal(time);
    if (s.size() > 255) s.resize(255);
    out[0] = uint8_t(s.size());
    std::memcpy(out + 1, s.data(), s.size());
}

namespace {

ScriptWriteResult writeSession(session_channel* c, double scale, std::FILE* file, bool finalNewline) {
    script_text_writer& writer = script_writer();
    const script_vocabulary_tables& tables = script_vocabulary();
    writer.ochan = file;
    writer.line_too_long = false;
    writer.write_error = false;
    std::wstring title;
    GetIndexString(title, 1, 241);
    wk_start(title);
    ScriptWriteResult result = kWriteComplete;
    while (true) {
        token_header h;
        const short status = session_get_header(c, &h);
        if (status != 0) {
            // Any other nonzero status counts as the normal end and leaves the result complete,
            // such as status 1 with nothing left to read.
            if ((status == -1 && session_header_damaged()) ||
                (status == 1 && c->kind != kSessionLibrary && c->readable > 0))
                result = kWriteDamaged;
            break;
        }
        const double at = double(get_session_offset(c)) * scale;
        // The clamp keeps the progress within 65535 even if the offset passes the size the scale
        // was made from.
        if (wk_fraction(unsigned(at > 65535 ? 65535 : at), true)) {
            result = kWriteCancelled;
            break;
        }
        bool ok = false;
        if (is_parameter_change_token(h.token)) {
            const short p = decode_parameter_number(h.flags);
            if (IsSimpleParam(p)) {
                ok = GetSimpleParam(p)->Generate(c, &h);
                // Bit 0 of the entry's flags must agree with the token: set for token 5, clear for
                // the other parameter tokens. The null and range checks come first because the
                // flags are read from the entry.
                if (!ok) result = kWriteHandlerFailed;
            } else if (!tables.pn_table || p >= kParameterTableSize || !tables.pn_table[p].handler ||
                       ((tables.pn_table[p].flags & 1) != 0) != (h.token == 5)) {
                result = kWriteUnknownToken;
            } else {
                ok = tables.pn_table[p].handler(kRequestWrite, c, &h, nullptr, false);
                if (!ok) result = kWriteHandlerFailed;
            }
        } else if (!tables.to_table || !tables.to_table[h.token].handler) {
            result = kWriteUnknownToken;
        } else {
            ok = tables.to_table[h.token].handler(kRequestWrite, c, &h, nullptr, false);
            if (!ok) result = kWriteHandlerFailed;
        }
        // These replace a handler's own result, so the cause is reported rather than the failure
        // it led to. A write error outranks a long line.
        if (writer.line_too_long) result = kWriteLineTooLong;
        if (writer.write_error) result = kWriteFileError;
        if (result != kWriteComplete) break;
    }
    // A partial text gets no closing newline. This write comes after the loop's checks, so
    // write_error is looked at once more.
    if (finalNewline && result == kWriteComplete) script_output("\n");
    if (writer.write_error && result == kWriteComplete) result = kWriteFileError;
    wk_done();
    // The file stays open for the caller; with ochan null, a later call of a writer does nothing.
    writer.ochan = nullptr;
    return result;
}

} // namespace

ScriptWriteResult session_to_text_file(short scriptNumber, short second, std::FILE* file, bool finalNewline) {
    unsigned char name[256] = {};
    session_channel* c = session_init(script_sessions().session_storage_type, scriptNumber, second, name);
    if (!c) return kWriteNoSession;
    int32_t size = 0;
    if (c->library) size = Zantiq::Orvella::Content::ScriptStore::GetScriptSize(scriptNumber);
    // Maps an offset to 0 to 65535: with size 1000, offset 500 gives 32767. Outside a library the
    // size stays 0, and so does the progress.
    const double scale = size > 0 ? 65535.0 / size : 0.0;
    ScriptWriteResult r = writeSession(c, scale, file, finalNewline);
    session_dispose(c);
    return r;
}

ScriptWriteResult session_to_text_file(const unsigned char* bytes, unsigned long length, std::FILE* file,
                                       bool finalNewline) {
    session_channel* c = session_init(1, bytes, length);
    if (!c) return kWriteNoSession;
    const double scale = length > 0 ? 65535.0 / double(length) : 0.0;
    ScriptWriteResult r = writeSession(c, scale, file, finalNewline);
    session_dispose(c);
    return r;
}

ScriptWriteResult export_script(short scriptNumber, const std::string& path) {
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* mem = open_memstream(&buf, &len);
    if (!mem) return kWriteFileError;
    ScriptWriteResult r = session_to_text_file(scriptNumber, 1, mem, false);
    // The buffer and its length are final only once the memory stream is closed, so the close must
    // come before they are used. The buffer is then ours to free.
    std::fclose(mem);
    if (r == kWriteComplete &&
        Zantiq::Orvella::Platform::Linux::ReplaceFileContents(path, buf, len) != 0)
        r = kWriteFileError;
    std::free(buf);
    if (r != kWriteComplete && r != kWriteCancelled) error_scripting(r == kWriteLineTooLong ? 27 : 26);
    return r;
}
