// The toolbox items of the command table (each selects its tool) and the
// brush adjustment keys.
#pragma once

namespace Zantiq::Orvella::App {

void attach_toolbox_commands();

} // namespace Zantiq::Orvella::App
