// The shared form of the item body tokens.
#include "script/item_body_tokens.h"

#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"
#include "script/paper_tokens.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "utility/tile_memory.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>

namespace ScriptContent {

namespace {

// The bytes a body line may carry, the piece they move in, and the bytes
// of one text line.
constexpr int kMostBodyBytes = 1000000;
constexpr uint32_t kBodyPiece = 32000;
constexpr std::size_t kHexPerLine = 64;

// A body token: the names' size, the names and the bytes (into `bytes` when
// given, else read past in pieces), every size checked against the token's
// length before anything is allocated; `namesAt` the stream offset of the
// names.
bool ReadBody(const ItemBodyKind& kind, session_channel* channel, const token_header* header,
              std::string& library, std::string& item, std::string* bytes, int* namesAt) {
    if (!header || header->length < 10) return false;
    int16_t namesSize = 0;
    if (session_get_bytes(channel, reinterpret_cast<char*>(&namesSize), 2, 1) != 0) return false;
    if (namesAt) *namesAt = get_session_offset(channel);
    if (session_get_pstring2(channel, library) != 0 || session_get_pstring2(channel, item) != 0)
        return false;
    if (namesSize < 0 || std::size_t(namesSize) != PaddedSize(library) + PaddedSize(item) ||
        header->length < uint32_t(namesSize) + 10)
        return false;
    const uint32_t n = header->length - uint32_t(namesSize) - 10;
    if (n > uint32_t(kMostBodyBytes)) return false;
    (void)Zantiq::Orvella::Utility::TileMemoryPrep(n);
    std::string scratch;
    std::string* into = bytes ? bytes : &scratch;
    try {
        into->assign(bytes ? n : std::min(n, kBodyPiece), '\0');
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (uint32_t done = 0; done < n; done += kBodyPiece) {
        const short piece = short(std::min<uint32_t>(kBodyPiece, n - done));
        char* to = bytes ? into->data() + done : into->data();
        if (session_get_bytes(channel, to, piece, kind.byteKind) != 0) return false;
    }
    return true;
}

void WriteBodyText(const ItemBodyKind& kind, const std::string& library, const std::string& item,
                   const std::string& bytes) {
    script_output((std::string(kind.keyword) + " \"" + library + "\" \"" + item + "\" size " +
                   std::to_string(bytes.size()) + "\n")
                      .c_str());
    static const char kDigits[] = "0123456789ABCDEF";
    for (std::size_t at = 0; at < bytes.size(); at += kHexPerLine) {
        std::string line = "  hex_data  ";
        for (std::size_t i = at; i < std::min(bytes.size(), at + kHexPerLine); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            line.push_back(kDigits[byte >> 4]);
            line.push_back(kDigits[byte & 15]);
        }
        line.push_back('\n');
        script_output(line.c_str());
    }
}

// A token that could not be read: false, with an alert unless the kind is
// quiet about it.
bool Damaged(const ItemBodyKind& kind) {
    if (!kind.quietWhenDamaged) (void)stop_alert(kOutOfMemoryAlert);
    return false;
}

} // namespace

void PutItemBody(const ItemBodyKind& kind, session_channel* channel, const std::wstring& library,
                 const std::wstring& item, const std::string& bytes) {
    std::string names;
    for (const std::string& name : {w_to_utf8(library), w_to_utf8(item)}) {
        const std::size_t n = std::min<std::size_t>(name.size(), 255);
        names.push_back(char(n));
        names.append(name, 0, n);
        if (names.size() % 2) names.push_back('\0');
    }
    const int16_t namesSize = int16_t(names.size());
    const token_header header{uint16_t(kind.token), 0, uint32_t(10 + names.size() + bytes.size())};
    token_put_inner(channel, reinterpret_cast<const char*>(&header), 8, 6);
    token_put_inner(channel, reinterpret_cast<const char*>(&namesSize), 2, 1);
    token_put_inner(channel, names.data(), short(names.size()), 0);
    std::string piece;
    for (std::size_t at = 0; at < bytes.size(); at += kBodyPiece) {
        piece.assign(bytes, at, std::min<std::size_t>(kBodyPiece, bytes.size() - at));
        token_put_inner(channel, piece.data(), short(piece.size()), kind.byteKind);
    }
}

bool ItemBodyProc(const ItemBodyKind& kind, short request, session_channel* channel,
                  token_header* header, char** text) {
    switch (request) {
    case kRequestParse: {
        std::string library, item;
        int size = 0;
        if (!input_qstring(text, library) || !input_qstring(text, item)) return false;
        if (library.size() > 255 || item.size() > 255) return script_parse_fail(kErrOutOfRange);
        // The size says how many bytes follow: checked, not clamped. A
        // token's length is even, so an odd count cannot be kept.
        if (!kw_long(text, "size", &size, INT32_MIN, INT32_MAX)) return false;
        if (size < 0 || size > kMostBodyBytes || size % 2) return script_parse_fail(kErrOutOfRange);
        if (!assure_eol(text)) return false;
        std::string bytes;
        try {
            bytes.reserve(std::size_t(size));
        } catch (const std::bad_alloc&) {
            (void)stop_alert(kOutOfMemoryAlert);
            return false;
        }
        if (!parse_hex_lines(bytes, std::size_t(size))) return false;
        if (kind.accepts && !kind.accepts(bytes)) return script_parse_fail(kErrOutOfRange);
        if (channel)
            PutItemBody(kind, channel, kind.recordedLibraryName(utf8_to_w(library)),
                        utf8_to_w(item), bytes);
        return true;
    }
    case kRequestWrite: {
        std::string library, item, bytes;
        if (!ReadBody(kind, channel, header, library, item, &bytes, nullptr)) return Damaged(kind);
        WriteBodyText(kind, library, item, bytes);
        return true;
    }
    case kRequestReplay: {
        std::string library, item, bytes;
        if (!ReadBody(kind, channel, header, library, item, kind.accepts ? &bytes : nullptr, nullptr))
            return Damaged(kind);
        if (kind.accepts) return kind.accepts(bytes);
        // The bytes are read past; the item is only looked up.
        kind.replay(utf8_to_w(library), utf8_to_w(item));
        return true;
    }
    case kRequestList: {
        std::string library, item;
        int at = 0;
        if (!ReadBody(kind, channel, header, library, item, nullptr, &at)) return Damaged(kind);
        const short first = short(PaddedSize(library));
        add_sl_pascal_string(kind.libraryLabel, at, first);
        add_sl_pascal_string(kind.itemLabel, at + first, short(PaddedSize(item)));
        return true;
    }
    default:
        return true;
    }
}

} // namespace ScriptContent
