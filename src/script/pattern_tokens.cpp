// The pattern capture lines: parsing their text into tokens, writing tokens
// back as text, listing them for the script editor and playing them through
// the registered pattern host. Every field read from a token or a line is
// checked against its range before it is used.
#include "script/pattern_tokens.h"

#include "platform/strings/kvo_string.h"
#include "platform/strings/string_conversions.h"
#include "resources/string_lists.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "script/vocabulary_rows.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace Zantiq::Orvella::Script {

namespace {

constexpr short kTokenCapturePattern = vocabulary_token("proc_capture_pattern");
constexpr short kTokenDefinePattern = vocabulary_token("proc_define_pattern");
constexpr short kTokenPatternOptions = vocabulary_token("proc_pattern_options");
constexpr short kTokenTogglePattern = vocabulary_token("proc_toggle_pattern");
constexpr short kTokenCheckOutPattern = vocabulary_token("proc_check_out_pattern");

// "capture_pattern wrap_around W half_drop_offset S name "N"", or the
// keyword alone (its token the header alone), which captures with the
// defaults. The wrap index (0 to 2) and the shift (0 to 1) outside their
// ranges refuse the line and the token; the script list shows the name over
// the rest of the token, which is at most 270 bytes long.
struct CaptureLine {
    bool bare = false;
    int16_t wrapIndex = 0;
    float shift = 0;
    std::string name;
};

const TokenDescriptor<CaptureLine> kCaptureLine = [] {
    TokenField<CaptureLine> wrap{"wrap_around", &CaptureLine::wrapIndex, {0, 2}, {0, 2}, "%d", RadioButtons(440, 3)};
    TokenField<CaptureLine> shift{"half_drop_offset", &CaptureLine::shift, {0, 1}, {0, 1}, "%8.4f",
                                  SliderFloat(443, 0, 1, 1.0 / 256.0, 0)};
    TokenField<CaptureLine> name{"name", &CaptureLine::name, {0, 255}, kAnyValue, "%d", PascalString(444)};
    wrap.refuses_outside = shift.refuses_outside = name.refuses_outside = true;
    name.lists_rest = true;
    TokenDescriptor<CaptureLine> d{kTokenCapturePattern, "capture_pattern", {wrap, shift, name}};
    d.bare = &CaptureLine::bare;
    d.length_check = LengthCheck::kAtLeast;
    d.lists_read = true;
    d.most_length = 14 + 256;
    return d;
}();

bool PlayCapture(const CaptureLine& line) {
    short wrapType = 1;
    float shift = 0;
    std::wstring name;
    if (line.bare) {
        // The default name of a new item.
        if (!GetIndexString(name, 1, 6) || name.empty()) name = L"Untitled";
    } else {
        wrapType = short(line.wrapIndex + 1);
        shift = line.shift;
        name = utf8_to_w(line.name);
    }
    return PatternScriptHost::get().capturePattern(wrapType, shift, name);
}

bool CaptureProc(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return HandleToken(kCaptureLine, PlayCapture, request, channel, header, text, alternate);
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
    PutToken(kCaptureLine, nullptr,
             CaptureLine{false, int16_t(std::clamp<short>(wrapType, 1, 3) - 1), std::clamp(shift, 0.0f, 1.0f),
                         w_to_utf8(name)});
}

void rec_pattern_options_direct(session_channel* channel, short wrapType, int32_t offset) {
    PutToken(kPatternOptionsLine, channel,
             PatternOptionsLine{int16_t(std::clamp<short>(wrapType, 1, 3) - 1), std::clamp<int32_t>(offset, 0, 65536)});
}

} // namespace Zantiq::Orvella::Script
