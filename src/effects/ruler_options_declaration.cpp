// Ruler Options declared: the effect "RulerOptions" that sets the current
// document's ruler unit, and Canvas > Rulers > Ruler Options opening its
// dialog beside the document while a document is open. The unit is no
// script step: the effect has no line.
#include "commands/command_table.h"
#include "effects/effect_declaration.h"
#include "effects/ruler_options_dialog.h"

namespace Zantiq::Orvella::Effects {

namespace {

// Beside the document only: the dialog has no modal form.
EffectMenuEntry RulerOptionsMenu() {
    EffectMenuEntry e{"MenuCanvas|Rulers",  kRulerOptionsCommand, "Ruler Options",
                      "RulerOptionsDialog", kRulerOptionsLayout,  EffectDialogForm::semiModal};
    e.semiModal = &showHandedEffectDialogModeless<RulerOptionsDialog>;
    return e.placed("MenuRulers|Snap_to_Ruler_Ticks",
                    {274, &CMDNoDocumentUpdate, Commands::Rule::NoDocument, "Ruler Options"});
}

const EffectDeclaration<RulerOptionsArguments> kRulerOptions{{
    .name = kRulerOptionsName,
    .handler = nullptr,
    .menu = RulerOptionsMenu(),
    .make = &MakeEffect<RulerOptionsEffect>,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<RulerOptionsArguments>;
template <> const EffectDeclaration<RulerOptionsArguments>& declaration<RulerOptionsArguments>() {
    return kRulerOptions;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kRulerOptionsRow{&declared<RulerOptionsArguments>};

} // namespace Zantiq::Orvella::Effects
