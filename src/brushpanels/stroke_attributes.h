// The stroke attributes palette: the current variant's stroke attributes
// switch, its stroke opacity, dab opacity and hardness as named data sources,
// with the states that say which of them can be used.
#pragma once

#include "databinding/data_source.h"
#include "databinding/reflect_binding.h"

namespace Zantiq::Orvella::BrushPanels {

class BrushDynamicSettingsPalette {
public:
    static BrushDynamicSettingsPalette& instance();
    BrushDynamicSettingsPalette(const BrushDynamicSettingsPalette&) = delete;
    BrushDynamicSettingsPalette& operator=(const BrushDynamicSettingsPalette&) = delete;

    void Initialize() {}
    void Finalize() {}
    // Shows the current variant: each source that differs takes the
    // variant's value and tells its listeners (its change handler included).
    void Update();
    // The opacity direction state: the switch is on and the opacity
    // expression is Angle (3).
    void UpdateOpacityExpressionDirectionState();
    // Whether the stroke attributes switch can be used.
    void EnableUseStrokeAttributes(bool enabled);

    // Each writes its value into the variant and records it.
    void OnUseStrokeAttributesChanged(const DataBinding::IDataSource* source);
    void OnStrokeOpacityChanged(const DataBinding::IDataSource* source);
    void OnDabOpacityChanged(const DataBinding::IDataSource* source);
    void OnHardnessChanged(const DataBinding::IDataSource* source);

    // The values as the panel or a script line sets them; a changed value
    // runs its handler.
    static void SetUseStrokeAttributes(bool on);
    static void SetStrokeOpacity(float value);
    static void SetDabOpacity(float value);
    static void SetHardness(float value);

    DataBinding::DataSource<bool>& useStrokeAttributes() { return mUse; }
    DataBinding::DataSource<bool>& useStrokeAttributesEnabled() { return mUseEnabled; }
    DataBinding::DataSource<bool>& strokeAttributesEnabled() { return mEnabled; }
    DataBinding::DataSource<bool>& opacityDirectionEnabled() { return mDirectionEnabled; }
    DataBinding::DataSource<float>& strokeOpacity() { return mStrokeOpacity; }
    DataBinding::DataSource<float>& dabOpacity() { return mDabOpacity; }
    DataBinding::DataSource<float>& hardness() { return mHardness; }

private:
    BrushDynamicSettingsPalette();

    DataBinding::DataSource<bool> mUse{"BrushDS-UseStrokeAttributes", false, false};
    DataBinding::ReflectBinding<BrushDynamicSettingsPalette> mUseListener;
    DataBinding::DataSource<bool> mUseEnabled{"BrushDS-UseStrokeAttributesEnabled", false, false};
    DataBinding::DataSource<bool> mEnabled{"BrushDS-StrokeAttributesEnabled", false, false};
    DataBinding::DataSource<bool> mDirectionEnabled{"BrushDS-StrokeAttributesOpacityDirectionEnabled", false, false};
    DataBinding::DataSource<float> mStrokeOpacity{"BrushDS-StrokeOpacity", 0.0f, false};
    DataBinding::ReflectBinding<BrushDynamicSettingsPalette> mStrokeOpacityListener;
    DataBinding::DataSource<float> mDabOpacity{"BrushDS-DabOpacity", 0.0f, false};
    DataBinding::ReflectBinding<BrushDynamicSettingsPalette> mDabOpacityListener;
    DataBinding::DataSource<float> mHardness{"BrushDS-Hardness", 0.0f, false};
    DataBinding::ReflectBinding<BrushDynamicSettingsPalette> mHardnessListener;
};

} // namespace Zantiq::Orvella::BrushPanels
