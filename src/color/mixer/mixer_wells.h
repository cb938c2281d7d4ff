// The two rules that cut the mixer's flat row of wells from its 100 by 100
// grid: the noisy depth at which each flat well is taken, and the averaging
// of the grid column around that depth.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Color::Mixer {

// The grid depth (25 to 75) at which flat well i is cut, keyed by the seed.
int FlatWellDepthIndex(uint32_t seed, int i);
// Flat well from one grid column of 100 words at the given depth: the entry
// itself within 5 of the middle, else the mean of the entries from the depth
// towards the middle, as many as the depth lies from it.
uint32_t FlatWellAtDepth(const unsigned int* column, int depth);

} // namespace Zantiq::Orvella::Color::Mixer
