// The Window menu's panel items as commands: a script line, shortcut or
// socket request that names one shows or hides that panel of the window.
#pragma once

#include "commands/command_table.h"

// Shows the panel named by the item's key when hidden, hides it when shown,
// through the framework that holds the panels.
void CMDTogglePanel(const CMDParams& params);
