/*
 * These tests cover resizing from both ends: whole image buffers scaled in one call, and the row
 * callbacks that feed a resize and store its output. Each callback moves one row per call and
 * keeps its place in the record it is given, so a run is a series of calls on the same record.
 * Reads and writes use separate records, except in the mask test, which rewinds one. Trouble shows
 * in the record's failed flag or in a nonzero return.
 */
#include "resample/resample_callbacks.h"

#include "resample_fixture.h"

#include "platform/image/image_buffer.h"
#include "resources/progress.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Resample = Zantiq::Orvella::Resample;

namespace {

using Zantiq::Orvella::Platform::ImageBuffer;

class ResampleCallbacksTest : public SamplingTest {};

// The longer side becomes the limit and the other follows by truncating division, so 1 * 100 / 400
// gives 0 and is raised to 1.
TEST(ResampleImageBuffer, LongerSideScaledKeepingTheAspect) {
    struct Case {
        unsigned long width, height, longest, new_width, new_height;
    };
    const Case cases[] = {
        {400, 200, 100, 100, 50},
        {200, 400, 100, 50, 100},
        {80, 60, 100, 80, 60},  // small enough: untouched
        {400, 1, 100, 100, 1},  // a thin image keeps one pixel across
        {300, 299, 7, 7, 6},    // 299 * 7 / 300 truncated
    };
    for (const Case& c : cases) {
        ImageBuffer image;
        image.makeSolidPicture(c.width, c.height, 0x80336699u);
        // When the size already fits, the very same buffer must remain, not an equal copy.
        const unsigned int* before = image.getPixels();
        EXPECT_TRUE(Resample::Resample(image, c.longest)) << c.width << "x" << c.height;
        EXPECT_EQ(image.width, c.new_width);
        EXPECT_EQ(image.height, c.new_height);
        if (c.new_width == c.width && c.new_height == c.height) EXPECT_EQ(image.getPixels(), before);
        // A flat colour stays that colour through the bicubic filter.
        for (unsigned long y = 0; y < image.height; ++y)
            for (unsigned long x = 0; x < image.width; ++x)
                ASSERT_EQ(image.getSinglePixel(x, y), 0x80336699u) << x << "," << y;
    }
}

TEST(ResampleImageBuffer, ExactSizesAndRefusalsLeaveTheImageAlone) {
    ImageBuffer image;
    image.makeSolidPicture(4, 3, 0xFF000000u);
    ASSERT_TRUE(image.getPixels() != nullptr);
    // A single white corner shows that the picture is really scaled: it must still be white at (0,
    // 0), while the far corner lies beyond the filter's reach and stays black.
    image.getPixels()[0] = 0xFFFFFFFFu;
    EXPECT_TRUE(Resample::Resample(image, 8, 6));
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(image.height, 6u);
    EXPECT_EQ(image.getSinglePixel(0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(image.getSinglePixel(7, 5), 0xFF000000u);

    // A refused size must leave the 8 x 6 image from the step above intact, buffer and dimensions
    // alike, so a caller can go on using it.
    const unsigned int* kept = image.getPixels();
    for (const auto& size : {std::pair{0ul, 6ul}, std::pair{8ul, 0ul}, std::pair{40000ul, 6ul}}) {
        EXPECT_FALSE(Resample::Resample(image, size.first, size.second));
        EXPECT_EQ(image.getPixels(), kept);
        EXPECT_EQ(image.width, 8u);
        EXPECT_EQ(image.height, 6u);
    }
    EXPECT_FALSE(Resample::Resample(image, 0ul)); // nothing left of it
    ImageBuffer empty;
    EXPECT_FALSE(Resample::Resample(empty, 3, 3));
}

TEST_F(ResampleCallbacksTest, RegionReadsRepeatTheLastRowAndWritesReportProgress) {
    // Rows 0..3 of four words, word = row * 16 + column.
    std::vector<unsigned int> words;
    for (unsigned int y = 0; y < 4; ++y)
        for (unsigned int x = 0; x < 4; ++x) words.push_back(y * 16 + x);
    Picture::picture* p = Picture(4, 4, words);
    Resample::resize_vars in;
    in.database = p->pixel_db;
    in.height = 2;
    in.width = 2;
    in.left = 1;
    in.top = 1;
    unsigned int row[2];
    // The region starts at (1, 1), so its first row is 17 and 18. Reads past its two rows repeat
    // 33 and 34, the region's last row, although the picture has another row holding 49 and 50.
    const unsigned int expected[][2] = {{17, 18}, {33, 34}, {33, 34}, {33, 34}};
    for (const auto& e : expected) {
        EXPECT_EQ(Resample::getscan(&in, row), 0);
        EXPECT_EQ(row[0], e[0]);
        EXPECT_EQ(row[1], e[1]);
    }
    EXPECT_FALSE(in.failed);

    Picture::picture* q = Picture(4, 4);
    Resample::resize_vars out;
    out.database = q->pixel_db;
    out.height = 2;
    out.width = 2;
    out.left = 2;
    out.top = 2;
    out.progress_base = 0.25f;
    out.progress_step = 0.0025f;
    // Progress has to be running and not suppressed for the write to move the fraction: one row
    // adds one step, 0.25 + 0.0025.
    wk_suppress_progress = false;
    wk_start_heap(std::wstring(L"Resize"), false);
    unsigned int put[2] = {7, 8};
    EXPECT_EQ(Resample::putscan(&out, put), 0);
    EXPECT_FLOAT_EQ(wk_frac, 0.2525f);
    wk_done();
    EXPECT_EQ(Word(q, 2, 2), 7u);
    EXPECT_EQ(Word(q, 3, 2), 8u);

    // A database that is gone: the read gives zeros and the write stops the run.
    Resample::resize_vars none;
    none.width = 2;
    none.height = 1;
    row[0] = row[1] = 5;
    // A failed read still returns 0 and clears the row, so only the failed flag tells it from a
    // good one; a failed write returns 1. The fives put in beforehand prove the clearing.
    EXPECT_EQ(Resample::getscan(&none, row), 0);
    EXPECT_EQ(row[0], 0u);
    EXPECT_TRUE(none.failed);
    EXPECT_EQ(Resample::putscan(&none, put), 1);
}

TEST_F(ResampleCallbacksTest, MaskRowsCarryTheByteInTheTopAndWholePicturesGoRowByRow) {
    Picture::picture* p = Picture(2, 3, {1, 2, 3, 4, 5, 6});
    Resample::resize_rec in{p, 0};
    Picture::picture* q = Picture(2, 3);
    Resample::resize_rec out{q, 0};
    unsigned int row[3];
    // Each pass copies one row of three words; the last word, 6, arrives at (2, 1) only if both
    // records advanced.
    for (int y = 0; y < 2; ++y) {
        EXPECT_EQ(Resample::pfgetscan(&in, row), 0);
        EXPECT_EQ(Resample::pfputscan(&out, row), 0);
    }
    EXPECT_EQ(Word(q, 2, 1), 6u);
    EXPECT_FALSE(in.failed || out.failed);

    Picture::picture* m = Picture(2, 2, {0x11000000u, 0x22000000u, 0x33000000u, 0x44000000u});
    Resample::resize_vars mask;
    mask.database = m->pixel_db;
    mask.height = 1;
    mask.width = 2;
    unsigned int bytes[2] = {0xAB000000u, 0xCD000000u};
    EXPECT_EQ(Resample::putmaskscan(&mask, bytes), 0);
    // The write moved this count on, so it goes back to 0 for the same record to read its row
    // again.
    mask.row_count = 0;
    unsigned int back[2] = {0, 0};
    for (int i = 0; i < 2; ++i) { // the second read stays on the region's only row
        EXPECT_EQ(Resample::getmaskscan(&mask, back), 0);
        // Only the top byte carries the mask, so the lower bits are left out of the comparison.
        EXPECT_EQ(back[0] >> 24, 0xABu);
        EXPECT_EQ(back[1] >> 24, 0xCDu);
    }
}

} // namespace
