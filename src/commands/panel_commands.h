// The Window menu's panel items as commands: a script line, shortcut or
// socket request that names one shows or hides that panel of the window.
#pragma once

#include "commands/command_table.h"

// Shows the panel named by the item's key when hidden, hides it when shown,
// through the framework that holds the panels.
void CMDTogglePanel(const CMDParams& params);

// The temporary colour wheel, at the pointer or centred over the documents:
// each item first sets the program-wide "centered-temporal-palette" source
// the framework places the wheel by (false for the one at the pointer, true
// for the centred one, set only when it changes), then has the framework
// show or hide the wheel its key names.
void CMDToggleTemporalColorWheel(const CMDParams& params);
void CMDToggleCenteredTemporalColorWheel(const CMDParams& params);

namespace Zantiq::Orvella::DataBinding {
template <class T> class DataSource;
}
Zantiq::Orvella::DataBinding::DataSource<bool>& centered_temporal_palette();
