// The captured dab's grey picture: the parity rule, centring, densities and
// read failures.
#include "brushparams/dab_capture.h"

#include <gtest/gtest.h>

namespace dab_capture_test {

using namespace Zantiq::Orvella::BrushParams;

// A reader of a uniform colour that remembers the rows and counts asked.
struct Uniform {
    uint32_t colour;
    std::vector<std::pair<int, int>> asked;
    PixelRowReader reader() {
        return [this](int row, int column, int count, uint32_t* out) {
            asked.emplace_back(row, count);
            (void)column;
            std::fill(out, out + count, colour);
            return true;
        };
    }
};

TEST(DabCapture, Densities) {
    struct Case {
        uint32_t pixel;
        int density;
    } cases[] = {{0xFF000000u, 255}, {0x00FFFFFFu, 0}, {0x00808080u, 127}, {0xFFFF0000u, 170}, {0x12000000u, 255}};
    for (const Case& c : cases) EXPECT_EQ(capture_density(c.pixel), c.density) << std::hex << c.pixel;
}

TEST(DabCapture, ShapesOfTheSquare) {
    // Filled rows [r0, r1) and columns [c0, c1) of the square.
    struct Case {
        int w, h, side, r0, r1, c0, c1;
    } cases[] = {
        {10, 10, 10, 0, 10, 0, 10}, // even square: all filled
        {11, 8, 10, 1, 9, 0, 10},   // width odd: its last column dropped
        {5, 7, 7, 0, 7, 1, 6},      // both odd: nothing dropped
        {1, 2, 2, 0, 0, 0, 0},      // the width becomes 0: all empty
        {8, 11, 10, 0, 10, 1, 9},   // height odd: its last row dropped
        {0, 0, 0, 0, 0, 0, 0},      // an empty rectangle: an empty picture
    };
    for (const Case& c : cases) {
        Uniform black{0xFF000000u, {}};
        std::vector<uint8_t> picture;
        int16_t side = -1;
        const Rect area{20, 30, short(20 + c.h), short(30 + c.w)};
        ASSERT_EQ(make_pen_picture(area, black.reader(), picture, side), CaptureResult::done);
        ASSERT_EQ(side, c.side) << c.w << "x" << c.h;
        ASSERT_EQ(picture.size(), size_t(c.side * c.side));
        for (int i = 0; i < c.side; ++i)
            for (int j = 0; j < c.side; ++j) {
                const bool in = i >= c.r0 && i < c.r1 && j >= c.c0 && j < c.c1;
                EXPECT_EQ(picture[size_t(i * c.side + j)], in ? 255 : 0) << c.w << "x" << c.h << " at " << i << "," << j;
            }
        // The rows read are the rectangle's own, from its top.
        if (!black.asked.empty()) EXPECT_EQ(black.asked.front().first, 20);
    }
}

TEST(DabCapture, AFailedReadLeavesNoPicture) {
    std::vector<uint8_t> picture{1, 2, 3};
    int16_t side = 9;
    int calls = 0;
    const PixelRowReader failing = [&](int, int, int count, uint32_t* out) {
        std::fill(out, out + count, 0u);
        return ++calls < 3;
    };
    EXPECT_EQ(make_pen_picture(Rect{0, 0, 6, 6}, failing, picture, side), CaptureResult::read_failed);
    EXPECT_TRUE(picture.empty());
    EXPECT_EQ(side, 0);
}

} // namespace dab_capture_test
