// The script faces of a panel's 16.16 slider and of its check box, and the
// requests their script lines answer: parsing the line, writing it as text,
// replaying it (a slider value out of the slider's range is refused, not
// applied) and listing it.
#pragma once

#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

#include <cstdint>

namespace Zantiq::Orvella::BrushPanels::Scripts {

struct SliderScriptFace {
    const char* keyword;
    short parameter;
    SliderParameterType kind;
    short list_entry;
    int32_t minimum, maximum;
};

// The line of a slider's face: its value in the face's text form, a change
// of its 32-bit setting; the script list shows its 16.16 slider. A line
// whose value lies outside the slider's range is refused as it is read.
inline Script::TokenDescriptor<Script::SliderValue> slider_script_line(const SliderScriptFace& face) {
    return Script::SliderLine(face.parameter, face.keyword, face.kind,
                              Script::SliderFixed(face.list_entry, face.minimum, face.maximum, 1, 0),
                              {double(face.minimum), double(face.maximum)});
}

// `apply` sets a replayed value; the change is then recorded again.
template <class Apply>
bool slider_script_request(const SliderScriptFace& face, short call, session_channel* channel, char** text,
                           Apply apply) {
    return Script::HandleTokenWith(
        slider_script_line(face),
        [&](const Script::SliderValue& s, const playback_state*) {
            if (s.value < face.minimum || s.value > face.maximum) return false;
            apply(s.value);
            rec_long_parameter_change(face.parameter, s.value);
            return true;
        },
        call, channel, nullptr, text);
}

// The script face of a panel's check box: its keyword, parameter and list
// entry (or the string table's key of its list text).
struct CheckBoxScriptFace {
    const char* keyword;
    short parameter;
    short list_entry;
    const char* list_key = nullptr;
};

// `replay` applies a replayed state (the recorded value as it stands); the
// change is then recorded again. A line with another word than checked or
// unchecked is refused.
template <class Replay>
bool check_box_script_request(const CheckBoxScriptFace& face, short call, session_channel* channel, char** text,
                              Replay replay) {
    auto line = Script::CheckBoxLine(face.parameter, face.keyword, face.list_entry);
    line.fields[0].list.key = face.list_key;
    return Script::HandleTokenWith(
        line,
        [&](const Script::CheckBoxValue& v, const playback_state*) {
            replay(v.on);
            rec_short_parameter_change(face.parameter, v.on);
            return true;
        },
        call, channel, nullptr, text);
}

} // namespace Zantiq::Orvella::BrushPanels::Scripts
