#include "brushpanels/brush_control_commands.h"

#include "brushpanels/stroke_attributes.h"

#include "brush/definition/attribute_table.h"
#include "brush/definition/brush_definition.h"
#include "brush/definition/brush_settings_table.h"
#include "brush/engine/engine_context.h"
#include "brushparams/brush_options.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/check_boxes.h"
#include "brushparams/color_variability.h"
#include "brushparams/deformable_media.h"
#include "brushparams/feature_sliders.h"
#include "brushparams/shape_sliders.h"
#include "brushparams/substitution_values.h"
#include "commands/control_procs.h"
#include "commands/palette_dispatch.h"
#include "platform/core/main_thread.h"
#include "script/session.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

using Zantiq::Orvella::Commands::ChangeProc;
using Zantiq::Orvella::Commands::StuffingProc;
using Zantiq::Orvella::BrushSubstitutionState;
using Zantiq::Orvella::IBrushSubstitutionState;

// A namespace of its own: the library's sources are also compiled together.
namespace brush_control_commands {
namespace {

// The controls another panel attaches.
constexpr BrushControlLeftOut kLeftOut[] = {
    {331, "the well panel, being written, owns resaturation"},
    {309, "the well panel, being written, owns bleed"},
    {317, "the well panel, being written, owns dryout"},
    {582, "the well panel, being written, owns the two-dimensional well"},
    {341, "the water controls attach their own"}, {328, "the water controls attach their own"},
    {318, "the water controls attach their own"}, {319, "the water controls attach their own"},
    {315, "the water controls attach their own"}, {313, "the water controls attach their own"},
    {321, "the water controls attach their own"}, {314, "the water controls attach their own"},
    {486, "the water controls attach their own"}, {485, "the water controls attach their own"},
    {529, "the water controls attach their own"}, {530, "the water controls attach their own"},
};

bool left_out(int16_t command) {
    for (const BrushControlLeftOut& l : kLeftOut)
        if (l.command == command) return true;
    return false;
}

IBrushControls& controls() { return Registered<IBrushControls>::get(); }
BrushDefinition& brush() { return glbOrvella.bdef; }

// ---- sliders ------------------------------------------------------------------

// A slider: the brush setting it edits (its row gives the command and the
// procedure names) and its functions.
struct SliderProcs {
    int16_t setting;
    void (*set)(int32_t);
    void (*respond)();
    ChangeProc change;
    StuffingProc stuffer;
};

template <int32_t* (*Global)()> int32_t* stuff(slider_object*) { return Global(); }
template <int32_t BrushParameterValues::*Global> int32_t* stuff_value(slider_object*) {
    return &(brush_parameter_values().*Global);
}

// The live steps of the opacity, grain and size sliders: the field follows
// the value the slider wrote, the controls show it as a live value.
void opacity_changeproc() {
    const BrushParameterValues& g = brush_parameter_values();
    brush().opacity = fixed_to_float(g.global_opacity);
    IBrushSubstitutionState& state = BrushSubstitutionState::get();
    if (BrushDefinition* sub = state.has_substitution() ? state.substitution_brush() : nullptr)
        sub->opacity = fixed_to_float(Zantiq::Orvella::substitution_values().subst_opacity.get());
    controls().update_fixed(kCategoryBrushOpacity, g.global_opacity, true);
}
void grain_changeproc() {
    const BrushParameterValues& g = brush_parameter_values();
    brush().grain = fixed_to_float(g.global_grain);
    IBrushSubstitutionState& state = BrushSubstitutionState::get();
    if (BrushDefinition* sub = state.has_substitution() ? state.substitution_brush() : nullptr)
        sub->grain = fixed_to_float(Zantiq::Orvella::substitution_values().subst_grain.get());
    controls().update_fixed(kCategoryBrushGrain, g.global_grain, true);
}
void size_changeproc() { change_radius(); }
void plus_minus_size_changeproc() {
    const BrushParameterValues& g = brush_parameter_values();
    brush().min_radius_fraction = fixed_to_float(g.global_min_radius_fraction);
    controls().invalidate_brush_preview();
    controls().update_fixed(kCategoryBrushSizePlusMinus, g.global_min_radius_fraction, true);
    controls().invalidate_brush_ghost();
}
void size_delta_changeproc() {
    const BrushParameterValues& g = brush_parameter_values();
    brush().radius_log = fixed_to_float(g.global_radius_log);
    change_radius();
    controls().update_fixed(kCategoryBrushSizeStep, g.global_radius_log, true);
}
void size_respond() { size_respond_proc(); }
void plus_minus_size_respond() { plus_minus_size_respond_proc(); }
void size_delta_respond() { size_delta_respond_proc(); }

using V = BrushParameterValues;

// The sliders whose functions the brush parameters provide (the feature
// sliders' come from their group, below).
const SliderProcs kSliders[] = {
    // dab shape, bristles, spacing, placement, clone
    {16, set_thinness, squeeze_respond_proc, squeeze_changeproc, stuff<squeeze_stuffer>},
    {13, set_base_angle, angle_respond_proc, angle_changeproc, stuff<angle_stuffer>},
    {14, set_delta_angle, angle_range_respond_proc, angle_range_changeproc, stuff<angle_range_stuffer>},
    {15, set_min_angle, angle_delta_respond_proc, angle_delta_changeproc, stuff<angle_delta_stuffer>},
    {23, set_clumpiness, clumpiness_respond_proc, clumpiness_changeproc, stuff<clumpiness_stuffer>},
    {22, set_thickness, thickness_respond_proc, thickness_changeproc, stuff<thickness_stuffer>},
    {24, set_hair_scale, hair_scale_respond_proc, hair_scale_changeproc, stuff<hair_scale_stuffer>},
    {25, set_scale_size, scale_size_respond_proc, scale_size_changeproc, stuff<scale_size_stuffer>},
    {38, set_advance, spacing_size_respond_proc, spacing_size_changeproc, stuff<spacing_size_stuffer>},
    {39, set_min_advance, min_spacing_respond_proc, min_spacing_changeproc, stuff<min_spacing_stuffer>},
    {44, set_jitter, placement_respond_proc, placement_changeproc, stuff<placement_stuffer>},
    {60, set_cja, clone_loc_respond_proc, clone_loc_changeproc, stuff<clone_loc_stuffer>},
    {61, set_cjtt, clone_time_respond_proc, clone_time_changeproc, stuff<clone_time_stuffer>},
    {50, set_contact_angle, contact_angle_respond_proc, contact_angle_changeproc, stuff<contact_angle_stuffer>},
    {51, set_bristle_scale, bristle_scale_respond_proc, bristle_scale_changeproc, stuff<bristle_scale_stuffer>},
    {52, set_turn, turn_respond_proc, turn_changeproc, stuff<turn_stuffer>},
    {48, set_njitter, njitter_respond_proc, njitter_changeproc, stuff<njitter_stuffer>},
    // opacity, grain, size
    {26, set_brush_opacity, opacity_respond_proc, opacity_changeproc, stuff_value<&V::global_opacity>},
    {27, set_brush_grain, grain_respond_proc, grain_changeproc, stuff_value<&V::global_grain>},
    {10, set_max_radius_log, size_respond, size_changeproc, stuff_value<&V::pdw_max_radius_log>},
    {11, set_min_radius_fraction, plus_minus_size_respond, plus_minus_size_changeproc,
     stuff_value<&V::global_min_radius_fraction>},
    {12, set_radius_log, size_delta_respond, size_delta_changeproc, stuff_value<&V::global_radius_log>},
    // colour variability: the settled step is also the step while dragged
    {54, set_cvar_h, cvar_h_respond, cvar_h_respond, stuff_value<&V::global_h_jitter>},
    {55, set_cvar_s, cvar_s_respond, cvar_s_respond, stuff_value<&V::global_s_jitter>},
    {56, set_cvar_v, cvar_v_respond, cvar_v_respond, stuff_value<&V::global_v_jitter>},
    // the deformable brush's head and the boost
    {136, set_fanness, fanness_respond_proc, fanness_changeproc, stuff_value<&V::global_fanness>},
    {137, set_roundness, roundness_respond_proc, roundness_changeproc, stuff_value<&V::global_roundness>},
    {138, set_profile, profile_respond_proc, profile_changeproc, stuff_value<&V::global_profile>},
    {139, set_length, length_respond_proc, length_changeproc, stuff_value<&V::global_length>},
    {140, set_rigidity, rigidity_respond_proc, rigidity_changeproc, stuff_value<&V::global_rigidity>},
    {141, set_friction, friction_respond_proc, friction_changeproc, stuff_value<&V::global_friction>},
    {142, set_height_min, height_min_respond_proc, height_min_changeproc, stuff_value<&V::global_height_min>},
    {134, set_boost, boost_respond_proc, boost_changeproc, stuff_value<&V::global_boost>},
};

// The sliders of the table that mirror a field and nothing more (the hard
// media's squeezes, spread, flow, the liquid ink's and impasto's sliders,
// the oils, the mouse): the setting, the parameter their changes record
// under, and the update categories that show them (0: none).
struct PlainSlider {
    int16_t setting;
    int16_t parameter;
    int16_t category, category2;
};

constexpr PlainSlider kPlainSliders[] = {
    {145, 189, 478, 0}, {146, 187, 476, 0}, {147, 190, 479, 0}, {148, 188, 477, 0}, {149, 191, 480, 0},
    {17, 95, 46, 76},   {108, 138, 78, 0},  {110, 139, 16, 0},  {111, 141, 17, 0},  {30, 112, 215, 0},
    {31, 113, 220, 0},  {32, 123, 221, 0},  {35, 130, 84, 0},   {36, 131, 89, 0},   {37, 132, 58, 0},
    {109, 137, 79, 0},  {112, 140, 18, 0},  {150, 192, 481, 0}, {151, 193, 482, 0}, {124, 168, 65, 0},
    {125, 169, 66, 0},  {126, 170, 67, 0},  {127, 171, 68, 0},  {128, 172, 69, 0},  {129, 173, 70, 0},
    {130, 174, 71, 0},  {42, 97, 47, 0},    {43, 98, 56, 0},    {96, 99, 61, 0},    {97, 100, 62, 0},
    {98, 101, 60, 0},   {99, 102, 63, 0},
};
constexpr size_t kPlainSliderCount = std::size(kPlainSliders);

// The 16.16 values the plain sliders edit, kept for the process.
std::array<int32_t, kPlainSliderCount>& plain_slider_values() {
    static std::array<int32_t, kPlainSliderCount> values{};
    return values;
}

// The field of a plain slider from its value: a float field takes the value
// as a number, a whole-number field the value rounded to whole units.
void plain_store(size_t k, int32_t v) {
    const BrushSetting& row = *brush_attribute(kPlainSliders[k].setting);
    if (row.codec == BrushCodec::kFloat || row.codec == BrushCodec::kAngle)
        brush_setting_float(brush(), row) = fixed_to_float(v);
    else
        brush_setting_set_integer(brush(), row, int32_t((int64_t(v) + 0x8000) >> 16));
}
int32_t plain_load(size_t k) {
    const BrushSetting& row = *brush_attribute(kPlainSliders[k].setting);
    if (row.codec == BrushCodec::kFloat || row.codec == BrushCodec::kAngle)
        return float_to_fixed(brush_setting_float(brush(), row));
    return brush_setting_integer(brush(), row) << 16;
}
void plain_show(size_t k, int32_t v, bool dragging) {
    const PlainSlider& p = kPlainSliders[k];
    if (p.category) controls().update_fixed(p.category, v, dragging);
    if (p.category2) controls().update_fixed(p.category2, v, dragging);
}

// The family's four functions of plain slider K.
template <size_t K> void plain_set(int32_t v) {
    ORVELLA_ASSERT_MAIN_THREAD();
    plain_slider_values()[K] = v;
    plain_store(K, v);
    plain_show(K, v, false);
    controls().update_variant_preview();
}
template <size_t K> void plain_respond() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const int32_t v = plain_slider_values()[K];
    plain_store(K, v);
    rec_long_parameter_change(kPlainSliders[K].parameter, v);
    plain_show(K, v, false);
}
template <size_t K> void plain_change() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const int32_t v = plain_slider_values()[K];
    plain_store(K, v);
    plain_show(K, v, true);
}
// Binding a slider gives it the current brush's value: the value follows the
// brush chosen since it was last edited.
template <size_t K> int32_t* plain_stuffer(slider_object*) {
    ORVELLA_ASSERT_MAIN_THREAD();
    int32_t& v = plain_slider_values()[K];
    v = plain_load(K);
    return &v;
}

template <size_t... K> std::array<SliderProcs, sizeof...(K)> plain_slider_procs(std::index_sequence<K...>) {
    return {SliderProcs{kPlainSliders[K].setting, plain_set<K>, plain_respond<K>, plain_change<K>,
                        plain_stuffer<K>}...};
}

// The feature sliders (the stroke features, damping, in-betweens and the
// expressions' directions) as their group lists them, each stuffer taking the
// slider it fills.
template <size_t K> int32_t* feature_stuffer(slider_object*) { return feature_slider_procs()[K].stuffer(); }
template <size_t... K> std::array<SliderProcs, sizeof...(K)> feature_slider_procs_of(std::index_sequence<K...>) {
    const auto procs = feature_slider_procs();
    return {SliderProcs{procs[K].setting, procs[K].set, procs[K].respond, procs[K].change, feature_stuffer<K>}...};
}

// ---- check boxes ----------------------------------------------------------------

// The check boxes whose change procedures the brush parameters provide.
struct CheckBoxProcs {
    int16_t command;
    void (*change)(short, bool);
};
constexpr CheckBoxProcs kCheckBoxes[] = {
    {520, continuous_time_deposition_changeproc}, {579, spread_bristles_changeproc},
    {566, random_grain_changeproc},               {567, random_clone_changeproc},
    {578, soften_edge_changeproc},
};

// The others: a byte field of their row, or a bit of a flags field (the
// flag controls); the parameter they record under and the category that
// shows them.
struct PlainCheckBox {
    int16_t command;
    int16_t parameter;
    int16_t category;
};
constexpr PlainCheckBox kPlainCheckBoxes[] = {
    {559, 177, 73},  {583, 176, 72},  {532, 90, 158},  {533, 92, 160},  {534, 89, 162},
    {535, 115, 164}, {536, 93, 166},  {537, 94, 168},  {538, 88, 170},  {539, 86, 172},  {540, 87, 174},
    {541, 91, 176},  {542, 85, 178},  {543, 136, 180}, {549, 121, 218}, {550, 122, 219}, {553, 116, 240},
    {554, 117, 242}, {555, 118, 244},
};

// "Use Clone Color": clone colour, with the colour and cloning controls it
// enables and disables.
constexpr int16_t kUseCloneColorCommand = 585;

const BrushSetting* row_of_command(int16_t command) {
    for (const BrushSetting& s : brush_settings())
        if (s.control.command == command) return &s;
    return nullptr;
}
const BrushFlagControl* flag_of_command(int16_t command) {
    for (const BrushFlagControl& f : brush_flag_controls())
        if (f.command == command) return &f;
    return nullptr;
}

// A settled click: the field takes the state, the change is recorded, the
// controls show the stored state and the variant's preview follows.
void plain_check_box_change(const PlainCheckBox& p, bool on) {
    ORVELLA_ASSERT_MAIN_THREAD();
    bool stored = on;
    if (const BrushFlagControl* f = flag_of_command(p.command)) {
        const BrushSetting& row = *brush_attribute(f->setting);
        // The behaviour flags are a 32-bit field of their own codec.
        const bool behaviour = row.codec == BrushCodec::kBehaviorFlags;
        const int32_t flags = behaviour ? brush().behavior_flags : brush_setting_integer(brush(), row);
        const int32_t changed = on ? (flags | f->bit) : (flags & ~f->bit);
        if (behaviour) brush().behavior_flags = changed;
        else brush_setting_set_integer(brush(), row, changed);
        stored = ((behaviour ? brush().behavior_flags : brush_setting_integer(brush(), row)) & f->bit) != 0;
    } else if (const BrushSetting* row = row_of_command(p.command)) {
        brush_setting_set_integer(brush(), *row, on ? 1 : 0);
        stored = brush_setting_integer(brush(), *row) != 0;
    }
    rec_short_parameter_change(p.parameter, on ? 1 : 0);
    controls().update_bool(p.category, stored, false);
    controls().update_variant_preview();
}

// ---- popups ---------------------------------------------------------------------

// The popups whose setters the brush parameters provide (each records the
// change itself): the setting and the setter of the chosen item.
struct PopupProcs {
    int16_t setting;
    void (*choose)(int16_t item);
};
const PopupProcs kPopups[] = {
    {2, [](int16_t v) { set_dab_type(v); }},
    {4, set_brush_source},
    {5, [](int16_t v) { set_stroke_type(v); }},
    {6, [](int16_t v) { set_method(v); }},
    {20, external_set_profile},
    {135, external_set_oil_profile},
    {53, set_color_variability_type},
};

// How a plain popup's item (from 0) becomes the stored value.
enum class PopupStore : uint8_t {
    kItem,       // the item itself
    kItemPlusOne, // the item + 1 (expression controllers from 1 "None", the depth method)
    kDrawTo,     // the low two bits of the drawing mask: colour, depth, both
};

// The others: the setting, the parameter they record under, the category
// that shows the item, and how the item is stored.
struct PlainPopup {
    int16_t setting;
    int16_t parameter; // -1: the token of the row's script face
    int16_t category;
    PopupStore store;
};
constexpr int16_t kOpacityExpressionSetting = 73;
constexpr PlainPopup kPlainPopups[] = {
    {7, 133, 51, PopupStore::kItem},          {62, 78, 102, PopupStore::kItem},
    {28, 120, 216, PopupStore::kItemPlusOne}, {29, 119, 217, PopupStore::kDrawTo},
    {68, -1, 177, PopupStore::kItemPlusOne},  {69, -1, 157, PopupStore::kItemPlusOne},
    {70, -1, 165, PopupStore::kItemPlusOne},  {71, -1, 167, PopupStore::kItemPlusOne},
    {72, -1, 171, PopupStore::kItemPlusOne},  {73, -1, 173, PopupStore::kItemPlusOne},
    {74, -1, 169, PopupStore::kItemPlusOne},  {75, -1, 161, PopupStore::kItemPlusOne},
    {76, -1, 159, PopupStore::kItemPlusOne},  {77, -1, 175, PopupStore::kItemPlusOne},
    {78, -1, 163, PopupStore::kItemPlusOne},  {79, -1, 239, PopupStore::kItemPlusOne},
    {80, -1, 241, PopupStore::kItemPlusOne},  {81, -1, 243, PopupStore::kItemPlusOne},
    {82, -1, 179, PopupStore::kItemPlusOne},
};

// A chosen item: the field takes its stored value, the change is recorded,
// the controls show the item and the variant's preview follows. An item
// outside the popup is refused.
void plain_popup_choose(const PlainPopup& p, int16_t item) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const BrushSetting& row = *brush_attribute(p.setting);
    int32_t stored = item;
    switch (p.store) {
    case PopupStore::kItem: break;
    case PopupStore::kItemPlusOne: stored = item + 1; break;
    case PopupStore::kDrawTo: {
        if (item < 0 || item > 2) return;
        constexpr int32_t kBits[] = {1, 2, 3};
        stored = (brush_setting_integer(brush(), row) & ~3) | kBits[item];
        break;
    }
    }
    const BrushScriptFace& face = row.control.script;
    if (face.handler && (stored < face.minimum || stored > face.maximum)) return;
    if (item < 0) return;
    brush_setting_set_integer(brush(), row, stored);
    rec_short_parameter_change(p.parameter >= 0 ? p.parameter : face.token, int16_t(stored));
    controls().update_short(p.category, item, false);
    // The stroke attributes' opacity direction applies under the angle
    // expression of the opacity only.
    if (p.setting == kOpacityExpressionSetting)
        Zantiq::Orvella::BrushDynamicSettingsPalette::instance().UpdateOpacityExpressionDirectionState();
    controls().update_variant_preview();
}

} // namespace
} // namespace brush_control_commands

std::span<const BrushControlLeftOut> brush_controls_left_out() { return brush_control_commands::kLeftOut; }

void attach_brush_control_commands() {
    using namespace Zantiq::Orvella::Commands;
    using namespace brush_control_commands;
    PaletteActions& actions = PaletteActions::instance();
    ControlProcedures& named = ControlProcedures::instance();

    static const std::array plain = plain_slider_procs(std::make_index_sequence<kPlainSliderCount>());
    static const std::array feature_sliders = feature_slider_procs_of(std::make_index_sequence<kFeatureSliderCount>());
    auto attach_slider = [&](const SliderProcs& p) {
        const BrushSetting* row = brush_attribute(p.setting);
        if (!row || row->control.kind != BrushControlKind::kSlider || row->control.command < 0 ||
            left_out(row->control.command))
            return;
        actions.attach(row->control.command, [p](const PaletteCall& call) {
            p.set(call.fixed);
            p.respond();
        });
        if (row->control.change) named.add<ChangeProc>(row->control.change, p.change);
        if (row->control.stuffer) named.add<StuffingProc>(row->control.stuffer, p.stuffer);
    };
    for (const SliderProcs& p : kSliders) attach_slider(p);
    for (const SliderProcs& p : feature_sliders) attach_slider(p);
    for (const SliderProcs& p : plain) attach_slider(p);

    for (const CheckBoxProcs& c : kCheckBoxes)
        actions.attach(c.command, [c](const PaletteCall& call) { c.change(0, call.on); });
    for (const PlainCheckBox& c : kPlainCheckBoxes)
        actions.attach(c.command, [c](const PaletteCall& call) { plain_check_box_change(c, call.on); });
    actions.attach(kUseCloneColorCommand, [](const PaletteCall& call) { set_use_clone_color(call.on); });

    auto command_of = [](int16_t setting) {
        const BrushSetting* row = brush_attribute(setting);
        return row && row->control.kind == BrushControlKind::kPopup ? row->control.command : int16_t(-1);
    };
    for (const PopupProcs& p : kPopups)
        if (const int16_t command = command_of(p.setting); command >= 0)
            actions.attach(command, [p](const PaletteCall& call) { p.choose(call.value); });
    for (const PlainPopup& p : kPlainPopups)
        if (const int16_t command = command_of(p.setting); command >= 0)
            actions.attach(command, [p](const PaletteCall& call) { plain_popup_choose(p, call.value); });
}
