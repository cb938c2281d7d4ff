// The custom palettes on screen: one floating window per palette, its
// buttons on the grid, library items dropped on the screen or on a palette,
// buttons clicked, dragged and given their context menu.
#pragma once

namespace Zantiq::Orvella::App {

void RegisterCustomPaletteWindows();

} // namespace Zantiq::Orvella::App
