// The built-in lens layers in the program: their Plugins items, which make a
// layer of their kind, and the dialogs they open on their layers.
#pragma once

namespace Zantiq::Orvella::App {

// Attaches the items and registers the dialogs (once; after the plug-ins
// have started, so that their kinds are known).
void attach_lens_layer_commands();

} // namespace Zantiq::Orvella::App
