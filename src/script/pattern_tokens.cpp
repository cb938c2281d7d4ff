// The pattern capture lines: parsing their text into tokens, writing tokens
// back as text, listing them for the script editor and playing them through
// the registered pattern host. Every field read from a token or a line is
// checked against its range before it is used.
#include "script/pattern_tokens.h"

#include "platform/strings/string_conversions.h"
#include "platform/strings/kvo_string.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Zantiq::Orvella::Script {

namespace {

constexpr short kTokenCapturePattern = 128;
constexpr short kTokenDefinePattern = 129;
constexpr short kTokenPatternOptions = 253;
constexpr short kTokenTogglePattern = 289;
constexpr short kTokenCheckOutPattern = 302;
constexpr uint32_t kBareLength = 8;

// The name as the token keeps it: a length byte and at most 255 bytes of
// UTF-8, padded so that the string takes an even number of bytes.
std::string PaddedName(const std::string& utf8) {
    std::string body;
    const std::size_t n = std::min<std::size_t>(utf8.size(), 255);
    body.push_back(char(n));
    body.append(utf8, 0, n);
    if (body.size() % 2) body.push_back('\0');
    return body;
}

void PutCapture(session_channel* channel, short wrapIndex, float shift, const std::string& name) {
    const std::string padded = PaddedName(name);
    token_put_header(channel, kTokenCapturePattern, uint32_t(14 + padded.size()));
    int16_t wrap = wrapIndex;
    token_put_to(channel, &wrap, 2, 1);
    token_put_to(channel, &shift, 4, 3);
    token_put_to(channel, padded.data(), short(padded.size()), 0);
}

struct CaptureFields {
    bool bare = true;
    int16_t wrapIndex = 0;
    float shift = 0;
    std::string name;
};

// A capture token's body: nothing, or the wrap index, the shift and the name.
bool ReadCapture(session_channel* channel, const token_header* header, CaptureFields& fields) {
    if (!header) return false;
    if (header->length == kBareLength) return true;
    if (header->length < 16 || header->length > 14 + 256) return false;
    fields.bare = false;
    if (session_get_bytes(channel, reinterpret_cast<char*>(&fields.wrapIndex), 2, 1) != 0) return false;
    if (session_get_bytes(channel, reinterpret_cast<char*>(&fields.shift), 4, 3) != 0) return false;
    if (session_get_pstring2(channel, fields.name) != 0) return false;
    // A recorded field the capture cannot take makes the token unusable.
    return fields.wrapIndex >= 0 && fields.wrapIndex <= 2 && std::isfinite(fields.shift) && fields.shift >= 0.0f &&
           fields.shift <= 1.0f;
}

bool NextWordIs(char* cursor, const char* word) {
    while (*cursor == ' ' || *cursor == '\t') ++cursor;
    const std::size_t n = std::strlen(word);
    return std::strncmp(cursor, word, n) == 0 && (cursor[n] == ' ' || cursor[n] == '\t' || cursor[n] == '\0' ||
                                                  cursor[n] == '\n' || cursor[n] == '\r');
}

bool CaptureProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        if (!text || !*text) return false;
        if (!NextWordIs(*text, "wrap_around")) {
            if (!assure_eol(text)) return false;
            token_put_header(channel, kTokenCapturePattern, kBareLength);
            return true;
        }
        short wrap = 0;
        float shift = 0;
        std::string name;
        // Read unclamped: a value out of range refuses the line.
        if (!kw_short(text, "wrap_around", &wrap, -32768, 32767)) return false;
        if (!kw_float(text, "half_drop_offset", &shift, -1e30f, 1e30f)) return false;
        if (!kw_next(text, "name") || !input_qstring(text, name) || !assure_eol(text)) return false;
        if (wrap < 0 || wrap > 2 || !(shift >= 0.0f && shift <= 1.0f) || name.size() > 255)
            return script_parse_fail(kErrOutOfRange);
        PutCapture(channel, wrap, shift, name);
        return true;
    }
    case kRequestWrite: {
        CaptureFields fields;
        if (!ReadCapture(channel, header, fields)) return false;
        if (fields.bare) {
            script_output("capture_pattern\n");
            return true;
        }
        char line[400];
        std::snprintf(line, sizeof line, "capture_pattern wrap_around %d half_drop_offset %8.4f name \"%s\"\n",
                      int(fields.wrapIndex), double(fields.shift), fields.name.c_str());
        script_output(line);
        return true;
    }
    case kRequestReplay: {
        CaptureFields fields;
        if (!ReadCapture(channel, header, fields)) return false;
        short wrapType = 1;
        float shift = 0;
        std::wstring name;
        if (fields.bare) {
            // The default name of a new item.
            if (!GetIndexString(name, 1, 6) || name.empty()) name = L"Untitled";
        } else {
            wrapType = short(fields.wrapIndex + 1);
            shift = fields.shift;
            name = utf8_to_w(fields.name);
        }
        return PatternScriptHost::get().capturePattern(wrapType, shift, name);
    }
    case kRequestList: {
        CaptureFields fields;
        const int at = get_session_offset(channel);
        if (!ReadCapture(channel, header, fields)) return false;
        if (fields.bare) return true;
        add_sl_radio_buttons(440, at, 3);
        add_sl_slider_float(443, at + 2, 0.0f, 1.0f, 1.0f / 256.0f, 0);
        add_sl_pascal_string(444, at + 6, short(header->length - 14));
        return true;
    }
    default: return true;
    }
}

// The bare tokens: define_pattern, toggle_pattern and check_out_pattern; a
// replay takes only the bare token.
bool PlayDefinePattern() { return PatternScriptHost::get().definePattern(false); }
bool PlayCheckOutPattern() { return PatternScriptHost::get().checkOutPattern(); }
bool PlayTogglePattern() { return PatternScriptHost::get().togglePattern(); }

template <short Token>
bool BareProc(short request, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line = BareLine(Token,
                                      Token == kTokenDefinePattern   ? "define_pattern"
                                      : Token == kTokenTogglePattern ? "toggle_pattern"
                                                                     : "check_out_pattern",
                                      LengthCheck::kReplayExact);
    return HandleBareToken(line,
                           Token == kTokenDefinePattern     ? PlayDefinePattern
                           : Token == kTokenCheckOutPattern ? PlayCheckOutPattern
                                                            : PlayTogglePattern,
                           request, channel, header, text);
}

// "pattern_options pattern_type T offset O": the wrap type (0 to 2) and the
// half-drop offset (0 to 1, 16.16 in the token); a line's value outside is
// refused, and a token holding one is not used.
struct PatternOptionsLine {
    int16_t type = 0;
    int32_t offset = 0;
};

const TokenDescriptor<PatternOptionsLine> kPatternOptionsLine = [] {
    TokenField<PatternOptionsLine> type{"pattern_type", &PatternOptionsLine::type, {0, 2}, {0, 2}, "%d", RadioButtons(377, 3)};
    TokenField<PatternOptionsLine> offset{"offset", &PatternOptionsLine::offset, {0, 1}, {0, 65536}, "%5.3f",
                                   SliderFixed(380, 0, 65536, 1, 0)};
    offset.fixed_point = true;
    type.refuses_outside = offset.refuses_outside = true;
    TokenDescriptor<PatternOptionsLine> d{kTokenPatternOptions, "pattern_options", {type, offset}};
    d.length_check = LengthCheck::kAllExact;
    d.lists_read = true;
    return d;
}();

bool PlayPatternOptions(const PatternOptionsLine& line) { return PatternScriptHost::get().patternOptions(line.type, line.offset); }

bool OptionsProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return HandleToken(kPatternOptionsLine, PlayPatternOptions, request, channel, header, text, alternate);
}

struct Face {
    const char* name;
    script_handler handler;
};
const Face kFaces[] = {
    {"proc_capture_pattern", CaptureProc},
    {"proc_define_pattern", BareProc<kTokenDefinePattern>},
    {"proc_toggle_pattern", BareProc<kTokenTogglePattern>},
    {"proc_pattern_options", OptionsProc},
    {"proc_check_out_pattern", BareProc<kTokenCheckOutPattern>},
};

} // namespace

script_handler PatternTokenHandler(uint16_t token) {
    switch (token) {
    case kTokenCapturePattern: return CaptureProc;
    case kTokenDefinePattern: return BareProc<kTokenDefinePattern>;
    case kTokenTogglePattern: return BareProc<kTokenTogglePattern>;
    case kTokenPatternOptions: return OptionsProc;
    case kTokenCheckOutPattern: return BareProc<kTokenCheckOutPattern>;
    default: return nullptr;
    }
}

void AttachPatternScripts() {
    for (const Face& f : kFaces) attach_script_handler(f.name, f.handler);
}

void DetachPatternScripts() {
    for (const Face& f : kFaces) attach_script_handler(f.name, nullptr);
}

void rec_capture_pattern(short wrapType, float shift, const std::wstring& name) {
    PutCapture(nullptr, int16_t(std::clamp<short>(wrapType, 1, 3) - 1), std::clamp(shift, 0.0f, 1.0f), w_to_utf8(name));
}

void rec_pattern_options_direct(session_channel* channel, short wrapType, int32_t offset) {
    PutToken(kPatternOptionsLine, channel,
             PatternOptionsLine{int16_t(std::clamp<short>(wrapType, 1, 3) - 1), std::clamp<int32_t>(offset, 0, 65536)});
}

} // namespace Zantiq::Orvella::Script
