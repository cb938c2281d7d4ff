// The clone-source and cloner items of the command table that the panel
// itself does not attach.
#pragma once

namespace Zantiq::Orvella::App {

void attach_clone_source_commands();

} // namespace Zantiq::Orvella::App
