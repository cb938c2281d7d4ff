// Simple script parameters and their registry.
#include "script/simple_params.h"

#include "platform/strings/string_conversions.h"
#include "resources/string_lists.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/text_args.h"
#include "script/vocabulary.h"

#include <cmath>
#include <map>
#include <memory>

namespace {

// Moves simple parameter values between script text, recorded tokens and the running program, and
// keeps the parameters in two maps of the script vocabulary. One map goes from number to the owned
// object, the other from keyword to number, so a keyword search ends in the number map. Parse
// turns text into a token. Generate, Playback and ListGenerate start once a token's header has
// been read, and consume its payload to give a text line, a setter call or a script list element.
// A token of another type is refused before its payload is read, so the session still stands at
// that payload.
std::map<int, std::unique_ptr<SimpleParam>>& numbers() { return script_vocabulary().simple_params; }
std::map<std::string, int>& keywords() { return script_vocabulary().simple_param_numbers; }

// Converts to 16.16 and saturates: 0.5 gives 32768, while 40000 would need more than 31 bits and
// gives INT32_MAX. The limits are tested on the double because converting an out-of-range double
// to an integer is undefined.
int32_t boundFixed(float v) {
    const double r = std::trunc(double(v) * 65536.0 + 0.5);
    if (r < -2147483648.0) return INT32_MIN;
    if (r > 2147483647.0) return INT32_MAX;
    return int32_t(r);
}

// The value of a token of the parameter's type: a 16.16 value (4 bytes) or a
// short; false for a token of another type or a payload cut short.
template <class T> bool ReadParamValue(const SimpleParam& param, session_channel* channel, token_header* header, T& v) {
    static_assert(sizeof(T) == 2 || sizeof(T) == 4, "a short or a 16.16 value");
    // A null header skips the type check, so the caller then vouches for the token.
    if (header && header->token != param.TokenType()) return false;
    // The size of T picks the stream kind as well as the byte count: 3 for a 32-bit value, 1 for a
    // 16-bit one. The kind must match the width, since the stream is big-endian and the value is
    // wanted in host order.
    return session_get_bytes(channel, reinterpret_cast<char*>(&v), short(sizeof(T)), sizeof(T) == 4 ? 3 : 1) == 0;
}

} // namespace

// A null keyword becomes an empty one, since building a std::string from a null pointer is
// undefined.
SimpleParam::SimpleParam(int number, const char* keyword) : m_number(number), m_keyword(keyword ? keyword : "") {}
SimpleParam::~SimpleParam() = default;

// Takes ownership of the pointer, so it must come from new and the caller must not delete it. Null
// is ignored. A keyword already in use is redirected to the new number.
void RegisterSimpleParam(SimpleParam* param) {
    if (!param) return;
    keywords()[param->keyword()] = param->number();
    // The reset frees an earlier object under this number, so pointers obtained from
    // GetSimpleParam for it are dead afterwards.
    numbers()[param->number()].reset(param);
}

bool IsSimpleParam(int number) { return numbers().count(number) != 0; }

// The registry keeps ownership of the result, which lasts until its number is registered again or
// TerminateSimpleParams runs. An unknown number gives null and, unlike operator[], find adds no
// empty entry.
SimpleParam* GetSimpleParam(int number) {
    auto it = numbers().find(number);
    return it == numbers().end() ? nullptr : it->second.get();
}

bool IsSimpleParamByKeyword(const char* keyword) { return GetSimpleParamByKeyword(keyword) != nullptr; }

SimpleParam* GetSimpleParamByKeyword(const char* keyword) {
    // The map's find would build a std::string from the pointer, which must not be null.
    if (!keyword) return nullptr;
    auto it = keywords().find(keyword);
    return it == keywords().end() ? nullptr : GetSimpleParam(it->second);
}

// Frees the parameter objects but leaves the keyword map filled. Keyword searches still answer
// null afterwards, because their second step looks in the emptied number map.
void TerminateSimpleParams() { numbers().clear(); }

// ---- float ----

SimpleFloatParam::SimpleFloatParam(int number, const char* keyword, float minimum, float maximum,
                                   std::function<void(float)> setter)
    : SimpleParam(number, keyword), m_min(minimum), m_max(maximum), m_setter(std::move(setter)) {}

void SimpleFloatParam::Parse(session_channel* channel, char** cursor) {
    input_long_parameter(channel, *cursor, short(m_number), kSliderReal);
}

bool SimpleFloatParam::Generate(session_channel* channel, token_header* header) {
    int v = 0;
    if (!ReadParamValue(*this, channel, header, v)) return false;
    output_slider_change(m_keyword.c_str(), v, kSliderReal);
    return true;
}

bool SimpleFloatParam::Playback(session_channel* channel, playback_state*, token_header* header) {
    int v = 0;
    if (!ReadParamValue(*this, channel, header, v)) return false;
    // An empty std::function throws when called, so a parameter without a setter just consumes its
    // payload and still reports success. The division undoes the 16.16 form: 98304 becomes 1.5.
    if (m_setter) m_setter(float(double(v) / 65536.0));
    return true;
}

bool SimpleFloatParam::ListGenerate(session_channel* channel, token_header* header) {
    if (header && header->token != TokenType()) return false;
    const ScopedScriptListLabels names(23);
    // The offset is taken before the payload is read, so the list element refers to the value
    // itself. Reading first would make it point at whatever follows.
    add_sl_slider_fixed(short(m_number), get_session_offset(channel), boundFixed(m_min), boundFixed(m_max), 1, 0);
    // Nothing needs the value here, so the 4 payload bytes are passed over with no output buffer.
    // This leaves the session at the next header.
    return session_get_bytes(channel, nullptr, 4, 0) == 0;
}

// ---- short ----

SimpleShortParam::SimpleShortParam(int number, const char* keyword, short minimum, short maximum,
                                   std::function<void(short)> setter)
    : SimpleParam(number, keyword), m_min(minimum), m_max(maximum), m_setter(std::move(setter)) {}

void SimpleShortParam::Parse(session_channel* channel, char** cursor) {
    input_short_parameter(channel, *cursor, short(m_number));
}

bool SimpleShortParam::Generate(session_channel* channel, token_header* header) {
    short v = 0;
    if (!ReadParamValue(*this, channel, header, v)) return false;
    output_popup(m_keyword.c_str(), v);
    return true;
}

bool SimpleShortParam::Playback(session_channel* channel, playback_state*, token_header* header) {
    short v = 0;
    if (!ReadParamValue(*this, channel, header, v)) return false;
    if (m_setter) m_setter(v);
    return true;
}

bool SimpleShortParam::ListGenerate(session_channel* channel, token_header* header) {
    if (header && header->token != TokenType()) return false;
    const ScopedScriptListLabels names(23);
    // As with the float, the offset must be taken while the session still stands at the value; the
    // 2 bytes of the short are passed over afterwards.
    add_sl_short(short(m_number), get_session_offset(channel), m_min, m_max);
    return session_get_bytes(channel, nullptr, 2, 0) == 0;
}

// ---- bool ----

SimpleBoolParam::SimpleBoolParam(int number, const char* keyword, std::function<void(bool)> setter)
    : SimpleParam(number, keyword), m_setter(std::move(setter)) {}

// The checkbox travels as a short in the same token type as SimpleShortParam, so only the
// parameter number tells the two apart.
void SimpleBoolParam::Parse(session_channel* channel, char** cursor) {
    input_checkbox(channel, *cursor, short(m_number));
}

bool SimpleBoolParam::Generate(session_channel* channel, token_header* header) {
    short v = 0;
    if (!ReadParamValue(*this, channel, header, v)) return false;
    output_check_box(m_keyword.c_str(), v);
    return true;
}

bool SimpleBoolParam::Playback(session_channel* channel, playback_state*, token_header* header) {
    short v = 0;
    if (!ReadParamValue(*this, channel, header, v)) return false;
    // Any nonzero short counts as on, so 2 and -1 both reach the setter as true.
    if (m_setter) m_setter(v != 0);
    return true;
}

bool SimpleBoolParam::ListGenerate(session_channel* channel, token_header* header) {
    if (header && header->token != TokenType()) return false;
    const ScopedScriptListLabels names(23);
    add_sl_check_box(short(m_number), get_session_offset(channel));
    return session_get_bytes(channel, nullptr, 2, 0) == 0;
}

// ---- wide string ----

SimpleWStringParam::SimpleWStringParam(int number, const char* keyword, std::function<void(std::wstring)> setter)
    : SimpleParam(number, keyword), m_setter(std::move(setter)) {}

// Records the rest of the line, after leading white space, as the value. The cursor is left on the
// carriage return or the closing NUL, not past it, and an empty line records an empty string.
void SimpleWStringParam::Parse(session_channel* channel, char** cursor) {
    skwhit(cursor);
    char* p = *cursor;
    char* end = p;
    while (*end && *end != '\r') ++end;
    rec_string_direct(channel, short(m_number), std::string(p, end));
    *cursor = end;
}

namespace {
// The payload of a string change up to its first NUL; false when it cannot be read.
bool readPayload(session_channel* channel, token_header* header, std::string& out) {
    // The length counts the 8 header bytes, so a length of 20 means 12 bytes of payload. Testing
    // for less than 8 first keeps the unsigned subtraction from wrapping, and the upper bound
    // keeps the size within the short that session_get_bytes takes.
    if (!header || header->length < 8 || header->length - 8 > 32766) return false;
    std::string buf(header->length - 8, '\0');
    if (session_get_bytes(channel, buf.data(), short(buf.size()), 0) != 0) return false;
    // Assigning from the C string stops at the first NUL, so bytes after the terminator are
    // consumed from the session but don't reach the text.
    out.assign(buf.c_str());
    return true;
}
} // namespace

bool SimpleWStringParam::Generate(session_channel* channel, token_header* header) {
    if (header && header->token != TokenType()) return false;
    std::string text;
    if (!readPayload(channel, header, text)) return false;
    output_string(m_keyword.c_str(), text.c_str());
    return true;
}

bool SimpleWStringParam::Playback(session_channel* channel, playback_state*, token_header* header) {
    if (header && header->token != TokenType()) return false;
    std::string text;
    if (!readPayload(channel, header, text)) return false;
    // The payload is treated as UTF-8 and widened only here; Generate writes the same bytes out
    // unconverted.
    TKvoStringUTF8 t;
    t.FromUTF8(text.c_str());
    if (m_setter) m_setter(static_cast<std::wstring>(t));
    return true;
}

bool SimpleWStringParam::ListGenerate(session_channel* channel, token_header* header) {
    if (header && header->token != TokenType()) return false;
    // Unlike the fixed-size kinds, this one needs the header even to list the change, because only
    // its length tells how long the text is.
    if (!header || header->length < 8) return false;
    const ScopedScriptListLabels names(23);
    // The offset is one byte before the payload, since a Pascal string has its length byte just
    // ahead of its characters.
    add_sl_pascal_string(short(m_number), get_session_offset(channel) - 1, short(header->length - 8));
    std::string text;
    // The text is discarded; reading it only moves the session past the payload.
    return readPayload(channel, header, text);
}
