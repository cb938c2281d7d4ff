// Shapes > Blend in the program: the Blend dialog run modally through the
// user-experience framework, and the "blend" script line.
#pragma once

namespace Zantiq::Orvella::App {

void install_shape_blend_commands();

} // namespace Zantiq::Orvella::App
