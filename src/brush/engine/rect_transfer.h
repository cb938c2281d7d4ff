// Rectangle transfers between a picture plane and a buffer, made only when
// the rectangle lies wholly inside the plane's owner picture.
#pragma once

#include <cstdint>

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"

namespace Zantiq::Orvella::Brush {

// Reads (writes) the pixels of `r`, row by row, into (from) `pixels`:
// true when transferred; false when `r` is empty or not wholly inside the
// owner picture (nothing moved), or when the paint surface could not serve a
// row (it counts the failure; a failed write may leave earlier rows written).
bool pb_get_rect(Picture::picture_database& db, const Rect& r, uint32_t* pixels);
bool pb_put_rect(Picture::picture_database& db, const Rect& r, const uint32_t* pixels);

} // namespace Zantiq::Orvella::Brush
