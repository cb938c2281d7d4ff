/*
 * Keeps the brush's colour variability in step between the 16.16 globals, the float fields of the
 * brush definition, the panel and the brush controls. One table row per amount lets the same code
 * serve all three sliders. A setter takes a new value, stores and shows it without recording it;
 * the matching respond function then reads the global the setter left, stores it again and records
 * it. Both finish by choosing the dabs' colour procedures again, after the definition holds the
 * new value.
 */
#include "brushparams/color_variability.h"

#include <cstdlib>

#include "brush/engine/chosen_brush.h"
#include "brushdef/brush_definition.h"
#include "brush/engine/brush_registry.h"
#include "brush/engine/dab_output.h"
#include "brush/engine/engine_context.h"
#include "brush/engine/engine_state.h"
#include "brushparams/brush_parameters.h"
#include "resources/string_lists.h"
#include "script/session.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace BrushDef = Zantiq::Orvella::BrushDef;

void rechoose_dab_variability() {
    Brush::ChosenBrush::get().rechoose_store_levels();
}

namespace {

constexpr int16_t kParamColorVariabilityType = 108;

// One amount: its value in the globals, its field, category, parameter and
// the string-list entries of its label and tool-tip head for HSV and RGB.
struct cvar_amount {
    int32_t BrushParameterValues::*global;
    float BrushDef::BrushDefinition::*field;
    int16_t category;
    int16_t parameter;
    short hsv_label, rgb_label;
    short hsv_tip_list, hsv_tip;
    short rgb_tip;
};

// The row order is a contract: the index is the panel's slider number and also the amount number
// of a replayed change. The recorded parameters run 35, 36, 34, so they cannot be worked out from
// the index.
const cvar_amount kCvarAmounts[3] = {
    {&BrushParameterValues::global_h_jitter, &BrushDef::BrushDefinition::h_jitter, kCategoryColorVariabilityHue, 35, 126, 129,
     13, 5, 313},
    {&BrushParameterValues::global_s_jitter, &BrushDef::BrushDefinition::s_jitter, kCategoryColorVariabilitySaturation, 36, 127,
     130, 2, 79, 314},
    {&BrushParameterValues::global_v_jitter, &BrushDef::BrushDefinition::v_jitter, kCategoryColorVariabilityValue, 34, 128, 131,
     2, 80, 315},
};

const BrushDef::BrushDefinition& cvar_brush() { return Brush::ChosenBrush::get().definition(); }
IBrushControls& cvar_controls() { return Registered<IBrushControls>::get(); }

void cvar_set_up_media_brushes() {
    if (cvar_brush().dab_type >= 8)
        Brush::ChosenBrush::get().set_up_media_brushes();
}

void cvar_set(int k, int32_t v) {
    const cvar_amount& a = kCvarAmounts[k];
    BrushParameterValues& g = brush_parameter_values();
    // The field is turned back into 16.16 by adding a half and truncating: 0.25 gives 16384. The
    // test below needs both the field and the global to match, so if the global still holds 16384
    // but the current brush's field is 0.5 (32768), the value is applied.
    const int32_t current = int32_t(double(cvar_brush().*a.field) * 65536.0 + 0.5);
    // The panel slider reports the value back: an amount already in place
    // changes nothing.
    if (std::abs(current - v) < 16 && v == g.*a.global) return;
    // Global and field must both be in place before the panel slider is set, or a value reported
    // back from the slider would pass the test above and run the whole change again.
    g.*a.global = v;
    change_definition_field(a.field, float(v) / 65536.0f);
    cvar_set_up_media_brushes();
    ColorVariabilityPanel::get().setSliderValue(k, v);
    cvar_controls().update_fixed(a.category, g.*a.global, false);
    rechoose_dab_variability();
}

// Takes no value, because the setter has already left it in the global. There is no test for an
// unchanged amount, so each call records.
void cvar_respond(int k) {
    const cvar_amount& a = kCvarAmounts[k];
    const int32_t v = brush_parameter_values().*a.global;
    change_definition_field(a.field, float(v) / 65536.0f);
    cvar_set_up_media_brushes();
    cvar_controls().update_fixed(a.category, v, true);
    cvar_controls().color_squares_update(true, true);
    rec_long_parameter_change(a.parameter, v);
    rechoose_dab_variability();
}

} // namespace

void set_color_variability_type(int16_t type) {
    BrushParameterValues& g = brush_parameter_values();
    // Until the flag is set, even a type equal to the brush's own goes through, so it is shown and
    // recorded once. After that an equal type returns before anything is recorded.
    if (g.color_variability_type_set && cvar_brush().color_variability_type == type) return;
    g.color_variability_type_set = true;
    change_definition_field(&BrushDef::BrushDefinition::color_variability_type, type);
    ColorVariabilityPanel::get().setType(type);
    rec_short_parameter_change(kParamColorVariabilityType, type);
    rechoose_dab_variability();
    cvar_controls().color_squares_update(true, true);
    cvar_set_up_media_brushes();
}

void update_color_variability_labels() {
    const BrushDef::BrushDefinition& b = cvar_brush();
    IBrushControls& controls = cvar_controls();
    controls.update_short(kCategoryColorVariabilityType, b.color_variability_type, false);
    const bool hsv = b.color_variability_type == 0;
    // Type 1 with stroke type 3 gives false: the three sliders are disabled and the return below
    // leaves their texts alone.
    const bool enabled = (hsv || b.color_variability_type == 1) && b.stroke_type != 3;
    for (const cvar_amount& a : kCvarAmounts) controls.enable_category(a.category, enabled);
    if (!enabled) return;
    IColorVariabilityPanel& panel = ColorVariabilityPanel::get();
    for (int k = 0; k < 3; ++k) {
        std::wstring label;
        GetIndexString(label, 400, hsv ? kCvarAmounts[k].hsv_label : kCvarAmounts[k].rgb_label);
        controls.set_slider_title(kCvarAmounts[k].category, label);
        panel.setSliderLabel(k, label);
    }
    // Each tool tip is its head, a blank and the common tail, of any length.
    std::wstring tail;
    // The tail is fetched once and shared by the three tips. RGB heads come from this same list
    // 24, while HSV heads lie in different lists, which is why a row names a list for HSV only.
    GetIndexString(tail, 24, 21);
    for (int k = 0; k < 3; ++k) {
        const cvar_amount& a = kCvarAmounts[k];
        std::wstring tip;
        if (hsv)
            GetIndexString(tip, a.hsv_tip_list, a.hsv_tip);
        else
            GetIndexString(tip, 24, a.rgb_tip);
        tip += L" " + tail;
        controls.set_slider_tool_tip(a.category, tip);
        panel.setSliderToolTip(k, tip);
    }
}

void set_cvar_h(int32_t value) { cvar_set(0, value); }
void set_cvar_s(int32_t value) { cvar_set(1, value); }
void set_cvar_v(int32_t value) { cvar_set(2, value); }
void cvar_h_respond() { cvar_respond(0); }
void cvar_s_respond() { cvar_respond(1); }
void cvar_v_respond() { cvar_respond(2); }

// Does the work of setter and respond function in one call. The amount indexes the table directly,
// so it must be 0, 1 or 2.
void replay_color_variability_amount(int amount, int32_t value) {
    const cvar_amount& a = kCvarAmounts[amount];
    brush_parameter_values().*a.global = value;
    change_definition_field(a.field, float(value) / 65536.0f);
    cvar_set_up_media_brushes();
    cvar_controls().update_fixed(a.category, value, false);
    rechoose_dab_variability();
    cvar_controls().color_squares_update(false, false);
    cvar_controls().color_squares_update(true, false);
    rec_long_parameter_change(a.parameter, value);
}
