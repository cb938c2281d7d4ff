// One stroke point as the pen delivers it and scripts record it: shared by
// the brush engine, the stroke driver and the stroke tokens.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Utility {

struct BrushSavePnt {
    int32_t x = 0;     // 16.16 pixels
    int32_t y = 0;
    int32_t time = 0;  // ticks
    int32_t pressure = 0; // 16.16 fractions 0 to 1.0
    int32_t tilt = 0;
    int32_t bearing = 0;
    int32_t wheel = 0;
    int32_t rotation = 0;
    float audio_level = -1.0f; // -1 for none
};
static_assert(sizeof(BrushSavePnt) == 36, "the point record is also the 36-byte stream image");

} // namespace Zantiq::Orvella::Utility
