// The script commands "motion_blur", "brightness_contrast", "woodcut",
// "pop_art" and "blobs" attached. Each line and its door is its effect's own
// (the effects' headers declare their handlers and doors).
#pragma once

namespace Zantiq::Orvella::Effects {

// The script commands attached, each from its declaration.
void attach_image_effect_scripts();

} // namespace Zantiq::Orvella::Effects
