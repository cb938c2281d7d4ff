// Place Elements declared: the effect "PlaceElements", its line
// "place_elements" (token 261, its own handler and writer: the settings and
// the byte count, then the elements painted as hexadecimal lines), and
// Effects > Esoterica > Place Elements opening its dialog modally (its
// controls are its own).
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/esoterica/place_elements_dialog.h"
#include "effects/esoterica/place_elements_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

void RecordPlaceElements(const PlaceElementsArguments& a) {
    put_place_elements_token(nullptr, a.settings, a.elements);
}

const EffectDeclaration<PlaceElementsArguments> kPlaceElements{{
    .name = kPlaceElementsName,
    .handler = "proc_place_elements",
    .line = {kPlaceElementsToken, "place_elements", {}},
    .menu = DialogMenuEntry<PlaceElementsDialog>(
                "MenuEffects|Esoterica", "MenuEsoterica|Place_Elements", "Place Elements",
                "PlaceElementsDialog", kPlaceElementsLayout, EffectDialogForm::modal, false)
                .placed("MenuEsoterica|Maze", {245,
                                               &CMDPlaceElementsUpdate,
                                               Commands::Rule::None,
                                               "Place Elements",
                                               {{'E', {0, 3}}, {'D', {16, 32, 24, 75}}},
                                               0}),
    .alsoTakes = &place_elements_taken,
    .recordChecksAlsoTakes = true,
    .make = &MakeEffect<PlaceElementsEffect>,
    .vocabulary = {.subsystem = 40},
    .handledBy = &proc_place_elements,
    .writtenBy = &RecordPlaceElements,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<PlaceElementsArguments>;
template <> const EffectDeclaration<PlaceElementsArguments>& declaration<PlaceElementsArguments>() {
    return kPlaceElements;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kPlaceElementsRow{&declared<PlaceElementsArguments>};

} // namespace Zantiq::Orvella::Effects
