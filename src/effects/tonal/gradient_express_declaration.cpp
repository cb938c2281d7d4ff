// Express in Image declared: the effect "GradExp", its line
// "new_express_in_image" (token 148) with the bias, played as the menu's run
// (which records itself), and Effects > Gradients > Express in Image opening
// its dialog modally (its controls are its own).
#include "commands/menu_commands.h"
#include "content/types/current_gradient.h"
#include "effects/effect_declaration.h"
#include "effects/tonal/express_in_image_dialog.h"
#include "effects/tonal/gradient_express_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

// The effect runs on a picture, not on a channel or mask.
bool GradExpTargetTaken(const GradExpArguments& a) { return !a.isMask; }

// The bias runs the effect over the current document through the current
// gradient; without one the playback goes on.
bool GradExpPlayed(const GradExpArguments& played) {
    Content::update_ramp_statics(Content::GetEditItem());
    (void)run_gradient_express(played.bias);
    return true;
}

// A typed bias is held to 0 to 1; a stored one outside it is refused.
const EffectDeclaration<GradExpArguments> kGradExp{{
    .name = kGradExpName,
    .handler = "proc_new_express_gradation",
    .line = {kGradExpToken, "new_express_in_image", {}, false, nullptr, Script::LengthCheck::kExact},
    .parameters = {DeclaredParameter<GradExpArguments>("bias", &GradExpArguments::bias, {0, 1}, "%8.5f")
                       .listedAsSlider(&Script::SliderDouble, 134, 0.00390625, 0)
                       .taken()},
    .menu = DialogMenuEntry<GradExpDialog>("Panel|Gradients", "MenuGradientsPal|Express_in_Image",
                                           "Express in Image", "GradExpDialog", kGradExpLayout,
                                           EffectDialogForm::modal, false)
                .placed("MenuGradientsPal|Save_Gradient",
                        {124, &CMDEffectType3Update, Commands::Rule::EffectsType3, "Express In Image"}),
    .alsoTakes = &GradExpTargetTaken,
    .make = &MakeEffect<GradExpEffect>,
    .runsRecorded = &GradExpPlayed,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<GradExpArguments>;
template <> const EffectDeclaration<GradExpArguments>& declaration<GradExpArguments>() { return kGradExp; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kGradExpRow{&declared<GradExpArguments>};

bool proc_new_express_gradation(short request, session_channel* channel, token_header* header, char** text,
                                bool alternate) {
    return EffectDeclaration<GradExpArguments>::Handle(request, channel, header, text, alternate);
}

} // namespace Zantiq::Orvella::Effects
