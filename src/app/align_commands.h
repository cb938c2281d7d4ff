// The alignment submenu's items of the command table.
#pragma once

namespace Zantiq::Orvella::App {

void attach_align_commands();

} // namespace Zantiq::Orvella::App
