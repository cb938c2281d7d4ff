// The "plugin_filter" script line: token, text, playback and the recorder.
#include "plugins/host/image_plugin_run_script.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>

#include "picture/canvas.h"
#include "plugins/host/host_services.h"
#include "plugins/host/image_plugin_install.h"
#include "plugins/host/image_plugin_run.h"
#include "resources/alerts.h"
#include "script/builtin_vocabulary.h"
#include "script/script_in.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Plugins::Host {
namespace {

// Piece sizes are passed as a short, which ends at 32767, so a body of up to about 16 million
// bytes has to travel in pieces.
constexpr size_t kPiece = 30000;
// A token's stated length counts its header too: 30 body bytes are stored as length 38.
constexpr size_t kHeaderBytes = 8;

void put16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v >> 8));
    out.push_back(uint8_t(v));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, uint16_t(v >> 16));
    put16(out, uint16_t(v));
}
// A length byte and the text, then a zero byte when that count is odd.
void put_pstring(std::vector<uint8_t>& out, const std::string& text) {
    // The count must fit the one length byte, so a longer text is cut at 255 bytes.
    const size_t n = std::min<size_t>(text.size(), 255);
    out.push_back(uint8_t(n));
    out.insert(out.end(), text.begin(), text.begin() + long(n));
    // "Samples" takes 1 + 7 = 8 bytes and needs no pad; an empty text takes its length byte and a
    // pad, 2 bytes.
    if ((n + 1) % 2 != 0) out.push_back(0);
}

// A bounds-checked cursor over bytes it does not own. A refused take moves nothing, and the
// pointers handed out are valid only as long as the caller's buffer.
struct Reader {
    const uint8_t* p;
    size_t left;
    bool take(size_t n, const uint8_t*& at) {
        if (n > left) return false;
        at = p;
        p += n;
        left -= n;
        return true;
    }
    bool u16(uint16_t& v) {
        const uint8_t* at = nullptr;
        if (!take(2, at)) return false;
        v = uint16_t(at[0] << 8 | at[1]);
        return true;
    }
    bool pstring(std::string& text) {
        const uint8_t* at = nullptr;
        if (!take(1, at)) return false;
        const size_t n = at[0];
        const uint8_t* chars = nullptr;
        if (!take(n, chars)) return false;
        text.assign(reinterpret_cast<const char*>(chars), n);
        const uint8_t* pad = nullptr;
        // The pad byte must be present, but its value is not checked.
        return (n + 1) % 2 == 0 || take(1, pad);
    }
};

// The body of a stored token, read whole within its stated length.
bool read_token(session_channel* channel, const token_header* header, PluginFilterLine& line) {
    // The lower bound also keeps the subtraction below from wrapping around.
    if (channel == nullptr || header == nullptr || header->length < kHeaderBytes + 2) return false;
    const size_t size = header->length - kHeaderBytes;
    // Two strings of 256, two lengths, the largest block and its pad.
    if (size > 2 + 4 + 512 + size_t(kMaxPluginFilterParameters) + 1) return false;
    std::vector<uint8_t> body(size);
    for (size_t at = 0; at < size; at += kPiece) {
        const size_t n = std::min(kPiece, size - at);
        if (session_get_bytes(channel, reinterpret_cast<char*>(body.data() + at), short(n), 0) != 0) return false;
    }
    return read_plugin_filter_body(body.data(), body.size(), line);
}

// The header states the full length, so the whole body is built before the first byte goes out.
void put_token(session_channel* channel, const PluginFilterLine& line) {
    const std::vector<uint8_t> body = plugin_filter_body(line);
    token_put_header(channel, kPluginFilterToken, uint32_t(kHeaderBytes + body.size()));
    for (size_t at = 0; at < body.size(); at += kPiece)
        token_put_to(channel, body.data() + at, short(std::min(kPiece, body.size() - at)), 0);
}

// Reads the two quoted texts, the size and then the hex lines, in that order. Without a channel
// the line is still read and checked, but no token is stored.
bool parse_line(session_channel* channel, char** text) {
    PluginFilterLine line;
    int size = 0;
    if (!input_qstring(text, line.category) || !input_qstring(text, line.name) ||
        !kw_long(text, "size", &size, 0, kMaxPluginFilterParameters) || !assure_eol(text))
        return false;
    // Refused here because put_pstring would cut the text, and playback would then search for a
    // different name.
    if (line.category.size() > 255 || line.name.size() > 255) return false;
    std::string bytes;
    if (size > 0 && (!parse_hex_lines(bytes, size_t(size)) || bytes.size() != size_t(size))) {
        err_code = 22;
        return false;
    }
    line.parameters.assign(bytes.begin(), bytes.end());
    if (channel != nullptr) put_token(channel, line);
    return true;
}

void write_line(const PluginFilterLine& line) {
    // Large enough for a stored token: two texts of 255 bytes, 34 characters of fixed text and
    // digits, and the closing zero make 545.
    char head[700];
    std::snprintf(head, sizeof head, "plugin_filter \"%s\" \"%s\" size %d\n", line.category.c_str(),
                  line.name.c_str(), int(line.parameters.size()));
    script_output(head);
    if (!line.parameters.empty())
        output_hex_lines(std::string(line.parameters.begin(), line.parameters.end()), 64);
}

// The script list's lines of a token whose body starts at `base`: the
// category, the name and the parameter size, each at its own offset.
void list_line(const PluginFilterLine& line, int base) {
    // Must make the same choice as plugin_filter_body, or the offsets below point into the wrong
    // fields.
    const bool wide = line.parameters.size() > 32767;
    const int category = base + (wide ? 6 : 2);
    // Stored size of a text with length byte and pad: 7 characters give 8, 8 characters give 10.
    const auto stored = [](const std::string& text) { return short((text.size() + 2) & ~size_t(1)); };
    const int name = category + stored(line.category);
    add_sl_pascal_string(447, category, stored(line.category));
    add_sl_pascal_string(448, name, stored(line.name));
    if (wide) add_sl_long(449, base + 2, 0, kMaxPluginFilterParameters);
    else add_sl_short(449, base, 0, 32767);
}

bool play_line(const PluginFilterLine& line) {
    TPSPlugin* filter = find_recorded_filter(line.category, line.name);
    if (filter == nullptr) {
        error(("The filter \"" + line.name + "\" of \"" + line.category + "\" is not installed.").c_str());
        return false;
    }
    Picture::canvas* current = Picture::canvas::GetCanvasMainBuffer();
    if (current == nullptr) return false;
    const int32_t status = filter->DoFilter(current, &line.parameters);
    // The text is empty for a cancel, so a cancelled filter ends playback with false but shows no
    // message.
    const std::string failure = image_run_failure_text(*filter->record(), status);
    if (!failure.empty()) error(failure.c_str());
    return status == 0;
}

bool proc_plugin(short request, session_channel* channel, token_header* header, char** text, bool) {
    if (request == kRequestParse) return parse_line(channel, text);
    if (request != kRequestWrite && request != kRequestReplay && request != kRequestList) return true;
    // Taken before read_token reads the body, because the list's offsets count from the body's
    // start.
    const int base = request == kRequestList && channel != nullptr ? get_session_offset(channel) : 0;
    PluginFilterLine line;
    if (!read_token(channel, header, line)) return false;
    if (request == kRequestList) list_line(line, base);
    if (request == kRequestWrite) write_line(line);
    if (request == kRequestReplay) return play_line(line);
    return true;
}

class ScriptRecorder final : public IImageFilterRecorder {
public:
    void record(const std::string& category, const std::string& name, const std::vector<uint8_t>& parameters) override {
        PluginFilterLine line{category, name, parameters};
        // read_token refuses a block over the limit, so the line is recorded with its names and an
        // empty block instead.
        if (line.parameters.size() > size_t(kMaxPluginFilterParameters)) line.parameters.clear();
        put_token(nullptr, line);
    }
};

// The menu text a filter's name is listed with.
std::string menu_text_of(std::string name) {
    std::replace(name.begin(), name.end(), '/', ':');
    return name;
}

} // namespace

// Layout: parameter length, category, name, parameter block, pad. "Samples", "Sample Negative" and
// 3 parameter bytes give 2 + 8 + 16 + 3 + 1 = 30 bytes.
std::vector<uint8_t> plugin_filter_body(const PluginFilterLine& line) {
    std::vector<uint8_t> out;
    const size_t p = line.parameters.size();
    // The length is read back as a signed 16-bit value, so the short form ends at 32767 and
    // 0xFFFF, read as -1, is free to announce the long form.
    if (p <= 32767) {
        put16(out, uint16_t(p));
    } else {
        put16(out, 0xFFFF);
        put32(out, uint32_t(p));
    }
    put_pstring(out, line.category);
    put_pstring(out, line.name);
    out.insert(out.end(), line.parameters.begin(), line.parameters.end());
    if (p % 2 != 0) out.push_back(0);
    return out;
}

bool read_plugin_filter_body(const uint8_t* bytes, size_t size, PluginFilterLine& line) {
    Reader r{bytes, size};
    uint16_t shortLength = 0;
    if (bytes == nullptr || !r.u16(shortLength)) return false;
    // Lengths 0x8000 to 0xFFFE turn negative here and are refused by the range check below.
    int64_t p = int16_t(shortLength);
    if (p == -1) {
        uint16_t high = 0, low = 0;
        if (!r.u16(high) || !r.u16(low)) return false;
        // Held in 64 bits so that a length such as 0x80000000 stays positive and fails the upper
        // limit.
        p = int64_t(uint32_t(high) << 16 | low);
        if (p <= 32767) return false; // the long form only for long blocks
    }
    if (p < 0 || p > kMaxPluginFilterParameters) return false;
    PluginFilterLine read;
    if (!r.pstring(read.category) || !r.pstring(read.name)) return false;
    const uint8_t* block = nullptr;
    if (!r.take(size_t(p), block)) return false;
    const size_t pad = size_t(p) % 2;
    // What remains must be exactly the pad, so a body with extra bytes at its end is refused as
    // well.
    if (r.left != pad) return false;
    read.parameters.assign(block, block + p);
    line = std::move(read);
    return true;
}

TPSPlugin* find_recorded_filter(const std::string& category, const std::string& name) {
    const ImagePluginMenus& menus = image_plugin_menus();
    const std::string listed = menu_text_of(name);
    const auto in_group = [&](int g) -> TPSPlugin* {
        for (const PSPluginEntry& e : menus.plugin_filters[size_t(g)]) {
            // Checked before GetInfo is called through the pointer; entries hidden from the menu
            // or not hosted cannot be played back.
            if (e.in_menu == 0 || e.hosted == 0 || e.plugin == nullptr) continue;
            APIPSPluginInfo info;
            (void)e.plugin->GetInfo(info);
            // Group 0 mixes filters of different categories, so there the filter's own category
            // must agree too, unless the line names none. In the other groups the caller has
            // already matched it.
            if ((e.menu_text == name || e.menu_text == listed) && (g != 0 || info.category == category || category.empty()))
                return e.plugin;
        }
        return nullptr;
    };
    if (category.empty()) return in_group(0);
    // Once a group carries the category its answer is final, even when null; group 0 is searched
    // only when no group has that title.
    for (int g = 1; g < kFilterGroups; ++g)
        if (menus.categories[size_t(g)] == category) return in_group(g);
    // Its category did not get a group of its own: it is listed without one.
    return in_group(0);
}

void attach_plugin_filter_script() {
    std::unique_ptr<IImageFilterRecorder>& recorder = host_services().filter_recorder;
    // Made once and owned by the host services, so attaching again reuses the object whose plain
    // pointer is handed over below.
    if (recorder == nullptr) recorder = std::make_unique<ScriptRecorder>();
    IImageFilterRecorder::set(recorder.get());
    // The same handler name as in kPluginScriptLine; change them together.
    attach_script_handler("proc_plugin", proc_plugin);
}

} // namespace Zantiq::Orvella::Plugins::Host
