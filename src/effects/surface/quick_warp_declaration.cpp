// Quick Warp declared: the effect "QuickWarp", its line "quick_warp" (token
// 221) with the shape, the power and the angle factor (16.16 in a stored
// token), and Effects > Surface Control > Quick Warp opening its dialog
// modally (its controls are its own).
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/surface/quick_warp_dialog.h"
#include "effects/surface/quick_warp_effect.h"
#include "effects/esoterica/warp_scripts.h"

namespace Zantiq::Orvella::Effects {

namespace {

using QW = QuickWarpArguments;
using QuickWarpParameter = DeclaredParameter<QW>;

// A line gives a shape of 0 to 4 and the two amounts within what the effect
// takes; a stored token beyond those is refused, and so is a record.
const EffectDeclaration<QuickWarpArguments> kQuickWarp{{
    .name = kQuickWarpName,
    .handler = "proc_quick_warp",
    .line = {kQuickWarpToken, "quick_warp", {}, false, nullptr, Script::LengthCheck::kExact},
    .parameters = {QuickWarpParameter(WarpShortField("type", &QW::type, 0, kQuickWarpShapes - 1,
                                                     Script::RadioButtons(kWarpButtonsLabel, kQuickWarpShapes)))
                       .taken(),
                   QuickWarpParameter(WarpFixedField("power", &QW::power, kQuickWarpLeast, kQuickWarpMost,
                                                     Script::SliderFixed(kWarpFirstSliderLabel, kWarpOne16, 0, 0, 0)))
                       .taken(),
                   QuickWarpParameter(WarpFixedField("angle_factor", &QW::angle_factor, kQuickWarpLeast,
                                                     kQuickWarpMost,
                                                     Script::SliderFixed(kWarpSecondSliderLabel, kWarpOne16, 0, 0, 0)))
                       .taken()},
    .menu = DialogMenuEntry<QuickWarpDialog>("MenuEffects|Surface_Control", "MenuSurfaceControl|Quick_Warp",
                                             "Quick Warp", "QuickWarpDialog", kQuickWarpLayout,
                                             EffectDialogForm::modal, false)
                .placed("MenuSurfaceControl|Image_Warp",
                        {258, &CMDEffectNonFPUUpdate, Commands::Rule::NonFpuEffects, "Quick Warp"}),
    .make = &MakeEffect<QuickWarpEffect>,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<QuickWarpArguments>;
template <> const EffectDeclaration<QuickWarpArguments>& declaration<QuickWarpArguments>() { return kQuickWarp; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kQuickWarpRow{&declared<QuickWarpArguments>};

} // namespace Zantiq::Orvella::Effects
