// The mixer's 42 colour swatches, published as the list
// "color-mixer-color-swatches" (one item per swatch, captioned with its RGB
// values); a click on one ("onColorMixerSwatchClick") picks its colour as
// the active colour or stores the active colour into it.
#pragma once

#include <cstdint>

constexpr int kMixerSwatchCount = 42;

class MixerSwatchColours {
public:
    // The program's one set of swatches.
    static MixerSwatchColours& instance();

    // Back to the default colours; the current swatch stays.
    void Reset();
    // Ignored for an index of 42 or more.
    void SetColour(unsigned short index, unsigned int colour);
    void SetColourRemoveAlpha(unsigned char index, unsigned int colour);
    // 0xFF000000 for an index of 42 or more.
    unsigned int GetColour(unsigned short index) const;
    void SetCurrent(int index);
    int Current() const;
};
