#include "brushpanels/brush_control_commands.h"

#include "brushpanels/stroke_attributes.h"

#include "brush/engine/engine_context.h"
#include "brushdef/attribute_table.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_settings_table.h"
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

#include "brush/engine/chosen_brush.h"
#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

using Zantiq::Orvella::Commands::ChangeProc;
using Zantiq::Orvella::Commands::StuffingProc;
using Zantiq::Orvella::BrushParams::BrushSubstitutionState;
using Zantiq::Orvella::BrushParams::IBrushSubstitutionState;

// A namespace of its own: the library's sources are also compiled together.
namespace Zantiq::Orvella::BrushPanels::brush_control_commands {
namespace {

// The controls another panel attaches.
constexpr const char* kMedia = "the media controls attach their own";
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
    // hard media, impasto, liquid ink, digital oil, airbrush and mouse
    {812, kMedia}, {813, kMedia}, {814, kMedia}, {815, kMedia}, {816, kMedia}, {817, kMedia}, {818, kMedia},
    {405, kMedia}, {408, kMedia}, {409, kMedia}, {335, kMedia}, {340, kMedia}, {326, kMedia}, {330, kMedia},
    {329, kMedia}, {310, kMedia}, {312, kMedia}, {311, kMedia}, {427, kMedia}, {428, kMedia}, {429, kMedia},
    {430, kMedia}, {431, kMedia}, {432, kMedia}, {433, kMedia}, {460, kMedia}, {398, kMedia}, {412, kMedia},
    {417, kMedia}, {418, kMedia}, {416, kMedia}, {419, kMedia}, {549, kMedia}, {550, kMedia}, {583, kMedia},
    {559, kMedia}, {406, kMedia}, {407, kMedia}, {322, kMedia}, {390, kMedia},
};

bool left_out(int16_t command) {
    for (const BrushControlLeftOut& l : kLeftOut)
        if (l.command == command) return true;
    return false;
}

IBrushControls& controls() { return Registered<IBrushControls>::get(); }
const BrushDef::BrushDefinition& brush() { return Brush::ChosenBrush::get().definition(); }

// ---- sliders ------------------------------------------------------------------

// A slider: the brush setting it edits (its row gives the command its
// procedures are bound to) and its functions.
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
    change_definition_field(&BrushDef::BrushDefinition::opacity, fixed_to_float(g.global_opacity));
    IBrushSubstitutionState& state = BrushSubstitutionState::get();
    if (state.has_substitution() && state.substitution_brush()) {
        const float opacity =
            fixed_to_float(Zantiq::Orvella::BrushParams::substitution_values().subst_opacity.get());
        state.change_substitution_brush(
            [opacity](BrushDef::BrushDefinition& b) { b.opacity = opacity; });
    }
    controls().update_fixed(kCategoryBrushOpacity, g.global_opacity, true);
}
void grain_changeproc() {
    const BrushParameterValues& g = brush_parameter_values();
    change_definition_field(&BrushDef::BrushDefinition::grain, fixed_to_float(g.global_grain));
    IBrushSubstitutionState& state = BrushSubstitutionState::get();
    if (state.has_substitution() && state.substitution_brush()) {
        const float grain =
            fixed_to_float(Zantiq::Orvella::BrushParams::substitution_values().subst_grain.get());
        state.change_substitution_brush([grain](BrushDef::BrushDefinition& b) { b.grain = grain; });
    }
    controls().update_fixed(kCategoryBrushGrain, g.global_grain, true);
}
// The size slider moves its own position, from which the size changes.
int32_t* size_stuffer(slider_object*) { return &controls().size_position(); }
void size_changeproc() { change_radius(); }
void plus_minus_size_changeproc() {
    const BrushParameterValues& g = brush_parameter_values();
    change_definition_field(&BrushDef::BrushDefinition::min_radius_fraction, fixed_to_float(g.global_min_radius_fraction));
    controls().invalidate_brush_preview();
    controls().update_fixed(kCategoryBrushSizePlusMinus, g.global_min_radius_fraction, true);
    controls().invalidate_brush_ghost();
}
void size_delta_changeproc() {
    const BrushParameterValues& g = brush_parameter_values();
    change_definition_field(&BrushDef::BrushDefinition::radius_log, fixed_to_float(g.global_radius_log));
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
    {10, set_max_radius_log, size_respond, size_changeproc, size_stuffer},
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

// The others are the flag controls that record and show their bit
// themselves (their rows name the parameter they record under and the
// category that shows them).

// "Use Clone Color": clone colour, with the colour and cloning controls it
// enables and disables.
constexpr int16_t kUseCloneColorCommand = 585;

// A settled click: the bit takes the state, the change is recorded, the
// controls show the stored state and the variant's preview follows.
void plain_check_box_change(const BrushDef::BrushFlagControl& f, bool on) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const BrushDef::BrushSetting& row = *BrushDef::brush_attribute(f.setting);
    // The behaviour flags are a 32-bit field of their own codec.
    const bool behaviour = row.codec == BrushDef::BrushCodec::kBehaviorFlags;
    const int32_t flags = behaviour ? brush().behavior_flags : brush_setting_integer(brush(), row);
    const int32_t changed = on ? (flags | f.bit) : (flags & ~f.bit);
    change_definition([behaviour, &row, changed](BrushDef::BrushDefinition& b) {
        if (behaviour) b.behavior_flags = changed;
        else brush_setting_set_integer(b, row, changed);
    });
    const bool stored = ((behaviour ? brush().behavior_flags : brush_setting_integer(brush(), row)) & f.bit) != 0;
    rec_short_parameter_change(f.parameter, on ? 1 : 0);
    controls().update_bool(f.category, stored, false);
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
    kItemPlusOne, // the item + 1 (expression controllers from 1 "None")
};

// The others: the setting (its row names the category that shows the
// item), the parameter they record under, and how the item is stored.
struct PlainPopup {
    int16_t setting;
    int16_t parameter; // -1: the token of the row's script face
    PopupStore store;
};
constexpr int16_t kOpacityExpressionSetting = 73;
constexpr PlainPopup kPlainPopups[] = {
    {62, 78, PopupStore::kItem},
    {68, -1, PopupStore::kItemPlusOne}, {69, -1, PopupStore::kItemPlusOne}, {70, -1, PopupStore::kItemPlusOne},
    {71, -1, PopupStore::kItemPlusOne}, {72, -1, PopupStore::kItemPlusOne}, {73, -1, PopupStore::kItemPlusOne},
    {74, -1, PopupStore::kItemPlusOne}, {75, -1, PopupStore::kItemPlusOne}, {76, -1, PopupStore::kItemPlusOne},
    {77, -1, PopupStore::kItemPlusOne}, {78, -1, PopupStore::kItemPlusOne}, {79, -1, PopupStore::kItemPlusOne},
    {80, -1, PopupStore::kItemPlusOne}, {81, -1, PopupStore::kItemPlusOne},
};

// A chosen item: the field takes its stored value, the change is recorded,
// the controls show the item and the variant's preview follows. An item
// outside the popup is refused.
void plain_popup_choose(const PlainPopup& p, int16_t item) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const BrushDef::BrushSetting& row = *BrushDef::brush_attribute(p.setting);
    int32_t stored = item;
    switch (p.store) {
    case PopupStore::kItem: break;
    case PopupStore::kItemPlusOne: stored = item + 1; break;
    }
    const BrushDef::BrushScriptFace& face = row.control.script;
    if (face.keyword && (stored < face.minimum || stored > face.maximum)) return;
    if (item < 0) return;
    change_definition([&row, stored](BrushDef::BrushDefinition& b) { brush_setting_set_integer(b, row, stored); });
    rec_short_parameter_change(p.parameter >= 0 ? p.parameter : face.token, int16_t(stored));
    controls().update_short(row.control.category, item, false);
    // The stroke attributes' opacity direction applies under the angle
    // expression of the opacity only.
    if (p.setting == kOpacityExpressionSetting)
        Zantiq::Orvella::BrushPanels::BrushDynamicSettingsPalette::instance().UpdateOpacityExpressionDirectionState();
    // The colour expression decides whether the dabs grade their colour.
    if (p.setting == kColourExpressionSetting) ::rechoose_dab_variability();
    controls().update_variant_preview();
}

} // namespace
} // namespace Zantiq::Orvella::BrushPanels::brush_control_commands

namespace brush_control_commands = Zantiq::Orvella::BrushPanels::brush_control_commands;

void choose_expression_popup(int16_t setting, int16_t item) {
    for (const brush_control_commands::PlainPopup& p : brush_control_commands::kPlainPopups)
        if (p.setting == setting && p.store == brush_control_commands::PopupStore::kItemPlusOne)
            brush_control_commands::plain_popup_choose(p, item);
}

std::span<const BrushControlLeftOut> brush_controls_left_out() { return brush_control_commands::kLeftOut; }

void attach_brush_control_commands() {
    using namespace Zantiq::Orvella::Commands;
    using namespace Zantiq::Orvella::BrushPanels::brush_control_commands;
    PaletteActions& actions = PaletteActions::instance();
    ControlProcedures& named = ControlProcedures::instance();

    static const std::array feature_sliders = feature_slider_procs_of(std::make_index_sequence<kFeatureSliderCount>());
    auto attach_slider = [&](const SliderProcs& p) {
        const BrushDef::BrushSetting* row = BrushDef::brush_attribute(p.setting);
        if (!row || row->control.kind != BrushDef::BrushControlKind::kSlider || row->control.command < 0 ||
            left_out(row->control.command))
            return;
        actions.attach(row->control.command, [p](const PaletteCall& call) {
            p.set(call.fixed);
            p.respond();
        });
        named.bind_slider(row->control.command, p.change, p.stuffer);
    };
    for (const SliderProcs& p : kSliders) attach_slider(p);
    for (const SliderProcs& p : feature_sliders) attach_slider(p);

    for (const CheckBoxProcs& c : kCheckBoxes)
        actions.attach(c.command, [c](const PaletteCall& call) { c.change(0, call.on); });
    for (const BrushDef::BrushFlagControl& f : BrushDef::brush_flag_controls())
        if (f.parameter >= 0)
            actions.attach(f.command, [&f](const PaletteCall& call) { plain_check_box_change(f, call.on); });
    actions.attach(kUseCloneColorCommand, [](const PaletteCall& call) { set_use_clone_color(call.on); });

    auto command_of = [](int16_t setting) {
        const BrushDef::BrushSetting* row = BrushDef::brush_attribute(setting);
        return row && row->control.kind == BrushDef::BrushControlKind::kPopup ? row->control.command : int16_t(-1);
    };
    for (const PopupProcs& p : kPopups)
        if (const int16_t command = command_of(p.setting); command >= 0)
            actions.attach(command, [p](const PaletteCall& call) { p.choose(call.value); });
    for (const PlainPopup& p : kPlainPopups)
        if (const int16_t command = command_of(p.setting); command >= 0)
            actions.attach(command, [p](const PaletteCall& call) { plain_popup_choose(p, call.value); });
}
