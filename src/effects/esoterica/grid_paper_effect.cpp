// Grid Paper through the effects framework, and its played line.
#include "effects/esoterica/grid_paper_effect.h"

#include "effects/effects.h"
#include "effects/effects_services.h"
#include "picture/document_windows_neighbour.h"
#include "platform/core/registered.h"

namespace Zantiq::Orvella::Effects {

namespace {

constexpr int kGridPaperArrowCursor = -1;

// The played line: one whole run of the effect, recorded again once applied.
class GridPaperLineDoor : public ::IGridPaperEffect {
public:
    bool runGridPaper(const ::GridPaperArguments& settings) override {
        GridPaperEffectArguments args;
        args.grid = settings;
        if (!EffectsManager::getInstance()->scriptEffect(kGridPaperName, &args, kGridPaperToken)) return false;
        rec_grid_paper(args.grid);
        return true;
    }
};

} // namespace

bool GridPaperEffect::execute(IEffectArguments* args, Rect* rect, bool plainArea, bool, bool) {
    auto* a = GridPaperEffectArguments::of(args);
    if (a == nullptr || rect == nullptr || a->isMask || a->targetPicture == nullptr) return false;
    const bool painted = do_grid_paper(a->targetPicture, a->grid, rect, plainArea);
    Registered<Picture::IDocumentWindows>::get().set_cursor(kGridPaperArrowCursor);
    return painted;
}

void attach_grid_paper_effect(EffectsServices& services) {
    (void)::GridPaperEffect::set(&services.parts.held<GridPaperLineDoor>());
}
// Its start-up.
extern const EffectStartUpRow kGridPaperStartUp{
    "grid-paper", {"declared-effects"}, &attach_grid_paper_effect};

} // namespace Zantiq::Orvella::Effects
