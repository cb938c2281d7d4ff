// Start-up of the effects framework: the start-ups the build gathered from
// the rows the library's source files declare, run in their order.
#include "effects/effects.h"

#include "effects/effect_declaration.h"
#include "effects/effects_manager.h"
#include "effects/effects_services.h"

// The rows the build gathered.
#include "effects/effect_start_up_rows.inc"

namespace Zantiq::Orvella::Effects {

namespace {

const EffectStartUpRow* const kStartUps[] = {ORVELLA_EFFECT_START_UP_ROWS};

} // namespace

std::span<const EffectStartUpRow* const> effect_start_ups() { return kStartUps; }

void register_builtin_effects(EffectsManager& manager) {
    register_declared_effects(manager);
}

void effects_init(Brush::IChosenBrush& brush) {
    // What each start-up of the program begins without.
    for (const EffectStartUpRow* row : kStartUps)
        if (row->eachStart != nullptr) row->eachStart();
    EffectsManager::getInstance()->paintWith(&brush);
    EffectsServices& services = effects_services();
    if (services.attached) return;
    services.attached = true;
    for (const EffectStartUpRow* row : kStartUps)
        if (row->once != nullptr) row->once(services);
}

} // namespace Zantiq::Orvella::Effects
