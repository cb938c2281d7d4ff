// The program's side of the edit commands (Delete, Clear, Cut and the
// canvas clear): the selection, the layers they take out, the channel being
// edited and the Preserve Transparency option.
#pragma once

namespace Zantiq::Orvella::App {

// Registers it for the edit commands of the document window.
void install_edit_command_host();

} // namespace Zantiq::Orvella::App
