// The selection path script lines: a token is its header, the text's length
// n as a 32-bit value and the n bytes of the text; its text form is a first
// line with the size and "string_data" lines of at most 64 characters.
#include "shapes/selection_path_scripts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <new>
#include <optional>
#include <string>

#include "layerops/layer_tokens.h"
#include "picture/canvas.h"
#include "picture/layers_neighbour.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/text_args.h"
#include "script/vocabulary.h"
#include "shapes/selection_path.h"
#include "utility/tile_memory.h"

namespace shapes {

namespace path_scripts {

constexpr short kFullPathToken = 217;
constexpr short kItemPathToken = 218;
constexpr int kLargestPath = 100000000;
constexpr size_t kPathPiece = 32000;
constexpr size_t kPathCharsPerLine = 64;
constexpr short kErrControlCharacter = 22;
constexpr short kSizeLabel = 349;
constexpr short kBlockLabel = 350;
constexpr short kBlockBytes = 20;

// Puts the token to the channel, or to the current recording for null.
void put_path_token(session_channel* channel, short token, uint16_t flags, const std::string& text) {
    const token_header header{uint16_t(token), flags, uint32_t(text.size() + 12)};
    token_put_to(channel, &header, 8, 6);
    const int32_t n = int32_t(text.size());
    token_put_to(channel, &n, 4, 2);
    for (size_t at = 0; at < text.size(); at += kPathPiece)
        token_put_to(channel, text.data() + at, short(std::min(kPathPiece, text.size() - at)), 0);
}

// Reads n, checked against the header; false for a damaged token.
bool read_path_size(session_channel* channel, token_header* header, int32_t* n) {
    if (header == nullptr || header->length < 12) return false;
    if (session_get_bytes(channel, reinterpret_cast<char*>(n), 4, 2) != 0) return false;
    return *n >= 0 && *n <= kLargestPath && uint32_t(*n) == header->length - 12;
}

// Reads n and the text; the text grows with what is read, so a damaged
// length costs no more than the bytes actually there. Alert 11 when the
// room cannot be had.
bool read_path_token(session_channel* channel, token_header* header, std::string& text) {
    int32_t n = 0;
    if (!read_path_size(channel, header, &n)) return false;
    if (!Zantiq::Orvella::Utility::TileMemoryPrep((unsigned long long)n)) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    text.clear();
    try {
        char piece[kPathPiece];
        for (int32_t done = 0; done < n;) {
            const short count = short(std::min<int32_t>(int32_t(kPathPiece), n - done));
            if (session_get_bytes(channel, piece, count, 0) != 0) return false;
            text.append(piece, size_t(count));
            done += count;
        }
    } catch (const std::bad_alloc&) {
        text.clear();
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    return true;
}

// The text's "string_data" lines: n characters, blanks between them skipped,
// a control character (any byte below 32 as a signed value) refused.
bool parse_path_lines(int32_t n, std::string& path) {
    path.clear();
    char buffer[260]; // a line of the script reader, its end included
    char* cursor = nullptr;
    while (int32_t(path.size()) < n) {
        if (!continuation_line(&cursor, buffer, "string_data")) return false;
        for (;;) {
            if (static_cast<signed char>(*cursor) < 32) return script_parse_fail(kErrControlCharacter);
            path.push_back(*cursor++);
            if (int32_t(path.size()) == n) break;
            skwhit(&cursor);
            if (*cursor == '\r' || *cursor == '\n' || *cursor == 0) break;
        }
    }
    // The last data line must end after its n-th character.
    return n == 0 || assure_eol(&cursor);
}

// A text the text form can carry: the data lines hold no control characters.
bool writable_path(const std::string& path) {
    return std::none_of(path.begin(), path.end(), [](char ch) { return static_cast<signed char>(ch) < 32; });
}

void write_path_lines(const std::string& path) {
    for (size_t at = 0; at < path.size(); at += kPathCharsPerLine)
        script_output(("  string_data  " + path.substr(at, kPathCharsPerLine) + "\n").c_str());
}

// Lists the text in blocks of at most 20 bytes from the current offset,
// reading each block past.
bool list_path_blocks(session_channel* channel, int32_t n) {
    char block[kBlockBytes];
    for (int32_t done = 0; done < n;) {
        const short count = short(std::min<int32_t>(kBlockBytes, n - done));
        add_sl_string_block(kBlockLabel, get_session_offset(channel), count);
        if (session_get_bytes(channel, block, count, 0) != 0) return false;
        done += count;
    }
    return true;
}

bool parse_path_command(char** text, session_channel* channel, short token, uint16_t flags) {
    int n = 0;
    if (text == nullptr || !kw_long(text, "size", &n, 0, kLargestPath) || !assure_eol(text)) return false;
    std::string path;
    try {
        if (!parse_path_lines(n, path)) return false;
    } catch (const std::bad_alloc&) {
        stop_alert(kOutOfMemoryAlert);
        return false;
    }
    put_path_token(channel, token, flags, path);
    return true;
}

void make_no_layer_current() {
    if (canvas* c = canvas::GetCanvasMainBuffer())
        Neighbour<ILayersModel>::get().set_floating_picture(c, nullptr, false, true);
}

} // namespace path_scripts

using namespace path_scripts;

bool read_path_data_lines(int32_t n, std::string& path) { return parse_path_lines(n, path); }
void write_path_data_lines(const std::string& path) { write_path_lines(path); }
bool path_text_writable(const std::string& path) { return writable_path(path); }

// A text that cannot be built for want of memory is not recorded.
void rec_full_selection_path() {
    canvas* c = canvas::GetCanvasMainBuffer();
    if (c == nullptr) return;
    try {
        put_path_token(nullptr, kFullPathToken, 0, create_full_selection_path(c));
    } catch (const std::bad_alloc&) {
    }
}

namespace {

void record_item_selection_path(canvas* c, bool all_cpts, session_channel* channel = nullptr) {
    try {
        const std::optional<std::string> path = create_item_selection_path(c);
        if (path) put_path_token(channel, kItemPathToken, all_cpts ? 1 : 0, *path);
    } catch (const std::bad_alloc&) {
    }
}

// The layer operations record the user's layer selections as item paths.
class ItemPathRecorder : public Zantiq::Orvella::LayerOperations::ILayerSelectionRecorder {
public:
    void record_layer_selection(canvas* c, bool all_points) override { record_item_selection_path(c, all_points); }
};

} // namespace

void rec_item_selection_path(bool all_cpts) { record_item_selection_path(canvas::GetCanvasMainBuffer(), all_cpts); }

void rec_item_selection_path_direct(session_channel* channel, bool all_cpts) {
    record_item_selection_path(canvas::GetCanvasMainBuffer(), all_cpts, channel);
}

bool proc_full_selection_path(short request, session_channel* channel, token_header* header, char** text, bool) {
    switch (request) {
    case kRequestParse:
        return parse_path_command(text, channel, kFullPathToken, 0);
    case kRequestWrite: {
        std::string path;
        if (!read_path_token(channel, header, path) || !writable_path(path)) return false;
        script_output(("full_selection_path size " + std::to_string(path.size()) + "\n").c_str());
        write_path_lines(path);
        return true;
    }
    case kRequestReplay: {
        std::string path;
        if (!read_path_token(channel, header, path)) return false;
        put_path_token(nullptr, kFullPathToken, 0, path);
        return interpret_full_selection_path(canvas::GetCanvasMainBuffer(), path);
    }
    case kRequestList: {
        const int offset = get_session_offset(channel);
        int32_t n = 0;
        if (!read_path_size(channel, header, &n)) return false;
        // Only short texts are listed.
        if (n > 19) return true;
        add_sl_long(kSizeLabel, offset, 1, kLargestPath);
        return list_path_blocks(channel, n);
    }
    default:
        return true;
    }
}

bool proc_item_selection_path(short request, session_channel* channel, token_header* header, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        const bool all_cpts = text != nullptr && kw_optional(text, "all_cpts");
        return parse_path_command(text, channel, kItemPathToken, all_cpts ? 1 : 0);
    }
    case kRequestWrite: {
        std::string path;
        if (!read_path_token(channel, header, path) || !writable_path(path)) return false;
        const bool all_cpts = (header->flags & 1) != 0;
        script_output((std::string("item_selection_path ") + (all_cpts ? "all_cpts " : "") + "size " +
                       std::to_string(path.size()) + "\n")
                          .c_str());
        write_path_lines(path);
        return true;
    }
    case kRequestReplay: {
        std::string path;
        if (!read_path_token(channel, header, path)) return false;
        const bool all_cpts = (header->flags & 1) != 0;
        make_no_layer_current();
        put_path_token(nullptr, kItemPathToken, all_cpts ? 1 : 0, path);
        make_no_layer_current();
        return interpret_item_selection_path(canvas::GetCanvasMainBuffer(), path, all_cpts);
    }
    case kRequestList: {
        add_sl_long(kSizeLabel, get_session_offset(channel), 1, kLargestPath);
        int32_t n = 0;
        if (!read_path_size(channel, header, &n)) return false;
        return list_path_blocks(channel, n);
    }
    default:
        return true;
    }
}

void attach_selection_path_scripts(bool attach) {
    attach_script_handler("proc_full_selection_path", attach ? proc_full_selection_path : nullptr);
    attach_script_handler("proc_item_selection_path", attach ? proc_item_selection_path : nullptr);
    static ItemPathRecorder recorder;
    Zantiq::Orvella::LayerOperations::LayerSelectionRecorder::set(attach ? &recorder : nullptr);
}

} // namespace shapes
