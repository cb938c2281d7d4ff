// Soft shadows and highlights of rectangles drawn into a block of pixels in
// memory: a drop shadow outside a rectangle, an emphasis (a highlight on one
// side, a shadow on the other), a shadow inside along the top and left edges,
// and plain top and left shadows, each darkening (or brightening) what is
// there with a smooth fall-off across its band.
#pragma once

#include <cstdint>

#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Imaging {

// The header a pixel block begins with; its 32-bit pixels follow it row by
// row, right - left to a row and bottom - top rows.
struct ShadowBlockHeader {
    int16_t top = 0, left = 0, bottom = 0, right = 0;
};
// A handle: the pointer to the block's pointer.
using ShadowBlock = ShadowBlockHeader**;

// The pixels of a block, just past its header.
inline uint32_t* shadow_block_pixels(ShadowBlockHeader* block) { return reinterpret_cast<uint32_t*>(block + 1); }

// The fall-off weight (4096 at the start of a band down to 0 at its end) of
// entry i of 512.
int16_t shadow_falloff(int i);
// The weight of the pixel `d` from the start side of a band `width` wide.
int shadow_band_weight(int width, int d);

// What a drop shadow of `rect` moved by (dx, dy) with a soft edge of `blur` touches.
void get_outside_shadow_rect(const Rect& rect, int dx, int dy, int blur, Rect* out);
// What an emphasis touches: both moved rectangles, grown the same way.
void get_outside_emphasis_rect(const Rect& rect, int dx, int dy, int blur, Rect* out);

// Every drawing takes `clip`, the area it may change and the block's place
// in the caller's coordinates (pixel (0, 0) of the block at its top-left
// corner), and an intensity in 16.16 (65536 full; held to 0 .. 65536).
// Nothing outside the clip or the block is changed; a changed pixel's mask
// byte becomes 0. `light` draws a highlight instead of a shadow.
void render_outside_shadow(const Rect& rect, int dx, int dy, int blur, int32_t intensity, ShadowBlock block,
                           const Rect& clip, bool light);
void render_outside_emphasis(const Rect& rect, int dx, int dy, int blur, int32_t intensity, ShadowBlock block,
                             const Rect& clip);
void render_inside_shadow(const Rect& rect, int depth, int32_t intensity, ShadowBlock block, const Rect& clip,
                          bool light);
void render_top_shadow(const Rect& rect, int32_t intensity, ShadowBlock block, const Rect& clip);
void render_left_shadow(const Rect& rect, int32_t intensity, ShadowBlock block, const Rect& clip);

} // namespace Zantiq::Orvella::Imaging
