// The per-pixel mix of a brush colour or depth into a pixel used by the
// media tools that paint without pens, the mix of a mask byte, and the
// table of rows that rescale a value from N..255 onto 0..255.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Brush {

struct brush_state_record;

// How a colour is laid down.
enum BlendMode : int {
    kBlendCover = 1,   // moves each channel toward the colour
    kBlendBuildUp = 2, // subtractive build-up that never lowers a channel
};

// Row N (1..254) rescales k from N..255 onto 0..255 (negative below N);
// rows 0 and 255 are the identity. Built when the program is loaded.
struct recip_rows {
    int32_t rows[256][256];
    const int32_t* operator[](int n) const { return rows[n]; }
};
extern const recip_rows mRecipArrayData;

// The new pixel (or, with `depth`, the new 16-bit depth) after `color` is
// mixed into `pixel` at `weight` (16.16, 65536 full), by the brush state
// (transparent target, span mode, depth fields) and the dab type of the
// brush painting. Modes other than 1 and 2 leave the pixel as it was. It
// reads nothing else, so worker threads call it.
unsigned NewBrushMix(const brush_state_record& state, int dab_type, unsigned color, unsigned pixel,
                     int weight, bool depth, BlendMode mode);
// mask moved toward value by weight; the low byte is the new mask byte.
int NewBrushMaskMix(unsigned char value, unsigned char mask, int weight);

} // namespace Zantiq::Orvella::Brush
