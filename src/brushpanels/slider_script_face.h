// The script faces of a panel's 16.16 slider and of its check box, and the
// requests their script lines answer: parsing the line, writing it as text,
// replaying it (a slider value out of the slider's range is refused, not
// applied) and listing it.
#pragma once

#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

#include <cstdint>
#include <cstring>
#include <string>

namespace Zantiq::Orvella::BrushPanelScripts {

struct SliderScriptFace {
    const char* keyword;
    short parameter;
    SliderParameterType kind;
    short list_entry;
    int32_t minimum, maximum;
};

// A recorded 32-bit value; false when the session ends first.
inline bool read_session_long(session_channel* channel, int32_t& value) {
    char bytes[4];
    if (session_get_bytes(channel, bytes, 4, 3) != 0) return false;
    std::memcpy(&value, bytes, 4);
    return true;
}

// `apply` sets a replayed value; the change is then recorded again.
template <class Apply>
bool slider_script_request(const SliderScriptFace& face, short call, session_channel* channel, char** text,
                           Apply apply) {
    int32_t v = 0;
    switch (call) {
    case kRequestParse: input_long_parameter(channel, text ? *text : nullptr, face.parameter, face.kind); return true;
    case kRequestWrite:
        if (!read_session_long(channel, v)) return false;
        output_slider_change(face.keyword, v, face.kind);
        return true;
    case kRequestReplay:
        if (!read_session_long(channel, v)) return false;
        if (v < face.minimum || v > face.maximum) return false;
        apply(v);
        rec_long_parameter_change(face.parameter, v);
        return true;
    case kRequestList:
        add_sl_slider_fixed(face.list_entry, get_session_offset(channel), face.minimum, face.maximum, 1, 0);
        return read_session_long(channel, v);
    default: return true;
    }
}

// The script face of a panel's check box: its keyword, parameter and list
// entry (or the string table's key of its list text).
struct CheckBoxScriptFace {
    const char* keyword;
    short parameter;
    short list_entry;
    const char* list_key = nullptr;
};

// A recorded 16-bit value; false when the session ends first.
inline bool read_session_short(session_channel* channel, int16_t& value) {
    return session_get_bytes(channel, reinterpret_cast<char*>(&value), 2, 1) == 0;
}

// `replay` applies a replayed state (the recorded value as it stands); the
// change is then recorded again.
template <class Replay>
bool check_box_script_request(const CheckBoxScriptFace& face, short call, session_channel* channel, char** text,
                              Replay replay) {
    int16_t v = 0;
    switch (call) {
    case kRequestParse: input_checkbox(channel, text ? *text : nullptr, face.parameter); return true;
    case kRequestWrite:
        if (!read_session_short(channel, v)) return false;
        output_check_box(face.keyword, v);
        return true;
    case kRequestReplay:
        if (!read_session_short(channel, v)) return false;
        replay(v);
        rec_short_parameter_change(face.parameter, v);
        return true;
    case kRequestList:
        if (face.list_key) add_sl_check_box(std::string(face.list_key), get_session_offset(channel));
        else add_sl_check_box(face.list_entry, get_session_offset(channel));
        return read_session_short(channel, v);
    default: return true;
    }
}

} // namespace Zantiq::Orvella::BrushPanelScripts
