// Woodcut declared: the effect "Woodcut", its line "woodcut" (token 303, its
// own handler: the head, then the match and fill colours, each on a line of
// its own, closed by "end_woodcut"), and Effects > Surface Control > Woodcut
// opening its dialog beside the document (its controls are its own). The
// effect records the line itself, with its colour tables as they stand.
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/surface/woodcut_dialog.h"
#include "effects/surface/woodcut_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

const EffectDeclaration<WoodcutArguments> kWoodcut{{
    .name = kWoodcutName,
    .handler = "proc_woodcut",
    .line = {kWoodcutToken, "woodcut", {}},
    .menu = DialogMenuEntry<WoodcutDialog>("MenuEffects|Surface_Control", "MenuSurfaceControl|Woodcut", "Woodcut",
                                           "WoodcutDialog", kWoodcutLayout, EffectDialogForm::semiModal, true)
                .placed("MenuSurfaceControl|Sketch",
                        {608, &CMDEffectNonFPUUpdate, Commands::Rule::NonFpuEffects, "Woodcut"}),
    .alsoTakes = &woodcut_arguments_valid,
    .make = &MakeEffect<WoodcutEffect>,
    .handledBy = &proc_woodcut,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<WoodcutArguments>;
template <> const EffectDeclaration<WoodcutArguments>& declaration<WoodcutArguments>() { return kWoodcut; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kWoodcutRow{&declared<WoodcutArguments>};

} // namespace Zantiq::Orvella::Effects
