// The per-pixel mix of a brush colour or depth into a pixel used by the
// media tools that paint without pens, the mix of a mask byte, and the
// table of rows that rescale a value from N..255 onto 0..255.
#pragma once

#include <cstdint>

// How a colour is laid down.
enum BlendMode : int {
    kBlendCover = 1,   // moves each channel toward the colour
    kBlendBuildUp = 2, // subtractive build-up that never lowers a channel
};

// Row N (1..254) rescales k from N..255 onto 0..255 (negative below N);
// rows 0 and 255 are the identity. Built when the program is loaded.
extern int32_t mRecipArrayData[256][256];

// The new pixel (or, with `depth`, the new 16-bit depth) after `color` is
// mixed into `pixel` at `weight` (16.16, 65536 full), by the host brush
// state (transparent target, span mode, depth fields) and the current
// brush's dab type. Modes other than 1 and 2 leave the pixel as it was.
unsigned NewBrushMix(unsigned color, unsigned pixel, int weight, bool depth, BlendMode mode);
// mask moved toward value by weight; the low byte is the new mask byte.
int NewBrushMaskMix(unsigned char value, unsigned char mask, int weight);
