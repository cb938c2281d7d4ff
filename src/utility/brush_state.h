// The absorption and density tables of the subtractive colour mixes. The core library's own
// record (BSR) holds the tables its mixes read; a brush's state extends the record with the rest.
#pragma once

namespace Zantiq::Orvella::Utility {

struct BrushStateRec {
    short* atab = nullptr;         // absorption of each channel value 0-255 (not negative)
    unsigned char* dtab = nullptr; // channel value showing each summed absorption
};

// The record itself, of static lifetime.
extern BrushStateRec BSR;

} // namespace Zantiq::Orvella::Utility
