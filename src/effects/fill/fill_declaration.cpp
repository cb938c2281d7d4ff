// Fill declared: the effect "Fill", its line "edit_fill" (token and undo code
// 352, read, written and played by the canvas edits' handler, its row in the
// script library's table so the canvas edits read it without the effects
// library), and Effects > Fill, first in the Effects menu, opening its dialog
// beside the document.

#include "canvasedit/fill.h"
#include "canvasedit/fill_scripts.h"
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/fill/fill_dialog.h"
#include "effects/fill/fill_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

// A source that produces pixels, an amount of 0 to 1 (not a number fails)
// and a colour of 0x00RRGGBB.
bool FillTaken(const FillEffectArguments& a) {
    return a.fillSource >= 0 && a.fillSource <= CanvasEdit::kLastFillSource &&
           kFillAmounts.holds(double(a.amount)) && a.colour <= 0x00FFFFFFu;
}

void RecordFill(const FillEffectArguments& a) {
    CanvasEdit::rec_fill(CanvasEdit::FillEffectArguments{a.fillSource, a.amount, a.colour});
}

const EffectDeclaration<FillEffectArguments> kFill{{
    .name = kFillName,
    .handler = "proc_edit_fill",
    .line = {kFillToken, "edit_fill", {}},
    .menu = DialogMenuEntry<FillDialog>("Menu|Effects", "MenuEffects|Fill", "Fill", "FillDialog",
                                        kFillLayout, EffectDialogForm::semiModal, true)
                .placed(nullptr, {129,
                                  &CMDFillUpdate,
                                  Commands::Rule::NoWritableLayer,
                                  "Fill",
                                  {{'D', {16, 32}}},
                                  16}),
    .alsoTakes = &FillTaken,
    .recordChecksAlsoTakes = true,
    .make = &MakeEffect<FillEffect>,
    .vocabulary = {.subsystem = 34},
    .handledBy = &CanvasEdit::proc_edit_fill,
    .writtenBy = &RecordFill,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<FillEffectArguments>;
template <> const EffectDeclaration<FillEffectArguments>& declaration<FillEffectArguments>() {
    return kFill;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kFillEffectRow{&declared<FillEffectArguments>};

} // namespace Zantiq::Orvella::Effects
