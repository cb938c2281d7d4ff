// Shapes rendered into pixel blocks (composited, opaque colour, mask only),
// wide spans through the raster store's composite, strokes of self-crossing
// paths, and shapes rendered into new image layers.
#include "shapes/shape_render.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "layers/vector_layers.h"
#include "layerops/layer_picking.h"
#include "picture/picture_create.h"
#include "picture/tile_store.h"
#include "polygon_fixture.h"
#include "rip/combine_setup.h"
#include "rip/tile_store_probe.h"
#include "shapes/shape_paths.h"
#include "support/tile_store_scratch.h"

namespace Picture = Zantiq::Orvella::Picture;
namespace Utility = Zantiq::Orvella::Utility;

namespace RIP = Zantiq::Orvella::RIP;

namespace Layers = Zantiq::Orvella::Layers;

namespace Shapes = Zantiq::Orvella::Shapes;
namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using shape_tests::StraightPolygon;
using namespace Zantiq::Orvella::Shapes;

constexpr uint32_t kWhite = 0x00FFFFFFu;
constexpr uint32_t kRed = 0x00FF0000u;
constexpr uint32_t kBlue = 0x000000FFu;

Picture::shape* Rectangle(double l, double t, double r, double b) {
    Picture::shape* s = StraightPolygon({{l, t}, {r, t}, {r, b}, {l, b}}, true, [](auto&, int) {});
    s->flags |= Picture::kCruiserHasFill;
    s->fill_color = kRed;
    s->stroke_color = kBlue;
    s->fill_opacity = -1;
    s->stroke_opacity = -1;
    shape_bounds(s);
    return s;
}

void SetComposites(Picture::shape* s, int fill, int stroke) {
    s->flags = (s->flags & 0x000FFFFFu) | (uint32_t(fill) << 20) | (uint32_t(stroke) << 26);
}

// Within a step of the colour (edges lie a 65536th of a pixel off whole pixels).
::testing::AssertionResult Near(uint32_t pixel, uint32_t colour) {
    for (int shift : {0, 8, 16})
        if (std::abs(int((pixel >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 1)
            return ::testing::AssertionFailure() << std::hex << pixel << " is not " << colour;
    return ::testing::AssertionSuccess();
}

struct Block {
    int rows, columns;
    std::vector<uint32_t> px;
    Block(int r, int c, uint32_t fill = kWhite) : rows(r), columns(c), px(size_t(r) * size_t(c), fill) {}
    uint32_t at(int x, int y) const { return px[size_t(y) * size_t(columns) + size_t(x)]; }
    Rect all() const { return Rect{0, 0, int16_t(rows), int16_t(columns)}; }
    void render(Picture::shape* s, bool stroke, bool opaque = false, bool mask = false) {
        render_shape(s, all(), 1, px.data(), rows, columns, all(), stroke, opaque, mask);
    }
};

class ShapeRender : public ::testing::Test {
protected:
    void SetUp() override {
        mStore.start();
        RIP::RIPFloatCombine::InitializeFloatCombine();
    }
    void TearDown() override {
        RIP::RIPFloatCombine::FinalizeFloatCombine();
        mStore.end();
    }
    orvella_test::TileStoreScratch mStore;
};

TEST_F(ShapeRender, FillAndStrokeCompositeWithTheirOwnOpacities) {
    Picture::shape* s = Rectangle(2, 2, 8, 8);
    s->flags |= Picture::kCruiserHasStroke;
    s->stroke_width = 2 * 65536;
    shape_bounds(s);
    Block b(10, 10);
    b.render(s, false);
    EXPECT_EQ(b.at(5, 5), kRed);
    EXPECT_EQ(b.at(0, 0), kWhite);
    b.render(s, true);
    EXPECT_EQ(b.at(5, 5), kRed) << "the stroke leaves the inside alone";
    EXPECT_TRUE(Near(b.at(2, 5), kBlue));
    EXPECT_TRUE(Near(b.at(1, 5), kBlue));
    EXPECT_EQ(b.at(0, 5), kWhite);

    // A fill opacity of 0 hides the fill only.
    s->fill_opacity = 0;
    Block hidden(10, 10);
    hidden.render(s, false);
    hidden.render(s, true);
    EXPECT_EQ(hidden.at(5, 5), kWhite);
    EXPECT_TRUE(Near(hidden.at(2, 5), kBlue));
    // Half the stroke opacity gives half the colour.
    s->stroke_opacity = int16_t(0x8000);
    Block half(10, 10);
    half.render(s, true);
    EXPECT_NEAR(int(half.at(2, 5) & 0xFF), 255, 1);
    EXPECT_NEAR(int((half.at(2, 5) >> 16) & 0xFF), 128, 2);
    s->Dispose();
}

TEST_F(ShapeRender, OpaqueColourAndMaskOnlyModes) {
    Picture::shape* s = Rectangle(2.5, 2, 8, 8);
    Block opaque(10, 10, 0xFF123456u);
    opaque.render(s, false, true);
    EXPECT_EQ(opaque.at(5, 5), kRed) << "full coverage: the colour with its own top byte";
    EXPECT_EQ(opaque.at(2, 5), kRed | (0x80000000u - 0x01000000u)) << "half coverage: transparency 127";
    EXPECT_EQ(opaque.at(0, 0), 0xFF123456u) << "untouched";

    // Mask only: coverage only ever adds, and keeps the higher of two.
    Block mask(10, 10, 0xFF00FF00u);
    mask.render(s, false, false, true);
    Picture::shape* wider = Rectangle(2, 2, 8, 8);
    mask.render(wider, false, false, true);
    mask.render(s, false, false, true);
    EXPECT_EQ(mask.at(2, 5), 0x0000FF00u);
    EXPECT_EQ(mask.at(5, 5), 0x0000FF00u);
    EXPECT_EQ(mask.at(0, 0), 0xFF00FF00u);
    s->Dispose();
    wider->Dispose();
}

// A shape whose right and bottom edges fall inside a pixel covers part of
// that pixel: its last column and row are drawn, half covered.
TEST_F(ShapeRender, EdgesInsideAPixelDrawThatPixelPartly) {
    Picture::shape* s = Rectangle(2, 2, 7.5, 6.5);
    Block opaque(10, 10, 0xFF123456u);
    opaque.render(s, false, true);
    EXPECT_EQ(opaque.at(4, 4), kRed);
    EXPECT_EQ(opaque.at(7, 4), kRed | 0x7F000000u) << "the last column, half covered";
    EXPECT_EQ(opaque.at(4, 6), kRed | 0x7F000000u) << "the last row, half covered";
    EXPECT_EQ(opaque.at(8, 4), 0xFF123456u);
    EXPECT_EQ(opaque.at(4, 7), 0xFF123456u);
    s->Dispose();
}

// A shape is hit at a canvas pixel whose centre lies in its fill, or in its
// stroke where it has one: a pixel only partly covered is hit or not by its
// centre.
TEST_F(ShapeRender, APixelHitsAShapeByItsCentre) {
    install_shape_render();
    Picture::shape* s = Rectangle(2.25, 4.25, 7.75, 6.75);
    Zantiq::Orvella::LayerOps::IVectorHits& hits = Zantiq::Orvella::LayerOps::VectorHits::get();
    const auto hit = [&](int x, int y) { return hits.shape_hit(s, Point{int16_t(y), int16_t(x)}); };
    EXPECT_TRUE(hit(2, 5)) << "the centre 2.5 lies inside";
    EXPECT_TRUE(hit(7, 5));
    EXPECT_TRUE(hit(5, 4));
    EXPECT_TRUE(hit(5, 6));
    EXPECT_FALSE(hit(1, 5));
    EXPECT_FALSE(hit(8, 5));
    EXPECT_FALSE(hit(5, 3));
    EXPECT_FALSE(hit(5, 7));
    s->fill_opacity = 0;
    EXPECT_FALSE(hit(5, 5)) << "an invisible fill is no fill";
    s->Dispose();
}

TEST_F(ShapeRender, MethodEightIsTheFlatColourPath) {
    Picture::shape* s = Rectangle(1.3, 1.7, 8.2, 7.6);
    s->fill_opacity = int16_t(0xA000);
    Block zero(10, 10), eight(10, 10);
    zero.render(s, false);
    SetComposites(s, 8, 0);
    eight.render(s, false);
    EXPECT_EQ(zero.px, eight.px);
    s->Dispose();
}

// A span wider than the line buffer, composited through the raster store
// (multiply), comes out the same all along the row.
TEST_F(ShapeRender, WideSpansCompositeInPieces) {
    constexpr int kWide = 5000;
    Picture::shape* s = Rectangle(0, 1, kWide, 3);
    s->fill_color = 0x00808080u;
    SetComposites(s, 11, 0);
    Block wide(4, kWide, 0x00C0C0C0u);
    wide.render(s, false);
    const uint32_t first = wide.at(0, 1);
    EXPECT_NE(first, 0x00C0C0C0u) << "the multiply was applied";
    for (int x : {1, 2047, 2048, 2049, 4095, 4096, kWide - 1}) EXPECT_EQ(wide.at(x, 1), first) << x;
    EXPECT_EQ(wide.at(100, 0), 0x00C0C0C0u);
    // The same pixels as a narrow block's.
    Block narrow(4, 10, 0x00C0C0C0u);
    narrow.render(s, false);
    EXPECT_EQ(narrow.at(5, 1), first);
    s->Dispose();
}

// The stroke of a path that crosses itself is covered where it crosses,
// whatever the shape's fill rule.
TEST_F(ShapeRender, StrokesFillNonZeroUnderEitherFillRule) {
    Picture::shape* s = StraightPolygon({{1, 5}, {9, 5}, {9, 1}, {5, 1}, {5, 9}}, false, [](auto&, int) {});
    s->flags |= Picture::kCruiserHasStroke | kShapePathEvenOdd;
    s->stroke_width = 2 * 65536;
    s->stroke_color = kBlue;
    s->stroke_opacity = -1;
    shape_bounds(s);
    Block b(10, 10);
    b.render(s, true);
    EXPECT_TRUE(Near(b.at(5, 5), kBlue)) << "the crossing";
    EXPECT_TRUE(Near(b.at(5, 4), kBlue));
    EXPECT_EQ(b.at(2, 2), kWhite);
    s->Dispose();
}

// The destination is the clip: a shape larger than the block draws every
// pixel inside it and none beside it, up to each of its four edges; a
// destination reaching past the block draws the block and nothing past it.
TEST_F(ShapeRender, TheDestinationClipsTheShapeAtEachEdge) {
    const struct {
        Rect destination;
    } cases[] = {{Rect{3, 4, 12, 14}}, {Rect{0, 0, 16, 20}}, {Rect{-5, -7, 30, 40}}, {Rect{15, 19, 16, 20}},
                 {Rect{0, 5, 16, 6}}};
    Picture::shape* s = Rectangle(-50, -50, 100, 100);
    for (const auto& k : cases) {
        const Rect& d = k.destination;
        SCOPED_TRACE(testing::Message() << d.top << ", " << d.left << ", " << d.bottom << ", " << d.right);
        // Room around the block, to see that nothing is drawn past it.
        const int rows = 16, columns = 20, pad = 64;
        std::vector<uint32_t> room(size_t(rows * columns + 2 * pad), kWhite);
        uint32_t* block = room.data() + pad;
        render_shape(s, d, 1, block, rows, columns, d, false, false, false);
        for (int y = 0; y < rows; ++y)
            for (int x = 0; x < columns; ++x) {
                const bool inside = y >= d.top && y < d.bottom && x >= d.left && x < d.right;
                EXPECT_EQ(block[y * columns + x], inside ? kRed : kWhite) << x << ", " << y;
            }
        for (int i = 0; i < pad; ++i) {
            EXPECT_EQ(room[size_t(i)], kWhite) << "before the block";
            EXPECT_EQ(room[size_t(pad + rows * columns + i)], kWhite) << "after the block";
        }
    }
    s->Dispose();
}

TEST_F(ShapeRender, ScaledRenderingAndStaleBounds) {
    Picture::shape* s = Rectangle(20, 20, 40, 40);
    Block b(20, 20);
    const Rect source{0, 0, 40, 40};
    const Rect destination{0, 0, 20, 20};
    render_shape(s, source, 2, b.px.data(), 20, 20, destination, false, false, false);
    EXPECT_EQ(b.at(15, 15), kRed);
    EXPECT_EQ(b.at(5, 5), kWhite);
    // Bounds left from before a move clip the shape to where it was.
    translate_shape(s, Utility::CFixedVector2(-15 * 65536, -15 * 65536));
    s->shape_param1 = 19 * 65536, s->shape_param2 = 19 * 65536;
    s->shape_param3 = 41 * 65536, s->shape_param4 = 41 * 65536;
    Block stale(50, 50);
    stale.render(s, false);
    EXPECT_EQ(stale.at(10, 10), kWhite);
    EXPECT_EQ(stale.at(22, 22), kRed);
    s->Dispose();
}

TEST_F(ShapeRender, SameInputSamePixels) {
    Picture::shape* s = StraightPolygon({{1.1, 2.3}, {17.7, 3.9}, {9.4, 15.2}}, true, [](auto&, int) {});
    Shapes::control_point* r = shape_tests::Records(s);
    r[0].wing = Utility::CFixedPoint2(20 * 65536, 0);
    r[3] = r[0];
    s->flags |= Picture::kCruiserHasFill | Picture::kCruiserHasStroke;
    s->stroke_width = 3 * 65536;
    s->cap_join = 0x10;
    s->fill_color = kRed;
    s->stroke_color = kBlue;
    s->fill_opacity = int16_t(0xC000);
    s->stroke_opacity = int16_t(0x9000);
    shape_bounds(s);
    Block a(20, 24), b(20, 24);
    for (Block* block : {&a, &b}) {
        block->render(s, false);
        block->render(s, true);
    }
    EXPECT_EQ(a.px, b.px);
    s->Dispose();
}

// A shape of one point, filled and stroked, makes no layers (it stays a
// shape); one of two points, stroked, makes its stroke's layer.
TEST_F(ShapeRender, AShapeOfOnePointMakesNoLayers) {
    for (bool two : {false, true}) {
        Picture::shape* s = two ? StraightPolygon({{10, 10}, {30, 12}}, false, [](auto&, int) {})
                                : StraightPolygon({{10, 10}}, false, [](auto&, int) {});
        s->flags |= Picture::kCruiserHasFill | Picture::kCruiserHasStroke;
        s->stroke_width = 4 * 65536;
        s->fill_opacity = s->stroke_opacity = -1;
        shape_bounds(s);
        Picture::layer *fill = nullptr, *stroke = nullptr;
        EXPECT_EQ(rasterize_shape_into_layers(s, &fill, &stroke), two) << (two ? "two points" : "one point");
        EXPECT_EQ(stroke != nullptr, two);
        if (!two) EXPECT_EQ(fill, nullptr);
        if (fill != nullptr) dispose_picture(fill);
        if (stroke != nullptr) dispose_picture(stroke);
        s->Dispose();
    }
}

TEST_F(ShapeRender, ShapesBecomeImageLayers) {
    Picture::shape* s = Rectangle(10, 10, 30, 20);
    s->flags |= Picture::kCruiserHasStroke;
    s->stroke_width = 4 * 65536;
    s->name = TKvoStringUTF8("Box");
    SetComposites(s, 11, 12);
    Picture::layer *fill = nullptr, *stroke = nullptr;
    ASSERT_TRUE(rasterize_shape_into_layers(s, &fill, &stroke));
    ASSERT_NE(fill, nullptr);
    ASSERT_NE(stroke, nullptr);
    EXPECT_EQ(fill->composite_method, 11);
    EXPECT_EQ(stroke->composite_method, 12);
    EXPECT_STREQ(fill->name.GetUTF8(), "Box");
    const auto pixel = [](Picture::layer* l, int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(Picture::tile_store::get_row(l->pixel_db.get(), y - l->v, x - l->h, 1, &v));
        return v;
    };
    EXPECT_EQ(pixel(fill, 20, 15), kRed);
    EXPECT_EQ(pixel(fill, fill->bounds.left, fill->bounds.top), kRed | 0xFF000000u);
    EXPECT_TRUE(Near(pixel(stroke, 10, 15), kBlue));
    EXPECT_EQ(pixel(stroke, 20, 15), kBlue | 0xFF000000u);
    dispose_picture(fill);
    dispose_picture(stroke);

    // One point, or nothing to draw: no layers.
    s->flags &= ~uint32_t(Picture::kCruiserHasFill | Picture::kCruiserHasStroke);
    EXPECT_FALSE(rasterize_shape_into_layers(s, &fill, &stroke));
    EXPECT_EQ(fill, nullptr);
    s->Dispose();
}

// The layers of a shape wider than the document cover only the part inside
// it; with no document, no more than the largest layer from the picture's
// origin. The pixels stay where the shape puts them.
TEST_F(ShapeRender, LayersOfAShapeAreClippedToTheDocumentAndTheLargestLayer) {
    Picture::canvas* document = Picture::make_picture(100, 200, TKvoStringUTF8("doc"), 0x00FFFFFFu, false, false);
    ASSERT_NE(document, nullptr);
    struct Case {
        const char* what;
        Picture::canvas* document;
        Rect expected;
    } cases[] = {
        {"in a document", document, Rect{9, 0, 21, 200}},
        {"without a document", nullptr, Rect{9, 0, 21, int16_t(Picture::kMaxDocumentSide)}},
    };
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture::canvas::SetCanvasMainBuffer(c.document);
        Picture::shape* s = Rectangle(-10000, 10, 20000, 20);
        Picture::layer *fill = nullptr, *stroke = nullptr;
        ASSERT_TRUE(rasterize_shape_into_layers(s, &fill, &stroke));
        ASSERT_NE(fill, nullptr);
        EXPECT_EQ(stroke, nullptr);
        EXPECT_EQ(fill->bounds.top, c.expected.top);
        EXPECT_EQ(fill->bounds.left, c.expected.left);
        EXPECT_EQ(fill->bounds.bottom, c.expected.bottom);
        EXPECT_EQ(fill->bounds.right, c.expected.right);
        EXPECT_EQ(fill->h, c.expected.left);
        EXPECT_EQ(fill->v, c.expected.top);
        EXPECT_LE(fill->width, Picture::kMaxDocumentSide);
        for (int x : {0, int(c.expected.right) - 1}) {
            unsigned int v = 0;
            EXPECT_TRUE(Picture::tile_store::get_row(fill->pixel_db.get(), 15 - fill->v, x - fill->h, 1, &v));
            EXPECT_EQ(v, kRed) << x;
        }
        dispose_picture(fill);
        s->Dispose();
    }
    // A shape wholly outside the document has nothing to draw in it.
    Picture::canvas::SetCanvasMainBuffer(document);
    Picture::shape* outside = Rectangle(300, 10, 400, 20);
    Picture::layer *fill = nullptr, *stroke = nullptr;
    EXPECT_TRUE(rasterize_shape_into_layers(outside, &fill, &stroke));
    EXPECT_EQ(fill, nullptr);
    EXPECT_EQ(stroke, nullptr);
    outside->Dispose();
    Picture::canvas::SetCanvasMainBuffer(before);
    Picture::dispose_picture(document);

    // Handed a layer wider than the largest, the tile rendering refuses it.
    Picture::shape* s = Rectangle(0, 0, 20000, 2);
    for (const int width : {Picture::kMaxDocumentSide, Picture::kMaxDocumentSide + 1}) {
        Picture::layer* l = Picture::make_picture_scrap(2, int16_t(width), 0xFF000000u, false);
        ASSERT_NE(l, nullptr);
        l->bounds = Rect{0, 0, 2, int16_t(width)};
        EXPECT_EQ(tile_render_shape(s, l, false), width <= Picture::kMaxDocumentSide) << width;
        dispose_picture(l);
    }
    s->Dispose();
}

// Layers whose tiles would take more than the memory the program may use are
// refused before any tile is filled, whole or as one part of a shape.
TEST_F(ShapeRender, LayersPastTheMemoryBudgetAreRefusedBeforeAnyTileIsFilled) {
    RIP::TileStoreProbe(RIP::ITileManager::instance())->SetMaxTiles(16);
    Picture::canvas* document = Picture::make_picture(2000, 2000, TKvoStringUTF8("doc"), 0x00FFFFFFu, false, false);
    ASSERT_NE(document, nullptr);
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    Picture::canvas::SetCanvasMainBuffer(document);
    struct Case {
        const char* what;
        double side;
        bool strokes;
        bool made;
    } cases[] = {
        {"nine tiles of fill", 700, false, true},
        {"nine tiles each of fill and stroke", 700, true, false},
        {"the whole document", 2000, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Picture::shape* s = Rectangle(0, 0, c.side, c.side);
        if (c.strokes) {
            s->flags |= Picture::kCruiserHasStroke;
            s->stroke_width = 2 * 65536;
        }
        Picture::layer *fill = nullptr, *stroke = nullptr;
        EXPECT_EQ(rasterize_shape_into_layers(s, &fill, &stroke), c.made);
        EXPECT_EQ(fill != nullptr, c.made);
        EXPECT_EQ(stroke != nullptr, c.made && c.strokes);
        if (fill != nullptr) dispose_picture(fill);
        if (stroke != nullptr) dispose_picture(stroke);
        s->Dispose();
    }
    // Handed a layer too large, the tile rendering fills none of it.
    Picture::shape* s = Rectangle(0, 0, 2000, 2000);
    Picture::layer* l = Picture::make_picture_scrap(2000, 2000, 0xFF000000u, false);
    ASSERT_NE(l, nullptr);
    l->bounds = Rect{0, 0, 2000, 2000};
    EXPECT_FALSE(tile_render_shape(s, l, false));
    unsigned int v = 0;
    EXPECT_TRUE(Picture::tile_store::get_row(l->pixel_db.get(), 1000, 1000, 1, &v));
    EXPECT_EQ(v, 0xFF000000u);
    dispose_picture(l);
    s->Dispose();
    Picture::canvas::SetCanvasMainBuffer(before);
    Picture::dispose_picture(document);
}

} // namespace

namespace {

// Converting a shape into an image layer through the layers model's door:
// the shape's place in the document now holds one image layer of its fill
// with the stroke over it.
TEST_F(ShapeRender, ConvertingAShapeReplacesItByAnImageLayer) {
    Picture::canvas* c = Picture::make_picture(40, 40, TKvoStringUTF8("doc"), 0x00FFFFFFu, false, false);
    ASSERT_NE(c, nullptr);
    Picture::canvas* before = Picture::canvas::GetCanvasMainBuffer();
    Picture::canvas::SetCanvasMainBuffer(c);
    install_shape_render();
    Picture::shape* s = Rectangle(10, 10, 30, 20);
    s->flags |= Picture::kCruiserHasStroke;
    s->stroke_width = 4 * 65536;
    s->stroke_opacity = int16_t(0x8000);
    s->name = TKvoStringUTF8("Box");
    append_cruiser(&c->children, s);
    ASSERT_TRUE(Layers::VectorLayers::get().shape_to_floater(s));
    ASSERT_EQ(countqueue(&c->children), 1);
    auto* l = dynamic_cast<Picture::layer*>(Picture::cruiser::FromLink(c->children.next));
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->kind, Picture::kCruiserImage);
    EXPECT_STREQ(l->name.GetUTF8(), "Box");
    const auto pixel = [&](int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(Picture::tile_store::get_row(l->pixel_db.get(), y - l->v, x - l->h, 1, &v));
        return v;
    };
    EXPECT_EQ(pixel(20, 15), kRed);
    EXPECT_TRUE(Near(pixel(20, 10) & 0x00FFFFFFu, 0x00800080u)) << "half the stroke over the fill";
    EXPECT_EQ(pixel(20, 7) >> 24, 0xFFu) << "transparent outside";
    // Nothing to draw: nothing converted.
    Picture::shape* empty = Rectangle(1, 1, 2, 2);
    empty->flags &= ~uint32_t(Picture::kCruiserHasFill);
    append_cruiser(&c->children, empty);
    EXPECT_FALSE(Layers::VectorLayers::get().shape_to_floater(empty));
    Picture::canvas::SetCanvasMainBuffer(before);
    s->Dispose(); // unlinked, no undo entry owns it
    Picture::dispose_picture(c);
}

} // namespace
