// The stroke attributes palette: the current variant's stroke attributes
// switch, its stroke opacity, dab opacity and hardness as named data sources,
// with the states that say which of them can be used.
#pragma once

namespace Zantiq::Orvella {

class BrushDynamicSettingsPalette {
public:
    static BrushDynamicSettingsPalette& instance();
    BrushDynamicSettingsPalette(const BrushDynamicSettingsPalette&) = delete;
    BrushDynamicSettingsPalette& operator=(const BrushDynamicSettingsPalette&) = delete;

    // Shows the current variant.
    void Update();
    // Whether the stroke attributes switch can be used.
    void EnableUseStrokeAttributes(bool enabled);
    // The switch, as the panel or a script line sets it.
    static void SetUseStrokeAttributes(bool on);

private:
    BrushDynamicSettingsPalette() = default;
};

} // namespace Zantiq::Orvella
