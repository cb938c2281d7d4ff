// Elements of the script list: one per command and per editable value of a
// recorded session, built while the session is walked and handed to the
// list's receiver.
#pragma once

#include "platform/strings/kvo_string.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <string>

struct script_list_element {
    TKvoStringUTF8 label;
    int32_t value_offset = 0;
    int32_t value_size = 0;
    uint16_t flags = 0; // bit 0 open, bit 1 selected
    uint16_t element_kind = 0;
    uint16_t level = 0;
    int16_t short_min = 0;
    int16_t short_max = 0;
    int32_t long_min = 0;
    int32_t long_max = 0;
    double real_min = 0;
    double real_max = 0;

    void reset();
};

enum : uint16_t {
    kElementCommand = 0,
    kElementCharCheckBox = 1,
    kElementCheckBox = 2,
    kElementRadioButtons = 3,
    kElementShort = 4,
    kElementSliderFixed = 5,
    kElementSliderDouble = 6,
    kElementSliderShort = 7,
    kElementSliderFloat = 8,
    kElementFixed = 9,
    kElementLong = 10,
    kElementFract = 11,
    kElementFloat = 12,
    kElementDouble = 13,
    kElementPixel = 14,
    kElementPascalString = 15,
    kElementWordString = 16,
    kElementParameter = 17,
    kElementStringBlock = 19,
};

using script_list_receiver =
    std::function<void(const script_list_element& element, short index, short level)>;

// Whether the lines of each group level are shown. Twelve levels are made at
// start; a deeper level is made (shown) when first asked for, so no nesting
// depth reads or writes past the table. A level below 0 has one slot of its own.
class script_display_levels {
public:
    bool& operator[](int level);
    std::deque<bool>::iterator begin() { return m_levels.begin(); }
    std::deque<bool>::iterator end() { return m_levels.end(); }

private:
    std::deque<bool> m_levels = std::deque<bool>(12, true);
    bool m_below = true;
};

// The list being built: who receives its lines, how many were handed on, the
// group level of the next line, which levels are shown, the string list
// the numbered labels come from, and the label of the last command or
// parameter line, which a value line without a label of its own takes.
struct script_list_builder {
    script_list_receiver sl_elt_proc;
    short sl_index = 0;
    short script_group_level = 0;
    script_display_levels display_element;
    short label_list = 24;
    TKvoStringUTF8 step_label;
};

// The list the add_sl_ functions build (the program lists one script at a time).
script_list_builder& script_list();

// While one lives, the numbered add_sl_ functions take their labels from
// another string list (simple parameters name their elements from list 23).
class ScopedScriptListLabels {
public:
    explicit ScopedScriptListLabels(short list);
    ~ScopedScriptListLabels();

private:
    short m_previous;
};

void add_sl_char_check_box(short id, int offset);
void add_sl_check_box(short id, int offset);
void add_sl_check_box(const std::string& key, int offset);
void add_sl_radio_buttons(short id, int offset, short count);
void add_sl_short(short id, int offset, short min, short max);
void add_sl_short(const std::string& key, int offset, short min, short max);
void add_sl_slider_fixed(short id, int offset, int min, int max, int step, short extra);
void add_sl_slider_fixed(const std::string& key, int offset, int min, int max, int step, short extra);
void add_sl_slider_double(short id, int offset, double min, double max, double step, short extra);
void add_sl_slider_short(short id, int offset, short min, short max, short extra);
void add_sl_slider_float(short id, int offset, float min, float max, float step, short extra);
void add_sl_slider_ushort(short id, int offset, unsigned short min, unsigned short max, unsigned short step,
                          short extra);
void add_sl_Fixed(short id, int offset, int min, int max);
void add_sl_long(short id, int offset, int min, int max);
void add_sl_Fract(short id, int offset, int min, int max);
void add_sl_float(short id, int offset, float min, float max);
void add_sl_double(short id, int offset, double min, double max);
void add_sl_Pixel(short id, int offset);
void add_sl_pascal_string(short id, int offset, short length);
void add_sl_pascal_string(const std::string& key, int offset, short length);
void add_sl_word_string(short id, int offset, short length);
void add_sl_string_block(short id, int offset, short length);
void add_sl_parameter(short parameter, int offset, bool is_long, bool open, bool selected);
void add_sl_command(short token, int offset, int size, bool alternate, bool open, bool selected);
