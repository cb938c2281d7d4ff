// Joins the colour mixer to the program: the brush engine's view of its
// wells, the pad the user-experience framework shows, and the palette's
// commands, control functions and script line.
#pragma once

namespace Zantiq::Orvella::Color {

// Registers the mixer's parts once (later calls do nothing).
void RegisterMixerArea();

} // namespace Zantiq::Orvella::Color
