// Express Texture's arithmetic: the run's factors, the level at the ends of
// the thresholds and the contrast (its own luminance, all grey, the whole
// range in 16 steps, held at both ends without overflowing), and the three
// kinds of row.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "imaging/express_texture_rows.h"

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

TEST(ExpressTextureRows, TheFactorsAreRounded16Dot16) {
    const Im::ExpressTextureFactors f = Im::express_texture_factors(1.1, 0.8, 3.0);
    EXPECT_EQ(f.grain, 52429);               // 52428.8 rounded
    EXPECT_EQ(f.contrast, 9 * 65536);        // 3 squared
    EXPECT_EQ(f.threshold, 281 * 9 * 65536); // 280.5 rounded up, times C
    const Im::ExpressTextureFactors most = Im::express_texture_factors(4, 4, 4);
    EXPECT_EQ(most.grain, 4 * 65536);
    EXPECT_EQ(most.contrast, 16 * 65536);
    EXPECT_EQ(most.threshold, 1020 * 16 * 65536);
}

TEST(ExpressTextureRows, LevelsAtTheEndsOfTheSettings) {
    // Threshold 0.5, no grain and contrast 1: every value is its own.
    const Im::ExpressTextureFactors own = Im::express_texture_factors(0.5, 0, 1);
    for (int b = 0; b < 256; ++b)
        for (const int s : {0, 77, 255})
            ASSERT_EQ(Im::express_texture_level(own, b, s), b) << b << " " << s;
    // Contrast 0: all middle grey.
    const Im::ExpressTextureFactors flat = Im::express_texture_factors(2.5, 3, 0);
    for (const int b : {0, 100, 255})
        EXPECT_EQ(Im::express_texture_level(flat, b, 200), 128) << b;

    const struct {
        double threshold, grain, contrast;
        int base, texture, level;
    } cases[] = {
        // Contrast 4: 16 levels of luminance span the whole range.
        {0.5, 0, 4, 119, 0, 0},
        {0.5, 0, 4, 120, 0, 0},
        {0.5, 0, 4, 127, 0, 112},
        {0.5, 0, 4, 128, 0, 128},
        {0.5, 0, 4, 135, 0, 240},
        {0.5, 0, 4, 136, 0, 255},
        // The texture's weight: 4 x 255 on white is held to 255, also at the
        // greatest contrast, whose product would pass 31 bits times 2.
        {0, 4, 1, 255, 255, 255},
        {0, 4, 4, 255, 255, 255},
        // The greatest threshold on black is held to 0.
        {4, 0, 4, 0, 0, 0},
        // Grain 1 adds the texture value itself.
        {0.5, 1, 1, 50, 60, 110},
        {0.5, 0.5, 1, 50, 60, 80},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.threshold << " " << k.grain << " " << k.contrast
                                        << " b " << k.base << " s " << k.texture);
        const Im::ExpressTextureFactors f =
            Im::express_texture_factors(k.threshold, k.grain, k.contrast);
        EXPECT_EQ(Im::express_texture_level(f, k.base, k.texture), k.level);
    }
}

TEST(ExpressTextureRows, EachKindOfRowChangesItsOwnBytes) {
    // Grain 1 and contrast 1 with threshold 0.5: the base plus the texture.
    const Im::ExpressTextureFactors f = Im::express_texture_factors(0.5, 1, 1);
    const std::vector<uint8_t> texture = {10, 0, 200};
    // Luminances (30 R + 59 G + 11 B + 50) / 100: 100, 255 and 0.
    const std::vector<uint32_t> pixels = {0x37646464u, 0x80FFFFFFu, 0xFF000000u};

    std::vector<uint32_t> colour = pixels;
    Im::express_texture_row(f, Im::ExpressTextureRow::kColour, texture.data(), colour.data(), 3);
    EXPECT_EQ(colour, (std::vector<uint32_t>{0x376E6E6Eu, 0x80FFFFFFu, 0xFFC8C8C8u}));

    // The mask bytes 0x37, 0x80 and 0xFF, the colour kept.
    std::vector<uint32_t> mask = pixels;
    Im::express_texture_row(f, Im::ExpressTextureRow::kMaskByte, texture.data(), mask.data(), 3);
    EXPECT_EQ(mask, (std::vector<uint32_t>{0x41646464u, 0x80FFFFFFu, 0xFF000000u}));

    std::vector<uint32_t> values = {5, 250, 30};
    Im::express_texture_row(f, Im::ExpressTextureRow::kValue, texture.data(), values.data(), 3);
    EXPECT_EQ(values, (std::vector<uint32_t>{15, 250, 230}));

    // The rounded luminance, not the truncated one: green 1 gives 59 / 100,
    // which rounds to 1.
    std::vector<uint32_t> rounded = {0x00000100u};
    const std::vector<uint8_t> none = {0};
    Im::express_texture_row(f, Im::ExpressTextureRow::kColour, none.data(), rounded.data(), 1);
    EXPECT_EQ(rounded[0], 0x00010101u);
}

} // namespace
} // namespace imaging_test
