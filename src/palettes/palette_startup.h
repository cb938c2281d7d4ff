// The palettes' part of start-up and shut-down: every panel is made and bound
// in one fixed order once the content libraries are open, the settings kept
// between runs are written before the framework closes, and the panels are
// finalised in the start-up order at the very end.
#pragma once

namespace Zantiq::Orvella::Palettes {

// Makes each panel and binds it to its sources, the current library and the
// current document, in the panels' fixed order.
void InitializePaletteDataSources();
// Writes what the palettes keep between runs (before the framework closes).
void WritePaletteSettings();
// Finalises every panel, in the start-up order.
void FinalizePalettes();

} // namespace Zantiq::Orvella::Palettes
