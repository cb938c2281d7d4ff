// Express Texture declared: the effect "ExpressTexture", its line
// "express_texture" (token 149) with the source and the three amounts, and
// Effects > Surface Control > Express Texture opening its dialog beside the
// document (its controls are its own).
#include <cstdint>

#include "commands/menu_commands.h"
#include "effects/effect_declaration.h"
#include "effects/surface/express_texture_dialog.h"
#include "effects/surface/express_texture_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

using ET = ExpressTextureArguments;
using ExpressParameter = DeclaredParameter<ET>;

ExpressParameter ExpressAmount(const char* name, double ET::*member, short label) {
    return ExpressParameter(name, member, {0, kMostExpressTexture}, "%8.5f")
        .listedAsSlider(&Script::SliderDouble, label, 1.0 / 256, 0)
        .taken();
}

// Source 4 is the list's separator and names none.
bool ExpressSourceNamed(const ET& a) { return a.usingSource != kExpressFromChannel - 1; }

// A line holds its source to 1..7 and its amounts to 0..4; a stored token
// beyond those is refused. The effect takes any source from the paper up
// but the separator, and records none but those.
const EffectDeclaration<ExpressTextureArguments> kExpressTexture{{
    .name = kExpressTextureName,
    .handler = "proc_express_texture",
    .line = {kExpressTextureToken, "express_texture", {}, false, nullptr, Script::LengthCheck::kExact},
    .parameters = {ExpressParameter("using", &ET::usingSource, {1, 7}, "%d", Script::ShortValue(550, 1, 3))
                       .takes({kExpressFromPaper, INT16_MAX}),
                   ExpressAmount("thresh1", &ET::thresh1, 180), ExpressAmount("thresh2", &ET::thresh2, 181),
                   ExpressAmount("contrast", &ET::contrast, 182)},
    .menu = DialogMenuEntry<ExpressTextureDialog>("MenuEffects|Surface_Control", "MenuSurfaceControl|Express_Texture",
                                                  "Express Texture", "ExpressTextureDialog", kExpressTextureLayout,
                                                  EffectDialogForm::semiModal, true)
                .placed("MenuSurfaceControl|Dye_Concentration",
                        {125, &CMDEffectType3Update, Commands::Rule::None, "Express Texture",
                         {{'E', {3}}, {'D', {16, 32, 174}}}, 32}),
    .alsoTakes = &ExpressSourceNamed,
    // The separator is a value no run takes, so no recording writes it.
    .recordChecksAlsoTakes = true,
    .make = &MakeEffect<ExpressTextureEffect>,
    .vocabulary = {.subsystem = 40},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
    // A tonal change of each pixel: a layer keeps its coverage.
    .onLayer = LayerPixels::kPerPixel,
}};

} // namespace

template class EffectDeclaration<ExpressTextureArguments>;
template <> const EffectDeclaration<ExpressTextureArguments>& declaration<ExpressTextureArguments>() {
    return kExpressTexture;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kExpressTextureRow{&declared<ExpressTextureArguments>};

} // namespace Zantiq::Orvella::Effects
