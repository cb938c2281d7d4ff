// Apply Marbling declared: the effect "ApplyMarbling", its line "marbling"
// (token 360, its own handler: the sampling mode, then a line a rake pass),
// and Effects > Esoterica > Apply Marbling opening its dialog (its controls
// are its own). The older line "apply_marbling" of one pass keeps its own
// row.
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/effects.h"
#include "effects/esoterica/marbling_dialog.h"
#include "effects/esoterica/marbling_effect.h"
#include "effects/esoterica/warp_scripts.h"

namespace Zantiq::Orvella::Effects {

namespace {

void RecordMarblingRun(const EsotericaApplyMarblingArguments& a) { rec_marbling_run(marbling_run_of(a)); }

const EffectDeclaration<EsotericaApplyMarblingArguments> kApplyMarbling{{
    .name = kApplyMarblingName,
    .handler = "proc_marbling",
    .line = {kMarblingRunToken, "marbling", {}},
    .menu = DialogMenuEntry<EsotericaApplyMarblingDlg>("MenuEffects|Esoterica", "MenuEsoterica|Apply_Marbling",
                                                       "Apply Marbling", "EsotericaApplyMarblingDlg",
                                                       kApplyMarblingLayout, EffectDialogForm::modal, false)
                .placed(nullptr, {18, &CMDEffectType1Update, Commands::Rule::EffectsType1, "Apply Marbling"}),
    .undoCode = kApplyMarblingUndoCode,
    .alsoTakes = &apply_marbling_taken,
    .recordChecksAlsoTakes = true,
    .make = &MakeEffect<EsotericaApplyMarblingEffect>,
    .handledBy = &proc_marbling,
    .writtenBy = &RecordMarblingRun,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<EsotericaApplyMarblingArguments>;
template <> const EffectDeclaration<EsotericaApplyMarblingArguments>& declaration<EsotericaApplyMarblingArguments>() {
    return kApplyMarbling;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kEsotericaApplyMarblingRow{
    &declared<EsotericaApplyMarblingArguments>};

// Its start-up: the played line runs the effect through its door; each start-up begins without the
// dialog's steps.
extern const EffectStartUpRow kApplyMarblingStartUp{"apply-marbling",
                                                    {"declared-effects"},
                                                    &attach_apply_marbling_effect,
                                                    [] { marbling_steps_memory().steps.clear(); }};

} // namespace Zantiq::Orvella::Effects
