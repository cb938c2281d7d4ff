// Drawing the mixer pad into its view: where a view pixel falls on the pad,
// the frame and the colour beside the pad, block means when zoomed out and
// single pixels while painting, the buffer's rows and the handle form.
#include "mixer_fixture.h"

#include "color/mixer/mixer_paint.h"

#include <cstring>

namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

using mixer_test::MixerPadTest;

constexpr uint32_t kBackground = 0xFFFFFFFBu;

TEST_F(MixerPadTest, CentredViewShowsTheMiddleOfThePad) {
    Paint(800, 800, 0xFF112233u);
    pad().generatePixelRowPointers(200, 150, 2, 1, 400, 300);
    const unsigned int* row = pad().getPixelRowPointer(0);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[0], 0xFF112233u);
    EXPECT_EQ(row[1], kBackground);
    EXPECT_EQ(pad().ViewWidth(), 400);
    EXPECT_EQ(pad().ViewHeight(), 300);
}

TEST_F(MixerPadTest, TheViewsOutermostPixelsAreTheFrame) {
    // Paint where the view's corners and edges fall.
    for (int x = 600; x < 1000; ++x) {
        Paint(x, 650, 0xFFFF0000u);
        Paint(x, 949, 0xFFFF0000u);
    }
    pad().generatePixelRowPointers(0, 0, 400, 300, 400, 300);
    for (short y : {short(0), short(299)})
        for (int x = 0; x < 400; ++x) ASSERT_EQ(pad().getPixelRowPointer(y)[x], 0x666666u) << x;
    for (short y = 0; y < 300; ++y) {
        ASSERT_EQ(pad().getPixelRowPointer(y)[0], 0x666666u);
        ASSERT_EQ(pad().getPixelRowPointer(y)[399], 0x666666u);
    }
    EXPECT_EQ(pad().getPixelRowPointer(1)[1], kBackground);
}

TEST_F(MixerPadTest, ZoomedOutBesideThePadIsItsOwnColour) {
    CColorMixCanvas::SetParams(0.25f, gCRPoint{0, 0}, kBackground, false);
    pad().generatePixelRowPointers(0, 0, 600, 100, 600, 400);
    const unsigned int* row = pad().getPixelRowPointer(50);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row[399], kBackground);
    for (int x : {400, 450, 598}) EXPECT_EQ(row[x], 0x606060u) << x;
    EXPECT_EQ(row[599], 0x666666u);
}

TEST_F(MixerPadTest, ZoomedOutBlocksAreMeansAndPaintingShowsSinglePixels) {
    CColorMixCanvas::SetParams(0.5f, gCRPoint{0, 0}, kBackground, false);
    // A 2 by 2 block with paint on one pixel, and a fully covered one.
    Paint(20, 20, 0xFFFF0000u);
    for (int y : {40, 41})
        for (int x : {20, 21}) Paint(x, y, x == 20 ? 0xFFFF0000u : 0xFF0000FFu);
    pad().generatePixelRowPointers(10, 10, 1, 11, 800, 800);
    const uint32_t quarter = Mixer::CompositeOverBackground(0x3FFF0000u, kBackground);
    EXPECT_EQ(pad().getPixelRowPointer(0)[0], quarter | 0xFF000000u);
    EXPECT_EQ(pad().getPixelRowPointer(10)[0], 0xFF7F007Fu);
    // While a pointer is down the view shows single pad pixels.
    pad().SelectTool(kMixerToolSample);
    ASSERT_EQ(pad().MouseDown(30, 30, 0), 1);
    pad().generatePixelRowPointers(10, 10, 1, 11, 800, 800);
    EXPECT_EQ(pad().getPixelRowPointer(0)[0], 0xFFFF0000u);
    EXPECT_EQ(pad().getPixelRowPointer(10)[0], 0xFFFF0000u);
    pad().MouseUp(30, 30, 0);
    pad().generatePixelRowPointers(10, 10, 1, 1, 800, 800);
    EXPECT_EQ(pad().getPixelRowPointer(0)[0], quarter | 0xFF000000u);
}

TEST_F(MixerPadTest, RowPointersExistOnlyForARenderedBuffer) {
    CColorMixCanvas::Finalize();
    EXPECT_EQ(pad().getPixelRowPointer(0), nullptr);
    pad().generatePixelRowPointers(0, 0, 10, 5, 400, 300);
    EXPECT_NE(pad().getPixelRowPointer(4), nullptr);
    EXPECT_EQ(pad().getPixelRowPointer(5), nullptr);
    EXPECT_EQ(pad().getPixelRowPointer(-1), nullptr);
    pad().generatePixelRowPointers(0, 0, 0, 5, 400, 300);
    EXPECT_EQ(pad().getPixelRowPointer(0), nullptr);
}

TEST_F(MixerPadTest, RenderIntoAHandleClearsTheTopByte) {
    EXPECT_EQ(pad().Render(nullptr, ::Rect{0, 0, 2, 2}, ::Rect{0, 0, 300, 400}), kMixerMissing);
    Paint(800, 800, 0xFF112233u);
    // Header (top, left, bottom, right), then 2 rows of 3 pixels.
    std::vector<char> block(8 + 2 * 3 * 4, 0);
    const int16_t header[4] = {0, 0, 2, 3};
    std::memcpy(block.data(), header, sizeof header);
    char* pixels = block.data();
    ASSERT_EQ(pad().Render(&pixels, ::Rect{150, 199, 152, 202}, ::Rect{0, 0, 300, 400}), kMixerOk);
    uint32_t out[6];
    std::memcpy(out, block.data() + 8, sizeof out);
    EXPECT_EQ(out[0], kBackground & 0xFFFFFFu);
    EXPECT_EQ(out[1], 0x112233u);
    // The same at scale 0.5, where the block mean is shown.
    CColorMixCanvas::SetParams(0.5f, gCRPoint{0, 0}, kBackground, false);
    Paint(20, 20, 0xFFFF0000u);
    ASSERT_EQ(pad().Render(&pixels, ::Rect{10, 10, 11, 11}, ::Rect{0, 0, 800, 800}), kMixerOk);
    std::memcpy(out, block.data() + 8, sizeof out);
    EXPECT_EQ(out[0], Mixer::CompositeOverBackground(0x3FFF0000u, kBackground) & 0xFFFFFFu);
}

} // namespace
