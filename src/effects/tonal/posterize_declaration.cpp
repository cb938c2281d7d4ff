// Posterize declared: the effect "Posterize", its line "posterize" (token 23)
// with the level count, Effects > Tonal Control > Posterize opening its dialog
// modally, and the dialog's level slider.
#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/declared_effect_dialog.h"
#include "effects/tonal/posterize_dialog.h"
#include "effects/tonal/posterize_effect.h"
#include "imaging/posterize_rows.h"

namespace Zantiq::Orvella::Effects {

namespace {

Script::TokenDescriptor<PosterizeArguments> PosterizeLine() {
    Script::TokenDescriptor<PosterizeArguments> d{kPosterizeToken, "posterize", {}};
    d.length_check = Script::LengthCheck::kExact;
    return d;
}

// A line's level count outside what the effect takes is refused when it is
// read, so every line read plays back.
DeclaredParameter<PosterizeArguments> PosterizeLevels() {
    DeclaredParameter<PosterizeArguments> p =
        DeclaredParameter<PosterizeArguments>{
            "levels", &PosterizeArguments::levels,
            {Imaging::kFewestPosterizeLevels, Imaging::kMostPosterizeLevels}, "%d"}
            .listedAsShort(232);
    p.field.refuses_outside = true;
    // A kept count is not checked: the effect refuses one outside 2 to 128.
    return p.stored(Script::kAnyValue)
        .taken()
        .slider(kPosterizeLevelsName, float(kDefaultPosterizeLevels))
        .shownWithEnds("Levels", "Levels", 1, 0);
}

const EffectDeclaration<PosterizeArguments> kPosterize{{
    .name = kPosterizeName,
    .handler = "proc_posterize",
    .line = PosterizeLine(),
    .parameters = {PosterizeLevels()},
    // Posterize and the posterize plug-in share one layout.
    .menu = DialogMenuEntry<DeclaredEffectDialog<PosterizeArguments>>(
        "MenuEffects|Tonal_Control", "MenuTonalControl|Posterize", "Posterize",
        "PosterizeDialog", kPosterizeLayout, EffectDialogForm::modal, false)
        .placed("MenuTonalControl|Negative", {254, &CMDEffectType3Update, Commands::Rule::EffectsType3, "Posterize"}),
    .undoName = "Posterize",
    .make = &MakeEffect<PosterizeEffect>,
    .layout = {.made = true, .previewsAtOnce = true},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<PosterizeArguments>;
template <> const EffectDeclaration<PosterizeArguments>& declaration<PosterizeArguments>() { return kPosterize; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kPosterizeRow{&declared<PosterizeArguments>};

bool proc_posterize(short request, session_channel* channel, token_header* header, char** text, bool alternate) {
    return EffectDeclaration<PosterizeArguments>::Handle(request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
