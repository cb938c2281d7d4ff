// Rendering float shapes and quadrilaterals: fills under both rules, the clip
// and empty boxes, the layer, special and mask span procedures, zero
// opacity, masks at full strength, the inside shadow, frames, and sides
// followed through a bending transform (bounded when it gives no number).
#include "shapekernel/float_render.h"

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "shapekernel/float_bezier.h"
#include "shapekernel/float_shape.h"
#include "shapekernel/scan_converter.h"

namespace Utility = Zantiq::Orvella::Utility;
namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace float_render_cases {

// The top byte of a pixel is its mask byte, zero in both constants. The tests compare whole words,
// so a stray change of the mask byte counts as a difference too.
constexpr uint32_t kWhite = 0x00FFFFFF;
constexpr uint32_t kBlack = 0x00000000;

// The control points lie at one and two thirds of the line, so the cubic is straight and evenly
// paced. From (4, 4) to (12, 4) they sit at x = 6.67 and 9.33. The record does not hold its end,
// which is the anchor of the record after it.
ShapeKernel::TShapePoint Straight(Utility::Vector2D a, Utility::Vector2D b) {
    ShapeKernel::TShapePoint r;
    r.flags = ShapeKernel::TShapePoint::kCubicSegment << ShapeKernel::TShapePoint::kSegmentShift;
    r.anchor = a;
    r.c1 = {a.x + (b.x - a.x) / 3, a.y + (b.y - a.y) / 3};
    r.c2 = {a.x + 2 * (b.x - a.x) / 3, a.y + 2 * (b.y - a.y) / 3};
    return r;
}

std::unique_ptr<ShapeKernel::DTShape> Polygon(const std::vector<Utility::Vector2D>& corners) {
    std::vector<ShapeKernel::TShapePoint> records;
    // The index wraps, so the last corner runs back to the first. A single corner gives one piece
    // from the point to itself, which a test further down relies on.
    for (size_t i = 0; i < corners.size(); ++i) records.push_back(Straight(corners[i], corners[(i + 1) % corners.size()]));
    auto s = std::make_unique<ShapeKernel::DTShape>();
    s->SetPoints(records.data(), int16_t(records.size()), true);
    s->fill_colour = kBlack;
    // The bounds have to be computed after the points are set, because the renders take the area
    // they draw on from the shape's stored box and not from its points.
    s->ComputeBounds();
    return s;
}

// Members are initialised in the order they are declared, so rect has to stand before picture,
// whose constructor reads it through the pointer.
struct Picture {
    Utility::CRect rect{0, 0, 16, 16};
    Utility::CPicture picture{&rect};
    Picture() { picture.Fill(CPixel(kWhite)); }
    uint32_t at(int x, int y) const { return picture.Row(y)[x].value; }
};

// Starts at 0, meaning no coverage, so what a test reads afterwards was put there by the render.
struct Mask {
    Utility::CRect rect{0, 0, 16, 16};
    Utility::CMask8 mask{&rect};
    Mask() { mask.Fill(0); }
    int at(int x, int y) const { return mask.Row(y)[x]; }
};

ShapeKernel::DTAffine2D Identity() {
    ShapeKernel::DTAffine2D m;
    m.InitIdent();
    return m;
}

const Utility::CRect kEverything(0, 0, 16, 16);

TEST(FloatRender, ASquareFillsItsPixelsAndNothingElse) {
    auto square = Polygon({{4, 4}, {12, 4}, {12, 12}, {4, 12}});
    Picture p;
    ASSERT_TRUE(DTRenderShapeIntoPicture(ShapeKernel::the_scan_converter(), square.get(), 0,
                                         ShapeKernel::DTFullTransform{}, Identity(), &p.picture,
                                         kEverything, false, false));
    // A pixel is covered from its left and top edge up to the next one, so a square from 4 to 12
    // fills pixels 4 to 11 and leaves 12 untouched.
    EXPECT_EQ(p.at(4, 4), kBlack);
    EXPECT_EQ(p.at(11, 11), kBlack);
    EXPECT_EQ(p.at(3, 4), kWhite);
    EXPECT_EQ(p.at(12, 12), kWhite);

    Picture moved;
    ShapeKernel::DTFullTransform shifted;
    // The square now spans 1 to 9 across, so column 1 is its first and column 9 the first one past
    // it.
    shifted.offset = {-3, 0};
    ASSERT_TRUE(DTRenderShapeIntoPicture(ShapeKernel::the_scan_converter(), square.get(), 0,
                                         shifted, Identity(), &moved.picture, kEverything, false,
                                         false));
    EXPECT_EQ(moved.at(1, 4), kBlack) << "the full transform's offset moves the body";
    EXPECT_EQ(moved.at(9, 4), kWhite);
}

TEST(FloatRender, BoxesOutsideTheClipOrWithoutAreaDrawNothing) {
    auto square = Polygon({{4, 4}, {12, 4}, {12, 12}, {4, 12}});
    auto flat = Polygon({{4, 4}, {12, 4}, {12, 4.0001f}});
    // The stored box is replaced after Polygon computed it. The true one would reach down to
    // 4.0001 and round out to a row of pixels; this one has no height, which shows that the stored
    // box decides.
    flat->bounds = ShapeKernel::DTBounds(4, 4, 12, 4); // rounds to no height
    struct Case {
        ShapeKernel::DTShape* shape;
        Utility::CRect clip;
    };
    // The rectangle's arguments are top, left, bottom, right, unlike the float box, which starts
    // with left. The first clip is therefore columns 12 to 15 and the second rows 12 to 15, both
    // starting just where the square ends.
    const Case cases[] = {{square.get(), Utility::CRect(0, 12, 16, 16)}, {square.get(), Utility::CRect(12, 0, 16, 16)},
                          {flat.get(), kEverything}};
    for (const Case& c : cases) {
        Picture p;
        // Having nothing to draw counts as success, so the call returns true and the picture stays
        // as it was.
        EXPECT_TRUE(DTRenderShapeIntoPicture(ShapeKernel::the_scan_converter(), c.shape, 0,
                                             ShapeKernel::DTFullTransform{}, Identity(), &p.picture,
                                             c.clip, false, false));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(p.at(x, y), kWhite);
    }
}

TEST(FloatRender, EvenOddLeavesTheOverlapWhereTheNonzeroMaskCoversIt) {
    // The square traced twice: winding 2 inside.
    auto twice = Polygon({{2, 2}, {10, 2}, {10, 10}, {2, 10}, {2, 2}, {10, 2}, {10, 10}, {2, 10}});
    twice->flags |= ShapeKernel::DTShape::kEvenOdd;
    Picture p;
    ASSERT_TRUE(DTRenderShapeIntoPicture(ShapeKernel::the_scan_converter(), twice.get(), 0,
                                         ShapeKernel::DTFullTransform{}, Identity(), &p.picture,
                                         kEverything, false, false));
    EXPECT_EQ(p.at(5, 5), kWhite);
    // The second render goes into the same picture. That is sound because the pixel checked was
    // still white after the first.
    twice->flags &= ~ShapeKernel::DTShape::kEvenOdd;
    ASSERT_TRUE(DTRenderShapeIntoPicture(ShapeKernel::the_scan_converter(), twice.get(), 0,
                                         ShapeKernel::DTFullTransform{}, Identity(), &p.picture,
                                         kEverything, false, false));
    EXPECT_EQ(p.at(5, 5), kBlack) << "the same shape under its nonzero rule";
    // The even-odd flag is put back so that the mask render has something to override: its true
    // argument asks for the nonzero rule whatever the shape says, and winding 2 then counts as
    // covered.
    twice->flags |= ShapeKernel::DTShape::kEvenOdd;

    Mask m;
    Utility::CRect rect(0, 0, 16, 16);
    ASSERT_TRUE(dtrender_shape_into_mask(ShapeKernel::the_scan_converter(), twice.get(), true,
                                         ShapeKernel::DTFullTransform{}, Identity(), rect,
                                         &m.mask));
    EXPECT_EQ(m.at(5, 5), 255);
}

TEST(FloatRender, SpanProceduresWriteWhatTheirFlagsSay) {
    // One row of three pixels, as the arguments are top, left, bottom, right.
    Utility::CRect one(0, 0, 1, 3);
    Utility::CPicture row(&one);
    row.Fill(CPixel(0x00123456u));
    ShapeKernel::DTShapeRenderer layer(&row, 1.0f, 0, CPixel(kBlack));
    // Coverage is 16.16, with 65536 for a full pixel. The layer procedure stores the uncovered
    // part in the mask byte: full coverage gives 0, none gives 0xFF and a half gives 0x7F. The
    // colour 123456 is left alone.
    int coverage[3] = {65536, 0, 32768};
    ShapeKernel::DTShapeRenderer::layerscanproc(&layer, 0, 0, 3, coverage);
    EXPECT_EQ(row.Row(0)[0].value, 0x00123456u) << "full coverage: mask byte 0, colour untouched";
    EXPECT_EQ(row.Row(0)[1].value, 0xFF123456u);
    EXPECT_EQ(row.Row(0)[2].value, 0x7F123456u);

    row.Fill(CPixel(0x40123456u));
    // Zero coverage blends nothing, so whatever the special procedure does to the mask byte on the
    // way has to cancel out, and 0x40 must come back exactly.
    int none[3] = {0, 0, 0};
    ShapeKernel::DTShapeRenderer::specialscanproc(&layer, 0, 0, 3, none);
    EXPECT_EQ(row.Row(0)[0].value, 0x40123456u) << "the special span restores the mask bytes it inverted";

    // The three procedures share one signature, so they can be run through the same loop. The row
    // is refilled on each pass so that a change made by one does not pass on to the next.
    for (auto proc :
         {ShapeKernel::DTShapeRenderer::scanproc, ShapeKernel::DTShapeRenderer::layerscanproc,
          ShapeKernel::DTShapeRenderer::specialscanproc}) {
        row.Fill(CPixel(0x40123456u));
        ShapeKernel::DTShapeRenderer transparent(&row, 0.0f, 0, CPixel(kBlack));
        int full[3] = {65536, 65536, 65536};
        proc(&transparent, 0, 0, 3, full);
        EXPECT_EQ(row.Row(0)[1].value, 0x40123456u) << "opacity 0 does nothing";
    }
}

TEST(FloatRender, MasksRenderAtFullStrengthAndKeepTheShapesOpacities) {
    auto square = Polygon({{4, 4}, {12, 4}, {12, 12}, {4, 12}});
    // The opacities are set to values that would show: at 0.25 the mask would come out near 64 and
    // not 255. Reading them back afterwards checks that the shape can still be drawn into a
    // picture with its own settings.
    square->fill_opacity = 0.25f;
    square->stroke_opacity = 0.0f;
    Mask m;
    ASSERT_TRUE(DTRenderShapeIntoMask(ShapeKernel::the_scan_converter(), square.get(),
                                      ShapeKernel::DTFullTransform{}, Identity(), &m.mask,
                                      kEverything));
    EXPECT_EQ(m.at(6, 6), 255);
    EXPECT_EQ(m.at(2, 2), 0);
    EXPECT_EQ(square->fill_opacity, 0.25f);
    EXPECT_EQ(square->stroke_opacity, 0.0f);
}

TEST(FloatRender, TheInsideShadowTintsWhereTheMaskLeavesIt) {
    auto square = Polygon({{0, 0}, {16, 0}, {16, 16}, {0, 16}});
    square->fill_colour = 0x00FF0000u; // red body
    const CPixel shadow = 0x000000FFu;  // blue shadow
    // In top, left, bottom, right order this is 16 rows by 8 columns, so the mask reaches columns
    // 0 to 7.
    Utility::CRect mask_rect(0, 0, 16, 8);        // the mask covers the left half
    Utility::CMask8 mask(&mask_rect);
    mask.Fill(255);
    struct Case {
        Utility::CMask8* mask;
        Utility::CRect rect;
        uint32_t left, right;
    };
    // The rectangle says where the mask lies in the picture, and outside it the mask counts as
    // empty. Column 2 is under the full mask in the second row and keeps the red body; column 12
    // is past it and turns blue. In the third row the mask spans columns -20 to -13, so both are
    // blue, as with no mask at all.
    const Case cases[] = {
        {nullptr, Utility::CRect(0, 0, 16, 8), 0x000000FFu, 0x000000FFu},
        {&mask, Utility::CRect(0, 0, 16, 8), 0x00FF0000u, 0x000000FFu},
        {&mask, Utility::CRect(0, -20, 16, -12), 0x000000FFu, 0x000000FFu}, // ends before the span starts
    };
    for (const Case& c : cases) {
        Picture p;
        ASSERT_TRUE(DTRenderInsideShadowShapeIntoPicture(
            ShapeKernel::the_scan_converter(), square.get(), 0, ShapeKernel::DTFullTransform{},
            Identity(), &p.picture, kEverything, c.mask, c.rect, shadow, 1.0f, 0));
        EXPECT_EQ(p.at(2, 5), c.left);
        EXPECT_EQ(p.at(12, 5), c.right);
    }
}

TEST(FloatRender, AHollowRectIsFourBarsThatDoNotOverlap) {
    Picture p;
    // The bars are 1 pixel wide at the sides and 2 high at the top and bottom. Half opacity makes
    // an overlap visible, since a pixel blended twice would be darker than one blended once.
    DTRenderHollowRectIntoPicture(ShapeKernel::the_scan_converter(),
                                  ShapeKernel::DTBounds(0, 0, 10, 10),
                                  ShapeKernel::DTFullTransform{}, 1, 2, CPixel(kBlack), 0.5f, 0,
                                  Identity(), &p.picture, kEverything);
    // One pixel of the left side serves as the reference, so the test does not depend on how the
    // blend rounds.
    const uint32_t half = p.at(0, 5);
    EXPECT_NE(half, kWhite);
    for (int y = 0; y < 10; ++y) {
        EXPECT_EQ(p.at(0, y), half) << "left column, row " << y;
        EXPECT_EQ(p.at(9, y), half) << "right column, row " << y;
    }
    // Columns 1 to 8 lie between the side bars. Their rows 0, 1, 8 and 9 belong to the top and
    // bottom bars, and rows 2 to 7 are the untouched inside.
    for (int x = 1; x < 9; ++x) {
        for (int y : {0, 1, 8, 9}) EXPECT_EQ(p.at(x, y), half) << "bar pixel " << x << "," << y << " covered once";
        for (int y = 2; y < 8; ++y) EXPECT_EQ(p.at(x, y), kWhite) << "inside " << x << "," << y;
    }
}

// Counts edges; renders nothing.
struct Edges : ShapeKernel::CScanConverterBase {
    int added = 0;
    // Returning true matters: a false here would tell the render that the converter could not
    // start, and the sides might not be followed at all.
    bool StartRender(bool, int, int) override { return true; }
    // The comma expression counts the edge and then reports it as stored, so the render goes on to
    // the next one. Both overloads count, whichever number format the render uses.
    bool AddEdge(int, int, int, int) override { return ++added, true; }
    bool AddEdge(float, float, float, float) override { return ++added, true; }
    bool Render(void*, ShapeKernel::ScanProc) override { return true; }
    ShapeKernel::ScanStatus Status() const override { return ShapeKernel::ScanStatus::kOk; }
};

// Points become NaN while the box passes through unchanged. The box therefore still covers pixels,
// and the render gets as far as following the sides.
class NoNumber final : public ShapeKernel::DTPlacementMapping {
public:
    void TransformPoint(const Utility::Vector2D&, Utility::Vector2D& out, const Utility::Vector2D&) const override {
        out = {std::numeric_limits<float>::quiet_NaN(), 0.0f};
    }
    void TransformShape(const ShapeKernel::TShapePoint& in, ShapeKernel::TShapePoint& out,
                        const Utility::Vector2D&) const override {
        out = in;
    }
    void TransformBounds(const ShapeKernel::DTBounds& in, ShapeKernel::DTBounds& out,
                         const Utility::Vector2D&) const override {
        out = in;
    }
};

TEST(FloatRender, TransformedSidesAreOneEdgeWhenStraightAndBoundedWhenNot) {
    Picture p;
    Edges straight;
    DTRenderTransformedQuadrilateralIntoPicture(&straight, ShapeKernel::DTBounds(2, 2, 8, 8),
                                                {2, 2}, {8, 2}, {8, 8}, {2, 8}, CPixel(kBlack),
                                                1.0f, 0, ShapeKernel::DTFullTransform{}, Identity(),
                                                &p.picture, kEverything);
    // With no bending, each of the four sides is already straight and needs a single edge.
    EXPECT_EQ(straight.added, 4);

    const NoNumber nan_placement;
    ShapeKernel::DTFullTransform nan_transform;
    nan_transform.placement = &nan_placement;
    Edges bounded;
    DTRenderTransformedQuadrilateralIntoPicture(&bounded, ShapeKernel::DTBounds(2, 2, 8, 8), {2, 2},
                                                {8, 2}, {8, 8}, {2, 8}, CPixel(kBlack), 1.0f, 0,
                                                nan_transform, Identity(), &p.picture, kEverything);
    // A comparison with NaN is false, so a side never passes for straight and goes on being
    // halved. More than 4 edges shows that it was split, and the upper limit allows 2^16 pieces
    // for each of the 4 sides, 262144 in all.
    EXPECT_GT(bounded.added, 4);
    EXPECT_LE(bounded.added, 4 << 16) << "the split stops at its depth";
}

// A closed shape of curved pieces: a rounded blob with a hole, as a glyph has.
std::unique_ptr<ShapeKernel::DTShape> Blob(float cx, float cy, float r) {
    // Builds a near-circle from four cubic quarters. The factor 0.5523 is the usual control length
    // for a quarter circle of radius 1. Table a holds the four extreme points and t the direction
    // of travel at each, so that one table serves both ways round.
    const auto ring = [](float x, float y, float radius, bool reverse) {
        std::vector<ShapeKernel::TShapePoint> records;
        const float k = 0.5523f * radius;
        const Utility::Vector2D a[4] = {{x + radius, y}, {x, y + radius}, {x - radius, y}, {x, y - radius}};
        const Utility::Vector2D t[4] = {{0, k}, {-k, 0}, {0, -k}, {k, 0}};
        for (int i = 0; i < 4; ++i) {
            // Forward the pieces run 0-1, 1-2, 2-3, 3-0. Reversed, j goes 0, 3, 2, 1 and n goes 3,
            // 2, 1, 0, the same points in the opposite order.
            const int j = reverse ? (4 - i) % 4 : i, n = reverse ? (7 - i) % 4 : (i + 1) % 4;
            const float sgn = reverse ? -1.0f : 1.0f;
            ShapeKernel::TShapePoint p;
            p.flags = ShapeKernel::TShapePoint::kCubicSegment
                      << ShapeKernel::TShapePoint::kSegmentShift;
            p.anchor = a[j];
            // A piece leaves its anchor along the tangent and arrives at the next one along that
            // one's tangent. Forward from (x + r, y) the controls are (x + r, y + k) and (x + k, y
            // + r); reversing also flips the sign of the tangents, or the curves would loop
            // outward.
            p.c1 = {a[j].x + sgn * t[j].x, a[j].y + sgn * t[j].y};
            p.c2 = {a[n].x - sgn * t[n].x, a[n].y - sgn * t[n].y};
            records.push_back(p);
        }
        auto s = std::make_unique<ShapeKernel::DTShape>();
        s->SetPoints(records.data(), int16_t(records.size()), true);
        s->fill_colour = kBlack;
        s->ComputeBounds();
        return s;
    };
    auto outer = ring(cx, cy, r, false);
    // The hole runs the other way round, so its winding cancels the outer one and the nonzero rule
    // leaves it open. For radius 5 it has radius 1.75 and its centre is 1.5 off, which keeps it
    // wholly inside.
    outer->subshapes.push_back(ring(cx + 0.3f * r, cy, 0.35f * r, true));
    outer->ComputeBounds();
    return outer;
}

// With its memory set to 0 the converter cannot hand back earlier rows, which makes it the
// reference for a fresh render. A new converter for each use also keeps tests from seeing what
// others have drawn.
std::unique_ptr<ShapeKernel::CScanConverterBase> ConverterRemembering(bool remembers) {
    std::unique_ptr<ShapeKernel::CScanConverterBase> sc(ShapeKernel::CScanConverter::Create());
    if (!remembers) static_cast<ShapeKernel::CScanConverter*>(sc.get())->SetCoverageMemory(0);
    return sc;
}

// A contour of one point (a space's) has too few edges to cover a pixel: its
// render says it kept nothing to draw, so that a caller drawing it again
// knows without rendering it afresh each time.
TEST(FloatRender, AShapeOfTooFewEdgesToCoverAPixelIsKeptAsNothingToDraw) {
    // The one-corner polygon is a piece from the point to itself. Its box is set to that point,
    // which rounds out to the pixel from 5 to 6, so the render is not skipped for want of area and
    // does reach the stage of counting edges.
    auto point = Polygon({{5.5f, 5.5f}});
    point->bounds = ShapeKernel::DTBounds(5.5f, 5.5f, 5.5f, 5.5f);
    auto square = Polygon({{4, 4}, {12, 4}, {12, 12}, {4, 12}});
    struct Case {
        const char* name;
        ShapeKernel::DTShape* shape;
        ShapeKernel::DTKeptShapeRender::Kind first, second; // what each of two renders keeps
    };
    const Case cases[] = {
        {"a point", point.get(), ShapeKernel::DTKeptShapeRender::kNothing,
         ShapeKernel::DTKeptShapeRender::kNothing},
        {"a square, named when met first, kept when met again", square.get(),
         ShapeKernel::DTKeptShapeRender::kNamed, ShapeKernel::DTKeptShapeRender::kRows},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new converter for each case makes the first render below a first meeting, which the
        // expected kinds depend on.
        auto sc = ConverterRemembering(true);
        Picture fresh, again;
        ShapeKernel::DTKeptShapeRender kept;
        ASSERT_TRUE(DTRenderShapeIntoPicture(sc.get(), c.shape, 0, ShapeKernel::DTFullTransform{},
                                             Identity(), &fresh.picture, kEverything, false, false,
                                             &kept));
        EXPECT_EQ(kept.kind, c.first);
        // The same kept record is passed again and overwritten. The converter has met the square
        // once by now, so this time its rows are kept and the kind moves from named to rows.
        ASSERT_TRUE(DTRenderShapeIntoPicture(sc.get(), c.shape, 0, ShapeKernel::DTFullTransform{},
                                             Identity(), &again.picture, kEverything, false, false,
                                             &kept));
        EXPECT_EQ(kept.kind, c.second);
        // What was kept draws the pixels of the render.
        Picture replayed;
        // Replaying gets no transform and no clip, so what to draw and where has to come from the
        // kept record. For the point nothing is drawn, and the picture stays as white as the fresh
        // one.
        ASSERT_TRUE(DTReplayShapeIntoPicture(sc.get(), *c.shape, 0, &replayed.picture, false, false, kept));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(replayed.at(x, y), fresh.at(x, y)) << x << "," << y;
    }
}

// A render the converter did not keep leaves its name: drawn again, it comes
// from the rows a render of that name kept since (and then holds them), or,
// when none did, draws nothing and asks for a render afresh.
TEST(FloatRender, ANamedRenderIsDrawnFromTheRowsKeptSinceOrNotAtAll) {
    // The corners are off the pixel grid, so the edges have partly covered pixels and a replay
    // with slightly wrong coverage would show.
    auto square = Polygon({{4.25f, 4.5f}, {12, 4}, {11.5f, 12.75f}, {4, 12}});
    for (const bool keptSince : {true, false}) {
        SCOPED_TRACE(keptSince ? "kept since" : "not kept");
        auto sc = ConverterRemembering(true);
        Picture fresh;
        ShapeKernel::DTKeptShapeRender kept;
        ASSERT_TRUE(DTRenderShapeIntoPicture(sc.get(), square.get(), 0, ShapeKernel::DTFullTransform{}, Identity(),
                                             &fresh.picture, kEverything, false, false, &kept));
        ASSERT_EQ(kept.kind, ShapeKernel::DTKeptShapeRender::kNamed);
        // The same render again, by a caller that notes nothing: the converter keeps it.
        Picture other;
        // This second meeting makes the converter hold the rows under the name. The caller's own
        // record is not passed, so it still says named and has to find the rows through the
        // converter.
        if (keptSince)
            ASSERT_TRUE(DTRenderShapeIntoPicture(sc.get(), square.get(), 0, ShapeKernel::DTFullTransform{},
                                                 Identity(), &other.picture, kEverything, false, false));
        Picture replayed;
        // The return value tells the caller whether the pixels were drawn. On false the picture is
        // untouched and a full render is needed.
        EXPECT_EQ(DTReplayShapeIntoPicture(sc.get(), *square, 0, &replayed.picture, false, false, kept), keptSince);
        // A replay that finds the rows also moves them into the record, so its kind changes; one
        // that fails leaves the name in place for a later try.
        EXPECT_EQ(kept.kind, keptSince ? ShapeKernel::DTKeptShapeRender::kRows : ShapeKernel::DTKeptShapeRender::kNamed);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
                ASSERT_EQ(replayed.at(x, y), keptSince ? fresh.at(x, y) : uint32_t(kWhite)) << x << "," << y;
        if (!keptSince) continue;
        // Held now: drawn from the hold.
        Picture held;
        ASSERT_TRUE(DTReplayShapeIntoPicture(sc.get(), *square, 0, &held.picture, false, false, kept));
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(held.at(x, y), fresh.at(x, y)) << x << "," << y;
    }
}

TEST(FloatRender, AShapeDrawnAgainGivesThePixelsOfAFreshRenderAndOnlyThenComesFromMemory) {
    struct Case {
        const char* name;
        Utility::Vector2D first, second; // offsets of the two draws
        float view_x, view_y;   // the second draw's view moves it by this many pixels
        bool remembered;        // the second draw's rows come from memory
    };
    // The name ignores a whole-pixel move such as (2, -1), since the coverage is the same one
    // pixel over. A move of an eighth or of a 1024th changes how the edges cut the pixels, so it
    // must miss, however small it is.
    const std::vector<Case> cases = {
        {"the same place", {0.3f, 0.7f}, {0.3f, 0.7f}, 0, 0, true},
        {"moved by whole pixels in the view", {0.3f, 0.7f}, {0.3f, 0.7f}, 2, -1, true},
        {"moved by a fraction", {0.25f, 0.5f}, {0.375f, 0.5f}, 0, 0, false},
        {"moved by a 1024th of a pixel", {0.25f, 0.5f}, {0.25f, 0.5f + 1.0f / 1024.0f}, 0, 0, false},
    };
    auto blob = Blob(7.5f, 7.5f, 5.0f);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeKernel::DTFullTransform first, second;
        first.offset = c.first;
        second.offset = c.second;
        ShapeKernel::DTAffine2D view = Identity();
        // The move is written straight into the translation of an identity view, apart from the
        // shape's own offset, so the sum of both decides where the shape lands.
        view.tx = c.view_x, view.ty = c.view_y;
        for (bool layer : {false, true}) {
            SCOPED_TRACE(layer ? "layer" : "picture");
            auto sc = ConverterRemembering(true);
            auto* converter = static_cast<ShapeKernel::CScanConverter*>(sc.get());
            // Drawn twice first: a render met once is only noted, met again it is kept.
            Picture a, b, fresh;
            // The first draw notes the render and the second keeps its rows, so the draw after the
            // loop is the earliest that can come from memory. The counter is therefore 1 at most.
            for (int k = 0; k < 2; ++k)
                ASSERT_TRUE(DTRenderShapeIntoPicture(sc.get(), blob.get(), 0, first, Identity(), &a.picture,
                                                     kEverything, layer, false));
            ASSERT_TRUE(DTRenderShapeIntoPicture(sc.get(), blob.get(), 0, second, view, &b.picture, kEverything, layer,
                                                 false));
            EXPECT_EQ(converter->RememberedRenders(), c.remembered ? 1u : 0u);
            // The temporary converter lives until the call has returned, which is long enough,
            // since the pixels are in the picture by then.
            ASSERT_TRUE(DTRenderShapeIntoPicture(ConverterRemembering(false).get(), blob.get(), 0, second, view,
                                                 &fresh.picture, kEverything, layer, false));
            int drawn = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    ASSERT_EQ(b.at(x, y), fresh.at(x, y)) << x << "," << y;
                    // Counting the pixels that changed guards the comparison: two blank pictures
                    // would also be equal.
                    drawn += fresh.at(x, y) != kWhite;
                }
            EXPECT_GT(drawn, 40);
        }
        // A mask drawn three times over itself gives the coverage three fresh renders do.
        auto sc = ConverterRemembering(true);
        Mask m, fresh_mask;
        // Partly covered pixels gather more coverage with each draw into the same mask, so the
        // reference has to be drawn three times as well. The third draw is the one that comes from
        // memory.
        for (int k = 0; k < 3; ++k) {
            ASSERT_TRUE(DTRenderShapeIntoMask(sc.get(), blob.get(), second, view, &m.mask, kEverything));
            ASSERT_TRUE(DTRenderShapeIntoMask(ConverterRemembering(false).get(), blob.get(), second, view,
                                              &fresh_mask.mask, kEverything));
        }
        EXPECT_EQ(static_cast<ShapeKernel::CScanConverter*>(sc.get())->RememberedRenders(), 1u);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) ASSERT_EQ(m.at(x, y), fresh_mask.at(x, y)) << x << "," << y;
    }
}

// A shape placed elsewhere in the picture whose points map to the very same
// floats in its own frame (its place within the pixel the same, and its
// sums exact) takes the rows drawn at the first place, and only then; what
// is drawn is always what a fresh render draws there.
TEST(FloatRender, AShapeMovedByWholePixelsOfItsOwnTakesTheRowsItsFramedPointsGive) {
    // kEither is for curves, whose points can round differently at another offset. Both outcomes
    // are then allowed for the counter, while the pixels are still compared with a fresh render.
    enum Expect { kFresh, kRemembered, kEither };
    struct Case {
        const char* name;
        bool blob;                      // else a polygon on a 1/64 grid, whose sums are exact
        Utility::Vector2D first, second; // the shape's offsets of the two places
        Expect expect;
    };
    // The first two moves are (9, 3) and (-17, -19), whole pixels. The third moves 9.125 across
    // and must miss. The fourth is a whole -4, but the polygon's left edge at 0.5 lands at -3.375,
    // so the picture cuts the area drawn and the rows no longer match.
    const std::vector<Case> cases = {
        {"a grid polygon moved across and down", false, {0.125f, 0.25f}, {9.125f, 3.25f}, kRemembered},
        {"a grid polygon moved up and left", false, {19.5f, 20.75f}, {2.5f, 1.75f}, kRemembered},
        {"a grid polygon moved by a fraction too", false, {0.125f, 0.25f}, {9.25f, 3.25f}, kFresh},
        {"a grid polygon cut by the picture's edge", false, {0.125f, 0.25f}, {-3.875f, 0.25f}, kFresh},
        {"a curved blob moved by whole pixels", true, {0.25f, 0.5f}, {13.25f, 6.5f}, kEither},
        {"a curved blob moved by a fraction", true, {0.25f, 0.5f}, {13.375f, 6.5f}, kFresh},
    };
    // Straight pieces with their controls on their anchors, every sum exact.
    const auto grid_polygon = Polygon({{1.0f, 1.5f}, {6.25f, 2.0f}, {7.015625f, 7.75f}, {3.5f, 9.0f}, {0.5f, 5.25f}});
    // Controls at thirds of a side are mostly off the 1/64 grid and would round. Placed on the
    // anchor, they still give a straight piece but keep the sums exact. The loop includes index
    // count, so the record past the last corner is changed as well.
    for (int i = 0; i <= grid_polygon->count; ++i)
        grid_polygon->points[i].c1 = grid_polygon->points[i].c2 = grid_polygon->points[i].anchor;
    const auto blob = Blob(7.5f, 7.5f, 5.0f);
    // The picture is larger than in the other tests so that the moved shapes stay inside it; only
    // the case meant to be cut crosses its edge.
    Utility::CRect whole(0, 0, 40, 40);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeKernel::DTShape* shape = c.blob ? blob.get() : grid_polygon.get();
        ShapeKernel::DTFullTransform first, second;
        first.offset = c.first;
        second.offset = c.second;
        auto sc = ConverterRemembering(true);
        auto* converter = static_cast<ShapeKernel::CScanConverter*>(sc.get());
        Utility::CPicture drawn(&whole), fresh(&whole);
        drawn.Fill(CPixel(kWhite));
        fresh.Fill(CPixel(kWhite));
        // Met twice at the first place it is kept.
        for (int k = 0; k < 2; ++k)
            ASSERT_TRUE(DTRenderShapeIntoPicture(sc.get(), shape, 0, first, Identity(), &drawn, whole, false, false));
        // Wipes the two draws at the first place, which would otherwise remain and differ from the
        // fresh picture.
        drawn.Fill(CPixel(kWhite));
        ASSERT_TRUE(DTRenderShapeIntoPicture(sc.get(), shape, 0, second, Identity(), &drawn, whole, false, false));
        if (c.expect != kEither) EXPECT_EQ(converter->RememberedRenders(), c.expect == kRemembered ? 1u : 0u);
        ASSERT_TRUE(DTRenderShapeIntoPicture(ConverterRemembering(false).get(), shape, 0, second, Identity(), &fresh,
                                             whole, false, false));
        int inked = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 40; ++x) {
                ASSERT_EQ(drawn.Row(y)[x].value, fresh.Row(y)[x].value) << x << "," << y;
                inked += fresh.Row(y)[x].value != kWhite;
            }
        EXPECT_GT(inked, 10);
    }
}

// A render small enough to be named takes its shapes' points as its name
// holds them: it gives the very edges the shape's own edges are (curves cut,
// curves wholly outside the rows left out, edges moved to a clipped slice).
TEST(FloatRender, ANamedRenderGivesTheEdgesOfItsShape) {
    // Stores each edge as raw bits with a tag for its number format. Comparing two lists then
    // checks order, format and exact values, even telling 0 from -0, which a float comparison
    // would not.
    struct Recorder : ShapeKernel::CScanConverterBase {
        std::vector<std::array<uint32_t, 5>> edges; // 0 for 16.16, 1 for float, then the ends' bits
        int width = 0, height = 0;
        // Starting a render drops the earlier edges, so the list belongs to one render, and notes
        // the size of the slice for the check further down.
        bool StartRender(bool, int w, int h) override {
            edges.clear(), width = w, height = h;
            return true;
        }
        bool AddEdge(int x0, int y0, int x1, int y1) override {
            edges.push_back({0, uint32_t(x0), uint32_t(y0), uint32_t(x1), uint32_t(y1)});
            return true;
        }
        bool AddEdge(float x0, float y0, float x1, float y1) override {
            edges.push_back({1, std::bit_cast<uint32_t>(x0), std::bit_cast<uint32_t>(y0), std::bit_cast<uint32_t>(x1),
                             std::bit_cast<uint32_t>(y1)});
            return true;
        }
        bool Render(void*, ShapeKernel::ScanProc) override { return true; }
        ShapeKernel::ScanStatus Status() const override { return ShapeKernel::ScanStatus::kOk; }
    };
    auto blob = Blob(7.5f, 7.5f, 5.0f);
    // An open curved piece and a closed square under it, as children.
    auto open = Blob(6.0f, 9.0f, 3.0f);
    open->subshapes.clear();
    {
        // The records are copied out before SetPoints replaces the contour they come from. Three
        // points left open make two curves, with no piece back to the start.
        std::vector<ShapeKernel::TShapePoint> records(open->points, open->points + 3);
        open->SetPoints(records.data(), 3, false);
        open->subshapes.push_back(Polygon({{3.25f, 12.5f}, {9.5f, 12.5f}, {9.5f, 14.75f}}));
        // The child reaches further down than the curves, so the box is computed after it is
        // added; otherwise the render would cut it off.
        open->ComputeBounds();
    }
    struct Case {
        const char* name;
        ShapeKernel::DTShape* shape;
        Utility::Vector2D offset;
        Utility::CRect clip;
    };
    // The second clip begins at row 9 and column 6. The blob's centre lies at 8.2 down, so its
    // upper curves end above the slice and are left out. The third keeps rows 0 to 4, and the
    // lower curves, which start at 7.5, fall below it.
    const Case cases[] = {
        {"a blob with a hole", blob.get(), {0.3f, 0.7f}, kEverything},
        {"clipped above and left: the slice moved, curves above it left out", blob.get(), {0.3f, 0.7f},
         Utility::CRect(9, 6, 16, 16)},
        {"clipped below: curves below it left out", blob.get(), {0.125f, 0.0f}, Utility::CRect(0, 0, 5, 16)},
        {"an open piece with a closed child", open.get(), {0.5f, 0.25f}, kEverything},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShapeKernel::DTFullTransform full;
        full.offset = c.offset;
        Picture p;
        Recorder named, own;
        ASSERT_TRUE(DTRenderShapeIntoPicture(&named, c.shape, 0, full, Identity(), &p.picture, c.clip, false, false));
        // Without this, two empty lists would pass as equal.
        ASSERT_FALSE(named.edges.empty());
        // The slice the render drew on: the shape's box rounded out and clipped.
        ShapeKernel::DTBounds box;
        // Repeats the steps that give the render its slice, because the edges are relative to the
        // slice's corner. For the second case the box 2.8 to 12.8 by 3.2 to 13.2 rounds out to 2
        // to 13 by 3 to 14, and the clip leaves 7 columns and 5 rows.
        full.TransformBounds(c.shape->bounds, box);
        Utility::CRect rect;
        box.ConvertToRect(rect);
        rect.Intersect(c.clip);
        ASSERT_EQ(rect.right - rect.left, named.width);
        ASSERT_EQ(rect.bottom - rect.top, named.height);
        // Asks for the shape's edges directly, without a render around it. Nothing starts this
        // recorder, so it relies on its list being empty from the beginning.
        ASSERT_TRUE(ShapeKernel::DTShapeSegments(&own, ShapeKernel::SharedFloatBezierEvaluator(), c.shape, full,
                                                 Identity(), rect, true));
        EXPECT_EQ(named.edges, own.edges);
    }
}

// A square (2,2)-(8,8) given the kernel's way round whose first corner is
// joined to a far point by a straight line out and the same line back, as a
// glyph's contour joined to its origin is; and the square alone.
std::unique_ptr<ShapeKernel::DTShape> SquareWithSpike(bool spike) {
    std::vector<Utility::Vector2D> corners = {{2, 2}, {8, 2}, {8, 8}, {2, 8}};
    // The contour returns to its first corner, goes out to the far point and is closed from there,
    // so the line is traced once each way. The two passes have opposite winding and cancel, but
    // they do stretch the shape's box to 13.5 by 14.25.
    if (spike) corners.insert(corners.end(), {{2, 2}, {13.5f, 14.25f}}); // and closed back to (2, 2)
    std::vector<ShapeKernel::TShapePoint> records;
    for (const Utility::Vector2D& c : corners) {
        ShapeKernel::TShapePoint p;
        p.flags = ShapeKernel::TShapePoint::kCubicSegment
                  << ShapeKernel::TShapePoint::kSegmentShift;
        // With both controls on the anchor a piece is still a straight line to the next corner,
        // only unevenly paced.
        p.anchor = p.c1 = p.c2 = c; // straight pieces
        records.push_back(p);
    }
    auto s = std::make_unique<ShapeKernel::DTShape>();
    s->SetPoints(records.data(), int16_t(records.size()), true);
    s->fill_colour = kBlack;
    s->ComputeBounds();
    return s;
}

TEST(FloatRender, ALineOutAndBackChangesNoPixelOfAnyRender) {
    // The spike covers nothing: every form of the render gives the pixels
    // it gives without it, except the layer forms, which mark every pixel
    // the spike's columns reach as uncovered; a render drawn from memory
    // gives what a fresh one gives whichever form drew it before.
    const auto with = SquareWithSpike(true), without = SquareWithSpike(false);
    ShapeKernel::DTFullTransform full;
    full.offset = {0.25f, 0.125f};
    for (bool layer : {false, true})
        for (int16_t method : {int16_t(0), int16_t(5)}) {
            SCOPED_TRACE(testing::Message() << (layer ? "layer" : "picture") << " method " << method);
            auto remembering = ConverterRemembering(true);
            // The warming draws use the other form, picture for layer and layer for picture. What
            // is remembered must therefore be plain coverage that does not depend on the form that
            // first drew it.
            for (int k = 0; k < 2; ++k) {
                Picture warm;
                ASSERT_TRUE(DTRenderShapeIntoPicture(remembering.get(), with.get(), method, full, Identity(),
                                                     &warm.picture, kEverything, !layer, false));
            }
            Picture a, b, recalled;
            ASSERT_TRUE(DTRenderShapeIntoPicture(ConverterRemembering(false).get(), with.get(), method, full,
                                                 Identity(), &a.picture, kEverything, layer, false));
            ASSERT_TRUE(DTRenderShapeIntoPicture(ConverterRemembering(false).get(), without.get(), method, full,
                                                 Identity(), &b.picture, kEverything, layer, false));
            // The third draw on this converter, so it can be served from the rows kept by the
            // second. It has to match the fresh render a, with the spike, and not b.
            ASSERT_TRUE(DTRenderShapeIntoPicture(remembering.get(), with.get(), method, full, Identity(),
                                                 &recalled.picture, kEverything, layer, false));
            int apart = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) {
                    ASSERT_EQ(recalled.at(x, y), a.at(x, y)) << x << "," << y;
                    // In rows 0 to 8 both forms must agree even for a layer. The spike crosses
                    // into row 9 at about x = 8.7, still within the square's last column, so above
                    // that it reaches no column the square does not.
                    if (y < 9) ASSERT_EQ(a.at(x, y), b.at(x, y)) << x << "," << y;
                    // Counts the pixels in all rows that differ with the spike. It must be 0 for a
                    // picture but not for a layer, where the spike's further rows are marked.
                    apart += a.at(x, y) != b.at(x, y);
                }
            // The layer forms put the coverage in the mask byte, the colour untouched.
            if (method == 0) EXPECT_EQ(a.at(5, 5), layer ? kWhite : kBlack);
            if (layer)
                EXPECT_EQ(a.at(12, 13), kWhite | 0xFF000000u) << "the spike's pixels are marked";
            else
                EXPECT_EQ(apart, 0);
        }
    Mask m, plain;
    ASSERT_TRUE(DTRenderShapeIntoMask(ConverterRemembering(false).get(), with.get(), full, Identity(), &m.mask,
                                      kEverything));
    ASSERT_TRUE(DTRenderShapeIntoMask(ConverterRemembering(false).get(), without.get(), full, Identity(), &plain.mask,
                                      kEverything));
    // A mask adds coverage and does not mark uncovered pixels, so here the comparison runs over
    // all rows without the exception made for layers.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) ASSERT_EQ(m.at(x, y), plain.at(x, y)) << x << "," << y;
    EXPECT_EQ(m.at(5, 5), 255);
}

} // namespace float_render_cases
