// The colour palette's swatch fills and indicators: fills only on request
// and only within their block, the grey and clone-colour forms, the frames
// of the active and other square, variable swatches that leave painting's
// random sequence alone, and where the ring, strip and triangle marks go.
#include "color_fixture.h"

#include "color/color_indicators.h"
#include "color/color_neighbours.h"
#include "platform/classic/memory.h"
#include "support/test_support.h"
#include "utility/pixel.h"
#include "utility/random.h"

#include "support/current_brush.h"
#include <cstring>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;
namespace Utility = Zantiq::Orvella::Utility;

using namespace color_test;
using namespace Zantiq::Orvella::Color;

namespace {

// A pixel block of rows x columns, every pixel 0xEEEEEE.
struct Block {
    // The handle holds a rectangle of four 16-bit numbers (top, left, bottom, right), then 4 bytes
    // per pixel, row by row. spare shortens the handle but not the rectangle: 4 by 4 with 16 spare
    // bytes lacks its last row, 56 bytes instead of 72.
    Block(int rows, int columns, Size spare = 0) {
        const Size pixels = Size(std::max(rows, 0)) * Size(std::max(columns, 0)) * 4;
        handle = NewHandle(8 + pixels - spare);
        const int16_t header[4] = {10, 20, int16_t(10 + rows), int16_t(20 + columns)};
        std::memcpy(*handle, header, 8);
        // Bounded by the real handle size, so a shortened block is not written past its end.
        for (Size i = 8; i + 4 <= GetHandleSize(handle); i += 4)
            std::memcpy(*handle + i, &kFill, 4);
    }
    ~Block() { DisposeHandle(handle); }
    // The destructor disposes of the handle, so a copy would dispose of it twice.
    Block(const Block&) = delete;
    Block& operator=(const Block&) = delete;
    // The caller passes the column count the block was built with. at(1, 2, 3) reads pixel 5, at
    // byte 8 + 5 * 4 = 28.
    uint32_t at(int row, int column, int columns) const {
        uint32_t p;
        std::memcpy(
            &p, *handle + 8 + (std::size_t(row) * std::size_t(columns) + std::size_t(column)) * 4,
            4);
        return p;
    }
    static constexpr uint32_t kFill = 0xEEEEEEu;
    Handle handle;
};

struct Grey : IColorNeighbours {
    bool grayscaleColorMode() override { return true; }
};

class ColorIndicators : public ColorTest {
protected:
    // The brush state outlives a test, and ResetColors puts back only its colours, so the clone
    // setting is cleared here, even after a failed check.
    void TearDown() override {
        active_brush().bdef.clone_sample = 0;
        ColorTest::TearDown();
    }
};

} // namespace

TEST_F(ColorIndicators, FillsActOnlyOnRequestAndInsideTheirBlock) {
    active_brush().BSR.cur_color = 0x123456u;
    using Fill = int16_t (*)(Handle, const Rect*, int16_t, bool*);
    // The four fills share one signature, and in every case here they return the status they were
    // given, whether or not they drew.
    for (Fill fill :
         {&compute_flat_color, &compute_variable_color, &compute_cur_color, &compute_bkg_color}) {
        Block other(4, 4);
        EXPECT_EQ(fill(other.handle, nullptr, 1, nullptr), 1);
        EXPECT_EQ(other.at(2, 2, 4), Block::kFill) << "status 1 draws nothing";
        Block empty(0, 5), lying(4, 4, /*spare=*/16);
        EXPECT_EQ(fill(empty.handle, nullptr, kFillCompute, nullptr), kFillCompute);
        // A header claiming more rows than the handle holds is not trusted.
        EXPECT_EQ(fill(lying.handle, nullptr, kFillCompute, nullptr), kFillCompute);
        // This pixel lies inside the shortened handle, so finding it untouched shows that the
        // whole fill was refused, not just the missing row.
        EXPECT_EQ(lying.at(0, 1, 4), Block::kFill);
        EXPECT_EQ(fill(nullptr, nullptr, kFillCompute, nullptr), kFillCompute);
    }
}

TEST_F(ColorIndicators, GreyModeAndCloneColour) {
    active_brush().BSR.cur_color = 0x123456u;
    {
        Grey grey;
        // The grey mode lasts only for this inner block; the flat swatch further down expects the
        // full colour again.
        orvella_test::ScopedSlot<ColorNeighbours> slot(&grey);
        Block block(2, 3);
        compute_flat_color(block.handle, nullptr, kFillCompute, nullptr);
        // The grey is the colour's low byte, 0x56, repeated in all three channels.
        EXPECT_EQ(block.at(1, 2, 3), 0x565656u);
    }
    active_brush().bdef.clone_sample = 1;
    Block flat(2, 3), square(6, 6);
    compute_flat_color(flat.handle, nullptr, kFillCompute, nullptr);
    EXPECT_EQ(flat.at(0, 0, 3), 0x123456u) << "the flat swatch ignores the clone colour";
    // Starts as true so that the false checked below must have been written by the fill.
    bool redraw = true;
    compute_cur_color(square.handle, nullptr, kFillCompute, &redraw);
    EXPECT_EQ(square.at(3, 3, 6), Utility::rgb2gray(0x123456u));
    EXPECT_FALSE(redraw);
}

TEST_F(ColorIndicators, ActiveSquareHasTheWiderFrame) {
    active_brush().BSR.cur_color = 0x0000FFu;
    active_brush().BSR.bkg_color = 0x00FF00u;
    CurrentColor& colors = CurrentColor::instance();
    for (bool mainActive : {true, false}) {
        SCOPED_TRACE(mainActive);
        if (mainActive)
            colors.activateForeColor(false);
        else
            colors.activateBackColor(false);
        Block main(6, 6), back(6, 6);
        compute_cur_color(main.handle, nullptr, kFillCompute, nullptr);
        compute_bkg_color(back.handle, nullptr, kFillCompute, nullptr);
        const Block& wide = mainActive ? main : back;
        const Block& narrow = mainActive ? back : main;
        const uint32_t narrowColour = mainActive ? 0x00FF00u : 0x0000FFu;
        const uint32_t wideColour = mainActive ? 0x0000FFu : 0x00FF00u;
        // In the active square black reaches row and column 1 and the colour starts at 2. In the
        // other, black is checked at 0 and the colour already fills 1 to 4.
        EXPECT_EQ(wide.at(1, 3, 6), 0u);
        EXPECT_EQ(wide.at(3, 1, 6), 0u);
        EXPECT_EQ(wide.at(2, 2, 6), wideColour);
        EXPECT_EQ(narrow.at(0, 3, 6), 0u);
        EXPECT_EQ(narrow.at(3, 0, 6), 0u);
        EXPECT_EQ(narrow.at(1, 1, 6), narrowColour);
        EXPECT_EQ(narrow.at(4, 4, 6), narrowColour);
    }
    colors.activateForeColor(false);
}

TEST_F(ColorIndicators, VariableSwatchLeavesPaintingsRandomSequence) {
    // The procedure is shared engine state and is put back by hand at the end. The checks between
    // are EXPECTs, so a failed one still gets there.
    Brush::color_modify_proc saved = *engine_context().standard_colormodifyproc;
    *engine_context().standard_colormodifyproc = [](Brush::BrushCMPMessage m,
                                                    Brush::BrushTrackingState*, uint32_t* c) {
        if (m == Brush::kCMPIsActive) return true;
        if (m == Brush::kCMPWorksInHSV) return false;
        // Each call moves the seed on and makes a colour from it, so neighbouring pixels differ
        // and any use of the random sequence shows in the seed.
        Utility::rnd();
        *c = uint32_t(Utility::seed) & 0xFFFFFFu;
        return true;
    };
    CurrentColor::instance().activateForeColor(false);
    Utility::rnd();
    const int seedBefore = Utility::seed;
    Block varied(3, 4), square(6, 6);
    compute_variable_color(varied.handle, nullptr, kFillCompute, nullptr);
    compute_cur_color(square.handle, nullptr, kFillCompute, nullptr);
    // The 12 pixels of the first block alone advance the seed many times, so it can match only if
    // the fills restore it.
    EXPECT_EQ(Utility::seed, seedBefore);
    EXPECT_NE(varied.at(0, 0, 4), varied.at(0, 1, 4)) << "each pixel is varied anew";
    // The main colour is active, so its frame takes rows and columns 0 and 1; these two pixels are
    // the first inside it.
    EXPECT_NE(square.at(2, 2, 6), square.at(2, 3, 6));
    EXPECT_EQ(square.at(1, 2, 6), 0u) << "the frame stays black";
    *engine_context().standard_colormodifyproc = saved;
}

TEST_F(ColorIndicators, MarksFollowHueSaturationAndValue) {
    ColorIndicator ring;
    ring.bounds = Rect{0, 0, 100, 100};
    ring.top = 0, ring.left = 0, ring.bottom = 6, ring.right = 6;
    place_ring_indicator(ring, 0);
    // The bounds centre is 50 and half the mark is 3, so left comes to 46 and top to 50 + 41 - 3 =
    // 88.
    EXPECT_EQ(ring.left + 3 + 1, 50) << "hue 0 is straight below the centre";
    EXPECT_EQ(ring.top + 3, 50 + 41);
    EXPECT_EQ(ring.right - ring.left, 6) << "the mark keeps its size";

    ColorIndicator strip;
    strip.bounds = Rect{0, 10, 16, 266};
    strip.top = 0, strip.left = 0, strip.bottom = 8, strip.right = 8;
    // The strip is 256 wide and starts at column 10, so hue 128 centres the 8-pixel mark on column
    // 138, with left at 134. Its top of 12 puts its middle on the bottom edge, 16.
    place_hue_picker_indicator(strip, 128);
    EXPECT_EQ(strip.left + 4 - 10, 128);
    EXPECT_EQ(strip.top, 12);
    ColorIndicator upright;
    upright.bounds = Rect{0, 0, 256, 16};
    upright.bottom = 8, upright.right = 8;
    // This strip is 256 high and 16 wide, so the hue moves the mark down instead of across: 64
    // gives a top of 60.
    place_hue_picker_indicator(upright, 64);
    EXPECT_EQ(upright.top + 4, 64);

    std::vector<uint32_t> pixels(33 * 21, 0xEEEEEEu);
    TrianglePicture picture{pixels.data(), 33, 21};
    ColorIndicator triangle;
    // The bounds are as large as the picture, 33 by 21, so picture positions only need the corner
    // (row 5, column 7) added.
    triangle.bounds = Rect{5, 7, 26, 40};
    triangle.bottom = 4, triangle.right = 4;
    place_triangle_indicator(triangle, picture, 200, 255);
    EXPECT_EQ(triangle.left + 2, 7) << "value 255 is the top row, with no width";
    EXPECT_EQ(triangle.top + 2, 5);
    place_triangle_indicator(triangle, picture, 255, 128);
    // Value 128 is about halfway down rows 0 to 20, row 10, where full saturation reaches the last
    // column, 32.
    EXPECT_EQ(triangle.top + 2, 5 + 10);
    EXPECT_EQ(triangle.left + 2, 7 + 32) << "the middle row is the widest";
    const ColorIndicator before = triangle;
    place_triangle_indicator(triangle, TrianglePicture{}, 0, 0);
    EXPECT_EQ(triangle.left, before.left) << "no picture: the mark stays";
}

TEST_F(ColorIndicators, TrianglePictureShowsTheActiveHue) {
    CurrentColor::instance().activateForeColor(false);
    CurrentColor::instance().setForeRGB(0xFF0000u);
    std::vector<uint32_t> pixels(9 * 5, 0xEEEEEEu);
    ASSERT_TRUE(triangle_calc(TrianglePicture{pixels.data(), 9, 5}));
    EXPECT_EQ(pixels[0], 0xFFFFFFu) << "top row: full value, no saturation";
    EXPECT_EQ(pixels[1], 0xEEEEEEu) << "outside the triangle is untouched";
    // The right end of the middle row has full saturation and half value, 127. The packed colour
    // holds hue in the top byte, then saturation, then value; the shift binds before the |.
    EXPECT_EQ(pixels[2 * 9 + 8],
              Utility::hsv2rgb((CurrentColor::instance().foreHSV & 0xFF000000u) | 0xFF0000u | 127u << 8) &
                  0xFFFFFFu);
    // Pictures too small for a triangle are drawn without dividing by zero.
    for (int height : {1, 2}) {
        std::vector<uint32_t> small(std::size_t(4 * height), 0u);
        EXPECT_TRUE(triangle_calc(TrianglePicture{small.data(), 4, height}));
    }
    EXPECT_FALSE(triangle_calc(TrianglePicture{}));
}
