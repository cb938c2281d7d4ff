// Fills of 32-bit words, the clear under every pixel row of the drawing core.
#pragma once

namespace Zantiq::Orvella::Utility {

// Each writes count copies of value from dst onward.
void filllong(void* dst, unsigned long count, int value);
// Writes nothing when count is 0 or less.
void longfilllong(void* dst, int count, int value);
void eng_filllong(void* dst, unsigned short count, int value);

} // namespace Zantiq::Orvella::Utility
