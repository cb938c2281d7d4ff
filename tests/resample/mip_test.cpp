/*
 * Checks the pyramid of reduced pictures used to sample a source at smaller scales. Create divides
 * the source into cells and lays out the levels, UpdateAll or a reported change computes them, and
 * MipSample picks a level and reads one cell. Level 0 is the source itself; the others share one
 * levels picture, stacked as horizontal bands with the cells side by side. Each stored level has
 * one extra column and row, so that sampling at a cell's far edge has a neighbour to mix with. The
 * fixture installs the builder that build_pattern_mip and build_nozzle_mip depend on.
 */
#include "resample/mip.h"

#include "picture/mip_levels.h"
#include "resample/bilinear.h"

#include "resample_fixture.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace Resample = Zantiq::Orvella::Resample;

namespace mip_test {

// One in 16.16, used for positions, for nominal sizes and for level numbers alike.
constexpr int kOne = 0x10000;

unsigned int Argb(int top, int red, int green, int blue) {
    return unsigned(top) << 24 | unsigned(red) << 16 | unsigned(green) << 8 | unsigned(blue);
}

// A deterministic, uneven pixel for (column, row).
unsigned int Speckle(int column, int row) {
    // The products are meant to wrap, which unsigned arithmetic defines. Neighbouring pixels come
    // out unrelated, so an average taken from the wrong pixels does not match by chance as it
    // could on a smooth ramp.
    const unsigned h = unsigned(column) * 2654435761u ^ unsigned(row) * 40503u;
    return (h ^ (h >> 13)) * 0x9E3779B1u;
}

// Reads the stored word directly, without interpolation. The tile store takes row before column,
// the reverse of this helper's order.
unsigned int ReadPixel(Picture::picture* p, int column, int row) {
    unsigned int w = 0;
    EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), row, column, 1, &w));
    return w;
}

// Writes beneath the pyramid's notice: the levels keep their old values until an update is asked
// for, which the update test relies on.
void WritePixel(Picture::picture* p, int column, int row, unsigned int w) {
    EXPECT_TRUE(tile_store::put_row(p->pixel_db.get(), row, column, 1, &w));
}

class MipTest : public SamplingTest {
protected:
    void SetUp() override {
        SamplingTest::SetUp();
        Resample::install_mip_builder();
    }
    void TearDown() override {
        // The builder is shared state outside the fixture, so it is removed here lest later tests
        // find it installed.
        Picture::MipBuilder::set(nullptr);
        SamplingTest::TearDown();
    }
    // A picture of the given words by function.
    template <class F> Picture::picture* Filled(int height, int width, F word) {
        // Row by row, the order in which the fixture's Picture takes its words.
        std::vector<unsigned int> words(size_t(height) * size_t(width));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) words[size_t(y) * size_t(width) + size_t(x)] = word(x, y);
        return Picture(height, width, words);
    }
};

// A stored side is the source side halved per level, rounded up, plus one: 100 gives 50 + 1 = 51,
// then 26, then 12.5 up to 13 + 1 = 14. A band's offset is the sum of the heights above it, 31 +
// 16 = 47 for level 3, and all seven together make 68 rows.
TEST_F(MipTest, LayoutOfAHundredBySixtyCell) {
    // Two cells side by side, 100 x 60 each.
    Picture::picture* source = Filled(60, 200, [](int, int) { return 0u; });
    Mip mip;
    mip.Create(source, true, 2, 1);
    ASSERT_EQ(mip.LevelCount(), 8);
    const int widths[] = {100, 51, 26, 14, 8, 5, 3, 2}, heights[] = {60, 31, 16, 9, 5, 3, 2, 2};
    const int rows[] = {0, 0, 31, 47, 56, 61, 64, 66};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(mip.cell_width(i), widths[i]) << "level " << i;
        EXPECT_EQ(mip.cell_height(i), heights[i]) << "level " << i;
        // Level 0 has no band in the levels picture, so its offset is not checked.
        if (i > 0) EXPECT_EQ(mip.row_offset(i), rows[i]) << "level " << i;
        // The nominal size is the exact halved size without the extra pixel, keeping its fraction:
        // 12.5 pixels wide at level 3.
        EXPECT_EQ(mip.nominal_size(i).width, (100 * kOne) >> i) << "level " << i;
        EXPECT_EQ(mip.nominal_size(i).height, (60 * kOne) >> i) << "level " << i;
    }
    ASSERT_NE(mip.levels_picture(), nullptr);
    EXPECT_EQ(mip.levels_picture()->height, 68);
    EXPECT_EQ(mip.levels_picture()->width, 2 * 51);
    // Laid out, not yet computed: the levels picture is all 0xFFFFFFFF.
    EXPECT_EQ(ReadPixel(mip.levels_picture(), 60, 40), 0xFFFFFFFFu);
}

// Levels are added until the longer side has shrunk to one pixel, with 13 as the limit. Four cells
// across a width of 2 would have no pixels each, and that gives no levels at all.
TEST_F(MipTest, LevelCountsAtTheEnds) {
    struct Case {
        const char* what;
        int height, width, across, down;
        int levels;
        bool levels_picture;
    } const cases[] = {
        {"a 1 x 1 cell: the source alone", 1, 3, 3, 1, 1, false},
        {"a 2 x 2 cell: one reduced level", 2, 2, 1, 1, 2, true},
        {"a 4097-pixel side stops at 13 levels", 1, 4097, 1, 1, 13, true},
        {"cells of no pixels: no pyramid", 2, 2, 4, 1, 0, false},
        {"no cells: no pyramid", 8, 8, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        Picture::picture* source = Filled(c.height, c.width, [](int x, int) { return unsigned(x); });
        Mip mip;
        mip.Create(source, false, c.across, c.down);
        EXPECT_EQ(mip.LevelCount(), c.levels) << c.what;
        EXPECT_EQ(mip.levels_picture() != nullptr, c.levels_picture) << c.what;
        // Updating succeeds even where there is nothing to compute.
        EXPECT_TRUE(mip.UpdateAll(nullptr)) << c.what;
    }
    // The long side's last half-size is 2, stored with its extra column.
    Picture::picture* strip = Filled(1, 4097, [](int, int) { return Argb(0, 9, 9, 9); });
    Mip mip;
    mip.Create(strip, false, 1, 1);
    // 4097 / 4096 is just above 1, so it rounds up to 2 and the extra column makes 3. The height
    // of 1 stays 1 and is stored as 2.
    EXPECT_EQ(mip.cell_width(12), 3);
    EXPECT_EQ(mip.cell_height(12), 2);
    ASSERT_TRUE(mip.UpdateAll(nullptr));
    // A uniform strip stays uniform at its smallest level.
    EXPECT_EQ(mip.MipSample(0, 0, 12 * kOne, 0), Argb(0, 9, 9, 9));
}

// MipSample's position counts from the corner of the cell and names a whole pixel, so its 0
// matches the centre, 0x8000, in the source sampler. Cell 2 begins at column 2.
TEST_F(MipTest, OneByOneCellSamplesTheSourceAtEveryLevel) {
    Picture::picture* source = Filled(1, 3, [](int x, int) { return Argb(0, 10 * x, 0, 0); });
    Mip mip;
    mip.Create(source, false, 3, 1);
    for (int level : {0, kOne, 5 * kOne})
        EXPECT_EQ(mip.MipSample(0, 0, level, 2), pb_get_tmap_alpha(source, 2 * kOne + 0x8000, 0x8000));
}

TEST_F(MipTest, LevelsRoundToTheNearestAndClampToTheRange) {
    Picture::picture* source = Filled(16, 16, [](int x, int y) { return Speckle(x, y); });
    Mip mip;
    mip.Create(source, false, 1, 1);
    ASSERT_EQ(mip.LevelCount(), 5);
    ASSERT_TRUE(mip.UpdateAll(nullptr));
    // Each band marked with its level number, so the sample names its level.
    Picture::picture* levels = mip.levels_picture();
    // Overwrites the computed levels after UpdateAll. Every pixel of a band is alike, so the
    // position sampled does not affect the answer.
    for (int i = 1; i < mip.LevelCount(); ++i)
        for (int y = 0; y < mip.cell_height(i); ++y)
            for (int x = 0; x < mip.cell_width(i); ++x) WritePixel(levels, x, mip.row_offset(i) + y, unsigned(i) * 0x01010101u);
    // The level is rounded to the nearest whole number and then held between 0 and 4. INT32_MAX is
    // included because adding one half to it would overflow a 32-bit integer.
    struct Case {
        const char* what;
        int level;
        int want; // level read; 0 means the source
    } const cases[] = {
        {"below 0", -3 * kOne, 0},         {"just under one half", 0x7FFF, 0},
        {"one half rounds up", 0x8000, 1}, {"2.49", 2 * kOne + 0x7FFF, 2},
        {"2.5", 2 * kOne + 0x8000, 3},     {"the last", 4 * kOne, 4},
        {"beyond the last", 40 * kOne, 4}, {"the most positive", INT32_MAX, 4},
    };
    for (const Case& c : cases) {
        const unsigned got = mip.MipSample(3 * kOne, 5 * kOne, c.level, 0);
        if (c.want == 0)
            EXPECT_EQ(got, Speckle(3, 5)) << c.what;
        else
            EXPECT_EQ(got, unsigned(c.want) * 0x01010101u) << c.what;
    }
}

TEST_F(MipTest, PlainMeanIsTheFloorOfEveryByteOnWholeWords) {
    const unsigned int blocks[][4] = {
        {0x03030303u, 0x03030303u, 0x03030303u, 0x00000000u},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0x01010101u},
        {0x01020304u, 0xFF00FF00u, 0x80818283u, 0x7F7E7D7Cu},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
    };
    for (const auto& b : blocks) {
        unsigned want = 0;
        // Works the mean out byte by byte as a reference. In the first block the bytes 3, 3, 3 and
        // 0 sum to 9 and floor to 2; a remainder must not leak into the byte below it.
        for (int shift = 0; shift < 32; shift += 8) {
            unsigned sum = 0;
            for (unsigned w : b) sum += (w >> shift) & 0xFF;
            want |= (sum / 4) << shift;
        }
        EXPECT_EQ(Resample::average4(b[0], b[1], b[2], b[3]), want) << std::hex << b[0];
        // The pyramid of a 2 x 2 picture holds the same in its one level.
        Picture::picture* source = Picture(2, 2, {b[0], b[1], b[2], b[3]});
        Mip mip;
        mip.Create(source, false, 1, 1);
        ASSERT_TRUE(mip.UpdateAll(nullptr));
        EXPECT_EQ(ReadPixel(mip.levels_picture(), 0, 0), want);
    }
}

// Normally the top byte is transparency and the weight is 255 minus it; with the mask inverted the
// byte is itself the weight. One opaque pixel in four gives 255 / 4 = 63, stored as 192 or as 63.
// Colours are divided by the total weight, so the clear green does not tint the result, and a
// total of zero yields colour 0.
TEST_F(MipTest, WeightedMeanFollowsOpacityAndTheMaskPolarity) {
    const unsigned clear = 0xFF00FF00u; // transparent green (weight by opacity)
    struct Case {
        const char* what;
        bool inverted;
        unsigned int block[4];
        unsigned int want;
    } const cases[] = {
        {"all transparent: transparent, colour 0", false, {clear, clear, clear, clear}, 0xFF000000u},
        {"one opaque pixel: its colour at a quarter opacity", false, {0x00FF2040u, clear, clear, clear},
         Argb(255 - 63, 0xFF, 0x20, 0x40)},
        {"all opaque: the plain mean", false, {0x00000000u, 0x00040404u, 0x00080808u, 0x000C0C0Cu},
         0x00060606u},
        {"inverted mask: the top byte is the weight", true, {0xFF102030u, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu},
         Argb(63, 0x10, 0x20, 0x30)},
        {"inverted mask, nothing there", true, {0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu, 0x00FFFFFFu}, 0u},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Resample::weighted_average4(c.block, c.inverted), c.want) << c.what;
        // Two cells: the block in cell 1, cell 0 plain white; each cell keeps its own.
        Picture::layer* source = static_cast<Picture::layer*>(Picture(2, 4, {0x00FFFFFFu, 0x00FFFFFFu, c.block[0], c.block[1],
                                                           0x00FFFFFFu, 0x00FFFFFFu, c.block[2], c.block[3]}));
        source->mask_inverted = c.inverted;
        Mip mip;
        mip.Create(source, true, 2, 1);
        ASSERT_TRUE(mip.UpdateAll(nullptr)) << c.what;
        // The level's cells are 1 + 1 = 2 columns wide, so cell 1 starts at column 2.
        EXPECT_EQ(ReadPixel(mip.levels_picture(), mip.cell_width(1), 0), c.want) << c.what;
        // White with top byte 0 is opaque under the normal mask but has no weight under the
        // inverted one, hence 0 there.
        EXPECT_EQ(ReadPixel(mip.levels_picture(), 0, 0),
                  c.inverted ? 0u : 0x00FFFFFFu) << c.what;
    }
}

// A repeating tile must continue into itself at each reduced size, or a seam would show between
// tiles. The second pass clears the pattern flag to show that the extra pixels are then held at
// the edge instead.
TEST_F(MipTest, PatternTilesWrapAtEveryLevel) {
    // 16 x 16 halves to nominal sizes of 8, 4, 2 and 1: each level's extra
    // column and row must continue the tile from its first column and row.
    for (const bool pattern : {true, false}) {
        Picture::picture* source = Filled(16, 16, [](int x, int y) { return Speckle(x, y); });
        source->is_pattern = pattern;
        source->pattern_type = pattern ? 1 : 0;
        Mip mip;
        mip.Create(source, false, 1, 1);
        ASSERT_TRUE(mip.UpdateAll(nullptr));
        Picture::picture* levels = mip.levels_picture();
        EXPECT_EQ(levels->is_pattern, pattern);
        for (int i = 1; i < mip.LevelCount(); ++i) {
            const int last = mip.cell_width(i) - 1, top = mip.row_offset(i);
            for (int y = 0; y < mip.cell_height(i); ++y) {
                const unsigned extra = ReadPixel(levels, last, top + y);
                if (pattern)
                    EXPECT_EQ(extra, ReadPixel(levels, 0, top + y)) << "level " << i << " row " << y;
                else if (i == 1) {
                    // Held: the neighbourhood rests on the last two columns.
                    const int row = std::min(2 * y, 14);
                    EXPECT_EQ(extra, Resample::average4(Speckle(14, row), Speckle(15, row), Speckle(14, row + 1),
                                                        Speckle(15, row + 1)))
                        << "row " << y;
                }
            }
            if (pattern)
                for (int x = 0; x < mip.cell_width(i); ++x)
                    EXPECT_EQ(ReadPixel(levels, x, top + mip.cell_height(i) - 1), ReadPixel(levels, x, top))
                        << "level " << i << " column " << x;
        }
    }
}

TEST_F(MipTest, ShiftedPatternWrapsWithItsOffsetHalvedPerLevel) {
    // Type 2: each vertical repeat moves 4 pixels right. Level 1's extra row
    // is the first row shifted by 2.
    Picture::picture* source = Filled(8, 8, [](int x, int y) { return Speckle(x, y); });
    source->is_pattern = true;
    source->pattern_type = 2;
    source->pattern_shift = 4;
    Mip mip;
    mip.Create(source, false, 1, 1);
    ASSERT_TRUE(mip.UpdateAll(nullptr));
    Picture::picture* levels = mip.levels_picture();
    // Level 1 is nominally 4 x 4 and stored as 5 x 5, which puts the extra row at index 4.
    const int extra = mip.cell_height(1) - 1;
    // The source shift of 4 halves to 2 at this level: column 3 of the extra row repeats column (3
    // + 2) % 4 = 1 of the first.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(ReadPixel(levels, x, extra), ReadPixel(levels, (x + 2) % 4, 0)) << x;
}

TEST_F(MipTest, UpdateRecomputesTheCellsAChangeTouches) {
    Picture::picture* source = Filled(8, 16, [](int, int) { return Argb(0, 100, 100, 100); });
    ASSERT_TRUE(build_pattern_mip(source));
    ASSERT_NE(source->mip, nullptr);
    // The picture holds its pyramid through a more general type, so the cast is needed to reach
    // the level functions.
    auto* mip = dynamic_cast<Mip*>(source->mip);
    ASSERT_NE(mip, nullptr);
    EXPECT_FALSE(mip->weighted());
    EXPECT_EQ(mip->MipSample(4 * kOne, 4 * kOne, 2 * kOne, 0), Argb(0, 100, 100, 100));
    // Paint the whole source dark; a change reported elsewhere leaves the levels.
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) WritePixel(source, x, y, Argb(0, 20, 20, 20));
    // Lies wholly outside the 8 x 16 source, so the update reports success and recomputes nothing:
    // the levels still answer 100 although the source now holds 20.
    const Rect outside{20, 20, 30, 30};
    EXPECT_TRUE(update_picture_mip(source, &outside));
    EXPECT_EQ(mip->MipSample(4 * kOne, 4 * kOne, 2 * kOne, 0), Argb(0, 100, 100, 100));
    // A single pixel is reported, yet the sample taken far from it, at column 12, row 6, must
    // change too, because the cell is recomputed as a whole.
    const Rect touched{1, 1, 2, 2};
    EXPECT_TRUE(update_picture_mip(source, &touched));
    // The whole cell follows, at every level.
    for (int level = 1; level < mip->LevelCount(); ++level)
        EXPECT_EQ(mip->MipSample(12 * kOne, 6 * kOne, level * kOne, 0), Argb(0, 20, 20, 20)) << level;
    // Building again keeps the one pyramid the picture owns.
    ASSERT_TRUE(build_nozzle_mip(source, 2, 1));
    EXPECT_EQ(source->mip, mip);
    EXPECT_TRUE(mip->weighted());
    EXPECT_EQ(mip->cell_count(), 2);
}

// Building fails and leaves the picture without a pyramid. Updating such a picture still returns
// true, since it has no levels to bring up to date.
TEST_F(MipTest, WithoutTheBuilderAPictureKeepsNoLevels) {
    Picture::MipBuilder::set(nullptr);
    Picture::picture* source = Filled(8, 8, [](int, int) { return 0u; });
    EXPECT_FALSE(build_pattern_mip(source));
    EXPECT_EQ(source->mip, nullptr);
    EXPECT_TRUE(update_picture_mip(source, nullptr));
}

TEST_F(MipTest, ALevelsPictureTooWideForAPictureLeavesTheSourceToAnswer) {
    // 35000 cells of 1 x 4 pixels: level 1 stores 2 columns per cell, 70000
    // in all, more than a picture's width can hold (and not to be wrapped
    // round to a small one).
    Picture::picture* source = Filled(8, 17500, [](int x, int) { return unsigned(x & 0xFF) * 0x010101u; });
    Mip mip;
    mip.Create(source, false, 17500, 2);
    // The count still follows the cell, whose longer side goes 4, 2, 1. Callers therefore cannot
    // infer from it that a levels picture exists.
    EXPECT_EQ(mip.LevelCount(), 3);
    EXPECT_EQ(mip.levels_picture(), nullptr);
    EXPECT_TRUE(mip.UpdateAll(nullptr));
    // Cells are numbered along each row first. Row 1 of cells starts at source row 4, so a
    // position 2 pixels down the cell is source row 6.
    const int cell = 17500 + 7; // second row of cells, column 7
    EXPECT_EQ(mip.MipSample(0, 2 * kOne, kOne, cell), pb_get_tmap_alpha(source, 7 * kOne + 0x8000, 6 * kOne + 0x8000));
    // Valid cells run from 0 to 34999; one past the end answers 0.
    EXPECT_EQ(mip.MipSample(0, 0, kOne, 35000), 0u) << "no such cell";
}

} // namespace mip_test
