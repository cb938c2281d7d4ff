// Tables for subtractive (dye-like) colour arithmetic: the absorption table
// turns an 8-bit channel value into an optical density in units of 3/1024 of
// a decade, the density table turns a density back into a channel value.
#pragma once

#include <cstdint>

namespace Zantiq::Orvella::Brush {

class ColorConverter {
public:
    static constexpr int kDensityEntries = 10000;

    // Builds whichever table does not exist yet; safe when several threads
    // reach it at once. On allocation failure neither table is left (or only
    // none of them): callers test both pointers.
    static void Initialize();

    static int16_t* m_atab;
    static uint8_t* m_dtab;
};

} // namespace Zantiq::Orvella::Brush
