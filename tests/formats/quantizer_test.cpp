// Median-cut colour tables: few colours come out as themselves, many are cut
// into boxes of the requested number, and the mapper finds the nearest entry.
#include "formats/quantizer.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace Zantiq::Orvella::Formats;

namespace {

TEST(ColorQuantizer, FewColoursComeOutAsTheCentresOfTheirCells) {
    ColorQuantizer quantizer;
    const uint32_t words[] = {0xFF0000, 0xFF0000, 0x00FF00, 0x0000FF};
    quantizer.addWords(words, 4);
    std::vector<PaletteColor> palette = quantizer.medianCut(256);
    ASSERT_EQ(palette.size(), 3u);
    std::sort(palette.begin(), palette.end());
    // Cells of 8 levels: 255 falls in the top cell, centre 252.
    EXPECT_EQ(palette[0], (PaletteColor{4, 4, 252}));
    EXPECT_EQ(palette[1], (PaletteColor{4, 252, 4}));
    EXPECT_EQ(palette[2], (PaletteColor{252, 4, 4}));
}

TEST(ColorQuantizer, ManyColoursAreCutToTheCountAndCoverTheRange) {
    ColorQuantizer quantizer;
    std::vector<uint8_t> rgba;
    for (int r = 0; r < 256; r += 4)
        for (int g = 0; g < 256; g += 16) rgba.insert(rgba.end(), {uint8_t(r), uint8_t(g), 128, 255});
    // Clear pixels are left out when asked.
    rgba.insert(rgba.end(), {255, 255, 255, 0});
    quantizer.addRGBA(rgba.data(), rgba.size() / 4, 128);
    for (int count : {1, 2, 16, 255}) {
        const std::vector<PaletteColor> palette = quantizer.medianCut(count);
        EXPECT_EQ(int(palette.size()), count);
        for (const PaletteColor& c : palette) EXPECT_NE(c, (PaletteColor{252, 252, 252}));
    }
    EXPECT_TRUE(ColorQuantizer().medianCut(16).empty());
    EXPECT_TRUE(quantizer.medianCut(0).empty());
}

TEST(ColorQuantizer, CountsStopAtTheirLimit) {
    // Seventy thousand of one colour against one box of another still cuts in two.
    ColorQuantizer quantizer;
    std::vector<uint32_t> words(70000, 0x102030);
    words.push_back(0xF0E0D0);
    quantizer.addWords(words.data(), words.size());
    EXPECT_EQ(quantizer.medianCut(2).size(), 2u);
}

TEST(PaletteMapper, MapsToTheNearestEntry) {
    const std::vector<PaletteColor> palette = {{0, 0, 0}, {255, 255, 255}, {255, 0, 0}};
    const PaletteMapper mapper(palette);
    EXPECT_EQ(mapper.indexOf(10, 10, 10), 0);
    EXPECT_EQ(mapper.indexOf(250, 240, 245), 1);
    EXPECT_EQ(mapper.indexOf(200, 30, 20), 2);
}

} // namespace
