// Start-up of the effects framework: the start-ups the build gathered from
// the rows the library's source files declare, each run after those it names.
#include "effects/effects.h"

#include "effects/effect_declaration.h"
#include "effects/effects_manager.h"
#include "effects/effects_services.h"
#include "utility/start_up_rows.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

// The rows the build gathered.
#include "effects/effect_start_up_rows.inc"

namespace Zantiq::Orvella::Effects {

namespace {

const EffectStartUpRow* const kStartUps[] = {ORVELLA_EFFECT_START_UP_ROWS};

// The rows in the order they run. Rows whose needs cannot be met are a fault
// of the library's own sources, which its tests catch: the program stops
// with the reason rather than start the effects in a wrong order.
std::vector<const EffectStartUpRow*> ordered_start_ups() {
    std::vector<Utility::NeedsRow> needs;
    for (const EffectStartUpRow* row : kStartUps) {
        const auto end = std::find(row->after.begin(), row->after.end(), std::string_view());
        needs.push_back({row->name, {row->after.begin(), end}});
    }
    const Utility::NeedsOrder order = Utility::order_by_needs(needs);
    if (!order.error.empty()) {
        std::fprintf(stderr, "the effects' start-ups cannot be ordered: %s\n", order.error.c_str());
        std::abort();
    }
    std::vector<const EffectStartUpRow*> rows;
    for (const size_t i : order.order)
        rows.push_back(kStartUps[i]);
    return rows;
}

} // namespace

std::span<const EffectStartUpRow* const> effect_start_ups() {
    static const std::vector<const EffectStartUpRow*> rows = ordered_start_ups();
    return rows;
}

void register_builtin_effects(EffectsManager& manager) {
    register_declared_effects(manager);
}

void effects_init() {
    // What each start-up of the program begins without.
    for (const EffectStartUpRow* row : effect_start_ups())
        if (row->eachStart != nullptr) row->eachStart();
    EffectsServices& services = effects_services();
    if (services.attached) return;
    services.attached = true;
    for (const EffectStartUpRow* row : effect_start_ups())
        if (row->once != nullptr) row->once(services);
}

} // namespace Zantiq::Orvella::Effects
