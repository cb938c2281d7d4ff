// The script faces of the everyday brush settings: a line of script text to a
// token (with the value checked against the setting's range, so a refused
// line names its line number), a token to a line, a token replayed onto the
// current brush and recorded again, and the script list's element. Also the
// recorder through which the brush definition records its changes.
#include "brush/params/brush_parameters.h"

#include "brush/definition/brush_definition.h"
#include "brush/definition/brush_definition_neighbours.h"
#include "brush/engine/engine_context.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// A slider setting: its keyword, parameter, text kind, list title and the
// range of its 16.16 value.
struct SliderFace {
    const char* keyword;
    int16_t parameter;
    SliderParameterType kind;
    int16_t title;
    int32_t minimum, maximum;
    void (*apply)(int32_t value); // replays a checked value
};

// 16.16 bounds of the size: 1 to 749.9451 pixels, and their logarithms.
constexpr int32_t kSmallestRadius = 65536;
constexpr int32_t kLargestRadius = 49148402;
constexpr int32_t kLargestRadiusLog = 433840;

void replay_opacity(int32_t v) {
    set_brush_opacity(v);
    opacity_respond_proc();
}
void replay_grain(int32_t v) {
    set_brush_grain(v);
    grain_respond_proc();
}
void replay_max_radius(int32_t v) {
    set_max_radius(v);
    size_respond_proc();
}
// The legacy size: the mean logarithm of the smallest and largest radius.
void replay_mean_log(int32_t mean) {
    BrushParameterValues& g = brush_parameter_values();
    g.mean_radius_log = mean;
    set_max_radius_log(mean + g.radius_variance);
    rec_long_parameter_change(kParamSizeMeanLog, mean);
    standard_build_test(true, false);
}

const SliderFace kOpacity{"concentration_slider", kParamOpacity, kSliderPercent, 40, 0, 65536, replay_opacity};
const SliderFace kGrain{"penetration_slider", kParamGrain, kSliderPercent, 39, 0, 65536, replay_grain};
const SliderFace kMaxRadius{"max_size_slider", kParamMaxRadius, kSliderReal, 51, kSmallestRadius, kLargestRadius,
                            replay_max_radius};
const SliderFace kMeanLog{"size_slider", kParamSizeMeanLog, kSliderReal, 51, 0, kLargestRadiusLog, replay_mean_log};

// The value of a slider line as the reader will store it, or false when the
// line does not hold one (the reader then reports why).
bool slider_text_value(const char* text, SliderParameterType kind, int64_t& value) {
    const char* p = text;
    while (*p == ' ' || *p == '\t') ++p;
    char* end = nullptr;
    if (kind == kSliderPercent || kind == kSliderInteger) {
        const long n = std::strtol(p, &end, 10);
        if (end == p) return false;
        value = kind == kSliderPercent ? int64_t(double(n) / 100.0 * 65536.0 + 0.5) : int64_t(n) * 65536;
        return true;
    }
    const double d = std::strtod(p, &end);
    if (end == p || !std::isfinite(d) || std::fabs(d) > 32767.0) return false;
    value = int64_t(std::llround(d * 65536.0));
    return true;
}

bool read_long(session_channel* channel, int32_t& value) {
    char bytes[4];
    if (session_get_bytes(channel, bytes, 4, 3) != 0) return false;
    std::memcpy(&value, bytes, 4);
    return true;
}

bool read_short(session_channel* channel, int16_t& value) {
    return session_get_bytes(channel, reinterpret_cast<char*>(&value), 2, 1) == 0;
}

bool slider_face(const SliderFace& f, short request, session_channel* channel, char** text) {
    switch (request) {
    case kRequestParse: {
        int64_t v = 0;
        if (text && *text && slider_text_value(*text, f.kind, v) && (v < f.minimum || v > f.maximum))
            return script_parse_fail(kErrOutOfRange), true;
        input_long_parameter(channel, text ? *text : nullptr, f.parameter, f.kind);
        return true;
    }
    case kRequestWrite: {
        int32_t v = 0;
        if (!read_long(channel, v)) return false;
        output_slider_change(f.keyword, v, f.kind);
        return true;
    }
    case kRequestReplay: {
        int32_t v = 0;
        if (!read_long(channel, v)) return false;
        // A recorded value outside the range is not applied.
        if (v < f.minimum || v > f.maximum) return false;
        f.apply(v);
        return true;
    }
    case kRequestList: {
        add_sl_slider_fixed(f.title, get_session_offset(channel), f.minimum, f.maximum, 1, 0);
        int32_t v = 0;
        return read_long(channel, v);
    }
    default: return true;
    }
}

// A popup setting: keyword, parameter, list title and entry count, its
// setter (false when the value is not one it can take).
struct PopupFace {
    const char* keyword;
    int16_t parameter;
    int16_t title;
    int16_t count;
    bool (*valid)(int32_t);
    bool (*apply)(int16_t);
};

const PopupFace kDabType{"dab_type", kParamDabType, 45, 4, valid_dab_type, set_dab_type};
const PopupFace kStrokeType{"stroke_type", kParamStrokeType, 41, 4, valid_stroke_type, set_stroke_type};
const PopupFace kMethod{"method", kParamMethod, 44, 46, valid_method, set_method};

bool popup_face(const PopupFace& f, short request, session_channel* channel, char** text) {
    switch (request) {
    case kRequestParse: {
        if (text && *text) {
            char* end = nullptr;
            const long v = std::strtol(*text, &end, 10);
            if (end != *text && !f.valid(int32_t(v))) return script_parse_fail(kErrOutOfRange), true;
        }
        input_short_parameter(channel, text ? *text : nullptr, f.parameter);
        return true;
    }
    case kRequestWrite: {
        int16_t v = 0;
        if (!read_short(channel, v)) return false;
        output_popup(f.keyword, v);
        return true;
    }
    case kRequestReplay: {
        int16_t v = 0;
        if (!read_short(channel, v)) return false;
        if (!f.valid(v)) return false;
        // The setters record the change themselves; one that cannot take
        // the value (a dab that does not build) keeps the brush as it was.
        f.apply(v);
        return true;
    }
    case kRequestList: {
        add_sl_short(f.title, get_session_offset(channel), 0, int16_t(f.count - 1));
        int16_t v = 0;
        return read_short(channel, v);
    }
    default: return true;
    }
}

bool proc_conc_slider(short r, session_channel* c, token_header*, char** t, bool) { return slider_face(kOpacity, r, c, t); }
bool proc_opacity_slider(short r, session_channel* c, token_header*, char** t, bool) { return slider_face(kGrain, r, c, t); }
bool proc_max_radius_slider(short r, session_channel* c, token_header*, char** t, bool) {
    return slider_face(kMaxRadius, r, c, t);
}
bool proc_radius_slider(short r, session_channel* c, token_header*, char** t, bool) { return slider_face(kMeanLog, r, c, t); }
bool proc_dab_type(short r, session_channel* c, token_header*, char** t, bool) { return popup_face(kDabType, r, c, t); }
bool proc_stroke_type(short r, session_channel* c, token_header*, char** t, bool) {
    return popup_face(kStrokeType, r, c, t);
}
bool proc_method_popup(short r, session_channel* c, token_header*, char** t, bool) { return popup_face(kMethod, r, c, t); }

struct ScriptFace {
    const char* name;
    script_handler handler;
};
constexpr ScriptFace kFaces[] = {
    {"proc_conc_slider", proc_conc_slider},       {"proc_opacity_slider", proc_opacity_slider},
    {"proc_max_radius_slider", proc_max_radius_slider}, {"proc_radius_slider", proc_radius_slider},
    {"proc_dab_type", proc_dab_type},             {"proc_stroke_type", proc_stroke_type},
    {"proc_method_popup", proc_method_popup},
};

// The brush definition's change tokens go to the script recorder.
class ScriptRecorder : public IBrushChangeRecorder {
public:
    void record_long(session_channel* channel, int16_t parameter, int32_t value) override {
        if (channel) rec_long_parameter_change_direct(channel, parameter, value);
        else rec_long_parameter_change(parameter, value);
    }
    void record_short(session_channel* channel, int16_t parameter, int16_t value) override {
        if (channel) rec_short_parameter_change_direct(channel, parameter, value);
        else rec_short_parameter_change(parameter, value);
    }
    void record_string(session_channel* channel, int16_t parameter, const unsigned char* text) override {
        unsigned char copy[256];
        std::memcpy(copy, text, size_t(text[0]) + 1);
        if (channel) rec_pascal_string_direct(channel, parameter, copy);
        else rec_pascal_string(parameter, copy);
    }
};

ScriptRecorder& script_recorder() {
    static ScriptRecorder recorder;
    return recorder;
}

// The size control's side of a definition being read: the current brush is
// the brush in effect, and its size logarithm is the size slider's value.
class SizeControl : public IBrushSizeControl {
public:
    const BrushDefinition* brush_in_effect() const override { return &glbOrvella.bdef; }
    void set_size_log(int32_t log) override { brush_parameter_values().pdw_max_radius_log = log; }
};

SizeControl& size_control() {
    static SizeControl control;
    return control;
}

} // namespace

void brush_init() {
    update_brush_globals();
    for (const ScriptFace& f : kFaces) attach_script_handler(f.name, f.handler);
    attach_color_script_handler(true);
    Registered<IBrushChangeRecorder>::set(&script_recorder());
    Registered<IBrushSizeControl>::set(&size_control());
}

void brush_terminate() {
    for (const ScriptFace& f : kFaces) attach_script_handler(f.name, nullptr);
    attach_color_script_handler(false);
    if (&Registered<IBrushChangeRecorder>::get() == &script_recorder()) Registered<IBrushChangeRecorder>::set(nullptr);
    if (&Registered<IBrushSizeControl>::get() == &size_control()) Registered<IBrushSizeControl>::set(nullptr);
}
