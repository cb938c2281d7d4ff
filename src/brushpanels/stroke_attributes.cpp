// The stroke attributes palette's sources and how a change reaches the
// variant, the recording and the previews.
#include "brushpanels/stroke_attributes.h"

#include "brush/engine/engine_context.h"
#include "brushdef/brush_definition.h"
#include "brushparams/brush_parameters.h"
#include "platform/core/main_thread.h"
#include "script/session.h"

#include "brush/engine/chosen_brush.h"
#include <cmath>

namespace Zantiq::Orvella::BrushPanels {

namespace {

constexpr int8_t sa_kAngleExpression = 3;
constexpr short sa_kUseParameter = 207, sa_kStrokeOpacityParameter = 209, sa_kDabOpacityParameter = 210,
                sa_kHardnessParameter = 211;

const BrushDef::BrushDefinition& sa_CurrentVariant() { return Brush::ChosenBrush::get().definition(); }
IBrushControls& sa_Controls() { return Registered<IBrushControls>::get(); }

// A source takes the variant's value, and tells its listeners, only when they
// differ (a NaN on either side counts as a difference).
void sa_ShowFloat(DataBinding::DataSource<float>& source, float value) {
    const float shown = source.getValue();
    if (shown == value && !std::isnan(shown)) return;
    // The value is stored before the listeners are told, because the change handlers take no value
    // and read it back from the source.
    source.getValueDirect() = value;
    source.notify(nullptr);
}

// The 16.16 form that the amounts are recorded in.
int32_t sa_Fixed(float value) { return float_to_fixed(value); }

// A dab-shaping amount: stored, recorded, the dab rebuilt and both previews redrawn.
void sa_DabAmountChanged(float BrushDef::BrushDefinition::*field, float value, short parameter) {
    // The field is written first, so the dab rebuild and the previews run with the new amount in
    // the definition. The recording gets the 16.16 form: 0.5 is recorded as 32768.
    change_definition_field(field, value);
    rec_long_parameter_change(parameter, sa_Fixed(value));
    standard_build_test(true, false);
    sa_Controls().invalidate_brush_preview();
    sa_Controls().update_variant_preview();
}

} // namespace

BrushDynamicSettingsPalette& BrushDynamicSettingsPalette::instance() {
    // Built on the first call, which also binds the listeners; every later call returns the same
    // object.
    static BrushDynamicSettingsPalette gInstance;
    return gInstance;
}

BrushDynamicSettingsPalette::BrushDynamicSettingsPalette() {
    using P = BrushDynamicSettingsPalette;
    // Only the four editable sources get a handler. The three enabled states are outputs, so
    // setting them does not write to the variant through this class. The bindings hold this
    // object's address, which the deleted copy operations help keep valid.
    mUseListener.bind(&mUse, this, &P::OnUseStrokeAttributesChanged, false);
    mStrokeOpacityListener.bind(&mStrokeOpacity, this, &P::OnStrokeOpacityChanged, false);
    mDabOpacityListener.bind(&mDabOpacity, this, &P::OnDabOpacityChanged, false);
    mHardnessListener.bind(&mHardness, this, &P::OnHardnessChanged, false);
}

void BrushDynamicSettingsPalette::Update() {
    ORVELLA_ASSERT_MAIN_THREAD();
    const BrushDef::BrushDefinition& b = sa_CurrentVariant();
    // Any nonzero field counts as on. If the field holds 2 while the switch shows off, the switch
    // turns on and its handler writes 1 back to the variant.
    const bool use = b.use_stroke_attributes != 0;
    if (mUse.getValue() != use) mUse.setValue(use, nullptr);
    sa_ShowFloat(mStrokeOpacity, b.stroke_opacity);
    sa_ShowFloat(mDabOpacity, b.dab_opacity);
    sa_ShowFloat(mHardness, b.hardness);
    // Refreshed even when the switch did not change, since two variants can share the switch state
    // and differ in their opacity expression.
    UpdateOpacityExpressionDirectionState();
}

void BrushDynamicSettingsPalette::UpdateOpacityExpressionDirectionState() {
    // Reads the switch from its source but the expression from the variant, so the source must be
    // up to date before this is called.
    mDirectionEnabled.setValue(mUse.getValue() && sa_CurrentVariant().opacity_animator == sa_kAngleExpression, nullptr);
}

void BrushDynamicSettingsPalette::EnableUseStrokeAttributes(bool enabled) { mUseEnabled.setValue(enabled, nullptr); }

void BrushDynamicSettingsPalette::OnUseStrokeAttributesChanged(const DataBinding::IDataSource*) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const bool on = mUse.getValue();
    change_definition_field(&BrushDef::BrushDefinition::use_stroke_attributes, on ? 1 : 0);
    rec_short_parameter_change(sa_kUseParameter, on ? 1 : 0);
    // The enabled state is set only here. It starts off, as the switch does, and therefore follows
    // the switch through each change.
    mEnabled.setValue(on, nullptr);
    UpdateOpacityExpressionDirectionState();
    sa_Controls().update_variant_preview();
}

// Unlike dab opacity and hardness, this amount needs no dab rebuild, so only the variant preview
// is refreshed.
void BrushDynamicSettingsPalette::OnStrokeOpacityChanged(const DataBinding::IDataSource*) {
    ORVELLA_ASSERT_MAIN_THREAD();
    const float value = mStrokeOpacity.getValue();
    change_definition_field(&BrushDef::BrushDefinition::stroke_opacity, value);
    rec_long_parameter_change(sa_kStrokeOpacityParameter, sa_Fixed(value));
    sa_Controls().update_variant_preview();
}

void BrushDynamicSettingsPalette::OnDabOpacityChanged(const DataBinding::IDataSource*) {
    ORVELLA_ASSERT_MAIN_THREAD();
    sa_DabAmountChanged(&BrushDef::BrushDefinition::dab_opacity, mDabOpacity.getValue(), sa_kDabOpacityParameter);
}

void BrushDynamicSettingsPalette::OnHardnessChanged(const DataBinding::IDataSource*) {
    ORVELLA_ASSERT_MAIN_THREAD();
    sa_DabAmountChanged(&BrushDef::BrushDefinition::hardness, mHardness.getValue(), sa_kHardnessParameter);
}

// These setters go through the sources instead of writing the variant directly, so a panel edit
// and a script line share one path: the handler stores the value, records it and refreshes the
// preview.
void BrushDynamicSettingsPalette::SetUseStrokeAttributes(bool on) { instance().mUse.setValue(on, nullptr); }
void BrushDynamicSettingsPalette::SetStrokeOpacity(float value) { instance().mStrokeOpacity.setValue(value, nullptr); }
void BrushDynamicSettingsPalette::SetDabOpacity(float value) { instance().mDabOpacity.setValue(value, nullptr); }
void BrushDynamicSettingsPalette::SetHardness(float value) { instance().mHardness.setValue(value, nullptr); }

} // namespace Zantiq::Orvella::BrushPanels
