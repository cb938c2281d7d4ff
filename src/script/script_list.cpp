// Building script list elements and handing them to the list's receiver.
// Every line has a label: a command or parameter line that its string list
// does not name takes its script keyword as words, a value line without one
// its command's or parameter's.
#include "script/script_list.h"
#include "script/script_state.h"

#include "script/builtin_vocabulary.h"

#include "platform/strings/string_table.h"
#include "resources/string_lists.h"

#include <cmath>
#include <limits>

// The functions below work on this one builder, so the label list, group level, index and receiver
// set in it apply to later lines until changed.
script_list_builder& script_list() { return script_state().list; }

// Reading a level also creates it: asking for level 2 in an empty list adds levels 0 to 2, all
// shown. Negative levels share one flag.
bool& script_display_levels::operator[](int level) {
    if (level < 0) return m_below;
    while (m_levels.size() <= size_t(level)) m_levels.push_back(true);
    return m_levels[size_t(level)];
}

void script_list_element::reset() { *this = script_list_element(); }

// Lines built by number while this object lives take their labels from `list`. Nested ones must
// end in reverse order, as each puts back the list it found.
ScopedScriptListLabels::ScopedScriptListLabels(short list) : m_previous(script_list().label_list) {
    script_list().label_list = list;
}
ScopedScriptListLabels::~ScopedScriptListLabels() { script_list().label_list = m_previous; }

namespace {

// 16.16 of a real limit: value × 65536 + 0.5, truncated toward zero (and
// held to the 32-bit range).
int32_t fixedLimit(double v) {
    // 1.5 becomes 98304, while 40000 is too large for 16.16 and ends as 2147483647.
    const double r = std::trunc(v * 65536.0 + 0.5);
    // The test is negated so that a NaN, which fails the comparison, also returns here and does
    // not reach the cast below.
    if (!(r >= -2147483648.0)) return std::numeric_limits<int32_t>::min();
    if (r > 2147483647.0) return std::numeric_limits<int32_t>::max();
    return int32_t(r);
}

TKvoStringUTF8 listLabel(short list, short id) {
    TKvoStringUTF8 t;
    std::wstring w;
    // A number with no string leaves the label empty, which add_sl_parameter and add_sl_command
    // take as the cue to use the script keyword.
    if (GetIndexString(w, list, id)) t = TKvoStringUTF8(w);
    return t;
}

TKvoStringUTF8 keyLabel(const std::string& key) {
    TKvoStringUTF8 k;
    k.FromUTF8(key.c_str());
    return TKvoStringUTF8(Zantiq::Orvella::Platform::String::Table::instance()->getString(
        L"Script List", static_cast<std::wstring>(k)));
}

// A script keyword as words: "rectangle_selection" is "Rectangle selection".
TKvoStringUTF8 keywordWords(const char* keyword) {
    std::string words = keyword ? keyword : "";
    for (char& c : words)
        if (c == '_') c = ' ';
    if (!words.empty() && words[0] >= 'a' && words[0] <= 'z') words[0] = char(words[0] - 'a' + 'A');
    TKvoStringUTF8 label;
    label.FromUTF8(words.c_str());
    return label;
}

bool blank(const TKvoStringUTF8& label) { return static_cast<std::wstring>(label).empty(); }

void emit(script_list_element& e, uint16_t kind, int offset, int size) {
    e.value_offset = offset;
    e.value_size = size;
    e.element_kind = kind;
    script_list_builder& list = script_list();
    // This comes before the display test, so a command on a hidden level still supplies the label
    // for the value lines after it. A command or parameter must therefore be emitted before its
    // values.
    if (kind == kElementCommand || kind == kElementParameter)
        list.step_label = e.label;
    else if (blank(e.label))
        e.label = list.step_label;
    e.level = uint16_t(list.script_group_level);
    // A line on a hidden level takes no index, so the shown lines are numbered without gaps. The
    // index advances even without a receiver, so the same calls can serve to count lines.
    if (list.display_element[list.script_group_level]) {
        if (list.sl_elt_proc) list.sl_elt_proc(e, list.sl_index, list.script_group_level);
        ++list.sl_index;
    }
}

script_list_element labelled(short id) {
    script_list_element e;
    // The list is the one current at this call, so a ScopedScriptListLabels must be in place
    // before the line is added.
    e.label = listLabel(script_list().label_list, id);
    return e;
}

script_list_element keyed(const std::string& key) {
    script_list_element e;
    e.label = keyLabel(key);
    return e;
}

// A line of `kind` whose limits are whole numbers (plain, 16.16 or 2.30).
void emit_long_range(script_list_element e, uint16_t kind, int offset, int size, int32_t min,
                     int32_t max) {
    e.long_min = min;
    e.long_max = max;
    emit(e, kind, offset, size);
}

// A 2-byte line of `kind` whose limits are 16-bit numbers.
void emit_short_range(script_list_element e, uint16_t kind, int offset, short min, short max) {
    e.short_min = min;
    e.short_max = max;
    emit(e, kind, offset, 2);
}

// A line of `kind` whose limits are real numbers.
void emit_real_range(script_list_element e, uint16_t kind, int offset, int size, double min,
                     double max) {
    e.real_min = min;
    e.real_max = max;
    emit(e, kind, offset, size);
}

// A slider's line: it keeps its label number and the caller's extra word.
script_list_element slider_line(short id, short extra) {
    auto e = labelled(id);
    // A slider's limits go into the 32-bit fields, which leaves the 16-bit ones free to carry the
    // label number and the extra word.
    e.short_min = id;
    e.short_max = extra;
    return e;
}

} // namespace

void add_sl_char_check_box(short id, int offset) {
    auto e = labelled(id);
    // The last argument is the value's size in bytes: 1 here, 2 for the other check boxes.
    emit(e, kElementCharCheckBox, offset, 1);
}
void add_sl_check_box(short id, int offset) {
    auto e = labelled(id);
    emit(e, kElementCheckBox, offset, 2);
}
void add_sl_check_box(const std::string& key, int offset) {
    auto e = keyed(key);
    emit(e, kElementCheckBox, offset, 2);
}
void add_sl_radio_buttons(short id, int offset, short count) {
    // These are not limits: `short_min` carries the label number and `short_max` the count.
    emit_short_range(labelled(id), kElementRadioButtons, offset, id, count);
}
void add_sl_short(short id, int offset, short min, short max) {
    emit_short_range(labelled(id), kElementShort, offset, min, max);
}
void add_sl_short(const std::string& key, int offset, short min, short max) {
    emit_short_range(keyed(key), kElementShort, offset, min, max);
}
void add_sl_slider_fixed(short id, int offset, int min, int max, int, short) {
    emit_long_range(labelled(id), kElementSliderFixed, offset, 4, min, max);
}
void add_sl_slider_fixed(const std::string& key, int offset, int min, int max, int, short) {
    emit_long_range(keyed(key), kElementSliderFixed, offset, 4, min, max);
}
void add_sl_slider_double(short id, int offset, double min, double max, double, short extra) {
    // The value takes 12 bytes but its limits are turned into 16.16, so a limit of 40000 reaches
    // the receiver as just under 32768.
    emit_long_range(slider_line(id, extra), kElementSliderDouble, offset, 12, fixedLimit(min),
                    fixedLimit(max));
}
void add_sl_slider_short(short id, int offset, short min, short max, short extra) {
    // Whole limits move to the upper 16 bits, so -5 becomes -327680. The shift is done unsigned
    // because shifting a negative number left is undefined before C++20.
    emit_long_range(slider_line(id, extra), kElementSliderShort, offset, 2,
                    int32_t(uint32_t(int32_t(min)) << 16), int32_t(uint32_t(int32_t(max)) << 16));
}
void add_sl_slider_float(short id, int offset, float min, float max, float, short extra) {
    auto e = slider_line(id, extra);
    // Both forms are kept: the real limits are stored as given, while the 16.16 ones are rounded
    // and held to their range.
    e.real_min = min;
    e.real_max = max;
    emit_long_range(e, kElementSliderFloat, offset, 4, fixedLimit(min), fixedLimit(max));
}
void add_sl_slider_ushort(short id, int offset, unsigned short min, unsigned short max, unsigned short,
                          short extra) {
    emit_long_range(slider_line(id, extra), kElementSliderFloat, offset, 4, min, max);
}
void add_sl_Fixed(short id, int offset, int min, int max) {
    emit_long_range(labelled(id), kElementFixed, offset, 4, min, max);
}
void add_sl_long(short id, int offset, int min, int max) {
    emit_long_range(labelled(id), kElementLong, offset, 4, min, max);
}
void add_sl_Fract(short id, int offset, int min, int max) {
    // The limits are passed on unscaled, so the caller gives them in 2.30, where 1.0 is
    // 1073741824.
    emit_long_range(labelled(id), kElementFract, offset, 4, min, max);
}
void add_sl_float(short id, int offset, float min, float max) {
    emit_real_range(labelled(id), kElementFloat, offset, 4, min, max);
}
void add_sl_double(short id, int offset, double min, double max) {
    emit_real_range(labelled(id), kElementDouble, offset, 12, min, max);
}
void add_sl_Pixel(short id, int offset) {
    auto e = labelled(id);
    e.short_min = id;
    emit(e, kElementPixel, offset, 4);
}
void add_sl_pascal_string(short id, int offset, short length) {
    auto e = labelled(id);
    // `length` becomes the value's size; nothing here reads the string itself.
    emit(e, kElementPascalString, offset, length);
}
void add_sl_pascal_string(const std::string& key, int offset, short length) {
    auto e = keyed(key);
    emit(e, kElementPascalString, offset, length);
}
void add_sl_word_string(short id, int offset, short length) {
    auto e = labelled(id);
    emit(e, kElementWordString, offset, length);
}
void add_sl_string_block(short id, int offset, short length) {
    auto e = labelled(id);
    emit(e, kElementStringBlock, offset, length);
}
void add_sl_parameter(short parameter, int offset, bool is_long, bool open, bool selected) {
    script_list_element e;
    e.label = listLabel(23, parameter);
    if (blank(e.label)) e.label = keywordWords(script_parameter_name(parameter));
    // 1 marks an open line and 2 a selected one, so a line that is both has 3.
    e.flags = uint16_t((open ? 1 : 0) | (selected ? 2 : 0));
    emit(e, kElementParameter, offset, is_long ? 12 : 10);
}
void add_sl_command(short token, int offset, int size, bool alternate, bool open, bool selected) {
    script_list_element e;
    // The alternate form has its own string list, and the fallback asks for the alternate's
    // keyword too, so the two forms of one token can have different labels.
    e.label = listLabel(alternate ? 26 : 22, token);
    if (blank(e.label)) e.label = keywordWords(script_token_name(token, alternate));
    e.flags = uint16_t((open ? 1 : 0) | (selected ? 2 : 0));
    emit(e, kElementCommand, offset, size);
}
