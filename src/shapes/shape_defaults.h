// The program-wide default shape: the one shape record whose attributes every
// new shape copies, made at start-up and changed by the stored shape
// preferences and the default-attribute commands.
#pragma once

#include <cstdint>

#include "picture/picture.h"

namespace Zantiq::Orvella::Shapes {

// Cap and join nibbles of a shape's cap_join byte: round cap, round join.
constexpr uint8_t kRoundCapRoundJoin = 0x11;

// The attributes the shape preference record carries into the default shape.
struct shape_default_values {
    uint32_t flags = 0;
    uint32_t fill_color = 0;
    uint32_t stroke_color = 0;
    int16_t fill_opacity = -1;
    int16_t stroke_opacity = -1;
    int32_t miter_limit = 7 << 16;
    int32_t stroke_width = 3 << 16;
    int16_t flatness = 1;
    uint8_t cap_join = 0;
};

// Makes the default shape afresh: a closed, filled, unstroked shape of kind
// 100 with round caps and joins, a 3-pixel stroke, miter limit 7, flatness 1,
// opaque fill and stroke of colour 0 and no points. Start-up calls it once,
// before the shape preferences are applied.
void init_shape_defaults();
// The default shape (made by init_shape_defaults on first use). Main thread.
Picture::shape& shape_defaults();
// Applies the stored shape preferences to the default shape.
void apply_shape_default_values(const shape_default_values& values);

} // namespace Zantiq::Orvella::Shapes
