// The value dialogs of the script list and the write back into the session.
#include "script/script_step_edit.h"

#include "databinding/data_formatter.h"
#include "databinding/data_source.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"
#include "resources/alerts.h"
#include "script/script_commands.h"
#include "content/types/script_item.h"
#include "script/script_steps.h"
#include "script/session.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <sstream>
#include <type_traits>

using Zantiq::Orvella::DataBinding::DataSource;
using Zantiq::Orvella::Script::ScriptCommandHost;

namespace {

constexpr int kEditTooLong = 29; // scripting error: the text does not fit a step

bool confirmed(const char* dialog) { return ScriptCommandHost().RunModalDialog(dialog) == 1; }

std::wstring print_double(double v) {
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << v;
    const std::string s = out.str();
    return std::wstring(s.begin(), s.end());
}

void replace_all(std::wstring& text, const std::wstring& what, const std::wstring& with) {
    for (size_t at = text.find(what); at != std::wstring::npos; at = text.find(what, at + with.size()))
        text.replace(at, what.size(), with);
}

} // namespace

std::wstring set_number_note(double min, double max) {
    std::wstring note =
        Zantiq::Orvella::Platform::String::Table::instance()->getString(L"Set-Number", L"Note");
    replace_all(note, L"^0", print_double(min));
    replace_all(note, L"^1", print_double(max));
    return note;
}

bool execute_set_number_dialog(TKvoStringUTF8& label, double* value, double min, double max, short decimals,
                               float step) {
    DataSource<std::wstring> labelSource("Dlg-Set-Number-Label", static_cast<std::wstring>(label), false);
    Zantiq::Orvella::DataBinding::DoubleDataFormatter formatter;
    std::wstring note;
    const char* dialog = "Dialog Set Number";
    if (max > min) {
        formatter.setMin(min);
        formatter.setMax(max);
        note = set_number_note(min, max);
        dialog = "Dialog Set Number HelpMSG";
    } else {
        formatter.setMin(0.0);
        formatter.setMax(9223372036854775808.0);
    }
    formatter.setStep(double(step));
    formatter.setPrecision(decimals);
    formatter.setDataScaleFactor(1.0);
    DataSource<double> valueSource("Dlg-Set-Number-Value", *value, false);
    DataSource<std::wstring> noteSource("Dlg-Set-Number-Note", note, false);
    DataSource<Zantiq::Orvella::DataBinding::IDataFormatter*> formatterSource("Dlg-Set-Number-Formatter", &formatter,
                                                                            false);
    if (!confirmed(dialog)) return false;
    *value = valueSource.getValue();
    return true;
}

bool get_check_box_value(TKvoStringUTF8& label, short* value) {
    DataSource<bool> valueSource("dialog-check-box-value", *value != 0, false);
    DataSource<std::wstring> nameSource("check-box-name", static_cast<std::wstring>(label), false);
    if (!confirmed("Dialog Check Box")) return false;
    *value = valueSource.getValue() ? 1 : 0;
    return true;
}

bool get_Pixel_value(TKvoStringUTF8& label, unsigned int* pixel) {
    DataSource<std::wstring> labelSource("Dlg-Set-Pixel-Label", static_cast<std::wstring>(label), false);
    DataSource<float> red("Dlg-Set-Pixel-Red", float((*pixel >> 16) & 0xFF), false);
    DataSource<float> green("Dlg-Set-Pixel-Green", float((*pixel >> 8) & 0xFF), false);
    DataSource<float> blue("Dlg-Set-Pixel-Blue", float(*pixel & 0xFF), false);
    if (!confirmed("Dialog Set Pixel")) return false;
    // Out-of-range or non-numbers are held to a channel's 0..255.
    auto channel = [](float v) -> unsigned {
        if (!(v > 0.0f)) return 0;
        if (v >= 255.0f) return 255;
        return unsigned(std::trunc(v));
    };
    *pixel = (channel(red.getValue()) << 16) | (channel(green.getValue()) << 8) | channel(blue.getValue());
    return true;
}

bool get_pascal_string_value(TKvoStringUTF8& label, unsigned char* string) {
    DataSource<std::wstring> nameSource("mask-edit-name", static_cast<std::wstring>(label), false);
    DataSource<TKvoStringUTF8> textSource("mask-edit-string", TKvoStringUTF8(string), false);
    if (!confirmed("Mask Edit Box")) return false;
    unsigned char converted[256];
    if (!textSource.getValue().ToPPtr(converted)) {
        // Longer than 255 bytes, or not expressible: the step keeps its text.
        error_scripting(kEditTooLong);
        return false;
    }
    std::memcpy(string, converted, size_t(converted[0]) + 1);
    return true;
}

namespace {

// The offset of the header of the token that holds line number `index`: the
// last token line at or before it; -1 when the walk found none.
int32_t holding_token_offset(short index) {
    int32_t header_offset = -1;
    auto gth_proc = [index, &header_offset](script_list_element* line, short at) -> short {
        if (is_token_line(*line)) header_offset = line->value_offset;
        if (at >= index) script_steps().sl_abort = true;
        return 1;
    };
    for_all_script_list_elements(script_steps().current_script, gth_proc, 1, true, true);
    return header_offset;
}

// Reads one value of stream kind `kind` at the line's offset.
template <class T>
T read_value(session_channel* c, const script_list_element& line, short kind) {
    T v{};
    session_address(c, line.value_offset);
    session_get_bytes(c, reinterpret_cast<char*>(&v), short(sizeof(T)), kind);
    return v;
}

template <class T>
void write_value(session_channel* c, const script_list_element& line, T v, short kind) {
    session_address(c, line.value_offset);
    session_put_bytes(c, reinterpret_cast<char*>(&v), short(sizeof(T)), kind);
}

// An entered number truncated toward zero and held to the stored type's range
// (a number that is not one stores 0).
template <class T>
T whole(double v) {
    if (std::isnan(v)) return 0;
    const double t = std::trunc(v);
    return T(std::clamp(t, double(std::numeric_limits<T>::min()), double(std::numeric_limits<T>::max())));
}

bool edit_number(TKvoStringUTF8& label, double* value, double min, double max, short decimals, float step) {
    return execute_set_number_dialog(label, value, min, max, decimals, step);
}

// The line's number, stored as a T of stream kind `kind`, edited between the
// limits as the stored value divided by `scale`: an integer of scale 1 as a
// whole number, a scaled integer (a fixed-point value) to six decimals and
// rounded back, a float or double to six decimals.
template <class T>
bool edit_stored_number(session_channel* c, script_list_element& line, short kind, double min,
                        double max, double scale = 1.0) {
    constexpr bool kReal = std::is_floating_point_v<T>;
    const bool whole_numbers = !kReal && scale == 1.0;
    double v = double(read_value<T>(c, line, kind)) / scale;
    if (!edit_number(line.label, &v, min, max, whole_numbers ? 0 : 6,
                     whole_numbers ? 1.0f : 0.0001f))
        return false;
    if constexpr (kReal)
        write_value<T>(c, line, T(v), kind);
    else
        write_value<T>(c, line, whole_numbers ? whole<T>(v) : whole<T>(v * scale + 0.5), kind);
    return true;
}

// A 16-bit value edited as a whole number between the limits.
bool edit_short(session_channel* c, script_list_element& line, double min, double max) {
    return edit_stored_number<int16_t>(c, line, 1, min, max);
}

// A check box stored as a T of stream kind `kind`: any non-zero value is on,
// written back as 1.
template <class T> bool edit_check_box(session_channel* c, script_list_element& line, short kind) {
    short v = read_value<T>(c, line, kind) != 0 ? 1 : 0;
    if (!get_check_box_value(line.label, &v)) return false;
    write_value<T>(c, line, T(v ? 1 : 0), kind);
    return true;
}

// Replaces the length-prefixed string at the line with `text`, resizing the
// token that holds it (line number `index`) and moving the rest of the
// script; false (with the reason shown) when it could not.
bool write_resized_string(session_channel* c, const script_list_element& line, short index,
                          const unsigned char* text) {
    const int n = text[0];
    const int z = (n & 1) ? n + 1 : n + 2;
    unsigned char stored[258] = {};
    std::memcpy(stored, text, size_t(n) + 1);
    if (z == line.value_size) {
        session_address(c, line.value_offset);
        session_put_bytes(c, reinterpret_cast<char*>(stored), short(z), 0);
        return true;
    }
    const int32_t header_offset = holding_token_offset(index);
    if (header_offset < 0) {
        error_scripting(22);
        return false;
    }
    const int32_t size = Zantiq::Orvella::Content::ScriptStore::GetScriptSize(script_steps().current_script);
    const int32_t d = z - line.value_size;
    const int32_t rest = line.value_offset + line.value_size;
    // Move first: when that fails the script is left as it was, so the
    // header, the moved bytes and the string always agree.
    if (!move_script_tail(c, size, rest, rest + d)) {
        error_scripting(24);
        return false;
    }
    token_header h;
    session_address(c, header_offset);
    session_get_bytes(c, reinterpret_cast<char*>(&h), 8, 6);
    h.length = uint32_t(int64_t(h.length) + d);
    session_address(c, header_offset);
    session_put_bytes(c, reinterpret_cast<char*>(&h), 8, 6);
    session_address(c, line.value_offset);
    session_put_bytes(c, reinterpret_cast<char*>(stored), short(z), 0);
    return true;
}

} // namespace

bool OnDoubleClickScriptItem(script_list_element line, short index) {
    const short script = script_steps().current_script;
    session_channel* c = session_init(script_sessions().session_storage_type, script, 1, nullptr);
    if (!c) return false;
    if (c->kind == kSessionLibrary && !c->buffer) {
        session_dispose(c);
        return false;
    }
    script_steps().scr_chan = c;
    c->flags |= kChannelWritable;
    session_address(c, line.value_offset);
    bool changed = false;

    constexpr double kFixedOne = 65536.0;
    constexpr double kFractOne = 1073741824.0;
    switch (line.element_kind) {
    case kElementCharCheckBox:
        changed = edit_check_box<int8_t>(c, line, 0);
        break;
    case kElementCheckBox:
        changed = edit_check_box<int16_t>(c, line, 1);
        break;
    case kElementRadioButtons:
        // The line keeps its label index and the number of choices, not a
        // range: offer the choices 0 to that number.
        changed = edit_short(c, line, 0, line.short_max);
        break;
    case kElementShort:
        changed = edit_short(c, line, line.short_min, line.short_max);
        break;
    case kElementSliderShort:
        changed = edit_short(c, line, line.long_min / kFixedOne, line.long_max / kFixedOne);
        break;
    case kElementSliderFixed:
    case kElementFixed:
        changed = edit_stored_number<int32_t>(c, line, 3, line.long_min / kFixedOne,
                                              line.long_max / kFixedOne, kFixedOne);
        break;
    case kElementSliderDouble:
        changed = edit_stored_number<double>(c, line, 5, line.long_min / kFixedOne,
                                             line.long_max / kFixedOne);
        break;
    case kElementSliderFloat:
        if (line.real_min == 0 && line.real_max == 0 && line.long_max != 0) {
            // An unsigned 16-bit slider: whole numbers between its limits,
            // written back in its own two bytes.
            changed = edit_stored_number<uint16_t>(c, line, 1, line.long_min, line.long_max);
            break;
        }
        [[fallthrough]];
    case kElementFloat:
        changed = edit_stored_number<float>(c, line, 4, line.real_min, line.real_max);
        break;
    case kElementLong:
        changed = edit_stored_number<int32_t>(c, line, 3, line.long_min, line.long_max);
        break;
    case kElementFract:
        changed = edit_stored_number<int32_t>(c, line, 3, line.long_min / kFractOne,
                                              line.long_max / kFractOne, kFractOne);
        break;
    case kElementDouble:
        changed = edit_stored_number<double>(c, line, 5, line.real_min, line.real_max);
        break;
    case kElementPixel: {
        unsigned int v = read_value<uint32_t>(c, line, 2);
        if (get_Pixel_value(line.label, &v)) {
            write_value<uint32_t>(c, line, uint32_t(v), 2);
            changed = true;
        }
        break;
    }
    case kElementPascalString: {
        // A text step holds a length byte, at most 255 bytes and padding.
        if (line.value_size < 1 || line.value_size > 256) {
            error_scripting(kEditTooLong);
            break;
        }
        unsigned char text[258] = {};
        session_address(c, line.value_offset);
        session_get_bytes(c, reinterpret_cast<char*>(text), short(line.value_size), 0);
        if (text[0] > line.value_size - 1) text[0] = static_cast<unsigned char>(line.value_size - 1);
        changed = get_pascal_string_value(line.label, text) && write_resized_string(c, line, index, text);
        break;
    }
    default:
        break;
    }

    session_dispose(c);
    script_steps().scr_chan = nullptr;
    // True only when the user changed the value (not on a cancel).
    return changed;
}
