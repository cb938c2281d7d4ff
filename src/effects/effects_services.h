// The objects the effects framework keeps for the program's life: the doors
// and hosts it registers with the areas below it, and the state its shared
// accessors answer with, all in one object made once.
#pragma once

#include "utility/owned_parts.h"

namespace Zantiq::Orvella::Effects {

struct EffectsServices {
    // One object of each type the effects register or keep (a played line's
    // door, a dialog layout source, the preview writer), made at the first
    // request and kept as long as this object.
    Utility::OwnedParts parts;
    // Whether effects_init has attached the effects' menu items and script
    // commands.
    bool attached = false;
};

// The program's one EffectsServices: made at the first call (effects_init's,
// or a test's that attaches single effects) and never destroyed, so that what
// was registered from it still answers while static objects are torn down at
// exit.
EffectsServices& effects_services();

} // namespace Zantiq::Orvella::Effects
