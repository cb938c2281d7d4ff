// The default shape's fill and stroke colours as a test found them, put back
// when it ends (the default shape lives as long as the program).
#pragma once

#include <cstdint>

#include "shapes/shape_defaults.h"

namespace shape_tests {

struct KeptDefaultColours {
    uint32_t fill = Zantiq::Orvella::Shapes::shape_defaults().fill_color;
    uint32_t stroke = Zantiq::Orvella::Shapes::shape_defaults().stroke_color;
    ~KeptDefaultColours() {
        Zantiq::Orvella::Shapes::shape_defaults().fill_color = fill;
        Zantiq::Orvella::Shapes::shape_defaults().stroke_color = stroke;
    }
};

} // namespace shape_tests
