// Rendering figures into pictures and masks: the mask-span and 16-bit colour
// arithmetic, fills under both rules, strokes, the clip and working rectangle,
// rectangles, frames, ovals, quadrilaterals and the inside shadow, each on a
// small picture against what the coverage must give.
#include "shapekernel/render_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "shape_fixture.h"
#include "shapekernel/scan_converter.h"
#include "shapekernel/shape.h"
#include "shapekernel/bezier_evaluator.h"

namespace Utility = Zantiq::Orvella::Utility;

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace render_tests {

constexpr int kOne = 0x10000;
constexpr uint32_t kWhite = 0x00FFFFFF; // opaque white (mask byte 0)
constexpr uint32_t kBlack = 0x00000000;
Utility::CFixedPoint2 P(double x, double y) { return Utility::CFixedPoint2(int(std::lround(x * kOne)), int(std::lround(y * kOne))); }
Utility::CBounds Box(double l, double t, double r, double b) {
    return Utility::CBounds(int(t * kOne), int(l * kOne), int(b * kOne), int(r * kOne));
}

std::unique_ptr<ShapeKernel::CShape> Polygon(const std::vector<Utility::CFixedPoint2>& pts,
                                             bool closed = true) {
    auto s = shape_tests::LinePath(pts, closed);
    s->fFillColour = kBlack;
    s->fStrokeColour = kBlack;
    return s;
}

struct Picture {
    Utility::CRect rect{0, 0, 32, 32};
    Utility::CPicture picture{&rect};
    explicit Picture(uint32_t fill = kWhite) { picture.Fill(CPixel(fill)); }
    uint32_t at(int x, int y) const { return picture.Row(y)[x].value; }
    int blue(int x, int y) const { return int(at(x, y) & 0xFF); }
};

struct Edges : ShapeKernel::CScanConverterBase {
    int started = 0, added = 0;
    bool StartRender(bool, int, int) override { return ++started, true; }
    bool AddEdge(int, int, int, int) override { return ++added, true; }
    bool AddEdge(float, float, float, float) override { return ++added, true; }
    bool Render(void*, ShapeKernel::ScanProc) override { return false; }
    ShapeKernel::ScanStatus Status() const override { return ShapeKernel::ScanStatus::kOk; }
};

TEST(ShapeRender, MaskSpanArithmetic) {
    struct Case {
        int mask, coverage, opacity, expected;
    } cases[] = {
        {100, 0x8000, 0x10000, 178}, {100, 0x10000, 0x10000, 255}, {100, 0x10000, 0x8000, 178},
        {100, 0, 0x10000, 100},      {100, -20, 0x10000, 100},     {100, 0x10010, 0x10000, 255},
        {100, 0x8000, 0, 100},       {0, 0x4000, 0x10000, 64},     {255, 0x8000, 0x8000, 255},
        {0, 0x10000, 0x20000, 255},  {40, 0, 0x8000, 40},          {40, 0x10000, -0x8000, 40},
    };
    for (const Case& c : cases) {
        unsigned char m = uint8_t(c.mask);
        int coverage = c.coverage;
        ShapeKernel::composite_mask8(c.opacity, &m, &coverage, 1);
        EXPECT_EQ(int(m), c.expected) << c.mask << " " << c.coverage << " " << c.opacity;
    }
}

TEST(ShapeRender, LongMaskRowsMatchThePixelByPixelResult) {
    // Runs of full and of no coverage longer than a block, values beyond
    // both ends and edge values, over a mask that already holds coverage,
    // in rows whose lengths leave a part block: the row united at once
    // equals each byte united alone.
    std::vector<int> coverage;
    for (int run : {9, 3, 16, 1, 8, 25}) {
        coverage.insert(coverage.end(), size_t(run), 0x10000);
        coverage.insert(coverage.end(), {0x10005, 0x6000, -4});
        coverage.insert(coverage.end(), size_t(run), 0);
        coverage.push_back(0x100 * run);
    }
    std::vector<uint8_t> before(coverage.size());
    for (size_t i = 0; i < before.size(); ++i) before[i] = uint8_t(i * 37 % 256);
    for (int opacity : {0x10000, 0x8000})
        for (size_t length : {coverage.size(), coverage.size() - 5, size_t(8), size_t(11)}) {
            SCOPED_TRACE(testing::Message() << "opacity " << opacity << " length " << length);
            std::vector<uint8_t> row(before.begin(), before.begin() + long(length));
            std::vector<int> given(coverage.begin(), coverage.begin() + long(length));
            ShapeKernel::composite_mask8(opacity, row.data(), given.data(), short(length));
            for (size_t i = 0; i < length; ++i) {
                unsigned char one = before[i];
                int c = coverage[i];
                ShapeKernel::composite_mask8(opacity, &one, &c, 1);
                ASSERT_EQ(row[i], one) << i;
            }
        }
}

// Whole blocks of mixed coverage united into every mask byte give the
// rule's own bytes: m + (c x (255 - m) + 0x8000) >> 16 between empty and
// full, m at or below empty, 255 at or above full.
TEST(ShapeRender, MixedBlocksUniteEveryByteByTheRule) {
    std::vector<int> values = {-0x8000, -1, 0, 1, 2, 0x7FFF, 0x8000, 0x8001, 0xFFFE, 0xFFFF, 0x10000, 0x10001, 0x17FFE};
    for (int c = 3; c < 0xFFFF; c += 251) values.push_back(c);
    for (int m = 0; m < 256; ++m) {
        std::vector<int> coverage;
        std::vector<uint8_t> row;
        for (size_t k = 0; k < values.size(); ++k) {
            // A full value in every block keeps each block mixed.
            coverage.push_back(values[k]);
            row.push_back(uint8_t(m));
            if (k % 7 == 6) coverage.push_back(0x10000), row.push_back(uint8_t(m));
        }
        while (coverage.size() % 8 != 0) coverage.push_back(0x10000), row.push_back(uint8_t(m));
        const std::vector<int> given = coverage;
        ShapeKernel::composite_mask8(0x10000, row.data(), coverage.data(), short(coverage.size()));
        for (size_t i = 0; i < row.size(); ++i) {
            const int c = given[i];
            const int expected = c <= 0 ? m : c >= 0x10000 ? 255 : m + int((int64_t(c) * (255 - m) + 0x8000) >> 16);
            ASSERT_EQ(int(row[i]), expected) << "mask " << m << " coverage " << c;
        }
    }
}

TEST(ShapeRender, ColoursReducedToSixteenBits) {
    struct Case {
        uint32_t colour;
        Utility::Pixel16 expected;
    } cases[] = {{0xFFFF0000, 0xFC00}, {0x7F00FF00, 0x03E0}, {0x80070707, 0x8000}, {0x000000FF, 0x001F}};
    for (const Case& c : cases)
        EXPECT_EQ(ShapeKernel::ShapeColourToPixel16(CPixel(c.colour)), c.expected)
            << std::hex << c.colour;
}

TEST(ShapeRender, FillCoversTheSquareWithHalfPixelsOnItsEdges) {
    Picture pic;
    auto s = Polygon({P(4.5, 4), P(20, 4), P(20, 20.5), P(4.5, 20.5)});
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, 32, 32);
    RenderShapeIntoPicture(ShapeKernel::the_scan_converter(), s.get(), 0, &identity, &pic.picture,
                           &clip, nullptr, 0, false);
    EXPECT_EQ(pic.at(10, 10), kBlack);
    EXPECT_EQ(pic.at(3, 10), kWhite);
    EXPECT_EQ(pic.at(21, 10), kWhite);
    EXPECT_EQ(pic.at(10, 3), kWhite);
    EXPECT_NEAR(pic.blue(4, 10), 128, 1);
    EXPECT_NEAR(pic.blue(10, 20), 128, 1);
    // The same input gives the same pixels.
    Picture again;
    RenderShapeIntoPicture(ShapeKernel::the_scan_converter(), s.get(), 0, &identity, &again.picture,
                           &clip, nullptr, 0, false);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(pic.at(x, y), again.at(x, y));
}

TEST(ShapeRender, NothingIsDrawnOutsideTheClipOrAtZeroOpacity) {
    auto s = Polygon({P(4, 4), P(12, 4), P(12, 12), P(4, 12)});
    Utility::CAffine2D identity;
    // Wholly outside the clip: the converter is not even started.
    Edges edges;
    Utility::CRect farClip(20, 20, 32, 32);
    Picture pic;
    RenderShapeIntoPicture(&edges, s.get(), 0, &identity, &pic.picture, &farClip, nullptr, 0, false);
    RenderStrokedShapeIntoPicture(&edges, s.get(), 0, &identity, &pic.picture, &farClip, nullptr, 0, false);
    EXPECT_EQ(edges.started, 0);
    EXPECT_EQ(edges.added, 0);
    // Zero opacity and an empty box leave the picture as it was.
    Utility::CRect clip(0, 0, 32, 32);
    s->fFillOpacity = 0;
    RenderShapeIntoPicture(ShapeKernel::the_scan_converter(), s.get(), 0, &identity, &pic.picture,
                           &clip, nullptr, 0, false);
    Utility::CBounds empty = Box(10, 10, 5, 5);
    RenderRectIntoPicture(ShapeKernel::the_scan_converter(), &empty, CPixel(kBlack), kOne, 0,
                          &identity, &pic.picture, &clip);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(pic.at(x, y), kWhite);
}

TEST(ShapeRender, TheClipIsHeldToThePicture) {
    // A clip reaching past the picture draws the part inside it and nothing beyond.
    Picture pic;
    auto s = Polygon({P(-10, -10), P(50, -10), P(50, 50), P(-10, 50)});
    Utility::CAffine2D identity;
    Utility::CRect clip(-100, -100, 100, 100);
    RenderShapeIntoPicture(ShapeKernel::the_scan_converter(), s.get(), 0, &identity, &pic.picture,
                           &clip, nullptr, 0, false);
    EXPECT_EQ(pic.at(0, 0), kBlack);
    EXPECT_EQ(pic.at(31, 31), kBlack);
    // A clip corner moves the working rectangle, not the figure.
    Picture part;
    Utility::CRect corner(8, 8, 16, 16);
    RenderShapeIntoPicture(ShapeKernel::the_scan_converter(), s.get(), 0, &identity, &part.picture,
                           &corner, nullptr, 0, false);
    EXPECT_EQ(part.at(8, 8), kBlack);
    EXPECT_EQ(part.at(15, 15), kBlack);
    EXPECT_EQ(part.at(7, 8), kWhite);
    EXPECT_EQ(part.at(16, 15), kWhite);
}

TEST(ShapeRender, EvenOddFillsLeaveOverlapsAndStrokesDoNot) {
    // Two overlapping squares drawn the same way round.
    const auto make = [](bool evenOdd) {
        auto s = Polygon({P(2, 2), P(18, 2), P(18, 18), P(2, 18)});
        s->AppendChild(Polygon({P(10, 10), P(26, 10), P(26, 26), P(10, 26)}).release());
        if (evenOdd) s->fFlags |= ShapeKernel::kShapeEvenOdd;
        s->ComputeBounds();
        return s;
    };
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, 32, 32);
    Picture nonzero, evenOdd;
    RenderShapeIntoPicture(ShapeKernel::the_scan_converter(), make(false).get(), 0, &identity,
                           &nonzero.picture, &clip, nullptr, 0, false);
    RenderShapeIntoPicture(ShapeKernel::the_scan_converter(), make(true).get(), 0, &identity,
                           &evenOdd.picture, &clip, nullptr, 0, false);
    EXPECT_EQ(nonzero.at(14, 14), kBlack);
    EXPECT_EQ(evenOdd.at(14, 14), kWhite);
    EXPECT_EQ(evenOdd.at(5, 5), kBlack);
    EXPECT_EQ(evenOdd.at(22, 22), kBlack);

    Picture strokeNonzero, strokeEvenOdd;
    auto a = make(false), b = make(true);
    for (ShapeKernel::CShape* s : {a.get(), b.get()}) s->fStrokeWidth = 3 * kOne;
    RenderStrokedShapeIntoPicture(ShapeKernel::the_scan_converter(), a.get(), 0, &identity,
                                  &strokeNonzero.picture, &clip, nullptr, 0, false);
    RenderStrokedShapeIntoPicture(ShapeKernel::the_scan_converter(), b.get(), 0, &identity,
                                  &strokeEvenOdd.picture, &clip, nullptr, 0, false);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) ASSERT_EQ(strokeNonzero.at(x, y), strokeEvenOdd.at(x, y)) << x << "," << y;
    EXPECT_EQ(strokeEvenOdd.at(10, 14), kBlack); // where the strokes cross the other square
}

TEST(ShapeRender, AnOpenContoursFillIsClosedByAStraightEdge) {
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, 32, 32);
    Picture open, closed;
    auto o = Polygon({P(3, 3), P(28, 5), P(9, 27)}, false);
    auto c = Polygon({P(3, 3), P(28, 5), P(9, 27)}, true);
    RenderShapeIntoPicture(ShapeKernel::the_scan_converter(), o.get(), 0, &identity, &open.picture,
                           &clip, nullptr, 0, false);
    RenderShapeIntoPicture(ShapeKernel::the_scan_converter(), c.get(), 0, &identity,
                           &closed.picture, &clip, nullptr, 0, false);
    int inked = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(open.at(x, y), closed.at(x, y)) << x << "," << y;
            inked += open.at(x, y) != kWhite;
        }
    EXPECT_GT(inked, 150);
}

TEST(ShapeRender, AStrokeOutsideTheShapesBoundsIsStillDrawn) {
    // A horizontal line has a box of no height; the stroke's half width grows it.
    auto line = Polygon({P(4, 10), P(28, 10)}, false);
    line->fStrokeWidth = 4 * kOne;
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, 32, 32);
    Picture pic;
    RenderStrokedShapeIntoPicture(ShapeKernel::the_scan_converter(), line.get(), 0, &identity,
                                  &pic.picture, &clip, nullptr, 0, false);
    EXPECT_EQ(pic.at(10, 8), kBlack);
    EXPECT_EQ(pic.at(10, 11), kBlack);
    EXPECT_EQ(pic.at(10, 12), kWhite);
    EXPECT_EQ(pic.at(10, 7), kWhite);
    EXPECT_EQ(pic.at(3, 9), kWhite); // butt caps
    // The stroke colour and opacity are the stroke's: half opacity gives half ink.
    Picture half;
    line->fStrokeOpacity = 0x8000;
    RenderStrokedShapeIntoPicture(ShapeKernel::the_scan_converter(), line.get(), 0, &identity,
                                  &half.picture, &clip, nullptr, 0, false);
    EXPECT_NEAR(half.blue(10, 9), 128, 1);
}

TEST(ShapeRender, MiterTipsAndSquareCornersAreNotCutByTheWorkingRectangle) {
    // A sharp corner at (16, 10) whose miter tip stands about 4.5 pixels out,
    // beyond the half width the box grows by; the shape's bounds leave out
    // the stroke.
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, 32, 32);
    auto corner = Polygon({P(4, 16), P(16, 10), P(4, 4)}, false);
    corner->fStrokeWidth = 4 * kOne;
    corner->fMiterLimit = 4 * kOne;
    Picture pic;
    RenderStrokedShapeIntoPicture(ShapeKernel::the_scan_converter(), corner.get(), 0, &identity,
                                  &pic.picture, &clip, nullptr, 0, false);
    EXPECT_EQ(pic.at(17, 10), kBlack);
    EXPECT_LT(pic.blue(19, 10), 200); // about half covered
    EXPECT_LT(pic.blue(20, 10), 255); // the tip's last sliver
    EXPECT_EQ(pic.at(21, 10), kWhite);
    // A bevel stays within the half width.
    corner->fStyle = uint8_t(ShapeKernel::kJoinBevel << 4);
    Picture bevel;
    RenderStrokedShapeIntoPicture(ShapeKernel::the_scan_converter(), corner.get(), 0, &identity,
                                  &bevel.picture, &clip, nullptr, 0, false);
    EXPECT_EQ(bevel.at(19, 10), kWhite);
}

TEST(ShapeRender, SixteenBitPicturesTakeTheReducedColour) {
    Utility::CRect rect(0, 0, 16, 16);
    Utility::CPicture16 pic(&rect);
    pic.Fill(0);
    auto s = Polygon({P(2, 2), P(10, 2), P(10, 10), P(2, 10)});
    s->fFillColour = 0xFFFF0000;
    s->fStrokeColour = 0xFF00FF00;
    s->fStrokeWidth = 2 * kOne;
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, 16, 16);
    RenderShapeIntoPicture16(ShapeKernel::the_scan_converter(), s.get(), 0, &identity, &pic, &clip);
    EXPECT_EQ(pic.Row(5)[5], 0xFC00);
    EXPECT_EQ(pic.Row(12)[12], 0);
    RenderStrokedShapeIntoPicture16(ShapeKernel::the_scan_converter(), s.get(), 0, &identity, &pic,
                                    &clip);
    EXPECT_EQ(pic.Row(2)[5] & 0x7FFF, 0x03E0);
    EXPECT_EQ(pic.Row(5)[5], 0xFC00);
}

TEST(ShapeRender, MasksGrowAtFullOpacityWhateverTheShapesOpacity) {
    Utility::CRect rect(0, 0, 16, 16);
    Utility::CMask8 mask(&rect);
    mask.Fill(100);
    auto s = Polygon({P(2, 2), P(8, 2), P(8, 8.5), P(2, 8.5)});
    s->fFillOpacity = 0x4000;
    s->fStrokeOpacity = 0x2000;
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, 16, 16);
    RenderShapeIntoMask8(ShapeKernel::the_scan_converter(), s.get(), &identity, &mask, &clip);
    EXPECT_EQ(mask.Row(4)[4], 255);
    EXPECT_EQ(mask.Row(8)[4], 178); // half a pixel: 100 + 155 / 2
    EXPECT_EQ(mask.Row(12)[12], 100);
    EXPECT_EQ(s->fFillOpacity, 0x4000);
    EXPECT_EQ(s->fStrokeOpacity, 0x2000);
}

TEST(ShapeRender, QuadrilateralsIntoMasksAndMaskBytes) {
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, 16, 16);
    Utility::CBounds bounds = Box(2, 2, 12, 12);
    Utility::CRect rect(0, 0, 16, 16);
    Utility::CMask8 mask(&rect);
    mask.Fill(0);
    RenderQuadrilateralIntoMask8(ShapeKernel::the_scan_converter(), &bounds, P(2, 2), P(12, 2),
                                 P(12, 12), P(2, 12), 0x8000, &identity, &mask, &clip);
    EXPECT_EQ(mask.Row(5)[5], 128);
    EXPECT_EQ(mask.Row(13)[5], 0);
    // In a picture's mask byte 0 is a full mask; the colour bytes stay.
    Picture pic(0xFF123456);
    RenderQuadrilateralIntoMask32(ShapeKernel::the_scan_converter(), &bounds, P(2, 2), P(12, 2),
                                  P(12, 12), P(2, 12), kOne, &identity, &pic.picture, &clip);
    EXPECT_EQ(pic.at(5, 5), 0x00123456u);
    EXPECT_EQ(pic.at(13, 5), 0xFF123456u);
    // A rotated quadrilateral (a diamond) into a picture.
    Picture diamond;
    Utility::CBounds dbox = Box(4, 4, 20, 20);
    RenderQuadrilateralIntoPicture(ShapeKernel::the_scan_converter(), &dbox, P(12, 4), P(20, 12),
                                   P(12, 20), P(4, 12), CPixel(kBlack), kOne, 0, &identity,
                                   &diamond.picture, &clip);
    EXPECT_EQ(diamond.at(12, 12), kBlack);
    EXPECT_EQ(diamond.at(5, 5), kWhite);
}

TEST(ShapeRender, RectanglesAndFramesWithoutOverlaps) {
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, 32, 32);
    Picture rect;
    Utility::CBounds box = Box(4, 4, 20.5, 12);
    RenderRectIntoPicture(ShapeKernel::the_scan_converter(), &box, CPixel(kBlack), kOne, 0,
                          &identity, &rect.picture, &clip);
    EXPECT_EQ(rect.at(10, 6), kBlack);
    EXPECT_NEAR(rect.blue(20, 6), 128, 1);
    EXPECT_EQ(rect.at(10, 12), kWhite);

    // A frame 2 pixels thick at half opacity: every frame pixel the same, the
    // inside untouched, so the bands meet without overlapping.
    Picture frame;
    Utility::CBounds outer = Box(4, 4, 24, 20);
    RenderHollowRectIntoPicture(ShapeKernel::the_scan_converter(), &outer, &identity, 2 * kOne,
                                2 * kOne, CPixel(kBlack), 0x8000, 0, &identity, &frame.picture,
                                &clip);
    const uint32_t ink = frame.at(4, 4);
    EXPECT_NE(ink, kWhite);
    for (auto [x, y] : std::vector<std::pair<int, int>>{{4, 4}, {5, 5}, {23, 4}, {22, 19}, {4, 19}, {12, 4}, {23, 12}})
        EXPECT_EQ(frame.at(x, y), ink) << x << "," << y;
    EXPECT_EQ(frame.at(12, 12), kWhite);
    EXPECT_EQ(frame.at(6, 6), kWhite);
    EXPECT_EQ(frame.at(24, 12), kWhite);
}

TEST(ShapeRender, OvalsTakeTheirVertexCountFromTheirSize) {
    struct Case {
        double width;
        int vertices;
    } cases[] = {{10, 19}, {10000, 300}, {0.2, 8}, {2, 8}, {100, 62}};
    for (const Case& c : cases) {
        Edges edges;
        Utility::CBounds b = Box(0, 0, c.width, c.width);
        Utility::CAffine2D identity;
        Utility::CRect working(0, 0, 20000, 20000);
        ShapeKernel::OvalSegments(&edges, &b, &identity, &working);
        EXPECT_EQ(edges.added, c.vertices) << c.width;
    }
    // An oval wholly below the working rectangle adds nothing.
    Edges below;
    Utility::CBounds b = Box(0, 40, 10, 50);
    Utility::CAffine2D identity;
    Utility::CRect working(0, 0, 20, 20);
    ShapeKernel::OvalSegments(&below, &b, &identity, &working);
    EXPECT_EQ(below.added, 0);

    Picture pic;
    Utility::CBounds circle = Box(4, 4, 28, 28);
    Utility::CRect clip(0, 0, 32, 32);
    RenderOvalIntoPicture(ShapeKernel::the_scan_converter(), &circle, CPixel(kBlack), kOne, 0,
                          &identity, &pic.picture, &clip);
    EXPECT_EQ(pic.at(16, 16), kBlack);
    EXPECT_EQ(pic.at(16, 5), kBlack);
    EXPECT_EQ(pic.at(5, 5), kWhite);
    EXPECT_EQ(pic.at(16, 2), kWhite);
}

TEST(ShapeRender, FillEdgesSkipCurvesOutsideTheBand) {
    // A contour of curves wholly below the working rectangle adds only its
    // straight edges; one crossing it is flattened.
    auto s = std::make_unique<ShapeKernel::CShape>();
    s->AddStart();
    s->AddMoveTo(P(2, 40));
    s->AddCurveTo(P(2, 30), P(20, 30), P(20, 40));
    s->AddLineTo(P(2, 40));
    s->AddEnd();
    Utility::CAffine2D identity;
    Edges far, near;
    Utility::CRect above(0, 0, 20, 32), crossing(0, 0, 36, 32);
    ShapeSegments(&far, ShapeKernel::SharedBezierEvaluator(), s.get(), &identity, &above);
    ShapeSegments(&near, ShapeKernel::SharedBezierEvaluator(), s.get(), &identity, &crossing);
    EXPECT_EQ(far.added, 1);
    EXPECT_GT(near.added, 4);
    // Without an evaluator a curve gives its chord, keeping the loop closed.
    Edges chord;
    ShapeSegments(&chord, nullptr, s.get(), &identity, &crossing);
    EXPECT_EQ(chord.added, 2);
}

TEST(ShapeRender, InsideShadowShowsTheFillThroughTheShadowMask) {
    // The shadow mask covers the picture's left half fully and its right half
    // not at all; the fill mixed wholly toward the shadow colour.
    Utility::CRect maskRect(0, 0, 32, 16);
    Utility::CMask8 shadow(&maskRect);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 16; ++x) shadow.Row(y)[x] = x < 8 ? 255 : 0;
    Utility::CRect shadowRect(0, 0, 32, 16);
    Picture pic;
    auto s = Polygon({P(2, 2), P(30, 2), P(30, 30), P(2, 30)});
    s->fFillColour = 0x00FF0000;
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, 32, 32);
    RenderInsideShadow8ShapeIntoPicture(ShapeKernel::the_scan_converter(), s.get(), 0, &identity,
                                        &pic.picture, &clip, &shadow, &shadowRect,
                                        CPixel(0x000000FF), kOne, 0);
    EXPECT_EQ(pic.at(4, 10), 0x00FF0000u);  // under the full shadow mask: the fill
    EXPECT_EQ(pic.at(12, 10), 0x000000FFu); // under the empty one: the shadow colour
    EXPECT_EQ(pic.at(20, 10), 0x000000FFu); // beyond the shadow mask
    EXPECT_EQ(pic.at(1, 10), kWhite);
    // A shadow rectangle larger than its mask reads no further than the mask.
    Picture big;
    Utility::CRect tooBig(0, 0, 400, 400);
    RenderInsideShadow8ShapeIntoPicture(ShapeKernel::the_scan_converter(), s.get(), 0, &identity,
                                        &big.picture, &clip, &shadow, &tooBig, CPixel(0x000000FF),
                                        kOne, 0);
    EXPECT_EQ(big.at(4, 10), 0x00FF0000u);
    EXPECT_EQ(big.at(20, 10), 0x000000FFu);
}

TEST(ShapeRender, BottomUpPicturesAreAddressedByTheirTopRow) {
    // The same memory described bottom row first: the fill lands on the same
    // rows of the picture, at the other end of memory.
    std::vector<CPixel> memory(16 * 16, CPixel(kWhite));
    Utility::TKvoPixelBucket d{};
    d.pixels = memory.data();
    d.rowBytes = 16 * 4;
    d.width = 16;
    d.height = 16;
    d.bitsPerPixel = d.depth = 32;
    d.bytesPerPixel = 4;
    d.topDown = 0;
    d.rowStep = -16 * 4;
    d.valid = 1;
    Utility::CPicture pic(&d);
    ASSERT_TRUE(pic.valid);
    auto s = Polygon({P(0, 0), P(16, 0), P(16, 4), P(0, 4)});
    Utility::CAffine2D identity;
    Utility::CRect clip(0, 0, 16, 16);
    RenderShapeIntoPicture(ShapeKernel::the_scan_converter(), s.get(), 0, &identity, &pic, &clip,
                           nullptr, 0, false);
    EXPECT_EQ(pic.Row(1)[3].value, kBlack);
    EXPECT_EQ(memory[15 * 16 + 3].value, kBlack); // the top row is last in memory
    EXPECT_EQ(memory[0].value, kWhite);
}

} // namespace render_tests
