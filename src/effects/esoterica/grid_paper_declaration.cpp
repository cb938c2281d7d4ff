// Grid Paper declared: the effect "GridPaper", its line "grid_paper" (token
// 74, read, written and played by the document's handler, its row in the
// script library's table so a document without the effects still reads it),
// and Effects > Esoterica > Grid Paper opening its dialog in its own drawing
// sequence.
#include "commands/effect_rules.h"
#include "effects/effect_declaration.h"
#include "effects/esoterica/grid_paper_dialog.h"
#include "effects/esoterica/grid_paper_effect.h"

namespace Zantiq::Orvella::Effects {

namespace {

bool GridPaperTaken(const GridPaperEffectArguments& a) {
    return grid_paper_settings_valid(a.grid);
}

// Its dialog has its own form only, opened drawing.
EffectMenuEntry GridPaperMenu() {
    EffectMenuEntry e{"MenuEffects|Esoterica", "MenuEsoterica|Grid_Paper", "Grid Paper",
                      "GridPaperDialog",       kGridPaperLayout,           EffectDialogForm::own};
    e.modal = &showGridPaperDrawingDialog;
    return e.placed("MenuEsoterica|Custom_Tile",
                    {146, &CMDEffectType1Update, Commands::Rule::EffectsType2, "Grid Paper"});
}

const EffectDeclaration<GridPaperEffectArguments> kGridPaper{{
    .name = kGridPaperName,
    .handler = "proc_grid_paper",
    .line = {kGridPaperToken, "grid_paper", {}},
    .menu = GridPaperMenu(),
    .alsoTakes = &GridPaperTaken,
    .recordChecksAlsoTakes = true,
    .make = &MakeEffect<GridPaperEffect>,
    .vocabulary = {.subsystem = 13},
    .handledBy = &proc_grid_paper,
    .writtenBy = &rec_grid_paper,
    // A line's value outside its field's range is held at the nearer end,
    // as the effect's line reader holds it, and the reading says so.
    .valuesHeld = true,
}};

} // namespace

template class EffectDeclaration<GridPaperEffectArguments>;
template <>
const EffectDeclaration<GridPaperEffectArguments>& declaration<GridPaperEffectArguments>() {
    return kGridPaper;
}
// Its row in the list of declared effects.
extern const DeclaredEffectRow kGridPaperEffectRow{&declared<GridPaperEffectArguments>};

} // namespace Zantiq::Orvella::Effects
