/*
 * Draws guides, a guide dot, the brush ghost and plain primitives through a CNOverlayContext onto
 * a test surface, then checks single pixels and the bounds of the ink. The fixture gives each test
 * a 200 by 150 canvas with a window of the same size, and Window turns canvas positions into the
 * window positions where ink is expected. In each test the overlay context lives in an inner block
 * that ends before any pixel is read.
 */
#include <gtest/gtest.h>

#include <memory>

#include "document/ghost_drawing.h"
#include "document/guides.h"
#include "document/neutral/neutral_overlay.h"
#include "ghost_fixture.h"
#include "surface_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace ghost_test {
namespace {

using neutral_test::Surface;
using Zantiq::Neutral::CNOverlayContext;
using Zantiq::Neutral::CNRect;

class OverlayDrawingTest : public GhostTest {
protected:
    void SetUp() override {
        GhostTest::SetUp();
        c = MakeCanvas(200, 150);
        ASSERT_NE(c, nullptr);
        area = OpenWindow(*c, 200, 150)->area();
        EditArea::SetCurrent(area);
    }
    Point Window(int h, int v) {
        // Point takes the vertical coordinate first, so Window(20, 0) builds {0, 20}.
        Point picture{int16_t(v), int16_t(h)}, window;
        area->picture_point_to_window_point(&picture, &window);
        return window;
    }
    Picture::canvas* c = nullptr;
    doc_test::RecordingArea* area = nullptr;
};

TEST_F(OverlayDrawingTest, GuidesDrawAsOnePixelLinesInTheirColours) {
    // Guide positions are fixed point with 16 fraction bits, so 20 << 16 is canvas column 20; true
    // makes the guide vertical.
    add_guide_direct(c, 20 << 16, true);
    add_guide_direct(c, 30 << 16, false)->color = 0x00FF0000;
    c->guides->flag1 = 1;
    Surface s(200, 150);
    {
        CNOverlayContext overlay(s.ctx());
        draw_guides(*area, overlay);
    }
    // A guide fixes one coordinate only, so just v.h and h.v of these two points are used below.
    const Point v = Window(20, 0), h = Window(0, 30);
    // The vertical guide: column v.h, black, one pixel wide.
    EXPECT_EQ(s.At(v.h, 60), neutral_test::kBlack);
    EXPECT_EQ(s.At(v.h - 1, 60), neutral_test::kWhite);
    EXPECT_EQ(s.At(v.h + 1, 60), neutral_test::kWhite);
    // The horizontal one in its red, one row.
    EXPECT_EQ(s.At(120, h.v), 0xFFFF0000u);
    EXPECT_EQ(s.At(120, h.v - 1), neutral_test::kWhite);
    EXPECT_EQ(s.At(120, h.v + 1), neutral_test::kWhite);
    // Nothing else was drawn.
    const CNRect ink = s.InkBounds();
    EXPECT_LE(ink.x, float(v.h));
    EXPECT_LE(ink.y, float(h.v));
}

TEST_F(OverlayDrawingTest, GuideDotsAreFilledTriangles) {
    one_guide_rec* g = add_guide_direct(c, 50 << 16, true);
    // The guide's colour word has a zero top byte, yet the pixel is expected as 0xFF0000FF, fully
    // opaque.
    g->color = 0x000000FF;
    Surface s(200, 150);
    const Rect ruler{0, 0, 15, 200};
    {
        CNOverlayContext overlay(s.ctx());
        overlay.SetPen(0xFF000000u, 0); // no outline
        draw_guide_dot(*area, g, true, ruler, overlay);
    }
    const int x = Window(50, 0).h;
    // The triangle (x - 4, 7), (x + 4, 7), (x, 12) is blue inside.
    EXPECT_EQ(s.At(x, 9), 0xFF0000FFu);
    EXPECT_EQ(s.At(x, 5), neutral_test::kWhite);
    EXPECT_EQ(s.At(x - 6, 9), neutral_test::kWhite);
    const CNRect ink = s.InkBounds();
    // The corners span x - 4 to x + 4 and 7 to 12; the upper limits x + 6 and 14 leave two pixels
    // of room for the edges.
    EXPECT_GE(ink.x, float(x - 4));
    EXPECT_LE(ink.x + ink.width, float(x + 6));
    EXPECT_GE(ink.y, 7.0f);
    EXPECT_LE(ink.y + ink.height, 14.0f);
}

TEST_F(OverlayDrawingTest, TheBrushGhostRingDrawsAroundTheDab) {
    bdef().radius = 10;
    bdef().thinness = 0.5f;
    COverlayBrushGhost ghost(area);
    ghost.move(DocPoint{100, 70});
    Surface s(200, 150);
    {
        CNOverlayContext overlay(s.ctx());
        ghost.draw(overlay);
    }
    const CNRect ink = s.InkBounds();
    // Without ink the bounds mean nothing and the probe at ink.y below would be pointless, so the
    // test stops here.
    ASSERT_GT(ink.width, 0);
    // The ring: half width 12.5, half height 6 around (100, 70), not filled.
    EXPECT_NEAR(ink.x + ink.width / 2, 100.5, 1.0);
    EXPECT_NEAR(ink.y + ink.height / 2, 70.5, 1.0);
    // Twice the half sizes plus a pixel for the line itself: 2 * 12.5 + 1 = 26 and 2 * 6 + 1 = 13.
    EXPECT_NEAR(ink.width, 26, 2);
    EXPECT_NEAR(ink.height, 13, 2);
    EXPECT_EQ(s.At(100, 70), neutral_test::kWhite);
    EXPECT_NE(s.At(100, int(ink.y)), neutral_test::kWhite);
}

TEST_F(OverlayDrawingTest, TextAndRectanglesThroughTheOverlayContext) {
    Surface s(120, 40);
    {
        CNOverlayContext overlay(s.ctx(), L"DejaVu Sans", 12.0f);
        overlay.SetBrush(0xFF00FF00u);
        overlay.FillRect(Rect{2, 3, 6, 9}); // top, left, bottom, right
        overlay.SetPen(0xFF000000u, 1);
        overlay.DrawText(L"128", 40, 10);
        // Wide pens draw wide lines.
        overlay.SetPen(0xFFFF0000u, 3);
        overlay.DrawLine(100, 20, 110, 20);
    }
    // Right and bottom are exclusive: the rectangle fills columns 3 to 8 and rows 2 to 5, so
    // column 9 and row 6 stay white.
    EXPECT_EQ(s.At(3, 2), 0xFF00FF00u);
    EXPECT_EQ(s.At(8, 5), 0xFF00FF00u);
    EXPECT_EQ(s.At(9, 5), neutral_test::kWhite);
    EXPECT_EQ(s.At(3, 6), neutral_test::kWhite);
    // The label lies below and right of its corner, in the pen's colour.
    int dark = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 100; ++x) {
            const uint32_t p = s.At(x, y);
            // Starting at column 10 skips the green rectangle, and the loop's end at 100 keeps the
            // red line out, so what remains is the label.
            if (x >= 10 && p != neutral_test::kWhite && p != 0xFF00FF00u) {
                EXPECT_GE(x, 39);
                EXPECT_GE(y, 10);
                dark += p == neutral_test::kBlack;
            }
        }
    // The position checks above would also pass for a label that drew nothing; this count makes
    // sure there is text.
    EXPECT_GT(dark, 5);
    // A width of 3 centred on row 20 covers rows 19 to 21.
    EXPECT_EQ(s.At(105, 19), 0xFFFF0000u);
    EXPECT_EQ(s.At(105, 21), 0xFFFF0000u);
}

} // namespace
} // namespace ghost_test
