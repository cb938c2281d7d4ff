// The program-wide brush-state record, reduced to what the core library's subtractive colour
// mixes read: the absorption and density tables. The brush globals extend it with the rest.
#pragma once

namespace Zantiq::Orvella::Utility {

struct BrushStateRec {
    short* atab = nullptr;         // absorption of each channel value 0-255 (not negative)
    unsigned char* dtab = nullptr; // channel value showing each summed absorption
};

// The record itself, of static lifetime.
extern BrushStateRec BSR;

} // namespace Zantiq::Orvella::Utility
