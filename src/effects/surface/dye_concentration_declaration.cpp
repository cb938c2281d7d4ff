// Dye Concentration declared: the effect "DyeConcentration", its line
// "adjust_dye_concentration" (token 17) with the most and least factors and
// the weight source, and Effects > Surface Control > Dye Concentration opening
// its dialog beside the document (its sliders, colour and source list are the
// dialog's own).
#include <cstdint>
#include <limits>

#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/surface/adjust_dye_concentration_dialog.h"
#include "effects/surface/dye_concentration_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using DY = DyeConcentrationArgument;

Script::TokenDescriptor<DY> DyeLine() {
    Script::TokenDescriptor<DY> d{kDyeConcentrationToken, "adjust_dye_concentration", {}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

// A factor must lie above 0.
constexpr Script::FieldRange kDyeFactor = Script::Above(0, kMostDyeFactor);

using DyeParameter = DeclaredParameter<DY>;

// A channel target is refused.
bool DyeOnAPicture(const DY& a) { return !a.isMask; }

const EffectDeclaration<DY> kDyeConcentration{{
    .name = kDyeConcentrationName,
    .handler = "proc_adjust_dye",
    .line = DyeLine(),
    // A line's factors are taken as written and refused outside 0..8 (and
    // at 0, which the effect does not take); its source is held to 1 or
    // more, so that any channel the dialog lists prints and parses back; the
    // effect takes any source of 1 or more.
    .parameters = {DyeParameter("maximum", &DY::maximum, {0, kMostDyeFactor}, "%8.5f")
                       .listedAsSlider(&Script::SliderDouble, 32, 0.01, 2)
                       .takes(kDyeFactor)
                       .refusedOutside(),
                   DyeParameter("minimum", &DY::minimum, {0, kMostDyeFactor}, "%8.5f")
                       .listedAsSlider(&Script::SliderDouble, 33, 0.01, 2)
                       .takes(kDyeFactor)
                       .refusedOutside(),
                   DyeParameter("using", &DY::usingSource, {1, 32767}, "%d", Script::ShortValue(541, 1, 4))
                       .takes({kWeightUniform, std::numeric_limits<int16_t>::max()})},
    .menu = DialogMenuEntry<AdjustDyeConcentrationDialog>(
        "MenuEffects|Surface_Control", "MenuSurfaceControl|Dye_Concentration", "Dye Concentration",
        "AdjustDyeConcentrationDialog", kAdjustDyeConcentrationLayout, EffectDialogForm::semiModal, false)
        .placed("MenuSurfaceControl|Distress", {117, &CMDEffectType1Update, Commands::Rule::EffectsType2, "Dye Concentration"}),
    .alsoTakes = &DyeOnAPicture,
    .make = &MakeEffect<DyeConcentrationEffect>,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<DyeConcentrationArgument>;
template <> const EffectDeclaration<DyeConcentrationArgument>& declaration<DyeConcentrationArgument>() {
    return kDyeConcentration;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kDyeConcentrationRow{&declared<DyeConcentrationArgument>};

bool proc_adjust_dye(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return EffectDeclaration<DyeConcentrationArgument>::Handle(request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
