// Shapes > Set Duplicate Transform and Shapes > Average Points: the shape
// commands that first ask in a dialog.
#pragma once

namespace Zantiq::Orvella::App {

void install_shape_dialog_commands();

} // namespace Zantiq::Orvella::App
