// The colour sets the weave editor exchanges colours with: a weave's colours
// go into a new colour set of the colour area, each named by its letter.
#pragma once

namespace Zantiq::Orvella::Color {

// Registers the colour area's sets with the weave editor.
void RegisterWeaveColorSets();

} // namespace Zantiq::Orvella::Color
