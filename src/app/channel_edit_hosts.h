// The channel edits' host in the program: their dialogs run by the
// user-experience framework, and layers committed by the layer operations.
#pragma once

namespace Zantiq::Orvella::App {

void install_channel_edit_host();

} // namespace Zantiq::Orvella::App
