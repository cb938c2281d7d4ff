#include "brushpanels/stroke_attributes.h"

namespace Zantiq::Orvella {

BrushDynamicSettingsPalette& BrushDynamicSettingsPalette::instance() {
    static BrushDynamicSettingsPalette palette;
    return palette;
}

void BrushDynamicSettingsPalette::Update() {}
void BrushDynamicSettingsPalette::EnableUseStrokeAttributes(bool) {}
void BrushDynamicSettingsPalette::SetUseStrokeAttributes(bool) {}

} // namespace Zantiq::Orvella
