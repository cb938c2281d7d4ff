// The script faces of the everyday brush settings: a line of script text to a
// token (with the value checked against the setting's range, so a refused
// line names its line number), a token to a line, a token replayed onto the
// current brush and recorded again, and the script list's element. Also the
// recorder through which the brush definition records its changes.
#include "brushparams/brush_options.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/brush_setting_panels.h"
#include "brushparams/check_boxes.h"
#include "brushparams/color_variability.h"
#include "brushparams/deformable_media.h"
#include "brushparams/feature_sliders.h"
#include "brushparams/old_brush_records.h"
#include "brushparams/shape_sliders.h"
#include "brushparams/substitution_values.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/method_table.h"
#include "brushdef/attribute_table.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_definition_neighbours.h"
#include "brushdef/brush_settings_table.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"

#include "utility/start_up_rows.h"
#include <array>
#include <cassert>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <span>
#include <utility>
#include <vector>
#include "brushparams/brush_param_scripts.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

namespace Script = Zantiq::Orvella::Script;

// A slider setting: its keyword, parameter, text kind, list title (or a key
// of the string table) and the range of its 16.16 value.
struct SliderFace {
    const char* keyword;
    int16_t parameter;
    SliderParameterType kind;
    int16_t title;
    int32_t minimum, maximum;
    void (*apply)(int32_t value); // replays a checked value
    const char* key = nullptr;    // the list title's key, when set
    // A length in document pixels: a replay onto a mapped rectangle scales
    // it by the player's horizontal scale.
    bool scales_with_playback = false;
};

// 16.16 bound of the size's logarithm (749.9451 pixels).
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

void replay_min_radius_fraction(int32_t v) {
    set_min_radius_fraction(v);
    plus_minus_size_respond_proc();
}

void replay_size_variance(int32_t v) {
    set_radius_variance(v);
    rec_long_parameter_change(kParamSizeVariance, v);
}
const SliderFace kSizeVariance{"plus_or_minus_size_slider", kParamSizeVariance, kSliderReal, 52, 0, 65536,
                               replay_size_variance};
void replay_size_step(int32_t v) {
    set_radius_log(v);
    size_delta_respond_proc();
}
const SliderFace kMeanLog{"size_slider", kParamSizeMeanLog, kSliderReal, 51, 0, kLargestRadiusLog, replay_mean_log};
// The old single direction slider, applied to all thirteen directions.
const SliderFace kLegacyDirection{"direction_slider", 110, kSliderPercent, 27, 0, 65536, replay_legacy_direction};
template <int K> void replay_cvar(int32_t v) { replay_color_variability_amount(K, v); }

// A slider face's line: a line's value outside the face's range is refused
// as out of range before its unit word is read.
Script::TokenDescriptor<Script::SliderValue> slider_line(const SliderFace& f) {
    Script::FieldListing list = Script::SliderFixed(f.title, f.minimum, f.maximum, 1, 0);
    list.key = f.key;
    return Script::SliderLine(f.parameter, f.keyword, f.kind, list, {double(f.minimum), double(f.maximum)});
}

// A recorded value outside the range is not applied; a length scales with a
// mapped playback.
bool slider_face(const Script::TokenDescriptor<Script::SliderValue>& line, const SliderFace& f, short request,
                 session_channel* channel, const token_header* header, char** text) {
    return Script::HandleTokenWith(
        line,
        [&f](const Script::SliderValue& s, const playback_state* state) {
            int32_t v = s.value;
            if (v < f.minimum || v > f.maximum) return false;
            if (f.scales_with_playback && state && state->mapped) {
                const int64_t scaled = int64_t(v) * state->scale_h / 65536;
                v = int32_t(scaled < f.minimum ? f.minimum : scaled > f.maximum ? f.maximum : scaled);
            }
            f.apply(v);
            return true;
        },
        request, channel, header, text);
}

// A popup setting with a replay of its own: the setting (its attribute
// number; the row's script face gives the keyword, token and the script
// list's element), the values a token may hold, and its replay.
struct PopupFace {
    int16_t setting;
    bool (*valid)(int32_t);
    void (*replay)(int16_t);
};

// Dab type, stroke type and method: their setters record the change
// themselves; one that cannot take the value (a dab that does not build)
// keeps the brush as it was.
const PopupFace kDabType{2, valid_dab_type, [](int16_t v) { set_dab_type(v); }};
const PopupFace kStrokeType{5, valid_stroke_type, [](int16_t v) { set_stroke_type(v); }};
const PopupFace kMethod{6, valid_method, [](int16_t v) { set_method(v); }};

// A popup's choice.
struct PopupChoice {
    int16_t value = 0;
};

// A popup's line "KEYWORD choice", a change of the 16-bit setting of the
// face's token. A line's choice that `valid` refuses, or one outside the
// face's range when `valid` is null, is refused as out of range; the line
// takes any 16-bit choice when `any` is set.
Script::TokenDescriptor<PopupChoice> popup_line(const BrushDef::BrushScriptFace& face, bool (*valid)(int32_t), bool any = false) {
    const auto low = int16_t(face.minimum), high = int16_t(face.maximum);
    Script::FieldListing list =
        face.radio ? Script::RadioButtons(face.title, int16_t(high + 1)) : Script::ShortValue(face.title, low, high);
    if (!face.radio) list.key = face.title_key;
    Script::TokenField<PopupChoice> f{"", &PopupChoice::value, {-32768, 32767}, Script::kAnyValue, "%d", list};
    f.valid = valid;
    if (!valid && !any) {
        f.text = {double(face.minimum), double(face.maximum)};
        f.refuses_outside = true;
    }
    return Script::ShortParameterLine<PopupChoice>(face.token, face.keyword, {f});
}


// The sliders whose script face is in the brush settings table (the dab
// shape, bristles, spacing, placement, cloning, feature size, damping and the
// expression directions): a replayed value goes through its slider's setter
// and is recorded again. Each face's handler is the one of its place among
// those rows.
SliderParameterType slider_text_kind(BrushDef::BrushSliderText text) {
    switch (text) {
    case BrushDef::BrushSliderText::kPercent: return kSliderPercent;
    case BrushDef::BrushSliderText::kDegrees: return kSliderDegrees;
    default: return kSliderReal;
    }
}

// The table sliders with a replay of their own (by attribute number): the
// size, opacity and grain sliders, colour variability and the deformable
// media; a length in pixels scales with a mapped playback.
struct SliderReplay {
    int16_t setting;
    void (*apply)(int32_t value);
    bool scales_with_playback = false;
};

// The deformable brush's sliders and boost: a replayed value goes through
// the slider's setter and is recorded again.
template <void (*Set)(int32_t), int16_t Setting> void replay_media_slider(int32_t v) {
    Set(v);
    rec_long_parameter_change(BrushDef::brush_attribute(Setting)->control.script.token, v);
}

const SliderReplay kSliderReplays[] = {
    {26, replay_opacity},
    {27, replay_grain},
    {10, replay_max_radius, true},
    {11, replay_min_radius_fraction},
    {12, replay_size_step},
    {54, replay_cvar<0>},
    {55, replay_cvar<1>},
    {56, replay_cvar<2>},
    {136, replay_media_slider<set_fanness, 136>},
    {137, replay_media_slider<set_roundness, 137>},
    {138, replay_media_slider<set_profile, 138>},
    {139, replay_media_slider<set_length, 139>},
    {140, replay_media_slider<set_rigidity, 140>},
    {141, replay_media_slider<set_friction, 141>},
    {142, replay_media_slider<set_height_min, 142>},
    {134, replay_media_slider<set_boost, 134>},
};

const SliderReplay* slider_replay(int16_t setting) {
    for (const SliderReplay& r : kSliderReplays)
        if (r.setting == setting) return &r;
    return nullptr;
}

// The others replay through their family's setter and are recorded again,
// or as a slider of no family.
template <size_t N> void apply_table_slider(int32_t v) {
    const BrushDef::BrushSetting& row = *BrushDef::brush_script_sliders()[N];
    if (shape_slider_set_setting(row.number, v) || feature_slider_set_setting(row.number, v))
        rec_long_parameter_change(row.control.script.token, v);
    else
        replay_plain_table_slider(row, v);
}

template <size_t N> SliderFace table_slider_face() {
    const BrushDef::BrushSetting& row = *BrushDef::brush_script_sliders()[N];
    const BrushDef::BrushScriptFace& f = row.control.script;
    const SliderReplay* replay = slider_replay(row.number);
    return {f.keyword, f.token, slider_text_kind(f.text), f.title, f.minimum, f.maximum,
            replay ? replay->apply : apply_table_slider<N>, f.title_key, replay && replay->scales_with_playback};
}

template <size_t N>
bool table_slider_proc(short r, session_channel* c, token_header* h, char** t, bool) {
    static const SliderFace face = table_slider_face<N>();
    static const auto line = slider_line(face);
    return slider_face(line, face, r, c, h, t);
}

// The handlers of the first Count rows of a list of settings (`Rows::handler<N>`
// for row N), attached to the rows' script faces (or detached).
template <class Rows, size_t... N>
constexpr std::array<script_handler, sizeof...(N)> row_handlers(std::index_sequence<N...>) {
    return {Rows::template handler<N>...};
}
template <class Rows, size_t Count>
void attach_row_handlers(std::span<const BrushDef::BrushSetting* const> rows, bool attach) {
    static constexpr std::array<script_handler, Count> handlers = row_handlers<Rows>(std::make_index_sequence<Count>());
    // A row beyond the handlers would go without its script face.
    assert(rows.size() <= Count);
    for (size_t i = 0; i < rows.size() && i < Count; ++i)
        attach_brush_setting_handler(*rows[i], attach ? handlers[i] : nullptr);
}

struct TableSliderRows {
    template <size_t N> static constexpr script_handler handler = table_slider_proc<N>;
};

// An expression controller popup: the token carries the stored controller
// (1 "None" to 10, or 11 for the nozzle ranks). A replay shows it in the
// popup's controls (the popup index is the stored value minus one) and
// pushes the direction slider that goes with it, where one does. Its
// keyword, token, list and field are its setting's in the brush settings
// table, and its handler is attached to that row's face.
struct ExpressionFace {
    int16_t setting; // attribute number of the controller; its row names the popup's category
    // Its direction slider, pushed on replay: the brush field it sets (its
    // row names the slider's category) and its global.
    float BrushDef::BrushDefinitionPacked::*direction_field = nullptr;
    int32_t BrushParameterValues::*direction = nullptr;
    bool enables_direction = false;                   // enabled only for the controller Direction (3)
    bool record_first = false;                        // records before the controls hear of it
};

using Packed = BrushDef::BrushDefinitionPacked;
using Globals = BrushParameterValues;
constexpr ExpressionFace kExpressions[] = {
    {68, &Packed::direction_size, &Globals::global_direction_size}, // radius-animator
    {72}, // jitter-animator
    {74, &Packed::direction_grain, &Globals::global_direction_grain}, // grain-animator
    {73, &Packed::direction_opacity, &Globals::global_direction_opacity}, // opacity-animator
    {75}, // graduation-animator
    {69}, // angle-animator
    {77}, // resat-animator
    {76}, // bleed-animator
    {70, &Packed::direction_feature, nullptr, true}, // feature-size-animator
    {71, &Packed::direction_flow, &Globals::global_direction_flow}, // flow-animator
    {79, nullptr, nullptr, false, true}, // rank1-animator
    {80, nullptr, nullptr, false, true}, // rank2-animator
    {81, nullptr, nullptr, false, true}, // rank3-animator
    {78}, // depth-animator
    {82}, // volume-animator
};

// The category of an expression's direction slider (0: it has none).
int16_t expression_direction_category(const ExpressionFace& f) {
    const BrushDef::BrushSetting* row = brush_setting_of_field(f.direction_field);
    return row ? row->control.category : int16_t(0);
}

// The line takes any 16-bit value as the token does: a controller outside
// the popup is stored in its low eight bits on replay and recorded whole.
template <size_t N> bool expression_proc(short request, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line = popup_line(BrushDef::brush_attribute(kExpressions[N].setting)->control.script, nullptr, true);
    return Script::HandleTokenWith(
        line,
        [](const PopupChoice& choice, const playback_state*) {
            const ExpressionFace& f = kExpressions[N];
            const BrushDef::BrushSetting& row = *BrushDef::brush_attribute(f.setting);
            const int16_t v = choice.value;
            // A recorded token is taken as it stands: the field keeps its low
            // eight bits (the engine reads an unknown controller as none),
            // and the value is recorded again as it was read.
            change_definition([&row, v](BrushDef::BrushDefinitionPacked& brush) {
                *reinterpret_cast<int8_t*>(reinterpret_cast<unsigned char*>(&brush) + row.offset) =
                    int8_t(uint8_t(uint16_t(v) & 0xFF));
            });
            const BrushDef::BrushDefinitionPacked& brush = Brush::ChosenBrush::get().definition();
            const int8_t field =
                *reinterpret_cast<const int8_t*>(reinterpret_cast<const unsigned char*>(&brush) + row.offset);
            IBrushControls& shown = Registered<IBrushControls>::get();
            if (f.record_first) rec_short_parameter_change(row.control.script.token, v);
            if (f.enables_direction) shown.enable_category(expression_direction_category(f), field == 3);
            shown.update_short(row.control.category, int16_t(field - 1), true);
            if constexpr (kExpressions[N].direction != nullptr)
                shown.update_fixed(expression_direction_category(f), brush_parameter_values().*f.direction, false);
            if (!f.record_first) rec_short_parameter_change(row.control.script.token, v);
            if (f.setting == kColourExpressionSetting) rechoose_dab_variability();
            return true;
        },
        request, channel, header, text);
}

// An invert check box: one bit of the behaviour flags, the flag control of
// its command (which names its keyword and parameter).
template <int16_t Command> const BrushDef::BrushFlagControl& invert_flag() {
    const BrushDef::BrushFlagControl* f = BrushDef::brush_flag_control_of_command(Command);
    assert(f && f->keyword && "an invert without its flag control");
    return *f;
}

// A check box's line: its word, a change of the setting `parameter`; the
// script list shows its check box under `title`.
using CheckLine = Script::CheckBoxValue;
Script::TokenDescriptor<CheckLine> check_line(const char* keyword, int16_t parameter, int16_t title) {
    return Script::CheckBoxLine(parameter, keyword, title);
}

// A replayed invert sets its bit and is recorded again as 0 or 1.
template <int16_t Command> bool replay_invert(const CheckLine& line) {
    const BrushDef::BrushFlagControl& f = invert_flag<Command>();
    change_definition([&f, on = line.on](BrushDef::BrushDefinition& b) {
        b.behavior_flags = on ? (b.behavior_flags | f.bit) : (b.behavior_flags & ~f.bit);
    });
    rec_short_parameter_change(f.parameter, line.on ? 1 : 0);
    return true;
}

// The brush's check boxes (switches of the stroke and the dab): replayed
// through their setters, and recorded again except the bristle model.
struct CheckFace {
    const char* keyword;
    int16_t parameter;
    int16_t title;
    void (*set)(int16_t on);
    bool record_replay;
};

const CheckFace kChecks[] = {
    {"multiple_bristles", 17, 17, set_multi, true},
    {"new_brush_model", 37, 16, set_bristle_model, false},
    {"continuous_time_deposition", 109, 13, set_continuous_time_deposition, true},
    {"random_grain", 45, 12, set_random_grain, true},
    {"spread_bristles", 38, 14, set_bristle_spread, true},
    {"edge_soften", 39, 13, set_edge_soften, true},
    {"random_cloning", 46, 66, set_random_cloning_check, true},
    {"use_clone_color", 18, 15, set_clone_sample, true},
};

template <size_t N>
bool check_proc(short request, session_channel* channel, token_header* header, char** text, bool) {
    static const auto line = check_line(kChecks[N].keyword, kChecks[N].parameter, kChecks[N].title);
    return Script::HandleToken(line, [](const CheckLine& l) {
        const CheckFace& f = kChecks[N];
        f.set(l.on);
        if (f.record_replay) rec_short_parameter_change(f.parameter, l.on);
        return true;
    }, request, channel, header, text);
}

template <int16_t Command>
bool invert_proc(short r, session_channel* c, token_header* h, char** t, bool) {
    static const auto line = check_line(invert_flag<Command>().keyword, invert_flag<Command>().parameter, 12);
    return Script::HandleToken(line, replay_invert<Command>, r, c, h, t);
}

bool proc_v7_direction(short r, session_channel* c, token_header* h, char** t, bool) {
    static const auto line = slider_line(kLegacyDirection);
    return slider_face(line, kLegacyDirection, r, c, h, t);
}
bool proc_radius_slider(short r, session_channel* c, token_header* h, char** t, bool) {
    static const auto line = slider_line(kMeanLog);
    return slider_face(line, kMeanLog, r, c, h, t);
}
bool proc_rdelta_slider(short r, session_channel* c, token_header* h, char** t, bool) {
    static const auto line = slider_line(kSizeVariance);
    return slider_face(line, kSizeVariance, r, c, h, t);
}

// "build": the dab is made again from the shape settings before it (the
// brush records the line whenever it builds its dab); the token's value is
// always 0 and the line has none. A replay builds when the brush changed,
// which records the line again.
struct BuildValue {
    int16_t unused = 0;
};
Script::TokenDescriptor<BuildValue> build_line() {
    Script::TokenField<BuildValue> f{"", &BuildValue::unused, Script::kAnyValue};
    f.unwritten = true;
    return Script::ShortParameterLine<BuildValue>(kParamBuild, "build", {f});
}
const auto kBuildLine = build_line();
bool replay_build(const BuildValue&) {
    standard_build_test(true, false);
    return true;
}
bool proc_build(short r, session_channel* c, token_header* h, char** t, bool) {
    return Script::HandleToken(kBuildLine, replay_build, r, c, h, t);
}

// The kind of colour variability (0 to 3): a replayed kind is set, which
// records it when it changes, and recorded again.
const PopupFace kColorVariabilityType{53, [](int32_t v) { return v >= 0 && v <= 3; },
                                      [](int16_t v) {
                                          set_color_variability_type(v);
                                          rec_short_parameter_change(108, v);
                                      }};

Script::TokenDescriptor<Script::CheckBoxValue> deformable_brush_line() {
    auto line = Script::CheckBoxLine(kDeformableBrushCheckBoxScriptLine.parameter,
                                     "deformable_brush", 0);
    line.fields[0].list.key = "ScriptParams|pn_deformable_brush";
    return line;
}
const auto kDeformableBrushLine = deformable_brush_line();
// The change procedure records the state itself.
bool replay_deformable_brush(const Script::CheckBoxValue& v) {
    deformable_brush_changeproc(0, v.on != 0);
    return true;
}
bool proc_deformable_brush_check_box(short r, session_channel* c, token_header* h, char** t, bool) {
    return Script::HandleToken(kDeformableBrushLine, replay_deformable_brush, r, c, h, t);
}

// Replays of the tip (a profile, 1 to 13) and the oil tip (8 to 11): the
// popups show the new values and the dab is rebuilt.
void replay_tip(int16_t v) {
    IBrushControls& controls = Registered<IBrushControls>::get();
    change_definition([v](BrushDef::BrushDefinition& b) { b.profile = b.oil_profile = v; });
    controls.invalidate_brush_preview();
    controls.update_short(kCategoryBrushTip, get_profile_value(), false);
    controls.update_short(kCategoryOilBrushTip, get_oil_profile_value(), false);
    standard_build_test(true, false);
    rec_short_parameter_change(32, v);
}
void replay_oil_tip(int16_t v) {
    IBrushControls& controls = Registered<IBrushControls>::get();
    Brush::ChosenBrush::get().choose([v](BrushDef::BrushDefinition& b) { b.oil_profile = v; }, false);
    controls.update_short(kCategoryOilBrushTip, get_oil_profile_value(), false);
    controls.update_short(kCategoryBrushTip, get_profile_value(), false);
    controls.invalidate_brush_preview();
    standard_build_test(true, false);
    rec_short_parameter_change(178, v);
}
// The brush source records itself; a replay records it once more.
void replay_brush_source(int16_t v) {
    set_brush_source(v);
    rec_short_parameter_change(kParamBrushSource, v);
    Registered<IBrushControls>::get().update_short(kCategoryBrushSource, v, true);
}

const PopupFace kTip{20, [](int32_t v) { return v >= 1 && v <= 13; }, replay_tip};
const PopupFace kOilTip{135, [](int32_t v) { return v >= 8 && v <= 11; }, replay_oil_tip};
const PopupFace kBrushSource{4, [](int32_t v) { return v >= 0 && v <= 5; }, replay_brush_source};

// The popups with replays of their own; their handlers are attached to their
// settings' rows.
const PopupFace* const kPopupFaces[] = {&kDabType, &kStrokeType, &kMethod, &kColorVariabilityType,
                                        &kTip, &kOilTip, &kBrushSource};

template <size_t N> bool popup_proc(short r, session_channel* c, token_header* h, char** t, bool) {
    const PopupFace& f = *kPopupFaces[N];
    static const auto line = popup_line(BrushDef::brush_attribute(f.setting)->control.script, f.valid);
    return Script::HandleTokenWith(
        line,
        [&f](const PopupChoice& choice, const playback_state*) {
            if (!f.valid(choice.value)) return false;
            f.replay(choice.value);
            return true;
        },
        r, c, h, t);
}

// The table popups without a replay of their own or an expression's: a value
// within the face's range goes into the field, shows in the controls of the
// row's category and is recorded again.
bool has_own_popup_replay(int16_t setting) {
    for (const PopupFace* f : kPopupFaces)
        if (f->setting == setting) return true;
    for (const ExpressionFace& f : kExpressions)
        if (f.setting == setting) return true;
    return false;
}

std::span<const BrushDef::BrushSetting* const> plain_popups() {
    static const std::vector<const BrushDef::BrushSetting*> rows = [] {
        std::vector<const BrushDef::BrushSetting*> popups;
        for (const BrushDef::BrushSetting* s : BrushDef::brush_script_controls())
            if (s->control.kind == BrushDef::BrushControlKind::kPopup && !has_own_popup_replay(s->number)) popups.push_back(s);
        return popups;
    }();
    return rows;
}

template <size_t N> bool plain_popup_proc(short r, session_channel* c, token_header* h, char** t, bool) {
    const BrushDef::BrushSetting& row = *plain_popups()[N];
    static const auto line = popup_line(row.control.script, nullptr);
    return Script::HandleTokenWith(
        line,
        [&row](const PopupChoice& choice, const playback_state*) {
            const BrushDef::BrushScriptFace& face = row.control.script;
            if (choice.value < face.minimum || choice.value > face.maximum) return false;
            replay_plain_popup(row, choice.value);
            return true;
        },
        r, c, h, t);
}

struct PlainPopupRows {
    template <size_t N> static constexpr script_handler handler = plain_popup_proc<N>;
};
// Handlers for up to this many plain popups.
constexpr size_t kPlainPopupHandlers = 16;

struct ScriptFace {
    const char* name;
    script_handler handler;
};
constexpr ScriptFace kFaces[] = {
    {"proc_radius_slider", proc_radius_slider},
    {"proc_rdelta_slider", proc_rdelta_slider},
    {"proc_build", proc_build},
    {"proc_deformable_brush_check_box", proc_deformable_brush_check_box},
    {"proc_v7_direction", proc_v7_direction},
    {"proc_volume_invert_check_box", invert_proc<543>},
    {"proc_size_invert_check_box", invert_proc<542>},  {"proc_jitter_invert_check_box", invert_proc<539>},
    {"proc_opacity_invert_check_box", invert_proc<540>},  {"proc_grain_invert_check_box", invert_proc<538>},
    {"proc_color_invert_check_box", invert_proc<534>},  {"proc_angle_invert_check_box", invert_proc<532>},
    {"proc_resaturation_invert_check_box", invert_proc<541>},  {"proc_bleed_invert_check_box", invert_proc<533>},
    {"proc_feature_size_invert_check_box", invert_proc<536>},  {"proc_flow_invert_check_box", invert_proc<537>},
    {"proc_multi_check_box", check_proc<0>},  {"proc_new_brush_model_check_box", check_proc<1>},
    {"proc_continuous_time_deposition_check_box", check_proc<2>},
    {"proc_random_grain_lookup_check_box", check_proc<3>},  {"proc_bristle_spread_check_box", check_proc<4>},
    {"proc_edge_soften_check_box", check_proc<5>},  {"proc_random_cloning_check_box", check_proc<6>},
    {"proc_clone_sample_check_box", check_proc<7>},
    {"proc_depth_invert_check_box", invert_proc<535>},  {"proc_rank_1_invert_check_box", invert_proc<553>},
    {"proc_rank_2_invert_check_box", invert_proc<554>},  {"proc_rank_3_invert_check_box", invert_proc<555>},
};

// The brush definition's change tokens go to the script recorder.
class ScriptRecorder : public BrushDef::IBrushChangeRecorder {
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

// The popups' handlers, attached to their settings' rows (or detached).
template <size_t... N> void attach_popups(bool attach, std::index_sequence<N...>) {
    (attach_brush_setting_handler(*BrushDef::brush_attribute(kPopupFaces[N]->setting), attach ? popup_proc<N> : nullptr), ...);
}
template <size_t... N> void attach_expressions(bool attach, std::index_sequence<N...>) {
    (attach_brush_setting_handler(*BrushDef::brush_attribute(kExpressions[N].setting), attach ? expression_proc<N> : nullptr),
     ...);
}

// The table sliders' handlers, one made for each row with a slider face,
// attached to their rows (or detached).
void attach_table_sliders(bool attach) {
    attach_row_handlers<TableSliderRows, BrushDef::kBrushScriptSliderCount>(BrushDef::brush_script_sliders(), attach);
}

// The plain popups' handlers, attached to their rows (or detached).
void attach_plain_popups(bool attach) { attach_row_handlers<PlainPopupRows, kPlainPopupHandlers>(plain_popups(), attach); }

ScriptRecorder& script_recorder() {
    static ScriptRecorder recorder;
    return recorder;
}

// The size control's side of a definition being read: the current brush is
// the brush in effect, and its size logarithm is the size slider's value.
class SizeControl : public BrushDef::IBrushSizeControl {
public:
    const BrushDef::BrushDefinition* brush_in_effect() const override {
        return &Brush::ChosenBrush::get().definition();
    }
    void set_size_log(int32_t log) override { Registered<IBrushControls>::get().size_position() = log; }
};

SizeControl& size_control() {
    static SizeControl control;
    return control;
}

} // namespace

void replay_plain_table_slider(const BrushDef::BrushSetting& row, int32_t v) {
    change_definition([&row, v](BrushDef::BrushDefinition& brush) {
        if (row.codec == BrushDef::BrushCodec::kFloat || row.codec == BrushDef::BrushCodec::kAngle)
            brush_setting_float(brush, row) = fixed_to_float(v);
        else
            brush_setting_set_integer(brush, row, int32_t((int64_t(v) + 0x8000) >> 16));
    });
    IBrushControls& controls = Registered<IBrushControls>::get();
    if (row.control.category != 0) controls.update_fixed(row.control.category, v, false);
    controls.update_variant_preview();
    rec_long_parameter_change(row.control.script.token, v);
}

void replay_plain_popup(const BrushDef::BrushSetting& row, int16_t v) {
    Brush::ChosenBrush::get().choose([&row, v](BrushDef::BrushDefinition& b) { brush_setting_set_integer(b, row, v); },
                                     false);
    IBrushControls& controls = Registered<IBrushControls>::get();
    if (row.control.category != 0) controls.update_short(row.control.category, v, false);
    controls.update_variant_preview();
    rec_short_parameter_change(row.control.script.token, v);
}

void brush_init() {
    // The substitution values' and the size preference's names can be bound
    // from start-up on.
    Zantiq::Orvella::BrushParams::substitution_values();
    brush_tool_snap_feature_to_size();
    brush_params_data_source();
    update_brush_globals();
    for (const ScriptFace& f : kFaces) attach_script_handler(f.name, f.handler);
    attach_table_sliders(true);
    attach_expressions(true, std::make_index_sequence<std::size(kExpressions)>());
    attach_popups(true, std::make_index_sequence<std::size(kPopupFaces)>());
    attach_plain_popups(true);
    Registered<BrushDef::IBrushChangeRecorder>::set(&script_recorder());
    Registered<BrushDef::IBrushSizeControl>::set(&size_control());
    Registered<BrushDef::IOldBrushRecordReader>::set(&old_brush_record_reader());
    AttachBrushSettingPanels();
}

namespace Zantiq::Orvella::BrushParams {
// The brush settings' lines, sliders and panels, once the brush engine runs.
extern const Utility::StartUpRow kBrushSettingsStartUp{.name = "brush-settings",
                                                       .phase = Utility::StartUpPhase::modules,
                                                       .after = {"brush-engine"},
                                                       .run = [] {
                                                           brush_init();
                                                           return true;
                                                       }};
} // namespace Zantiq::Orvella::BrushParams

void brush_terminate() {
    for (const ScriptFace& f : kFaces) attach_script_handler(f.name, nullptr);
    attach_table_sliders(false);
    attach_expressions(false, std::make_index_sequence<std::size(kExpressions)>());
    attach_popups(false, std::make_index_sequence<std::size(kPopupFaces)>());
    attach_plain_popups(false);
    if (&Registered<BrushDef::IBrushChangeRecorder>::get() == &script_recorder()) Registered<BrushDef::IBrushChangeRecorder>::set(nullptr);
    if (&Registered<BrushDef::IBrushSizeControl>::get() == &size_control()) Registered<BrushDef::IBrushSizeControl>::set(nullptr);
    if (&Registered<BrushDef::IOldBrushRecordReader>::get() == &old_brush_record_reader())
        Registered<BrushDef::IOldBrushRecordReader>::set(nullptr);
    DetachBrushSettingPanels();
}
