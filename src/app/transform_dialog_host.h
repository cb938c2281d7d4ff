// The transform's selection dialogs in the program: they run through the
// framework's dialogs and the Orientation menu's items open them.
#pragma once

namespace Zantiq::Orvella::App {

void install_transform_dialog_host();

} // namespace Zantiq::Orvella::App
