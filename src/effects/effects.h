// Start-up of the effects framework: the built-in effects entered in the
// manager's registry by name, and their menu items and script commands, each
// attached by the start-up row of the file that owns it.
#pragma once

#include <array>
#include <span>
#include <string_view>

namespace Zantiq::Orvella::Brush {
class IChosenBrush;
}

namespace Zantiq::Orvella::Effects {

class EffectsManager;
struct EffectsServices;

// A start-up the effects framework runs (its list is made by the build from
// the rows the library's source files declare, cmake/OrvellaEffectRows.cmake):
// its name, the start-ups it runs after, what it attaches or installs at the
// framework's first start-up, and what it resets at every start-up. A source
// file declares its row on one line that opens
// `extern const EffectStartUpRow k...{"<name>",`; the resets of every row run
// first, then the start-ups, each after those it names.
struct EffectStartUpRow {
    std::string_view name;
    std::array<std::string_view, 3> after{};
    void (*once)(EffectsServices&) = nullptr;
    void (*eachStart)() = nullptr;
};

// A start-up that needs none of the framework's services, as a row's `once`.
template <void (*Attach)()> void without_services(EffectsServices&) { Attach(); }

// Enters the effects this library holds in `manager`'s registry.
void register_builtin_effects(EffectsManager& manager);
// Makes the manager and attaches the effects' menu items and script
// commands, once per process (later calls do nothing), the doors and hosts
// they register kept by effects_services(); each call starts the Surface
// Lighting dialog without a saved lighting. An effect that lays dabs paints
// with the brush its run's arguments are handed by its caller.
void effects_init();
// The start-up rows the build gathered, in the order effects_init runs them.
std::span<const EffectStartUpRow* const> effect_start_ups();

} // namespace Zantiq::Orvella::Effects
