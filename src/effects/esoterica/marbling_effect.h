// Apply Marbling as an effect of the framework, under the name
// "ApplyMarbling": the rectangle is resampled through an ordered list of rake
// passes with one of four sampling modes. A run records the line "marbling"
// (token 360) with every pass it applied; the played line "apply_marbling"
// (token 61) runs it with one step. Its declaration
// (esoterica/apply_marbling_declaration.cpp) makes its range check, its
// registration and its menu item.
#pragma once

#include <cstdint>
#include <vector>

#include "effects/effect_declaration.h"
#include "effects/esoterica/marbling_rake.h"
#include "effects/esoterica/warp_scripts.h"

namespace Zantiq::Orvella::Effects {

struct EffectsServices;

inline constexpr const char* kApplyMarblingName = "ApplyMarbling";
// The undo code of a run (the line's token).
inline constexpr short kApplyMarblingUndoCode = 61;

struct EsotericaApplyMarblingArguments : TypedEffectArguments<EsotericaApplyMarblingArguments> {
    // The element of `steps` being edited; a run writes `current_step` there.
    int32_t step_index = 0;
    int16_t quality = kMarbleNearest; // 1 to 4
    MarbleStep current_step;
    std::vector<MarbleStep> steps{MarbleStep{}};
};

template <>
const EffectDeclaration<EsotericaApplyMarblingArguments>& declaration<EsotericaApplyMarblingArguments>();
extern template class EffectDeclaration<EsotericaApplyMarblingArguments>;

// Takes what `apply_marbling_taken` takes, and records the "marbling" line of
// the passes the run applies.
class EsotericaApplyMarblingEffect : public DeclaredEffectKind<EsotericaApplyMarblingArguments> {
public:
    // Resamples `rect`; a stop asked for by the user keeps the rows done.
    bool execute(IEffectArguments* args, Rect* rect, bool plainArea, bool maskBySelection, bool dialogFlag) override;
    bool isOpenMPEnabled() override { return true; }
};

// Whether the effect takes the record: a quality of 1 to 4, the edited step
// within its ranges, the step index inside the list, and every step the run
// applies runnable (a list read from a recipe is outside input).
bool apply_marbling_taken(const EsotericaApplyMarblingArguments& args);

// Marbles `rect` of the record's target with its list (its edited step
// written into place first); false, nothing changed, when the picture copy
// cannot be had or a row cannot be read.
bool apply_marbling(EsotericaApplyMarblingArguments& args, const Rect& rect, bool maskBySelection);

// The "marbling" line's values of a run: its quality and the passes it
// applies (none when the edited step's index is outside the list).
MarblingRunValues marbling_run_of(const EsotericaApplyMarblingArguments& args);

// The effect's door for the played lines.
void attach_apply_marbling_effect(EffectsServices& services);

} // namespace Zantiq::Orvella::Effects
