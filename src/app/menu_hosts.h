// What the menus and their commands read and step in the areas the shell
// links: the brush settings the size, opacity and grain keys step, the facts
// of the layer selection and the selection marquee, and the layer operations
// of the layers model.
#pragma once

namespace Zantiq::Orvella::App {

// Registers them with the command library (at start-up, once the brush
// engine and the preferences are ready).
void RegisterMenuHosts();

} // namespace Zantiq::Orvella::App
