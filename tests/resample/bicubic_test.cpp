/*
 * Checks four-by-four sampling, first by handing built neighbourhoods to the interpolators, then
 * by reading small pictures through the pb_get_* samplers and fetch_4x4. Positions are 16.16 fixed
 * point with pixel centres at one half, and the taps begin one pixel before the sampled one.
 * select_texture_map_procs chooses between the plain and SSE2 procedures for later calls, so the
 * test that changes the choice puts it back at its end.
 */
#include "resample/bicubic.h"
#include "resample/bilinear.h"
#include "resample/pixel_loads.h"

#include "resample_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace Resample = Zantiq::Orvella::Resample;

namespace {

constexpr int kPixel = 0x10000;

// Takes 0 to 255, since a larger value would carry into the next byte. Shade(3) is 0x03030303, so
// one comparison covers all four channels.
unsigned int Shade(int value) {
    return unsigned(value) * 0x01010101u;
}

// One row of four shades repeated down the neighbourhood.
Resample::Neighbourhood4x4 Row(int a, int b, int c, int d, uint16_t fx, uint16_t fy) {
    Resample::Neighbourhood4x4 n;
    for (auto& row : n.rows) {
        row[0] = Shade(a);
        row[1] = Shade(b);
        row[2] = Shade(c);
        row[3] = Shade(d);
    }
    n.fx = fx;
    n.fy = fy;
    return n;
}

// At phase 0x8000 the four weights are -1/16, 9/16, 9/16 and -1/16. For 16, 4, 4, 16 that gives -2
// + 4.5 = 2.5, the tie on which the two forms part: 3 from the plain one, 2 from SSE2. The other
// cases must agree.
TEST(Bicubic, PlainAndSse2FormsRoundHalvesDifferently) {
    struct Case {
        int a, b, c, d;
        uint16_t fx, fy;
        unsigned int plain, sse2;
    } cases[] = {
        {16, 4, 4, 16, 0x8000, 0, Shade(3), Shade(2)}, // exactly 2.5
        {16, 6, 4, 16, 0x8000, 0, Shade(4), Shade(4)}, // 3.625
        {9, 77, 200, 3, 0, 0, Shade(77), Shade(77)},   // phase 0: the second tap
        {255, 0, 0, 0, 0x8000, 0x8000, Shade(0), Shade(0)},       // -15.9 clamped
        {0, 255, 255, 255, 0x8000, 0x8000, Shade(255), Shade(255)}, // 270.9 clamped
    };
    for (const Case& c : cases) {
        // The four rows are alike and the weights sum to one, so the vertical phase leaves the
        // horizontal result unchanged.
        const auto n = Row(c.a, c.b, c.c, c.d, c.fx, c.fy);
        EXPECT_EQ(Resample::interpolate_4x4(n), c.plain) << c.a << "," << c.b;
        EXPECT_EQ(Resample::interpolate_4x4_sse2(n), c.sse2) << c.a << "," << c.b;
    }
}

TEST(Bicubic, DyeFieldsAreLimitedAndTopBitsClear) {
    Resample::Neighbourhood4x4 n;
    // Three ten-bit fields at their maximum, with the two bits above them set. 1023 * 17/16 is
    // about 1086, which would spill into the neighbouring field if each were not limited to 1023.
    const unsigned int high = 0xC0000000u | 1023u << 20 | 1023u << 10 | 1023u;
    for (auto& row : n.rows) {
        row[0] = 0;
        row[1] = high;
        row[2] = high;
        row[3] = high;
    }
    n.fx = 0x8000; // 17/16 of the top
    EXPECT_EQ(Resample::interpolate_4x4_dyes(n), 1023u << 20 | 1023u << 10 | 1023u);
}

TEST_F(SamplingTest, BicubicSamplesClampNearEdgesAndHitTapsExactly) {
    std::vector<unsigned int> words;
    // The shade names its pixel: 122 is column 3, row 2. The largest, 5 * 40 + 5 = 205, still fits
    // a byte.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) words.push_back(Shade(x * 40 + y));
    Picture::picture* p = Picture(6, 6, words);
    for (bool sse2 : {false, true}) {
        Resample::select_texture_map_procs(sse2);
        // Up to 1.5 pixels from the left edge: column 1, row 1.
        EXPECT_EQ(pb_get_cubic_tmap_alpha(p, 0, 0), Shade(41)) << sse2;
        EXPECT_EQ(pb_get_cubic_tmap_alpha(p, -50 * kPixel, kPixel + kPixel / 2), Shade(41)) << sse2;
        // A whole number of pixels plus 1.5: the tap itself.
        EXPECT_EQ(pb_get_cubic_tmap_alpha(p, 3 * kPixel + kPixel / 2, 2 * kPixel + kPixel / 2), Shade(122));
        // Near the far edge at most column W - 2.
        EXPECT_EQ(pb_get_cubic_tmap_alpha(p, 90 * kPixel, 90 * kPixel) & 0xFF, unsigned(4 * 40 + 4));
    }
    // The selection is not tied to this picture, so it is reset for the tests that follow.
    Resample::select_texture_map_procs(false);
}

TEST_F(SamplingTest, DepthSamplesClampToTheDatabaseRange) {
    Picture::picture* p = Picture(6, 6);
    ASSERT_TRUE(Picture::picture_database::new_database(p->depth_db, p, 6, 6, 0, RIP::tile_data_int32, true, 0, 65535));
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 6; ++x) save_pixel_layer(p, kPlaneDepth, short(x), short(y), x < 3 ? 65535u : 0u);
    }
    // Walks across the step between columns 2 and 3 in eighths of a pixel. Negative filter weights
    // would overshoot there, 65535 * 17/16 being about 69630.
    for (int x = 0; x < 6 * kPixel; x += kPixel / 8) {
        // Read as signed, so that an undershoot shows as a negative number.
        const auto depth = int32_t(pb_get_tmap_dd(p, x, 3 * kPixel));
        EXPECT_GE(depth, 0) << x;
        EXPECT_LE(depth, 65535) << x;
    }
    EXPECT_EQ(pb_get_tmap_dd(p, 2 * kPixel + kPixel / 2, 2 * kPixel + kPixel / 2), 65535u);
    EXPECT_EQ(pb_get_tmap_wd(p, 0, 0), 0u); // no such plane
}

TEST_F(SamplingTest, WetTapsAcrossAPatternEdgeReadClearWhereEmpty) {
    Picture::picture* p = Picture(6, 6);
    ASSERT_TRUE(Picture::picture_database::new_database(p->wet_db, p, 6, 6, 0, RIP::tile_data_pixels, true, 0, 0));
    p->is_pattern = true;
    p->pattern_type = 1;
    Resample::Neighbourhood4x4 n;
    // The taps cover columns 4, 5, 0 and 1. Tap 0 is column 4, inside the picture, yet its stored
    // 0 also comes back as 0xFFFFFFFF once the neighbourhood crosses the edge.
    Resample::fetch_4x4(p, kPlaneWet, 5 * kPixel + kPixel / 2, 2 * kPixel, n);
    EXPECT_EQ(n.rows[0][0], 0xFFFFFFFFu);
    Resample::Neighbourhood4x4 inside;
    Resample::fetch_4x4(p, kPlaneWet, 2 * kPixel, 2 * kPixel, inside);
    EXPECT_EQ(inside.rows[0][0], 0u); // copied as stored
    // Type 1: the taps beyond the right edge continue from column 0.
    std::vector<unsigned int> words;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 6; ++x) words.push_back(Shade(x * 10 + y));
    Picture::picture* q = Picture(6, 6, words);
    q->is_pattern = true;
    q->pattern_type = 1;
    // Starts at column 4, row 1, hence 41 first; the third tap is column 0 (1), and the last is
    // column 1, row 4 (14).
    Resample::fetch_4x4(q, kPlaneImage, 5 * kPixel + kPixel / 2, 2 * kPixel + kPixel / 2, n);
    EXPECT_EQ(n.rows[0][0], Shade(41));
    EXPECT_EQ(n.rows[0][2], Shade(1));
    EXPECT_EQ(n.rows[3][3], Shade(14));
}

} // namespace

namespace {

TEST_F(SamplingTest, PicturesTooSmallForTheirNeighbourhoodsAreReadSafely) {
    // One row: no 2 x 2 neighbourhood exists, the bilinear samplers answer 0.
    Picture::picture* row = Picture(1, 5, {Shade(10), Shade(20), Shade(30), Shade(40), Shade(50)});
    EXPECT_EQ(pb_get_tmap_alpha(row, 2 * kPixel, kPixel / 2), 0u);
    EXPECT_EQ(pb_get_tmap(row, -kPixel, -kPixel), 0u);
    // Two by two: the bicubic taps are read through the edge rule.
    Picture::picture* small = Picture(2, 2, {Shade(60), Shade(60), Shade(60), Shade(60)});
    // With all four pixels equal, any choice of edge taps must give 60, so this holds wherever the
    // position falls.
    EXPECT_EQ(pb_get_cubic_tmap_alpha(small, kPixel, kPixel), Shade(60));
    EXPECT_EQ(pb_get_cubic_tmap_alpha(small, -9 * kPixel, 9 * kPixel), Shade(60));
}

} // namespace
