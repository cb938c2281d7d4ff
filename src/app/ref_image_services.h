// What the reference image panel asks of the shell: its dropper's colour
// becomes the main colour, and its messages show in the framework's message
// box.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the panel's shell at start-up.
void InstallRefImageServices();

} // namespace Zantiq::Orvella::App
