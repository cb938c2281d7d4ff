// Small routines of the older layer: a 16-bit rotate, the double-click
// interval and the transparency mix of two pixels used by liquid ink.
#pragma once

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Utility {

// Rotates the 16-bit v left by n & 15 places.
unsigned short rotate(unsigned short v, short n);

// The double-click interval in ticks of 1/60 s (32).
UInt32 GetDoubleTime();

// Mixes pixel a into pixel b with weight t, 0 (all b) to 65536 (all a).
// Pixels carry their transparency in the top byte (0 present, 255 absent)
// above red, green and blue. Weights outside that range are clamped to it.
unsigned TransMix(unsigned a, unsigned b, int t);
// TransMix that takes only 0xFF000000 as a pixel without colour (other
// pixels whose top byte is 255 mix as partly clear ones): the rule of the
// four-pixel colour metaball.
unsigned TransMixExactBare(unsigned a, unsigned b, int t);

} // namespace Zantiq::Orvella::Utility
