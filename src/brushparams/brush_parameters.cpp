// The everyday brush settings: their 16.16 values, setters, the commit steps
// that record them, and the dab rebuild test.
#include "brushparams/brush_parameters.h"
#include "brushparams/brush_interface_reset.h"
#include "brushparams/pen_picture.h"
#include "brushparams/property_panels.h"
#include "brushparams/deformable_media.h"
#include "brushparams/feature_sliders.h"
#include "brushparams/substitution_values.h"
#include "databinding/data_source.h"

#include "brushdef/brush_definition.h"
#include "brushdef/brush_definition_neighbours.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brush/engine/method_table.h"
#include "brush/media/bristle_brush.h"
#include "brush/engine/pen_set.h"
#include "brush/media/airbrush_common.h"
#include "brush/media/wc_line_ops.h"
#include "script/playback.h"
#include "script/session.h"
#include "utility/fixed.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Utility = Zantiq::Orvella::Utility;

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

using Zantiq::Orvella::BrushParams::BrushSubstitutionState;
using Zantiq::Orvella::BrushParams::IBrushSubstitutionState;
using Zantiq::Orvella::BrushParams::substitution_values;
using Zantiq::Orvella::BrushParams::SubstitutionValue;

namespace {

// Settings travel in two directions between the chosen brush's definition and a shared set of
// 16.16 values. A setter keeps the new value, edits the definition and tells the controls; the
// matching respond procedure later writes the kept value again, records it and, for settings that
// shape the dab, runs the rebuild test. When another brush is chosen, update_brush_globals refills
// the shared values from its definition. While a substitution is set up, opacity, grain and size
// edits go to the substitution brush instead. Changes of type, source or method also rebind the
// brush's methods, after the definition has changed.
const BrushDef::BrushDefinition& current() { return Brush::ChosenBrush::get().definition(); }

IBrushControls& controls() { return Registered<IBrushControls>::get(); }

// Differs beyond the rebuild test's tolerance.
bool shaping_differs(float now, float built) { return double(std::fabs(now - built)) > 0.001; }

} // namespace

// The object is created on the first call and lives until the program ends, so callers may hold
// the reference across other calls. Setters and respond procedures meet through it: what one
// stores, the other commits.
BrushParameterValues& brush_parameter_values() {
    static BrushParameterValues values;
    return values;
}

// current() hands out a const reference, so edits of the main brush are passed as a function to
// the chosen brush, which applies them to its definition.
void change_definition(const std::function<void(BrushDef::BrushDefinition&)>& edit) {
    Brush::ChosenBrush::get().choose(edit, false);
}

int32_t float_to_fixed(float x) {
    const double t = std::trunc(double(x) * 65536.0 + 0.5);
    // The test is written as a negation so that a value that is not a number lands here too; it is
    // not above 0 and becomes INT32_MIN. An input of 40000.0 would need 2621440000 and becomes
    // INT32_MAX.
    if (!(t > -2147483648.0 && t < 2147483647.0)) return t > 0 ? INT32_MAX : INT32_MIN;
    return int32_t(t);
}

// A float holds 24 significant bits, so raw values beyond 16777216, which is 256.0, can lose their
// lowest bits. A trip through both conversions is then no longer exact.
float fixed_to_float(int32_t v) { return float(v) * (1.0f / 65536.0f); }

// The mirrors of the remaining sliders: 16-bit counts shifted by 16 bits,
// floats as 16.16.
static void update_remaining_slider_globals(BrushParameterValues& g, const BrushDef::BrushDefinition& b) {
    // A count of 3 becomes 196608, which is 3.0 in 16.16, so counts and fractions can be handled
    // on one scale.
    g.global_cja = int32_t(uint16_t(b.clone_jitter_amount)) * 65536;
    g.global_cjtt = int32_t(uint16_t(b.clone_jitter_time_threshold)) * 65536;
    g.global_njitter = int32_t(uint16_t(b.njitter)) * 65536;
    // This count is read as signed, so -1 stays -1.0, stored as -65536.
    g.global_ncubicintermediates = int32_t(int16_t(b.ncubicintermediates)) * 65536;
    g.global_min_feature_size = float_to_fixed(b.min_feature_size);
    g.global_damping = float_to_fixed(b.damping);
    g.global_base_angle = float_to_fixed(b.base_angle);
    g.global_thinness = float_to_fixed(b.thinness);
    g.global_delta_angle = float_to_fixed(b.delta_angle);
    g.global_min_angle = float_to_fixed(b.min_angle);
    g.global_factor = float_to_fixed(b.factor);
    g.global_rand_rad = float_to_fixed(b.rand_rad);
    g.global_speckle_scale = float_to_fixed(b.speckle_scale);
    g.global_scale_size = float_to_fixed(b.scale_size);
    g.global_direction_angle = float_to_fixed(b.direction_angle);
    g.global_direction_bleed = float_to_fixed(b.direction_bleed);
    g.global_direction_color = float_to_fixed(b.direction_color);
    g.global_direction_depth = float_to_fixed(b.direction_depth);
    g.global_direction_feature = float_to_fixed(b.direction_feature);
    g.global_direction_flow = float_to_fixed(b.direction_flow);
    g.global_direction_grain = float_to_fixed(b.direction_grain);
    g.global_direction_jitter = float_to_fixed(b.direction_jitter);
    g.global_direction_opacity = float_to_fixed(b.direction_opacity);
    g.global_direction_rank = float_to_fixed(b.direction_rank);
    g.global_direction_resaturation = float_to_fixed(b.direction_resaturation);
    g.global_direction_size = float_to_fixed(b.direction_size);
    g.global_direction_volume = float_to_fixed(b.direction_volume);
    g.global_advance = float_to_fixed(b.advance);
    g.global_min_advance = float_to_fixed(b.min_advance);
    g.global_jitter = float_to_fixed(b.jitter);
    g.global_contact_angle = float_to_fixed(b.contact_angle);
    g.global_bristle_scale = float_to_fixed(b.bristle_scale);
    g.global_turn = float_to_fixed(b.turn);
}

// Copies the definition's values into the records the media tools read. The copies do not follow
// later edits of the definition, which is why this runs again whenever a brush is loaded or its
// dab type changes.
void select_media_tools() {
    const BrushDef::BrushDefinition& b = current();
    // Types below 8 leave the records as they were, with the values of the last media brush. The
    // same limit of 8 appears in pdef_modified and change_radius, and the three have to agree.
    if (b.dab_type < 8) return;
    // The bristle tools read these of the variant from their own record.
    Brush::bristle_bdef.damping = b.damping;
    Brush::bristle_bdef.bristle_random_size = b.bristle_random_size;
    Brush::bristle_bdef.bristle_random_volume = b.bristle_random_volume;
    Brush::bristle_bdef.angle_jitter = b.angle_jitter;
    Brush::bristle_bdef.use_multicore = b.use_multicore != 0;
    // The spray tools read the variant's cone and flow from their own record.
    Brush::spray_def.spread = b.spread;
    Brush::spray_def.flow = b.flow;
    Brush::spray_def.min_flow = b.min_flow;
    Brush::spray_def.flow_animator = b.flow_animator;
    Brush::spray_def.direction_flow = b.direction_flow;
    Brush::spray_def.jitter_animator = b.jitter_animator;
    Brush::spray_def.direction_jitter = b.direction_jitter;
    Brush::spray_def.feature_size_animator = b.feature_size_animator;
    Brush::spray_def.direction_feature = b.direction_feature;
    Brush::spray_def.feature_size_jitter = b.feature_size_jitter;
    Brush::spray_def.bleed = b.bleed;
    // The anti-aliased lines of the watercolour tools lay the variant's water
    // and pigment.
    Brush::g_wc_line_settings = {b.wetness, b.lbm_wetness, b.concentration, b.opacity};
    // Without its tools a media dab paints nothing.
    Brush::ChosenBrush::get().rendered_brush_update(b.dab_type);
}

// The slider works on the natural logarithm of the distance in 16.16: a distance of 1 gives 0 and
// 20 gives 196328. Any tapering_resat other than 1 gives the marker kNoDryout, whatever the
// distance.
int32_t dryout_slider_value(const BrushDef::BrushDefinition& b) {
    if (b.tapering_resat != 1) return kNoDryout;
    // A distance of 0 or less (or not a number) from a damaged brush gives
    // the nearest value that fits instead of an undefined conversion.
    const double t = std::trunc(std::log(double(b.resat_taper_dist)) * 65536.0 + 0.5);
    // This has to come before the range test, which would turn the same case into INT32_MIN. A
    // negative distance has no logarithm and gives 0 here, while a distance of 0 has minus
    // infinity and gives INT32_MIN below.
    if (std::isnan(t)) return 0;
    if (!(t > -2147483648.0 && t < 2147483647.0)) return t > 0 ? INT32_MAX : INT32_MIN;
    return int32_t(t);
}

// The reverse of dryout_slider_value: 196328 gives a distance of about 20 again.
void apply_dryout_slider_value(BrushDef::BrushDefinition& b, int32_t value) {
    // The marker is not a logarithm, so it is sorted out before the exponential. The distance
    // stays in the definition untouched; only the switch goes off.
    if (value == kNoDryout) {
        b.tapering_resat = 0;
        return;
    }
    b.tapering_resat = 1;
    b.resat_taper_dist = float(std::exp(double(value) / 65536.0));
}

// Expects the new brush to be chosen already, because everything is read from its current
// definition. The shared values are filled first, then the methods are bound, the media tools
// selected and the controls' method display updated.
void update_brush_globals() {
    BrushParameterValues& g = brush_parameter_values();
    const BrushDef::BrushDefinition& b = current();
    g.global_opacity = float_to_fixed(b.opacity);
    g.global_grain = float_to_fixed(b.grain);
    g.global_min_radius_fraction = float_to_fixed(b.min_radius_fraction);
    g.global_radius_log = float_to_fixed(b.radius_log);
    g.global_h_jitter = float_to_fixed(b.h_jitter);
    g.global_s_jitter = float_to_fixed(b.s_jitter);
    g.global_v_jitter = float_to_fixed(b.v_jitter);
    g.global_boost = float_to_fixed(b.boost);
    g.global_feature_size = float_to_fixed(b.feature_size);
    update_remaining_slider_globals(g, b);
    update_deformable_media_globals();
    BrushPanelsSlot::get().update_medium_globals();
    // The size as logarithms; a radius without one (zero or less) counts as 1.
    const double r = b.radius > 0.0f ? double(b.radius) : 1.0;
    const double f = double(b.min_radius_fraction);
    if (f > 0.0) {
        // Mean and variance are the middle and half the width of the size range in logarithms.
        // Radius 10 with fraction 0.25 runs from 2.5 to 10: the mean is 105476, the variance
        // 45426, and their sum 150902 is the logarithm of 10. set_radius_variance relies on that
        // sum.
        g.mean_radius_log = int32_t((std::log(r) + std::log(r * f)) / 2.0 * 65536.0 + 0.5);
        g.radius_variance = int32_t(-std::log(f) / 2.0 * 65536.0 + 0.5);
    } else {
        // A fraction of 0 has no logarithm, so the smallest size counts as 1 pixel. For radius 10
        // both values are 75451, and their sum is still the logarithm of 10.
        g.mean_radius_log = g.radius_variance = int32_t(std::log(r) / 2.0 * 65536.0 + 0.5);
    }
    controls().size_position() = Utility::FixLog(float_to_fixed(float(r)));
    Brush::ChosenBrush::get().bind_methods();
    select_media_tools();
    // The method pair follows the new brush before any panel shows it.
    controls().method_update();
    Zantiq::Orvella::BrushParams::load_substitution_values();
}

// ---- the dab rebuild test ---------------------------------------------------

bool pdef_modified() {
    // Compares the chosen definition with built_bdef, the one held by the brush, to decide whether
    // the dab has to be built again. A field missing from the comparisons below does not cause a
    // rebuild when it changes.
    const BrushDef::BrushDefinition& b = current();
    const BrushDef::BrushDefinition& o = Brush::ChosenBrush::get().brush().built_bdef;
    // Media types and stroke type 3 answer no at once, so for them standard_build_test builds only
    // when forced.
    if (b.dab_type >= 8 || b.stroke_type == 3) return false;
    const float BrushDef::BrushDefinitionPacked::*const shaping[] = {
        &BrushDef::BrushDefinitionPacked::min_radius_fraction, &BrushDef::BrushDefinitionPacked::radius,
        &BrushDef::BrushDefinitionPacked::radius_log,          &BrushDef::BrushDefinitionPacked::base_angle,
        &BrushDef::BrushDefinitionPacked::delta_angle,         &BrushDef::BrushDefinitionPacked::min_angle,
        &BrushDef::BrushDefinitionPacked::thinness,
    };
    // The difference is measured against the built values, not the previous setting, so small
    // steps add up: one step of 0.0005 is ignored, three in the same direction make 0.0015 and ask
    // for a rebuild.
    for (auto f : shaping)
        if (shaping_differs(b.*f, o.*f)) return true;
    // These are whole-number choices and are compared exactly, without the tolerance.
    if (b.profile != o.profile || b.dab_type != o.dab_type) return true;
    const float BrushDef::BrushDefinitionPacked::*const rest[] = {
        &BrushDef::BrushDefinitionPacked::factor,        &BrushDef::BrushDefinitionPacked::rand_rad,
        &BrushDef::BrushDefinitionPacked::speckle_scale, &BrushDef::BrushDefinitionPacked::scale_size,
        &BrushDef::BrushDefinitionPacked::min_x_squeeze, &BrushDef::BrushDefinitionPacked::min_y_squeeze,
        &BrushDef::BrushDefinitionPacked::max_x_squeeze, &BrushDef::BrushDefinitionPacked::max_y_squeeze,
        &BrushDef::BrushDefinitionPacked::squeeze_log,   &BrushDef::BrushDefinitionPacked::hardness,
        &BrushDef::BrushDefinitionPacked::dab_opacity,
    };
    for (auto f : rest)
        if (shaping_differs(b.*f, o.*f)) return true;
    return false;
}

// Returns 0 when there was nothing to build and otherwise the status of the build. Callers have to
// change the definition first, because the test reads it from the chosen brush.
int standard_build_test(bool /*progress*/, bool force) {
    // With building switched off the answer is 1, even when forced. set_dab_type takes a positive
    // status as a failure and restores the previous type.
    if (!brush_parameter_values().build_enabled) return 1;
    // Force skips the comparison only; the switch above still applies.
    if (!force && !pdef_modified()) return 0;
    // A captured dab is built again from its picture, so it stays captured.
    const int status = Zantiq::Orvella::BrushParams::PenPicture::build_brush_from_pen_picture();
    // Only a completed build is recorded. Any other status goes to the caller without leaving a
    // line in the session.
    if (status == Brush::kBuildDone) rec_short_parameter_change(kParamBuild, 0);
    return status;
}

// Switching building on does not build anything by itself. Shape changes made in the meantime are
// found by the next rebuild test, since it compares with the built values.
void set_build_brush_enabled(bool enabled) { brush_parameter_values().build_enabled = enabled; }

// ---- opacity and grain --------------------------------------------------------

// The substitution brush while a substitution is set up and has one.
static const BrushDef::BrushDefinition* substitution_brush() {
    // Null covers two cases: no substitution is set up, or one is set up without a brush. Setters
    // that must tell them apart ask the state directly.
    IBrushSubstitutionState& state = BrushSubstitutionState::get();
    return state.has_substitution() ? state.substitution_brush() : nullptr;
}

// Neither branch records anything; opacity_respond_proc does that. With 32768 the brush that is
// edited gets an opacity of 0.5.
void set_brush_opacity(int32_t value) {
    IBrushSubstitutionState& state = BrushSubstitutionState::get();
    if (state.has_substitution()) {
        // During a substitution the main brush and its kept value stay as they are. If the
        // substitution has no brush, nothing is stored at all, though the controls are still sent
        // the value.
        if (state.substitution_brush()) {
            SubstitutionValue& v = substitution_values().subst_opacity;
            // Set before the edit, because the edit reads the opacity back from this object.
            v.set(value);
            state.change_substitution_brush(
                [&v](BrushDef::BrushDefinition& b) { b.opacity = fixed_to_float(v.get()); });
        }
    } else {
        brush_parameter_values().global_opacity = value;
        change_definition([value](BrushDef::BrushDefinition& b) { b.opacity = fixed_to_float(value); });
    }
    controls().update_fixed(kCategoryBrushOpacity, value, false);
}

// Commits the opacity to the definition, the session and the active brush, in that order.
void opacity_respond_proc() {
    int32_t v = brush_parameter_values().global_opacity;
    change_definition([v](BrushDef::BrushDefinition& b) { b.opacity = fixed_to_float(v); });
    if (substitution_brush()) {
        // From here on the substitution's value replaces the main one. With the main brush at
        // 65536 and the substitution at 32768, both definitions keep their own opacity, but 32768
        // is recorded and given to the active brush.
        v = substitution_values().subst_opacity.get();
        BrushSubstitutionState::get().change_substitution_brush(
            [v](BrushDef::BrushDefinition& b) { b.opacity = fixed_to_float(v); });
    }
    rec_long_parameter_change(kParamOpacity, v);
    Brush::ChosenBrush::get().change([v](Brush::ActiveBrush& b) { set_brush_state_opacity(b, v); }, false);
}

void set_brush_grain(int32_t value) {
    BrushParameterValues& g = brush_parameter_values();
    IBrushSubstitutionState& state = BrushSubstitutionState::get();
    if (state.has_substitution()) {
        if (state.substitution_brush()) {
            SubstitutionValue& v = substitution_values().subst_grain;
            v.set(value);
            state.change_substitution_brush(
                [&v](BrushDef::BrushDefinition& b) { b.grain = fixed_to_float(v.get()); });
        }
    } else {
        g.global_grain = value;
        change_definition([value](BrushDef::BrushDefinition& b) { b.grain = fixed_to_float(value); });
    }
    // The grain controls show the main brush's grain, also during a substitution.
    controls().update_fixed(kCategoryBrushGrain, g.global_grain, false);
}

// Unlike the opacity step this does not look at the substitution: the main brush's grain is
// recorded and given to the active brush in every case.
void grain_respond_proc() {
    const int32_t v = brush_parameter_values().global_grain;
    change_definition([v](BrushDef::BrushDefinition& b) { b.grain = fixed_to_float(v); });
    rec_long_parameter_change(kParamGrain, v);
    Brush::ChosenBrush::get().change([v](Brush::ActiveBrush& b) { set_brush_state_grain(b, v); }, false);
}

// ---- size ---------------------------------------------------------------------

// The size the controls show: the substitution's while one is set up, else
// the slider's own position.
static int32_t shown_radius_log() {
    IBrushSubstitutionState& state = BrushSubstitutionState::get();
    return state.has_substitution() ? state.size_log() : controls().size_position();
}

// Takes the natural logarithm of the size in 16.16, so 0 is 1 pixel and 150902 is 10 pixels. The
// logarithm has to be stored before change_radius runs, because that takes no argument and reads
// it back.
void set_max_radius_log(int32_t log) {
    // The size control's range: 1 to 749.9451 pixels. A zero or negative
    // radius has the most negative logarithm and comes out as the smallest.
    log = std::clamp(log, 0, Utility::FixLog(49148402));
    IBrushSubstitutionState& state = BrushSubstitutionState::get();
    if (state.has_substitution()) {
        // Without a substitution brush the new size is dropped. change_radius then works on the
        // main brush, from the slider position that has not moved.
        if (state.substitution_brush()) state.size_log() = log;
    } else {
        controls().size_position() = log;
    }
    controls().update_fixed(kCategoryBrushSize, shown_radius_log(), false);
    change_radius();
}

// Takes the radius in 16.16 pixels, so 655360 means 10 pixels, and leaves the limits to
// set_max_radius_log.
void set_max_radius(int32_t radius) { set_max_radius_log(Utility::FixLog(radius)); }

// Turns the stored logarithm into a radius for the substitution brush or else the main one, then
// sets up media tools if needed and refreshes what shows the size.
void change_radius() {
    // The main brush's size changes through the chosen brush's door.
    Brush::IChosenBrush& hand = Brush::ChosenBrush::get();
    const BrushDef::BrushDefinition& main = hand.definition();
    // The old radius is read before the edit overwrites it. The whole-pixel test below cuts off
    // the fraction of the difference: 10.0 to 10.9 counts as no change, 10.0 to 11.5 as one pixel.
    float old, radius;
    if (const BrushDef::BrushDefinition* sub = substitution_brush()) {
        old = sub->radius;
        radius = float(Utility::FixExp(BrushSubstitutionState::get().size_log())) / 65536.0f;
        BrushSubstitutionState::get().change_substitution_brush(
            [radius](BrushDef::BrushDefinition& b) { b.radius = radius; });
    } else {
        old = main.radius;
        // The radius the document keeps: two decimals, through the logarithm.
        const float exact = float(Utility::FixExp(controls().size_position())) / 65536.0f;
        char text[64];
        float parsed = 0.0f;
        // The exact value remains if the text cannot be read back or is not above zero. Otherwise
        // 10.004 is written as 10.00, read as 10 and passed through its logarithm 150902, so
        // nearby slider positions share one radius.
        radius = exact;
        if (BrushDef::string_to_float(parsed, BrushDef::format_float(exact, "%5.2f", text)) && parsed > 0.0f)
            radius = float(Utility::FixExp(int32_t(std::log(double(parsed)) * 65536.0 + 0.5))) / 65536.0f;
        hand.choose([radius](BrushDef::BrushDefinition& b) { b.radius = radius; }, false);
    }
    // Media brushes set their tools up again after a change of a whole pixel,
    // a computed bristle brush's feature size following the size when asked.
    if (int(old - radius) != 0 && controls().brush_tool_current() && main.dab_type >= 8) {
        if (main.uses_feature_size() && GetScaleFeatureWithSize()) {
            // An old radius below 0.000001 is passed as 0.000002, so the call gets a positive old
            // size even from a brush that had none.
            const float feature =
                hand.feature_size_for_radius(old < 0.000001f ? 0.000002f : old, radius);
            // No media brush to ask (none set up yet) keeps the feature size.
            if (feature > 0.0f)
                hand.choose([feature](BrushDef::BrushDefinition& b) { b.feature_size = feature; }, false);
            feature_size_follows_brush(main);
        }
        // Comes after the feature size has been settled, so that the tools are set up with the new
        // one.
        hand.set_up_media_brushes();
    }
    controls().invalidate_brush_preview();
    controls().invalidate_brush_ghost();
    // set_max_radius_log has already sent the size once with false; this second update, with true,
    // follows when the radius is in the definition.
    controls().update_fixed(kCategoryBrushSize, shown_radius_log(), true);
}

Zantiq::Orvella::DataBinding::DataSource<bool>& brush_tool_snap_feature_to_size() {
    // Kept to the process's end, like every preference bound to controls.
    static auto* source = new Zantiq::Orvella::DataBinding::DataSource<bool>(
        "brushtool-size-to-feature-and-spacing", true, true);
    return *source;
}

// All three have to hold: the preference, no full playback, and the brush's own permission. The
// preference therefore has no effect on size changes made during full playback.
bool GetScaleFeatureWithSize() {
    return brush_tool_snap_feature_to_size().getValue() && !isFullPlayback() && current().use_feature_scaling;
}

// A fraction of 16384, which is 0.25, gives a variance of about 45426. The value is neither
// recorded nor built here; plus_minus_size_respond_proc does both.
void set_min_radius_fraction(int32_t fraction) {
    BrushParameterValues& g = brush_parameter_values();
    // Half the logarithm's span; a fraction of 0 spans half the largest size.
    g.radius_variance = fraction != 0 ? -Utility::FixLog(fraction) / 2 : controls().size_position() / 2;
    g.global_min_radius_fraction = fraction;
    change_definition([fraction](BrushDef::BrushDefinition& b) { b.min_radius_fraction = fixed_to_float(fraction); });
    controls().update_fixed(kCategoryBrushSizePlusMinus, fraction, false);
}

// The definition is written before the rebuild test, which would otherwise compare the old
// fraction. The build's status is passed on.
int plus_minus_size_respond_proc() {
    const int32_t f = brush_parameter_values().global_min_radius_fraction;
    change_definition([f](BrushDef::BrushDefinition& b) { b.min_radius_fraction = fixed_to_float(f); });
    rec_long_parameter_change(kParamMinRadiusFraction, f);
    return standard_build_test(true, false);
}

// Widens or narrows the size range around a fixed mean. With mean 105476 and variance 45426 the
// radius becomes about 10 and the fraction about 0.25, so the smallest size is 2.5. A variance of
// 0 gives fraction 1, with both ends equal.
void set_radius_variance(int32_t variance) {
    BrushParameterValues& g = brush_parameter_values();
    g.radius_variance = variance;
    g.global_min_radius_fraction = Utility::FixExp(-2 * variance);
    change_definition([&g, variance](BrushDef::BrushDefinition& b) {
        b.radius = fixed_to_float(Utility::FixExp(variance + g.mean_radius_log));
        b.min_radius_fraction = fixed_to_float(g.global_min_radius_fraction);
    });
    controls().size_position() = g.mean_radius_log + variance;
    // During a substitution this sends the substitution's size, although the edit above changed
    // the main brush.
    controls().update_fixed(kCategoryBrushSize, shown_radius_log(), false);
    controls().update_fixed(kCategoryBrushSizePlusMinus, g.global_min_radius_fraction, false);
    controls().invalidate_brush_ghost();
}

// Sets the definition's radius_log field, which is separate from the logarithm that
// set_max_radius_log stores for the size; the radius does not change here.
void set_radius_log(int32_t step) {
    brush_parameter_values().global_radius_log = step;
    change_definition([step](BrushDef::BrushDefinition& b) { b.radius_log = fixed_to_float(step); });
    controls().update_fixed(kCategoryBrushSizeStep, step, false);
    controls().invalidate_brush_ghost();
}

int size_delta_respond_proc() {
    const int32_t step = brush_parameter_values().global_radius_log;
    change_definition([step](BrushDef::BrushDefinition& b) { b.radius_log = fixed_to_float(step); });
    rec_long_parameter_change(kParamSizeStep, step);
    return standard_build_test(true, false);
}

// Records the radius from the main definition and not the slider position, because change_radius
// may have rounded it on the way.
int size_respond_proc() {
    rec_long_parameter_change(kParamMaxRadius, float_to_fixed(current().radius));
    return standard_build_test(true, false);
}

// ---- dab type, stroke type, method -----------------------------------------------

void set_brush_source(int16_t source) {
    // The definition changes first, because bind_methods takes no argument and works from the
    // chosen brush.
    change_definition([source](BrushDef::BrushDefinition& b) { b.brush_source = source; });
    controls().update_short(kCategoryBrushSource, source, false);
    Brush::ChosenBrush::get().bind_methods();
    controls().method_update();
    rec_short_parameter_change(kParamBrushSource, source);
    controls().brush_caution_icon();
}

// The range is tested first, so the name is looked up only for 0 to 52. A number in that range
// with an empty name is refused as well.
bool valid_dab_type(int32_t type) {
    char name[64];
    return type >= 0 && type <= 52 && *BrushDef::BrushDefinition::format_dab_type(type, name) != 0;
}

// The gap matters: 3 and 10 are accepted, 4 to 9 are not.
bool valid_stroke_type(int32_t type) { return (type >= 0 && type <= 3) || (type >= 10 && type <= 110); }

// Accepts two separate ranges, so 0 and 47 to 99 are refused.
bool valid_method(int32_t method) { return (method >= 1 && method <= 46) || (method >= 100 && method <= 200); }

// The brush control panels follow a new dab type, stroke type or method.
static void follow_brush_context() { Zantiq::Orvella::BrushParams::BrushDynamicProperties::getInstance()->updateBDP(false); }

// Returns false for an invalid type or a failed build, and the previous type is then in force. A
// change is recorded only after it has held.
bool set_dab_type(int16_t type) {
    if (!valid_dab_type(type)) return false;
    const int32_t previous = current().dab_type;
    // Choosing the present type again succeeds without a rebuild or a recorded line.
    if (type == previous) return true;
    change_definition([type](BrushDef::BrushDefinition& b) { b.dab_type = type; });
    controls().update_short(kCategoryDabType, type, false);
    Brush::ChosenBrush::get().bind_methods();
    select_media_tools();
    const int status = standard_build_test(true, false);
    // Zero counts as success: it means there was nothing to build, as when a media type is chosen
    // and pdef_modified answers no.
    if (status <= 0) {
        rec_short_parameter_change(kParamDabType, type);
        controls().method_update();
        follow_brush_context();
        return true;
    }
    // The dab could not be built: the previous type comes back.
    change_definition([previous](BrushDef::BrushDefinition& b) { b.dab_type = previous; });
    // The way back repeats the steps taken on the way in, so that methods and media tools match
    // the restored type. The panels were not told of the new type's methods and need no undoing.
    Brush::ChosenBrush::get().bind_methods();
    select_media_tools();
    controls().update_short(kCategoryDabType, int16_t(previous), false);
    return false;
}

bool set_stroke_type(int16_t type) {
    if (!valid_stroke_type(type)) return false;
    change_definition([type](BrushDef::BrushDefinition& b) { b.stroke_type = type; });
    // The status is not used, so a stroke type stays even if the dab was not built. The test
    // follows the edit because it reads the new type, and type 3 needs no dab comparison.
    standard_build_test(true, false);
    rec_short_parameter_change(kParamStrokeType, type);
    controls().update_short(kCategoryStrokeType, type, true);
    Brush::ChosenBrush::get().bind_methods();
    controls().method_update();
    follow_brush_context();
    return true;
}

bool set_method(int16_t method) {
    if (!valid_method(method)) return false;
    // The method is kept in pen_type, which the rebuild test does not compare, so no build
    // follows; binding the methods again is enough.
    change_definition([method](BrushDef::BrushDefinition& b) { b.pen_type = method; });
    Brush::ChosenBrush::get().bind_methods();
    rec_short_parameter_change(kParamMethod, method);
    controls().update_short(kCategoryMethod, method, false);
    follow_brush_context();
    return true;
}
