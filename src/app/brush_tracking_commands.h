// Preferences > Brush Tracking in the program: the dialog that edits the
// global brush tracking values, shown by the user-interface framework.
#pragma once

namespace Zantiq::Orvella::App {

void install_brush_tracking_commands();

// Runs the Brush Tracking dialog for the global values (0) or the current
// variant's (1); false when it could not run (another one runs, or the
// scope is neither).
bool show_brush_tracking_dialog(int scope);

} // namespace Zantiq::Orvella::App
