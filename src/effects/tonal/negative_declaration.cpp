// Negative declared: the effect "Negative", its line "negative" (token 24, the
// keyword alone: a token with anything after its header is not this line's),
// and Effects > Tonal Control > Negative running it at once.
#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/tonal/negative_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

const EffectDeclaration<NegativeArgs> kNegative{{
    .name = kNegativeName,
    .handler = "proc_negative",
    .line = {kNegativeToken, "negative", {}, false, nullptr, Script::LengthCheck::kExact},
    .menu = RunMenuEntry("MenuEffects|Tonal_Control", "MenuTonalControl|Negative", "Negative", &run_negative)
        .placed("MenuTonalControl|Equalize", {212, &CMDEffectType3Update, Commands::Rule::EffectsType3, "Negative"}),
    .make = &MakeEffect<NegativeEffect>,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<NegativeArgs>;
template <> const EffectDeclaration<NegativeArgs>& declaration<NegativeArgs>() { return kNegative; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kNegativeRow{&declared<NegativeArgs>};

} // namespace Zantiq::Orvella::Effects
