// Recorded sessions as script text and back, in memory: the tests of every
// area that reads or writes scripts compare through these.
#pragma once

#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/vocabulary.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace orvella_test {

// Session bytes to text; `result` receives why the writer stopped.
inline std::string session_to_text(const std::vector<unsigned char>& bytes, ScriptWriteResult* result = nullptr) {
    char* buf = nullptr;
    size_t len = 0;
    std::FILE* f = open_memstream(&buf, &len);
    const ScriptWriteResult r = session_to_text_file(bytes.data(), bytes.size(), f, false);
    std::fclose(f);
    std::string text(buf, len);
    std::free(buf);
    if (result) *result = r;
    return text;
}

// Text to session bytes in a fresh memory channel; `ok` receives the reader's result.
inline std::vector<unsigned char> session_from_text(const std::string& text, bool* ok = nullptr) {
    session_channel* c = token_start(1, 2);
    std::FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
    if (text.empty()) f = std::tmpfile();
    const bool result = text_stream_to_session(c, f, long(text.size()));
    std::fclose(f);
    token_end(c);
    auto bytes = std::vector<unsigned char>(reinterpret_cast<unsigned char*>(*c->buffer),
                                            reinterpret_cast<unsigned char*>(*c->buffer) + c->capacity);
    session_dispose(c);
    if (ok) *ok = result;
    return bytes;
}

// Session bytes as hexadecimal digits, two a byte.
inline std::string session_hex(const std::vector<unsigned char>& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char b : bytes) {
        out += kDigits[b >> 4];
        out += kDigits[b & 15];
    }
    return out;
}

// What the script list shows of each token of a session: a line per token,
// each control as "kind@offset+size bounds label;" (the offset from the
// session's start; the short, long and real bounds), and "refused" where the token's handler refused to list it.
inline std::string session_list_text(const std::vector<unsigned char>& bytes) {
    script_list_builder& list = script_list();
    const script_list_receiver saved = list.sl_elt_proc;
    std::string out;
    list.sl_elt_proc = [&out](const script_list_element& e, short, short) {
        char bounds[160];
        std::snprintf(bounds, sizeof bounds, " %d..%d %d..%d %g..%g", e.short_min, e.short_max, e.long_min,
                      e.long_max, e.real_min, e.real_max);
        out += std::to_string(e.element_kind) + "@" + std::to_string(e.value_offset) + "+" +
               std::to_string(e.value_size) + bounds + " " + static_cast<std::string>(e.label) + ";";
    };
    list.sl_index = 0;
    list.script_group_level = 0;
    for (bool& d : list.display_element) d = true;
    session_channel* c = session_init(1, bytes.data(), bytes.size());
    const script_vocabulary_tables& tables = script_vocabulary();
    token_header h{};
    for (int at = 0; session_address(c, at) && session_get_header(c, &h) == 0 && h.length >= 8; at += int(h.length)) {
        const bool parameter = h.token == 5 || h.token == 6 || h.token == 349;
        const script_handler handler = parameter ? tables.pn_table[decode_parameter_number(h.flags)].handler
                                                 : tables.to_table[h.token].handler;
        if (!handler || !handler(kRequestList, c, &h, nullptr, false)) out += "refused";
        out += "\n";
    }
    session_dispose(c);
    list.sl_elt_proc = saved;
    return out;
}

// A line read into a session: whether it was read, its token bytes in
// hexadecimal and what the script list shows of them.
struct LineForms {
    bool read = false;
    std::string hex, listed;

    bool operator==(const LineForms&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const LineForms& forms) {
    return out << (forms.read ? "read" : "refused") << "\n  bytes " << forms.hex << "\n  list " << forms.listed;
}
inline LineForms session_line_forms(const std::string& line) {
    LineForms forms;
    const std::vector<unsigned char> bytes = session_from_text(line, &forms.read);
    forms.hex = session_hex(bytes);
    forms.listed = session_list_text(bytes);
    return forms;
}

// Script text read into a session and written back.
inline std::string session_rewritten(const std::string& text) { return session_to_text(session_from_text(text)); }

// A token of `type` with its header's flags and `length`, then `body`.
inline std::vector<unsigned char> session_token(short type, uint16_t flags, uint32_t length,
                                                const std::vector<unsigned char>& body) {
    std::vector<unsigned char> bytes = {uint8_t(type >> 8),    uint8_t(type),         uint8_t(flags >> 8),
                                        uint8_t(flags),        uint8_t(length >> 24), uint8_t(length >> 16),
                                        uint8_t(length >> 8),  uint8_t(length)};
    bytes.insert(bytes.end(), body.begin(), body.end());
    return bytes;
}

// What becomes of session bytes: the text written, "/", why the writer
// stopped (its number), "/", what the script list shows.
inline std::string session_outcome(const std::vector<unsigned char>& bytes) {
    ScriptWriteResult result{};
    const std::string written = session_to_text(bytes, &result);
    return written + "/" + std::to_string(int(result)) + "/" + session_list_text(bytes);
}

// Hexadecimal digits, two a byte (as session_hex writes them), as session
// bytes.
inline std::vector<unsigned char> session_bytes_of_hex(const std::string& digits) {
    std::vector<unsigned char> bytes;
    for (std::size_t at = 0; at + 1 < digits.size(); at += 2)
        bytes.push_back(static_cast<unsigned char>(std::stoul(digits.substr(at, 2), nullptr, 16)));
    return bytes;
}

// A session's forms beside the line's: the text its tokens write back,
// ended by the writer's result ("#0" for a whole script), and what the
// script list shows of them.
struct WrittenForms {
    std::string written, listed;

    bool operator==(const WrittenForms&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const WrittenForms& forms) {
    return out << "\n  written " << forms.written << "\n  list " << forms.listed;
}
inline WrittenForms session_written_forms(const std::vector<unsigned char>& bytes) {
    ScriptWriteResult result{};
    WrittenForms forms;
    // The text first: the result is set by writing it, and the operands of
    // one expression may be taken in any order.
    const std::string text = session_to_text(bytes, &result);
    forms.written = text + "#" + std::to_string(int(result));
    forms.listed = session_list_text(bytes);
    return forms;
}

// Everything a line is read and written as: its forms, its token's written
// forms, and the last alert reading it left in `shown` (an alert
// presenter's list, emptied first).
struct LineRecord {
    LineForms forms;
    WrittenForms written;
    std::string alert;

    bool operator==(const LineRecord&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const LineRecord& r) {
    return out << r.forms << r.written << "\n  alert " << r.alert;
}
inline LineRecord session_line_record(const std::string& line, std::vector<std::string>& shown) {
    shown.clear();
    LineRecord r;
    r.forms = session_line_forms(line);
    r.alert = shown.empty() ? std::string() : shown.back();
    r.written = session_written_forms(session_bytes_of_hex(r.forms.hex));
    return r;
}

// A stored (often damaged) session's written forms and how many alerts
// writing and listing it showed.
struct TokenRecord {
    WrittenForms written;
    std::size_t alerts = 0;

    bool operator==(const TokenRecord&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const TokenRecord& r) {
    return out << r.written << "\n  alerts " << r.alerts;
}
inline TokenRecord session_token_record(const std::string& digits, std::vector<std::string>& shown) {
    shown.clear();
    TokenRecord r;
    r.written = session_written_forms(session_bytes_of_hex(digits));
    r.alerts = shown.size();
    return r;
}

// A table's cases: a line and what it is read and written as, a stored
// session in hexadecimal and what it is written and listed as.
struct LineRecordCase {
    std::string line;
    LineRecord record;
};
struct TokenRecordCase {
    std::string hex;
    TokenRecord record;
};

// A memory channel that the recorders broadcast into while it lives.
class RecordingChannel {
public:
    RecordingChannel() : mChannel(token_start(1, 2)) {
        if (mChannel) mChannel->flags |= kChannelReceives;
    }
    ~RecordingChannel() {
        if (!mChannel) return;
        token_end(mChannel);
        session_dispose(mChannel);
    }
    RecordingChannel(const RecordingChannel&) = delete;
    RecordingChannel& operator=(const RecordingChannel&) = delete;
    // What was recorded, as bytes; the channel is closed.
    std::vector<unsigned char> bytes() {
        if (!mChannel) return {};
        token_end(mChannel);
        auto* start = reinterpret_cast<unsigned char*>(*mChannel->buffer);
        std::vector<unsigned char> out(start, start + mChannel->capacity);
        session_dispose(mChannel);
        mChannel = nullptr;
        return out;
    }
    std::string text() { return session_to_text(bytes()); }

private:
    session_channel* mChannel;
};

// Session bytes with the 16-bit value `at` bytes into the first token of
// `type` (from its header's start) set to `value`, as a stored token may
// hold it; unchanged without such a token.
inline std::vector<unsigned char> session_with_short(std::vector<unsigned char> bytes, short type, uint32_t at,
                                                     int16_t value) {
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    for (int32_t start = get_session_offset(channel); session_get_header(channel, &header) == 0 && header.token != 0;
         start = get_session_offset(channel)) {
        if (header.token == type && at + 2 <= header.length) {
            bytes[size_t(start) + at] = uint8_t(uint16_t(value) >> 8);
            bytes[size_t(start) + at + 1] = uint8_t(value);
            break;
        }
        if (!skip_token(channel, &header)) break;
    }
    session_dispose(channel);
    return bytes;
}

} // namespace orvella_test
