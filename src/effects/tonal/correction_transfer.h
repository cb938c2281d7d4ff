// Correct Colours' tables go through the process-wide transfer tables: a
// preview loads them there, an application burns them into the target with
// undo, and a reset puts the identity back.
#pragma once

namespace Zantiq::Orvella::Effects {

struct EffectsServices;

// Registers the transfer tables as Correct Colours' way to its target; the
// framework's start-up calls it.
void install_correction_transfer(EffectsServices& services);

} // namespace Zantiq::Orvella::Effects
