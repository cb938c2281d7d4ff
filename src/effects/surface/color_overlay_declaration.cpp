// Colour Overlay declared: the effect "ColorOverlay", its line
// "color_overlay_with_color" (token 353) with the opacity, the weight's
// source, the model and the colour, Effects > Surface Control > Colour
// Overlay opening its dialog beside the document, and the dialog's opacity
// slider (its colour, model and source keep their own controls).
#include <cstdint>

#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/surface/color_overlay_dialog.h"
#include "effects/surface/color_overlay_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using OverlayParameter = DeclaredParameter<ColorOverlayArguments>;
using OA = ColorOverlayArguments;

constexpr float kOverlayFullOpacity = 1.0f;

Script::TokenDescriptor<OA> OverlayLine() {
    Script::TokenDescriptor<OA> d{kColorOverlayWithColorToken, "color_overlay_with_color", {}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

// A line holds opacity 0 to 1 and sources 1 to 5; a stored token may give
// any value the effect takes. A kept opacity is not checked.
const EffectDeclaration<ColorOverlayArguments> kColorOverlay{{
    .name = kColorOverlayName,
    .handler = "proc_color_overlay_with_color",
    .line = OverlayLine(),
    .parameters =
        {OverlayParameter("opacity", &OA::opacity, {0, 1}, "%8.5f")
             .listedAsSlider(&Script::SliderDouble, 62, 0.01, 2)
             .takes({-1, 1})
             .storedAsTaken()
             .slider(ColorOverlayDialog::kOpacityName, kOverlayFullOpacity)
             .showsTaken(100, 2),
         OverlayParameter("using", &OA::usingSource, {1, 5}, "%d", Script::ShortValue(543, 1, 4))
             .stored({1, kMostOverlaySource})
             .takes({kWeightUniform, kMostOverlaySource}),
         OverlayParameter("model", &OA::model, {0, 1}, "%d", Script::RadioButtons(63, 2)).taken(),
         OverlayParameter("red1 green1 blue1", &OA::colour, Script::kAnyValue, "%d",
                          Script::Pixel(1))
             .takes({0, 0xFFFFFF})
             .storedAsTaken()},
    .menu = DialogMenuEntry<ColorOverlayDialog>(
                "MenuEffects|Surface_Control", "MenuSurfaceControl|Color_Overlay", "Colour Overlay",
                "ColorOverlayDialog", kColorOverlayLayout, EffectDialogForm::semiModal, true)
                .placed("MenuSurfaceControl|Apply_Surface_Tex",
                        {62, &CMDEffectType1Update, Commands::Rule::EffectsType2, "Color Overlay"}),
    .alsoTakes = [](const ColorOverlayArguments& a) { return !a.isMask; },
    .make = &MakeEffect<ColorOverlayEffect>,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<ColorOverlayArguments>;
template <> const EffectDeclaration<ColorOverlayArguments>& declaration<ColorOverlayArguments>() {
    return kColorOverlay;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kColorOverlayRow{&declared<ColorOverlayArguments>};

} // namespace Zantiq::Orvella::Effects
