// Start-up of the effects framework: the built-in effects entered in the
// manager's registry by name, and their menu items and script commands.
#pragma once

namespace Zantiq::Orvella::Effects {

class EffectsManager;

// Enters the effects this library holds in `manager`'s registry.
void register_builtin_effects(EffectsManager& manager);
// Makes the manager and attaches the effects' menu items and script
// commands, once per process (later calls do nothing), the doors and hosts
// they register kept by effects_services(); each call starts the Surface
// Lighting dialog without a saved lighting.
void effects_init();

} // namespace Zantiq::Orvella::Effects
