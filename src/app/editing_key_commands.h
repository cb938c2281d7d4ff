// The Delete and arrow-key commands of the command table.
#pragma once

namespace Zantiq::Orvella::App {

void attach_editing_key_commands();

} // namespace Zantiq::Orvella::App
