// The pixels the display benchmarks fill their documents with: a hashed
// colour per pixel, on layers every third cell of cell_width x cell_height
// pixels wholly transparent and the rest partly, or heights 0-63 for the
// depth plane.
#pragma once

#include <vector>

#include "picture/picture.h"
#include "picture/tile_store.h"

namespace display_test_rows {

enum class Rows { colour, layer, heights };

inline void FillRows(Zantiq::Orvella::Picture::picture* p, int seed, Rows kind, int cell_width = 64, int cell_height = 64) {
    std::vector<unsigned int> row(size_t(p->width));
    Zantiq::Orvella::Picture::picture_database& db = kind == Rows::heights ? p->depth_db : p->pixel_db;
    for (int y = 0; y < p->height; ++y) {
        for (int x = 0; x < p->width; ++x) {
            const unsigned int v =
                (unsigned(x) * 73856093u ^ unsigned(y) * 19349663u ^ unsigned(seed) * 83492791u) * 2654435761u;
            if (kind == Rows::heights)
                row[size_t(x)] = unsigned((x * 7 + y * 3 + seed) % 64);
            else if (kind == Rows::layer)
                row[size_t(x)] =
                    ((x / cell_width + y / cell_height + seed) % 3 == 0 ? 0xFF000000u : (v & 0x7F000000u)) |
                    (v & 0xFFFFFF);
            else
                row[size_t(x)] = v & 0xFFFFFF;
        }
        (void)Zantiq::Orvella::Picture::tile_store::put_row(db.get(), y, 0, p->width, row.data());
    }
}

} // namespace display_test_rows
