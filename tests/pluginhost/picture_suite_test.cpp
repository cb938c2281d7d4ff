// The picture suite against real documents: pictures that are not the active
// document's are refused, bad counts, rectangles and buffers are refused
// before a pixel moves, runs off the picture read the fill and write nothing,
// composites are read below a plug-in layer with white off the canvas, the
// base tile fills only the rectangle's own words, and a loaded module changes
// the document through the suite.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "layers/layers_fixture.h"
#include "picture/canvas.h"
#include "plugins/builtin/paint_block.h"
#include "plugins/host/picture_suite.h"
#include "plugins/host/plugin_registry.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

using namespace Zantiq::Orvella::Plugins::Host;

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlack = 0xFF000000u;

class PictureSuiteTest : public LayersTest {
protected:
    void TearDown() override {
        for (Picture::cruiser_plugin* p : mPlugins) set_floater_base_picture(p, nullptr);
        LayersTest::TearDown();
    }
    // A plug-in layer of the main canvas at (h, v), filled with `fill`.
    Picture::cruiser_plugin* PluginLayer(int height, int width, int h, int v, uint32_t fill) {
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        auto* p = new Picture::cruiser_plugin;
        p->kind = Picture::kCruiserPlugin;
        p->opacity = 0xFFFF;
        p->h = static_cast<int16_t>(h);
        p->v = static_cast<int16_t>(v);
        p->height = static_cast<int16_t>(height);
        p->width = static_cast<int16_t>(width);
        p->bounds = Rect{int16_t(v), int16_t(h), int16_t(v + height), int16_t(h + width)};
        Picture::picture_database::new_database(p->pixel_db, p, p->height, p->width, fill, RIP::tile_data_pixels, true, 0, 0);
        append_cruiser(&c->children, p);
        mPlugins.push_back(p);
        return p;
    }
    const XqzPictureSuite& suite = picture_suite_functions();
    std::vector<Picture::cruiser_plugin*> mPlugins;
};

TEST_F(PictureSuiteTest, RefusesPicturesOutsideTheDocumentAndBadArgumentsBeforeAnyPixelMoves) {
    XqzPicture out = &out;
    EXPECT_EQ(suite.GetCurrentCanvas(&out), kXqzNoDocument);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(suite.Undo(), kXqzNoDocument);

    Picture::canvas* c = Document(8, 10, 0xFF112233u);
    Picture::layer stray; // a picture of no document
    uint32_t row[16] = {};
    PictureTile upside{5, 0, 2, 4, {}, row};
    PictureTile no_buffer{0, 0, 2, 2, {}, nullptr};
    struct Case {
        const char* what;
        int32_t result;
    } cases[] = {
        {"stray picture row", suite.GetPictureRow(&stray, kPictureLayerColor, 0, 0, 4, row)},
        {"stray picture put", suite.PutPictureRow(&stray, kPictureLayerColor, 0, 0, 4, row)},
        {"stray picture size", suite.GetPictureSize(&stray, nullptr, nullptr)},
        {"null buffer", suite.GetPictureRow(c, kPictureLayerColor, 0, 0, 4, nullptr)},
        {"negative count", suite.PutPictureRow(c, kPictureLayerColor, 0, 0, -1, row)},
        {"negative column count", suite.PutPictureColumn(c, kPictureLayerColor, 0, 0, -3, row)},
        {"upside-down tile", suite.PutPictureTile(c, kPictureLayerColor, &upside)},
        {"tile without buffer", suite.GetPictureTile(c, kPictureLayerColor, &no_buffer)},
        {"no tile", suite.GetPictureTile(c, kPictureLayerColor, nullptr)},
        {"composite written", suite.PutPictureRow(c, kPictureLayerComposite, 0, 0, 4, row)},
        {"stray composite layer", suite.GetCompositeRow(&stray, 0, 0, 4, row)},
        {"conversion without a view", suite.WindowPointToPicturePoint(c, XqzPoint{0, 0}, nullptr)},
        {"conversion of a layer", suite.PicturePointToWindowPoint(&stray, XqzPoint{0, 0}, nullptr)},
    };
    for (const Case& k : cases) EXPECT_NE(k.result, kXqzNoError) << k.what;
    EXPECT_EQ(suite.GetPictureSize(&stray, nullptr, nullptr), kXqzNoDocument);
    for (int x = 0; x < 10; ++x) EXPECT_EQ(PixelAt(c, x, 0), 0xFF112233u) << x;
    EXPECT_EQ(suite.Undo(), kXqzNoDocument); // nothing to undo
}

TEST_F(PictureSuiteTest, RowsPixelsAndTilesKeepToThePicture) {
    Picture::canvas* c = Document(8, 10, 0xFF000010u);
    int16_t height = 0, width = 0;
    ASSERT_EQ(suite.GetPictureSize(c, &height, &width), kXqzNoError);
    EXPECT_EQ(height, 8); // rows first
    EXPECT_EQ(width, 10);

    // A run over the left edge writes only its part on the picture.
    uint32_t run[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_EQ(suite.PutPictureRow(c, kPictureLayerColor, 2, -2, 6, run), kXqzNoError);
    EXPECT_EQ(PixelAt(c, 0, 2), 3u);
    EXPECT_EQ(PixelAt(c, 3, 2), 6u);
    EXPECT_EQ(PixelAt(c, 4, 2), 0xFF000010u);
    // Rows off the picture are dropped whole.
    EXPECT_EQ(suite.PutPictureRow(c, kPictureLayerColor, 8, 0, 6, run), kXqzNoError);
    EXPECT_EQ(suite.PutPictureRow(c, kPictureLayerColor, -1, 0, 6, run), kXqzNoError);

    uint32_t read[4] = {};
    EXPECT_EQ(suite.GetPictureRow(c, kPictureLayerColor, 2, 8, 4, read), kXqzNoError);
    EXPECT_EQ(read[0], 0xFF000010u);
    uint32_t pixel = 0;
    EXPECT_EQ(suite.GetPicturePixel(c, kPictureLayerColor, &pixel, -5, 2), kXqzNoError);
    EXPECT_EQ(pixel, 3u); // clamped to the first column

    // A tile away from the top-left corner fills its buffer from the first word.
    uint32_t tile_pixels[2 * 3] = {};
    PictureTile tile{2, 1, 4, 4, {}, tile_pixels};
    EXPECT_EQ(suite.GetPictureTile(c, kPictureLayerColor, &tile), kXqzNoError);
    EXPECT_EQ(tile_pixels[0], 4u);
    EXPECT_EQ(tile_pixels[2], 6u);
    EXPECT_EQ(tile_pixels[3], 0xFF000010u);
    // The widest tile a record can name: every row word is read once, at its place.
    std::vector<uint32_t> widest(65535, 0);
    PictureTile wide{2, -32768, 3, 32767, {}, widest.data()};
    EXPECT_EQ(suite.GetPictureTile(c, kPictureLayerColor, &wide), kXqzNoError);
    EXPECT_EQ(widest[32768], 3u);
    EXPECT_EQ(widest[32768 + 3], 6u);

    uint32_t column[3] = {7, 8, 9};
    EXPECT_EQ(suite.PutPictureColumn(c, kPictureLayerColor, 6, 9, 3, column), kXqzNoError);
    EXPECT_EQ(PixelAt(c, 9, 6), 7u);
    EXPECT_EQ(PixelAt(c, 9, 7), 8u);
}

// A tile read gives the rows a row read gives, and a tile written changes
// what its rows would, over rectangles that cross the store's tiles, cover
// the whole picture, hang off its edges or lie in a layer.
TEST_F(PictureSuiteTest, ATileReadsAndWritesAsItsRowsDoAcrossTheStoresTiles) {
    constexpr int kHeight = 500, kWidth = 520;
    Picture::canvas* c = Document(kHeight, kWidth);
    Picture::cruiser_plugin* lens = PluginLayer(300, 260, 5, 9, kBlack);
    uint32_t seed = 31u;
    const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    // Each picture's pixels as the test has put them.
    std::vector<std::vector<uint32_t>> model(2);
    const auto model_of = [&](Picture::picture* p) -> std::vector<uint32_t>& { return model[p == c ? 0 : 1]; };
    for (Picture::picture* p : {static_cast<Picture::picture*>(c), static_cast<Picture::picture*>(lens)}) {
        model_of(p).resize(size_t(p->height * p->width));
        for (uint32_t& value : model_of(p)) value = next();
        for (int v = 0; v < p->height; ++v)
            ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), v, 0, p->width, model_of(p).data() + v * p->width));
    }
    struct Case {
        const char* what;
        Picture::picture* p;
        int16_t top, left, bottom, right;
    };
    const Case cases[] = {{"four tiles' corners", c, 230, 235, 250, 260},
                          {"the whole picture", c, 0, 0, kHeight, kWidth},
                          {"over the top edge", c, -3, 100, 20, 130},
                          {"over the bottom right corner", c, 480, 500, 510, 530},
                          {"a layer's tiles", lens, 200, 230, 300, 260}};
    for (const Case& k : cases) {
        const int width = k.right - k.left;
        std::vector<uint32_t> tiled(size_t((k.bottom - k.top) * width), 1u), rows(tiled.size(), 2u);
        PictureTile tile{k.top, k.left, k.bottom, k.right, {}, tiled.data()};
        ASSERT_EQ(suite.GetPictureTile(k.p, kPictureLayerColor, &tile), kXqzNoError) << k.what;
        for (int v = k.top; v < k.bottom; ++v)
            ASSERT_EQ(suite.GetPictureRow(k.p, kPictureLayerColor, int16_t(v), k.left, int16_t(width),
                                          rows.data() + size_t((v - k.top) * width)),
                      kXqzNoError);
        EXPECT_EQ(tiled, rows) << k.what;

        // New words written as a tile land where the picture has them, nowhere else.
        for (uint32_t& word : tiled) word = next();
        ASSERT_EQ(suite.PutPictureTile(k.p, kPictureLayerColor, &tile), kXqzNoError) << k.what;
        std::vector<uint32_t>& expected = model_of(k.p);
        for (int v = std::max<int>(k.top, 0); v < std::min<int>(k.bottom, k.p->height); ++v)
            for (int h = std::max<int>(k.left, 0); h < std::min<int>(k.right, k.p->width); ++h)
                expected[size_t(v * k.p->width + h)] = tiled[size_t((v - k.top) * width + (h - k.left))];
        std::vector<uint32_t> now(expected.size());
        for (int v = 0; v < k.p->height; ++v)
            ASSERT_TRUE(tile_store::get_row(k.p->pixel_db.get(), v, 0, k.p->width, now.data() + v * k.p->width));
        EXPECT_EQ(now, expected) << k.what;
    }
}

TEST_F(PictureSuiteTest, PlanesWithoutDataAndTheMaskAnswerAsPluginsExpect) {
    Picture::canvas* c = Document(4, 4, 0xFF445566u);
    uint32_t row[4] = {9, 9, 9, 9};
    EXPECT_EQ(suite.GetPictureRow(c, kPictureLayerMask, 0, 0, 4, row), kXqzNoError);
    EXPECT_EQ(row[3], 0xFF445566u); // the colour row
    EXPECT_EQ(suite.PutPictureRow(c, kPictureLayerMask, 0, 0, 4, row), kXqzNotImplemented);
    EXPECT_EQ(suite.GetPictureRow(c, kPictureLayerTemp, 0, 0, 4, row), kXqzNoError);
    EXPECT_EQ(row[0], 0u); // no temporary layer: zeros
    uint8_t size = 0;
    EXPECT_EQ(suite.GetPicturePixelSize(c, kPictureLayerMask, &size), kXqzNoError);
    EXPECT_EQ(size, 1);

    ASSERT_EQ(suite.AllocateTempLayer(c, 0), kXqzNoError);
    EXPECT_EQ(suite.GetPictureRow(c, kPictureLayerTemp, 0, 0, 4, row), kXqzNoError);
    EXPECT_EQ(row[0], kBlack);
    uint32_t mark = 0x12345678u;
    ASSERT_EQ(suite.PutPictureRow(c, kPictureLayerTemp, 1, 1, 1, &mark), kXqzNoError);
    ASSERT_EQ(suite.AllocateTempLayer(c, 0), kXqzNoError); // kept, with its pixels
    uint32_t back = 0;
    EXPECT_EQ(suite.GetPicturePixel(c, kPictureLayerTemp, &back, 1, 1), kXqzNoError);
    EXPECT_EQ(back, mark);
    EXPECT_EQ(suite.DisposeTempLayer(c), kXqzNoError);
    EXPECT_EQ(suite.GetPicturePixel(c, kPictureLayerTemp, &back, 1, 1), kXqzNoError);
    EXPECT_EQ(back, 0u);

    // The composite plane of a layer reads the canvas under it, black off the canvas.
    Picture::cruiser_plugin* lens = PluginLayer(2, 2, 3, 3, kBlack);
    uint32_t under = 0;
    EXPECT_EQ(suite.GetPicturePixel(lens, kPictureLayerComposite, &under, 0, 0), kXqzNoError);
    EXPECT_EQ(under, 0xFF445566u);
    EXPECT_EQ(suite.GetPicturePixel(lens, kPictureLayerComposite, &under, 1, 1), kXqzNoError);
    EXPECT_EQ(under, kBlack);
}

TEST_F(PictureSuiteTest, CompositesBelowALayerAreWhiteOffTheCanvas) {
    Picture::canvas* c = Document(6, 6, 0xFF0000FFu);
    uint32_t row[8] = {};
    EXPECT_EQ(suite.GetCompositeRow(nullptr, 0, 0, 4, row), kXqzBadParameter); // no layers
    Picture::cruiser_plugin* lens = PluginLayer(6, 6, 0, 0, 0xFF00FF00u);

    EXPECT_EQ(suite.GetCompositeRow(lens, -1, 0, 8, row), kXqzBadParameter);
    for (uint32_t word : row) EXPECT_EQ(word, kWhite);
    std::fill(std::begin(row), std::end(row), 0u);
    EXPECT_EQ(suite.GetCompositeRow(lens, 2, 3, 5, row), kXqzNoError);
    EXPECT_EQ(row[0], 0xFF0000FFu); // the canvas below, not the layer
    EXPECT_EQ(row[2], 0xFF0000FFu);
    EXPECT_EQ(row[3], kWhite);
    EXPECT_EQ(row[4], kWhite);
    EXPECT_EQ(suite.GetCompositeColumn(lens, 0, 6, 2, row), kXqzBadParameter);
    EXPECT_EQ(row[0], kWhite);
    EXPECT_EQ(suite.GetCompositeColumn(lens, 4, 1, 3, row), kXqzNoError);
    EXPECT_EQ(row[1], 0xFF0000FFu);
    EXPECT_EQ(row[2], kWhite);

    uint32_t pixel = 0;
    EXPECT_EQ(suite.GetCompositePixel(lens, &pixel, 5, 5), kXqzNoError);
    EXPECT_EQ(pixel, 0xFF0000FFu);
    // Off the canvas: refused with white, never read.
    for (auto [h, v] : {std::pair{-1, 0}, {0, -1}, {6, 0}, {0, 6}, {-32768, 32767}}) {
        pixel = 0;
        EXPECT_EQ(suite.GetCompositePixel(lens, &pixel, int16_t(h), int16_t(v)), kXqzBadParameter) << h << "," << v;
        EXPECT_EQ(pixel, kWhite);
    }
    (void)c;
}

TEST_F(PictureSuiteTest, BaseTileIsClampedAndFillsOnlyTheRectanglesOwnWords) {
    Document(12, 12);
    Picture::cruiser_plugin* lens = PluginLayer(12, 12, 0, 0, kBlack);
    PictureTile tile{0, 0, 2, 2, {}, nullptr};
    std::vector<uint32_t> pixels(4);
    tile.pixels = pixels.data();
    EXPECT_EQ(suite.GetBaseTile(lens, &tile), kXqzCannot); // no base picture yet

    Picture::layer* base = Picture::make_picture_scrap(8, 10, 0xFF000000u, false);
    ASSERT_NE(base, nullptr);
    for (int v = 0; v < 8; ++v) {
        std::vector<unsigned int> values(10);
        for (int h = 0; h < 10; ++h) values[size_t(h)] = unsigned(v * 100 + h);
        ASSERT_TRUE(tile_store::put_row(base->pixel_db.get(), v, 0, 10, values.data()));
    }
    set_floater_base_picture(lens, base);
    // Exactly the clamped rectangle's words: a write past them is a sanitizer report.
    std::vector<uint32_t> clamped(size_t(6 * 7));
    PictureTile wide{2, 3, 100, 100, {}, clamped.data()};
    ASSERT_EQ(suite.GetBaseTile(lens, &wide), kXqzNoError);
    EXPECT_EQ(wide.bottom, 8);
    EXPECT_EQ(wide.right, 10);
    EXPECT_EQ(clamped[0], 203u);     // (row 2, column 3) first
    EXPECT_EQ(clamped[7], 303u);     // the next row one width on
    EXPECT_EQ(clamped.back(), 709u); // the last row's last column

    Picture::layer stray;
    EXPECT_EQ(suite.GetBaseTile(&stray, &wide), kXqzBadParameter);
    set_floater_base_picture(lens, nullptr);
    dispose_picture(base);
}

// Interpolated reads on a ramp of blue by column (ten a column): at a pixel
// centre the pixel itself, between two centres the mean (cubic and linear
// both keep a straight ramp), clamped at the edges.
TEST_F(PictureSuiteTest, InterpolatedReadsFollowARampAndStayOnThePicture) {
    Picture::canvas* c = Document(6, 10);
    for (int v = 0; v < 6; ++v) {
        std::vector<unsigned int> values(10);
        for (int h = 0; h < 10; ++h) values[size_t(h)] = 0xFF000000u | unsigned(h * 10);
        ASSERT_TRUE(tile_store::put_row(c->pixel_db.get(), v, 0, 10, values.data()));
    }
    Picture::cruiser_plugin* lens = PluginLayer(6, 10, 0, 0, kBlack);
    constexpr int32_t kOne = 65536;
    struct Case {
        int32_t x, y;
        uint32_t cubic, linear;
    } cases[] = {
        {3 * kOne + kOne / 2, 2 * kOne + kOne / 2, 30, 30}, // pixel (3, 2)'s centre
        {4 * kOne, 3 * kOne, 35, 35},                        // between columns 3 and 4
        {-40 * kOne, -9 * kOne, 10, 0},                      // clamped at the left and top
    };
    for (const Case& k : cases) {
        uint32_t cubic = 0, linear = 0;
        EXPECT_EQ(suite.GetPicturePixelInterp(c, kPictureLayerColor, &cubic, k.x, k.y), kXqzNoError);
        EXPECT_EQ(cubic, 0xFF000000u | k.cubic) << k.x;
        EXPECT_EQ(suite.GetCompositePixelInterp(lens, &linear, k.x, k.y), kXqzNoError);
        EXPECT_EQ(linear, 0xFF000000u | k.linear) << k.x;
    }
    // A layer's black fill reads as white.
    uint32_t white = 0;
    EXPECT_EQ(suite.GetPicturePixelInterp(lens, kPictureLayerColor, &white, 2 * kOne, 2 * kOne), kXqzNoError);
    EXPECT_EQ(white, kWhite);
    EXPECT_EQ(suite.GetPicturePixelInterp(c, kPictureLayerMask, &white, 0, 0), kXqzNotImplemented);
    EXPECT_EQ(white, 0u);
}

// A block of paint read once gives, wherever the sixteen pixels a sample
// weighs lie in it, what the suite's interpolated read gives (a layer's
// clear black as white); samples whose pixels spill out of the block, or off
// the picture, are not held.
TEST_F(PictureSuiteTest, ABlockOfPaintSamplesAsTheInterpolatedReadWhereItHoldsTheSample) {
    constexpr int kHeight = 30, kWidth = 40;
    Picture::canvas* c = Document(kHeight, kWidth);
    Picture::cruiser_plugin* lens = PluginLayer(kHeight, kWidth, 0, 0, kBlack);
    uint32_t seed = 77u;
    for (Picture::picture* p : {static_cast<Picture::picture*>(c), static_cast<Picture::picture*>(lens)})
        for (int v = 0; v < kHeight; ++v) {
            std::vector<unsigned int> values(kWidth);
            for (unsigned int& value : values) {
                seed = seed * 1664525u + 1013904223u;
                value = seed % 5 == 0 ? kBlack : seed;
            }
            ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), v, 0, kWidth, values.data()));
        }
    constexpr int32_t kOne = 65536;
    for (Picture::picture* p : {static_cast<Picture::picture*>(c), static_cast<Picture::picture*>(lens)}) {
        PaintBlock block{};
        block.top = 5;
        block.left = 7;
        block.height = 17;
        block.width = 23;
        block.picture_height = kHeight;
        block.picture_width = kWidth;
        std::vector<uint32_t> memory(size_t(block.height * block.width));
        paint_block_read(&suite, p, &block, memory.data());
        EXPECT_EQ(block.whiten, p == c ? 0 : 1);
        int held = 0, spilled = 0;
        for (int32_t y = 2 * kOne; y < 26 * kOne; y += kOne / 3 + 77)
            for (int32_t x = 3 * kOne; x < 34 * kOne; x += kOne / 5 + 131) {
                // The four columns from x less one and a half pixels, the four rows likewise.
                const int left = (x - 3 * kOne / 2) >> 16, top = (y - 3 * kOne / 2) >> 16;
                const bool inside = left >= 7 && left + 3 < 30 && top >= 5 && top + 3 < 22;
                ASSERT_EQ(paint_block_holds(&block, x, y), inside ? 1 : 0) << x << "," << y;
                if (!inside) {
                    ++spilled;
                    continue;
                }
                ++held;
                uint32_t expected = 0;
                ASSERT_EQ(suite.GetPicturePixelInterp(p, kPictureLayerColor, &expected, x, y), kXqzNoError);
                ASSERT_EQ(paint_block_sample(&block, x, y), expected) << x << "," << y;
            }
        EXPECT_GT(held, 100);
        EXPECT_GT(spilled, 100);
    }
}

// Over a million random samples, on and off a small picture whose bytes
// are mostly at the ends (so the weights' overshoot is held to 0..255), a
// block of its paint gives what the suite's interpolated read gives: a block
// that holds the whole picture directly, and one that holds only part of it
// beside the same read of the picture with the block's edges drawn outward.
TEST_F(PictureSuiteTest, ABlockOfPaintSamplesAsTheInterpolatedReadAtRandomPoints) {
    constexpr int kHeight = 13, kWidth = 17;
    Picture::canvas* c = Document(kHeight, kWidth);
    Picture::cruiser_plugin* lens = PluginLayer(kHeight, kWidth, 0, 0, kBlack);
    uint32_t seed = 2024u;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    struct Case {
        const char* what;
        int top, left, height, width;
    };
    const Case cases[] = {{"the whole picture", 0, 0, kHeight, kWidth}, {"a part of it", 3, 4, 6, 8}};
    for (Picture::picture* p : {static_cast<Picture::picture*>(c), static_cast<Picture::picture*>(lens)})
        for (const Case& k : cases) {
            std::vector<uint32_t> paint(size_t(kHeight * kWidth));
            for (uint32_t& word : paint) {
                const uint32_t r = next();
                word = r % 7 == 0 ? kBlack : 0;
                if (word == 0)
                    for (int shift = 0; shift < 32; shift += 8) {
                        const uint32_t pick = (r >> (shift / 2)) % 3;
                        word |= (pick == 0 ? 0u : pick == 1 ? 255u : (next() & 0xFF)) << shift;
                    }
            }
            for (int v = 0; v < kHeight; ++v)
                ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), v, 0, kWidth, paint.data() + v * kWidth));
            PaintBlock block{};
            block.top = k.top;
            block.left = k.left;
            block.height = k.height;
            block.width = k.width;
            block.picture_height = kHeight;
            block.picture_width = kWidth;
            std::vector<uint32_t> memory(size_t(block.height * block.width));
            paint_block_read(&suite, p, &block, memory.data());
            // The picture as the block holds it: beyond the block, its edge.
            for (int v = 0; v < kHeight; ++v) {
                std::vector<uint32_t> row(kWidth);
                for (int h = 0; h < kWidth; ++h)
                    row[size_t(h)] = paint[size_t(std::clamp(v, k.top, k.top + k.height - 1) * kWidth +
                                                  std::clamp(h, k.left, k.left + k.width - 1))];
                ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), v, 0, kWidth, row.data()));
            }
            for (int i = 0; i < 1 << 19; ++i) {
                // From six pixels before the picture to six past it.
                const int32_t x = int32_t(next() % uint32_t((kWidth + 12) << 16)) - (6 << 16);
                const int32_t y = int32_t(next() % uint32_t((kHeight + 12) << 16)) - (6 << 16);
                uint32_t expected = 0;
                ASSERT_EQ(suite.GetPicturePixelInterp(p, kPictureLayerColor, &expected, x, y), kXqzNoError);
                ASSERT_EQ(paint_block_sample(&block, x, y), expected)
                    << k.what << (p == c ? " of the canvas" : " of a layer") << " at " << x << "," << y;
            }
        }
}

// Many points sampled at once give, in the AVX2 form and in the SSE2 form,
// what paint_block_sample() gives one at a time (the two forms alike to the
// bit), over a block of the whole picture and of part of it, of the canvas and
// of a layer: runs of every length to past a few dozen points from unaligned
// starts, at points on the picture, at its and the block's edges and off it.
// Asked which samples the block holds, they say what paint_block_holds() says
// and leave the others' words alone.
TEST(PaintBlockPoints, ManyPointsSampleAsOneAtATimeInEachForm) {
    constexpr int kHeight = 29, kWidth = 37;
    constexpr int32_t kOne = 65536;
    uint32_t seed = 99u;
    const auto next = [&seed] {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        return seed;
    };
    std::vector<uint32_t> paint(size_t(kHeight * kWidth));
    for (uint32_t& word : paint) {
        const uint32_t r = next();
        word = r % 6 == 0 ? 0xFF000000u : r % 6 == 1 ? 0u : r % 6 == 2 ? 0xFFFFFFFFu : next();
    }
    struct Case {
        const char* what;
        int top, left, height, width, whiten;
    };
    const Case cases[] = {{"the whole picture", 0, 0, kHeight, kWidth, 0},
                          {"a part of it", 5, 6, 15, 20, 0},
                          {"a part of a layer", 3, 2, 20, 30, 1}};
    const int avx2 = paint_block_set_avx2(1);
    std::vector<int> forms = {0};
    if (avx2) forms.push_back(1);
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        std::vector<uint32_t> memory(size_t(k.height * k.width));
        for (int v = 0; v < k.height; ++v)
            std::copy_n(paint.begin() + (k.top + v) * kWidth + k.left, k.width, memory.begin() + v * k.width);
        PaintBlock block{};
        block.pixels = memory.data();
        block.top = k.top;
        block.left = k.left;
        block.height = k.height;
        block.width = k.width;
        block.picture_height = kHeight;
        block.picture_width = kWidth;
        block.whiten = k.whiten;
        // Points from six pixels before the picture to six past it, a third on whole or half pixels.
        std::vector<int32_t> x(4096), y(4096);
        for (size_t i = 0; i < x.size(); ++i) {
            x[i] = int32_t(next() % uint32_t((kWidth + 12) * kOne)) - 6 * kOne;
            y[i] = int32_t(next() % uint32_t((kHeight + 12) * kOne)) - 6 * kOne;
            if (i % 3 == 0) {
                x[i] &= ~(kOne / 2 - 1);
                y[i] &= ~(kOne / 2 - 1);
            }
        }
        std::vector<uint32_t> first_form;
        for (const int form : forms) {
            SCOPED_TRACE(form ? "AVX2" : "SSE2");
            ASSERT_EQ(paint_block_set_avx2(form), form);
            std::vector<uint32_t> one(x.size());
            for (size_t i = 0; i < x.size(); ++i) one[i] = paint_block_sample(&block, x[i], y[i]);
            if (first_form.empty())
                first_form = one;
            else
                ASSERT_TRUE(one == first_form) << "the forms sample alike";
            size_t at = 0;
            for (int32_t count = 0; count <= 300; count += count < 40 ? 1 : 13)
                for (size_t start = 0; start < 4; ++start, at = (at + size_t(count) + 1) % (x.size() - 400)) {
                    std::vector<uint32_t> out(size_t(count) + start + 1, 0x5A5A5A5Au), held_out = out;
                    std::vector<uint8_t> held(size_t(count) + start + 1, 7);
                    paint_block_sample_points(&block, x.data() + at, y.data() + at, count, out.data() + start, nullptr);
                    paint_block_sample_points(&block, x.data() + at, y.data() + at, count, held_out.data() + start,
                                              held.data() + start);
                    for (size_t i = 0; i < out.size(); ++i) {
                        const bool in_run = i >= start && i < start + size_t(count);
                        const size_t p = at + i - start;
                        ASSERT_EQ(out[i], in_run ? one[p] : 0x5A5A5A5Au) << count << " from " << start << ", " << i;
                        const int holds = in_run ? paint_block_holds(&block, x[p], y[p]) : 0;
                        ASSERT_EQ(held[i], in_run ? uint8_t(holds) : 7) << count << " from " << start << ", " << i;
                        ASSERT_EQ(held_out[i], holds ? one[p] : 0x5A5A5A5Au) << count << " from " << start << ", " << i;
                    }
                }
        }
    }
    paint_block_set_avx2(avx2);
}

// The sample module, loaded from the test plug-in folder, inverts the canvas
// through the suite when its preview is run.
TEST_F(PictureSuiteTest, LoadedModuleChangesTheDocumentThroughTheSuite) {
    Picture::canvas* c = Document(3, 300, 0xFF102030u);
    before_install_plugins();
    ASSERT_EQ(load_plugin_folders({ORVELLA_TEST_PLUGIN_FOLDER}), 2);
    ASSERT_EQ(registry().plugin_output_previews.size(), 1u);
    XqzPluginMessage message{};
    EXPECT_EQ(invoke_AIplugin_with_PCP(registry().plugin_output_previews[0], &message), kXqzNoError);
    EXPECT_EQ(PixelAt(c, 0, 0), 0xFFEFDFCFu);
    EXPECT_EQ(PixelAt(c, 299, 2), 0xFFEFDFCFu);
    EXPECT_TRUE(bool(c->changes));
    before_install_plugins();
}

} // namespace
