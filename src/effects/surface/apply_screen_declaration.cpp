// Apply Screen declared: the effect "ApplyScreen", its line "apply_screen"
// (token 15) with the three colours, the two thresholds and the screen's
// source, and Effects > Surface Control > Apply Screen opening its dialog
// modally (the dialog keeps its own controls: its source list, paper and
// pattern panels and colour buttons).
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/surface/apply_screen_dialog.h"
#include "effects/surface/apply_screen_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using ScreenParameter = DeclaredParameter<ApplyScreenArgs>;

// The token holds the colours, the thresholds and the source; the line's
// text gives the source, the thresholds and the colours.
Script::TokenDescriptor<ApplyScreenArgs> ApplyScreenLine() {
    Script::TokenDescriptor<ApplyScreenArgs> d{kApplyScreenToken, "apply_screen", {}};
    d.length_check = Script::LengthCheck::kExact;
    d.text_order = {5, 3, 4, 0, 1, 2};
    return d;
}

// A colour the effect takes is 0RGB.
ScreenParameter ScreenColour(const char* name, uint32_t ApplyScreenArgs::*member, short label) {
    return ScreenParameter(name, member, Script::kAnyValue, "%d", Script::Pixel(label)).takes({0, 0xFFFFFF});
}

// A threshold is read as written (bounds 1 and 0); the effect takes 0 to 2,
// so a line's threshold outside them is refused as it is read.
ScreenParameter ScreenThreshold(const char* name, double ApplyScreenArgs::*member, short label) {
    return ScreenParameter(name, member, {1, 0}, "%8.5f", Script::SliderDouble(label, 0, 2, 1.0 / 256, 3))
        .stored(Script::kAnyValue)
        .takes({0, 2});
}

// A played line runs, and is recorded again, with its thresholds as floats.
void ScreenThresholdsAsFloats(ApplyScreenArgs& a) {
    a.threshold1 = double(float(a.threshold1));
    a.threshold2 = double(float(a.threshold2));
}

const EffectDeclaration<ApplyScreenArgs> kApplyScreen{{
    .name = kApplyScreenName,
    .handler = "proc_apply_screen",
    .line = ApplyScreenLine(),
    .parameters = {ScreenColour("red1 green1 blue1", &ApplyScreenArgs::colour1, 1),
                   ScreenColour("red2 green2 blue2", &ApplyScreenArgs::colour2, 2),
                   ScreenColour("red3 green3 blue3", &ApplyScreenArgs::colour3, 3),
                   ScreenThreshold("threshold1", &ApplyScreenArgs::threshold1, 34),
                   ScreenThreshold("threshold2", &ApplyScreenArgs::threshold2, 35),
                   ScreenParameter("using", &ApplyScreenArgs::usingSource, {1, 32767}, "%d",
                                   Script::ShortValue(542, 1, 3))
                       .stored(Script::kAnyValue)},
    .menu = DialogMenuEntry<ApplyScreenDialog>("MenuEffects|Surface_Control", "MenuSurfaceControl|Apply_Screen",
                                               "Apply Screen", "ApplyScreenDialog", kApplyScreenLayout,
                                               EffectDialogForm::modal, false)
                .placed("MenuSurfaceControl|Apply_Lighting",
                        {19, &CMDEffectType1Update, Commands::Rule::EffectsType2, "Apply Screen"}),
    .alsoTakes = &apply_screen_target_and_values_taken,
    .make = &MakeEffect<ApplyScreenEffect>,
    .playedAs = &ScreenThresholdsAsFloats,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<ApplyScreenArgs>;
template <> const EffectDeclaration<ApplyScreenArgs>& declaration<ApplyScreenArgs>() { return kApplyScreen; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kApplyScreenRow{&declared<ApplyScreenArgs>};

} // namespace Zantiq::Orvella::Effects
