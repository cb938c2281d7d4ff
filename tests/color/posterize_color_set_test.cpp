// The nearest-colour map of Posterize Using Color Set: which set colour a
// pixel takes, its mask byte kept, and the recent-colour cache never giving
// another answer than a scan of the whole set.
#include "color/posterize_color_set.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using Zantiq::Orvella::Color::SetColourMap;

TEST(PosterizeColorSet, PixelsTakeTheNearestSetColour) {
    const std::vector<uint32_t> blackWhite = {0x000000u, 0xFFFFFFu};
    const std::vector<uint32_t> equallyNear = {0x0000FFu, 0x00FF00u, 0x0000FFu};
    const struct {
        const char* what;
        const std::vector<uint32_t>* set;
        uint32_t pixel, expected;
    } cases[] = {
        {"mid-grey goes to white", &blackWhite, 0xFF808080u, 0xFFFFFFFFu},
        {"just below goes to black", &blackWhite, 0x007F7F7Fu, 0x00000000u},
        {"a set colour stays, its mask byte too", &blackWhite, 0x12FFFFFFu, 0x12FFFFFFu},
        {"of equally near colours the first", &equallyNear, 0x40008080u, 0x400000FFu},
    };
    for (const auto& c : cases) {
        SetColourMap map(*c.set);
        uint32_t row[1] = {c.pixel};
        map.mapRow(row, 1);
        EXPECT_EQ(row[0], c.expected) << c.what;
    }
    SetColourMap single({0x336699u});
    std::vector<uint32_t> row = {0xFF000000u, 0x00FFFFFFu, 0x80123456u};
    single.mapRow(row.data(), int(row.size()));
    EXPECT_EQ(row, (std::vector<uint32_t>{0xFF336699u, 0x00336699u, 0x80336699u}));
}

// Runs, repeats and many distinct colours through the four-entry cache:
// each pixel gets what a scan of the set gives.
TEST(PosterizeColorSet, TheCacheGivesWhatAScanGives) {
    std::vector<uint32_t> set;
    for (uint32_t i = 0; i < 256; ++i) set.push_back((i * 2654435761u) & 0xFFFFFFu);
    SetColourMap map(set);
    const SetColourMap scan(set);
    std::vector<uint32_t> row;
    uint32_t seed = 1;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Mostly a few colours again and again, now and then a new one.
        const uint32_t colour = (seed >> 28) < 3 ? seed & 0xFFFFFFu : 0x010101u * ((seed >> 24) & 7u);
        row.push_back(((seed >> 8) & 0xFF000000u) | colour);
    }
    std::vector<uint32_t> mapped = row;
    map.mapRow(mapped.data(), int(mapped.size()));
    for (std::size_t i = 0; i < row.size(); ++i)
        ASSERT_EQ(mapped[i], (row[i] & 0xFF000000u) | scan.nearest(row[i])) << i;
}
