// The composited rows: one small document of layers gives the same pixels in
// the window, in the rows that export reads and under the brush; groups nest
// to any depth; the stroke companion shows while it is painted; and the
// impasto surface light of the rows is the window's on a small depth fixture.
// Their edges too: layer bounds against planes, the last row, the cached row
// above, hidden canvases, layer masks and an unmasked canvas.
#include <gtest/gtest.h>

#include <cmath>

#include "brush/engine/brush_host.h"
#include "layers/surface_light.h"
#include "composite_fixture.h"
#include "layers_fixture.h"
#include "picture/emap.h"
#include "picture/canvas_image.h"
#include "picture/canvas_transforms.h"
#include "picture/display_services.h"
#include "picture/document_windows_neighbour.h"
#include "picture/rasterize_tile.h"
#include "platform/classic/quickdraw.h"

namespace Brush = Zantiq::Orvella::Brush;
namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella::Layers;
using namespace composite_fixture;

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
    Brush::BrushHost::get().composite_start();
    for (int y = 0; y < c->height; ++y)
        ASSERT_TRUE(Brush::BrushHost::get().clone_get_composited(
            c, y, 0, c->width, brush.data() + size_t(y) * c->width));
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
    const uint32_t background = Registered<IDocumentWindows>::get().window_background_color();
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
    Utility::insqueue(&target->link, &stroke->link);
    const auto rows = Rows(c);
    ExpectSameColours(Window(c), rows, "companion");
    Utility::remqueue(&stroke->link);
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
    ASSERT_TRUE(picture_database::new_database(c->depth_db, c, 32, 24, 0, RIP::tile_data_pixels, true, 0, 0));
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
        ASSERT_TRUE(picture_database::new_database(l->depth_db, l, 16, int16_t(16 - method), 0, RIP::tile_data_pixels,
                                                   true, 0, 0));
        for (int y = 0; y < 16 - method; ++y) {
            for (int x = 0; x < 16; ++x) heights[size_t(x)] = uint32_t(((x + y) % 6) * 90);
            ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), y, 0, 16, heights.data()));
        }
    }
    c->impasto_enabled = true;
    display.lighting.amount = 60;
    const auto rows = Rows(c);
    ExpectSameColours(Window(c, true), rows, "lit");
    // Rows read out of order, and spans not at the left edge, light alike.
    std::vector<uint32_t> span(20);
    for (int y : {9, 3, 4, 20}) {
        ASSERT_TRUE(model->pb_get_composited(c, y, 7, 20, span.data()));
        EXPECT_TRUE(std::equal(span.begin(), span.end(), rows.begin() + y * 32 + 7)) << y;
    }
    // Under coloured lights, a strong highlight and part of the picture
    // replaced by grey, the rows still show what the window shows.
    CEmap coloured;
    coloured.amount = 140;
    coloured.num_illuminants = 3;
    coloured.illuminants[1] = {0, 30, 1.4f, {0.8f, -0.1f, 0.5f}, {1.0f, 0.4f, 0.1f}};
    coloured.illuminants[2] = {0, 2, 0.6f, {-0.2f, -0.9f, 0.3f}, {0.2f, 0.5f, 1.0f}};
    coloured.shine = 5000;
    coloured.picture = 3000;
    coloured.exposure = 1.3f;
    coloured.init_lightvec();
    ASSERT_TRUE(coloured.compute_map());
    const CEmap plain = display.lighting;
    display.lighting = coloured;
    const auto colouredRows = Rows(c);
    ExpectSameColours(Window(c, true), colouredRows, "coloured lights");
    EXPECT_NE(colouredRows, rows);
    display.lighting = plain;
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
    ASSERT_TRUE(picture_database::new_database(c->depth_db, c, 4, 1, 0, RIP::tile_data_pixels, true, 0, 0));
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
        // The layer's heights stand on the flat level its plane is filled with.
        ASSERT_TRUE(picture_database::new_database(l->depth_db, l, 4, 1, kDepthFlat, RIP::tile_data_pixels, true, 0, 0));
        const uint32_t stored = kDepthFlat + k.height;
        uint32_t h[4] = {stored, stored, stored, stored};
        ASSERT_TRUE(tile_store::put_row(l->depth_db.get(), 0, 0, 4, h));
        uint32_t out[4];
        ASSERT_TRUE(model->rows().depth_row(c, 0, 0, 4, out));
        EXPECT_EQ(out[2] & 0xFFFFFF, k.expected) << k.method;
        Utility::remqueue(&l->link);
        dispose_cruiser(l);
    }
}

} // namespace

namespace {

// A layer whose pixel planes (`planes`, canvas coordinates) and bounds are
// set apart, as a floating selection or a layer moved off the canvas has
// them. The planes are filled opaque, so that reading past their edge would
// show, and painted with an opaque pattern of their own.
layer* PlaneLayer(cruiser_group* parent, Rect planes, Rect bounds) {
    const int height = planes.bottom - planes.top, width = planes.right - planes.left;
    layer* l = make_picture_scrap(int16_t(height), int16_t(width), 0x00204060u, false);
    EXPECT_NE(l, nullptr);
    l->kind = kCruiserImage;
    l->h = planes.left;
    l->v = planes.top;
    l->bounds = bounds;
    l->opacity = 0xFFFF;
    l->composite_method = 0;
    std::vector<unsigned int> row(size_t(width), 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) row[size_t(x)] = 0x00C00000u | uint32_t(x * 9) << 8 | uint32_t(y * 13);
        EXPECT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, width, row.data()));
    }
    append_cruiser(&parent->children, l);
    return l;
}

bool Inside(const Rect& r, int x, int y) { return r.left <= x && x < r.right && r.top <= y && y < r.bottom; }

// Every span of every row equals that part of the whole row.
void ExpectSpansAreSlices(LayersModel* model, canvas* c, const std::vector<uint32_t>& rows) {
    std::vector<uint32_t> span(size_t(c->width));
    int wrong = 0;
    for (int y = 0; y < c->height; ++y)
        for (int column = 0; column < c->width; ++column)
            for (int length = 1; column + length <= c->width; ++length) {
                ASSERT_TRUE(model->pb_get_composited(c, y, column, length, span.data()));
                if (!std::equal(span.begin(), span.begin() + length, rows.begin() + y * c->width + column) &&
                    ++wrong < 5)
                    ADD_FAILURE() << "row " << y << " from " << column << " for " << length;
            }
    EXPECT_EQ(wrong, 0);
}

} // namespace

// Only the part of a layer inside both its bounds and its planes shows:
// bounds inside wider planes (a floating selection), bounds around smaller
// planes, and planes moved partly off the canvas on each side.
TEST_F(RowCompositeTest, ALayerShowsWhereItsBoundsAndPlanesMeet) {
    struct Case {
        const char* what;
        Rect planes, bounds;
    };
    const Case cases[] = {
        {"bounds inside the planes", Rect{1, 2, 13, 14}, Rect{3, 4, 9, 11}},
        {"bounds around the planes", Rect{4, 3, 9, 8}, Rect{2, 1, 12, 11}},
        {"off the left and top", Rect{-3, -4, 5, 6}, Rect{-3, -4, 5, 6}},
        {"off the right and bottom", Rect{7, 9, 14, 16}, Rect{6, 8, 14, 16}},
        {"bounds past the planes off the canvas", Rect{-2, -3, 6, 5}, Rect{-4, -6, 11, 13}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        canvas* c = GradedDocument(10, 12);
        layer* l = PlaneLayer(c, k.planes, k.bounds);
        Rect shown;
        ASSERT_TRUE(SectRect(&k.planes, &k.bounds, &shown));
        const auto rows = Rows(c);
        ExpectSameColours(Window(c), rows, k.what);
        std::vector<uint32_t> canvasRow(12);
        int inside = 0;
        for (int y = 0; y < 10; ++y) {
            ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), y, 0, 12, canvasRow.data()));
            for (int x = 0; x < 12; ++x) {
                const uint32_t got = rows[size_t(y * 12 + x)];
                if (Inside(shown, x, y)) {
                    ++inside;
                    EXPECT_EQ(got & 0xFFFFFF, PixelAt(l, x, y) & 0xFFFFFF) << x << "," << y;
                } else {
                    EXPECT_EQ(got, canvasRow[size_t(x)]) << x << "," << y;
                }
            }
        }
        EXPECT_GT(inside, 0);
        ExpectSpansAreSlices(model, c, rows);
        Utility::remqueue(&l->link);
        dispose_cruiser(l);
    }
}

// The last row is the last one read: a row at the canvas height is refused,
// or takes the background in the extended form, and has no depth.
TEST_F(RowCompositeTest, TheRowAtTheCanvasHeightLiesOutside) {
    canvas* c = GradedDocument(6, 9);
    std::vector<uint32_t> out(9), last(9);
    ASSERT_TRUE(model->pb_get_composited(c, 5, 0, 9, last.data()));
    EXPECT_FALSE(model->pb_get_composited(c, 6, 0, 9, out.data()));
    EXPECT_FALSE(model->pb_get_composited(c, 5, 1, 9, out.data()));
    ASSERT_TRUE(model->rows().pb_get_composited_extended(c, 5, 0, 9, out.data()));
    EXPECT_EQ(out, last);
    const uint32_t background = Registered<IDocumentWindows>::get().window_background_color();
    std::fill(out.begin(), out.end(), 0u);
    ASSERT_TRUE(model->rows().pb_get_composited_extended(c, 6, 0, 9, out.data()));
    EXPECT_EQ(std::count(out.begin(), out.end(), background), 9);
    // Heights fill the store beyond the last row too, so a row read past it
    // would show.
    ASSERT_TRUE(picture_database::new_database(c->depth_db, c, 9, 6, 300, RIP::tile_data_pixels, true, 0, 0));
    const std::vector<uint32_t> heights(9, 500);
    for (int y = 0; y < 6; ++y)
        ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), y, 0, 9, const_cast<uint32_t*>(heights.data())));
    ASSERT_TRUE(model->rows().depth_row(c, 5, 0, 9, out.data()));
    EXPECT_EQ(out[0] & 0xFFFFFF, kDepthBase + 500);
    ASSERT_TRUE(model->rows().depth_row(c, 6, 0, 9, out.data()));
    EXPECT_EQ(std::count(out.begin(), out.end(), kDepthRowFill), 9);
}

// The cached depth of the row above serves only a span it covers: rows read
// in order from moving columns light as each row read alone.
TEST_F(RowCompositeTest, TheRowAboveCacheServesOnlySpansItCovers) {
    canvas* c = GradedDocument(16, 24);
    ASSERT_TRUE(picture_database::new_database(c->depth_db, c, 24, 16, 0, RIP::tile_data_pixels, true, 0, 0));
    std::vector<uint32_t> heights(24);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 24; ++x) heights[size_t(x)] = uint32_t(((x * 7 + y * 5) % 11) * 60);
        ASSERT_TRUE(tile_store::put_row(c->depth_db.get(), y, 0, 24, heights.data()));
    }
    c->impasto_enabled = true;
    display.lighting.amount = 60;
    // Each span read alone, with nothing cached.
    auto alone = [&](int row, int column, int length) {
        std::vector<uint32_t> span(static_cast<size_t>(length));
        model->composite_start();
        EXPECT_TRUE(model->pb_get_composited(c, row, column, length, span.data()));
        return span;
    };
    struct Step {
        int column, length;
    };
    const Step walks[][4] = {
        {{0, 12}, {1, 12}, {2, 12}, {0, 12}},   // moving right from the left edge
        {{5, 10}, {4, 10}, {3, 11}, {3, 9}},    // moving left, longer, shorter
        {{0, 24}, {1, 23}, {0, 24}, {13, 11}},  // whole rows and their ends
    };
    for (const auto& walk : walks) {
        std::vector<std::vector<uint32_t>> expected;
        for (int i = 0; i < 4; ++i) expected.push_back(alone(6 + i, walk[i].column, walk[i].length));
        model->composite_start();
        for (int i = 0; i < 4; ++i) {
            std::vector<uint32_t> span(size_t(walk[i].length));
            ASSERT_TRUE(model->pb_get_composited(c, 6 + i, walk[i].column, walk[i].length, span.data()));
            EXPECT_EQ(span, expected[size_t(i)]) << "row " << 6 + i << " from " << walk[i].column;
        }
    }
}

// A hidden canvas gives no pixels: a pixel layer composites over white, its
// own stroke companion is not shown, and with keep_alpha the first layer
// enters as it is, transparency and all.
TEST_F(RowCompositeTest, AHiddenCanvasUnderLayersAndStrokes) {
    canvas* c = GradedDocument(4, 10);
    c->flags |= kCruiserHidden;
    // The canvas's own stroke, painted but hidden with it.
    layer* stroke = make_picture_scrap(4, 10, 0xFF000000u, false);
    ASSERT_NE(stroke, nullptr);
    stroke->flags |= kCruiserPrivate;
    stroke->opacity = 0xFFFF;
    FillRect(stroke, Rect{0, 0, 4, 10}, 0x00103070u);
    c->flags |= kCruiserCompanion;
    append_cruiser(&c->children, stroke);
    std::vector<uint32_t> out(10);
    for (bool keep : {false, true}) {
        ASSERT_TRUE(model->rows().pb_get_composited(c, 2, 0, 10, out.data(), false, keep, false));
        EXPECT_EQ(std::count(out.begin(), out.end(), 0xFFFFFFFFu), 10) << keep;
    }
    // A layer over columns 2 to 7: opaque, half and wholly transparent pixels.
    layer* l = Painted(c, Rect{0, 2, 4, 8}, 0xFFFF, 8, 1);
    const uint32_t words[6] = {0x00336699u, 0x80336699u, 0xFF336699u, 0x00AA5511u, 0x40AA5511u, 0xFFAA5511u};
    for (int y = 0; y < 4; ++y) ASSERT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, 6, const_cast<uint32_t*>(words)));

    // Without keep_alpha the layer lies over white, as over a white canvas
    // that nothing selects.
    ASSERT_TRUE(model->rows().pb_get_composited(c, 2, 0, 10, out.data(), false, false, false));
    canvas* white = GradedDocument(4, 10);
    FillRect(white, Rect{0, 0, 4, 10}, 0xFFFFFFFFu);
    layer* same = Painted(white, Rect{0, 2, 4, 8}, 0xFFFF, 8, 1);
    for (int y = 0; y < 4; ++y) ASSERT_TRUE(tile_store::put_row(same->pixel_db.get(), y, 0, 6, const_cast<uint32_t*>(words)));
    std::vector<uint32_t> overWhite(10);
    ASSERT_TRUE(model->rows().pb_get_composited(white, 2, 0, 10, overWhite.data(), false, false, false));
    EXPECT_EQ(out, overWhite);
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[9], 0xFFFFFFFFu);
    EXPECT_NE(out[3] & 0xFFFFFF, 0x336699u); // half transparent over white

    // With keep_alpha the layer is copied in first and composited over
    // itself: the colours of the pixels it covers stay, opaque stays opaque,
    // wholly transparent stays so.
    ASSERT_TRUE(model->rows().pb_get_composited(c, 2, 0, 10, out.data(), false, true, false));
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    EXPECT_EQ(out[9], 0xFFFFFFFFu);
    for (int i = 0; i < 6; ++i) {
        const uint32_t got = out[size_t(2 + i)];
        if (words[i] >> 24 == 255) {
            EXPECT_EQ(got >> 24, 255u) << i;
            continue;
        }
        EXPECT_EQ(got & 0xFFFFFF, words[i] & 0xFFFFFF) << i;
        EXPECT_LE(got >> 24, words[i] >> 24) << i;
    }
    EXPECT_EQ(out[2] >> 24, 0u);
    EXPECT_EQ(out[5] >> 24, 0u);
    // At half opacity too the first layer enters whole: opaque stays opaque.
    l->opacity = 0x8000;
    ASSERT_TRUE(model->rows().pb_get_composited(c, 2, 0, 10, out.data(), false, true, false));
    EXPECT_EQ(out[2], words[0]);
    EXPECT_EQ(out[5], words[3]);

    // A liquid-ink layer over the hidden canvas leaves every pixel opaque.
    l->opacity = 0xFFFF;
    l->kind = kCruiserLiquidInk;
    ASSERT_TRUE(model->rows().pb_get_composited(c, 2, 0, 10, out.data(), false, false, false));
    for (uint32_t p : out) EXPECT_EQ(p >> 24, 0u);
}

// With keep_alpha over a hidden canvas only the first pixel layer that shows
// is copied in; the layers above it composite over it as over any layer.
TEST_F(RowCompositeTest, KeepAlphaOverAHiddenCanvasCopiesOnlyTheFirstLayerShown) {
    constexpr uint32_t kLow = 0x00336699u, kHigh = 0x00AA5511u; // opaque colours
    canvas* c = GradedDocument(4, 12);
    c->flags |= kCruiserHidden;
    layer* low = Painted(c, Rect{0, 1, 4, 8}, 0xFFFF, 8, 1);
    FillRect(low, Rect{0, 0, 4, 7}, kLow);
    FillRect(Painted(c, Rect{0, 5, 4, 12}, 0x8000, 8, 2), Rect{0, 0, 4, 7}, kHigh);
    std::vector<uint32_t> out(12);
    ASSERT_TRUE(model->rows().pb_get_composited(c, 2, 0, 12, out.data(), false, true, false));
    EXPECT_EQ(out[0], 0xFFFFFFFFu);
    for (int x = 1; x < 5; ++x) EXPECT_EQ(out[size_t(x)], kLow) << x;
    // Where they overlap, the upper layer at half opacity over the lower
    // one: each channel within a level of the half-way mix, opaque.
    for (int x = 5; x < 8; ++x) {
        EXPECT_EQ(out[size_t(x)] >> 24, 0u) << x;
        for (int shift = 0; shift <= 16; shift += 8) {
            const double lo = double((kLow >> shift) & 0xFF), hi = double((kHigh >> shift) & 0xFF);
            EXPECT_NEAR(double((out[size_t(x)] >> shift) & 0xFF), lo + (hi - lo) * 0x8000 / 65535.0, 1.0)
                << "column " << x << ", bits " << shift;
        }
    }

    // A hidden lower layer passes the copy on to the layer above it, which
    // enters as it is.
    low->flags |= kCruiserHidden;
    ASSERT_TRUE(model->rows().pb_get_composited(c, 2, 0, 12, out.data(), false, true, false));
    for (int x = 0; x < 5; ++x) EXPECT_EQ(out[size_t(x)], 0xFFFFFFFFu) << x;
    for (int x = 5; x < 12; ++x) EXPECT_EQ(out[size_t(x)], kHigh) << x;
}

// canvas_unmasked: the canvas pixels enter unselected whatever the selection
// holds; without it the canvas keeps its mask bytes.
TEST_F(RowCompositeTest, CanvasUnmaskedEntersTheCanvasUnselected) {
    canvas* c = GradedDocument(3, 8);
    std::vector<uint32_t> canvasRow(8);
    ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), 1, 0, 8, canvasRow.data()));
    for (int x = 0; x < 8; ++x) canvasRow[size_t(x)] = (canvasRow[size_t(x)] & 0xFFFFFF) | uint32_t(x * 30) << 24;
    ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), 1, 0, 8, canvasRow.data()));
    std::vector<uint32_t> out(8);
    ASSERT_TRUE(model->rows().pb_get_composited(c, 1, 0, 8, out.data(), false, false, false));
    EXPECT_EQ(out, canvasRow);
    ASSERT_TRUE(model->rows().pb_get_composited(c, 1, 0, 8, out.data(), false, false, true));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out[size_t(x)], canvasRow[size_t(x)] | 0xFF000000u) << x;
    // A layer over part of the row changes colours, not the mask bytes.
    Painted(c, Rect{0, 3, 3, 6}, 0xFFFF, 8, 2);
    ASSERT_TRUE(model->rows().pb_get_composited(c, 1, 0, 8, out.data(), false, false, true));
    for (int x = 0; x < 8; ++x) EXPECT_EQ(out[size_t(x)] >> 24, 0xFFu) << x;
    EXPECT_EQ(out[7], canvasRow[7] | 0xFF000000u);
}

namespace {

// A display whose one masked layer has a layer mask given by a function of
// canvas coordinates: clear columns, hiding columns and a ramp between.
class MaskedDisplay : public ICanvasDisplay {
public:
    static uint8_t MaskValue(int x, int y) {
        const int band = (x / 3) % 4;
        return band == 0 ? 0 : band == 1 ? 255 : uint8_t((x * 11 + y * 29) & 0xFF);
    }
    bool layer_mask_in_use(cruiser* item) override { return item == masked; }
    uint8_t* layer_mask_apply_tile(cruiser* item, int top, int left, picture*) override {
        if (item != masked) return nullptr;
        // Only the first kTileSize bytes of a row belong to this tile.
        std::fill(tile.begin(), tile.end(), uint8_t(0));
        for (int r = 0; r < RIP::kTileSize; ++r)
            for (int x = 0; x < RIP::kTileSize; ++x) tile[size_t(r) * 4 * RIP::kTileSize + x] = MaskValue(left + x, top + r);
        return tile.data();
    }
    cruiser* masked = nullptr;
    std::vector<uint8_t> tile = std::vector<uint8_t>(size_t(RIP::kTileSize) * 4 * RIP::kTileSize);
};

} // namespace

// A layer mask hides its layer by the mask of each canvas point, in the
// rows as in the window, for a layer whose planes start off the canvas and
// cross a tile edge.
TEST_F(RowCompositeTest, ALayerMaskHidesItsLayerByCanvasPoint) {
    MaskedDisplay masks;
    Registered<ICanvasDisplay>::set(&masks);
    canvas* c = GradedDocument(5, 260);
    layer* l = PlaneLayer(c, Rect{-2, -7, 4, 255}, Rect{-2, -7, 4, 255});
    masks.masked = l;
    const auto rows = Rows(c);
    ExpectSameColours(Window(c), rows, "masked layer");
    std::vector<uint32_t> canvasRow(260);
    int hidden = 0, shown = 0;
    for (int y = 0; y < 5; ++y) {
        ASSERT_TRUE(tile_store::get_row(c->pixel_db.get(), y, 0, 260, canvasRow.data()));
        for (int x = 0; x < 260; ++x) {
            const uint32_t got = rows[size_t(y * 260 + x)];
            if (y >= 4 || x >= 255 || MaskedDisplay::MaskValue(x, y) == 0) {
                ++hidden;
                EXPECT_EQ(got, canvasRow[size_t(x)]) << x << "," << y;
            } else if (MaskedDisplay::MaskValue(x, y) == 255) {
                ++shown;
                EXPECT_NE(got & 0xFFFFFF, canvasRow[size_t(x)] & 0xFFFFFF) << x << "," << y;
            }
        }
    }
    EXPECT_GT(hidden, 300);
    EXPECT_GT(shown, 200);
    // A span across the tile edge is that part of the row.
    std::vector<uint32_t> span(40);
    ASSERT_TRUE(model->pb_get_composited(c, 2, 220, 40, span.data()));
    EXPECT_TRUE(std::equal(span.begin(), span.end(), rows.begin() + 2 * 260 + 220));
    masks.masked = nullptr;
    Registered<ICanvasDisplay>::set(&display);
}
