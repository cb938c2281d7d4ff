// The paint a wet or dye brush picks up under a dab: five points averaged in
// the absorption-density space of the colour-mixing tables, each point seen
// as the stroke sees it (over white on a layer whose transparency is not
// kept, over the composite beneath when picking up the colour below), and
// only the points inside the selection when painting is restricted to it.
#pragma once

#include "picture/picture_forward.h"

#include <cstdint>

namespace Zantiq::Orvella::Resample {

// What the dye sample reads of the running stroke.
struct DyeSampleStroke {
    Picture::picture* target = nullptr;  // the picture the stroke paints into
    Picture::canvas* document = nullptr; // the canvas the stroke belongs to
    bool over_white = false;    // a layer whose transparency is not kept
    bool under = false;         // picking up the colour beneath the layer
    int selection_mode = 0;     // 0 anywhere; 1 and 2 restricted by the selection
    // Painting into a mask: the mask byte at (h, v) in the top byte. Null
    // when the stroke paints pixels.
    uint32_t (*mask_word)(void* context, Picture::picture* p, short h, short v) = nullptr;
    void* mask_context = nullptr;
};

// The dye-space average (top byte 0) of plane `kind` of `p` at (h, v) with a
// 16.16 radius; below 1.5 pixels the single point as the stroke sees it.
uint32_t load_median_dye_pixel(Picture::picture* p, int kind, short h, short v, int radius,
                               const DyeSampleStroke& stroke);

} // namespace Zantiq::Orvella::Resample
