// Grid Paper as an effect of the framework, under the name "GridPaper": grid
// lines or dots on an optional background painted into the picture being
// edited (document/grid_paper.h draws them), recorded as the "grid_paper"
// line (token 74), and the played line run through the manager. Its range
// check, its recorder, its registration, its menu item and its dialog entry
// come from its declaration (esoterica/grid_paper_declaration.cpp).
#pragma once

#include "document/grid_paper.h"
#include "effects/effect_declaration.h"
#include "effects/effects_manager.h"

namespace Zantiq::Orvella::Effects {

struct EffectsServices;

inline constexpr const char* kGridPaperName = "GridPaper";

// The line is written over the settings, which the document's line reads
// and writes.
struct GridPaperEffectArguments : TypedEffectArguments<GridPaperEffectArguments> {
    ::GridPaperArguments grid;
    static constexpr auto kDeclaredLine = &GridPaperEffectArguments::grid;
};

template <>
const EffectDeclaration<GridPaperEffectArguments>& declaration<GridPaperEffectArguments>();
extern template class EffectDeclaration<GridPaperEffectArguments>;

// It takes spacings of a pixel or more, finite offsets and a thickness of 0
// to 10000, and records "grid_paper" of those alone.
class GridPaperEffect : public DeclaredEffectKind<GridPaperEffectArguments> {
public:
    // Paints the grid paper over the rectangle of the target picture; a plain
    // area takes it whole (each pixel keeping its mask byte), otherwise
    // through each pixel's mask byte. False for another record or a mask.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
};

// The played "grid_paper" line runs the effect (and records it again).
void attach_grid_paper_effect(EffectsServices& services);

} // namespace Zantiq::Orvella::Effects
