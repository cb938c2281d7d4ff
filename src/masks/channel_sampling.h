// Reading single channel values for tools and fills: a whole-pixel read with
// edge clamping or pattern wrapping, and a bilinear read at a 16.16 position.
// Both give the 8-bit value in the top byte of a 32-bit word, where a pixel
// keeps its mask byte.
#pragma once

#include <cstdint>

#include "masks/channel_list.h"
#include "picture/picture_forward.h"
#include "rip/rip_forward.h"

// The channel's value at column h, row v of `pic`, the position brought into
// range first: a layer mask clamps to its database's tiled extent, a pattern
// wraps by its pattern type, anything else clamps to the picture.
uint32_t load_pixel_mask(Zantiq::Orvella::Picture::picture* pic, user_mask* channel, const mask_type& type, short h, short v);
// The same on a channel's database (what the brush engine holds).
uint32_t load_pixel_mask(Zantiq::Orvella::Picture::picture* pic, Zantiq::Orvella::RIP::IPictureDatabase* db, const mask_type& type, short h, short v);
// The channel sampled bilinearly at the 16.16 position (x, y) in pixels of
// `pic`; positions beyond the edges read the edge values.
uint32_t pb_get_tmap_mask(Zantiq::Orvella::Picture::picture* pic, user_mask* channel, int x, int y);
uint32_t pb_get_tmap_mask(Zantiq::Orvella::Picture::picture* pic, Zantiq::Orvella::RIP::IPictureDatabase* db, int x, int y);
