// The panel items of the Window menu run by name: the framework that owns the
// panels toggles the one the item names.
#include "commands/panel_commands.h"

void CMDTogglePanel(const CMDParams& params) {
    // The panels are the framework's own items: it runs them by key, as the
    // window's menu does.
    (void)Zantiq::Orvella::Commands::CommandHost().RunUnknownItem(params.guid, params.context);
}
