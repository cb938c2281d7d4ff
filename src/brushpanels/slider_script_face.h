// The script face of a panel's 16.16 slider and the requests its script line
// answers: parsing the line, writing it as text, replaying it (a value out of
// the slider's range is refused, not applied) and listing it.
#pragma once

#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

#include <cstdint>
#include <cstring>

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

} // namespace Zantiq::Orvella::BrushPanelScripts
