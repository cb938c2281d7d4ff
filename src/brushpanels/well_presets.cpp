/*
 * Turns a blending preset's XML text into a set of well values and applies such a set to the
 * current brush. read_well_preset() fills the value struct without touching the brush; apply()
 * later sends the values through the well controls' own setters and steps. The slider values
 * become 16.16 fixed point on the way, while a helper here writes the two expressions straight
 * into the brush definition. apply() belongs on the main thread and holds the stroke preview back
 * from its first change to its last.
 */
#include "brushpanels/well_presets.h"

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushlib/brush_pictures.h"
#include "brushpanels/alpha_wells_ui.h"
#include "brushpanels/settings_presets.h"
#include "brushpanels/well_controls.h"
#include "brushparams/brush_parameters.h"
#include "brushparams/brush_setting_panels.h"
#include "brush/engine/chosen_brush.h"
#include "brushparams/feature_sliders.h"
#include "platform/core/main_thread.h"
#include "script/playback.h"

namespace Zantiq::Orvella::BrushPanels::BrushSettingsPreset {

namespace {

const BrushDef::BrushDefinition& wp_brush() { return Brush::ChosenBrush::get().definition(); }

// An expression choice (the popup's item index, the code minus one) and its
// invert switch set as their controls do: the field takes the code's low
// eight bits, whatever changed is recorded and the controls show it.
void wp_SetExpression(int8_t BrushDef::BrushDefinition::*animator, short choice, int16_t category, int32_t invertBit,
                      bool invert, int16_t invertCategory) {
    // b stays bound to the live definition while before is a copy, so after the change the
    // encoding below can compare the two.
    const BrushDef::BrushDefinition& b = wp_brush();
    const BrushDef::BrushDefinition before = b;
    change_definition([animator, choice, invert, invertBit](BrushDef::BrushDefinition& brush) {
        // Item 2 becomes code 3 and item -1 becomes 0; item 255 makes 256, whose low eight bits
        // are 0 too.
        brush.*animator = int8_t((choice + 1) & 0xFF);
        // Touches the one invert bit, so the other behaviour flags keep their state.
        brush.behavior_flags = invert ? (brush.behavior_flags | invertBit) : (brush.behavior_flags & ~invertBit);
    });
    b.encode_modified_fields(before, nullptr);
    IBrushControls& controls = Registered<IBrushControls>::get();
    // Reads the field back, so the control gets the narrowed code the brush holds and not the item
    // index passed in.
    controls.update_short(category, b.*animator, false);
    controls.update_bool(invertCategory, invert, false);
}

constexpr int32_t wp_kBleedInvertBit = 0x2000, wp_kResatInvertBit = 0x1000;
// The update categories of the bleed and resaturation expressions and their invert switches.
constexpr int16_t wp_kBleedExpression = 159, wp_kBleedInvert = 160, wp_kResatExpression = 175, wp_kResatInvert = 176;
constexpr int16_t wp_kMinBleedFraction = 238, wp_kMinResatFraction = 239;

} // namespace

bool read_well_preset(const std::string& text, WellSettingsPreset* out, std::string* error) {
    PresetDocument document;
    if (!read_preset_document(text, document, error)) return false;
    const Platform::XML::NodeAttributes& a = document.parameters;
    WellSettingsValues v;
    v.use_alpha_wells = attributeToBool(a["use_alpha_wells"]);
    v.bleed = attributeToFloat(a["bleed"]);
    v.min_bleed_fraction = attributeToFloat(a["min_bleed_fraction"]);
    v.well_bleed_expression = attributeToShort(a["well_bleed_expression"]);
    v.bleed_invert = attributeToBool(a["bleed_invert"]);
    v.direction_bleed = attributeToFloat(a["direction_bleed"]);
    v.resat = attributeToFloat(a["resat"]);
    v.min_resat_fraction = attributeToFloat(a["min_resat_fraction"]);
    v.well_resat_expression = attributeToShort(a["well_resat_expression"]);
    v.resat_invert = attributeToBool(a["resat_invert"]);
    v.direction_resat = attributeToFloat(a["direction_resat"]);
    v.two_dimensional_well = attributeToBool(a["two_dimensional_well"]);
    v.brush_dryout = attributeToFloat(a["brush_dryout"]);
    v.use_alpha_dryout = attributeToBool(a["use_alpha_dryout"]);
    // A failed read has returned before this point, so out then keeps its old content. A null out
    // makes the call a mere check of the text.
    if (out) *out = WellSettingsPreset(document.name, v);
    return true;
}

void WellSettingsPreset::apply() const {
    ORVELLA_ASSERT_MAIN_THREAD();
    const WellSettingsValues& v = mValues;
    AlphaWellsUI& wells = AlphaWellsUI::instance();
    Script::PlaybackHost().SuppressStrokePreview(true);
    wells.Set_use_alpha_wells(v.use_alpha_wells);
    // The value goes in first because the respond step takes no argument; 0.5 becomes 32768 in
    // 16.16.
    set_bleed(float_to_fixed(v.bleed));
    bleed_respond_proc();
    jitter_ui().SetByParameter(wp_kMinBleedFraction, v.min_bleed_fraction);
    wp_SetExpression(&BrushDef::BrushDefinition::bleed_animator, v.well_bleed_expression, wp_kBleedExpression, wp_kBleedInvertBit,
                     v.bleed_invert, wp_kBleedInvert);
    set_direction_bleed(float_to_fixed(v.direction_bleed));
    direction_bleed_respond_proc();
    set_resat(float_to_fixed(v.resat));
    resat_respond_proc();
    jitter_ui().SetByParameter(wp_kMinResatFraction, v.min_resat_fraction);
    wp_SetExpression(&BrushDef::BrushDefinition::resat_animator, v.well_resat_expression, wp_kResatExpression, wp_kResatInvertBit,
                     v.resat_invert, wp_kResatInvert);
    set_direction_resaturation(float_to_fixed(v.direction_resat));
    direction_resaturation_respond_proc();
    two_dimensional_well_changeproc(0, v.two_dimensional_well);
    // The value is a logarithm already and is converted like the others: 10.0 becomes 0xa0000 (10
    // * 65536), the same as the slider's starting value.
    set_resat_taper(float_to_fixed(v.brush_dryout));
    resat_taper_respond_proc();
    wells.Set_use_alpha_dryout(v.use_alpha_dryout);
    // Lifted before the variant preview is redrawn; a return added above this line would leave the
    // stroke preview held back.
    Script::PlaybackHost().SuppressStrokePreview(false);
    BrushLib::UpdateCurrentBrushVariantPreview(true);
}

} // namespace Zantiq::Orvella::BrushPanels::BrushSettingsPreset
