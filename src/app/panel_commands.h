// The Window menu's layout commands (Save Layout, Delete Layout, Quick
// Switch and the picks of the layout lists), the panel toggles that do more
// than show or hide their panel, and the picks of every list menu, bound to
// their rows of the command table.
#pragma once

namespace Zantiq::Orvella::App {

// Binds the handlers to their rows (after the menus are loaded); rows another
// area bound before keep their handlers.
void attach_panel_layout_commands();

} // namespace Zantiq::Orvella::App
