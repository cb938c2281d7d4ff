// A script line declared once: its token type, keyword and fields (the
// record member each fills, its stream form, text name and number format or
// text form (a slider's, a check box's word, a flag word, a colour triple),
// the ranges a line and a stored token may give, and the script list's
// control), and the records repeated after them, from which reading text,
// writing tokens and text, listing and replay are all made. A handler built from a descriptor answers every request of the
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
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

struct playback_state;

namespace Zantiq::Orvella::Script {

// The values a field may hold; a value outside it (or not a number) is taken
// to the nearer end when a line gives it and refuses the token when a stored
// token holds it. kAnyValue checks nothing. A range open at its least
// (`above_least`, made by Above) holds only values beyond it: a factor that
// must lie above 0 is checked so, never against the smallest number above 0,
// which a processor flushing tiny numbers to zero compares as 0.
struct FieldRange {
    double least = -std::numeric_limits<double>::infinity();
    double most = std::numeric_limits<double>::infinity();
    bool above_least = false;

    bool any() const { return least == -std::numeric_limits<double>::infinity() && most == -least; }
    bool holds(double v) const { return any() || ((above_least ? v > least : v >= least) && v <= most); }
    // The least value it holds, as a real: beyond an open least, the next
    // double up.
    double least_held() const { return above_least ? std::nextafter(least, most) : least; }
};
inline constexpr FieldRange kAnyValue{};
// The values above `least` up to `most`.
constexpr FieldRange Above(double least, double most) { return {least, most, true}; }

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
    kPascalString, // a text field's padded string
    kSliderUnsignedShort,
    kCharCheckBox, // a byte's check box
    kStringBlocks, // a text's bytes in blocks of 20, one control each
    kWordString,   // a text behind its 16-bit count, the count included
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
inline FieldListing SliderUnsignedShort(short label, unsigned short least, unsigned short most, unsigned short step,
                                        short extra) {
    return {ListControl::kSliderUnsignedShort, label, double(least), double(most), double(step), extra};
}
inline FieldListing CheckBox(short label) { return {ListControl::kCheckBox, label, 0, 0, 0, 0}; }
inline FieldListing CharCheckBox(short label) { return {ListControl::kCharCheckBox, label, 0, 0, 0, 0}; }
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
inline FieldListing PascalString(short label) { return {ListControl::kPascalString, label, 0, 0, 0, 0}; }
inline FieldListing StringBlocks(short label) { return {ListControl::kStringBlocks, label, 0, 0, 0, 0}; }
inline FieldListing WordString(short label) { return {ListControl::kWordString, label, 0, 0, 0, 0}; }

enum class FieldType : uint8_t;

// A member kept in another form than the token's (a 16.16 number kept as a
// real, a 16-bit number kept in 32 bits): the token's type, the member's, and
// the two conversions, each given the member's address and a value of the
// token's type. A held field is read, parsed, written and listed in the
// token's form, and converted as it goes into and out of the member. Made by
// HeldAs.
struct HeldForm {
    FieldType stored{};
    FieldType member{};
    void (*to_stored)(const void* member, void* stored) = nullptr;
    void (*to_member)(const void* stored, void* member) = nullptr;
};

// What a field is, apart from where its record keeps it.
struct FieldProps {
    const char* name;             // the value's keyword in the line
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
    // The line may give the number in double quotes (after its keyword); an
    // opening quote without its closing one is refused as an incomplete
    // string. The text form writes it bare.
    bool quotes_allowed = false;
    // A 16-bit member holds an unsigned fraction of 65536: the line's real
    // (held to `text`) times 65536, its half rounded up and 65536 held to
    // 65535; the text form writes the value over 65536 through `format`.
    bool unit_fraction = false;
    // A check box's word field with its own two words (for 0, and for any
    // other value) in place of "unchecked" and "checked", after its keyword.
    const char* const* words = nullptr;
    // The field belongs to the line only while the field at index `when_field`
    // (earlier in the line) holds `when_value`: otherwise a line leaves it
    // out (the record's default stays), the text form has no word of it and
    // the script list does not show it. The token always holds it.
    int when_field = -1;
    int when_value = 0;
    // A slider's unit word ("percent", "degrees") may be left out of a line.
    bool unit_optional = false;
    // What a line's value must lie in once it is read (and held to `text`),
    // in the line's units: the values the setting takes. One outside it is
    // refused with `refusal`, rather than played into a setting that would
    // not take it.
    FieldRange within = kAnyValue;
    // What the setting takes, in the member's units: a stored token's value
    // outside it is refused as the token is played, with an alert naming the
    // line and the field, rather than played into a setting that would not
    // take it.
    FieldRange played_within = kAnyValue;
    // A 32-bit member holds the line's real (which `text` bounds, refused
    // outside it when the field refuses) made stored by `from_line`; the text
    // form writes `to_line` of the member through `format`.
    int32_t (*from_line)(double) = nullptr;
    double (*to_line)(int32_t) = nullptr;
    // A text field, the token's last, that takes the rest of the token: its
    // length byte, then that many bytes (those past the token's end read as
    // zeros); whatever follows is read past. The rest's size in bytes must
    // lie in `stored`; the script list (its descriptor `lists_read`) shows
    // the text over the whole rest.
    bool fills_token = false;
    // The script list (its descriptor `lists_read`) shows the field, the
    // token's last, over the rest of the token, whatever its value takes.
    bool lists_rest = false;
    // A text member holds a table of this many bytes, read and written as
    // they stand; the line gives none of it (the descriptor's `recorded`
    // works it out from the line's other values) and the text form has no
    // word of it. Made by TableField.
    uint16_t block = 0;
    // A 16-bit value written as its unsigned number (0..65535).
    bool unsigned_text = false;
    // A number written as 1 for any value but 0.
    bool written_as_truth = false;
    // Written before a continuation line's keyword (see `continued`).
    const char* continued_indent = nullptr;
    // A text field whose bytes stand in the token as they are (no length
    // byte, no pad), as many as the 32-bit field at index `sized_by` (earlier
    // in both the line and the token) holds; a stored token's bytes left
    // must hold them. The line gives them after its end in lines that begin
    // with this keyword, blanks between them skipped and a control character
    // refused with `refusal`; the text form writes them 64 to a line.
    // Made by SizedTextLines.
    const char* text_lines = nullptr;
    int sized_by = -1;
    // The text form writes the value of the field at this index in place of
    // this one's (a value the token keeps twice, whose line's second is not
    // kept).
    int written_from = -1;
    // The field is in a token only when its header's bit 0 is set (the
    // record's `alternate` keeps it), and in a line only after the alternate
    // keyword; the text form writes it always (its default when the token
    // lacks it).
    bool flagged = false;
    // Sized text lines (see `text_lines`) in their strict form: every
    // character a byte of 32 to 127, blanks after each skipped, a line
    // holding a character at once after its keyword and the last ending
    // after the last character; a stored text holding another byte is not
    // written.
    bool strict_lines = false;
    // The `when_field` condition holds for the token too: the field is in a
    // token only while it belongs to the line, and its continuation line
    // (see `continued`) is read and written only then.
    bool when_in_token = false;
    // The script list (its usual way) refuses the token when this field's
    // stored value lies outside `stored` or past the token's end, once its
    // control is shown.
    bool list_checked = false;
    // The text form writes a double quote, a line end or a zero byte in the
    // text as a blank: the line has no escapes, and they would end it early.
    bool breaks_blanked = false;
    // A text kept as its stored bytes behind a 16-bit count of them (a text
    // with its zero byte and pad, which the descriptor's `recorded` makes of
    // a line's): a line gives the text alone, and the text form writes it up
    // to its first zero byte, at most `text.most` bytes of it. A stored count
    // outside `stored`, or more than the token's bytes left hold beside the
    // least of the fields after it, refuses the token.
    bool worded = false;
    // A table (see `block`) written as `rows` lines that begin with
    // `row_keyword` (after `row_indent`), each the row's number, a colon
    // right after it and `row_values` whole numbers in `text`'s range: the
    // bytes from the row times `row_stride` on, written signed. A line gives
    // that many row lines in any order (a row given twice keeps the last);
    // the rows it leaves out stay zero. The script list shows each such byte
    // as a char check box. Made by RowsField.
    const char* row_keyword = nullptr;
    const char* row_indent = "";
    uint8_t rows = 0, row_values = 0;
    uint16_t row_stride = 0;
    // A sized text (see `text_lines`, whose keyword is then "hex_data")
    // given and written as hexadecimal digits, two a byte, 64 bytes to a
    // line (as parse_hex_lines reads them and output_hex_lines writes them).
    bool hex_text = false;
    // The line's own reader (its descriptor's `parse_text`) reads the value:
    // the field is passed over where the fields are read from a line.
    bool read_by_line = false;
    // A switch kept in these bits of the token header's flags, not among its
    // values: a flag word in the line (made by HeaderFlagWord).
    uint16_t header_bits = 0;
    // A text field, the token's last, that holds the rest of the token's
    // bytes as they stand (no length byte), as many as a stored token has
    // left, which must lie in `stored` (checked before anything is
    // allocated). The line gives none of it (the descriptor's `parse_lines`
    // makes it) and the text form has no word of it (the descriptor's
    // `lines_text` writes it). The script list shows it only with
    // `lists_read`. Made by RestBytes.
    bool rest_bytes = false;
    // The token never holds the value: only the line gives it, and the
    // descriptor's `before_text` works it out of a stored token's values
    // for the text form.
    bool line_only = false;
    // A text field read and written in its own form: `text_read` reads the
    // line's text (after the keyword) into the kept bytes (false refuses the
    // line; it sets the failure code), `text_written` gives the text form of
    // the kept bytes, its quotes and all.
    bool (*text_read)(char**, std::string&) = nullptr;
    std::string (*text_written)(const std::string&) = nullptr;
    // The member holds the value in another form than the token's (see
    // HeldForm); the ranges, the format and the list are the token's.
    HeldForm held = {};
    // A line's number outside `text` (a field that does not refuse it) is
    // held at the nearer end, as the keyword readers hold it, and the reader
    // tells that it held it (see script_text_reader::held): the line plays,
    // and the user hears what it played. For a plain number, a 16.16 number,
    // a slider's value or a colour's; false holds it without a word.
    bool tells_held = true;
};

// The type of the member a field fills, in the order of TokenField::Member.
// A text field (a std::string) is a quoted string in the line and a Pascal
// string padded to an even length in the token; its `text` range gives the
// lengths a line may give, checked once the line has ended (a longer text is
// cut to it, or refused when the field refuses what is outside).
enum class FieldType : uint8_t { kShort, kLong, kFloat, kDouble, kColour, kByte, kText };

// A field's value in one record: its type and where it lies.
struct ConstFieldValue {
    FieldType type;
    const void* at;
};
struct FieldValue {
    FieldType type;
    void* at;

    operator ConstFieldValue() const { return {type, at}; }
};

// The record member a field fills: a pointer to a member of one of the seven
// types, with its type. (A tagged union rather than a std::variant, whose
// machinery costs much compile time for every record type.)
template <class Record> class FieldMember {
public:
    FieldMember() { mAt.s = nullptr; }
    FieldMember(int16_t Record::*m) : mType(FieldType::kShort) { mAt.s = m; }
    FieldMember(int32_t Record::*m) : mType(FieldType::kLong) { mAt.l = m; }
    FieldMember(float Record::*m) : mType(FieldType::kFloat) { mAt.f = m; }
    FieldMember(double Record::*m) : mType(FieldType::kDouble) { mAt.d = m; }
    FieldMember(uint32_t Record::*m) : mType(FieldType::kColour) { mAt.c = m; }
    FieldMember(uint8_t Record::*m) : mType(FieldType::kByte) { mAt.b = m; }
    FieldMember(std::string Record::*m) : mType(FieldType::kText) { mAt.t = m; }

    FieldType type() const { return mType; }
    void* in(Record& r) const {
        switch (mType) {
        case FieldType::kShort: return &(r.*mAt.s);
        case FieldType::kLong: return &(r.*mAt.l);
        case FieldType::kFloat: return &(r.*mAt.f);
        case FieldType::kDouble: return &(r.*mAt.d);
        case FieldType::kColour: return &(r.*mAt.c);
        case FieldType::kText: return &(r.*mAt.t);
        case FieldType::kByte: break;
        }
        return &(r.*mAt.b);
    }

private:
    FieldType mType = FieldType::kShort;
    union {
        int16_t Record::*s;
        int32_t Record::*l;
        float Record::*f;
        double Record::*d;
        uint32_t Record::*c;
        uint8_t Record::*b;
        std::string Record::*t;
    } mAt;
};

template <class Record> struct TokenField : FieldProps {
    using Member = FieldMember<Record>;

    // The values in the order of the field's properties, the member second.
    TokenField(const char* name_, Member member_, FieldRange text_ = {}, FieldRange stored_ = kAnyValue,
               const char* format_ = "%d", FieldListing list_ = {}, bool optional_ = false,
               bool refuses_outside_ = false, bool fixed_point_ = false,
               SliderParameterType slider_ = SliderParameterType(0), bool (*valid_)(int32_t) = nullptr,
               bool wide_number_ = false, bool flag_word_ = false, bool unwritten_ = false,
               bool check_word_ = false, short refusal_ = kErrOutOfRange, const char* group_ = nullptr,
               const char* continued_ = nullptr, bool holds_stored_ = false, bool real_held_ = false)
        : FieldProps{name_,         text_,         stored_,      format_,     list_,         optional_,
                     refuses_outside_, fixed_point_, slider_,      valid_,      wide_number_,  flag_word_,
                     unwritten_,    check_word_,   refusal_,     group_,      continued_,    holds_stored_,
                     real_held_},
          member(member_) {}
    // A nameless field of no member, so that a list of fields can be cut.
    TokenField() : FieldProps{"", kAnyValue} {}

    Member member; // where the record keeps it (its default there too)

    FieldType type() const { return member.type(); }
    // The member in `r`.
    FieldValue in(Record& r) const { return {type(), member.in(r)}; }
    ConstFieldValue in(const Record& r) const { return {type(), member.in(const_cast<Record&>(r))}; }
};

namespace descriptor_detail {

template <class T> constexpr FieldType TypeOf() {
    if constexpr (std::is_same_v<T, int16_t>) return FieldType::kShort;
    else if constexpr (std::is_same_v<T, int32_t>) return FieldType::kLong;
    else if constexpr (std::is_same_v<T, float>) return FieldType::kFloat;
    else if constexpr (std::is_same_v<T, double>) return FieldType::kDouble;
    else if constexpr (std::is_same_v<T, uint32_t>) return FieldType::kColour;
    else {
        static_assert(std::is_same_v<T, uint8_t>, "a held field is a number");
        return FieldType::kByte;
    }
}

template <class M, class S, S (*ToStored)(M), M (*ToMember)(S)> struct HeldConversion {
    static void stored(const void* m, void* s) { *static_cast<S*>(s) = ToStored(*static_cast<const M*>(m)); }
    static void member(const void* s, void* m) { *static_cast<M*>(m) = ToMember(*static_cast<const S*>(s)); }
};

} // namespace descriptor_detail

// A member of type M kept in a token as S: `ToStored` makes the token's value
// of the member's, `ToMember` the member's of the token's.
template <class M, class S, S (*ToStored)(M), M (*ToMember)(S)> constexpr HeldForm HeldAs() {
    using C = descriptor_detail::HeldConversion<M, S, ToStored, ToMember>;
    return {descriptor_detail::TypeOf<S>(), descriptor_detail::TypeOf<M>(), &C::stored, &C::member};
}

// How a stored token's length is checked against the line's (a line with
// text against its least length, a length byte and its pad per text field).
enum class LengthCheck : uint8_t {
    kNone,
    kReplayExact, // playback refuses any other length: the token is not this command's
    kExact,       // writing and playback refuse any other length
    kAllExact,    // writing, playback and listing refuse any other length
    kAtLeast,     // writing, playback and listing refuse a shorter token
    kAtLeastPlayed, // writing and playback refuse a shorter token; the list shows what it holds
    kAtLeastReplayed, // playback refuses a shorter token
};

// An older, shorter form of a token: the fields it holds (indexes into the
// descriptor's fields, in ascending order, which is the token's order).
struct TokenForm {
    uint32_t length; // the least length of a stored token of this form
    std::vector<uint8_t> fields;
};

// The lines a handler's descriptors declare, as the vocabulary's handlers
// name them (request kRequestFields): each line's keyword and its fields'
// properties with the type of the value the token holds, so that what holds
// for every recorded line can be checked over all of them.
struct DescribedField {
    FieldProps props;
    FieldType type;
};
struct DescribedLine {
    std::string keyword;
    std::vector<DescribedField> fields;
};
struct DescribedLines {
    std::vector<DescribedLine> lines;
};

// Records repeated after a line's fields, their number held in one of the
// fields: each is its own line of text and follows the one before in the
// token. Made by RepeatedLines.
template <class Record> struct RepeatedRecords {
    virtual ~RepeatedRecords() = default;
    // Makes as many default records as the count holds.
    virtual void size(Record& r) const = 0;
    // Reads each record's line after the line (and the closing line), each
    // record put into `channel` (unless null) once its line is read.
    virtual bool parse(Record& r, session_channel* channel) const = 0;
    // Whether a line is put into its channel as it is read (see `repeated`).
    virtual bool streamed() const = 0;
    // The records' lines (and the closing line), each with its line end.
    virtual std::string text(const Record& r) const = 0;
    // Reads the records of a token whose count is read; false when one is
    // missing or outside its stored ranges, or the count is, or when the
    // token's `rest` bytes (unless negative) cannot hold them all.
    virtual bool read(session_channel* channel, Record& r, int64_t rest) const = 0;
    virtual void put(session_channel* channel, const Record& r) const = 0;
    virtual uint32_t length(const Record& r) const = 0; // in the stream
    // The script list's elements of each record, as it reads them.
    virtual bool list(session_channel* channel, const Record& r) const = 0;
    // The same for a token whose `rest` bytes must hold the records (as
    // `read` checks them), so that none is listed from past its end.
    virtual bool list_within(session_channel* channel, const Record& r, int64_t rest) const {
        return rest >= 0 && list(channel, r);
    }
    // Adds the records' lines to `lines` (see DescribedLines).
    virtual void describe(DescribedLines& lines) const = 0;
};

// How repeated records stand in the text and the token.
struct RepeatedForm {
    const char* closing = nullptr; // the keyword of a line alone after them
    FieldRange counts = kAnyValue;  // the counts a stored token (and its list) may hold
    const char* indent = "";       // written before each record's line
    bool streamed = false;         // see TokenDescriptor::repeated
};

// How the bytes a line carries after its fields stand (see
// TokenDescriptor::body). In the token: a 16-bit size of the fields' values,
// the fields, then the bytes, as many as the header's length leaves. In the
// line: the fields, "size N", the line's end, then the bytes in lines of
// hexadecimal digits that begin with "hex_data", written 64 bytes to a line.
// A line's size and a token's bytes are checked against `most` before
// anything is allocated.
struct BodyForm {
    uint32_t most = 0; // the most bytes a line or token may carry
    short kind = 0;    // the bytes' stream form (3 reverses groups of four)
    // A line's odd count of bytes is refused: a stream's token lengths are
    // even.
    bool even = false;
    // Odd bytes are followed by a zero byte in the token, and reading drops a
    // last zero byte (bytes of kind 0: a group reversed would take the pad in).
    bool padded = false;
    // Tile memory is made room for the bytes before a token's are read.
    bool makes_room = false;
    // A token's bytes that cannot be held or read alert (out of memory).
    bool alerts_unread = false;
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
    // The script list reads the whole token as playback does before it shows
    // each field's control at its place; a damaged token lists nothing.
    bool lists_read = false;
    // What the token keeps of a parsed line, where it is not what the line
    // gave (a library's recorded name).
    void (*recorded)(Record&) = nullptr;
    // A stored token is read only when it ends where its last value ends
    // (its texts fill it exactly).
    bool values_fill = false;
    // The line ends with its values: what follows them is not read.
    bool rest_unread = false;
    // What reading a line does beyond making its token (a recorder's state
    // reset, what it holds back written out): run with the taken line's
    // record before its token goes into the channel, which may be null (the
    // line only checked) and which it may write into first.
    void (*on_read)(const Record&, session_channel*) = nullptr;
    // The line may also be its keyword alone, whose token is its header
    // alone; the record's `bare` member says which form it is. A stored
    // token shorter than the full form's is the bare one. A bare record
    // holds its fields' defaults, its text form is the keyword alone and its
    // token lists nothing; a token of only its header passes any length
    // check.
    bool Record::*bare = nullptr;
    // A stored token longer than this (0: any length) is refused by writing,
    // playback and listing.
    uint32_t most_length = 0;
    // Older forms of the token, longest first: a stored token shorter than
    // the whole form holds only the fields of the first of them it is at
    // least as long as (of the last when it is shorter than all); the others
    // keep their defaults, and the text form and the script list leave them
    // out. The record's `form` keeps which form it was read in: 0 the whole
    // one, 1 the first older form, and so on.
    std::vector<TokenForm> older_forms = {};
    uint8_t Record::*form = nullptr;
    // Only a token of exactly the whole form's length holds it: a longer one
    // is read in the first older form it is at least as long as.
    bool whole_form_exact = false;
    // The line's own text after the fields' (a form no field gives, such as
    // a date and time): read into the record before the line's end, and
    // written after the fields.
    bool (*parse_text)(char**, Record&) = nullptr;
    std::string (*text_form)(const Record&) = nullptr;
    // Records that follow the fields (see RepeatedLines); the script list
    // shows them in its usual way only (not `lists_read` nor `lists_ahead`).
    // A streamed line is put into its channel as it is read: its head (the
    // whole token's length and the fields) once the line's own values are,
    // then each record once its line is, so a line refused part way leaves
    // what was read before in the channel, as older readers did. `recorded`
    // and `on_read` do not apply to it.
    std::shared_ptr<const RepeatedRecords<Record>> repeated = nullptr;
    // A stored token's check of its values together and of its length (the
    // header's), once its fields are read and before any repeated record:
    // false refuses it for playback, writing and the list.
    bool (*holds)(const Record&, uint32_t length) = nullptr;
    // Values that end at an odd length are followed by a zero byte: a
    // stream's token lengths are even, and an odd one reads as damaged.
    bool padded_even = false;
    // The script list shows each number's control as it reads it and each
    // text's once the whole token is read (and fills it, with
    // `values_fill`), over the text's size.
    bool lists_texts_read = false;
    // A word that may follow the keyword in the line and sets the record's
    // `alternate` (bit 0 of the header argument); the text form writes it
    // after the keyword when set.
    const char* alternate_word = nullptr;
    // A stored token longer than this (0: any length) shows nothing in the
    // script list (`lists_read`) once it is read.
    uint32_t lists_most_length = 0;
    // The bytes the line carries after its fields, kept in this member in the
    // form `body_form` gives (see BodyForm); the script list shows the fields
    // alone, where the token holds them.
    std::string Record::*body = nullptr;
    BodyForm body_form = {};
    // A parsed line's last check and change before its token is put (after
    // `accept` and `recorded`), given `context`: the table row a descriptor
    // made at run time was made from. False refuses the line (it sets the
    // failure code itself).
    bool (*taken)(Record&, const void* context) = nullptr;
    const void* context = nullptr;
    // The keyword of a line alone that closes the line, after its fields'
    // (and continuation) lines, before any repeated records.
    const char* closing = nullptr;
    // Reading a line puts no token: `on_read` keeps its record (points held
    // back and packed into later tokens).
    bool puts_no_token = false;
    // The lines that follow the line (after its end): read into the record,
    // false refusing the line (it sets the failure code); and their text
    // form, each line with its end.
    bool (*parse_lines)(Record&) = nullptr;
    std::string (*lines_text)(const Record&) = nullptr;
    // What a stored token's record gets before its text form is written
    // (values the token does not hold, worked out from those it does);
    // false: the token is not written.
    bool (*before_text)(Record&) = nullptr;
    // With `lists_read`: whether the script list goes on past the token
    // once it has shown its values' controls (false lists it as damaged).
    bool (*list_goes_on)(const Record&) = nullptr;
};

// The field at place `i` of the descriptor's text line.
// Adds the line of `d` (and the lines of the records repeated after it) to
// `into`.
template <class Record> void DescribeLine(const TokenDescriptor<Record>& d, DescribedLines& into) {
    DescribedLine line{d.keyword ? d.keyword : "", {}};
    for (const TokenField<Record>& f : d.fields)
        line.fields.push_back({f, f.held.to_stored ? f.held.stored : f.type()});
    into.lines.push_back(std::move(line));
    if (d.repeated) d.repeated->describe(into);
}
// The answer to request kRequestFields of a handler whose lines are `d...`:
// `text` is the request's text argument.
template <class... Records> bool DescribeLines(char** text, const TokenDescriptor<Records>&... d) {
    if (text == nullptr) return true;
    DescribedLines& into = *reinterpret_cast<DescribedLines*>(text);
    (DescribeLine(d, into), ...);
    return true;
}

template <class Record> const TokenField<Record>& TextField(const TokenDescriptor<Record>& d, size_t i) {
    return d.fields[d.text_order.empty() ? i : d.text_order[i]];
}


// The form (see `older_forms`) of a stored token of the header's length.
template <class Record> size_t FormOf(const TokenDescriptor<Record>& d, const token_header* header);

// Whether form `form` of the token holds field index `i`.
template <class Record> bool FormHolds(const TokenDescriptor<Record>& d, size_t form, size_t i) {
    if (form == 0 || form > d.older_forms.size()) return true;
    const std::vector<uint8_t>& held = d.older_forms[form - 1].fields;
    return std::find(held.begin(), held.end(), uint8_t(i)) != held.end();
}

// A table of `size` bytes kept in text member `member` (see `block`).
template <class Record> TokenField<Record> TableField(std::string Record::*member, uint16_t size) {
    TokenField<Record> f{"", member, kAnyValue};
    f.unwritten = true;
    f.block = size;
    return f;
}

// A text kept in `member` as many bytes as the field at index `size_field`
// holds, given in lines that begin with `keyword` (see `text_lines`).
template <class Record>
TokenField<Record> SizedTextLines(std::string Record::*member, int size_field, const char* keyword, short refusal) {
    TokenField<Record> f{"", member, kAnyValue};
    f.text_lines = keyword;
    f.sized_by = size_field;
    f.refusal = refusal;
    return f;
}

// A switch kept in `member` and in the header's `bits` (see `header_bits`),
// written as its keyword alone when on.
template <class Record> TokenField<Record> HeaderFlagWord(const char* name, int16_t Record::*member, uint16_t bits) {
    TokenField<Record> f{name, member, kAnyValue};
    f.flag_word = true;
    f.header_bits = bits;
    return f;
}

// The "hex_data" lines of `bytes`, `perLine` of them to a line (64 when
// 0), each with its line end: a line's bytes in the text form
// parse_hex_lines reads (for a descriptor's `lines_text`).
std::string HexDataLines(const std::string& bytes, std::size_t perLine);

// The rest of a token's bytes kept in `member`, at most `most` of them (see
// `rest_bytes`).
template <class Record> TokenField<Record> RestBytes(std::string Record::*member, uint32_t most) {
    TokenField<Record> f{"", member, kAnyValue, {0.0, double(most)}};
    f.unwritten = true;
    f.rest_bytes = true;
    return f;
}

// A table of `size` bytes kept in text member `member`, written as rows of
// values (see `row_keyword`), which the script list shows under `label`.
template <class Record>
TokenField<Record> RowsField(std::string Record::*member, uint16_t size, const char* keyword, uint8_t rows,
                             uint8_t values, uint16_t stride, FieldRange range, short label) {
    TokenField<Record> f{"", member, range, kAnyValue, "%d", CharCheckBox(label)};
    f.block = size;
    f.row_keyword = keyword;
    f.rows = rows;
    f.row_values = values;
    f.row_stride = stride;
    return f;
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

// The work of each request on one field's value, whatever its record: built
// once here rather than for every record type.
uint32_t FieldSizeOf(FieldType type);
// A value's size in the stream: a text's padded string, a number's type.
uint32_t ValueSize(ConstFieldValue v);
// The bytes of a text value (0 for a value of another type), read out of line:
// inlined into a record without texts, the optimiser warns of a text it
// cannot have.
uint32_t TextBytesSize(ConstFieldValue v);
// Holds a line's text to the lengths the field's `text` range gives; false
// (the line refused) when it is longer and the field refuses it. Any other
// value is left alone.
bool HoldText(const FieldProps& f, FieldValue v);
bool ReadValue(const FieldProps& f, FieldValue v, session_channel* channel, bool check);
// Reads a token-filling text of the `rest` bytes left in its token.
bool ReadRest(const FieldProps& f, FieldValue v, session_channel* channel, int64_t rest);
bool ParseCheckWordValue(const FieldProps& f, FieldValue v, char** text);
// A number's value as a whole number (a colour's bits, a text's 0).
int WholeValue(ConstFieldValue v);
// Sets a number to 1 or 0 (a text is left alone).
void SetSwitch(FieldValue v, bool on);
// A line's number that its field held at an end of `text` (see
// `tells_held`): what the line gave and where it was held, in the line's
// units.
struct HeldValue {
    bool held = false;
    double given = 0;
    double at = 0;
};
bool ParseValue(const FieldProps& f, FieldValue v, char** text, HeldValue* held = nullptr);
void AppendValue(const FieldProps& f, ConstFieldValue v, std::string& line);
void PutValue(ConstFieldValue v, session_channel* channel);
// A table's bytes (see `block`), cut or filled with zeros to its size.
void PutBlock(const FieldProps& f, ConstFieldValue v, session_channel* channel);
// A sized text's lines after its line: exactly `size` characters.
bool ParseTextLines(const FieldProps& f, FieldValue v, int size);
// A sized text's `size` bytes, which must lie in the token's `rest` bytes
// (unless negative: not known).
bool ReadSizedText(FieldValue v, session_channel* channel, int size, int64_t rest);
// A sized text's bytes as they stand.
void PutSizedText(ConstFieldValue v, session_channel* channel);
// Whether a text's bytes can all stand in strict text lines (see
// `strict_lines`).
bool StrictLinesHold(ConstFieldValue v);
// Reads a closing line of `keyword` alone (see `closing`).
bool ParseClosingLine(const char* keyword);
// `size`: the value's in the stream, which a text's control covers.
void ListField(const FieldProps& f, int offset, uint32_t size = 0);
// A table's row lines after its line (see `row_keyword`).
bool ParseTableRows(const FieldProps& f, FieldValue v);
// A counted text's count and bytes (see `worded`), which with `later` bytes
// of the fields after it must lie in the token's `rest` bytes (unless
// negative: not known).
bool ReadWordedText(const FieldProps& f, FieldValue v, session_channel* channel, int64_t rest, uint32_t later);
void PutWordedText(ConstFieldValue v, session_channel* channel);
// A held field's work (see HeldForm) on a value of the token's type, the
// member converted to it first and, once read or parsed, back. A field whose
// member is not of the form's type reads and parses nothing and writes
// nothing.
bool ReadHeld(const FieldProps& f, FieldValue v, session_channel* channel, bool check);
bool ParseHeld(const FieldProps& f, FieldValue v, char** text, HeldValue* held = nullptr);
// A line's field whose value failed (a number missing, not one, too large or
// outside its range) named for the reader's alert.
void NoteFailingField(const char* keyword, const FieldProps& f);
// Tells that a played token's value lies outside what field `f` of line
// `keyword` takes, naming the line and the field, and aborts the playback.
// False.
bool RefusePlayedValue(const char* keyword, const FieldProps& f);
// Whether a played token's value lies in what its field's setting takes
// (`played_within`); when it does not, the alert says so, naming the line's
// keyword and the field, and the playback is aborted.
bool PlayedWithin(const char* keyword, const FieldProps& f, ConstFieldValue v);
// The field whose stored value a token's reading last refused as outside its
// `stored` range (null for none, or for a token that ended short).
const FieldProps*& StoredValueRefused();
// A played token its reading refused: when a value lay outside its stored
// range, the alert says so as PlayedWithin's does and the playback is
// aborted. False.
bool RefusedAsPlayed(const char* keyword);
void AppendHeld(const FieldProps& f, ConstFieldValue v, std::string& line);
void PutHeld(const FieldProps& f, ConstFieldValue v, session_channel* channel);

template <class Record> bool ReadField(const TokenField<Record>& f, session_channel* channel, Record& r, bool check) {
    if (f.held.to_stored) return ReadHeld(f, f.in(r), channel, check);
    return ReadValue(f, f.in(r), channel, check);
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
    return ParseCheckWordValue(f, f.in(r), text);
}

template <class Record>
bool ParseField(const TokenField<Record>& f, char** text, Record& r, HeldValue* held = nullptr) {
    if (f.held.to_stored) return ParseHeld(f, f.in(r), text, held);
    return ParseValue(f, f.in(r), text, held);
}

// What a line's reading held, told once the whole line is taken: each value
// held, its line's keyword and field named, kept by the script reader.
void TellHeldValues(const std::vector<std::string>& notes);
// The note of a value `field` of line `keyword` held (see `tells_held`),
// with the number of the line the reader is in.
std::string HeldValueNote(const char* keyword, const FieldProps& f, const HeldValue& held);

template <class Record> void AppendField(const TokenField<Record>& f, const Record& r, std::string& line) {
    if (f.held.to_stored) return AppendHeld(f, f.in(r), line);
    AppendValue(f, f.in(r), line);
}

template <class Record> uint32_t FieldSize(const TokenField<Record>& f) {  // in the stream; a text's least
    if (f.header_bits || f.rest_bytes || f.line_only) return 0;
    if (f.worded) return 2;
    if (f.held.to_stored) return FieldSizeOf(f.held.stored);
    return f.block ? f.block : f.text_lines ? 0 : FieldSizeOf(f.type());
}

// The size in the stream of field `f`'s value in `r`.
template <class Record> uint32_t FieldValueSize(const TokenField<Record>& f, const Record& r) {
    if (f.header_bits || f.line_only) return 0;
    if (f.rest_bytes) return TextBytesSize(f.in(r));
    if (f.worded && f.type() == FieldType::kText) return 2 + TextBytesSize(f.in(r));
    if (f.text_lines) return TextBytesSize(f.in(r));
    if (f.held.to_stored) return FieldSizeOf(f.held.stored);
    return f.block ? f.block : ValueSize(f.in(r));
}

// Writes field `f`'s value in `r`.
template <class Record> void PutField(const TokenField<Record>& f, session_channel* channel, const Record& r) {
    if (f.header_bits || f.line_only) return;
    if (f.worded) return PutWordedText(f.in(r), channel);
    if (f.rest_bytes)
        PutSizedText(f.in(r), channel);
    else if (f.block)
        PutBlock(f, f.in(r), channel);
    else if (f.text_lines)
        PutSizedText(f.in(r), channel);
    else if (f.held.to_stored)
        PutHeld(f, f.in(r), channel);
    else
        PutValue(f.in(r), channel);
}


} // namespace descriptor_detail

// The token's whole length in the stream, its header included (the least,
// for a line with text).
template <class Record> uint32_t TokenLength(const TokenDescriptor<Record>& d) {
    uint32_t n = 8;
    for (const auto& f : d.fields) n += descriptor_detail::FieldSize(f);
    // A field a token may lack (see `when_in_token`) is not in the least.
    for (const auto& f : d.fields)
        if (f.when_in_token) n -= descriptor_detail::FieldSize(f);
    return n;
}

template <class Record> bool RecordFlag(const Record& r, bool Record::*flag);

template <class Record>
bool FieldApplies(const TokenDescriptor<Record>& d, const TokenField<Record>& f, const Record& r);

namespace descriptor_detail {

// Whether field `f` is in the token of record `r` (see `flagged` and
// `when_in_token`).
template <class Record>
bool InToken(const TokenDescriptor<Record>& d, const TokenField<Record>& f, const Record& r) {
    return (!f.flagged || RecordFlag(r, d.alternate)) && (!f.when_in_token || FieldApplies(d, f, r)) &&
           !f.line_only;
}

// The length of record `r`'s header and values, without a pad.
template <class Record> uint32_t ValuesLength(const TokenDescriptor<Record>& d, const Record& r) {
    uint32_t n = 8;
    for (const auto& f : d.fields)
        if (InToken(d, f, r)) n += FieldValueSize(f, r);
    if (d.body) n += 2 + uint32_t((r.*d.body).size());
    return d.repeated ? n + d.repeated->length(r) : n;
}

// Whether the token of record `r` ends with a pad byte.
template <class Record> bool Padded(const TokenDescriptor<Record>& d, const Record& r) {
    if (d.body && d.body_form.padded && ValuesLength(d, r) % 2 != 0) return true;
    return d.padded_even && ValuesLength(d, r) % 2 != 0;
}

} // namespace descriptor_detail

// The length of the token of record `r`, its header included.
template <class Record> uint32_t RecordLength(const TokenDescriptor<Record>& d, const Record& r) {
    return descriptor_detail::ValuesLength(d, r) + (descriptor_detail::Padded(d, r) ? 1 : 0);
}

template <class Record> size_t FormOf(const TokenDescriptor<Record>& d, const token_header* header) {
    if (d.older_forms.empty() || !header) return 0;
    if (d.whole_form_exact ? header->length == TokenLength(d) : header->length >= TokenLength(d)) return 0;
    for (size_t i = 0; i < d.older_forms.size(); ++i)
        if (header->length >= d.older_forms[i].length) return i + 1;
    return d.older_forms.size();
}

// The form record `r` was read in (0 for a descriptor of one form). Read by
// copy, as RecordFlag reads.
template <class Record> size_t RecordForm(const TokenDescriptor<Record>& d, const Record& r) {
    if (d.form == nullptr) return 0;
    uint8_t form = 0;
    std::memcpy(&form, &(r.*d.form), sizeof form);
    return form;
}

// Whether the length check lets request `request` take a token of the
// header's length.
template <class Record>
bool LengthAccepted(const TokenDescriptor<Record>& d, short request, const token_header* header) {
    if (!header) return true;
    if (d.bare && header->length == 8) return true;
    if (d.most_length != 0 && header->length > d.most_length) return false;
    switch (d.length_check) {
    case LengthCheck::kReplayExact: return request != kRequestReplay || header->length == TokenLength(d);
    case LengthCheck::kExact:
        return (request != kRequestReplay && request != kRequestWrite) || header->length == TokenLength(d);
    case LengthCheck::kAllExact: return header->length == TokenLength(d);
    case LengthCheck::kAtLeast: return header->length >= TokenLength(d);
    case LengthCheck::kAtLeastPlayed:
        return (request != kRequestReplay && request != kRequestWrite) || header->length >= TokenLength(d);
    case LengthCheck::kAtLeastReplayed: return request != kRequestReplay || header->length >= TokenLength(d);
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
    for (const auto& f : d.fields) descriptor_detail::PutField(f, channel, r);
    if (d.repeated) d.repeated->put(channel, r);
}

// The switch `flag` of `r` names; false when the line has none. Read by copy:
// read through the member, GCC takes the null member's offset for a read of
// a record with no switches and warns that it may be uninitialised.
template <class Record> bool RecordFlag(const Record& r, bool Record::*flag) {
    if (flag == nullptr) return false;
    bool on = false;
    std::memcpy(&on, &(r.*flag), sizeof on);
    return on;
}

namespace descriptor_detail {

// The size a sized text's field holds in `r`.
template <class Record> int SizeOf(const TokenDescriptor<Record>& d, const TokenField<Record>& f, const Record& r) {
    if (f.sized_by < 0 || size_t(f.sized_by) >= d.fields.size()) return -1;
    return WholeValue(d.fields[size_t(f.sized_by)].in(r));
}

// The header flags of record `r`'s switches (see `header_bits`).
template <class Record> uint16_t HeaderBits(const TokenDescriptor<Record>& d, const Record& r) {
    uint16_t bits = 0;
    for (const auto& f : d.fields)
        if (f.header_bits && WholeValue(f.in(r)) != 0) bits |= f.header_bits;
    return bits;
}

// The body bytes' work (see BodyForm), whatever the record.
// A line's "size N", its end and its hexadecimal lines into `bytes`.
bool ParseBodyBytes(const BodyForm& form, char** text, std::string& bytes);
// The hexadecimal lines of `bytes`, each with its line end.
std::string BodyTextLines(const std::string& bytes);
// " size N" of a line's body (out of line, as TextBytesSize is).
std::string BodySizeText(const std::string& bytes);
// A token's `n` bytes, checked against the form's most first.
bool ReadBodyBytes(const BodyForm& form, session_channel* channel, uint32_t n, std::string& bytes);
void PutBodyBytes(const BodyForm& form, session_channel* channel, const std::string& bytes);

// The size of the fields' values, which a token with a body holds first.
template <class Record> uint32_t BodyFieldsSize(const TokenDescriptor<Record>& d, const Record& r) {
    uint32_t n = 0;
    for (const auto& f : d.fields) n += FieldValueSize(f, r);
    return n;
}

template <class Record>
void PutBodyFieldsSize(const TokenDescriptor<Record>& d, session_channel* channel, const Record& r) {
    const int16_t size = int16_t(BodyFieldsSize(d, r));
    token_put_to(channel, &size, 2, 1);
}

// A line with a body: its fields, each text held to its lengths, then the
// body's size, the line's end and the body's lines.
template <class Record> bool ParseBodyLine(const TokenDescriptor<Record>& d, char** text, Record& r) {
    for (size_t i = 0; i < d.fields.size(); ++i)
        if (!ParseField(TextField(d, i), text, r)) return false;
    for (const auto& f : d.fields)
        if (!HoldText(f, f.in(r))) return script_parse_fail(f.refusal);
    if (!ParseBodyBytes(d.body_form, text, r.*d.body)) return false;
    return !d.accept || d.accept(r);
}

// A token with a body: the fields' size, which must be theirs, the fields and
// the bytes the header's length leaves. `fieldsAt` receives the stream
// offset of the fields.
template <class Record>
bool ReadBodyToken(const TokenDescriptor<Record>& d, session_channel* channel, const token_header* header, Record& r,
                   int* fieldsAt = nullptr) {
    if (!header || header->length < 10) return false;
    int16_t size = 0;
    if (session_get_bytes(channel, reinterpret_cast<char*>(&size), 2, 1) != 0) return false;
    if (fieldsAt) *fieldsAt = get_session_offset(channel);
    for (const auto& f : d.fields)
        if (!ReadField(f, channel, r, true)) return false;
    const uint32_t fields = BodyFieldsSize(d, r);
    if (size < 0 || uint32_t(size) != fields || header->length < fields + 10) return false;
    return ReadBodyBytes(d.body_form, channel, header->length - fields - 10, r.*d.body);
}

// The script list's elements of a token with a body: its fields' controls.
template <class Record>
bool ListBodyToken(const TokenDescriptor<Record>& d, session_channel* channel, const token_header* header) {
    Record r{};
    int at = 0;
    if (!ReadBodyToken(d, channel, header, r, &at)) return false;
    for (const auto& f : d.fields) {
        const uint32_t size = FieldValueSize(f, r);
        ListField(f, at, size);
        at += int(size);
    }
    return true;
}

// The token's header and its fields' values, without its repeated records.
template <class Record>
void PutHead(const TokenDescriptor<Record>& d, session_channel* channel, const Record& r, uint32_t length) {
    const bool bare = RecordFlag(r, d.bare);
    const token_header header{uint16_t(d.token),
                              uint16_t(d.argument | (RecordFlag(r, d.alternate) ? 1 : 0) | HeaderBits(d, r)),
                              bare ? 8u : length != 0 ? length : RecordLength(d, r)};
    token_put_to(channel, &header, 8, 6);
    if (d.body && !bare) PutBodyFieldsSize(d, channel, r);
    if (!bare)
        for (const auto& f : d.fields)
            if (InToken(d, f, r)) PutField(f, channel, r);
}

} // namespace descriptor_detail

template <class Record>
void PutToken(const TokenDescriptor<Record>& d, session_channel* channel, const Record& r, uint32_t length = 0) {
    descriptor_detail::PutHead(d, channel, r, length);
    if (d.body && !RecordFlag(r, d.bare)) descriptor_detail::PutBodyBytes(d.body_form, channel, r.*d.body);
    if (d.repeated && !RecordFlag(r, d.bare)) d.repeated->put(channel, r);
    if (descriptor_detail::Padded(d, r)) token_put_to(channel, "", 1, 0);
}

// Reads the token's fields after its header into `r`; false when one is
// missing or outside its stored range.
template <class Record>
bool ReadToken(const TokenDescriptor<Record>& d, session_channel* channel, const token_header* header, Record& r) {
    if (d.alternate) r.*d.alternate = header && (header->flags & 1);
    if (d.bare && (r.*d.bare = header && header->length < TokenLength(d))) return true;
    if (d.header_only_defaults && header && header->length == 8) return true;
    // A line of no values is its header alone: it needs no session to read.
    if (!channel) return d.fields.empty();
    if (d.body) return descriptor_detail::ReadBodyToken(d, channel, header, r);
    const int start = get_session_offset(channel);
    const size_t form = FormOf(d, header);
    if (d.form) r.*d.form = uint8_t(form);
    for (const auto& f : d.fields) {
        if (!FormHolds(d, form, size_t(&f - d.fields.data())) || !descriptor_detail::InToken(d, f, r)) continue;
        if (f.header_bits) {
            descriptor_detail::SetSwitch(f.in(r), header && (header->flags & f.header_bits));
            continue;
        }
        if (f.rest_bytes) {
            const int64_t rest = header ? int64_t(header->length) - 8 - (get_session_offset(channel) - start) : -1;
            if (rest < 0 || !f.stored.holds(double(rest)) ||
                !descriptor_detail::ReadSizedText(f.in(r), channel, int(rest), rest))
                return false;
            continue;
        }
        if (f.worded) {
            const int64_t rest = header ? int64_t(header->length) - 8 - (get_session_offset(channel) - start) : -1;
            uint32_t later = 0;
            for (const auto* after = &f + 1; after != d.fields.data() + d.fields.size(); ++after)
                later += descriptor_detail::FieldSize(*after);
            if (!descriptor_detail::ReadWordedText(f, f.in(r), channel, rest, later)) return false;
            continue;
        }
        if (f.fills_token) {
            if (!header) return false;
            const int64_t rest = int64_t(header->length) - 8 - (get_session_offset(channel) - start);
            if (!descriptor_detail::ReadRest(f, f.in(r), channel, rest)) return false;
        } else if (f.text_lines) {
            const int64_t rest = header ? int64_t(header->length) - 8 - (get_session_offset(channel) - start) : -1;
            if (!descriptor_detail::ReadSizedText(f.in(r), channel, descriptor_detail::SizeOf(d, f, r), rest))
                return false;
        } else if (!descriptor_detail::ReadField(f, channel, r, true))
            return false;
    }
    if (d.holds && (!header || !d.holds(r, header->length))) return false;
    if (d.repeated) {
        const int64_t rest =
            d.values_fill && header ? int64_t(header->length) - 8 - (get_session_offset(channel) - start) : -1;
        if (!d.repeated->read(channel, r, rest)) return false;
    }
    if (descriptor_detail::Padded(d, r)) {
        char pad = 0;
        if (session_get_bytes(channel, &pad, 1, 0) != 0) return false;
    }
    return !d.values_fill || (header && header->length == RecordLength(d, r));
}

// Whether field `f` belongs to the line of record `r` (see `when_field`).
template <class Record>
bool FieldApplies(const TokenDescriptor<Record>& d, const TokenField<Record>& f, const Record& r) {
    if (!FormHolds(d, RecordForm(d, r), size_t(&f - d.fields.data()))) return false;
    if (f.when_field < 0 || size_t(f.when_field) >= d.fields.size()) return true;
    const TokenField<Record>& on = d.fields[size_t(f.when_field)];
    return descriptor_detail::WholeValue(on.in(r)) == f.when_value;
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
// then the line's end and the descriptor's own check, then its repeated
// records' lines (put into `streamed` as they are read, see `repeated`).
template <class Record>
bool ParseLine(const TokenDescriptor<Record>& d, char** text, Record& r, session_channel* streamed = nullptr) {
    if (!text) return false;
    if (d.body) return descriptor_detail::ParseBodyLine(d, text, r);
    if (d.bare) {
        skwhit(text);
        if ((r.*d.bare = **text == '\r' || **text == '\0')) return !d.accept || d.accept(r);
    }
    if (d.alternate_word && d.alternate && kw_optional(text, d.alternate_word)) r.*d.alternate = true;
    char next_line[260];
    char* continuation = nullptr;
    // The values held, told once the line is taken (a refused line tells
    // only its refusal).
    std::vector<std::string> held;
    for (size_t i = 0; i < d.fields.size(); ++i) {
        const TokenField<Record>& f = TextField(d, i);
        if (f.continued && (!f.when_in_token || FieldApplies(d, f, r))) {
            // A word a flag refused stops the line before the next is read.
            if (err_abort || !assure_eol(text) || !continuation_line(&continuation, next_line, f.continued))
                return false;
            text = &continuation;
        }
        if (f.read_by_line) continue;
        if (!FieldApplies(d, f, r) || (!descriptor_detail::InToken(d, f, r) && !f.line_only)) continue;
        if (descriptor_detail::OpensGroup(d, i) && !kw_next(text, f.group)) return false;
        if (f.row_keyword) {
            // The table's rows follow the line's end.
            if (err_abort || !assure_eol(text) || !descriptor_detail::ParseTableRows(f, f.in(r))) return false;
            continue;
        }
        if (f.text_lines) {
            // The text's lines follow the line's end.
            if (err_abort || !assure_eol(text) ||
                !descriptor_detail::ParseTextLines(f, f.in(r), descriptor_detail::SizeOf(d, f, r)))
                return false;
            continue;
        }
        descriptor_detail::HeldValue value;
        if (!descriptor_detail::ParseField(f, text, r, &value)) {
            descriptor_detail::NoteFailingField(d.keyword, f);
            return false;
        }
        if (value.held) held.push_back(descriptor_detail::HeldValueNote(d.keyword, f, value));
    }
    if (d.parse_text && !d.parse_text(text, r)) return false;
    if (!d.rest_unread && !assure_eol(text)) return false;
    if (d.parse_lines && !d.parse_lines(r)) return false;
    if (d.closing && !descriptor_detail::ParseClosingLine(d.closing)) return false;
    for (const auto& f : d.fields) // only a text is held to its lengths
        if (f.type() == FieldType::kText && !descriptor_detail::HoldText(f, f.in(r))) return script_parse_fail(f.refusal);
    if (d.accept && !d.accept(r)) return false;
    if (!d.repeated) {
        descriptor_detail::TellHeldValues(held);
        return true;
    }
    d.repeated->size(r);
    if (streamed) descriptor_detail::PutHead(d, streamed, r, 0);
    if (!d.repeated->parse(r, streamed)) return false;
    descriptor_detail::TellHeldValues(held);
    return true;
}

// The line's text form, its line end included (and its continuation lines').
template <class Record> std::string TextLine(const TokenDescriptor<Record>& d, const Record& r) {
    std::string line = d.alternate && r.*d.alternate && d.alternate_keyword ? d.alternate_keyword : d.keyword;
    if (d.alternate_word && RecordFlag(r, d.alternate)) line = line + ' ' + d.alternate_word;
    if (d.bare && r.*d.bare) return line + '\n';
    for (size_t i = 0; i < d.fields.size(); ++i) {
        const TokenField<Record>& f = TextField(d, i);
        if (f.continued && (!f.when_in_token || FieldApplies(d, f, r))) {
            line += '\n';
            if (f.continued_indent) line += f.continued_indent;
            line += f.continued;
        }
        if (!FieldApplies(d, f, r)) continue;
        if (descriptor_detail::OpensGroup(d, i)) {
            line += ' ';
            line += f.group;
        }
        if (f.written_from >= 0 && size_t(f.written_from) < d.fields.size())
            descriptor_detail::AppendValue(f, d.fields[size_t(f.written_from)].in(r), line);
        else
            descriptor_detail::AppendField(f, r, line);
    }
    if (d.body) line += descriptor_detail::BodySizeText(r.*d.body);
    if (d.text_form) line += d.text_form(r);
    line += '\n';
    if (d.closing) {
        line += d.closing;
        line += '\n';
    }
    if (d.lines_text) line += d.lines_text(r);
    if (d.body) line += descriptor_detail::BodyTextLines(r.*d.body);
    if (d.repeated) line += d.repeated->text(r);
    return line;
}

namespace descriptor_detail {

// A sized text in the script list: read as playback reads it (its bytes in
// the token, and with `values_fill` the token ending after them), then
// shown at its place.
template <class Record>
bool ListSizedText(const TokenDescriptor<Record>& d, const TokenField<Record>& f, session_channel* channel,
                   const token_header* header, Record& r, int start) {
    const int at = get_session_offset(channel);
    const int64_t rest = header ? int64_t(header->length) - 8 - (at - start) : -1;
    if (!ReadSizedText(f.in(r), channel, SizeOf(d, f, r), rest)) return false;
    if (d.values_fill && !(header && header->length == RecordLength(d, r))) return false;
    ListField(f, at, FieldValueSize(f, r));
    return true;
}

} // namespace descriptor_detail

// The script list's elements of the token's values; `r` receives the values
// it reads.
template <class Record>
bool ListToken(const TokenDescriptor<Record>& d, session_channel* channel, const token_header* header, Record& r) {
    if (d.header_only_defaults && header && header->length == 8) return true;
    if (d.bare && header && header->length < TokenLength(d)) return true;
    if (!channel) return d.fields.empty();
    if (d.body) return descriptor_detail::ListBodyToken(d, channel, header);
    if (d.lists_read) {
        int at = get_session_offset(channel);
        const int64_t end = header ? int64_t(at) + header->length - 8 : 0;
        if (!ReadToken(d, channel, header, r)) return false;
        if (d.lists_most_length != 0 && header && header->length > d.lists_most_length) return true;
        for (const auto& f : d.fields) {
            const uint32_t size =
                f.fills_token || f.lists_rest ? uint32_t(end - at) : descriptor_detail::FieldValueSize(f, r);
            if (FieldApplies(d, f, r)) descriptor_detail::ListField(f, at, size);
            at += int(size);
        }
        return !d.list_goes_on || d.list_goes_on(r);
    }
    if (d.lists_ahead) {
        const int start = get_session_offset(channel);
        int at = start;
        for (const auto& f : d.fields) {
            // A field over the token's rest covers what the header says is left.
            const uint32_t size = f.lists_rest && header ? uint32_t(int64_t(header->length) - 8 - (at - start))
                                                         : descriptor_detail::FieldSize(f);
            descriptor_detail::ListField(f, at, size);
            at += int(descriptor_detail::FieldSize(f));
        }
        for (const auto& f : d.fields)
            if (!descriptor_detail::ReadField(f, channel, r, false)) return false;
        return !d.values_fill || (header && header->length == RecordLength(d, r));
    }
    const size_t form = FormOf(d, header);
    if (d.alternate) r.*d.alternate = header && (header->flags & 1);
    std::vector<std::pair<const TokenField<Record>*, int>> texts; // listed once read (see `lists_texts_read`)
    const int start = get_session_offset(channel);
    for (const auto& f : d.fields) {
        if (!FormHolds(d, form, size_t(&f - d.fields.data())) || !descriptor_detail::InToken(d, f, r)) continue;
        if (f.header_bits || f.rest_bytes) continue; // listed with `lists_read` only
        if (f.text_lines) {
            if (!descriptor_detail::ListSizedText(d, f, channel, header, r, start)) return false;
            continue;
        }
        if (d.lists_texts_read && f.type() == FieldType::kText)
            texts.emplace_back(&f, get_session_offset(channel));
        else
            descriptor_detail::ListField(f, get_session_offset(channel), descriptor_detail::FieldSize(f));
        if (d.lists_checked && &f == &d.fields.front() && !LengthAccepted(d, kRequestList, header)) return false;
        if (!descriptor_detail::ReadField(f, channel, r, d.lists_checked || f.list_checked) && !d.lists_unread) return false;
        if (f.list_checked && header && get_session_offset(channel) - start > int64_t(header->length) - 8) return false;
    }
    if (d.holds && (!header || !d.holds(r, header->length))) return false;
    if (d.lists_texts_read) {
        if (d.values_fill && !(header && header->length == RecordLength(d, r))) return false;
        for (const auto& [f, at] : texts) descriptor_detail::ListField(*f, at, descriptor_detail::FieldValueSize(*f, r));
    }
    // Records that fill a checked token are listed only from within it.
    if (d.repeated && d.lists_checked && d.values_fill && header)
        return d.repeated->list_within(channel, r, int64_t(header->length) - 8 - (get_session_offset(channel) - start));
    return !d.repeated || d.repeated->list(channel, r);
}

// The script list's elements of the token's values.
template <class Record>
bool ListToken(const TokenDescriptor<Record>& d, session_channel* channel, const token_header* header) {
    Record r{};
    return ListToken(d, channel, header, r);
}

// What a played token does with its record; false stops the playback.
template <class Record> using ReplayAction = bool (*)(const Record&);

namespace descriptor_detail {

// Whether each strict sized text of `r` can be written (see `strict_lines`).
template <class Record> bool StrictTextsWritable(const TokenDescriptor<Record>& d, const Record& r) {
    for (const auto& f : d.fields)
        if (f.strict_lines && !StrictLinesHold(f.in(r))) return false;
    return true;
}

template <class Record> bool Continues(const TokenDescriptor<Record>& d) {
    if (d.body) return true;
    for (const auto& f : d.fields)
        if (f.continued || f.text_lines) return true;
    return false;
}

// Writes a line and its continuation lines each on its own, so that each is
// held to the longest line by itself.
inline void WriteLines(const std::string& lines) {
    for (size_t at = 0; at < lines.size();) {
        const size_t end = std::min(lines.find('\n', at), lines.size() - 1) + 1;
        script_output(lines.substr(at, end - at).c_str());
        at = end;
    }
}

// Whether every value a played token holds lies in what its setting takes
// (see `played_within`); the first that does not is told and aborts the
// playback.
template <class Record> bool PlayedValuesWithin(const TokenDescriptor<Record>& d, const Record& r) {
    if (RecordFlag(r, d.bare)) return true;
    const size_t form = RecordForm(d, r);
    for (size_t i = 0; i < d.fields.size(); ++i) {
        const TokenField<Record>& f = d.fields[i];
        if (f.played_within.any() || f.type() == FieldType::kText || !FormHolds(d, form, i) || !InToken(d, f, r))
            continue;
        if (!PlayedWithin(d.keyword, f, f.in(r))) return false;
    }
    return true;
}

// Reads a token to be played into `r` as ReadToken does; a value outside its
// stored range or outside what its setting takes is told in an alert naming
// the line and the field, and aborts the playback. False when it is refused.
template <class Record>
bool ReadPlayedToken(const TokenDescriptor<Record>& d, session_channel* channel, const token_header* header,
                     Record& r) {
    StoredValueRefused() = nullptr;
    if (!ReadToken(d, channel, header, r)) return RefusedAsPlayed(d.keyword);
    return PlayedValuesWithin(d, r);
}

// The handler protocol of a descriptor's line; `play` is called with the
// record and the text argument (the player's state on replay).
template <class Record, class Play>
bool HandleWith(const TokenDescriptor<Record>& d, Play play, short request, session_channel* channel,
                const token_header* header, char** text, bool alternate) {
    if (request == kRequestFields) return DescribeLines(text, d);
    Record r{};
    const bool checked_later = request == kRequestList && d.lists_checked;
    if (request != kRequestParse && !checked_later && !LengthAccepted(d, request, header)) return false;
    switch (request) {
    case kRequestParse:
        if (d.alternate) r.*d.alternate = alternate;
        if (d.repeated && d.repeated->streamed()) return ParseLine(d, text, r, channel);
        if (!ParseLine(d, text, r)) return false;
        if (d.recorded) d.recorded(r);
        if (d.taken && !d.taken(r, d.context)) return false;
        if (d.on_read) d.on_read(r, channel);
        if (channel && !d.puts_no_token) PutToken(d, channel, r);
        return true;
    case kRequestWrite:
        if (!ReadToken(d, channel, header, r)) return false;
        if (d.before_text && !d.before_text(r)) return false;
        if (!StrictTextsWritable(d, r)) return false;
        if (Continues(d) || d.repeated || d.lines_text) WriteLines(TextLine(d, r));
        else script_output(TextLine(d, r).c_str()); // a text's own line ends stay in its line
        return true;
    case kRequestReplay: return ReadPlayedToken(d, channel, header, r) && play(r, text);
    case kRequestList: return d.unlisted || ListToken(d, channel, header);
    default: return true;
    }
}

} // namespace descriptor_detail

using descriptor_detail::ReadPlayedToken;
using descriptor_detail::RefusePlayedValue;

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

// The same with a playback that takes the record read for it as its own: a
// record it runs with and may change (one that cannot be copied), which lives
// only for this request.
template <class Record>
bool HandleTokenTaking(const TokenDescriptor<Record>& d, bool (*play)(Record&), short request,
                       session_channel* channel, const token_header* header, char** text, bool alternate = false) {
    return descriptor_detail::HandleWith(
        d, [play](const Record& r, char**) { return play(const_cast<Record&>(r)); }, request, channel, header, text,
        alternate);
}

// The handler protocol of a line of no values whose playback runs `play`
// (its answer: whether the playback goes on).
inline bool HandleBareToken(const TokenDescriptor<NoValues>& d, bool (*play)(), short request,
                            session_channel* channel, const token_header* header, char** text) {
    if (request == kRequestReplay) return LengthAccepted(d, request, header) && play();
    return HandleToken<NoValues>(d, nullptr, request, channel, header, text);
}

namespace descriptor_detail {

template <class Record, class Item, class Count> class RepeatedLinesOf final : public RepeatedRecords<Record> {
public:
    RepeatedLinesOf(std::vector<Item> Record::*items, Count Record::*count, TokenDescriptor<Item> item,
                    RepeatedForm form)
        : mItems(items), mCount(count), mItem(std::move(item)), mClosing(form.closing), mCounts(form.counts),
          mIndent(form.indent), mStreamed(form.streamed), mHead(HeadOf(mItem)) {}

    void describe(DescribedLines& lines) const override { DescribeLine(mItem, lines); }

    // A streamed line's records are made at once (its head's length counts
    // them); another's as each line is read, so that a large count makes
    // nothing ahead of its lines.
    void size(Record& r) const override {
        if (mStreamed) (r.*mItems).assign(size_t(std::max<Count>(r.*mCount, 0)), Item{});
        else (r.*mItems).clear();
    }
    bool parse(Record& r, session_channel* channel) const override {
        char line[260];
        char* cursor = nullptr;
        std::vector<Item>& items = r.*mItems;
        for (size_t i = 0; i < size_t(std::max<Count>(r.*mCount, 0)); ++i) {
            Item& item = i < items.size() ? items[i] : items.emplace_back();
            if (!continuation_line(&cursor, line, mItem.keyword) || !ParseLine(mItem, &cursor, item)) return false;
            if (channel) PutFields(mItem, channel, item);
        }
        return !mClosing || (continuation_line(&cursor, line, mClosing) && assure_eol(&cursor));
    }
    std::string text(const Record& r) const override {
        std::string lines;
        for (const Item& item : r.*mItems) lines += mIndent + TextLine(mItem, item);
        if (mClosing) lines += std::string(mClosing) + '\n';
        return lines;
    }
    bool streamed() const override { return mStreamed; }
    bool read(session_channel* channel, Record& r, int64_t rest) const override {
        if (!mCounts.holds(double(r.*mCount))) return false;
        // Checked before any record is made: a damaged count may be large.
        if (rest >= 0 && uint64_t(r.*mCount) * (RecordLength(mItem, Item{}) - 8) > uint64_t(rest)) return false;
        std::vector<Item>& items = r.*mItems;
        items.assign(size_t(r.*mCount), Item{});
        const int start = get_session_offset(channel);
        for (Item& item : items)
            if (!ReadItem(channel, item, rest < 0 ? rest : rest - (get_session_offset(channel) - start))) return false;
        return true;
    }
    void put(session_channel* channel, const Record& r) const override {
        for (const Item& item : r.*mItems) PutFields(mItem, channel, item);
    }
    uint32_t length(const Record& r) const override {
        uint32_t n = 0;
        for (const Item& item : r.*mItems) n += RecordLength(mItem, item) - 8;
        return n;
    }
    bool list(session_channel* channel, const Record& r) const override {
        if (!mCounts.holds(double(r.*mCount))) return false;
        for (Count i = 0; i < r.*mCount; ++i)
            if (!ListToken(mItem, channel, nullptr)) return false;
        return true;
    }
    bool list_within(session_channel* channel, const Record& r, int64_t rest) const override {
        if (!Fits(r, rest)) return false;
        const int start = get_session_offset(channel);
        for (Count i = 0; i < r.*mCount; ++i) {
            if (!mItem.repeated) {
                if (!ListToken(mItem, channel, nullptr)) return false;
                continue;
            }
            // A record's values and its own records within what is left of
            // the token.
            const int at = get_session_offset(channel);
            const int64_t left = rest - (at - start);
            Item item{};
            if (left < Least() || !ListToken(mHead, channel, nullptr, item) ||
                !mItem.repeated->list_within(channel, item, left - (get_session_offset(channel) - at)))
                return false;
        }
        return true;
    }

private:
    static TokenDescriptor<Item> HeadOf(TokenDescriptor<Item> item) {
        item.repeated = nullptr;
        return item;
    }
    // The least bytes of a record in the token.
    int64_t Least() const { return int64_t(RecordLength(mItem, Item{})) - 8; }
    // Whether the count is one a stored token may hold and its records' least
    // bytes lie in the `rest` left.
    bool Fits(const Record& r, int64_t rest) const {
        return mCounts.holds(double(r.*mCount)) && rest >= 0 &&
               uint64_t(std::max<Count>(r.*mCount, 0)) * uint64_t(Least()) <= uint64_t(rest);
    }
    // Reads a record; one that holds records of its own reads them within
    // the `rest` bytes left of the token (unless negative: not known).
    bool ReadItem(session_channel* channel, Item& item, int64_t rest) const {
        if (rest < 0 || !mItem.repeated) return ReadToken(mItem, channel, nullptr, item);
        const int start = get_session_offset(channel);
        return rest >= Least() && ReadToken(mHead, channel, nullptr, item) &&
               mItem.repeated->read(channel, item, rest - (get_session_offset(channel) - start));
    }

    std::vector<Item> Record::*mItems;
    Count Record::*mCount;
    TokenDescriptor<Item> mItem;
    const char* mClosing;
    FieldRange mCounts;
    std::string mIndent;
    bool mStreamed;
    TokenDescriptor<Item> mHead; // the item without its own records
};

} // namespace descriptor_detail

// Records of `item` that follow a line's fields in `items`, as many as the
// line's field `count` holds. Each record is its own line, which begins with
// the item's keyword.
template <class Record, class Item, class Count>
std::shared_ptr<const RepeatedRecords<Record>> RepeatedLines(std::vector<Item> Record::*items, Count Record::*count,
                                                             TokenDescriptor<Item> item, RepeatedForm form) {
    return std::make_shared<descriptor_detail::RepeatedLinesOf<Record, Item, Count>>(items, count, std::move(item),
                                                                                    form);
}

namespace descriptor_detail {

template <class Record> class RepeatedInTurnOf final : public RepeatedRecords<Record> {
public:
    explicit RepeatedInTurnOf(std::vector<std::shared_ptr<const RepeatedRecords<Record>>> lists)
        : mLists(std::move(lists)) {}

    void describe(DescribedLines& lines) const override {
        for (const auto& l : mLists) l->describe(lines);
    }

    void size(Record& r) const override {
        for (const auto& l : mLists) l->size(r);
    }
    bool parse(Record& r, session_channel* channel) const override {
        for (const auto& l : mLists)
            if (!l->parse(r, channel)) return false;
        return true;
    }
    bool streamed() const override { return !mLists.empty() && mLists.front()->streamed(); }
    std::string text(const Record& r) const override {
        std::string lines;
        for (const auto& l : mLists) lines += l->text(r);
        return lines;
    }
    // Each list within what the lists before it left of the token.
    bool read(session_channel* channel, Record& r, int64_t rest) const override {
        const int start = get_session_offset(channel);
        for (const auto& l : mLists)
            if (!l->read(channel, r, rest < 0 ? rest : rest - (get_session_offset(channel) - start))) return false;
        return true;
    }
    void put(session_channel* channel, const Record& r) const override {
        for (const auto& l : mLists) l->put(channel, r);
    }
    uint32_t length(const Record& r) const override {
        uint32_t n = 0;
        for (const auto& l : mLists) n += l->length(r);
        return n;
    }
    bool list(session_channel* channel, const Record& r) const override {
        for (const auto& l : mLists)
            if (!l->list(channel, r)) return false;
        return true;
    }
    bool list_within(session_channel* channel, const Record& r, int64_t rest) const override {
        const int start = get_session_offset(channel);
        for (const auto& l : mLists)
            if (!l->list_within(channel, r, rest - (get_session_offset(channel) - start))) return false;
        return true;
    }

private:
    std::vector<std::shared_ptr<const RepeatedRecords<Record>>> mLists;
};

} // namespace descriptor_detail

// Several lists of repeated records, one after the other in the text and the
// token, each after the one before (a record holding two outlines' points,
// each list counted by its own field). A list's records may hold lists of
// their own: a record's lines are followed by those of its records.
template <class Record>
std::shared_ptr<const RepeatedRecords<Record>>
RepeatedInTurn(std::vector<std::shared_ptr<const RepeatedRecords<Record>>> lists) {
    return std::make_shared<descriptor_detail::RepeatedInTurnOf<Record>>(std::move(lists));
}

} // namespace Zantiq::Orvella::Script
