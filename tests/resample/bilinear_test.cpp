/*
 * Pins the exact results of the two-by-two samplers: truncation, edge clamping, pattern seams and
 * the treatment of each word format. A 16.16 position has its pixel centres at one half, and its
 * fraction between two centres is reduced to 15 bits, so the largest weight is 32767 of 32768 and
 * the far pixel is never fully reached. The pictures are built by the fixture as height, then
 * width, then words row by row. The last test covers clip_pixel_coords, which moves a position
 * inside the picture, its pattern tile or given bounds.
 */
#include "resample/bilinear.h"
#include "resample/pixel_loads.h"

#include "resample_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

constexpr int kOne = 0x10000;
// Added to a whole pixel this gives its centre, where that pixel is read unmixed; added once more
// it gives the midpoint to the next one.
constexpr int kHalf = 0x8000;

// A grey word whose three colour bytes and top byte are given.
unsigned int Grey(int value, int top = 0) {
    return unsigned(top) << 24 | unsigned(value) * 0x010101u;
}

struct SampleCase {
    const char* what;
    int x, y;           // 16.16
    unsigned int want;  // pb_get_tmap_alpha
};

// The midpoint of 0 and 255 is 127.5 and truncates to 127. Each case is read twice, since
// pb_get_tmap must give the same word with the top byte cleared.
TEST_F(SamplingTest, BilinearWordSamplesMatchTheFixedPointFigures) {
    // Columns 0 0 255 0 in every row; row 1 has top byte 255.
    Picture::picture* p = Picture(2, 4, {Grey(0), Grey(0), Grey(255), Grey(0),
                                Grey(0, 255), Grey(0, 255), Grey(255, 255), Grey(0, 255)});
    const SampleCase cases[] = {
        {"centre of a pixel", 2 * kOne + kHalf, kHalf, Grey(255)},
        {"far outside before the first centre", -100 * kOne, -100 * kOne, Grey(0)},
        {"halfway 0 to 255", 1 * kOne + kHalf + kHalf, kHalf, Grey(127)},
        {"halfway 255 to 0", 2 * kOne + kHalf + kHalf, kHalf, Grey(127)},
        {"beyond the last centre: 255 to 0 at 32767", 40 * kOne, kHalf, Grey(0)},
        {"halfway down: top byte interpolated", 2 * kOne + kHalf, kOne, Grey(255, 127)},
    };
    for (const SampleCase& c : cases) {
        EXPECT_EQ(pb_get_tmap_alpha(p, c.x, c.y), c.want) << c.what;
        EXPECT_EQ(pb_get_tmap(p, c.x, c.y), c.want & 0x00FFFFFFu) << c.what;
    }
    Picture::picture* rising = Picture(2, 2, {Grey(0), Grey(255), Grey(0), Grey(255)});
    // Beyond the last centre the final pair is kept with fraction 32767: 255 * 32767 / 32768 is
    // 254.99, so 254 and not 255.
    EXPECT_EQ(pb_get_tmap_alpha(rising, 40 * kOne, 0), Grey(254));
    Picture::picture* step = Picture(2, 2, {Grey(0), Grey(1), Grey(0), Grey(1)});
    EXPECT_EQ(pb_get_tmap_alpha(step, kHalf + 0xFFFF, kHalf), Grey(0)); // fraction 32767
}

// Components are scaled by 16, so 255 becomes 4080 and halfway is 2040. The two forms differ in
// their last step: the colour form truncates while the colour and alpha form rounds.
TEST_F(SamplingTest, ColourComponentsCarryFourMoreBits) {
    Picture::picture* p = Picture(2, 2, {Grey(0, 0), Grey(255, 255), Grey(0, 0), Grey(255, 255)});
    // The -1 values mark elements that have not been written.
    short out[4] = {-1, -1, -1, -1};
    pb_get_tmap_color(p, kOne, kHalf, out);
    EXPECT_EQ(out[0], 2040);
    EXPECT_EQ(out[1], 2040);
    EXPECT_EQ(out[2], 2040);
    EXPECT_EQ(out[3], -1); // not written by the colour form
    pb_get_tmap_color(p, kHalf, kHalf, out);
    EXPECT_EQ(out[0], 0);
    pb_get_tmap_color_alpha(p, kOne, kHalf, out);
    EXPECT_EQ(out[0], 2040);
    EXPECT_EQ(out[3], 2040);
    // One third of the way: truncated 1359 + 1/3, rounded the same; a quarter
    // step higher rounding shows.
    pb_get_tmap_color(p, kHalf + 0x5555, kHalf, out);
    EXPECT_EQ(out[0], 1359);
    pb_get_tmap_color(p, kHalf + 0x0003, kHalf, out);
    EXPECT_EQ(out[0], 0);
    pb_get_tmap_color_alpha(p, kHalf + 0x0003, kHalf, out);
    EXPECT_EQ(out[0], 0);
    // 0x41 halves to the 15-bit fraction 32. The 3.98 it yields separates the forms: 4 when
    // rounded here, 3 when truncated below.
    pb_get_tmap_color_alpha(p, kHalf + 0x0041, kHalf, out); // 4080 * 32 / 32768 = 3.98
    EXPECT_EQ(out[0], 4);
    pb_get_tmap_color(p, kHalf + 0x0041, kHalf, out);
    EXPECT_EQ(out[0], 3);
}

TEST_F(SamplingTest, PatternsInterpolateAcrossTheirSeams) {
    // Width 10, height 4: column c holds c * 20, row r adds r.
    std::vector<unsigned int> words;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 10; ++c) words.push_back(Grey(c * 20 + r));
    // Pixel values identify their source: 43 is column 2, row 3, and 100 is column 5, row 0.
    Picture::picture* p = Picture(4, 10, words);
    p->is_pattern = true;
    p->pattern_type = 1;
    // x = 9.75 pixels: column 9 (180) and column 0 (0) with weight a quarter on 0.
    EXPECT_EQ(pb_get_tmap_alpha(p, 9 * kOne + kHalf + kOne / 4, kHalf), Grey(180 - 45));
    // Below the last row the repeat continues at row 0.
    EXPECT_EQ(pb_get_tmap_alpha(p, 2 * kOne + kHalf, 3 * kOne + kHalf + kHalf), Grey(40 + 1));
    // Type 2, offset 3: below row 3 at column 2 lies row 0 at columns 5 and 6.
    p->pattern_type = 2;
    p->pattern_shift = 3;
    // x is on a column centre, so column 6 has no weight and the result is the mean of 43 and 100,
    // 71.
    EXPECT_EQ(pb_get_tmap_alpha(p, 2 * kOne + kHalf, 3 * kOne + kHalf + kHalf), Grey((43 + 100) / 2));
    // Row -1 belongs to the row of tiles above, shifted the other way: column 9.
    EXPECT_EQ(pb_get_tmap_alpha(p, 2 * kOne + kHalf, -kHalf), Grey(180 + 3));
    // Type 3, offset 1: right of column 9 at row 0 lies column 0 at row 1.
    p->pattern_type = 3;
    p->pattern_shift = 1;
    EXPECT_EQ(pb_get_tmap_alpha(p, 9 * kOne + kHalf + kHalf, kHalf), Grey((180 + 1) / 2));
}

// Each format replaces the picture's pixel database. Both rows get the same words, so the
// horizontal mix alone decides the result.
TEST_F(SamplingTest, OtherWordFormatsInterpolateByTheirKind) {
    Picture::picture* p = Picture(2, 2);
    // Signed integers: rounded; floats: not rounded.
    ASSERT_TRUE(Picture::picture_database::new_database(p->pixel_db, p, 2, 2, 0, RIP::tile_data_int32, true, -1e9, 1e9));
    unsigned int ints[2] = {unsigned(-10), 5};
    ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), 0, 0, 2, ints));
    ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), 1, 0, 2, ints));
    EXPECT_EQ(int32_t(pb_get_tmap(p, kOne, kHalf)), -2); // 0.5 + (-2.5) truncated
    ASSERT_TRUE(Picture::picture_database::new_database(p->pixel_db, p, 2, 2, 0, RIP::tile_data_wet_oil, true, 0, 0));
    // The fields are mixed separately: 1023 with 0 gives 511 in the upper two, 100 with 300 gives
    // 200 in the lowest. The top two bits of the first word must not survive.
    unsigned int dyes[2] = {0xC0000000u | 1023u << 20 | 0u << 10 | 100u, 0u << 20 | 1023u << 10 | 300u};
    ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), 0, 0, 2, dyes));
    ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), 1, 0, 2, dyes));
    EXPECT_EQ(pb_get_tmap(p, kOne, kHalf), 511u << 20 | 511u << 10 | 200u);
}

// The bare form takes height and width from the caller. Far to the right it stays on columns 1 and
// 2 with fraction 32767, so 199 and not 200.
TEST_F(SamplingTest, BareDatabaseSamplesClampToTheGivenSize) {
    Picture::picture* p = Picture(2, 3, {Grey(0), Grey(100), Grey(200), Grey(0), Grey(100), Grey(200)});
    EXPECT_EQ(pb_get_tmap_pdb(p->pixel_db.get(), kOne + kHalf, kHalf, 2, 3), Grey(100));
    EXPECT_EQ(pb_get_tmap_pdb(p->pixel_db.get(), -5 * kOne, 0, 2, 3), Grey(0));
    EXPECT_EQ(pb_get_tmap_pdb(p->pixel_db.get(), 50 * kOne, 0, 2, 3), Grey(199));
}

// Both coordinates are changed in place. A plain picture holds them at the last position inside,
// one 65536th before the edge, whereas a pattern wraps them.
TEST_F(SamplingTest, ClipPixelCoordsKeepsPositionsInside) {
    Picture::picture* p = Picture(4, 10);
    int x = 10 * kOne, y = -3;
    clip_pixel_coords(p, x, y, nullptr, 0);
    EXPECT_EQ(x, 10 * kOne - 1);
    EXPECT_EQ(y, 0);
    p->is_pattern = true;
    p->pattern_type = 1;
    x = -1;
    y = 4 * kOne;
    clip_pixel_coords(p, x, y, nullptr, 0);
    EXPECT_EQ(x, 10 * kOne - 1);
    EXPECT_EQ(y, 0);
    p->pattern_type = 2;
    p->pattern_shift = 3;
    x = 0;
    // One row above the tile leads to row 3 of the tile above, shifted back by 3: column 0 - 3
    // wraps to 7 in a width of 10.
    y = -kOne;
    clip_pixel_coords(p, x, y, nullptr, 0);
    EXPECT_EQ(x, 7 * kOne);
    EXPECT_EQ(y, 3 * kOne);
    // With bounds, wrapping goes by their size of 2 pixels instead of the tile's: 0 becomes 2, and
    // 3, the excluded end, becomes 1.
    const FixRect bounds{kOne, kOne, 3 * kOne, 3 * kOne};
    p->pattern_type = 1;
    x = 0;
    y = 3 * kOne;
    clip_pixel_coords(p, x, y, &bounds, 0);
    EXPECT_EQ(x, 2 * kOne);
    EXPECT_EQ(y, kOne);
}

} // namespace
