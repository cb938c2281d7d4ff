// The saved strokes joined to the program, so that auto-painting's strokes
// come from the preset store, the Strokes menu lists them, and Save Stroke,
// Use Stroke Data and Delete Stroke run.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the saved strokes with auto-painting, binds the commands and the
// Strokes menu, and fills the list from the store (after auto-painting and
// the preset store are attached).
void install_saved_strokes();

} // namespace Zantiq::Orvella::App
