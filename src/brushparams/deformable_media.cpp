/*
 * Carries the sliders of the deformable brush head and the boost slider, together with the switch
 * and the two tip popups. A slider's value lives in a 16.16 global and in a float field of the
 * brush definition; a table row joins the two with the category that shows it and the parameter
 * that records it. Setters take a new value and write the global, while the respond and change
 * functions read that global, so it must be filled before they run. The popups' indexes are not
 * stored but worked out from the brush's profile, oil profile, dab type and deformable flag.
 */
#include "brushparams/deformable_media.h"

#include "brush/engine/chosen_brush.h"
#include "brushdef/brush_definition.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brushparams/brush_parameters.h"
#include "script/session.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

namespace {

// One slider: its global, field, category and parameter; the head's
// sliders set the media brushes up again while the brush is deformable.
struct dm_slider {
    int32_t BrushParameterValues::*global;
    float BrushDef::BrushDefinition::*field;
    int16_t category;
    int16_t parameter;
    bool head;
};

// These are positions in the table below and must keep its order. The head's sliders stand
// together from kFanness to kHeightMin because the refresh of the globals loops over that range.
enum : int { kFanness, kRoundness, kProfile, kLength, kRigidity, kFriction, kHeightMin, kBoost };

const dm_slider kDmSliders[] = {
    {&BrushParameterValues::global_fanness, &BrushDef::BrushDefinition::dm_fanness, 436, 180, true},
    {&BrushParameterValues::global_roundness, &BrushDef::BrushDefinition::dm_roundness, 437, 181, true},
    {&BrushParameterValues::global_profile, &BrushDef::BrushDefinition::dm_profile, 438, 182, true},
    {&BrushParameterValues::global_length, &BrushDef::BrushDefinition::dm_length, 439, 183, true},
    {&BrushParameterValues::global_rigidity, &BrushDef::BrushDefinition::dm_rigidity, 440, 184, true},
    {&BrushParameterValues::global_friction, &BrushDef::BrushDefinition::dm_friction, 441, 185, true},
    {&BrushParameterValues::global_height_min, &BrushDef::BrushDefinition::dm_height_min, 442, 186, true},
    {&BrushParameterValues::global_boost, &BrushDef::BrushDefinition::boost, kCategoryBrushBoost, 175, false},
};

const BrushDef::BrushDefinition& dm_brush() { return Brush::ChosenBrush::get().definition(); }
IBrushControls& dm_controls() { return Registered<IBrushControls>::get(); }
float dm_field_value(int32_t v) { return float(v) * (1.0f / 65536.0f); }

constexpr int32_t kDeformableFlag = 0x400000;

// The flag alone is not enough: the dab type must also be 8 or 9, or the brush itself must report
// deformable media. With the flag clear the answer is false for every dab type.
bool dm_uses_deformable_media(const BrushDef::BrushDefinition& b) {
    return (b.behavior_flags & kDeformableFlag) && (b.dab_type == 8 || b.dab_type == 9 || b.use_deformable_media());
}

// Stores and shows a value but records nothing; that is left to dm_respond. The field is written
// before the media brushes are set up again, so the set-up runs on a definition that already has
// the new value.
void dm_set(int k, int32_t v) {
    const dm_slider& s = kDmSliders[k];
    brush_parameter_values().*s.global = v;
    change_definition_field(s.field, dm_field_value(v));
    if (s.head && dm_brush().is_deformable_brush())
        Brush::ChosenBrush::get().set_up_media_brushes();
    dm_controls().update_fixed(s.category, v, false);
    if (s.head) dm_controls().invalidate_brush_ghost();
    dm_controls().update_variant_preview();
}

// Writes the field again from the global, so the brush and the recorded value agree. Only boost is
// shown again here; for the head's sliders the controls are not told.
void dm_respond(int k) {
    const dm_slider& s = kDmSliders[k];
    const int32_t v = brush_parameter_values().*s.global;
    change_definition_field(s.field, dm_field_value(v));
    rec_long_parameter_change(s.parameter, v);
    if (!s.head) dm_controls().update_fixed(s.category, v, false);
}

// While a slider moves, a head slider only has the brush's transform updated; the media brushes
// are not set up again and nothing is recorded.
void dm_change(int k) {
    const dm_slider& s = kDmSliders[k];
    const int32_t v = brush_parameter_values().*s.global;
    change_definition_field(s.field, dm_field_value(v));
    if (s.head) Brush::ChosenBrush::get().update_transform();
    dm_controls().update_fixed(s.category, v, true);
}

// The tip popups show values that depend on the switch and the dab type.
void dm_refresh_tip_popups() {
    dm_controls().update_short(kCategoryBrushTip, get_profile_value(), false);
    dm_controls().update_short(kCategoryOilBrushTip, get_oil_profile_value(), false);
}

} // namespace

void deformable_brush_changeproc(short, bool on) {
    change_definition([on](BrushDef::BrushDefinition& brush) {
        brush.behavior_flags =
            on ? (brush.behavior_flags | kDeformableFlag) : (brush.behavior_flags & ~kDeformableFlag);
    });
    const BrushDef::BrushDefinition& b = dm_brush();
    if (b.dab_type >= 8)
        Brush::ChosenBrush::get().set_up_media_brushes();
    rec_short_parameter_change(179, on ? 1 : 0);
    IBrushControls& controls = dm_controls();
    controls.update_bool(kCategoryDeformableBrush, (b.behavior_flags & kDeformableFlag) != 0, false);
    dm_refresh_tip_popups();
    bool bristles = false;
    // The same dab types make get_profile_value return the fixed index 7, so the two lists must
    // stay in step. Type 20, for instance, disables the tip popup unless the brush is deformable.
    for (int t : {2, 8, 9, 10, 11, 20, 21, 22, 23, 26, 27, 28, 29, 32, 33}) bristles |= b.dab_type == t;
    controls.enable_category(kCategoryBrushTip, b.is_deformable_brush() || !bristles);
    controls.enable_category(kCategoryOilBrushTip, b.is_deformable_brush() || b.is_digital_oil_brush());
    controls.update_variant_preview();
}

void update_deformable_media_globals() {
    BrushParameterValues& g = brush_parameter_values();
    // Adding a half before truncating rounds to the nearest 16.16 step: a field of 0.5 gives
    // 32768. The range stops before kBoost, so the boost global keeps its value.
    for (int k = kFanness; k <= kHeightMin; ++k)
        g.*kDmSliders[k].global = int32_t(double(dm_brush().*kDmSliders[k].field) * 65536.0 + 0.5);
}

void set_fanness(int32_t value) { dm_set(kFanness, value); }
void fanness_respond_proc() { dm_respond(kFanness); }
void fanness_changeproc() { dm_change(kFanness); }
void set_roundness(int32_t value) { dm_set(kRoundness, value); }
void roundness_respond_proc() { dm_respond(kRoundness); }
void roundness_changeproc() { dm_change(kRoundness); }
void set_profile(int32_t value) { dm_set(kProfile, value); }
void profile_respond_proc() { dm_respond(kProfile); }
void profile_changeproc() { dm_change(kProfile); }
void set_length(int32_t value) { dm_set(kLength, value); }
void length_respond_proc() { dm_respond(kLength); }
void length_changeproc() { dm_change(kLength); }
void set_rigidity(int32_t value) { dm_set(kRigidity, value); }
void rigidity_respond_proc() { dm_respond(kRigidity); }
void rigidity_changeproc() { dm_change(kRigidity); }
void set_friction(int32_t value) { dm_set(kFriction, value); }
void friction_respond_proc() { dm_respond(kFriction); }
void friction_changeproc() { dm_change(kFriction); }
void set_height_min(int32_t value) { dm_set(kHeightMin, value); }
void height_min_respond_proc() { dm_respond(kHeightMin); }
void height_min_changeproc() { dm_change(kHeightMin); }
void set_boost(int32_t value) { dm_set(kBoost, value); }
void boost_respond_proc() { dm_respond(kBoost); }
void boost_changeproc() { dm_change(kBoost); }

int16_t get_profile_value() {
    const BrushDef::BrushDefinition& b = dm_brush();
    // Profiles are stored from 1 and shown from 0, so oil profile 3 gives index 2. From 8 on the
    // value belongs to the oil popup, and this one shows 7.
    const auto oil_case = [&b] { return int16_t(b.oil_profile < 8 ? b.oil_profile - 1 : 7); };
    // This test has to come before the list of dab types: types 8 and 9 are in that list too, and
    // a deformable brush of either type would otherwise show 7 whatever its oil profile.
    if (dm_uses_deformable_media(b)) return oil_case();
    for (int t : {2, 8, 9, 10, 11, 20, 21, 22, 23, 26, 27, 28, 29, 32, 33})
        if (b.dab_type == t) return 7;
    if (b.dab_type == 34) return oil_case();
    return int16_t(b.profile - 1);
}

// Oil tips are stored from 8, so oil profile 10 gives index 2. Index 7 also stands for a brush
// that takes no oil tip and for an oil profile of 7 or less.
int16_t get_oil_profile_value() {
    const BrushDef::BrushDefinition& b = dm_brush();
    const bool oil = dm_uses_deformable_media(b) || (b.dab_type >= 32 && b.dab_type <= 34);
    return oil && b.oil_profile > 7 ? int16_t(b.oil_profile - 8) : int16_t(7);
}

// What choosing either tip does after storing it: the dab rebuilt, and the
// media brushes set up again for a deformable brush.
static void dm_after_tip_choice() {
    standard_build_test(true, false);
    if (dm_uses_deformable_media(dm_brush()))
        Brush::ChosenBrush::get().set_up_media_brushes();
    dm_controls().update_variant_preview();
}

void external_set_profile(int16_t index) {
    // The comparison is with the index shown, not with the stored profile. On a bristle type that
    // shows the fixed 7, choosing 7 therefore changes and records nothing.
    if (index == get_profile_value()) return;
    // One choice sets both fields: index 2 stores 3 in each and records 3. As 3 is below 8, the
    // oil popup falls back to 7 when it is refreshed.
    change_definition([index](BrushDef::BrushDefinition& b) { b.profile = b.oil_profile = index + 1; });
    rec_short_parameter_change(32, int16_t(index + 1));
    dm_controls().invalidate_brush_preview();
    dm_controls().invalidate_brush_ghost();
    dm_refresh_tip_popups();
    dm_after_tip_choice();
}

void external_set_oil_profile(int16_t index) {
    if (index == get_oil_profile_value()) return;
    // Index 2 stores and records 10, and the ordinary profile is left alone. Where the tip popup
    // follows the oil profile it now shows 7, so both popups are refreshed.
    change_definition([index](BrushDef::BrushDefinition& b) { b.oil_profile = index + 8; });
    rec_short_parameter_change(178, int16_t(index + 8));
    dm_controls().invalidate_brush_preview();
    dm_controls().invalidate_brush_ghost();
    dm_controls().update_short(kCategoryOilBrushTip, get_oil_profile_value(), false);
    dm_controls().update_short(kCategoryBrushTip, get_profile_value(), false);
    dm_after_tip_choice();
}
