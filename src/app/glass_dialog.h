// The glass distortion layer's options dialog as the program shows it: the
// semi-modal options dialog of the effects, opened on a copy of the layer's
// options, whose previews, OK and Cancel go back to the layer's plug-in.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the dialog with the plug-in host and the layers with the dialog.
void attach_glass_layer_dialog();

} // namespace Zantiq::Orvella::App
