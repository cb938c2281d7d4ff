// Apply Lighting declared: the effect "ApplyLighting", its line
// "apply_lighting" (token 62, its own handler: the exposure and ambient
// light, then a line a light), and Effects > Surface Control > Apply Lighting
// opening its dialog beside the document (its controls are its own).
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/surface/apply_lighting_dialog.h"
#include "effects/surface/apply_lighting_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

const EffectDeclaration<ApplyLightingArguments> kApplyLighting{{
    .name = kApplyLightingName,
    .handler = "proc_lighting",
    .line = {kApplyLightingToken, "apply_lighting", {}},
    .menu = DialogMenuEntry<ApplyLightingDialog>("MenuEffects|Surface_Control", "MenuSurfaceControl|Apply_Lighting",
                                                 "Apply Lighting", "ApplyLightingDialog", kApplyLightingLayout,
                                                 EffectDialogForm::semiModal, false)
                .placed(nullptr, {17, &CMDEffectNonFPUUpdate, Commands::Rule::NonFpuEffects, "Apply Lighting"}),
    .alsoTakes = &apply_lighting_taken,
    .recordChecksAlsoTakes = true,
    .make = &MakeEffect<ApplyLightingEffect>,
    .handledBy = &proc_lighting,
    .writtenBy = &rec_lighting,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<ApplyLightingArguments>;
template <> const EffectDeclaration<ApplyLightingArguments>& declaration<ApplyLightingArguments>() {
    return kApplyLighting;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kApplyLightingRow{&declared<ApplyLightingArguments>};

} // namespace Zantiq::Orvella::Effects
