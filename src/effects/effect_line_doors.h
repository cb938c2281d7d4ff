// The doors through which the played "motion_blur" and "pop_art" lines reach
// the Motion Blur and Pop Art Fill effects: each builds the effect's record
// from the line's values and runs it once through the effects manager.
#pragma once

namespace Zantiq::Orvella::Effects {

// Registers both doors; the framework's start-up calls it.
void install_effect_line_doors();

} // namespace Zantiq::Orvella::Effects
