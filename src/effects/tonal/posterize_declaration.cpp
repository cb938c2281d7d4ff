// Posterize declared: the effect "Posterize", its line "posterize" (token 23)
// with the level count, Effects > Tonal Control > Posterize opening its dialog
// modally, and the dialog's level slider.
#include "effects/effect_declaration.h"
#include "effects/tonal/posterize_dialog.h"
#include "effects/tonal/posterize_effect.h"
#include "imaging/posterize_rows.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A line's level count outside what the effect takes is refused when it is
// read, so every line read plays back.
Script::TokenDescriptor<PosterizeArguments> PosterizeLine() {
    Script::TokenField<PosterizeArguments> levels{"levels",
                                                  &PosterizeArguments::levels,
                                                  {Imaging::kFewestPosterizeLevels, Imaging::kMostPosterizeLevels},
                                                  Script::kAnyValue,
                                                  "%d",
                                                  Script::ShortValue(232, Imaging::kFewestPosterizeLevels,
                                                                     Imaging::kMostPosterizeLevels)};
    levels.refuses_outside = true;
    Script::TokenDescriptor<PosterizeArguments> d{kPosterizeToken, "posterize", {levels}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

const EffectDeclaration<PosterizeArguments> kPosterize{{
    .name = kPosterizeName,
    .handler = "proc_posterize",
    .line = PosterizeLine(),
    .taken = {{"levels", {Imaging::kFewestPosterizeLevels, Imaging::kMostPosterizeLevels}}},
    // Posterize and the posterize plug-in share one layout.
    .menu = DialogMenuEntry<PosterizeDialog>(
        "MenuEffects|Tonal_Control", "MenuTonalControl|Posterize", "Posterize",
        "PosterizeDialog", kPosterizeLayout, EffectDialogForm::modal, false),
    // A kept count is not checked: the effect refuses one outside 2 to 128.
    .dialog = {DeclaredSlider(kPosterizeLevelsName, "levels", float(kDefaultPosterizeLevels))},
    .make = &MakeEffect<PosterizeEffect>,
}};

} // namespace

template <> const EffectDeclaration<PosterizeArguments>& declaration<PosterizeArguments>() { return kPosterize; }

bool proc_posterize(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return EffectDeclaration<PosterizeArguments>::Handle(request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
