// Script text reader: the keyword hash table, the line reader, continuation
// lines and the file loop with its failure report.
#include "script/script_in.h"
#include "script/script_state.h"

#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"
#include "resources/progress.h"
#include "resources/string_lists.h"
#include "content/types/script_item.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/simple_params.h"
#include "script/text_args.h"
#include "script/vocabulary.h"

#include <cstring>
#include <memory>
#include <vector>

// Turns script text into tokens in a recording channel. import_script opens the channel,
// text_file_to_session the file, and text_stream_to_session reads it line by line, passing the
// text after the first word to the handler found for that word. Handlers of longer commands fetch
// further lines through continuation_line and parse_hex_lines. They all share this one reader
// state, so the stream must be set before a continuation is read and the keyword table built
// before a lookup. Parsers leave their failure in err_code, and the loop reports it with the line
// number.
script_text_reader& script_reader() { return script_state().reader; }

namespace {

constexpr int kBuckets = 47;
// Counts stored characters, line end included but not the closing zero, so a line buffer needs 257
// bytes.
constexpr short kLineLimit = 256;

// Rotates the 16-bit hash left by 3 and adds the next character: "ab" gives 97, then 97 * 8 + 98 =
// 874, which falls in bucket 874 % 47 = 28. Characters are added as signed so the result does not
// depend on the platform's char. The mask keeps it non-negative as a short.
uint16_t hashOf(const char* word) {
    uint16_t h = 0;
    for (const char* p = word; *p; ++p) {
        h = uint16_t((h << 3) | (h >> 13));
        h = uint16_t(h + int(static_cast<signed char>(*p)));
    }
    return uint16_t(h & 0x7FFF);
}

TKvoStringUTF8 utf8(const std::string& s) {
    TKvoStringUTF8 t;
    t.FromUTF8(s.c_str());
    return t;
}

// Shows the alert for a failure code and keeps its text in `failure`. A code of 0 shows nothing
// and leaves `failure` empty, which is how a cancelled reading ends.
void reportFailure(short code) {
    script_reader().failure.clear();
    if (code > 0) {
        std::wstring message;
        GetIndexString(message, 10, code);
        // A value's failure names its line's keyword and its field.
        const std::string& field = script_reader().failing_field;
        if (!field.empty()) message += L": " + utf8_to_w(field);
        script_reader().failure = w_to_utf8(message);
        TKvoStringUTF8 m(message);
        _ParamText(m, utf8(std::to_string(script_reader().lnumber)), utf8(CParamText::kPlaceholder),
                   utf8(CParamText::kPlaceholder));
        stop_alert(111, 129, TKvoStringUTF8(), 0);
    }
}

// The common end of a reading that did not succeed. Progress is closed before the alert appears.
// The stream is forgotten but not closed; that is left to whoever opened it.
void endReading(short code) {
    wk_done();
    reportFailure(code);
    term_scriptin_stream();
}

} // namespace

short scriptin_hash_function(const char* word) { return short(hashOf(word)); }

bool init_scriptin_hash_table() {
    script_text_reader& reader = script_reader();
    const script_vocabulary_tables& tables = script_vocabulary();
    // The table is reused only while the vocabulary is the same array with the same count; added
    // keywords or a new array cause a rebuild.
    if (reader.buckets && tables.kw_table && reader.buckets_of == tables.kw_table &&
        reader.buckets_count == tables.n_kw_table)
        return true;
    term_scriptin_hash_table();
    auto& buckets = reader.buckets;
    buckets.reset(new (std::nothrow) std::vector<scriptin_keyword>[kBuckets]);
    if (!buckets || !tables.kw_table) {
        buckets.reset();
        return false;
    }
    for (short i = 0; i < tables.n_kw_table; ++i) {
        const char* text = tables.kw_table[i].getKeyword();
        // An empty keyword ends the vocabulary even before the count is reached, and entries that
        // begin with "(" are left out of the table.
        if (!*text) break;
        if (*text == '(') continue;
        short entry = i;
        std::string keyword = text;
        // An entry written "[12]name" is another word for entry 12: "name" is stored with entry 12
        // in place of its own index. One with no number, no closing bracket or an index outside
        // the vocabulary is skipped.
        if (*text == '[') {
            int n = -1;
            const char* close = std::strchr(text, ']');
            if (std::sscanf(text + 1, "%d", &n) != 1 || !close || n < 0 || n >= tables.n_kw_table) continue;
            entry = short(n);
            keyword = close + 1;
        }
        const uint16_t h = hashOf(keyword.c_str());
        // The whole hash is kept, not just the bucket, so a lookup compares text only where hashes
        // agree. Entries keep vocabulary order, so the earlier of two equal keywords is the one
        // found.
        buckets[h % kBuckets].push_back({h, entry, keyword});
    }
    reader.buckets_of = tables.kw_table;
    reader.buckets_count = tables.n_kw_table;
    return true;
}

// The remembered vocabulary is cleared with the buckets, so the next init builds the table afresh.
void term_scriptin_hash_table() {
    script_text_reader& reader = script_reader();
    reader.buckets.reset();
    reader.buckets_of = nullptr;
    reader.buckets_count = 0;
}

// `token` is written only when the word is found. Without a table every word is unknown.
bool lookup_opcode(const char* word, short* token) {
    const auto& buckets = script_reader().buckets;
    if (!buckets) return false;
    const uint16_t h = hashOf(word);
    for (const auto& e : buckets[h % kBuckets])
        if (e.hash == h && e.keyword == word) {
            *token = e.entry;
            return true;
        }
    return false;
}

void init_scriptin_stream(std::FILE* stream) { script_reader().parm = stream; }
void term_scriptin_stream() { script_reader().parm = nullptr; }

// The result tells whether more text follows, not whether a line was read: the last line arrives
// together with false, so callers must handle the buffer first. `buffer` needs `limit` + 1 bytes.
bool getline_scriptin(std::FILE* stream, char* buffer, short limit) {
    script_text_reader& reader = script_reader();
    // Taken over before piece_cut is set again: this piece continues a line exactly when the
    // previous one was cut.
    reader.piece_continues = reader.piece_cut;
    int n = 0;
    while (n < limit) {
        const int c = std::fgetc(stream);
        if (c == EOF) break;
        if (c == '\r' || c == '\n') {
            // The line end is stored as a carriage return, whichever kind the text uses.
            buffer[n++] = '\r';
            const int next = std::fgetc(stream);
            if (next != '\n' && next != EOF) std::ungetc(next, stream);
            break;
        }
        buffer[n++] = char(c);
    }
    buffer[n] = 0;
    // A piece cut at the limit ends without a line end; the next call reads on.
    reader.piece_cut = n == limit && buffer[n - 1] != '\r';
    if (std::feof(stream) || std::ferror(stream)) return false;
    // Looks one character ahead so that a file ending in a line break does not yield an extra
    // empty line.
    const int peek = std::fgetc(stream);
    if (peek == EOF) return false;
    std::ungetc(peek, stream);
    return true;
}

namespace {

// The failure code to report for the piece just handled: a line longer than
// a script line is reported as such, whatever its pieces' parsers said.
short pieceFailure(const script_text_reader& reader, short code) {
    return reader.piece_cut || reader.piece_continues ? short(kErrLineTooLong) : code;
}

} // namespace

bool continuation_line(char** cursor, char* buffer, const char* keyword) {
    script_text_reader& reader = script_reader();
    if (!reader.parm) return script_parse_fail(kErrNoReader);
    // Counted here as well as in the main loop, so a failure in a continuation names that line and
    // not the command's first one.
    ++reader.lnumber;
    if (std::feof(reader.parm) || std::ferror(reader.parm)) return script_parse_fail(kErrNoContinuation);
    const bool more = getline_scriptin(reader.parm, buffer, kLineLimit);
    // The file's last line may be the continuation: the writer ends every
    // command, two-line ones too, with a line break.
    if (!more && buffer[0] == 0) return script_parse_fail(kErrNoContinuation);
    *cursor = buffer;
    skwhit(cursor);
    char id[63];
    if (**cursor == '\r' || **cursor == 0 || !getid(cursor, id, false)) return script_parse_fail(kErrNoCommand);
    skwhit(cursor);
    // `id` holds 62 characters and a closing zero, so the comparison goes no further than that.
    if (std::strncmp(id, keyword, 62) == 0) return true;
    TKvoStringUTF8 unset = utf8(CParamText::kPlaceholder);
    // The expected keyword and the word found go in the third and fourth places. reportFailure
    // later passes its message and line number in the first two, with placeholders in these.
    _ParamText(unset, unset, utf8(keyword), utf8(id));
    return script_parse_fail(kErrWrongContinuation);
}

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

} // namespace

// Appends to `data`, and bytes already in it count towards `size`. When enough are there, no line
// is read.
bool parse_hex_lines(std::string& data, std::size_t size) {
    char buffer[260]; // a line of the reader, its end included
    while (data.size() < size) {
        char* cursor = nullptr;
        if (!continuation_line(&cursor, buffer, "hex_data")) return false;
        // Stops as soon as `size` is reached; whatever is left of that line is dropped with the
        // buffer.
        while (data.size() < size && *cursor && *cursor != '\r' && *cursor != '\n') {
            if (*cursor == ' ' || *cursor == '\t') {
                ++cursor;
                continue;
            }
            const int high = HexDigitValue(cursor[0]);
            // The second digit is read only after a valid first one. A lone digit meets a blank or
            // the line end here and fails, so a pair cannot be split: "4F" gives 4 * 16 + 15 = 79,
            // "4 F" is an error.
            const int low = high < 0 ? -1 : HexDigitValue(cursor[1]);
            if (low < 0) return script_parse_fail(kErrBadHexPair);
            data.push_back(char(high * 16 + low));
            cursor += 2;
        }
    }
    return true;
}

bool text_stream_to_session(session_channel* channel, std::FILE* stream, long size) {
    if (!stream) return false;
    if (!init_scriptin_hash_table()) return false;
    init_scriptin_stream(stream);
    // Maps file positions to 0..65535 for the progress display: at byte 500 of 1000 it shows
    // 32767. An unknown size gives a scale of 0, so progress stays at the start.
    const double scale = size > 0 ? 65535.0 / double(size) : 0.0;
    std::wstring title;
    GetIndexString(title, 1, 242);
    wk_start(title);
    script_text_reader& reader = script_reader();
    // The reader outlives a single script, so what the last one left is cleared here; an old abort
    // or cut flag would otherwise fail the first line.
    reader.lnumber = 0;
    reader.failure.clear();
    reader.script_version = 0;
    reader.held.clear();
    reader.held_untold = 0;
    err_abort = false;
    err_code = 0;
    reader.piece_cut = reader.piece_continues = false;
    char line[kLineLimit + 1];
    while (true) {
        // An abort raised while the line before was handled ends the reading without an alert.
        if (err_abort) {
            err_code = 0;
            endReading(0);
            return false;
        }
        ++reader.lnumber;
        // Cleared for each line, so a failure cannot name a field from an earlier one.
        reader.failing_field.clear();
        const bool more = getline_scriptin(stream, line, kLineLimit);
        if (line[0] != 0) {
            const long pos = std::ftell(stream);
            const double at = pos > 0 ? double(pos) * scale : 0.0;
            // A true answer means the user cancelled, which ends the reading without an alert.
            if (wk_fraction(unsigned(at > 65535 ? 65535 : at), true)) {
                endReading(0);
                return false;
            }
            char* cur = line;
            skwhit(&cur);
            // Blank lines are counted but otherwise skipped.
            if (*cur != '\r' && *cur != 0) {
                char id[63];
                if (!getid(&cur, id, false)) {
                    endReading(pieceFailure(reader, kErrNoCommand));
                    return false;
                }
                short entry = 0;
                if (lookup_opcode(id, &entry)) {
                    const kw_table_entry& e = script_vocabulary().kw_table[entry];
                    // The low bit of `alternate` tells a handler which form of its command it is
                    // parsing, so entries can share a handler. An entry without a handler counts
                    // as failed.
                    if (!e.handler || !e.handler(kRequestParse, channel, nullptr, &cur, (e.alternate & 1) != 0)) {
                        // The parser's own code is reported (a piece of an
                        // overlong line as such); a handler that failed
                        // without one ends quietly.
                        const short code = err_code;
                        err_code = 0;
                        endReading(pieceFailure(reader, code));
                        return false;
                    }
                } else if (SimpleParam* sp = GetSimpleParamByKeyword(id)) {
                    // Parse's own result is not looked at; a simple parameter signals failure
                    // through err_abort, unlike the handlers above, which return false.
                    sp->Parse(channel, &cur);
                    if (err_abort) {
                        const short code = err_code;
                        err_code = 0;
                        endReading(pieceFailure(reader, code));
                        return false;
                    }
                } else {
                    endReading(pieceFailure(reader, kErrUnknownCommand));
                    return false;
                }
            }
        }
        // Tested after each line because tokens are added as lines are handled. Progress is closed
        // quietly first, then error_scripting gives the message.
        if (channel && (channel->flags & kChannelOutOfMemory)) {
            endReading(0);
            error_scripting(28);
            return false;
        }
        if (!more) {
            term_scriptin_stream();
            wk_done();
            return true;
        }
    }
}

// Owns the file for the whole reading and closes it whatever the outcome. Binary mode leaves line
// ends untouched and keeps positions comparable with the size. If the size cannot be found, the
// text is still read, without progress.
bool text_file_to_session(session_channel* channel, const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    long size = 0;
    if (std::fseek(f, 0, SEEK_END) == 0) size = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);
    const bool ok = text_stream_to_session(channel, f, size);
    std::fclose(f);
    return ok;
}

bool import_script(const std::string& path, const unsigned char* name) {
    // The new recording exists before any text is read, so a file that does not open also goes
    // through the deletion below.
    session_channel* c = token_start(0, 1);
    if (!c) return false;
    const bool ok = text_file_to_session(c, path);
    token_end(c);
    // The script is named only after a full reading, and only when the channel has a library and a
    // name was given.
    if (ok && c->library && name) Zantiq::Orvella::Content::ScriptStore::SetScriptName(c->script_number, name);
    // Removes the partly filled recording. It needs the channel, so session_dispose has to come
    // last.
    if (!ok) delete_last_recording(c);
    session_dispose(c);
    return ok;
}
