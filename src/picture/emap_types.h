// The records the environment-map lighting shares with its callers: the
// liquid-ink layer's surface record, handed to each shading call.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Picture {

// The surface a liquid-ink layer is lit as: how much of the light it takes
// as ambient, diffuse and specular, as floats and in 1/4096 units, and
// whether the record is lit at all. A new layer sets 0.3, 0.7 and 0 (1229,
// 2867, 0); the record starts zero-filled.
struct photvecent {
    float ambient = 0.0f;
    float diffuse = 0.0f;
    float specular = 0.0f;
    int16_t ambient_4096 = 0;
    int16_t diffuse_4096 = 0;
    int16_t specular_4096 = 0;
    uint8_t lit = 0;
};

} // namespace Zantiq::Orvella::Picture
