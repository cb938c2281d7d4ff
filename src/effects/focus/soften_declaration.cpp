// Soften declared: the effect "Soften", its line "soften" (token 21) with the
// aperture and the radius, Effects > Focus > Soften opening its dialog
// modally, and the dialog's radius slider.
#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/focus/aperture_parameters.h"
#include "effects/focus/image_processing_effects.h"
#include "effects/tonal/soften_dialog.h"

namespace Zantiq::Orvella::Effects {

namespace {

using SoftenValues = Imaging::BaseImageProcessingArguments;

const EffectDeclaration<SoftenArguments> kSoften{{
    .name = kSoftenName,
    .handler = "proc_soften",
    .line = {kSoftenToken, "soften", {}},
    .parameters = {aperture_parameters::Aperture<SoftenValues>(),
                   aperture_parameters::ApertureRadius<SoftenValues>(kSoftenAmountName, kSoftenDefaultAmount)},
    .menu = DialogMenuEntry<SoftenDialog>("MenuEffects|Focus", "MenuFocus|Soften", "Soften", "SoftenDialog",
                                          kSoftenLayout, EffectDialogForm::modal, false)
                .placed("MenuFocus|Sharpen", {501, &CMDEffectType3Update, Commands::Rule::EffectsType3, "Soften"}),
    .make = &MakeEffect<SoftenEffect>,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<SoftenArguments>;
template <> const EffectDeclaration<SoftenArguments>& declaration<SoftenArguments>() { return kSoften; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kSoftenRow{&declared<SoftenArguments>};

} // namespace Zantiq::Orvella::Effects
