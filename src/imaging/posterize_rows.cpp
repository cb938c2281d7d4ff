// Posterize's level table and its row maps.
#include "imaging/posterize_rows.h"

#include <cstddef>

namespace Zantiq::Orvella::Imaging {

// Splits 0 to 255 into equal bands and spreads their outputs from 0 to 255. With 4 levels, 100
// falls in band 1 and gives 85. Levels must be at least 2, as the divisor is levels - 1.
PosterizeTable posterize_table(int levels) {
    PosterizeTable table{};
    for (int i = 0; i < 256; ++i) table[std::size_t(i)] = uint8_t((i * levels / 256) * 255 / (levels - 1));
    return table;
}

// Maps the three low bytes and carries the top byte over unchanged.
void posterize_colour_row(uint32_t* row, int width, const PosterizeTable& table) {
    for (int i = 0; i < width; ++i) {
        const uint32_t p = row[i];
        row[i] = (p & 0xFF000000u) | uint32_t(table[(p >> 16) & 0xFF]) << 16 | uint32_t(table[(p >> 8) & 0xFF]) << 8 |
                 table[p & 0xFF];
    }
}

// The reverse split: only the top byte is mapped.
void posterize_mask_row(uint32_t* row, int width, const PosterizeTable& table) {
    for (int i = 0; i < width; ++i) row[i] = (row[i] & 0x00FFFFFFu) | uint32_t(table[row[i] >> 24]) << 24;
}

} // namespace Zantiq::Orvella::Imaging
