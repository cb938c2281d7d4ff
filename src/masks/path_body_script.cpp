// The "path_body" script line: parsed from text, written back as text,
// listed and played back, its body checked by the path-selection reader.
#include "masks/path_body_script.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "masks/frisket_ops.h"
#include "masks/frisket_pack.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/vocabulary.h"

namespace masks {

namespace {

constexpr short kTokenPathBody = 236;
constexpr int kLargestPathBody = 1000000;
constexpr size_t kPathBodyPiece = 32000;
constexpr size_t kPathBytesPerLine = 64;
constexpr short kLibraryLabel = 225;
constexpr short kItemLabel = 375;

size_t padded_size(size_t n) {
    return n % 2 ? n + 1 : n + 2;
}

void append_padded(std::string& out, const std::string& text) {
    out.push_back(char(text.size()));
    out.append(text);
    if (out.size() % 2) out.push_back('\0');
}

struct PathBody {
    std::string library;
    std::string item;
    std::string bytes;
    size_t strings_size() const { return padded_size(library.size()) + padded_size(item.size()); }
};

// Whether the bytes are path selections the reader accepts; nothing is kept.
bool readable_paths(const std::string& bytes) {
    queue q;
    initqueue(&q);
    const bool ok = bytes.size() % 4 == 0 &&
                    unpack_frisket_queue(&q, reinterpret_cast<const uint8_t*>(bytes.data()),
                                         bytes.size(), false, nullptr);
    free_frisket_queue(&q);
    return ok;
}

void put_body(session_channel* channel, const PathBody& body) {
    std::string strings;
    append_padded(strings, body.library);
    append_padded(strings, body.item);
    std::string data = body.bytes;
    // Tokens keep even lengths: the body is whole words (readable_paths).
    const int16_t length = int16_t(strings.size());
    token_header header{uint16_t(kTokenPathBody), 0, uint32_t(strings.size() + data.size() + 10)};
    token_put_inner(channel, reinterpret_cast<const char*>(&header), 8, 6);
    token_put_inner(channel, reinterpret_cast<const char*>(&length), 2, 1);
    token_put_inner(channel, strings.data(), short(strings.size()), 0);
    for (size_t at = 0; at < data.size(); at += kPathBodyPiece)
        token_put_inner(channel, data.data() + at,
                        short(std::min(kPathBodyPiece, data.size() - at)), 0);
}

// Reads a token: the strings, then the body whose length the header gives,
// checked against the header before anything is allocated.
bool read_body(session_channel* channel, token_header* header, PathBody& body, bool with_bytes,
               int* at) {
    if (header == nullptr || header->length < 10) return false;
    int16_t length = 0;
    if (session_get_bytes(channel, reinterpret_cast<char*>(&length), 2, 1) != 0) return false;
    if (at != nullptr) *at = get_session_offset(channel);
    if (session_get_pstring2(channel, body.library) != 0 ||
        session_get_pstring2(channel, body.item) != 0)
        return false;
    if (length < 0 || size_t(length) != body.strings_size() ||
        header->length < uint32_t(length) + 10)
        return false;
    const uint32_t n = header->length - uint32_t(length) - 10;
    if (n > uint32_t(kLargestPathBody)) return false;
    if (!with_bytes) return true;
    body.bytes.assign(n, '\0');
    for (uint32_t done = 0; done < n; done += uint32_t(kPathBodyPiece)) {
        const short piece = short(std::min<uint32_t>(uint32_t(kPathBodyPiece), n - done));
        if (session_get_bytes(channel, body.bytes.data() + done, piece, 0) != 0) return false;
    }
    return true;
}

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

void write_body(const PathBody& body) {
    script_output(("path_body " + quoted(body.library) + " " + quoted(body.item) + " size " +
                   std::to_string(body.bytes.size()) + "\n")
                      .c_str());
    static const char kDigits[] = "0123456789ABCDEF";
    for (size_t at = 0; at < body.bytes.size(); at += kPathBytesPerLine) {
        std::string line = "  hex_data  ";
        for (size_t i = at; i < std::min(body.bytes.size(), at + kPathBytesPerLine); ++i) {
            const auto byte = static_cast<unsigned char>(body.bytes[i]);
            line.push_back(kDigits[byte >> 4]);
            line.push_back(kDigits[byte & 15]);
        }
        line.push_back('\n');
        script_output(line.c_str());
    }
}

} // namespace

bool proc_frisket_body(short request, session_channel* channel, token_header* header, char** text,
                       bool) {
    switch (request) {
    case kRequestParse: {
        PathBody body;
        int size = 0;
        if (!input_qstring(text, body.library) || !input_qstring(text, body.item)) return false;
        if (body.library.size() > 255 || body.item.size() > 255)
            return script_parse_fail(kErrOutOfRange);
        if (!kw_int(text, "size", &size, INT32_MIN, INT32_MAX)) return false;
        if (size < 0 || size > kLargestPathBody) return script_parse_fail(kErrOutOfRange);
        if (!assure_eol(text)) return false;
        try {
            body.bytes.reserve(size_t(size));
        } catch (const std::bad_alloc&) {
            stop_alert(kOutOfMemoryAlert);
            return false;
        }
        if (!parse_hex_lines(body.bytes, size_t(size))) return false;
        // The body must be path selections the reader accepts.
        if (!readable_paths(body.bytes)) return script_parse_fail(kErrOutOfRange);
        put_body(channel, body);
        return true;
    }
    case kRequestWrite: {
        PathBody body;
        if (!read_body(channel, header, body, true, nullptr)) return false;
        write_body(body);
        return true;
    }
    case kRequestReplay: {
        // The whole token is read and its body checked; nothing changes.
        PathBody body;
        return read_body(channel, header, body, true, nullptr) && readable_paths(body.bytes);
    }
    case kRequestList: {
        PathBody body;
        int at = 0;
        if (!read_body(channel, header, body, false, &at)) return false;
        const short first = short(padded_size(body.library.size()));
        add_sl_pascal_string(kLibraryLabel, at, first);
        add_sl_pascal_string(kItemLabel, at + first, short(padded_size(body.item.size())));
        return true;
    }
    default:
        return true;
    }
}

void attach_path_body_script(bool attach) {
    attach_script_handler("proc_frisket_body", attach ? proc_frisket_body : nullptr);
}

} // namespace masks
