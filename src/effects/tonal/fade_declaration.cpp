// Fade declared: the effect "Fade" (undo code and token 36), its line "fade"
// with the percentage, played by fading the last operation (not through the
// effects manager) and recorded again when it faded; and the dialog Edit >
// Fade opens modally. The item and its command row stay in the menu bar's
// Edit menu: the declared effects add items to submenus only.
#include "effects/effect_declaration.h"
#include "effects/line_fields.h"
#include "effects/tonal/fade_command.h"
#include "effects/tonal/fade_dialog.h"
#include "picture/canvas.h"

namespace Zantiq::Orvella::Effects {

namespace {

Script::TokenField<FadeLine> FadePercentage() {
    Script::TokenField<FadeLine> f =
        LineField<FadeLine>("", &FadeLine::percentage, {0, 100}, "%d").listedAs(Script::ShortValue(104, 1, 0));
    f.refuses_outside = true;
    return f;
}

// Played, the last operation is faded by the line's percentage; without a
// step to fade nothing changes and the playback goes on.
ScriptedEffectRun FadeDoor(const FadeLine& line) {
    return fade_last_operation(Picture::canvas::GetCanvasMainBuffer(), line.percentage / 100.0) == FadeResult::kFaded
               ? ScriptedEffectRun::applied
               : ScriptedEffectRun::refused;
}

const EffectDeclaration<FadeLine> kFade{{
    .name = kFadeName,
    .handler = "proc_fade",
    .line = {kFadeToken, "fade", {}, false, nullptr, Script::LengthCheck::kExact},
    .parameters = {DeclaredParameter<FadeLine>(FadePercentage())},
    .menu = DialogMenuEntry<FadeDialog>("Menu|Edit", "MenuEdit|Fade", "&Fade...", "FadeDialog", kFadeLayout,
                                        EffectDialogForm::modal, false),
    .make = &MakeEffect<FadeEffect>,
    .door = &FadeDoor,
    .vocabulary = {39, 0x0042, 0},
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<FadeLine>;
template <> const EffectDeclaration<FadeLine>& declaration<FadeLine>() { return kFade; }
// Its row in the list of declared effects.
extern const DeclaredEffectRow kFadeRow{&declared<FadeLine>};

} // namespace Zantiq::Orvella::Effects
