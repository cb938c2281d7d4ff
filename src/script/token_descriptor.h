// A script line declared once: its token type, keyword and fields (the
// record member each fills, its stream form, text name and number format or
// text form (a slider's, a check box's word, a flag word, a colour triple),
// the ranges a line and a stored token may give, and the script list's
// control), from which reading text, writing tokens and text, listing and
// replay are all made. A handler built from a descriptor answers every request of the
// handler protocol; the area only supplies what a played token does.
#pragma once

#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_in.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "script/text_args.h"
#include "script/vocabulary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

struct playback_state;

namespace Zantiq::Orvella::Script {

// The values a field may hold; a value outside it (or not a number) is taken
// to the nearer end when a line gives it and refuses the token when a stored
// token holds it. kAnyValue checks nothing.
struct FieldRange {
    double least = -std::numeric_limits<double>::infinity();
    double most = std::numeric_limits<double>::infinity();

    bool any() const { return least == -std::numeric_limits<double>::infinity() && most == -least; }
    bool holds(double v) const { return any() || (v >= least && v <= most); }
};
inline constexpr FieldRange kAnyValue{};

// How the script list shows a field's value.
enum class ListControl : uint8_t {
    kNone,
    kRadioButtons,
    kSliderShort,
    kSliderFloat,
    kSliderDouble,
    kSliderFixed,
    kCheckBox,
    kPixel,
    kShort,
    kFloat,
    kFixed,
    kDouble,
    kLong,
};

struct FieldListing {
    ListControl control = ListControl::kNone;
    short label = 0; // number in the script list's string list
    double least = 0, most = 0, step = 0;
    short extra = 0; // the slider's digits or scale; the radio buttons' count
    // The label's key in the string table, in place of `label` (a check box,
    // a short or a 16.16 slider).
    const char* key = nullptr;
};

inline FieldListing RadioButtons(short label, short count) { return {ListControl::kRadioButtons, label, 0, 0, 0, count}; }
inline FieldListing SliderShort(short label, short least, short most, short extra) {
    return {ListControl::kSliderShort, label, double(least), double(most), 0, extra};
}
inline FieldListing SliderFloat(short label, double least, double most, double step, short extra) {
    return {ListControl::kSliderFloat, label, least, most, step, extra};
}
inline FieldListing SliderDouble(short label, double least, double most, double step, short extra) {
    return {ListControl::kSliderDouble, label, least, most, step, extra};
}
inline FieldListing SliderFixed(short label, int least, int most, int step, short extra) {
    return {ListControl::kSliderFixed, label, double(least), double(most), double(step), extra};
}
inline FieldListing CheckBox(short label) { return {ListControl::kCheckBox, label, 0, 0, 0, 0}; }
inline FieldListing Pixel(short label) { return {ListControl::kPixel, label, 0, 0, 0, 0}; }
inline FieldListing DoubleValue(short label, double least, double most) {
    return {ListControl::kDouble, label, least, most, 0, 0};
}
inline FieldListing FloatValue(short label, float least, float most) {
    return {ListControl::kFloat, label, double(least), double(most), 0, 0};
}
inline FieldListing FixedValue(short label, int least, int most) {
    return {ListControl::kFixed, label, double(least), double(most), 0, 0};
}
inline FieldListing ShortValue(short label, short least, short most) {
    return {ListControl::kShort, label, double(least), double(most), 0, 0};
}
inline FieldListing LongValue(short label, int least, int most) {
    return {ListControl::kLong, label, double(least), double(most), 0, 0};
}

// A 32-bit unsigned member is a colour word 0x00RRGGBB: its name holds the
// three keywords of its red, green and blue values (0 to 255), split by blanks.
// An 8-bit member is one byte of the stream (a flag byte), read from a line
// as a whole number held to `text` or as its flag word.
template <class Record> struct TokenField {
    using Member = std::variant<int16_t Record::*, int32_t Record::*, float Record::*, double Record::*,
                                uint32_t Record::*, uint8_t Record::*>;

    const char* name;             // the value's keyword in the line
    Member member;                // where the record keeps it (its default there too)
    FieldRange text;              // what a line may give
    FieldRange stored = kAnyValue; // what a stored token may hold
    const char* format = "%d";    // the number's text form
    FieldListing list = {};
    // The line may leave the keyword and its value out; the default stays.
    bool optional = false;
    // A line's value outside `text` is refused (out of range) instead of
    // being held to it.
    bool refuses_outside = false;
    // A 32-bit member holds a 16.16 fixed-point number: the line's real,
    // rounded half away from zero (`text` in the line's units).
    bool fixed_point = false;
    // A 32-bit member holds a slider's 16.16 value in the slider's text form:
    // a whole percentage or number of degrees and its unit word, a real or a
    // whole number (slider_number); `text` is in 16.16 units. The field is
    // nameless.
    SliderParameterType slider = SliderParameterType(0);
    // A line's whole-number value this refuses (checked after `text`) is
    // refused with `refusal`; a stored token is not checked by it.
    bool (*valid)(int32_t) = nullptr;
    // A 16-bit value read as a 32-bit whole number (0x hexadecimal and 0
    // octal too); a refusing field checks the number before it is cut to 16
    // bits.
    bool wide_number = false;
    // A 16-bit value written as its keyword alone when it is not 0 and left
    // out when 0; a line sets it to 1 when the keyword stands there.
    bool flag_word = false;
    // The line leaves the value out: a line stores the record's default and
    // the text form has no word of it.
    bool unwritten = false;
    // A 16-bit value written as a check box's word: "checked" for any value
    // but 0, "unchecked" for 0; a line giving another word is refused.
    bool check_word = false;
    // The failure code of a value `refuses_outside` refuses.
    short refusal = kErrOutOfRange;
    // A word that stands before the keyword, shared by the fields after it in
    // the text line that name the same word ("offset x 1 y 2"): written and
    // read once, where the field before names another or none.
    const char* group = nullptr;
    // The field opens a continuation line of this keyword: the text line
    // ends before it and the next line begins with the keyword.
    const char* continued = nullptr;
    // A stored token's value outside `stored` is taken to the nearer end
    // instead of refusing the token.
    bool holds_stored = false;
    // A fixed-point field's real is held to `text` before it is made 16.16,
    // its half rounded up, so no real is too large for the line.
    bool real_held = false;
};

// How a stored token's length is checked against the line's.
enum class LengthCheck : uint8_t {
    kNone,
    kReplayExact, // playback refuses any other length: the token is not this command's
    kExact,       // writing and playback refuse any other length
    kAllExact,    // writing, playback and listing refuse any other length
    kAtLeast,     // writing, playback and listing refuse a shorter token
    kAtLeastPlayed, // writing and playback refuse a shorter token; the list shows what it holds
};

template <class Record> struct TokenDescriptor {
    short token;
    const char* keyword;
    std::vector<TokenField<Record>> fields;
    // A token of only its header (an older recording) holds every field's
    // default; it lists no values.
    bool header_only_defaults = false;
    // A parsed line's check beyond the ranges; false refuses the line (it
    // sets the failure code itself).
    bool (*accept)(const Record&) = nullptr;
    LengthCheck length_check = LengthCheck::kNone;
    // The script list shows each field's control where the reader stands and
    // goes on past values the token lacks.
    bool lists_unread = false;
    // The script list checks a token as playback does (its length, then its
    // values' stored ranges) once it has shown the first value's control.
    bool lists_checked = false;
    // A line of two keywords: the second sets bit 0 of the token's header
    // argument, which the record keeps in `alternate`.
    const char* alternate_keyword = nullptr;
    bool Record::*alternate = nullptr;
    // The script list shows nothing of the token and reads none of it.
    bool unlisted = false;
    // The script list shows every field's control at its place in a whole
    // token before it reads any value; a token that lacks one lists as
    // damaged.
    bool lists_ahead = false;
    // The header argument every token of the line carries (the encoded
    // number of the setting a parameter change names).
    uint16_t argument = 0;
    // The fields' order in the text line (indexes into `fields`) where it is
    // not the token's; empty: the token's order.
    std::vector<uint8_t> text_order = {};
};

// The field at place `i` of the descriptor's text line.
template <class Record> const TokenField<Record>& TextField(const TokenDescriptor<Record>& d, size_t i) {
    return d.fields[d.text_order.empty() ? i : d.text_order[i]];
}

// The record of a line of no values: the keyword alone on its line.
struct NoValues {};
inline TokenDescriptor<NoValues> BareLine(short token, const char* keyword,
                                          LengthCheck length_check = LengthCheck::kNone) {
    return {token, keyword, {}, false, nullptr, length_check};
}

// The token type of a change of a 16-bit setting; the setting's number
// rides in the header argument.
inline constexpr short kShortParameterToken = 6;

// A line whose token is a change of the 16-bit setting `parameter`.
template <class Record>
TokenDescriptor<Record> ShortParameterLine(short parameter, const char* keyword,
                                           std::vector<TokenField<Record>> fields) {
    TokenDescriptor<Record> d{kShortParameterToken, keyword, std::move(fields)};
    d.argument = encode_parameter_number(parameter);
    return d;
}

// The token type of a change of a 32-bit setting.
inline constexpr short kLongParameterToken = 5;

// A line whose token is a change of the 32-bit setting `parameter`.
template <class Record>
TokenDescriptor<Record> LongParameterLine(short parameter, const char* keyword,
                                          std::vector<TokenField<Record>> fields) {
    TokenDescriptor<Record> d{kLongParameterToken, keyword, std::move(fields)};
    d.argument = encode_parameter_number(parameter);
    return d;
}

// A switch written as its keyword alone when on, kept in `member` (16 bits
// or a byte) as 1 or 0.
template <class Record, class T> TokenField<Record> FlagWord(const char* name, T Record::*member) {
    static_assert(std::is_same_v<T, int16_t> || std::is_same_v<T, uint8_t>);
    TokenField<Record> f{name, member, kAnyValue};
    f.flag_word = true;
    return f;
}

// A nameless check box's word kept in `member`.
template <class Record> TokenField<Record> CheckWord(int16_t Record::*member, FieldListing list) {
    TokenField<Record> f{"", member, kAnyValue, kAnyValue, "%d", list};
    f.check_word = true;
    return f;
}

// The record of a check box's line: its word as 1 (checked) or 0.
struct CheckBoxValue {
    int16_t on = 0;
};

// A check box's line "KEYWORD checked|unchecked", a change of the 16-bit
// setting `parameter`; the script list shows its check box under `label`.
inline TokenDescriptor<CheckBoxValue> CheckBoxLine(short parameter, const char* keyword, short label) {
    return ShortParameterLine<CheckBoxValue>(parameter, keyword,
                                             {CheckWord(&CheckBoxValue::on, CheckBox(label))});
}

// The record of a slider's line: its 16.16 value.
struct SliderValue {
    int32_t value = 0;
};

// A slider's line "KEYWORD value", the value in the slider's text form, a
// change of the 32-bit setting `parameter`. A line's value outside `refused`
// (16.16) is refused as out of range.
inline TokenDescriptor<SliderValue> SliderLine(short parameter, const char* keyword, SliderParameterType form,
                                               FieldListing list, FieldRange refused = kAnyValue) {
    TokenField<SliderValue> f{"", &SliderValue::value, refused, kAnyValue, "%d", list};
    f.slider = form;
    f.refuses_outside = !refused.any();
    return LongParameterLine<SliderValue>(parameter, keyword, {f});
}

namespace descriptor_detail {

template <class T> constexpr short StreamKind() {
    if constexpr (std::is_same_v<T, int16_t>) return 1;
    else if constexpr (std::is_same_v<T, uint32_t>) return 2;
    else if constexpr (std::is_same_v<T, int32_t>) return 3;
    else if constexpr (std::is_same_v<T, float>) return 4;
    else if constexpr (std::is_same_v<T, uint8_t>) return 0;
    else return 5;
}

template <class T> constexpr uint32_t StreamSize() { return std::is_same_v<T, double> ? 12 : uint32_t(sizeof(T)); }

template <class Record> bool ReadField(const TokenField<Record>& f, session_channel* channel, Record& r, bool check) {
    return std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(r.*member)>;
            T v{};
            if (session_get_bytes(channel, reinterpret_cast<char*>(&v), short(sizeof(T)), StreamKind<T>()) != 0)
                return false;
            if (check && !f.stored.holds(double(v))) {
                if (!f.holds_stored) return false;
                v = double(v) < f.stored.least ? T(f.stored.least) : T(f.stored.most);
            }
            r.*member = v;
            return true;
        },
        f.member);
}

// The three keywords of a colour field's name.
inline std::vector<std::string> ColourNames(const char* names) {
    std::vector<std::string> out(1);
    for (const char* c = names; *c; ++c) {
        if (*c == ' ')
            out.emplace_back();
        else
            out.back() += *c;
    }
    out.resize(3);
    return out;
}

// A check box's word into a 16-bit member: 1 for "checked", 0 for
// "unchecked".
template <class Record> bool ParseCheckWord(const TokenField<Record>& f, char** text, Record& r) {
    skwhit(text);
    char word[63];
    if (!getid(text, word, false)) return script_parse_fail(kErrNotACheckBox);
    const bool checked = std::strcmp(word, "checked") == 0;
    if (!checked && std::strcmp(word, "unchecked") != 0) return script_parse_fail(kErrNotACheckBox);
    return std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(r.*member)>;
            if constexpr (std::is_same_v<T, int16_t>) {
                r.*member = checked ? 1 : 0;
                return true;
            } else
                return false;
        },
        f.member);
}

template <class Record> bool ParseField(const TokenField<Record>& f, char** text, Record& r) {
    if (f.unwritten) return true;
    if (f.flag_word) {
        if (kw_optional(text, f.name))
            std::visit([&](auto member) { r.*member = 1; }, f.member);
        return true;
    }
    if (f.optional && !kw_optional(text, f.name)) return true;
    if (f.check_word) return ParseCheckWord(f, text, r);
    // An optional field's keyword is taken already; a nameless one has none.
    const char* name = f.optional || !*f.name ? nullptr : f.name;
    // A refusing field reads the number whole (the least above the most
    // holds nothing) and checks it after.
    const FieldRange limit = f.refuses_outside ? FieldRange{1, 0} : f.text;
    const bool read = std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(r.*member)>;
            if constexpr (std::is_same_v<T, int16_t>) {
                if (f.wide_number) {
                    int wide = 0;
                    if (!kw_int(text, name, &wide, int(limit.least), int(limit.most))) return false;
                    if (f.refuses_outside && !f.text.holds(wide)) return script_parse_fail(f.refusal);
                    r.*member = int16_t(wide);
                    return true;
                }
                return kw_short(text, name, &(r.*member), short(limit.least), short(limit.most));
            }
            else if constexpr (std::is_same_v<T, int32_t>) {
                if (f.slider) {
                    int stored = 0;
                    if (!slider_number(text, f.slider, &stored)) return false;
                    // A value outside `text` is held to it unless the field refuses it.
                    if (!f.refuses_outside && !f.text.holds(stored))
                        stored = stored < f.text.least ? int(f.text.least) : int(f.text.most);
                    r.*member = stored;
                    return true;
                }
                if (f.fixed_point && f.real_held) {
                    double real = 0;
                    if (!kw_double(text, name, &real, limit.least, limit.most)) return false;
                    r.*member = int32_t(std::trunc(real * 65536.0 + 0.5));
                    return true;
                }
                return f.fixed_point ? kw_fixed(text, name, &(r.*member), limit.least, limit.most)
                                     : kw_long(text, name, &(r.*member), int(limit.least), int(limit.most));
            }
            else if constexpr (std::is_same_v<T, float>)
                return kw_float(text, name, &(r.*member), float(limit.least), float(limit.most));
            else if constexpr (std::is_same_v<T, uint8_t>) {
                short v = 0;
                if (!kw_short(text, name, &v, short(limit.least), short(limit.most))) return false;
                r.*member = uint8_t(v);
                return true;
            }
            else if constexpr (std::is_same_v<T, uint32_t>) {
                // A refusing colour fails at its first value beyond 0 to 255.
                short rgb[3] = {0, 0, 0};
                const std::vector<std::string> names = ColourNames(f.name);
                for (int i = 0; i < 3; ++i) {
                    if (!kw_short(text, names[size_t(i)].c_str(), &rgb[i], f.refuses_outside ? 1 : 0,
                                  f.refuses_outside ? 0 : 255))
                        return false;
                    if (rgb[i] < 0 || rgb[i] > 255) return script_parse_fail(f.refusal);
                }
                r.*member = uint32_t(rgb[0]) << 16 | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]);
                return true;
            }
            else
                return kw_double(text, name, &(r.*member), limit.least, limit.most);
        },
        f.member);
    if (!read) return false;
    if (f.refuses_outside) {
        // A fixed-point value is checked in the line's units, as `text` gives them.
        const double scale = f.fixed_point ? 65536.0 : 1.0;
        const bool inside = std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(r.*member)>;
                // A colour's values were checked as they were read.
                if constexpr (std::is_same_v<T, uint32_t>)
                    return true;
                else
                    return f.text.holds(double(r.*member) / scale);
            },
            f.member);
        if (!inside) return script_parse_fail(f.refusal);
    }
    if (f.valid && !std::visit([&](auto member) { return f.valid(int32_t(r.*member)); }, f.member))
        return script_parse_fail(f.refusal);
    // A slider's unit word follows its number, once the number is taken.
    return !f.slider || slider_unit(text, f.slider);
}

template <class Record> void AppendField(const TokenField<Record>& f, const Record& r, std::string& line) {
    if (f.unwritten) return;
    if (f.flag_word) {
        if (std::visit([&](auto member) { return r.*member != 0; }, f.member)) {
            line += ' ';
            line += f.name;
        }
        return;
    }
    char number[512];
    bool named = true;
    std::visit(
        [&](auto member) {
            using T = std::remove_cvref_t<decltype(r.*member)>;
            if (f.check_word)
                std::snprintf(number, sizeof number, "%s", r.*member != 0 ? "checked" : "unchecked");
            else if constexpr (std::is_same_v<T, uint32_t>) {
                const std::vector<std::string> names = ColourNames(f.name);
                const uint32_t c = r.*member;
                std::snprintf(number, sizeof number, "%s %d %s %d %s %d", names[0].c_str(), int((c >> 16) & 0xFF),
                              names[1].c_str(), int((c >> 8) & 0xFF), names[2].c_str(), int(c & 0xFF));
                named = false;
            } else if constexpr (std::is_same_v<T, int32_t>) {
                if (f.slider)
                    std::snprintf(number, sizeof number, "%s", slider_text(int(r.*member), f.slider).c_str());
                else if (f.fixed_point)
                    std::snprintf(number, sizeof number, f.format, double(r.*member) / 65536.0);
                else
                    std::snprintf(number, sizeof number, f.format, int(r.*member));
            } else if constexpr (std::is_integral_v<T>)
                std::snprintf(number, sizeof number, f.format, int(r.*member));
            else
                std::snprintf(number, sizeof number, f.format, double(r.*member));
        },
        f.member);
    line += ' ';
    if (named && *f.name) {
        line += f.name;
        line += ' ';
    }
    line += number;
}

template <class Record> uint32_t FieldSize(const TokenField<Record>& f) {  // in the stream
    return std::visit(
        [](auto member) {
            using T = std::remove_cvref_t<decltype(std::declval<Record&>().*member)>;
            return StreamSize<T>();
        },
        f.member);
}

template <class Record> void ListField(const TokenField<Record>& f, int offset) {
    const FieldListing& l = f.list;
    switch (l.control) {
    case ListControl::kRadioButtons: add_sl_radio_buttons(l.label, offset, l.extra); break;
    case ListControl::kSliderShort: add_sl_slider_short(l.label, offset, short(l.least), short(l.most), l.extra); break;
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
    case ListControl::kNone: break;
    }
}

} // namespace descriptor_detail

// The token's whole length in the stream, its header included.
template <class Record> uint32_t TokenLength(const TokenDescriptor<Record>& d) {
    uint32_t n = 8;
    for (const auto& f : d.fields) n += descriptor_detail::FieldSize(f);
    return n;
}

// Whether the length check lets request `request` take a token of the
// header's length.
template <class Record>
bool LengthAccepted(const TokenDescriptor<Record>& d, short request, const token_header* header) {
    if (!header) return true;
    switch (d.length_check) {
    case LengthCheck::kReplayExact: return request != kRequestReplay || header->length == TokenLength(d);
    case LengthCheck::kExact:
        return (request != kRequestReplay && request != kRequestWrite) || header->length == TokenLength(d);
    case LengthCheck::kAllExact: return header->length == TokenLength(d);
    case LengthCheck::kAtLeast: return header->length >= TokenLength(d);
    case LengthCheck::kAtLeastPlayed:
        return (request != kRequestReplay && request != kRequestWrite) || header->length >= TokenLength(d);
    case LengthCheck::kNone: break;
    }
    return true;
}

// Writes the record as the token into `channel`, or into every running
// recording when it is null (the recorder's form). A token whose own values
// follow the declared ones gives its whole `length` (0: the declared length).
// Writes the record's fields alone, without a header: a repeated part of a
// longer token whose head PutToken wrote with the whole length.
template <class Record> void PutFields(const TokenDescriptor<Record>& d, session_channel* channel, const Record& r) {
    for (const auto& f : d.fields)
        std::visit(
            [&](auto member) {
                using T = std::remove_cvref_t<decltype(r.*member)>;
                token_put_to(channel, &(r.*member), short(sizeof(T)), descriptor_detail::StreamKind<T>());
            },
            f.member);
}

template <class Record>
void PutToken(const TokenDescriptor<Record>& d, session_channel* channel, const Record& r, uint32_t length = 0) {
    const token_header header{uint16_t(d.token), uint16_t(d.argument | (d.alternate && r.*d.alternate ? 1 : 0)),
                              length != 0 ? length : TokenLength(d)};
    token_put_to(channel, &header, 8, 6);
    PutFields(d, channel, r);
}

// Reads the token's fields after its header into `r`; false when one is
// missing or outside its stored range.
template <class Record>
bool ReadToken(const TokenDescriptor<Record>& d, session_channel* channel, const token_header* header, Record& r) {
    if (d.alternate) r.*d.alternate = header && (header->flags & 1);
    if (d.header_only_defaults && header && header->length == 8) return true;
    // A line of no values is its header alone: it needs no session to read.
    if (!channel) return d.fields.empty();
    for (const auto& f : d.fields)
        if (!descriptor_detail::ReadField(f, channel, r, true)) return false;
    return true;
}

namespace descriptor_detail {

// Whether the field at text place `i` opens its grouping word.
template <class Record> bool OpensGroup(const TokenDescriptor<Record>& d, size_t i) {
    const char* group = TextField(d, i).group;
    if (!group) return false;
    const char* before = i == 0 ? nullptr : TextField(d, i - 1).group;
    return !before || std::strcmp(before, group) != 0;
}

} // namespace descriptor_detail

// Reads a line's values after its keyword into `r`: each field's keyword and
// number in order (a continuation line's once the line before has ended),
// then the line's end and the descriptor's own check.
template <class Record> bool ParseLine(const TokenDescriptor<Record>& d, char** text, Record& r) {
    if (!text) return false;
    char next_line[260];
    char* continuation = nullptr;
    for (size_t i = 0; i < d.fields.size(); ++i) {
        const TokenField<Record>& f = TextField(d, i);
        if (f.continued) {
            // A word a flag refused stops the line before the next is read.
            if (err_abort || !assure_eol(text) || !continuation_line(&continuation, next_line, f.continued))
                return false;
            text = &continuation;
        }
        if (descriptor_detail::OpensGroup(d, i) && !kw_next(text, f.group)) return false;
        if (!descriptor_detail::ParseField(f, text, r)) return false;
    }
    if (!assure_eol(text)) return false;
    return !d.accept || d.accept(r);
}

// The line's text form, its line end included (and its continuation lines').
template <class Record> std::string TextLine(const TokenDescriptor<Record>& d, const Record& r) {
    std::string line = d.alternate && r.*d.alternate ? d.alternate_keyword : d.keyword;
    for (size_t i = 0; i < d.fields.size(); ++i) {
        const TokenField<Record>& f = TextField(d, i);
        if (f.continued) {
            line += '\n';
            line += f.continued;
        }
        if (descriptor_detail::OpensGroup(d, i)) {
            line += ' ';
            line += f.group;
        }
        descriptor_detail::AppendField(f, r, line);
    }
    line += '\n';
    return line;
}

// The script list's elements of the token's values.
template <class Record>
bool ListToken(const TokenDescriptor<Record>& d, session_channel* channel, const token_header* header) {
    if (d.header_only_defaults && header && header->length == 8) return true;
    if (!channel) return d.fields.empty();
    Record r{};
    if (d.lists_ahead) {
        int at = get_session_offset(channel);
        for (const auto& f : d.fields) {
            descriptor_detail::ListField(f, at);
            at += int(descriptor_detail::FieldSize(f));
        }
        for (const auto& f : d.fields)
            if (!descriptor_detail::ReadField(f, channel, r, false)) return false;
        return true;
    }
    for (const auto& f : d.fields) {
        descriptor_detail::ListField(f, get_session_offset(channel));
        if (d.lists_checked && &f == &d.fields.front() && !LengthAccepted(d, kRequestList, header)) return false;
        if (!descriptor_detail::ReadField(f, channel, r, d.lists_checked) && !d.lists_unread) return false;
    }
    return true;
}

// What a played token does with its record; false stops the playback.
template <class Record> using ReplayAction = bool (*)(const Record&);

namespace descriptor_detail {

// Writes a line and its continuation lines each on its own, so that each is
// held to the longest line by itself.
inline void WriteLines(const std::string& lines) {
    for (size_t at = 0; at < lines.size();) {
        const size_t end = std::min(lines.find('\n', at), lines.size() - 1) + 1;
        script_output(lines.substr(at, end - at).c_str());
        at = end;
    }
}

// The handler protocol of a descriptor's line; `play` is called with the
// record and the text argument (the player's state on replay).
template <class Record, class Play>
bool HandleWith(const TokenDescriptor<Record>& d, Play play, short request, session_channel* channel,
                const token_header* header, char** text, bool alternate) {
    Record r{};
    const bool checked_later = request == kRequestList && d.lists_checked;
    if (request != kRequestParse && !checked_later && !LengthAccepted(d, request, header)) return false;
    switch (request) {
    case kRequestParse:
        if (d.alternate) r.*d.alternate = alternate;
        if (!ParseLine(d, text, r)) return false;
        if (channel) PutToken(d, channel, r);
        return true;
    case kRequestWrite:
        if (!ReadToken(d, channel, header, r)) return false;
        WriteLines(TextLine(d, r));
        return true;
    case kRequestReplay: return ReadToken(d, channel, header, r) && play(r, text);
    case kRequestList: return d.unlisted || ListToken(d, channel, header);
    default: return true;
    }
}

} // namespace descriptor_detail

// The whole handler protocol of a descriptor's line.
template <class Record>
bool HandleToken(const TokenDescriptor<Record>& d, std::type_identity_t<ReplayAction<Record>> replay, short request,
                 session_channel* channel, const token_header* header, char** text, bool alternate = false) {
    return descriptor_detail::HandleWith(
        d, [replay](const Record& r, char**) { return replay(r); }, request, channel, header, text, alternate);
}

// The same with a callable `play(record, state)` for a line whose playback
// needs more than its record: the player's state, which the player hands in
// place of the text (null outside a playback), or the line's own table row.
template <class Record, class Play>
bool HandleTokenWith(const TokenDescriptor<Record>& d, Play play, short request, session_channel* channel,
                     const token_header* header, char** text, bool alternate = false) {
    return descriptor_detail::HandleWith(
        d,
        [&play](const Record& r, char** state) {
            return play(r, state ? reinterpret_cast<const playback_state*>(*state) : nullptr);
        },
        request, channel, header, text, alternate);
}

// The handler protocol of a line of no values whose playback runs `play`
// (its answer: whether the playback goes on).
inline bool HandleBareToken(const TokenDescriptor<NoValues>& d, bool (*play)(), short request,
                            session_channel* channel, const token_header* header, char** text) {
    if (request == kRequestReplay) return LengthAccepted(d, request, header) && play();
    return HandleToken<NoValues>(d, nullptr, request, channel, header, text);
}

} // namespace Zantiq::Orvella::Script
