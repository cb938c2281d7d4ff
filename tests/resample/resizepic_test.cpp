/*
 * Drives resizepic through its row callbacks on small images whose results can be worked out by
 * hand. Rows are pulled from one Image and pushed into another, and the kind argument decides how
 * each 32-bit word is read: packed channels, a mask in the top byte, integers or floats.
 * Enlargements interpolate, bilinear or bicubic, while reductions of both sides average boxes. The
 * last case compares the pixel path with the mask path, one channel at a time.
 */
#include "resample/resizepic.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace Resample = Zantiq::Orvella::Resample;

namespace {

using Resample::resizepic;

// An image in memory read and written row by row.
struct Image {
    int height = 0, width = 0;
    std::vector<uint32_t> words;
    // Counts the rows read or written so far. Nothing sets it back, so each run needs a fresh
    // source Image.
    int next = 0;
    // The default of -1 never equals next, which is at least 1 after a write, so the run goes on
    // to its end.
    int stop_after = -1; // the write answering 1 after this many rows

    // On a target this is valid only for rows already written, because words starts empty and
    // Write appends to it.
    uint32_t at(int x, int y) const { return words[size_t(y) * size_t(width) + size_t(x)]; }

    static short Read(void* context, void* row) {
        auto* image = static_cast<Image*>(context);
        const uint32_t* from = image->words.data() + size_t(image->next++) * size_t(image->width);
        std::copy(from, from + image->width, static_cast<uint32_t*>(row));
        return 0;
    }
    static short Write(void* context, void* row) {
        auto* image = static_cast<Image*>(context);
        const auto* from = static_cast<const uint32_t*>(row);
        image->words.insert(image->words.end(), from, from + image->width);
        ++image->next;
        return image->next == image->stop_after ? 1 : 0;
    }
};

Image Target(int height, int width) {
    return Image{height, width, {}};
}

Image Source(int height, int width, std::vector<uint32_t> words) {
    return Image{height, width, std::move(words)};
}

short Resize(Image& from, Image& to, bool bicubic, int kind = 0) {
    return resizepic(bicubic, from.height, from.width, to.height, to.width, &Image::Read, &from,
                     &Image::Write, &to, false, kind, 0.0, 0.0);
}

// Packs a grey pixel: v goes into the three low bytes and top into the highest, so Level(127, 5)
// is 0x057F7F7F.
uint32_t Level(int v, int top = 0) {
    return uint32_t(top) << 24 | uint32_t(v) * 0x010101u;
}

TEST(Resizepic, EqualSizesCopyEveryKindUnchanged) {
    // At equal sizes even kind 9 is copied word for word. Kind 1 cannot change size: the run below
    // fails before any row is written.
    for (int kind : {0, 1, 2, 3, 4, 5, 9}) {
        Image from = Source(2, 2, {0xDEADBEEFu, 1, 2, 0xFFFFFFFFu});
        Image to = Target(2, 2);
        EXPECT_EQ(Resize(from, to, false, kind), Resample::kResizeDone) << kind;
        EXPECT_EQ(to.words, from.words) << kind;
    }
    Image from = Source(2, 2, {0, 0, 0, 0});
    Image to = Target(3, 3);
    EXPECT_EQ(Resize(from, to, false, 1), Resample::kResizeFailed);
    EXPECT_TRUE(to.words.empty());
}

// The outer samples of both images coincide, so the step is (2 - 1) / (3 - 1) = 0.5 and the
// corners are copies. The top byte is interpolated as well: 0 and 10 give 5 above, 0 and 30 give
// 15 below, and the centre is 10.
TEST(Resizepic, BilinearTwoByTwoToThreeByThree) {
    Image from = Source(2, 2, {Level(0), Level(255, 10), Level(255), Level(0, 30)});
    Image to = Target(3, 3);
    ASSERT_EQ(Resize(from, to, false), Resample::kResizeDone);
    EXPECT_EQ(to.at(0, 0), from.at(0, 0));
    EXPECT_EQ(to.at(2, 0), from.at(1, 0));
    EXPECT_EQ(to.at(0, 2), from.at(0, 1));
    EXPECT_EQ(to.at(2, 2), from.at(1, 1));
    // 0 + floor(255 / 2) across, 255 + floor(-255 / 2) below: both 127.
    EXPECT_EQ(to.at(1, 0), Level(127, 5));
    EXPECT_EQ(to.at(1, 2), Level(127, 15));
    EXPECT_EQ(to.at(1, 1), Level(127, 10));
}

TEST(Resizepic, LastRowIsReproducedAndOneRowRepeats) {
    std::vector<uint32_t> words;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 3; ++x) words.push_back(Level(y * 60 + x * 10));
    for (bool bicubic : {false, true}) {
        Image from = Source(4, 3, words);
        Image to = Target(7, 5);
        ASSERT_EQ(Resize(from, to, bicubic), Resample::kResizeDone);
        // Widths 3 to 5 and heights 4 to 7 both step by one half, so even columns and the last row
        // fall exactly on source samples and no filter may alter them.
        for (int x = 0; x < 5; x += 2) {
            EXPECT_EQ(to.at(x, 6), from.at(x / 2, 3)) << bicubic;
            EXPECT_EQ(to.at(x, 0), from.at(x / 2, 0)) << bicubic;
        }
        Image row = Source(1, 3, {Level(0), Level(100), Level(200)});
        Image tall = Target(4, 5);
        ASSERT_EQ(Resize(row, tall, bicubic), Resample::kResizeDone);
        for (int y = 1; y < 4; ++y)
            for (int x = 0; x < 5; ++x) EXPECT_EQ(tall.at(x, y), tall.at(x, 0)) << bicubic;
        // Bicubic: (4608 * 100 - 512 * 200) / 256 / 32 with the repeated edge = 44.
        EXPECT_EQ(tall.at(1, 0), Level(bicubic ? 44 : 50)) << bicubic;
    }
}

// Halfway between the first two samples the cubic weights give 17/16 of the high value, about 271
// for a byte, and near the end they go below zero. Without a clamp in each channel the excess
// would wrap or spill into the next one.
TEST(Resizepic, BicubicOvershootIsClampedPerChannel) {
    for (int kind : {0, 5}) {
        const uint32_t high = kind == 5 ? (1023u << 20 | 1023u << 10 | 1023u) : 0xFFFFFFFFu;
        Image from = Source(1, 4, {high, high, 0, 0});
        Image to = Target(1, 13);
        ASSERT_EQ(Resize(from, to, true, kind), Resample::kResizeDone);
        // All channels of a word are equal here, so comparing whole words orders them as comparing
        // one channel would.
        for (int x = 1; x < 13; ++x) EXPECT_LE(to.at(x, 0), to.at(x - 1, 0)) << kind << " at " << x;
        EXPECT_EQ(to.at(0, 0), high);
        EXPECT_EQ(to.at(12, 0), 0u);
    }
}

TEST(Resizepic, ReductionAveragesBoxesAndKeepsFlatValues) {
    Image flat = Source(4, 4, std::vector<uint32_t>(16, 0x40C8C8C8u));
    Image small = Target(2, 2);
    ASSERT_EQ(Resize(flat, small, false), Resample::kResizeDone);
    for (uint32_t w : small.words) EXPECT_EQ(w, 0x40C8C8C8u);
    // Two columns of 0 and 200 averaged into one.
    Image stripes = Source(2, 2, {Level(0), Level(200), Level(0), Level(200)});
    Image one = Target(1, 1);
    ASSERT_EQ(Resize(stripes, one, false), Resample::kResizeDone);
    EXPECT_EQ(one.at(0, 0), Level(100));
    // Narrower but taller interpolates instead: the first column is kept.
    Image wide = Source(2, 4, {Level(0), Level(90), Level(180), Level(240), Level(0), Level(90), Level(180), Level(240)});
    Image narrow = Target(3, 2);
    ASSERT_EQ(Resize(wide, narrow, false), Resample::kResizeDone);
    EXPECT_EQ(narrow.at(0, 1), Level(0));
    EXPECT_EQ(narrow.at(1, 1), Level(240));
}

// Whole-factor reductions (every box a whole number of columns) and boxes
// that cut columns give the averages of the general weighting: halves round
// up, a box of 3 columns into 2 weighs the middle column half to each side.
TEST(Resizepic, ReductionBoxesRoundAsTheWeightsSay) {
    struct Case {
        int width, new_width;
        std::vector<int> row;      // one level per column, two equal rows
        std::vector<int> expected; // one level per new column
    };
    // In the last case each box spans 1.5 columns: (0 + 50) / 1.5 = 33.3 gives 33, and (50 + 200)
    // / 1.5 = 166.7 gives 167.
    const Case cases[] = {
        {2, 1, {10, 21}, {16}},          // (31 * 32768 + 32768) >> 16
        {2, 1, {255, 254}, {255}},
        {4, 2, {0, 1, 30, 41}, {1, 36}},
        {6, 2, {3, 4, 5, 200, 201, 202}, {4, 201}},
        {3, 2, {0, 100, 200}, {33, 167}},
    };
    for (const Case& c : cases) {
        std::vector<uint32_t> words;
        for (int y = 0; y < 2; ++y)
            for (int v : c.row) words.push_back(Level(v));
        Image from = Source(2, c.width, words);
        Image to = Target(1, c.new_width);
        ASSERT_EQ(Resize(from, to, false), Resample::kResizeDone) << c.width;
        for (int k = 0; k < c.new_width; ++k)
            EXPECT_EQ(to.at(k, 0), Level(c.expected[size_t(k)])) << c.width << " column " << k;
    }
}

// The low bytes of the sources are filled with values that must not reach the result. They come
// out as zero after interpolation and after box averaging, while the constant top byte is kept.
TEST(Resizepic, MasksTouchOnlyTheTopByte) {
    for (bool bicubic : {false, true}) {
        Image from = Source(2, 2, {0x80123456u, 0x80ABCDEFu, 0x80000000u, 0x80FFFFFFu});
        Image to = Target(3, 3);
        ASSERT_EQ(Resize(from, to, bicubic, 4), Resample::kResizeDone);
        for (uint32_t w : to.words) EXPECT_EQ(w, 0x80000000u) << bicubic;
    }
    Image from = Source(4, 4, std::vector<uint32_t>(16, 0x40FFFFFFu));
    Image to = Target(2, 2);
    ASSERT_EQ(Resize(from, to, false, 4), Resample::kResizeDone);
    for (uint32_t w : to.words) EXPECT_EQ(w, 0x40000000u);
}

TEST(Resizepic, RealSamplesInterpolateWithoutClamping) {
    // Kind 2 reads words as signed integers. The end sample of -100 has to survive, so the channel
    // clamp must not apply here.
    Image ints = Source(1, 2, {uint32_t(-100), 100});
    Image wide = Target(1, 3);
    ASSERT_EQ(Resize(ints, wide, false, 2), Resample::kResizeDone);
    EXPECT_EQ(int32_t(wide.at(0, 0)), -100);
    EXPECT_EQ(int32_t(wide.at(2, 0)), 100);
    EXPECT_EQ(int32_t(wide.at(1, 0)), 0);
    float a = 1.5f, b = 3.5f;
    uint32_t wa, wb;
    // The words carry the bit pattern of the floats, so they are copied with memcpy; a numeric
    // conversion would turn 1.5 into 1.
    std::memcpy(&wa, &a, 4);
    std::memcpy(&wb, &b, 4);
    Image floats = Source(1, 2, {wa, wb});
    Image fwide = Target(1, 3);
    ASSERT_EQ(Resize(floats, fwide, false, 3), Resample::kResizeDone);
    float mid;
    uint32_t wm = fwide.at(1, 0);
    std::memcpy(&mid, &wm, 4);
    EXPECT_FLOAT_EQ(mid, 2.5f);
}

TEST(Resizepic, StoppingWriteEndsTheRunAfterOneRow) {
    Image from = Source(2, 2, {0, 0, 0, 0});
    Image to = Target(4, 4);
    to.stop_after = 1;
    EXPECT_EQ(Resize(from, to, false), Resample::kResizeStopped);
    // One row of four words: the row whose write answers 1 is already stored, and no further row
    // follows it.
    EXPECT_EQ(to.words.size(), 4u);
}

// 8192 stands for a weight of one. A sum of exactly 8192 keeps flat areas unchanged, and phase 0
// puts all the weight on the second sample, so positions that hit a source pixel reproduce it.
TEST(Resizepic, CubicWeightsSumToOneInEveryPhase) {
    const Resample::CubicTables& t = Resample::cubic_tables();
    EXPECT_EQ(t.fixed[0][0], 0);
    EXPECT_EQ(t.fixed[0][1], 8192);
    EXPECT_EQ(t.fixed[0][2], 0);
    EXPECT_EQ(t.fixed[0][3], 0);
    for (const auto& w : t.fixed) EXPECT_EQ(w[0] + w[1] + w[2] + w[3], 8192);
    // Halfway: -1/16, 9/16, 9/16, -1/16.
    EXPECT_EQ(t.fixed[128][0], -512);
    EXPECT_EQ(t.fixed[128][1], 4608);
    // Index 2048 of the real table is the same halfway phase as 128 of the fixed one: 4608 / 8192
    // = 0.5625.
    EXPECT_FLOAT_EQ(t.real[2048][1], 0.5625f);
    // Equal addresses show that the tables are shared between calls and not returned as copies.
    EXPECT_EQ(&t, &Resample::cubic_tables());
}

} // namespace

namespace {

// Pixel words take a vector path that works the four channels together;
// masks take the plain path one channel at a time. Each channel of a pixel
// enlargement must equal the same values enlarged as a mask, for odd and
// even sizes, at both filters, with values that overshoot.
TEST(Resizepic, PixelEnlargementsMatchTheChannelByChannelPath) {
    struct Case {
        int height, width, new_height, new_width;
    };
    const Case cases[] = {{3, 5, 7, 11}, {2, 2, 3, 3}, {1, 4, 5, 9}, {6, 3, 13, 8}, {5, 7, 6, 8}};
    uint32_t seed = 12345;
    for (bool bicubic : {false, true}) {
        for (const Case& c : cases) {
            std::vector<uint32_t> words(size_t(c.height) * size_t(c.width));
            for (uint32_t& w : words) {
                // Unsigned overflow wraps, so the sequence is the same on each run. The seed
                // carries on from case to case, which gives the two filters different images.
                seed = seed * 1664525u + 1013904223u;
                w = seed % 3 == 0 ? 0xFF00FF00u ^ seed : seed; // sharp steps overshoot
            }
            Image pixels = Source(c.height, c.width, words);
            Image pixels_out = Target(c.new_height, c.new_width);
            ASSERT_EQ(Resize(pixels, pixels_out, bicubic), Resample::kResizeDone);
            for (int channel = 0; channel < 4; ++channel) {
                std::vector<uint32_t> mask(words.size());
                // Moves one channel into the top byte, where kind 4 looks for its value, and
                // leaves the rest zero. Channel 0 is the lowest byte.
                for (size_t i = 0; i < words.size(); ++i) mask[i] = (words[i] >> (8 * channel) & 0xFF) << 24;
                Image masks = Source(c.height, c.width, mask);
                Image masks_out = Target(c.new_height, c.new_width);
                ASSERT_EQ(Resize(masks, masks_out, bicubic, 4), Resample::kResizeDone);
                // Any difference, even by one, is an error, so both paths must round and clamp
                // alike. In the message i counts in row order: the row is i / new_width and the
                // column is the remainder.
                for (size_t i = 0; i < masks_out.words.size(); ++i)
                    ASSERT_EQ(pixels_out.words[i] >> (8 * channel) & 0xFF, masks_out.words[i] >> 24)
                        << (bicubic ? "bicubic " : "bilinear ") << c.width << "x" << c.height << " channel "
                        << channel << " at " << i;
            }
        }
    }
}

} // namespace
