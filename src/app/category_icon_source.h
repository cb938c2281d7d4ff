// The front document's selected area as a brush category icon: the brush
// libraries ask for it through BrushLib::ICategoryIconSource.
#pragma once

namespace Zantiq::Orvella::App {

// Registers the source for the program's run (a test's stays).
void RegisterCategoryIconSource();

} // namespace Zantiq::Orvella::App
