// The brush interface reset: one table row per control, with the value it
// shows and the condition under which it is enabled; then the controls the
// brush settings table's rows describe.
#include "brushparams/brush_interface_reset.h"

#include "brushparams/property_panels.h"

#include "brushparams/tracking_disabled.h"

#include "brushparams/audio_expression_panel.h"
#include "brushparams/brush_calibration.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/brush_setting_panels.h"
#include "brushparams/brush_definition_sources.h"
#include "brushparams/brush_options.h"
#include "brushparams/color_variability.h"
#include "brushparams/deformable_media.h"

#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/pixel_wells.h"
#include "brushdef/brush_definition.h"
#include "brushdef/brush_settings_table.h"
#include "platform/services/app_services.h"
#include "script/playback.h"

#include <cstddef>

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

using Conditions = BrushInterfaceConditions;

// Chooses the update call PushRows makes for a row: Short narrows the value to 16 bits, Bool sends
// whether it is nonzero, and Fixed passes all 32 bits on as a 16.16 number.
enum class Shown { Short, Bool, Fixed };

// One control: its update category, how its value is shown, the value, and
// when it is enabled (null: its enabled state is left alone).
struct ControlRow {
    // A category may stand in more than one row, and the row pushed last decides what is shown.
    // Categories 163 and 164, for example, are in both kExpressionRows and kMediaRows, so a change
    // to one pair must be made to the other as well.
    int16_t category;
    Shown kind;
    // A plain function pointer, so a row can use nothing but the brush, the computed parameter
    // values and what it calls itself. Every kind of value travels as int32_t and is narrowed only
    // when it is pushed.
    int32_t (*value)(const BrushDef::BrushDefinition&, const BrushParameterValues&);
    bool (*enabled)(const BrushDef::BrushDefinition&, const Conditions&);
};

// Gives 16.16 fixed point, where 1.0 is 65536 and 0.5 is 32768.
int32_t AsFixed(float v) { return float_to_fixed(v); }

// A slider's 16.16 value from its setting's field: a number as it is, a
// whole number as so many units.
int32_t SliderValue(const BrushDef::BrushDefinition& b, const BrushDef::BrushSetting& s) {
    // These two codecs are the ones read as fractions; a setting with any other codec is read as
    // an integer and scaled below.
    if (s.codec == BrushDef::BrushCodec::kFloat || s.codec == BrushDef::BrushCodec::kAngle) return AsFixed(brush_setting_float(b, s));
    // A setting of 3 becomes 196608, which is 3.0 in 16.16. The shift is done unsigned so that a
    // negative setting keeps its bit pattern: -1 becomes -65536. Only the low 16 bits survive, so
    // the setting must lie between -32768 and 32767.
    return int32_t(uint32_t(brush_setting_integer(b, s)) << 16);
}
// Bits count from 0 at the low end. With behavior_flags at 136, which is 128 + 8, bits 3 and 7 are
// set, so the boxes of categories 178 and 172 are ticked and the other invert boxes are clear.
bool FlagBit(int32_t flags, int bit) { return (flags >> bit) & 1; }

// Wraps an expression over b and g in a lambda without captures, which converts to the function
// pointer in ControlRow. The cast to int32_t cuts off fractions, so a float field has to pass
// through AsFixed first: 0.5 written bare would arrive as 0. The void casts quiet warnings in rows
// that use only one parameter or neither.
#define VALUE(expr) [](const BrushDef::BrushDefinition& b, const BrushParameterValues& g) -> int32_t { (void)b; (void)g; return int32_t(expr); }
// The same wrapping for a row's enabled condition, over b and the conditions c. WHEN(true) is not
// the same as a null entry: it switches the control on at every reset, while null sends nothing
// about its state.
#define WHEN(expr) [](const BrushDef::BrushDefinition& b, const Conditions& c) -> bool { (void)b; (void)c; return bool(expr); }

// The expression popups with their invert boxes, the nozzle ranks.
const ControlRow kExpressionRows[] = {
    {177, Shown::Short, VALUE(b.radius_animator), nullptr},
    {178, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 3)), nullptr},
    {171, Shown::Short, VALUE(b.jitter_animator), WHEN(c.jitter)},
    {172, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 7)), WHEN(c.jitter)},
    {173, Shown::Short, VALUE(b.opacity_animator), nullptr},
    {174, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 8)), nullptr},
    {169, Shown::Short, VALUE(b.grain_animator), WHEN(c.grain)},
    {170, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 9)), WHEN(c.grain)},
    {161, Shown::Short, VALUE(b.graduation_animator), WHEN(c.colour)},
    {162, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 10)), WHEN(c.colour)},
    {157, Shown::Short, VALUE(b.angle_animator), WHEN(c.rotation)},
    {158, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 11)), WHEN(c.rotation)},
    {175, Shown::Short, VALUE(b.resat_animator), WHEN(c.resat)},
    {176, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 12)), WHEN(c.resat)},
    {159, Shown::Short, VALUE(b.bleed_animator), WHEN(c.bleed)},
    {160, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 13)), WHEN(c.bleed)},
    {165, Shown::Short, VALUE(b.feature_size_animator), WHEN(c.feature)},
    {166, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 14)), WHEN(c.feature)},
    {167, Shown::Short, VALUE(b.flow_animator), WHEN(c.airbrush)},
    {168, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 15)), WHEN(c.airbrush)},
    {163, Shown::Short, VALUE(b.depth_animator), WHEN(c.depthOn)},
    {164, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 16)), WHEN(c.depthOn)},
    {179, Shown::Short, VALUE(b.volume_animator), WHEN(c.inkOrEraser)},
    {239, Shown::Short, VALUE(b.rank1_animator), WHEN(c.hose)},
    {240, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 17)), WHEN(c.hose)},
    {241, Shown::Short, VALUE(b.rank2_animator), WHEN(c.hose)},
    {242, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 18)), WHEN(c.hose)},
    {243, Shown::Short, VALUE(b.rank3_animator), WHEN(c.hose)},
    {244, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 19)), WHEN(c.hose)},
    {180, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 20)), WHEN(c.inkOrEraser)},
};

// The direction sliders: enabled when their expression follows the direction
// (source 3) and the expression applies; each shows its own expression's angle.
const ControlRow kDirectionRows[] = {
    {35, Shown::Fixed, VALUE(g.global_direction_opacity), WHEN(b.opacity_animator == 3)},
    {38, Shown::Fixed, VALUE(g.global_direction_size), WHEN(b.radius_animator == 3)},
    {34, Shown::Fixed, VALUE(g.global_direction_jitter), WHEN(c.jitter && b.jitter_animator == 3)},
    {33, Shown::Fixed, VALUE(g.global_direction_grain), WHEN(c.grain && b.grain_animator == 3)},
    {29, Shown::Fixed, VALUE(g.global_direction_color), WHEN(!c.hose && !c.computed && b.graduation_animator == 3)},
    {27, Shown::Fixed, VALUE(g.global_direction_angle), WHEN(c.rotation && b.angle_animator == 3)},
    {37, Shown::Fixed, VALUE(g.global_direction_resaturation), WHEN(c.resat && b.resat_animator == 3)},
    {28, Shown::Fixed, VALUE(g.global_direction_bleed), WHEN(!c.hose && b.bleed_animator == 3 && !b.is_eraser_method())},
    {31, Shown::Fixed, VALUE(g.global_direction_feature), WHEN(c.feature && b.feature_size_animator == 3)},
    {32, Shown::Fixed, VALUE(g.global_direction_flow), WHEN(c.airbrush && b.flow_animator == 3)},
    {30, Shown::Fixed, VALUE(g.global_direction_depth), WHEN(c.depthOn && b.depth_animator == 3)},
    {39, Shown::Fixed, VALUE(g.global_direction_volume), WHEN(c.inkOrEraser && b.volume_animator == 3)},
    {36, Shown::Fixed, VALUE(g.global_direction_rank),
     WHEN(c.hose && (b.rank1_animator == 3 || b.rank2_animator == 3 || b.rank3_animator == 3))},
};

// Dab, size, angle, spacing, stroke, bristle and clone settings.
const ControlRow kShapeRows[] = {
    {232, Shown::Fixed, VALUE(g.global_njitter), WHEN(b.stroke_type == 1)},
    {283, Shown::Fixed, VALUE(g.global_njitter), WHEN(b.stroke_type == 2)},
    {156, Shown::Short, VALUE(b.dab_type), nullptr},
    {85, Shown::Short, VALUE(b.brush_source), WHEN(b.uses_brush_source())},
    {81, Shown::Fixed, VALUE(Registered<IBrushControls>::get().size_position()), WHEN(true)},
    {82, Shown::Fixed, VALUE(g.global_min_radius_fraction), WHEN(!b.is_palette_knife())},
    {83, Shown::Fixed, VALUE(g.global_radius_log), WHEN(b.dab_type != 2 && !c.computed && !c.hose)},
    {9, Shown::Fixed, VALUE(g.global_base_angle), WHEN(c.angle && !c.deformable)},
    {10, Shown::Fixed, VALUE(g.global_delta_angle), WHEN(c.angleRange && !c.deformable)},
    {12, Shown::Fixed, VALUE(g.global_min_angle), WHEN(c.angleRange && !c.deformable)},
    {11, Shown::Fixed, VALUE(g.global_thinness), WHEN(c.angle && !c.deformable && !b.uses_squeeze())},
    {87, Shown::Short, VALUE(get_profile_value()), WHEN(c.deformable || (b.dab_type != 2 && !c.computedBristle))},
    {400, Shown::Short, VALUE(get_oil_profile_value()), WHEN(c.deformable || c.oil)},
    {155, Shown::Fixed, VALUE(g.global_advance), WHEN(!c.computed || c.inkBristle || c.speckle)},
    {154, Shown::Fixed, VALUE(g.global_min_advance), WHEN(!c.computed || c.inkBristle || c.speckle)},
    {310, Shown::Short, VALUE(b.stroke_type), nullptr},
    {114, Shown::Bool, VALUE(b.continuous_time_deposition), WHEN(!c.oil)},
    {8, Shown::Fixed, VALUE(g.global_factor), nullptr},
    {5, Shown::Fixed, VALUE(g.global_rand_rad), nullptr},
    {6, Shown::Fixed, VALUE(g.global_speckle_scale), nullptr},
    {7, Shown::Fixed, VALUE(g.global_scale_size), nullptr},
    {153, Shown::Fixed, VALUE(g.global_jitter), WHEN(c.jitter)},
    {98, Shown::Fixed, VALUE(g.global_cja), nullptr},
    {101, Shown::Fixed, VALUE(g.global_cjtt), nullptr},
    {49, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 2)), WHEN(c.grain)},
    {100, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 4)), nullptr},
};

// Well, rake, opacity and grain, colour, spread, mouse, feature, damping.
const ControlRow kMediumRows[] = {
    {80, Shown::Fixed, VALUE(AsFixed(b.resat)), WHEN(c.resat)},
    {13, Shown::Fixed, VALUE(AsFixed(b.bleed)), WHEN(c.bleed)},
    {42, Shown::Fixed, VALUE(dryout_slider_value(b)), WHEN(c.dryout)},
    {329, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 6)), WHEN(c.dryout)},
    // The multicolour well only where the engine keeps a pixel well.
    {398, Shown::Short, VALUE(FlagBit(b.behavior_flags, 21)),
     WHEN(c.dryout&& Brush::use_pixel_well(b))},
    {285, Shown::Fixed, VALUE(g.global_contact_angle), nullptr},
    {284, Shown::Fixed, VALUE(g.global_bristle_scale), nullptr},
    {288, Shown::Fixed, VALUE(g.global_turn), nullptr},
    {286, Shown::Bool, VALUE(b.pressure_radius), nullptr},
    {287, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 5)), nullptr},
    {74, Shown::Fixed, VALUE(g.global_opacity), nullptr},
    {48, Shown::Fixed, VALUE(g.global_grain), WHEN(c.grain)},
    {150, Shown::Fixed, VALUE(g.global_h_jitter), nullptr},
    {151, Shown::Fixed, VALUE(g.global_s_jitter), nullptr},
    {152, Shown::Fixed, VALUE(g.global_v_jitter), nullptr},
    {46, Shown::Fixed, VALUE(AsFixed(b.spread)), WHEN(c.feature&& c.spray)},
    {76, Shown::Fixed, VALUE(AsFixed(b.spread)), WHEN(c.airbrush)},
    {47, Shown::Fixed, VALUE(AsFixed(b.flow)), WHEN(c.airbrush)},
    {56, Shown::Fixed, VALUE(AsFixed(b.min_flow)), WHEN(c.airbrush)},
    {61, Shown::Fixed, VALUE(AsFixed(b.mouse_pressure)), nullptr},
    {62, Shown::Fixed, VALUE(AsFixed(b.mouse_tilt)), nullptr},
    {60, Shown::Fixed, VALUE(AsFixed(b.mouse_bearing)), nullptr},
    {63, Shown::Fixed, VALUE(AsFixed(b.mouse_wheel)), nullptr},
    {75, Shown::Fixed, VALUE(g.global_feature_size), WHEN(c.airbrush)},
    {22, Shown::Fixed, VALUE(g.global_damping), WHEN(!c.oil)},
    {233, Shown::Fixed, VALUE(g.global_ncubicintermediates), WHEN(!c.oil)},
};

// The digital watercolour settings, shown for a watercolour brush only.
const ControlRow kWatercolourRows[] = {
    {90, Shown::Fixed, VALUE(AsFixed(b.wetness)), nullptr},
    {77, Shown::Fixed, VALUE(AsFixed(b.pickup)), nullptr},
    {43, Shown::Fixed, VALUE(AsFixed(b.dry_rate)), nullptr},
    {44, Shown::Fixed, VALUE(AsFixed(b.evaporation_threshold)), nullptr},
    {26, Shown::Fixed, VALUE(AsFixed(b.diffusion_amount)), nullptr},
    {19, Shown::Fixed, VALUE(AsFixed(b.capillary_factor)), nullptr},
    {50, Shown::Fixed, VALUE(AsFixed(b.grain_soak_in)), nullptr},
    {25, Shown::Fixed, VALUE(AsFixed(b.diffuse_direction_amount)), nullptr},
    {23, Shown::Bool, VALUE(b.diffuse_accurate), nullptr},
    {24, Shown::Bool, VALUE(b.delayed_diffuse), nullptr},
};

// Impasto, liquid ink, digital wet and oil, boost and the deformable and hard media.
const ControlRow kMediaRows[] = {
    {217, Shown::Short, VALUE(impasto_draw_to_value(b)), nullptr},
    {216, Shown::Short, VALUE(impasto_depth_method_value(b)), nullptr},
    {218, Shown::Bool, VALUE(FlagBit(b.z_drawing_mask, 2)), WHEN(c.depthOn && !c.oil)},
    {219, Shown::Bool, VALUE(FlagBit(b.z_drawing_mask, 3)), WHEN(c.depthOn)},
    {215, Shown::Fixed, VALUE(AsFixed(b.depth)), WHEN(c.depthOn)},
    {220, Shown::Fixed, VALUE(AsFixed(b.smoothing)), WHEN(c.depthOn && !c.oil)},
    {221, Shown::Fixed, VALUE(AsFixed(b.plow)), WHEN(c.depthOn && !c.oil)},
    {163, Shown::Short, VALUE(b.depth_animator), WHEN(c.depthOn)},
    {164, Shown::Bool, VALUE(FlagBit(b.behavior_flags, 16)), WHEN(c.depthOn)},
    {216, Shown::Short, VALUE(impasto_depth_method_value(b)), WHEN(c.depthOn && !c.oil)},
    {84, Shown::Fixed, VALUE(AsFixed(b.smoothness)), WHEN(c.inkOrEraser)},
    {89, Shown::Fixed, VALUE(AsFixed(b.volume)), WHEN(c.inkOrEraser)},
    {58, Shown::Fixed, VALUE(AsFixed(b.min_volume)), WHEN(c.inkOrEraser)},
    {51, Shown::Short, VALUE(b.liquid_ink_type), WHEN(c.inkOrEraser)},
    {55, Shown::Fixed, VALUE(g.global_min_feature_size), WHEN(c.inkOrEraser)},
    {79, Shown::Fixed, VALUE(AsFixed(b.random_volume)), WHEN(c.inkOrEraser)},
    {78, Shown::Fixed, VALUE(AsFixed(b.random_size)), WHEN(c.inkOrEraser)},
    {15, Shown::Fixed, VALUE(g.global_feature_size), WHEN(c.inkOrEraser)},
    {16, Shown::Fixed, VALUE(AsFixed(b.bristle_fraction)), WHEN(c.inkOrEraser)},
    {18, Shown::Fixed, VALUE(AsFixed(b.bristle_random_volume)), WHEN(c.inkOrEraser)},
    {17, Shown::Fixed, VALUE(AsFixed(b.bristle_random_size)), WHEN(c.inkOrEraser)},
    {348, Shown::Fixed, VALUE(AsFixed(float(b.post_diffuse))), WHEN(b.is_digital_wet_brush())},
    {349, Shown::Fixed, VALUE(AsFixed(b.wet_fringe)), WHEN(b.is_digital_wet_brush())},
    {65, Shown::Fixed, VALUE(AsFixed(b.oil_load)), WHEN(c.oil)},
    {66, Shown::Fixed, VALUE(AsFixed(b.oil_viscosity)), WHEN(c.oil)},
    {67, Shown::Fixed, VALUE(AsFixed(b.oil_blend)), WHEN(c.oil)},
    {68, Shown::Fixed, VALUE(AsFixed(b.oil_bristling)), WHEN(c.oil)},
    {69, Shown::Fixed, VALUE(AsFixed(b.oil_clumpiness)), WHEN(c.oil)},
    {70, Shown::Fixed, VALUE(AsFixed(b.oil_trailoff)), WHEN(c.oil)},
    {71, Shown::Fixed, VALUE(AsFixed(b.oil_wetness)), WHEN(c.oil)},
    {73, Shown::Bool, VALUE(b.oil_dirty_mode), WHEN(c.oil)},
    {72, Shown::Bool, VALUE(b.oil_subtractive), WHEN(c.oil)},
    {14, Shown::Fixed, VALUE(g.global_boost), WHEN(c.computed)},
    {435, Shown::Bool, VALUE(b.is_deformable_brush()), WHEN(c.media)},
    {436, Shown::Fixed, VALUE(g.global_fanness), WHEN(c.media)},
    {437, Shown::Fixed, VALUE(g.global_roundness), WHEN(c.media)},
    {438, Shown::Fixed, VALUE(g.global_profile), WHEN(c.media)},
    {439, Shown::Fixed, VALUE(g.global_length), WHEN(c.media)},
    {440, Shown::Fixed, VALUE(g.global_rigidity), WHEN(c.media)},
    {441, Shown::Fixed, VALUE(g.global_friction), WHEN(c.media)},
    {442, Shown::Fixed, VALUE(g.global_height_min), WHEN(c.media)},
    // The squeezes with the pen upright (476, 478) are the "max" fields.
    {476, Shown::Fixed, VALUE(AsFixed(b.max_y_squeeze)), WHEN(b.uses_hard_media())},
    {477, Shown::Fixed, VALUE(AsFixed(b.min_y_squeeze)), WHEN(b.uses_hard_media())},
    {478, Shown::Fixed, VALUE(AsFixed(b.max_x_squeeze)), WHEN(b.uses_hard_media())},
    {479, Shown::Fixed, VALUE(AsFixed(b.min_x_squeeze)), WHEN(b.uses_hard_media())},
    {480, Shown::Fixed, VALUE(AsFixed(b.squeeze_log)), WHEN(b.uses_hard_media())},
    {481, Shown::Fixed, VALUE(AsFixed(b.transition_start)), WHEN(b.uses_hard_media())},
    {482, Shown::Fixed, VALUE(AsFixed(b.transition_finish)), WHEN(b.uses_hard_media())},
};

#undef VALUE
#undef WHEN

// Sends one table to the controls in row order. N is deduced from the array, so rows can be added
// to a table without a count to keep up, but the argument must be the array itself and not a
// pointer to it.
template <std::size_t N>
void PushRows(const ControlRow (&rows)[N], const BrushDef::BrushDefinition& b, const BrushParameterValues& g,
              const Conditions& c, IBrushControls& controls) {
    // The value goes out before the enabled state, and a row that ends up disabled still has its
    // value refreshed, so the control is already right if it is enabled later.
    for (const ControlRow& row : rows) {
        const int32_t v = row.value(b, g);
        switch (row.kind) {
        // Keeps the low 16 bits, so a Short row suits menu indices and type numbers; a 16.16 value
        // of 1.0 would arrive here as 0.
        case Shown::Short: controls.update_short(row.category, int16_t(v), false); break;
        case Shown::Bool: controls.update_bool(row.category, v != 0, false); break;
        case Shown::Fixed: controls.update_fixed(row.category, v, false); break;
        }
        // The result is sent whether it is true or false, so a control that the previous brush had
        // disabled comes back when the new brush uses it.
        if (row.enabled) controls.enable_category(row.category, row.enabled(b, c));
    }
}

} // namespace

// Reads each field through its setting's description instead of a hand-written row, so a setting
// whose control data is filled in needs no entry in the tables above.
void reset_table_controls(std::span<const BrushDef::BrushSetting> rows, const BrushDef::BrushDefinition& b, IBrushControls& controls) {
    for (const BrushDef::BrushSetting& s : rows) {
        const BrushDef::BrushSettingControl& k = s.control;
        // Category 0 means there is no control to address, and shown_on_reset lets a row opt out
        // although it has one. Either skips the enabling below as well as the value.
        if (k.category == 0 || !k.shown_on_reset) continue;
        // A control of another kind than these three gets no value here but still reaches the
        // enabled test below.
        if (k.kind == BrushDef::BrushControlKind::kSlider)
            controls.update_fixed(k.category, SliderValue(b, s), false);
        else if (k.kind == BrushDef::BrushControlKind::kPopup)
            controls.update_short(k.category, int16_t(brush_setting_integer(b, s)), false);
        else if (k.kind == BrushDef::BrushControlKind::kCheckBox)
            controls.update_bool(k.category, brush_setting_integer(b, s) != 0, false);
        // k.enabled points to a member function of the brush definition that takes no arguments,
        // and is called on b. Null leaves the control's state as it was, as in ControlRow.
        if (k.enabled) controls.enable_category(k.category, (b.*k.enabled)());
    }
}

// The order of the assignments matters, because later conditions are built from earlier ones:
// angleRange needs angle and speckle, rotation needs angle and deformable, and bleed and dryout
// need hose. Moved above its inputs, a condition would read their initial false and come out wrong
// without any error.
BrushInterfaceConditions brush_interface_conditions(const BrushDef::BrushDefinition& b) {
    Conditions c;
    // The dab types from 8 upwards count as computed: type 7 gives false and type 8 gives true.
    c.computed = b.dab_type >= 8;
    c.inkBristle = b.is_liquid_ink_bristle_brush();
    c.computedBristle = b.is_computed_bristle_brush();
    c.airbrush = b.uses_airbrush_controls();
    c.feature = b.uses_feature_size();
    c.spray = b.is_bristle_spray_brush();
    c.angle = b.uses_angle_variance();
    c.speckle = b.is_dynamic_stamp_brush();
    // A dynamic stamp brush that varies its angle keeps the base angle slider (9) but loses the
    // range sliders 10 and 12.
    c.angleRange = c.angle && !c.speckle;
    c.jitter = b.uses_jitter();
    c.grain = b.uses_grain();
    // The eraser methods have no well.
    const bool eraserMethod = b.is_eraser_method();
    // Tested on top of uses_resat(), so an eraser method disables the resat controls even for a
    // brush that would otherwise have them.
    c.resat = b.uses_resat() && !eraserMethod;
    // Asks is_eraser(), a separate query from the is_eraser_method() result held in eraserMethod,
    // so neither can stand in for the other.
    c.inkOrEraser = b.is_liquid_ink_brush() || b.is_eraser();
    c.deformable = b.is_deformable_brush();
    c.media = b.use_deformable_media();
    // Head rotation alone is enough here, without angle variance. Only rotation takes the
    // deformable test into itself; c.angle stays as it is, which is why the rows for 9 to 12 check
    // !c.deformable on their own.
    c.rotation = (c.angle || b.uses_head_rotation()) && !c.deformable;
    // Stroke type 3 is the hose. It enables the three rank expressions and rules out bleed and
    // dryout below, so it has to be known before them.
    c.hose = b.stroke_type == 3;
    c.oil = b.is_digital_oil_brush();
    c.bleed = !c.hose && !eraserMethod && !c.oil;
    // A computed dab has no dryout unless it is a dynamic stamp. With dab type 9, for instance,
    // the first bracket is false for an ordinary brush and true for a stamp, and the hose and
    // eraser tests can still turn it off.
    c.dryout = (!c.computed || c.speckle) && !c.hose && !eraserMethod;
    c.colour = b.uses_color_expression();
    // Bit 1 of the mask stands for drawing to depth. A mask of 1 gives false, while 2 and 3 both
    // give true, matching the popup values 1 and 2 from impasto_draw_to_value.
    c.depthOn = (b.z_drawing_mask & 2) != 0;
    return c;
}

// Only the two low bits decide the popup. Bits 2 and 3 of the same mask belong to the check boxes
// 218 and 219 and must not affect it.
int16_t impasto_draw_to_value(const BrushDef::BrushDefinition& b) {
    // Both bits set means both targets: a mask of 3 gives 2, and so does 7, because bit 2 is
    // masked away.
    if ((b.z_drawing_mask & 3) == 3) return 2;
    // What remains is bit 1 alone. A mask of 2 or 6 gives 1 for depth, and a mask of 1 gives 0 for
    // colour, as does a mask of 0.
    return int16_t((b.z_drawing_mask >> 1) & 1);
}

// The field counts from 1 and the menu from 0, so type 1 selects the first entry. A type of 0
// gives -1, which is no menu index.
int16_t impasto_depth_method_value(const BrushDef::BrushDefinition& b) { return int16_t(b.z_drawing_type - 1); }

// Works in a fixed order: recompute the shared values, take the conditions once, push the tables
// with their groups, and then let the panels and data sources refresh themselves. Everything is
// read from the one brush that is current at the start, so nothing called on the way may choose
// another.
void reset_interface() {
    // Brush tracking samples nothing while this runs.
    const Zantiq::Orvella::BrushParams::TrackingDisabledScope tracking;
    // The stroke preview is not redrawn for every control on the way.
    Zantiq::Orvella::Script::PlaybackHost().SuppressStrokePreview(true);
    // Has to come before the first PushRows. Many rows show global_ values instead of brush
    // fields, and without this step those controls would still show the values of the brush that
    // was current before.
    update_brush_globals();
    IBrushControls& controls = Registered<IBrushControls>::get();
    controls.brush_caution_icon();
    const BrushDef::BrushDefinition& b = Brush::ChosenBrush::get().definition();
    const BrushParameterValues& g = brush_parameter_values();
    // b and g are references, but c is a copy made at this moment. A brush field changed further
    // down would show in the values of later rows and not in the conditions that enable them.
    const Conditions c = brush_interface_conditions(b);
    // These rows include the depth expression, 163 and 164, which kMediaRows pushes again later
    // under the same condition, so both pushes agree.
    PushRows(kExpressionRows, b, g, c, controls);
    PushRows(kDirectionRows, b, g, c, controls);
    controls.invalidate_brush_preview();
    controls.invalidate_brush_ghost();
    PushRows(kShapeRows, b, g, c, controls);
    // Like the other enable_group calls, this is made for every brush with a true or false answer,
    // so that leaving a brush with dab type 3 turns the group off again.
    controls.enable_group(IBrushControls::Group::Bristle, b.dab_type == 3);
    // For a brush that is not wet the watercolour values are not sent at all, and those controls
    // keep what they last showed.
    if (b.is_wet_brush()) {
        PushRows(kWatercolourRows, b, g, c, controls);
        BrushPanelsSlot::get().update_wind_direction();
    }
    // Stands outside the block above because the group must also be disabled for brushes that are
    // not wet. The rows of kWatercolourRows carry no condition of their own, and this uses a
    // narrower-named test of its own, not is_wet_brush().
    controls.enable_group(IBrushControls::Group::Wet, b.is_v7_water_color_brush());
    PushRows(kMediumRows, b, g, c, controls);
    // Needs stroke type 2 together with a dab type below 8; a computed dab turns the group off
    // even with that stroke type.
    controls.enable_group(IBrushControls::Group::Rake, b.stroke_type == 2 && !c.computed);
    // Where the edition's auto-painting owns the clone colour box, it is left alone.
    show_clone_color_controls(!_AppServices()->FeatureEnabled("OrvellaSpriggCommonLogic"));
    set_color_variability_type(b.color_variability_type);
    controls.enable_category(111, !c.hose);
    // Differs from 111 in one case: while the brush's audio expression drives colour variability,
    // 112 is disabled and 111 stays enabled.
    controls.enable_category(112, !c.hose && !b.audio.color_variability.isOn());
    controls.color_squares_update(true, false);
    // Category 216 has two rows in this table. The first only sets its value, and the second sets
    // it again and decides whether it is enabled.
    PushRows(kMediaRows, b, g, c, controls);
    // Runs after the hand-written tables, so for a category named in both places the value and
    // state from the settings table are the ones that stay. The whole table can be passed because
    // the function skips the rows that do not take part.
    reset_table_controls(BrushDef::brush_settings(), b, controls);
    // The panels with data sources of their own follow the brush.
    dynamic_stamp_ui().Update();
    jitter_ui().Update();
    BrushPanelsSlot::get().update_panels();
    // The brush control panels that apply to the new brush are the ones shown.
    Zantiq::Orvella::BrushParams::BrushDynamicProperties::getInstance()->updateBDP(false);
    brush_definition_sources().Update();
    // The panel's own updating flag is raised during this call, so the refresh neither writes to
    // the brush nor rebuilds the pressure table.
    brush_calibration_ui().Update();
    // Asks for an existing panel and skips the step when there is none, so a reset does not depend
    // on the audio panel having been made.
    if (Zantiq::Orvella::BrushParams::AudioExpressionUI* audio = Zantiq::Orvella::BrushParams::AudioExpressionUI::existing()) audio->update();
    // Comes once every control and panel has been refreshed, while the stroke preview is still
    // held back. The call after it lifts that suppression by hand, unlike the tracking scope,
    // which ends by itself; a return added anywhere above would have to lift it too.
    controls.update_variant_preview();
    Zantiq::Orvella::Script::PlaybackHost().SuppressStrokePreview(false);
}
