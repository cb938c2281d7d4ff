// The field work of declared script lines: reading a value from a token or
// a line, writing it as text or into a token, and listing it. A field is
// handled here by its type and address alone, so this code is built once
// instead of once for every record type a line declares.
#include "script/token_descriptor.h"

#include "platform/strings/string_conversions.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "resources/string_lists.h"
#include "utility/tile_memory.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zantiq::Orvella::Script::descriptor_detail {

namespace {

// Calls `fn` with the value as a reference of its own type.
template <class V, class Fn> decltype(auto) WithValue(V v, Fn&& fn) {
    using Cv = std::conditional_t<std::is_same_v<V, FieldValue>, void, const void>;
    auto as = [&v](auto* typed) -> auto& {
        using T = std::remove_pointer_t<decltype(typed)>;
        using Q = std::conditional_t<std::is_const_v<Cv>, const T, T>;
        return *static_cast<Q*>(v.at);
    };
    switch (v.type) {
    case FieldType::kShort: return fn(as(static_cast<int16_t*>(nullptr)));
    case FieldType::kLong: return fn(as(static_cast<int32_t*>(nullptr)));
    case FieldType::kFloat: return fn(as(static_cast<float*>(nullptr)));
    case FieldType::kDouble: return fn(as(static_cast<double*>(nullptr)));
    case FieldType::kColour: return fn(as(static_cast<uint32_t*>(nullptr)));
    case FieldType::kText: // a text is taken before any number's work
    case FieldType::kByte: break;
    }
    return fn(as(static_cast<uint8_t*>(nullptr)));
}

// A line range as bounds of a whole-number type: a range open at an end
// takes the type's end there, and a range that limits nothing stays one
// (least above most), so no infinite bound is ever cast to an integer.
template <class I>
std::pair<I, I> WholeBounds(const FieldRange& r) {
    if (r.any() || !(r.least <= r.most)) return {I(1), I(0)};
    const double lo = double(std::numeric_limits<I>::lowest()), hi = double(std::numeric_limits<I>::max());
    return {I(std::clamp(r.least, lo, hi)), I(std::clamp(r.most, lo, hi))};
}

// A whole-number field's text read ahead as a real: a number its type cannot
// hold (such as 1e30, which no whole number's reader takes whole) is refused
// as too large, and one beyond a refusing field's range as outside it, with
// the field named, rather than read in part. False when it is refused.
bool WholeWithinRange(const FieldProps& f, char* const* text, const char* name, double least, double most) {
    char* ahead = *text;
    const short code = err_code;
    const bool abort = err_abort;
    double real = 0;
    const bool read = kw_double(&ahead, name, &real, 1, 0);
    // What the real's reader refuses is left to the field's own reader.
    err_code = code;
    err_abort = abort;
    if (!read) return true;
    if (!(real >= least && real <= most)) return script_parse_fail(kErrNumberTooLarge);
    return !f.refuses_outside || f.text.holds(real) || script_parse_fail(f.refusal);
}

// Whether a field holds a line's number outside `text` at the nearer end and
// tells it (see `tells_held`): a plain number, a 16.16 number or a slider's
// value; a number of another form keeps its own reading.
bool HoldsAndTells(const FieldProps& f, FieldType type) {
    if (!f.tells_held || f.refuses_outside || f.unit_fraction || f.from_line || type == FieldType::kText) return false;
    // A colour's values are held to 0 to 255.
    return type == FieldType::kColour || (!f.text.any() && f.text.least <= f.text.most);
}

// Marks `given` as held at `at` (see HeldValue).
void MarkHeld(HeldValue* held, double given, double at) {
    if (held == nullptr) return;
    held->held = true;
    held->given = given;
    held->at = at;
}

// How far a value the text form wrote may lie past an end of its range by
// rounding in its last decimal: half a unit of the format's last decimal for
// a fixed-point form ("%10.5f"), none for another.
double WrittenSlack(const char* format) {
    if (format == nullptr) return 0;
    const char* point = std::strrchr(format, '.');
    if (point == nullptr) return 0;
    int digits = 0;
    const char* c = point + 1;
    // Past 17 decimals the count is only "too many": it stops growing there.
    for (; *c >= '0' && *c <= '9'; ++c)
        if (digits <= 17) digits = digits * 10 + (*c - '0');
    if ((*c != 'f' && *c != 'F') || digits > 17) return 0;
    return 0.5 * std::pow(10.0, -digits);
}

// The end of `range` nearer to `v` (a value outside it).
double NearerEnd(const FieldRange& range, double v) { return v < range.least ? range.least : range.most; }

// A slider's stored 16.16 value in its line's units (a percentage, degrees,
// a real or a whole number).
double SliderLineValue(SliderParameterType type, double stored) {
    switch (type) {
    case kSliderPercent: return stored / 65536.0 * 100.0;
    case kSliderDegrees: return stored / 65536.0 * 3754925.0 / 65536.0;
    default: return stored / 65536.0;
    }
}

template <class T>
bool ParseTyped(const FieldProps& f, T& value, char** text, const char* name, const FieldRange& limit,
                HeldValue* held) {
    const bool tells = HoldsAndTells(f, TypeOf<T>());
    if constexpr (std::is_integral_v<T> && !std::is_same_v<T, uint32_t>) {
        // A 16-bit field may give its number as unsigned (0 to 65535) or, wide, in 32 bits.
        const double least = std::is_same_v<T, int16_t> && !f.wide_number ? -32768.0
                             : std::is_same_v<T, uint8_t>                 ? -32768.0
                                                                          : -2147483648.0;
        const double most = std::is_same_v<T, int16_t> && !f.wide_number ? 65535.0
                            : std::is_same_v<T, uint8_t>                 ? 32767.0
                                                                         : 4294967295.0;
        if (!f.slider && !f.fixed_point && !f.from_line && !f.unit_fraction &&
            !WholeWithinRange(f, text, name, least, most))
            return false;
    }
    if constexpr (std::is_same_v<T, int16_t>) {
        if (f.unit_fraction) {
            double real = 0;
            if (!kw_double(text, name, &real, limit.least, limit.most)) return false;
            const double stored = std::clamp(std::trunc(real * 65536.0 + 0.5), 0.0, 65535.0);
            value = int16_t(uint16_t(stored));
            return true;
        }
        if (f.wide_number) {
            int wide = 0;
            const auto [least, most] = WholeBounds<int>(limit);
            if (!kw_int(text, name, &wide, least, most)) return false;
            if (f.refuses_outside && !f.text.holds(wide)) return script_parse_fail(f.refusal);
            // Held before it is cut to 16 bits.
            if (tells && !f.text.holds(wide)) {
                const auto [lo, hi] = WholeBounds<int>(f.text);
                const int at = std::clamp(wide, lo, hi);
                MarkHeld(held, wide, at);
                wide = at;
            }
            value = int16_t(wide);
            return true;
        }
        const auto [least, most] = WholeBounds<short>(limit);
        return kw_short(text, name, &value, least, most);
    } else if constexpr (std::is_same_v<T, int32_t>) {
        if (f.slider) {
            int stored = 0;
            if (!slider_number(text, f.slider, &stored)) return false;
            // A value outside `text` is held to it unless the field refuses it.
            if (!f.refuses_outside && !f.text.holds(stored)) {
                const int at = stored < f.text.least ? int(f.text.least) : int(f.text.most);
                if (tells) MarkHeld(held, SliderLineValue(f.slider, stored), SliderLineValue(f.slider, at));
                stored = at;
            }
            value = stored;
            return true;
        }
        if (f.from_line) {
            // Checked as the line's real, before it is made stored.
            double real = 0;
            if (!kw_double(text, name, &real, limit.least, limit.most)) return false;
            if (!std::isfinite(real) || (f.refuses_outside && !f.text.holds(real))) return script_parse_fail(f.refusal);
            value = f.from_line(real);
            return true;
        }
        if (f.fixed_point && f.real_held) {
            double real = 0;
            if (!kw_double(text, name, &real, limit.least, limit.most)) return false;
            if (f.refuses_outside) {
                // A real the text form wrote at one of its ends (rounded in
                // its last decimal) is held there; one beyond is refused.
                constexpr double kWrittenStep = 1e-4;
                if (!(real >= f.text.least - kWrittenStep && real <= f.text.most + kWrittenStep))
                    return script_parse_fail(f.refusal);
                real = std::clamp(real, f.text.least, f.text.most);
            } else if (tells && !f.text.holds(real)) {
                if (std::isnan(real)) return script_parse_fail(kErrNotANumber);
                const double at = NearerEnd(f.text, real);
                MarkHeld(held, real, at);
                real = at;
            }
            // To the nearest 16.16 value, a negative one too.
            const double scaled = real * 65536.0;
            value = int32_t(scaled < 0 ? -std::trunc(-scaled + 0.5) : std::trunc(scaled + 0.5));
            return true;
        }
        if (f.fixed_point) return kw_fixed(text, name, &value, limit.least, limit.most);
        const auto [least, most] = WholeBounds<int>(limit);
        return kw_long(text, name, &value, least, most);
    } else if constexpr (std::is_same_v<T, float>) {
        return kw_float(text, name, &value, float(limit.least), float(limit.most));
    } else if constexpr (std::is_same_v<T, uint8_t>) {
        short v = 0;
        const auto [least, most] = WholeBounds<short>(limit);
        if (!kw_short(text, name, &v, least, most)) return false;
        // A refusing field checks the number before it is cut to a byte, and
        // one that holds it holds it there.
        if (f.refuses_outside && !f.text.holds(v)) return script_parse_fail(f.refusal);
        if (tells && !f.text.holds(v)) {
            const auto [lo, hi] = WholeBounds<short>(f.text);
            const short at = std::clamp(v, lo, hi);
            MarkHeld(held, v, at);
            v = at;
        }
        value = uint8_t(v);
        return true;
    } else if constexpr (std::is_same_v<T, uint32_t>) {
        // A refusing colour fails at its first value beyond 0 to 255.
        short rgb[3] = {0, 0, 0};
        const std::vector<std::string> names = ColourNames(f.name);
        for (int i = 0; i < 3; ++i) {
            // A number no 16-bit value holds (such as 1e30) is refused whole, never read in part.
            if (!WholeWithinRange(f, text, names[size_t(i)].c_str(), -32768.0, 65535.0)) return false;
            const bool whole = f.refuses_outside || tells;
            if (!kw_short(text, names[size_t(i)].c_str(), &rgb[i], whole ? 1 : 0, whole ? 0 : 255)) return false;
            if (tells && (rgb[i] < 0 || rgb[i] > 255)) {
                const short at = std::clamp<short>(rgb[i], 0, 255);
                MarkHeld(held, rgb[i], at);
                rgb[i] = at;
            }
            if (rgb[i] < 0 || rgb[i] > 255) return script_parse_fail(f.refusal);
        }
        value = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
        return true;
    } else {
        return kw_double(text, name, &value, limit.least, limit.most);
    }
}

// A text value's stored size: its length byte, at most 255 bytes and a pad
// to an even length.
// Kept out of line: inlined into the size of a field that holds no text,
// GCC would take the text's read for a read of the number's bytes.
[[gnu::noinline]] uint32_t PaddedTextSize(const std::string& text) {
    const uint32_t n = 1 + uint32_t(std::min<std::size_t>(text.size(), 255));
    return n + n % 2;
}

} // namespace

[[gnu::noinline]] uint32_t TextBytesSize(ConstFieldValue v) {
    return v.type == FieldType::kText ? uint32_t(static_cast<const std::string*>(v.at)->size()) : 0;
}

uint32_t ValueSize(ConstFieldValue v) {
    return v.type == FieldType::kText ? PaddedTextSize(*static_cast<const std::string*>(v.at)) : FieldSizeOf(v.type);
}

bool HoldText(const FieldProps& f, FieldValue v) {
    if (v.type != FieldType::kText) return true;
    if (f.row_keyword) return true; // a table's range is its values'
    auto& text = *static_cast<std::string*>(v.at);
    if (f.text.holds(double(text.size()))) return true;
    if (f.refuses_outside) return false;
    const std::size_t most = std::size_t(std::max(0.0, f.text.most));
    // A longer text is cut before a character that would not fit whole.
    text.resize(text.size() > most ? Utf8PrefixLength(text, most) : most);
    return true;
}

uint32_t FieldSizeOf(FieldType type) {
    switch (type) {
    case FieldType::kShort: return StreamSize<int16_t>();
    case FieldType::kLong: return StreamSize<int32_t>();
    case FieldType::kFloat: return StreamSize<float>();
    case FieldType::kDouble: return StreamSize<double>();
    case FieldType::kColour: return StreamSize<uint32_t>();
    case FieldType::kText: return 2; // the empty string
    case FieldType::kByte: break;
    }
    return StreamSize<uint8_t>();
}

bool ReadValue(const FieldProps& f, FieldValue value, session_channel* channel, bool check) {
    // A text is read to its first zero byte; its size in the stream is
    // what it keeps.
    if (value.type == FieldType::kText && f.block) {
        auto& table = *static_cast<std::string*>(value.at);
        table.assign(f.block, '\0');
        return session_get_bytes(channel, table.data(), short(f.block), 0) == 0;
    }
    if (value.type == FieldType::kText) return session_get_pstring2(channel, *static_cast<std::string*>(value.at)) == 0;
    return WithValue(value, [&](auto& member) {
        using T = std::remove_cvref_t<decltype(member)>;
        T v{};
        if (session_get_bytes(channel, reinterpret_cast<char*>(&v), short(sizeof(T)), StreamKind<T>()) != 0)
            return false;
        if (check && !f.stored.holds(double(v))) {
            if (!f.holds_stored) {
                StoredValueRefused() = &f;
                return false;
            }
            v = double(v) < f.stored.least ? T(f.stored.least) : T(f.stored.most);
        }
        member = v;
        return true;
    });
}

bool ReadRest(const FieldProps& f, FieldValue value, session_channel* channel, int64_t rest) {
    if (value.type != FieldType::kText || rest < 0 || rest > std::numeric_limits<int32_t>::max() ||
        !f.stored.holds(double(rest)))
        return false;
    std::string bytes(size_t(rest), '\0');
    for (int64_t at = 0; at < rest;) {
        const short n = short(std::min<int64_t>(rest - at, 32766));
        if (session_get_bytes(channel, bytes.data() + at, n, 0) != 0) return false;
        at += n;
    }
    auto& text = *static_cast<std::string*>(value.at);
    text.clear();
    if (rest == 0) return true;
    text.assign(bytes, 1, std::string::npos);
    text.resize(uint8_t(bytes[0]), '\0');
    return true;
}

// Takes the words of a keyword of several ("center X") but the last, which
// is left to the value's reader; the name's last word, or null when a word
// is missing.
const char* TakeLeadingWords(char** text, const char* name) {
    const char* last = name ? std::strrchr(name, ' ') : nullptr;
    if (!last) return name;
    const std::string lead(name, last);
    for (size_t at = 0; at < lead.size();) {
        const size_t end = std::min(lead.find(' ', at), lead.size());
        if (end > at && !kw_next(text, lead.substr(at, end - at).c_str())) return nullptr;
        at = end + 1;
    }
    return last + 1;
}

int WholeValue(ConstFieldValue value) {
    if (value.type == FieldType::kText) return 0;
    return WithValue(value, [](const auto& member) {
        using T = std::remove_cvref_t<decltype(member)>;
        if constexpr (std::is_floating_point_v<T>)
            return std::isfinite(member) && std::fabs(member) < 2e9 ? int(member) : 0;
        else
            return int(member);
    });
}

void SetSwitch(FieldValue value, bool on) {
    if (value.type == FieldType::kText) return;
    WithValue(value, [on](auto& member) { member = on ? 1 : 0; });
}

bool ParseCheckWordValue(const FieldProps& f, FieldValue value, char** text) {
    if (*f.name) {
        const char* last = TakeLeadingWords(text, f.name);
        if (!last || !kw_next(text, last)) return false;
    }
    skwhit(text);
    char word[63];
    const char* on = f.words ? f.words[1] : "checked";
    const char* off = f.words ? f.words[0] : "unchecked";
    if (!getid(text, word, false)) return script_parse_fail(kErrNotACheckBox);
    const bool checked = std::strcmp(word, on) == 0;
    if (!checked && std::strcmp(word, off) != 0) return script_parse_fail(kErrNotACheckBox);
    if (value.type != FieldType::kShort) return false;
    *static_cast<int16_t*>(value.at) = checked ? 1 : 0;
    return true;
}

bool ParseValue(const FieldProps& f, FieldValue value, char** text, HeldValue* held) {
    if (f.unwritten) return true;
    if (f.flag_word) {
        if (kw_optional(text, f.name)) WithValue(value, [](auto& member) { member = 1; });
        return true;
    }
    if (f.optional && !kw_optional(text, f.name)) return true;
    if (f.check_word) return ParseCheckWordValue(f, value, text);
    // An optional field's keyword is taken already; a nameless one has none.
    // A colour's name holds its three keywords; another name of several words
    // is read word by word.
    const bool plain_name = !f.optional && *f.name;
    const char* name = !plain_name ? nullptr
                       : value.type == FieldType::kColour ? f.name
                                                          : TakeLeadingWords(text, f.name);
    if (plain_name && !name) return false;
    if (value.type == FieldType::kText)
        return (!name || kw_next(text, name)) &&
               (f.text_read ? f.text_read(text, *static_cast<std::string*>(value.at))
                            : input_qstring(text, *static_cast<std::string*>(value.at)));
    // A quoted number stands after its keyword.
    bool quoted = false;
    if (f.quotes_allowed) {
        if (name && !kw_next(text, name)) return false;
        name = nullptr;
        skwhit(text);
        quoted = **text == '"';
        if (quoted) ++*text;
    }
    // A refusing field, and one that tells what it held, reads the number
    // whole (the least above the most holds nothing) and checks it after.
    const bool tells = HoldsAndTells(f, value.type);
    const FieldRange limit = f.refuses_outside || tells ? FieldRange{1, 0} : f.text;
    if (!WithValue(value, [&](auto& member) { return ParseTyped(f, member, text, name, limit, held); }))
        return false;
    if (quoted) {
        if (**text != '"') return script_parse_fail(kErrStringIncomplete);
        ++*text;
    }
    if (f.refuses_outside || tells) {
        // A fixed-point value is checked in the line's units, as `text` gives
        // them. A value the text form wrote at an end, rounded past it in its
        // last decimal, is held at that end; one further out is refused, or
        // held and told.
        const double scale = f.fixed_point && !f.slider ? 65536.0 : 1.0;
        const double slack = WrittenSlack(f.format);
        const bool inside = WithValue(value, [&](auto& member) {
            using T = std::remove_cvref_t<decltype(member)>;
            // A colour's, a wide number's and a 16.16 real's values were
            // held or checked as they were read, a byte's before it was cut
            // and a line's real before it was made stored; a slider's value
            // is in 16.16 units as `text` is.
            if constexpr (std::is_same_v<T, uint32_t>) {
                return true;
            } else if constexpr (std::is_same_v<T, uint8_t>) {
                return !f.refuses_outside || f.text.holds(double(member));
            } else {
                if (f.slider) return !f.refuses_outside || f.text.holds(double(member));
                if (f.from_line || f.wide_number || (f.fixed_point && f.real_held)) return true;
                const double v = double(member) / scale;
                if (f.text.holds(v)) return true;
                // A float at its range's end as a float holds it.
                if constexpr (std::is_same_v<T, float>)
                    if (member >= float(f.text.least) && member <= float(f.text.most)) return true;
                // A number too large for a float is held as any other.
                if (std::isnan(v)) return false;
                const double end = NearerEnd(f.text, v);
                const bool rounded = std::fabs(v - end) <= slack;
                if (!rounded && f.refuses_outside) return false;
                if (!rounded) MarkHeld(held, v, end);
                if constexpr (std::is_floating_point_v<T>)
                    member = T(end * scale);
                else
                    member = T(end < 0 ? -std::trunc(-end * scale + 0.5) : std::trunc(end * scale + 0.5));
                return true;
            }
        });
        if (!inside) return script_parse_fail(f.refusal);
    }
    if (!f.within.any()) {
        const double scale = f.fixed_point && !f.slider ? 65536.0 : 1.0;
        const bool inside = WithValue(value, [&](auto& member) { return f.within.holds(double(member) / scale); });
        if (!inside) return script_parse_fail(f.refusal);
    }
    if (f.valid && !WithValue(value, [&](auto& member) { return f.valid(int32_t(member)); }))
        return script_parse_fail(f.refusal);
    // A slider's unit word follows its number, once the number is taken.
    if (f.slider && f.unit_optional) {
        skwhit(text);
        const char* unit = f.slider == kSliderPercent ? "percent" : f.slider == kSliderDegrees ? "degrees" : nullptr;
        if (unit) (void)kw_optional(text, unit);
        return true;
    }
    return !f.slider || slider_unit(text, f.slider);
}

namespace {

constexpr std::size_t kTextLineCharacters = 64;
// A hexadecimal sized text's digits.
constexpr char kDescriptorHexDigits[] = "0123456789ABCDEF";
// The most bytes one stream call moves.
constexpr std::size_t kStreamPiece = 32766;

} // namespace

namespace {

// A byte strict text lines cannot carry: a control character, or one of
// 128 or more.
bool StrictLinesRefuse(char ch) { return static_cast<signed char>(ch) < 32; }

// The strict form of ParseTextLines (see `strict_lines`).
bool ParseStrictTextLines(const FieldProps& f, std::string& text, int size) {
    text.clear();
    char buffer[260]; // a line of the script reader, its end included
    char* cursor = nullptr;
    while (int(text.size()) < size) {
        if (!continuation_line(&cursor, buffer, f.text_lines)) return false;
        for (;;) {
            if (StrictLinesRefuse(*cursor)) return script_parse_fail(f.refusal);
            text.push_back(*cursor++);
            if (int(text.size()) == size) break;
            skwhit(&cursor);
            if (*cursor == '\r' || *cursor == '\n' || *cursor == 0) break;
        }
    }
    // The last line must end after the text's last character.
    return size == 0 || assure_eol(&cursor);
}

} // namespace

bool ParseClosingLine(const char* keyword) {
    char line[260]; // a line of the script reader, its end included
    char* cursor = nullptr;
    return continuation_line(&cursor, line, keyword) && assure_eol(&cursor);
}

bool StrictLinesHold(ConstFieldValue value) {
    if (value.type != FieldType::kText) return true;
    const std::string& text = *static_cast<const std::string*>(value.at);
    return std::none_of(text.begin(), text.end(), StrictLinesRefuse);
}

bool ParseTextLines(const FieldProps& f, FieldValue value, int size) {
    if (value.type != FieldType::kText || size < 0) return false;
    if (f.strict_lines) return ParseStrictTextLines(f, *static_cast<std::string*>(value.at), size);
    auto& text = *static_cast<std::string*>(value.at);
    text.clear();
    if (f.hex_text) return parse_hex_lines(text, size_t(size));
    char buffer[260];
    while (int(text.size()) < size) {
        char* cursor = nullptr;
        if (!continuation_line(&cursor, buffer, f.text_lines)) return false;
        for (; *cursor != 0 && *cursor != '\r' && *cursor != '\n' && int(text.size()) < size; ++cursor) {
            const unsigned char ch = static_cast<unsigned char>(*cursor);
            if (ch == ' ' || ch == '\t') continue;
            if (ch < 32) return script_parse_fail(f.refusal);
            text.push_back(char(ch));
        }
    }
    return true;
}

bool ReadSizedText(FieldValue value, session_channel* channel, int size, int64_t rest) {
    // Checked before anything is allocated: a damaged size may be large.
    if (value.type != FieldType::kText || size < 0 || (rest >= 0 && size > rest)) return false;
    auto& text = *static_cast<std::string*>(value.at);
    text.assign(size_t(size), '\0');
    for (size_t at = 0; at < text.size();) {
        const short n = short(std::min(kStreamPiece, text.size() - at));
        if (session_get_bytes(channel, text.data() + at, n, 0) != 0) return false;
        at += size_t(n);
    }
    return true;
}

void PutSizedText(ConstFieldValue value, session_channel* channel) {
    if (value.type != FieldType::kText) return;
    const std::string& text = *static_cast<const std::string*>(value.at);
    for (size_t at = 0; at < text.size(); at += kStreamPiece)
        token_put_to(channel, text.data() + at, short(std::min(kStreamPiece, text.size() - at)), 0);
}

namespace {

// A format's conversion with another precision: its flags and width kept,
// the conversion 'f', 'e' or 'g' (false for another).
bool WithPrecision(const char* format, int precision, char* out, size_t size) {
    const char* percent = format ? std::strchr(format, '%') : nullptr;
    if (percent == nullptr) return false;
    const char* c = percent + 1;
    while (*c && std::strchr("-+ 0#", *c)) ++c;
    while (*c >= '0' && *c <= '9') ++c;
    const char* width_end = c;
    if (*c == '.') {
        ++c;
        while (*c >= '0' && *c <= '9') ++c;
    }
    if (*c == 'l') ++c;
    if (*c == 0 || !std::strchr("fFeEgG", *c)) return false;
    const int n = std::snprintf(out, size, "%.*s.%d%c%s", int(width_end - format), format, precision, *c, c + 1);
    return n > 0 && size_t(n) < size;
}

// The precision a format gives a real (6 when it names none).
int PrecisionOf(const char* format) {
    const char* percent = format ? std::strchr(format, '%') : nullptr;
    const char* point = percent ? std::strchr(percent, '.') : nullptr;
    return point ? std::atoi(point + 1) : 6;
}

// Whether field `f`'s reader reads `number` back to `member` (the field's
// stored form) without holding it to its range and telling so: the number
// read as a line gives it, the keyword aside. The reader's failure code is
// left as it was.
template <class T> bool ReadsBack(const FieldProps& f, const char* number, const T& member) {
    FieldProps bare = f;
    bare.name = "";
    bare.optional = false;
    bare.quotes_allowed = false;
    T read{};
    std::string text = number;
    char* cursor = text.data();
    const short code = err_code;
    const bool abort = err_abort;
    HeldValue held;
    const bool ok = ParseValue(bare, FieldValue{TypeOf<T>(), &read}, &cursor, &held);
    err_code = code;
    err_abort = abort;
    return ok && !held.held && read == member;
}

// A real value written through the field's format; when its reader would not
// read the text back to the stored value, with as many more decimals as it
// takes, so that a replay plays the value recorded. A value no precision
// gives back (one the reader holds to its range, or no number) keeps the
// format's form.
template <class T>
void WriteReal(const FieldProps& f, char* out, size_t size, double v, const T& member) {
    std::snprintf(out, size, f.format, v);
    if (!std::isfinite(v) || ReadsBack(f, out, member)) return;
    char wider[32];
    char text[512];
    for (int precision = PrecisionOf(f.format) + 1; precision <= 60; ++precision) {
        if (!WithPrecision(f.format, precision, wider, sizeof wider)) return;
        std::snprintf(text, sizeof text, wider, v);
        if (ReadsBack(f, text, member)) {
            std::snprintf(out, size, "%s", text);
            return;
        }
    }
}

} // namespace

void AppendValue(const FieldProps& f, ConstFieldValue value, std::string& line) {
    if (f.row_keyword && value.type == FieldType::kText) {
        const std::string& table = *static_cast<const std::string*>(value.at);
        for (int row = 0; row < f.rows; ++row) {
            line += '\n';
            line += f.row_indent;
            line += f.row_keyword;
            line += ' ' + std::to_string(row) + ':';
            for (int k = 0; k < f.row_values; ++k) {
                const std::size_t at = std::size_t(row) * f.row_stride + std::size_t(k);
                line += ' ' + std::to_string(at < table.size() ? int(int8_t(table[at])) : 0);
            }
        }
        return;
    }
    if (f.worded && value.type == FieldType::kText) {
        const std::string& stored = *static_cast<const std::string*>(value.at);
        const std::size_t most = std::size_t(std::max(0.0, std::min(f.text.most, 65535.0)));
        line += " \"" + stored.substr(0, std::min(stored.find('\0'), most)) + '"';
        return;
    }
    if (f.unwritten) return;
    if (f.text_lines && value.type == FieldType::kText) {
        const std::string& text = *static_cast<const std::string*>(value.at);
        if (f.hex_text) {
            for (size_t at = 0; at < text.size(); at += kTextLineCharacters) {
                line += std::string("\n  ") + f.text_lines + "  ";
                for (size_t i = at; i < std::min(text.size(), at + kTextLineCharacters); ++i) {
                    line += kDescriptorHexDigits[static_cast<unsigned char>(text[i]) >> 4];
                    line += kDescriptorHexDigits[static_cast<unsigned char>(text[i]) & 15];
                }
            }
            return;
        }
        for (size_t at = 0; at < text.size(); at += kTextLineCharacters)
            line += std::string("\n  ") + f.text_lines + "  " + text.substr(at, kTextLineCharacters);
        return;
    }
    if (f.flag_word) {
        if (WithValue(value, [](const auto& member) { return member != 0; })) {
            line += ' ';
            line += f.name;
        }
        return;
    }
    if (value.type == FieldType::kText) {
        line += ' ';
        if (*f.name) {
            line += f.name;
            line += ' ';
        }
        const std::string& kept = *static_cast<const std::string*>(value.at);
        if (f.text_written) {
            line += f.text_written(kept);
            return;
        }
        line += '"';
        if (f.breaks_blanked) {
            for (char ch : kept) line += ch == '"' || ch == '\r' || ch == '\n' || ch == 0 ? ' ' : ch;
        } else {
            line += kept;
        }
        line += '"';
        return;
    }
    char number[512];
    bool named = true;
    WithValue(value, [&](const auto& member) {
        using T = std::remove_cvref_t<decltype(member)>;
        if (f.check_word && f.words)
            std::snprintf(number, sizeof number, "%s", f.words[member != 0 ? 1 : 0]);
        else if (f.check_word)
            std::snprintf(number, sizeof number, "%s", member != 0 ? "checked" : "unchecked");
        else if constexpr (std::is_same_v<T, uint32_t>) {
            const std::vector<std::string> names = ColourNames(f.name);
            const uint32_t c = member;
            std::snprintf(number, sizeof number, "%s %d %s %d %s %d", names[0].c_str(), int((c >> 16) & 0xFF),
                          names[1].c_str(), int((c >> 8) & 0xFF), names[2].c_str(), int(c & 0xFF));
            named = false;
        } else if constexpr (std::is_same_v<T, int32_t>) {
            if (f.slider)
                std::snprintf(number, sizeof number, "%s", slider_text(int(member), f.slider).c_str());
            else if (f.to_line)
                WriteReal(f, number, sizeof number, f.to_line(member), member);
            else if (f.fixed_point)
                WriteReal(f, number, sizeof number, double(member) / 65536.0, member);
            else
                std::snprintf(number, sizeof number, f.format, int(member));
        } else if constexpr (std::is_same_v<T, int16_t>) {
            if (f.unit_fraction)
                WriteReal(f, number, sizeof number, double(uint16_t(member)) / 65536.0, member);
            else if (f.written_as_truth)
                std::snprintf(number, sizeof number, f.format, member != 0 ? 1 : 0);
            else if (f.unsigned_text)
                std::snprintf(number, sizeof number, f.format, int(uint16_t(member)));
            else
                std::snprintf(number, sizeof number, f.format, int(member));
        } else if constexpr (std::is_integral_v<T>)
            std::snprintf(number, sizeof number, f.format, int(member));
        else
            WriteReal(f, number, sizeof number, double(member), member);
    });
    line += ' ';
    if (named && *f.name) {
        line += f.name;
        line += ' ';
    }
    line += number;
}

void PutValue(ConstFieldValue value, session_channel* channel) {
    if (value.type == FieldType::kText) {
        const std::string& text = *static_cast<const std::string*>(value.at);
        const std::size_t n = std::min<std::size_t>(text.size(), 255);
        std::string padded(1, char(n));
        padded.append(text, 0, n);
        if (padded.size() % 2) padded.push_back('\0');
        token_put_to(channel, padded.data(), short(padded.size()), 0);
        return;
    }
    WithValue(value, [&](const auto& member) {
        using T = std::remove_cvref_t<decltype(member)>;
        token_put_to(channel, &member, short(sizeof(T)), StreamKind<T>());
    });
}

void ListField(const FieldProps& f, int offset, uint32_t size) {
    const FieldListing& l = f.list;
    if (f.row_keyword && l.control == ListControl::kCharCheckBox) {
        for (int row = 0; row < f.rows; ++row)
            for (int k = 0; k < f.row_values; ++k) add_sl_char_check_box(l.label, offset + row * f.row_stride + k);
        return;
    }
    switch (l.control) {
    case ListControl::kRadioButtons: add_sl_radio_buttons(l.label, offset, l.extra); break;
    case ListControl::kSliderShort: add_sl_slider_short(l.label, offset, short(l.least), short(l.most), l.extra); break;
    case ListControl::kSliderUnsignedShort:
        add_sl_slider_ushort(l.label, offset, (unsigned short)(l.least), (unsigned short)(l.most),
                             (unsigned short)(l.step), l.extra);
        break;
    case ListControl::kSliderFloat:
        add_sl_slider_float(l.label, offset, float(l.least), float(l.most), float(l.step), l.extra);
        break;
    case ListControl::kSliderDouble: add_sl_slider_double(l.label, offset, l.least, l.most, l.step, l.extra); break;
    case ListControl::kSliderFixed:
        if (l.key)
            add_sl_slider_fixed(std::string(l.key), offset, int(l.least), int(l.most), int(l.step), l.extra);
        else
            add_sl_slider_fixed(l.label, offset, int(l.least), int(l.most), int(l.step), l.extra);
        break;
    case ListControl::kCheckBox:
        if (l.key)
            add_sl_check_box(std::string(l.key), offset);
        else
            add_sl_check_box(l.label, offset);
        break;
    case ListControl::kPixel: add_sl_Pixel(l.label, offset); break;
    case ListControl::kShort:
        if (l.key)
            add_sl_short(std::string(l.key), offset, short(l.least), short(l.most));
        else
            add_sl_short(l.label, offset, short(l.least), short(l.most));
        break;
    case ListControl::kFloat: add_sl_float(l.label, offset, float(l.least), float(l.most)); break;
    case ListControl::kFixed: add_sl_Fixed(l.label, offset, int(l.least), int(l.most)); break;
    case ListControl::kDouble: add_sl_double(l.label, offset, l.least, l.most); break;
    case ListControl::kLong: add_sl_long(l.label, offset, int(l.least), int(l.most)); break;
    case ListControl::kPascalString: add_sl_pascal_string(l.label, offset, short(size)); break;
    case ListControl::kCharCheckBox: add_sl_char_check_box(l.label, offset); break;
    case ListControl::kStringBlocks:
        for (uint32_t at = 0; at < size; at += 20)
            add_sl_string_block(l.label, offset + int(at), short(std::min<uint32_t>(20, size - at)));
        break;
    case ListControl::kWordString: add_sl_word_string(l.label, offset, short(size)); break;
    case ListControl::kNone: break;
    }
}

void PutBlock(const FieldProps& f, ConstFieldValue value, session_channel* channel) {
    if (value.type != FieldType::kText) return;
    std::string table = *static_cast<const std::string*>(value.at);
    table.resize(f.block, '\0');
    token_put_to(channel, table.data(), short(f.block), 0);
}

namespace {

// The body bytes one stream call moves, and the bytes of one text line.
constexpr uint32_t kDescriptorBodyPiece = 32000;
constexpr std::size_t kDescriptorBodyBytesPerLine = 64;

} // namespace

bool ParseBodyBytes(const BodyForm& form, char** text, std::string& bytes) {
    // The size says how many bytes follow: checked, not held to a range.
    int size = 0;
    if (!kw_long(text, "size", &size, std::numeric_limits<int>::min(), std::numeric_limits<int>::max())) return false;
    if (size < 0 || uint32_t(size) > form.most || (form.even && size % 2 != 0)) return script_parse_fail(kErrOutOfRange);
    if (!assure_eol(text)) return false;
    bytes.clear();
    try {
        bytes.reserve(std::size_t(size));
    } catch (const std::bad_alloc&) {
        (void)stop_alert(kOutOfMemoryAlert);
        return false;
    }
    return parse_hex_lines(bytes, std::size_t(size));
}

[[gnu::noinline]] std::string BodySizeText(const std::string& bytes) { return " size " + std::to_string(bytes.size()); }

std::string BodyTextLines(const std::string& bytes) { return HexDataLines(bytes, kDescriptorBodyBytesPerLine); }

bool ReadBodyBytes(const BodyForm& form, session_channel* channel, uint32_t n, std::string& bytes) {
    if (n > form.most) return false;
    if (form.makes_room) (void)Zantiq::Orvella::Utility::TileMemoryPrep(n);
    const auto unread = [&form] {
        if (form.alerts_unread) (void)stop_alert(kOutOfMemoryAlert);
        return false;
    };
    try {
        bytes.assign(n, '\0');
    } catch (const std::bad_alloc&) {
        return unread();
    }
    for (uint32_t done = 0; done < n; done += kDescriptorBodyPiece) {
        const short piece = short(std::min(kDescriptorBodyPiece, n - done));
        if (session_get_bytes(channel, bytes.data() + done, piece, form.kind) != 0) return unread();
    }
    if (form.padded && !bytes.empty() && bytes.back() == '\0') bytes.pop_back();
    return true;
}

void PutBodyBytes(const BodyForm& form, session_channel* channel, const std::string& bytes) {
    for (std::size_t at = 0; at < bytes.size(); at += kDescriptorBodyPiece)
        token_put_to(channel, bytes.data() + at, short(std::min<std::size_t>(kDescriptorBodyPiece, bytes.size() - at)), form.kind);
}

bool ParseTableRows(const FieldProps& f, FieldValue value) {
    if (value.type != FieldType::kText) return false;
    auto& table = *static_cast<std::string*>(value.at);
    table.assign(f.block, '\0');
    for (int line = 0; line < f.rows; ++line) {
        char buffer[260];
        char* cursor = nullptr;
        if (!continuation_line(&cursor, buffer, f.row_keyword)) return false;
        short row = 0;
        if (!getshort(&cursor, &row)) return script_parse_fail(number_overflowed() ? kErrNumberTooLarge : kErrNumberMissing);
        if (row < 0 || row >= f.rows) return script_parse_fail(kErrOutOfRange);
        // The colon follows the row's number directly.
        if (*cursor != ':') return script_parse_fail(kErrKeywordMissing);
        ++cursor;
        for (int k = 0; k < f.row_values; ++k) {
            skwhit(&cursor);
            short v = 0;
            if (!getshort(&cursor, &v)) return script_parse_fail(kErrNumberMissing);
            if (!f.text.holds(v)) return script_parse_fail(kErrOutOfRange);
            const std::size_t at = std::size_t(row) * f.row_stride + std::size_t(k);
            if (at < table.size()) table[at] = char(uint8_t(v));
        }
        if (!assure_eol(&cursor)) return false;
    }
    return true;
}

bool ReadWordedText(const FieldProps& f, FieldValue value, session_channel* channel, int64_t rest, uint32_t later) {
    if (value.type != FieldType::kText) return false;
    int16_t n = 0;
    if (session_get_bytes(channel, reinterpret_cast<char*>(&n), 2, 1) != 0) return false;
    // Checked before anything is allocated: a damaged count may be large.
    if (n < 0 || !f.stored.holds(n) || (rest >= 0 && 2 + int64_t(n) + int64_t(later) > rest)) return false;
    auto& stored = *static_cast<std::string*>(value.at);
    stored.assign(std::size_t(n), '\0');
    return n == 0 || session_get_bytes(channel, stored.data(), n, 0) == 0;
}

void PutWordedText(ConstFieldValue value, session_channel* channel) {
    if (value.type != FieldType::kText) return;
    const std::string& stored = *static_cast<const std::string*>(value.at);
    const int16_t n = int16_t(std::min<std::size_t>(stored.size(), 32766));
    token_put_to(channel, &n, 2, 1);
    token_put_to(channel, stored.data(), n, 0);
}

namespace {

// A value of any number type, which a held field's member is converted to.
union StoredValue {
    int16_t s;
    int32_t l;
    float f;
    double d;
    uint32_t c;
    uint8_t b;
};

// The held member's value in the token's type; false when the member is not
// of the type the form converts.
bool StoredOf(const FieldProps& f, ConstFieldValue v, StoredValue& stored) {
    stored.d = 0;
    if (v.type != f.held.member || f.held.stored == FieldType::kText) return false;
    f.held.to_stored(v.at, &stored);
    return true;
}

} // namespace

bool ReadHeld(const FieldProps& f, FieldValue v, session_channel* channel, bool check) {
    StoredValue stored;
    if (!StoredOf(f, v, stored) || !ReadValue(f, {f.held.stored, &stored}, channel, check)) return false;
    f.held.to_member(&stored, v.at);
    return true;
}

namespace {

// A line's field as an alert names it: its line's keyword and its own ("blobs
// numberOfBlobs"), or for a nameless field that opens a continuation line,
// that line's keyword.
std::string FieldNamed(const char* keyword, const FieldProps& f) {
    std::string named = keyword != nullptr ? keyword : "";
    const char* own = f.name != nullptr && *f.name ? f.name : f.continued;
    if (own != nullptr && *own) named += (named.empty() ? "" : " ") + std::string(own);
    return named;
}

} // namespace

std::string HeldValueNote(const char* keyword, const FieldProps& f, const HeldValue& held) {
    char values[96];
    std::snprintf(values, sizeof values, " %.10g is held at %.10g", held.given, held.at);
    // The line the value stands in: a line of several read so far names its
    // own, not the last of them.
    return "line " + std::to_string(script_reader().lnumber) + ": " + FieldNamed(keyword, f) + values;
}

void TellHeldValues(const std::vector<std::string>& notes) {
    script_text_reader& reader = script_reader();
    for (const std::string& note : notes) {
        if (reader.held.size() < script_text_reader::kMostHeldNotes)
            reader.held.push_back(note);
        else
            ++reader.held_untold;
    }
}

void NoteFailingField(const char* keyword, const FieldProps& f) {
    switch (err_code) {
    case kErrNumberMissing:
    case kErrNotANumber:
    case kErrNumberTooLarge:
    case kErrOutOfRange: break;
    default: return;
    }
    script_reader().failing_field = FieldNamed(keyword, f);
}

bool RefusePlayedValue(const char* keyword, const FieldProps& f) {
    std::wstring message;
    GetIndexString(message, 10, f.refusal);
    const std::string named = FieldNamed(keyword, f);
    if (!named.empty()) message += L": " + utf8_to_w(named);
    TKvoStringUTF8 text;
    text.FromUTF8(w_to_utf8(message).c_str());
    TKvoStringUTF8 unset;
    unset.FromUTF8(CParamText::kPlaceholder);
    _ParamText(text, unset, unset, unset);
    (void)stop_alert(111, 130, TKvoStringUTF8(), 0);
    aborted = true;
    return false;
}

bool PlayedWithin(const char* keyword, const FieldProps& f, ConstFieldValue v) {
    return WithValue(v, [&](const auto& member) { return f.played_within.holds(double(member)); }) ||
           RefusePlayedValue(keyword, f);
}

const FieldProps*& StoredValueRefused() {
    static const FieldProps* refused = nullptr;
    return refused;
}

bool RefusedAsPlayed(const char* keyword) {
    const FieldProps* f = StoredValueRefused();
    StoredValueRefused() = nullptr;
    return f != nullptr && RefusePlayedValue(keyword, *f);
}

bool ParseHeld(const FieldProps& f, FieldValue v, char** text, HeldValue* held) {
    StoredValue stored;
    if (!StoredOf(f, v, stored) || !ParseValue(f, {f.held.stored, &stored}, text, held)) return false;
    f.held.to_member(&stored, v.at);
    return true;
}

void AppendHeld(const FieldProps& f, ConstFieldValue v, std::string& line) {
    StoredValue stored;
    if (StoredOf(f, v, stored)) AppendValue(f, {f.held.stored, &stored}, line);
}

void PutHeld(const FieldProps& f, ConstFieldValue v, session_channel* channel) {
    StoredValue stored;
    if (StoredOf(f, v, stored)) PutValue({f.held.stored, &stored}, channel);
}

} // namespace Zantiq::Orvella::Script::descriptor_detail

namespace Zantiq::Orvella::Script {

std::string HexDataLines(const std::string& bytes, std::size_t perLine) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const std::size_t step = perLine > 0 ? perLine : 64;
    std::string lines;
    for (std::size_t at = 0; at < bytes.size(); at += step) {
        lines += "  hex_data  ";
        for (std::size_t i = at; i < std::min(bytes.size(), at + step); ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            lines += kDigits[byte >> 4];
            lines += kDigits[byte & 15];
        }
        lines += '\n';
    }
    return lines;
}

} // namespace Zantiq::Orvella::Script
