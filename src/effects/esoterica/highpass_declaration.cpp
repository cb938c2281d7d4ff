// Highpass declared: the effect "Highpass", its line "highpass" (token 22)
// with the aperture and the radius, Effects > Esoterica > Highpass opening its
// dialog modally, and the dialog's amount slider.
#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/esoterica/highpass_dialog.h"
#include "effects/focus/aperture_parameters.h"
#include "effects/focus/image_processing_effects.h"

namespace Zantiq::Orvella::Effects {

namespace {

using HighpassValues = Imaging::BaseImageProcessingArguments;

const EffectDeclaration<HighpassArguments> kHighpass{{
    .name = kHighpassName,
    .handler = "proc_highpass",
    .line = {kHighpassToken, "highpass", {}},
    .parameters = {aperture_parameters::Aperture<HighpassValues>(),
                   aperture_parameters::ApertureRadius<HighpassValues>(kHighpassAmountName, kHighpassDefaultAmount)},
    .menu = DialogMenuEntry<HighpassDialog>("MenuEffects|Esoterica", "MenuEsoterica|Highpass", "Highpass",
                                            "HighpassDialog", kHighpassLayout, EffectDialogForm::modal, false)
                .placed("MenuEsoterica|Growth", {154, &CMDEffectType3Update, Commands::Rule::EffectsType3, "Highpass"}),
    .make = &MakeEffect<HighpassEffect>,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<HighpassArguments>;
template <> const EffectDeclaration<HighpassArguments>& declaration<HighpassArguments>() { return kHighpass; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kHighpassRow{&declared<HighpassArguments>};

} // namespace Zantiq::Orvella::Effects
