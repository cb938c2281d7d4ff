// Express in Image's pixel map: the ramp entry a pixel's brightness picks,
// the bias that rotates the gradient and wraps at its end, and the mask byte
// every mapped pixel keeps.
#include "imaging/express_in_image.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

namespace Imaging = Zantiq::Orvella::Imaging;

// A ramp whose entry i holds i, and a mask byte the map must drop.
std::vector<uint32_t> IndexRamp() {
    std::vector<uint32_t> ramp(8192);
    for (std::size_t i = 0; i < ramp.size(); ++i) ramp[i] = 0xAB000000u | uint32_t(i);
    return ramp;
}

TEST(ExpressInImage, BrightnessPicksTheRampEntryAndTheMaskByteStays) {
    const std::vector<uint32_t> ramp = IndexRamp();
    struct Case {
        uint32_t pixel;
        int index;
    };
    const Case cases[] = {
        {0x00000000u, 0},       // black: the start
        {0x00FFFFFFu, 4096},    // white: the end
        {0x7FFFFFFFu, 4096},
        {0x00FF0000u, 1228},    // 30 x 255 x 65536 / 408000
        {0x0000FF00u, 2416},    // 59 x 255
        {0x000000FFu, 450},     // 11 x 255
        {0x00808080u, 2056},    // 100 x 128
        {0x00010101u, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Imaging::express_ramp_index(c.pixel, 0), c.index) << std::hex << c.pixel;
        EXPECT_EQ(Imaging::express_pixel(c.pixel, 0, ramp.data()), (c.pixel & 0xFF000000u) | uint32_t(c.index))
            << std::hex << c.pixel;
    }
    std::vector<uint32_t> row{0xFF000000u, 0x12FFFFFFu, 0x00808080u};
    Imaging::express_row(row.data(), int(row.size()), 0, ramp.data());
    EXPECT_EQ(row, (std::vector<uint32_t>{0xFF000000u, 0x12001000u, 0x00000808u}));
}

TEST(ExpressInImage, TheBiasRotatesTheGradientAndWrapsAtItsEnd) {
    EXPECT_EQ(Imaging::express_bias_offset(0.0), 0);
    EXPECT_EQ(Imaging::express_bias_offset(0.25), 16384);
    EXPECT_EQ(Imaging::express_bias_offset(1.0), 65536);
    EXPECT_EQ(Imaging::express_bias_offset(0.5 / 65536.0), 1) << "rounded half up";
    struct Case {
        double bias;
        uint32_t pixel;
        int index;
    };
    const Case cases[] = {
        {0.25, 0x00000000u, 1024},   // black moves a quarter along
        {0.25, 0x00FFFFFFu, 1024},   // white wraps round to the same place
        {0.25, 0x00808080u, 3080},   // (32896 + 16384) / 16
        {0.75, 0x00808080u, 1032},   // past the end: (32896 + 49152 - 65536) / 16
        {1.0, 0x00000000u, 0},       // a whole turn: as without a bias...
        {1.0, 0x00808080u, 2056},
        {1.0, 0x00FFFFFFu, 0},       // ...except white, which wraps to the start
    };
    for (const Case& c : cases) {
        const int32_t offset = Imaging::express_bias_offset(c.bias);
        EXPECT_EQ(Imaging::express_ramp_index(c.pixel, offset), c.index) << c.bias << " " << std::hex << c.pixel;
    }
    const std::vector<uint32_t> ramp = IndexRamp();
    EXPECT_EQ(Imaging::express_pixel(0x5AFFFFFFu, Imaging::express_bias_offset(0.25), ramp.data()), 0x5A000400u)
        << "the mask byte is the pixel's own";
}

} // namespace
