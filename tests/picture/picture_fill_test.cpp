// Rectangle fills and copies, the grey border, the area-averaging grid, the
// ghost switch and the per-thread run buffers.
#include "picture/picture_create.h"
#include "picture/picture_fill.h"
#include "picture_fixture.h"
#include "prefs/performance_prefs.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace display_scratch = Zantiq::Orvella::Picture::display_scratch;

namespace {

// Checks fills, copies, the border, rectangle snapping, the ghost switch and the run buffers
// against known pixel values. Most tests make a scrap layer, run one operation on it and read
// single pixels back through the tile store. Where a copy must be traced, Numbered supplies a
// layer whose pixels encode their own position, so a misplaced pixel shows where it came from. The
// averaging switch is a shared preference, so its test puts the old value back.
class PictureFillTest : public PictureTest {
protected:
    // A layer whose pixel (x, y) is x + 1000 y (mask byte 0).
    Picture::layer* Numbered(int height, int width) {
        Picture::layer* l = Picture::make_picture_scrap(short(height), short(width), 0xFF000000u, false);
        std::vector<unsigned int> row(static_cast<size_t>(width));
        for (int y = 0; y < height; ++y) {
            // Numbers stay distinct while the width is at most 1000. The largest one used here, 59
            // + 59000 = 59059, fits in the low 24 bits, which keeps the mask byte 0.
            for (int x = 0; x < width; ++x) row[size_t(x)] = unsigned(x + 1000 * y);
            EXPECT_TRUE(tile_store::put_row(l->pixel_db.get(), y, 0, width, row.data()));
        }
        return l;
    }
};

TEST_F(PictureFillTest, FillKeepsMaskBytesUnlessWholePixelsAreAsked) {
    Picture::layer* l = Picture::make_picture_scrap(300, 300, 0xFF000000u, false);
    SetPixel(l, 10, 10, 0x80000000u);
    Rect r = {5, 5, 20, 20};
    // With the fourth argument false only the low 24 bits are replaced: 0x80000000 filled with
    // 0x00ABCDEF becomes 0x80ABCDEF.
    EXPECT_TRUE(fill_picture_rect(l, &r, 0x00ABCDEFu, false, false));
    EXPECT_EQ(PixelAt(l, 10, 10), 0x80ABCDEFu); // half-transparent stays so
    EXPECT_EQ(PixelAt(l, 5, 5), 0xFFABCDEFu);
    EXPECT_EQ(PixelAt(l, 20, 20), 0xFF000000u); // right and bottom exclusive
    // With true the whole word is stored, so the mask byte becomes 0x12 as well.
    EXPECT_TRUE(fill_picture_rect(l, &r, 0x12345678u, true, false));
    EXPECT_EQ(PixelAt(l, 10, 10), 0x12345678u);
    dispose_picture(l);
}

TEST_F(PictureFillTest, FillIsClippedToThePicture) {
    Picture::layer* l = Picture::make_picture_scrap(100, 100, 0xFF000000u, false);
    // Sides are top, left, bottom, right. Clipping to 100 x 100 leaves rows 0 to 99 and columns 90
    // to 99, so column 89 must stay as it was.
    Rect across = {-50, 90, 120, 400}; // past every edge it touches
    EXPECT_TRUE(fill_picture_rect(l, &across, 0x00FFFFFFu, true, true));
    EXPECT_EQ(PixelAt(l, 99, 0), 0x00FFFFFFu);
    EXPECT_EQ(PixelAt(l, 99, 99), 0x00FFFFFFu);
    EXPECT_EQ(PixelAt(l, 89, 50), 0xFF000000u);
    Rect outside = {200, 200, 300, 300};
    // A rectangle wholly outside counts as success with nothing to do; only a missing picture is a
    // failure.
    EXPECT_TRUE(fill_picture_rect(l, &outside, 0, true, false));
    EXPECT_FALSE(Picture::fill_picture_rect(nullptr, &outside, 0, true, false));
    dispose_picture(l);
}

TEST_F(PictureFillTest, FillClearsTheDataPlanesByKindOfLayer) {
    // Expected words inside the filled area. The water and wet planes start at 0x77, so 0x77 here
    // means that the fill left that plane alone: water for an image layer, wet for liquid ink.
    struct Case {
        int16_t kind;
        unsigned int depth, water, wet;
    };
    for (const Case& c : {Case{Picture::kCruiserImage, 0x8000, 0x77, 0},
                          Case{Picture::kCruiserWaterColor, 0, 0, 0},
                          Case{Picture::kCruiserLiquidInk, 0xBF000000u, 0xFF000000u, 0x77}}) {
        SCOPED_TRACE(c.kind);
        Picture::layer* l = Picture::make_picture_scrap(50, 50, 0xFF000000u, false);
        l->kind = c.kind;
        Picture::picture_database::new_database(l->depth_db, l, 50, 50, 0x8000, RIP::tile_data_int32, true, 0,
                                       65535);
        Picture::picture_database::new_database(l->water_db, l, 50, 50, 0x77, RIP::tile_data_pixels, true, 0, 0);
        Picture::picture_database::new_database(l->wet_db, l, 50, 50, 0x77, RIP::tile_data_pixels, true, 0, 0);
        Rect r = {0, 0, 10, 10};
        EXPECT_TRUE(fill_picture_rect(l, &r, 0x00FFFFFFu, true, false));
        // Starts at 1, which is none of the expected values, so a read that stored nothing would
        // show.
        unsigned int value = 1;
        ASSERT_TRUE(tile_store::get_row(l->depth_db.get(), 5, 5, 1, &value));
        EXPECT_EQ(value, c.depth);
        ASSERT_TRUE(tile_store::get_row(l->water_db.get(), 5, 5, 1, &value));
        EXPECT_EQ(value, c.water);
        ASSERT_TRUE(tile_store::get_row(l->wet_db.get(), 5, 5, 1, &value));
        EXPECT_EQ(value, c.wet);
        dispose_picture(l);
    }
}

TEST_F(PictureFillTest, BlitWithinOnePictureCopiesOverlapsCorrectly) {
    struct Case {
        int dh, dv;
    };
    // Every shift is smaller than the 30-pixel block, so source and destination overlap. Moving
    // down by 10, a plain top-to-bottom copy would overwrite rows before reading them; moving up
    // has the opposite hazard.
    for (const Case& c : {Case{0, 10}, Case{0, -10}, Case{7, 3}, Case{-7, -3}}) {
        SCOPED_TRACE(testing::Message() << c.dh << "," << c.dv);
        Picture::layer* l = Numbered(60, 60);
        Rect r = {15, 15, 45, 45};
        EXPECT_TRUE(blit_pd(&r, 15 + c.dh, 15 + c.dv, 0xFFFFFFFFu, l, l));
        // Each pixel must carry the number of its source position. For the shift 7, 3 the pixel at
        // (22, 18) must hold 15 + 1000 * 15 = 15015.
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x)
                ASSERT_EQ(PixelAt(l, 15 + c.dh + x, 15 + c.dv + y), unsigned(15 + x + 1000 * (15 + y)))
                    << x << "," << y;
        dispose_picture(l);
    }
}

TEST_F(PictureFillTest, BlitThroughABitMaskAndClippedToBothPictures) {
    Picture::layer* source = Numbered(20, 20);
    Picture::layer* dest = Picture::make_picture_scrap(10, 10, 0xFF000000u, false);
    SetPixel(dest, 0, 0, 0x80FFFFFFu);
    Rect r = {0, 0, 20, 20};
    // Bits set in the mask come from the source and the rest stay. The source's mask byte is 0, so
    // 0x80FFFFFF becomes 0x00FFFFFF.
    EXPECT_TRUE(blit_pd(&r, 0, 0, 0xFF000000u, source, dest)); // mask bytes only
    EXPECT_EQ(PixelAt(dest, 0, 0), 0x00FFFFFFu);
    EXPECT_EQ(PixelAt(dest, 9, 9), 0x00000000u);
    // Destination (0, 0) takes source (5, 3), which is 3005, and (9, 9) takes (14, 12), which is
    // 12014. The mask bytes are already 0 from the copy before, so whole words can be compared.
    EXPECT_TRUE(blit_pd(&r, -5, -3, 0x00FFFFFFu, source, dest)); // colour only, shifted
    EXPECT_EQ(PixelAt(dest, 0, 0), unsigned(5 + 1000 * 3));
    EXPECT_EQ(PixelAt(dest, 9, 9), unsigned(14 + 1000 * 12));
    Rect off = {0, 0, 5, 5};
    EXPECT_TRUE(blit_pd(&off, 50, 50, 0xFFFFFFFFu, source, dest)); // nothing to copy
    EXPECT_FALSE(blit_pd(&off, 0, 0, 0xFFFFFFFFu, nullptr, dest));
    dispose_picture(source);
    dispose_picture(dest);
}

TEST_F(PictureFillTest, GrayBorderFillsBeyondThePictureOnly) {
    Picture::layer* l = Picture::make_picture_scrap(100, 100, 0x00000000u, false);
    // The 100 x 100 picture lies in one 240 x 240 tile. The grey goes into the rest of that tile,
    // starting at column 100 and reaching row 239.
    gray_border(l);
    EXPECT_EQ(PixelAt(l, 99, 99), 0x00000000u);
    EXPECT_EQ(PixelAt(l, 100, 5), 0xFF808080u);
    EXPECT_EQ(PixelAt(l, 5, 239), 0xFF808080u);
    dispose_picture(l);
}

TEST_F(PictureFillTest, AreaAveragingSnapsToTheBlockGrid) {
    // The preference outlives this test. The loop uses EXPECT and not ASSERT, because an early
    // return would skip the restore at the end.
    const bool saved = sAreaAveraging.getValue();
    struct Case {
        bool on;
        int zoom;
        Rect in, out;
    };
    // The step is 0x10000 / zoom. Top and left round down to a multiple of it, bottom and right
    // round up: with step 4, 3 and 5 become 0 and 4, and 17 and 22 become 20 and 24.
    const Case cases[] = {
        {true, 0x4000, {3, 5, 17, 22}, {0, 4, 20, 24}},   // 25 %: step 4
        {true, 0x8000, {3, 5, 17, 22}, {2, 4, 18, 22}},   // 50 %: step 2
        {true, 0x10000, {3, 5, 17, 22}, {3, 5, 17, 22}},  // 100 %: step 0
        {true, 0x800, {3, 5, 17, 22}, {0, 0, 32, 32}},    // 1/32: capped at 16
        {false, 0x4000, {3, 5, 17, 22}, {3, 5, 17, 22}},  // off
    };
    for (const Case& c : cases) {
        sAreaAveraging.setValue(c.on, nullptr);
        Rect r = c.in;
        Picture::adjust_rect_for_areaav(r, c.zoom);
        EXPECT_EQ(r.top, c.out.top) << c.zoom;
        EXPECT_EQ(r.left, c.out.left) << c.zoom;
        EXPECT_EQ(r.bottom, c.out.bottom) << c.zoom;
        EXPECT_EQ(r.right, c.out.right) << c.zoom;
    }
    sAreaAveraging.setValue(saved, nullptr);
}

TEST_F(PictureFillTest, GhostSwitch) {
    Picture::canvas c(false);
    // -1 means that the canvas has no ghost record, which differs from 0, a record that is
    // switched off. A new record starts at 1.
    EXPECT_EQ(Picture::ghost_switch(&c), -1);
    Picture::create_ghost_info(&c);
    EXPECT_EQ(Picture::ghost_switch(&c), 1);
    Picture::set_ghost_switch(&c, 0);
    Picture::draw_ghosts(&c); // switched off: nothing drawn, nothing asked
    Picture::create_ghost_info(&c); // a new record replaces the old one
    EXPECT_EQ(Picture::ghost_switch(&c), 1);
    Picture::destroy_ghost_info(&c);
    EXPECT_EQ(Picture::ghost_switch(&c), -1);
}

TEST_F(PictureFillTest, RunBuffersAreQuartersOfOneBlockPerThread) {
    EXPECT_FALSE(Picture::reallocate_ppof_buffer(480)); // no scratch yet
    EXPECT_EQ(Picture::get_ppof_pixel_cnt(), 0);
    // The run buffers need the scratch arrays, so the same request that failed above succeeds
    // after this call.
    display_scratch::ensure();
    ASSERT_TRUE(Picture::reallocate_ppof_buffer(480));
    EXPECT_EQ(Picture::get_ppof_pixel_cnt(), 480);
    unsigned int* first = Picture::get_ppof_buf();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Picture::get_ppof_buf2(), first + 480);
    EXPECT_EQ(Picture::get_ppof_buf3(), first + 960);
    EXPECT_EQ(Picture::get_ppof_buf4(), first + 1440);
    std::fill(first, first + 4 * 480, 7u); // all four are usable
    // Resizing may move the block, so the earlier pointer must not be used again; both addresses
    // are fetched anew.
    ASSERT_TRUE(Picture::reallocate_ppof_buffer(960));
    EXPECT_EQ(Picture::get_ppof_buf2(), Picture::get_ppof_buf() + 960);
    // A size of 0 answers false and also drops the existing buffer, so the getter then gives null.
    EXPECT_FALSE(Picture::reallocate_ppof_buffer(0));
    EXPECT_EQ(Picture::get_ppof_buf(), nullptr);
}

} // namespace
