/*
 * Checks the cairo drawing context pixel by pixel: shapes, text, clipping, translation and
 * blending. A typical test makes a small Surface, selects a pen, brush or font on its ctx(),
 * draws, and reads the result back through Picture(), InkBounds() or At(). In a picture string #
 * is a pixel wholly in the asked colour, ? a partly covered one and . an untouched one. Selections
 * stay on the context from call to call, while Fill(kWhite) wipes only the pixels, so later steps
 * of a test build on the earlier ones.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "document/neutral/neutral_cairo.h"
#include "surface_fixture.h"

namespace neutral_test {
namespace {

// End points are moved to pixel centres, half a pixel right and down, so a one-pixel line fills
// one row or column instead of spreading over two. From (1, 2) to (5, 2) the ink runs from 1.5 to
// 5.5: pixels 2 to 4 are full, 1 and 5 half covered. An end point at x = 6 has its half pixel off
// the 6-wide surface, which is why such lines show a full last pixel.
TEST(NeutralDrawTest, LinesPassThroughPixelCentres) {
    struct Case {
        CNPoint a, b;
        const char* picture;
    };
    const Case cases[] = {
        // The top row; butt caps end at the end points' centres, so the
        // first and last pixels are half covered.
        {{0, 0}, {6, 0}, "?#####\n......\n......\n"},
        {{-1, 1}, {6, 1}, "......\n######\n......\n"},
        {{1, 2}, {5, 2}, "......\n......\n.?###?\n"},
        {{3, -1}, {3, 3}, "...#..\n...#..\n...#..\n"},   // a column
        {{0, -1}, {6, -1}, "......\n......\n......\n"},  // above the surface
    };
    for (const Case& c : cases) {
        Surface s(6, 3);
        s.ctx().SetPen(CNPen::BlackPen());
        s.ctx().DrawLine(c.a, c.b);
        EXPECT_EQ(s.Picture(), c.picture) << c.a.x << "," << c.a.y << " - " << c.b.x << "," << c.b.y;
    }
}

// A fill of (x, y, w, h) covers columns x to x + w - 1 and rows y to y + h - 1. A frame runs along
// columns x and x + w and rows y - 1 and y + h - 1, so it is one pixel larger both ways and starts
// one row higher.
TEST(NeutralDrawTest, FilledRectanglesCoverExactlyTheirPixelsAndFramesSitOnTheirEdges) {
    Surface s(8, 6);
    s.ctx().SetBrush(CNBrush::BlackBrush());
    s.ctx().FillRect(CNRect(1, 1, 3, 2));
    EXPECT_EQ(s.Picture(), "........\n.###....\n.###....\n........\n........\n........\n");

    // A one-pixel frame of (1, 2, 5, 3) covers rows 1 and 4, columns 1 and 6.
    s.Fill(kWhite);
    s.ctx().SetPen(CNPen::BlackPen());
    s.ctx().DrawRect(CNRect(1, 2, 5, 3));
    EXPECT_EQ(s.Picture(), "........\n.######.\n.#....#.\n.#....#.\n.######.\n........\n");

    // At the top the frame's upper row lies outside the surface.
    s.Fill(kWhite);
    // The upper row is 0 - 1 = -1 and is cut off; the lower is 0 + 2 - 1 = 1, so row 0 shows just
    // the two sides.
    s.ctx().DrawRect(CNRect(0, 0, 3, 2));
    EXPECT_EQ(s.Picture(), "#..#....\n####....\n........\n........\n........\n........\n");
}

TEST(NeutralDrawTest, OvalsStayWithinTheirBounds) {
    struct Case {
        CNRect r;
        bool fill;
    };
    for (const Case& c : {Case{{3, 4, 20, 12}, true}, Case{{3, 4, 20, 12}, false},
                          Case{{10, 2, 7, 18}, true}}) {
        Surface s(30, 24);
        s.ctx().SetPen(CNPen::BlackPen());
        s.ctx().SetBrush(CNBrush::BlackBrush());
        if (c.fill)
            s.ctx().FillOval(c.r);
        else
            s.ctx().DrawOval(c.r);
        // Filled: inside the rectangle's pixels; stroked: inside the frame's.
        const CNRect allowed = c.fill ? c.r : CNRect(c.r.x, c.r.y - 1, c.r.width + 1, c.r.height + 1);
        // For (3, 4, 20, 12) a stroked oval may ink (3, 3, 21, 13), the box that a DrawRect frame
        // of the same rectangle takes.
        const CNRect ink = s.InkBounds();
        EXPECT_GE(ink.x, allowed.x);
        EXPECT_GE(ink.y, allowed.y);
        EXPECT_LE(ink.x + ink.width, allowed.x + allowed.width);
        EXPECT_LE(ink.y + ink.height, allowed.y + allowed.height);
        // ...and reaching close to every side.
        EXPECT_LE(ink.x, allowed.x + 1);
        EXPECT_GE(ink.x + ink.width, allowed.x + allowed.width - 1);
        // The bounds alone cannot tell a solid oval from an outline, so the centre pixel decides.
        // For (10, 2, 7, 18) that is (13, 11), 13.5 being cut to 13.
        if (c.fill) {
            EXPECT_EQ(s.At(int(c.r.x + c.r.width / 2), int(c.r.y + c.r.height / 2)), kBlack);
        } else {
            EXPECT_EQ(s.At(int(c.r.x + c.r.width / 2), int(c.r.y + c.r.height / 2)), kWhite);
        }
    }
    // An oval with no extent draws nothing and leaves the context usable.
    Surface s(8, 8);
    s.ctx().SetBrush(CNBrush::BlackBrush());
    // A cairo context that has run into an error ignores later drawing, so the single pixel filled
    // next proves that the empty oval caused none.
    s.ctx().FillOval(CNRect(2, 2, 0, 5));
    s.ctx().FillRect(CNRect(0, 0, 1, 1));
    EXPECT_EQ(s.InkBounds().width, 1.0f);
}

TEST(NeutralDrawTest, CirclesAreOvalsAroundTheCentre) {
    Surface circle(30, 30), oval(30, 30);
    circle.ctx().SetPen(nullptr);
    // The second point lies on the circle and gives the radius: from (10, 10) to (13, 14) is 3
    // across and 4 down, so 5, and the matching oval starts at 10 - 5 = 5 with an extent of 10.
    circle.ctx().DrawCircle(CNPoint(10, 10), CNPoint(13, 14)); // radius 5
    oval.ctx().SetPen(nullptr);
    oval.ctx().DrawOval(CNRect(5, 5, 10, 10));
    EXPECT_EQ(circle.Picture(), oval.Picture());
    EXPECT_GT(circle.InkBounds().width, 0);

    circle.Fill(kWhite);
    oval.Fill(kWhite);
    // Here the radius is passed as a number: 12 - 6 = 6 is the oval's corner and 2 * 6 = 12 its
    // extent.
    circle.ctx().FillCircle(CNPoint(12, 12), 6.0f);
    oval.ctx().FillOval(CNRect(6, 6, 12, 12));
    EXPECT_EQ(circle.Picture(), oval.Picture());
}

TEST(NeutralDrawTest, PolygonsFillOrStrokeAndNullSelectsTheBlackStockObjects) {
    // The corners name pixels, and the shape joins their centres. Stroked, it therefore inks
    // columns and rows 1 to 4, four pixels a side for a distance of 3. The last two flags of
    // DrawPoly ask for a stroke and for a fill.
    const CNPoint square[4] = {{1, 1}, {4, 1}, {4, 4}, {1, 4}};
    Surface s(6, 6);
    // No pen set yet: strokes use the black stock pen.
    s.ctx().DrawPoly(square, 4, true, true, false);
    EXPECT_EQ(s.Picture(), "......\n.####.\n.#..#.\n.#..#.\n.####.\n......\n");

    // Fill wins over stroke; the fill covers the centres' polygon.
    std::unique_ptr<CNBrush> red(CNBrush::Create(0xFFFF0000u));
    s.Fill(kWhite);
    s.ctx().SetBrush(red.get());
    // The filled area runs from 1.5 to 4.5 both ways: pixels 2 and 3 are full, those along the
    // edges half covered and the corners a quarter.
    s.ctx().DrawPoly(square, 4, true, true, true);
    EXPECT_EQ(s.Picture(0xFFFF0000u), "......\n.????.\n.?##?.\n.?##?.\n.????.\n......\n");

    // Neither flag, or no points: nothing.
    s.Fill(kWhite);
    s.ctx().DrawPoly(square, 4, true, false, false);
    s.ctx().DrawPoly(square, 0, true, true, true);
    s.ctx().DrawPoly(nullptr, 4, true, true, true);
    EXPECT_EQ(s.InkBounds().width, 0);

    // A polygon is stroked one pixel wide whatever the pen's width; a pen of
    // another platform is ignored and a null pen selects black.
    std::unique_ptr<CNPen> wide(CNPen::Create(0xFF0000FFu, 3.0f));
    s.ctx().SetPen(wide.get());
    // A pen built directly from the base class, not by CNPen::Create, is the foreign one.
    // Selecting it keeps the previous selection; it does not fall back to black.
    CNPen foreign(0xFF00FF00u, 1.0f);
    s.ctx().SetPen(&foreign);
    EXPECT_EQ(s.ctx().CurrentPen(), wide.get());
    s.ctx().DrawPoly(square, 4, true, true, false);
    EXPECT_EQ(s.Picture(0xFF0000FFu), "......\n.####.\n.#..#.\n.#..#.\n.####.\n......\n");
    // wide and red are declared after s and so are destroyed before it. Going back to the stock
    // objects leaves the context without a pointer to either.
    s.ctx().SetPen(nullptr);
    EXPECT_EQ(s.ctx().CurrentPen(), CNPen::BlackPen());
    s.ctx().SetBrush(nullptr);
    EXPECT_EQ(s.ctx().CurrentBrush(), CNBrush::BlackBrush());
}

TEST(NeutralDrawTest, WidePensAndCurves) {
    Surface s(10, 6);
    std::unique_ptr<CNPen> pen(CNPen::Create(kBlack, 3.0f));
    s.ctx().SetPen(pen.get());
    // The width spreads evenly about the centre line at 2.5, from 1 to 4, so rows 1 to 3 are
    // inked. It does not lengthen the line: the ends stay at 1.5 and 8.5, leaving pixels 1 and 8
    // half covered.
    s.ctx().DrawLine(CNPoint(1, 2), CNPoint(8, 2));
    EXPECT_EQ(s.Picture(), "..........\n.?######?.\n.?######?.\n.?######?.\n..........\n..........\n");

    // A straight curve is a line.
    s.Fill(kWhite);
    s.ctx().SetPen(CNPen::BlackPen());
    // With its four points in one row the curve has the coverage of a line from 0.5 to 10.5, so
    // pixel 0 is half covered and the far end falls off the surface.
    s.ctx().DrawCurve(CNCurve({0, 4}, {3, 4}, {6, 4}, {10, 4}));
    EXPECT_EQ(s.Picture(), "..........\n..........\n..........\n..........\n?#########\n..........\n");
}

TEST(NeutralDrawTest, ClippingAndTranslationMoveAndBoundDrawing) {
    Surface s(8, 4);
    s.ctx().SetBrush(CNBrush::BlackBrush());
    // The clip holds columns 2 to 4 and rows 1 to 2, and cuts a fill of the whole surface down to
    // them.
    s.ctx().SetClipRect(CNRect(2, 1, 3, 2));
    s.ctx().FillRect(CNRect(0, 0, 8, 4));
    EXPECT_EQ(s.Picture(), "........\n..###...\n..###...\n........\n");
    s.ctx().ResetClip();
    s.Fill(kWhite);
    s.ctx().Translate(3, 1);
    s.ctx().FillRect(CNRect(0, 0, 2, 2));
    s.ctx().SetPen(nullptr);
    // Moved by (3, 1) the line goes from (-1, 3) to (2, 3), so its ink ends at 2.5 and pixel 2 is
    // half covered.
    s.ctx().DrawLine(CNPoint(-4, 2), CNPoint(-1, 2));
    EXPECT_EQ(s.Picture(), "........\n...##...\n...##...\n##?.....\n");
    // Patterns keep their phase to the surface under a translation.
    s.ctx().ResetTransform();
    s.Fill(kWhite);
    // The fill lands on surface columns 1 to 4, where the odd ones are black. Had the pattern
    // moved along with the translation, columns 2 and 4 would be black instead.
    s.ctx().Translate(1, 0);
    s.ctx().SetBrush(CNBrush::Checkered1Brush());
    s.ctx().FillRect(CNRect(0, 0, 4, 1));
    EXPECT_EQ(s.Picture(), ".#.#....\n........\n........\n........\n");
}

// Black at alpha 128 blended over white leaves 255 - 128 = 127, or 0x7F, in each colour channel
// and the pixel opaque. In high-speed mode the brush's word replaces the pixel, alpha included, so
// nothing of the white remains.
TEST(NeutralDrawTest, RenderingModesAndTranslucentColours) {
    std::unique_ptr<CNBrush> half(CNBrush::Create(0x80000000u));
    Surface s(2, 1);
    s.ctx().SetBrush(half.get());
    s.ctx().FillRect(CNRect(0, 0, 1, 1)); // source-over: a darker white
    s.ctx().SetRenderingModeHighSpeed();
    s.ctx().FillRect(CNRect(1, 0, 1, 1)); // copy: the translucent black itself
    EXPECT_EQ(s.At(0, 0), 0xFF7F7F7Fu);
    EXPECT_EQ(s.At(1, 0), 0x80000000u);
    s.ctx().SetRenderingModeHighQuality();
    s.ctx().SetBrush(CNBrush::MidGrayBrush());
    s.Fill(kWhite);
    s.ctx().FillRect(CNRect(0, 0, 2, 1));
    EXPECT_EQ(s.At(0, 0), 0xFFBFBFBFu);
}

// A context needs a cairo surface to draw on. Given a plain CNDrawingSurface, or a cairo one that
// wraps nothing, it has no port, and its drawing calls must return without using one. Creating an
// image does not depend on the port.
TEST(NeutralDrawTest, AContextOnAnotherSurfaceDrawsNothing) {
    CNDrawingSurface other;
    CNDrawingContext_Cairo ctx(&other);
    EXPECT_EQ(ctx.Port(), nullptr);
    EXPECT_EQ(ctx.Size(), CNSize(0, 0));
    ctx.SetPen(nullptr);
    ctx.DrawLine(CNPoint(0, 0), CNPoint(5, 5));
    ctx.FillRect(CNRect(0, 0, 5, 5));
    CNDrawingSurface_Cairo empty;
    CNDrawingContext_Cairo none(&empty);
    EXPECT_EQ(none.Port(), nullptr);
    std::unique_ptr<CNImage> image(none.CreateImage(false));
    EXPECT_NE(image, nullptr);
}

// A context may borrow a cairo_t that its owner goes on using. The inner block ends the pass, and
// only then is the state read: had the pass's translation stayed, the origin would be (1 + 2, 0 +
// 2) = (3, 2) instead of (1, 0), and the copying mode would still be the operator.
TEST(NeutralDrawTest, ADrawingPassLeavesTheOwnersStateAsItWas) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 4, 4);
    cairo_t* cr = cairo_create(surface);
    cairo_translate(cr, 1, 0);
    {
        CNDrawingSurface_Cairo target(surface);
        CNDrawingContext_Cairo ctx(&target, cr);
        EXPECT_EQ(ctx.Size(), CNSize(4, 4));
        ctx.SetRenderingModeHighSpeed();
        ctx.Translate(2, 2);
    }
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    EXPECT_EQ(m.x0, 1.0);
    EXPECT_EQ(m.y0, 0.0);
    EXPECT_EQ(cairo_get_operator(cr), CAIRO_OPERATOR_OVER);
    // The owner still holds its own references after the pass and releases them here.
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

TEST(NeutralDrawTest, TextLandsInsideItsMeasuredBox) {
    Surface s(120, 60);
    std::unique_ptr<CNFont> font(s.ctx().CreateFont(L"DejaVu Sans", 16.0f, false, false));
    ASSERT_NE(font, nullptr);
    s.ctx().SetFont(font.get());
    // Without a brush nothing is drawn or measured.
    EXPECT_TRUE(SameRect(s.ctx().MeasureText(L"Hg"), CNRect::ZeroRect));
    // This has to come before the loop, which selects the first brush on this context.
    s.ctx().DrawText(L"Hg", CNPoint(10, 10), 0);
    EXPECT_EQ(s.InkBounds().width, 0);

    struct Case {
        const wchar_t* text;
        bool bold, italic;
    };
    for (const Case& c : {Case{L"Hg", false, false}, Case{L"Wide text", false, false},
                          Case{L"Bold", true, false}, Case{L"Slanted", false, true},
                          Case{L"\u00c9t\u00e9 \u20ac", false, false}}) {
        SCOPED_TRACE(testing::Message() << c.bold << c.italic);
        std::unique_ptr<CNFont> f(s.ctx().CreateFont(L"DejaVu Sans", 16.0f, c.bold, c.italic));
        s.Fill(kWhite);
        s.ctx().SetFont(f.get());
        s.ctx().SetBrush(CNBrush::BlackBrush());
        const CNRect box = s.ctx().MeasureText(c.text);
        ASSERT_GT(box.width, 8);
        ASSERT_GT(box.height, 10);
        const CNPoint at(7, 9);
        s.ctx().DrawText(c.text, at, 0);
        const CNRect ink = s.InkBounds();
        ASSERT_GT(ink.width, 0);
        // Anti-aliased edges may touch the pixel just past the box's edge.
        EXPECT_GE(ink.x, at.x - 1);
        // The point given to DrawText is the top left corner of the measured box, not the
        // baseline, so no ink may appear above it.
        EXPECT_GE(ink.y, at.y);
        EXPECT_LE(ink.x + ink.width, at.x + box.width + 1);
        EXPECT_LE(ink.y + ink.height, at.y + box.height + 1);
        // The text fills most of its box's width.
        EXPECT_GT(ink.width, box.width * 0.6f);
    }
    s.ctx().SetFont(nullptr);
}

TEST(NeutralDrawTest, TurnedTextGoesClockwiseAboutItsCorner) {
    Surface s(60, 80);
    std::unique_ptr<CNFont> font(s.ctx().CreateFont(L"DejaVu Sans", 14.0f, false, false));
    ASSERT_NE(font, nullptr);
    s.ctx().SetFont(font.get());
    s.ctx().SetBrush(CNBrush::BlackBrush());
    const CNRect box = s.ctx().MeasureText(L"Turned");
    s.ctx().DrawText(L"Turned", CNPoint(30, 5), 90);
    // Turned by 90 degrees clockwise, the text runs down and its box lies to
    // the left of the corner.
    const CNRect ink = s.InkBounds();
    // The turn swaps the axes: the measured width becomes the ink's height, and the measured
    // height reaches left from x = 30. The extra pixel on either side allows for anti-aliased
    // edges.
    EXPECT_GT(ink.height, box.width * 0.6f);
    EXPECT_LE(ink.x + ink.width, 31);
    EXPECT_GE(ink.x, 30 - box.height - 1);
    EXPECT_GE(ink.y, 5);
    // font is destroyed before s, being declared after it, so it is deselected first.
    s.ctx().SetFont(nullptr);
}

// The context hands back the very pointer it was given, and setting a key again replaces the old
// one. Removing a key that was never set does no harm.
TEST(NeutralDrawTest, UserDataIsKeptUntilRemoved) {
    Surface s(1, 1);
    int a = 1, b = 2;
    s.ctx().SetUserData("font", &a);
    EXPECT_EQ(s.ctx().QueryUserData("font"), &a);
    s.ctx().SetUserData("font", &b);
    EXPECT_EQ(s.ctx().QueryUserData("font"), &b);
    s.ctx().RemoveUserData("font");
    s.ctx().RemoveUserData("never set");
    EXPECT_EQ(s.ctx().QueryUserData("font"), nullptr);
}

// The word holds alpha in its top byte, then red, green and blue. Dividing by 255 rather than 256
// makes 0xFF exactly 1; 0x33 is 51, which gives 0.2.
TEST(NeutralDrawTest, ColourWordsSplitIntoChannels) {
    float a, r, g, b;
    CNDrawingContext::PixelToARGBf(0x80FF0033u, a, r, g, b);
    EXPECT_FLOAT_EQ(a, 128.0f / 255.0f);
    EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_FLOAT_EQ(g, 0.0f);
    EXPECT_FLOAT_EQ(b, 51.0f / 255.0f);
}

} // namespace
} // namespace neutral_test
