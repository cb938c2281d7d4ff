// Video Legal Colours declared: the effect "VideoLegalColors", its line
// "enforce_video_legal" (token 66) with the video system, and Effects > Tonal
// Control > Video Legal Colors opening its dialog modally (the system is
// chosen from a list of the dialog's own).
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/tonal/video_legal_colors_dialog.h"
#include "effects/tonal/video_legal_colors_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The script list's label of the system, in its string list.
constexpr short kVideoLegalSystemLabel = 561;

Script::TokenDescriptor<VideoLegalColorsArguments> VideoLegalLine() {
    return {kVideoLegalColorsToken, "enforce_video_legal", {}, false, nullptr, Script::LengthCheck::kExact};
}

const EffectDeclaration<VideoLegalColorsArguments> kVideoLegalColors{{
    .name = kVideoLegalColorsName,
    .handler = "proc_video_legal",
    .line = VideoLegalLine(),
    // A line's system outside 1 to 2 is taken to the nearer end.
    .parameters = {DeclaredParameter<VideoLegalColorsArguments>("system", &VideoLegalColorsArguments::system, {1, 2},
                                                                "%d")
                       .listedAsShort(kVideoLegalSystemLabel)
                       .stored(Script::kAnyValue)},
    .menu = DialogMenuEntry<VideoLegalColorsDialog>(
        "MenuEffects|Tonal_Control", "MenuTonalControl|Video_Legal_Colors", "Video Legal Colours",
        "VideoLegalColorsDialog", kVideoLegalColorsLayout, EffectDialogForm::modal, false)
        .placed("MenuTonalControl|Posterize_Color_Set", {601, &CMDEffectType1Update, Commands::Rule::EffectsType1, "Video Legal Colors"}),
    .make = &MakeEffect<VideoLegalColorsEffect>,
    .vocabulary = {.subsystem = 40},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<VideoLegalColorsArguments>;
template <> const EffectDeclaration<VideoLegalColorsArguments>& declaration<VideoLegalColorsArguments>() {
    return kVideoLegalColors;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kVideoLegalColorsRow{&declared<VideoLegalColorsArguments>};

} // namespace Zantiq::Orvella::Effects
