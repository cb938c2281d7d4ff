// Sharpen declared: the effect "Sharpen", its line "sharpen" (token 20) with
// the aperture, the radius, the highlight and shadow strengths and the three
// channel switches, Effects > Focus > Sharpen opening its dialog modally, and
// the dialog's three sliders and three check boxes.
#include <cstdint>

#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/focus/aperture_parameters.h"
#include "effects/focus/image_processing_effects.h"
#include "effects/tonal/sharpen_dialog.h"

namespace Zantiq::Orvella::Effects {

namespace {

using SharpenValues = Imaging::SharpenArguments;
using SharpenParameter = DeclaredParameter<SharpenValues>;
namespace AP = aperture_parameters;

constexpr short kSharpenHighlightLabel = 466, kSharpenShadowLabel = 467;
constexpr short kSharpenRedLabel = 473, kSharpenGreenLabel = 474, kSharpenBlueLabel = 475;

// A strength a line gives is at least 0.0999; a stored one, and the effect,
// take 0 to 1. A kept strength outside 0 to 1 goes back to 1.
SharpenParameter SharpenStrength(const char* name, float SharpenValues::*member, short label,
                                 const char* source) {
    return SharpenParameter(name, member, {AP::kLeastLineAmount, 1.0}, "%10.5f",
                            Script::SliderFloat(label, double(0.0099f), 1.0, double(0.01f), 0))
        .takes({0.0, 1.0})
        .storedAsTaken()
        .sliderKeepingTaken(source, 1.0f)
        .showsKept(100, 2);
}

// A channel switch: a line gives 0 or 1, a stored token any 16-bit value
// (any but 0 is on); the dialog's check box starts on.
SharpenParameter SharpenChannel(const char* name, int16_t SharpenValues::*member, short label,
                                const char* source) {
    return SharpenParameter(name, member, {0, 1}, "%d", Script::CheckBox(label))
        .stored({INT16_MIN, INT16_MAX})
        .checkBox(source, true);
}

const EffectDeclaration<SharpenArguments> kSharpen{{
    .name = kSharpenName,
    .handler = "proc_sharpen",
    .line = {kSharpenToken, "sharpen", {}},
    .parameters =
        {AP::Aperture<SharpenValues>(),
         AP::Amount<SharpenValues>(Script::SliderFloat(AP::kSharpenAmountLabel, double(0.0099f),
                                                       AP::kMostAmount, double(0.1f), 3))
             .sliderKeepingTaken(kSharpenAmountName, 1.0f)
             .showsKept(10, 2),
         SharpenStrength("highlight", &SharpenValues::highlight, kSharpenHighlightLabel,
                         kSharpenHighlightName),
         SharpenStrength("shadow", &SharpenValues::shadow, kSharpenShadowLabel, kSharpenShadowName),
         SharpenChannel("red", &SharpenValues::red, kSharpenRedLabel, kSharpenRedName),
         SharpenChannel("green", &SharpenValues::green, kSharpenGreenLabel, kSharpenGreenName),
         SharpenChannel("blue", &SharpenValues::blue, kSharpenBlueLabel, kSharpenBlueName)},
    .menu = DialogMenuEntry<SharpenDialog>("MenuEffects|Focus", "MenuFocus|Sharpen", "Sharpen",
                                           "SharpenDialog", kSharpenLayout, EffectDialogForm::modal,
                                           false)
                .placed("MenuFocus|Motion_Blur",
                        {491, &CMDEffectType3Update, Commands::Rule::EffectsType3, "Sharpen"}),
    .make = &MakeEffect<SharpenEffect>,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<SharpenArguments>;
template <> const EffectDeclaration<SharpenArguments>& declaration<SharpenArguments>() { return kSharpen; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kSharpenRow{&declared<SharpenArguments>};

} // namespace Zantiq::Orvella::Effects
