// The classic colour record: red, green and blue as 16-bit intensities
// (0 none, 0xFFFF full), as QuickDraw and the colour pickers exchange them.
#pragma once

#include <cstdint>

struct RGBColor {
    uint16_t red;
    uint16_t green;
    uint16_t blue;
};
