// Select > Save Selection and Load Selection in the program: the menu items,
// their dialogs run by the user-interface framework, and the script lines of
// the selection and channel transfers; and Layers > Selection From Layer Mask.
#pragma once

namespace Zantiq::Orvella::App {

void install_selection_channel_commands();

} // namespace Zantiq::Orvella::App
