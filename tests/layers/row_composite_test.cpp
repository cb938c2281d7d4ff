// The composited rows: one small document of layers gives the same pixels in
// the window, in the rows that export reads and under the brush; groups nest
// to any depth; the stroke companion shows while it is painted; and the
// impasto surface light of the rows is the window's on a small depth fixture.
#include <gtest/gtest.h>

#include <cmath>

#include "brush/engine/brush_host.h"
#include "layers/surface_light.h"
#include "layers_fixture.h"
#include "picture/canvas_image.h"
#include "picture/canvas_transforms.h"
#include "picture/display_services.h"
#include "picture/rasterize_tile.h"

namespace {

using namespace layers;

// The window's display with a lighting record of its own.
class LitDisplay : public ICanvasDisplay {
public:
    const emap_impasto* impasto_lighting(canvas*) override { return &lighting; }
    emap_impasto lighting;
};

class RowCompositeTest : public LayersTest {
protected:
    void SetUp() override {
        LayersTest::SetUp();
        ASSERT_TRUE(IRIP::init());
        Neighbour<ICanvasDisplay>::set(&display);
    }
    void TearDown() override {
        Neighbour<ICanvasDisplay>::set(nullptr);
        LayersTest::TearDown();
    }

    // A canvas graded in colour, so that every method shows.
    canvas* GradedDocument(int height, int width) {
        canvas* c = Document(height, width);
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x)
                row[size_t(x)] = uint32_t(40 + 3 * x) << 16 | uint32_t(200 - 2 * y) << 8 | uint32_t((x * y) & 0xFF);
            EXPECT_TRUE(tile_store::put_row(c->pixel_db.get(), y, 0, width, row.data()));
        }
        return c;
    }

    // A layer over a rectangle of the canvas, painted with a pattern whose
    // transparency varies.
    layer* Painted(cruiser_group* parent, Rect r, uint16_t opacity, short method, unsigned seed) {
        layer* l = make_picture_scrap(int16_t(r.bottom - r.top), int16_t(r.right - r.left), 0xFF000000u, false);
        EXPECT_NE(l, nullptr);
        l->kind = kCruiserImage;
        l->h = r.left;
        l->v = r.top;
        l->bounds = r;
        l->opacity = opacity;
        l->composite_method = method;
        std::vector<unsigned int> row(size_t(r.right - r.left));
        for (int y = 0; y < r.bottom - r.top; ++y) {
            for (size_t x = 0; x < row.size(); ++x)
                row[x] = uint32_t((x * 37 + y * 11 + seed * 50) & 0xFF) << 24 | (seed * 0x3A5F17u + x * 0x010203u + y * 0x0301u);
            EXPECT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, int(row.size()), row.data()));
        }
        append_cruiser(&parent->children, l);
        return l;
    }

    // The window at 1:1 with the canvas at its top-left.
    std::vector<uint32_t> Window(canvas* c, bool lit = false) {
        CanvasTransforms view;
        int anchor[2] = {0, 0}, origin[2] = {0, 0}, identity[4] = {65536, 0, 0, 65536};
        view.Init(anchor, origin, 65536, identity);
        c->zoom = 65536;
        Rect window{0, 0, c->height, c->width};
        std::vector<uint32_t> out(size_t(c->height) * c->width);
        c->Image(out.data(), window, view, false, c, false);
        if (lit) {
            EXPECT_TRUE(display_impasto_pass(c, out.data(), window, view, c, false));
        }
        return out;
    }

    std::vector<uint32_t> Rows(canvas* c) {
        std::vector<uint32_t> out(size_t(c->height) * c->width);
        model->composite_start();
        for (int y = 0; y < c->height; ++y)
            EXPECT_TRUE(model->pb_get_composited(c, y, 0, c->width, out.data() + size_t(y) * c->width));
        return out;
    }

    LitDisplay display;
};

// The window draws colours only; the rows carry the mask byte as well.
void ExpectSameColours(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b, const char* what) {
    ASSERT_EQ(a.size(), b.size());
    int wrong = 0;
    for (size_t i = 0; i < a.size(); ++i)
        if ((a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF) && ++wrong < 5)
            ADD_FAILURE() << what << " at " << i << ": " << std::hex << a[i] << " vs " << b[i];
    EXPECT_EQ(wrong, 0) << what;
}

TEST_F(RowCompositeTest, ADocumentOfLayersComposesAlikeInTheWindowInExportAndUnderTheBrush) {
    canvas* c = GradedDocument(40, 70);
    Painted(c, Rect{5, 3, 30, 50}, 0xFFFF, 8, 1);     // normal, full opacity
    Painted(c, Rect{-6, 40, 20, 90}, 0x9000, 11, 2);  // multiply, past two edges
    cruiser_group* g = Group(c, false);
    Painted(g, Rect{10, 10, 38, 60}, 0x6000, 0, 3);    // in a closed group
    cruiser_group* hidden = Group(c, true);
    hidden->flags |= kCruiserHidden;
    Painted(hidden, Rect{0, 0, 40, 70}, 0xFFFF, 8, 4); // hidden with its group
    layer* off = Painted(c, Rect{0, 0, 40, 70}, 0xFFFF, 8, 5);
    off->flags |= kCruiserHidden;

    const auto window = Window(c);
    const auto rows = Rows(c);
    ExpectSameColours(window, rows, "window and rows");
    // The brush reads a layered clone source through the same rows.
    std::vector<uint32_t> brush(rows.size());
    BrushHost::get().composite_start();
    for (int y = 0; y < c->height; ++y)
        ASSERT_TRUE(BrushHost::get().clone_get_composited(c, y, 0, c->width, brush.data() + size_t(y) * c->width));
    EXPECT_EQ(brush, rows);
    // A span from the middle of a row is that part of the whole row.
    std::vector<uint32_t> part(23);
    ASSERT_TRUE(model->pb_get_composited(c, 17, 31, 23, part.data()));
    EXPECT_TRUE(std::equal(part.begin(), part.end(), rows.begin() + 17 * 70 + 31));
}

TEST_F(RowCompositeTest, SpansOutsideTheCanvasAreRefusedOrTakeTheBackground) {
    canvas* c = GradedDocument(10, 15);
    std::vector<uint32_t> out(30);
    EXPECT_FALSE(model->pb_get_composited(c, -1, 0, 5, out.data()));
    EXPECT_FALSE(model->pb_get_composited(c, 0, 10, 6, out.data()));
    EXPECT_FALSE(model->rows().pb_get_composited(c, 0, 0, kMaxSpan + 1, out.data(), false, false, false));
    const uint32_t background = Neighbour<IDocumentWindows>::get().window_background_color();
    ASSERT_TRUE(model->rows().pb_get_composited_extended(c, -1, 0, 30, out.data()));
    EXPECT_EQ(std::count(out.begin(), out.end(), background), 30);
    ASSERT_TRUE(model->rows().pb_get_composited_extended(c, 4, -10, 30, out.data()));
    std::vector<uint32_t> inside(15);
    ASSERT_TRUE(model->pb_get_composited(c, 4, 0, 15, inside.data()));
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(out[size_t(i)], i < 10 || i >= 25 ? background : inside[size_t(i - 10)]) << i;
}

TEST_F(RowCompositeTest, HiddenCanvasAndLiquidInkSetTheMaskBytes) {
    canvas* c = GradedDocument(4, 8);
    c->flags |= kCruiserHidden;
    std::vector<uint32_t> out(8);
    ASSERT_TRUE(model->pb_get_composited(c, 1, 0, 8, out.data()));
    EXPECT_EQ(std::count(out.begin(), out.end(), 0xFFFFFFFFu), 8);
    c->flags &= ~uint32_t(kCruiserHidden);
    layer* ink = Painted(c, Rect{0, 2, 4, 4}, 0xFFFF, 8, 1);
    ink->kind = kCruiserLiquidInk;
    ASSERT_TRUE(model->rows().pb_get_composited(c, 1, 0, 8, out.data(), false, false, true));
    for (uint32_t p : out) EXPECT_EQ(p >> 24, 0u);
}

// Groups nested far deeper than sixteen levels composite, and so does every
// layer above them.
TEST_F(RowCompositeTest, GroupsNestedToAnyDepthComposite) {
    canvas* c = GradedDocument(6, 6);
    cruiser_group* g = Group(c, true);
    for (int i = 0; i < 30; ++i) g = Group(g, true);
    Painted(g, Rect{0, 0, 6, 3}, 0xFFFF, 8, 1);
    layer* above = Painted(c, Rect{0, 3, 6, 6}, 0xFFFF, 8, 2);
    const auto rows = Rows(c);
    ExpectSameColours(Window(c), rows, "deep groups");
    // The deep layer and the one above both changed the canvas.
    std::vector<uint32_t> canvasRow(6);
    ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), 2, 0, 6, canvasRow.data()));
    EXPECT_NE(rows[2 * 6 + 0] & 0xFFFFFF, canvasRow[0] & 0xFFFFFF);
    EXPECT_NE(rows[2 * 6 + 5] & 0xFFFFFF, canvasRow[5] & 0xFFFFFF);
    EXPECT_EQ(above->depth, 1);
}

// The stroke companion lies above its target and is merged into it first,
// in the window and in the rows alike.
TEST_F(RowCompositeTest, AStrokeCompanionShowsMergedIntoItsTarget) {
    canvas* c = GradedDocument(12, 16);
    layer* target = Painted(c, Rect{0, 0, 12, 16}, 0x8000, 11, 1);
    layer* stroke = make_picture_scrap(12, 16, 0xFF000000u, false);
    ASSERT_NE(stroke, nullptr);
    stroke->flags |= kCruiserPrivate;
    stroke->opacity = 0xFFFF;
    FillRect(stroke, Rect{3, 4, 9, 12}, 0x00103070u);
    target->flags |= kCruiserCompanion;
    insqueue(&target->link, &stroke->link);
    const auto rows = Rows(c);
    ExpectSameColours(Window(c), rows, "companion");
    remqueue(&stroke->link);
    target->flags &= ~uint32_t(kCruiserCompanion);
    const auto without = Rows(c);
    EXPECT_NE(rows[5 * 16 + 6], without[5 * 16 + 6]);
    EXPECT_EQ(rows[0], without[0]);
    dispose_cruiser(stroke);
}

// The depth fixture: canvas heights with a dome, a layer adding heights by
// coverage and another keeping the highest; the lit rows equal the lit
// window, read in order and out of order.
TEST_F(RowCompositeTest, SurfaceLightOfTheRowsIsTheWindowsOnADepthFixture) {
    canvas* c = GradedDocument(24, 32);
    ASSERT_TRUE(picture_database::new_database(c->depth_db, c, 32, 24, 0, tile_data_pixels, true, 0, 0));
    std::vector<uint32_t> heights(32);
    for (int y = 0; y < 24; ++y) {
        for (int x = 0; x < 32; ++x) {
            const double d = std::hypot(x - 12.0, y - 10.0);
            heights[size_t(x)] = d < 8 ? uint32_t(std::sqrt(64 - d * d) * 40) : 0;
        }
        ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), y, 0, 32, heights.data()));
    }
    for (short method : {short(kDepthWithPaint), short(2)}) {
        layer* l = Painted(c, Rect{short(4 + method), 14, 20, 30}, 0xFFFF, 8, unsigned(method));
        l->depth_method = method;
        ASSERT_TRUE(picture_database::new_database(l->depth_db, l, 16, int16_t(16 - method), 0, tile_data_pixels,
                                                   true, 0, 0));
        for (int y = 0; y < 16 - method; ++y) {
            for (int x = 0; x < 16; ++x) heights[size_t(x)] = uint32_t(((x + y) % 6) * 90);
            ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), y, 0, 16, heights.data()));
        }
    }
    c->impasto_enabled = true;
    display.lighting.depth = 60;
    const auto rows = Rows(c);
    ExpectSameColours(Window(c, true), rows, "lit");
    // Rows read out of order, and spans not at the left edge, light alike.
    std::vector<uint32_t> span(20);
    for (int y : {9, 3, 4, 20}) {
        ASSERT_TRUE(model->pb_get_composited(c, y, 7, 20, span.data()));
        EXPECT_TRUE(std::equal(span.begin(), span.end(), rows.begin() + y * 32 + 7)) << y;
    }
    // A level surface is left as it is.
    c->impasto_enabled = false;
    const auto flat = Rows(c);
    EXPECT_EQ(flat[23 * 32 + 31], rows[23 * 32 + 31]);
    int changed = 0;
    for (size_t i = 0; i < flat.size(); ++i) changed += flat[i] != rows[i];
    EXPECT_GT(changed, 100);
}

TEST_F(RowCompositeTest, DepthRowMergesLayersByTheirMethods) {
    canvas* c = Document(1, 4);
    ASSERT_TRUE(picture_database::new_database(c->depth_db, c, 4, 1, 0, tile_data_pixels, true, 0, 0));
    const uint32_t base[4] = {100, 100, 100, 100};
    ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), 0, 0, 4, const_cast<uint32_t*>(base)));
    struct {
        short method;
        uint32_t height;
        uint32_t expected;
    } cases[] = {
        {0, 50, kDepthBase + 150},  // add
        {1, 50, kDepthBase + 50},   // carve
        {2, 50, kDepthBase + 100},  // highest: the field stays above
        {2, 500, kDepthBase + 500}, // highest: the layer rises above
    };
    for (const auto& k : cases) {
        layer* l = Painted(c, Rect{0, 0, 1, 4}, 0xFFFF, 8, 1);
        l->depth_method = k.method;
        ASSERT_TRUE(picture_database::new_database(l->depth_db, l, 4, 1, 0, tile_data_pixels, true, 0, 0));
        uint32_t h[4] = {k.height, k.height, k.height, k.height};
        ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), 0, 0, 4, h));
        uint32_t out[4];
        ASSERT_TRUE(model->rows().depth_row(c, 0, 0, 4, out));
        EXPECT_EQ(out[2] & 0xFFFFFF, k.expected) << k.method;
        remqueue(&l->link);
        dispose_cruiser(l);
    }
}

} // namespace
