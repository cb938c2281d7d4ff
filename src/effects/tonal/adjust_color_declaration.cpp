// Adjust Colour declared: the effect "AdjustColor", its line "adjust_colors"
// (token 110) with the hue, saturation and value changes in 16.16 and the
// weight source (written first in its text), and Effects > Tonal Control >
// Adjust Colours opening its dialog beside the document (its controls are
// its own).
#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/tonal/adjust_color_dialog.h"
#include "effects/tonal/adjust_color_effect.h"
#include "effects/tonal/adjust_color_fields.h"

namespace Zantiq::Orvella::Effects {

namespace {

using AdjustColorParameter = DeclaredParameter<AdjustColorArguments>;

constexpr short kAdjustColorUsingLabel = 551;

Script::TokenDescriptor<AdjustColorArguments> AdjustColorLine() {
    Script::TokenDescriptor<AdjustColorArguments> d{kAdjustColorToken, "adjust_colors", {}};
    d.length_check = Script::LengthCheck::kExact;
    d.text_order = {3, 0, 1, 2};
    return d;
}

// A change the line gives and the effect takes, in its own units.
AdjustColorParameter AdjustColorChange(const char* name, float AdjustColorArguments::*member,
                                       float most, Script::FieldListing list) {
    return AdjustColorParameter(
               AdjustFixedField<AdjustColorArguments>(name, member, -most, most, "%10.5f", list))
        .taken();
}

// The effect runs on a picture, not on a channel or mask; a recording does
// not ask.
bool AdjustColorTargetTaken(const AdjustColorArguments& a) {
    return !a.isMask;
}

const EffectDeclaration<AdjustColorArguments> kAdjustColor{{
    .name = kAdjustColorName,
    .handler = "proc_adjust_color",
    .line = AdjustColorLine(),
    .parameters = {AdjustColorChange("h", &AdjustColorArguments::hue, kMostHueShift,
                                     AdjustHueList()),
                   AdjustColorChange("s", &AdjustColorArguments::saturation, kMostColourChange,
                                     AdjustChangeList(kAdjustSaturationLabel)),
                   AdjustColorChange("v", &AdjustColorArguments::value, kMostColourChange,
                                     AdjustChangeList(kAdjustValueLabel)),
                   AdjustColorParameter(
                       AdjustUsingField<AdjustColorArguments>(&AdjustColorArguments::usingSource,
                                                              kAdjustColorUsingLabel))
                       .taken()},
    .menu = DialogMenuEntry<AdjustColorDialog>(
                "MenuEffects|Tonal_Control", "MenuTonalControl|Adjust_Colors", "Adjust Colours",
                "AdjustColorDialog", kAdjustColorLayout, EffectDialogForm::semiModal, false)
                .placed(nullptr,
                        {10, &CMDEffectType1Update, Commands::Rule::EffectsType1, "Adjust Colors"}),
    .alsoTakes = &AdjustColorTargetTaken,
    .make = &MakeEffect<AdjustColorEffect>,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<AdjustColorArguments>;
template <> const EffectDeclaration<AdjustColorArguments>& declaration<AdjustColorArguments>() {
    return kAdjustColor;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kAdjustColorRow{&declared<AdjustColorArguments>};

bool proc_adjust_color(short request, session_channel* channel, token_header* header, char** text,
                       bool alternate) {
    return EffectDeclaration<AdjustColorArguments>::Handle(request, channel, header, text,
                                                           alternate);
}

} // namespace Zantiq::Orvella::Effects
