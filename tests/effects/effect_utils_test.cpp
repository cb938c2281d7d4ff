// The effects' row helpers: luminance weights, the thresholding cases, the
// classic conversion held to 0..1, the transfer with an empty range, the
// multiply by 256, affinity, copy and swap, a colour set of the asked size,
// and result rows written to the target or to the preview.
#include "effects_fixture.h"

#include <bit>
#include <cmath>
#include <limits>

#include "effects/effect_utils.h"
#include "effects/preview_writer.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace effects_test {
namespace {

// Takes the width first, while the Rect values below put the rows first: Db(4, 1) is covered by
// Rect{0, 0, 1, 4}. Both sizes are narrowed to short, so they must fit 16 bits.
RIP::IPictureDatabase* Db(int w, int h) { return tile_store::create(short(w), short(h), 0, RIP::tile_data_type(0), 0.0, 0.0); }

// The store holds 32-bit words, so each float goes in by its bit pattern and not by conversion; F
// undoes this. A failed ASSERT here ends this helper but not the test that called it.
void PutFloats(RIP::IPictureDatabase* db, int row, const std::vector<float>& v) {
    std::vector<uint32_t> words;
    for (float f : v) words.push_back(std::bit_cast<uint32_t>(f));
    ASSERT_TRUE(tile_store::put_row(db, row, 0, int(words.size()), words.data()));
}
// Reads n words from column 0 of one row. The buffer starts as zeros and a failed read is reported
// without stopping the test.
std::vector<uint32_t> Row(RIP::IPictureDatabase* db, int row, int n) {
    std::vector<uint32_t> out(static_cast<size_t>(n));
    EXPECT_TRUE(tile_store::get_row(db, row, 0, n, out.data()));
    return out;
}
float F(uint32_t w) { return std::bit_cast<float>(w); }

class EffectUtils : public EffectsTest {};

TEST_F(EffectUtils, LuminanceAffinityAndMultiplyFollowTheirWeights) {
    RIP::IPictureDatabase* db = Db(4, 1);
    const uint32_t px[4] = {0x00FFFFFFu, 0x00FF0000u, 0x0000FF00u, 0x000000FFu};
    ASSERT_TRUE(tile_store::put_row(db, 0, 0, 4, px));
    Rect r{0, 0, 1, 4};
    // Works in place: the four pixels are replaced by the bits of floats. Pure red, green and blue
    // each bring out one weight, and white their sum, 0.3 + 0.59 + 0.11 = 1.
    Fx::convert_to_luminance(db, &r, nullptr);
    const auto l = Row(db, 0, 4);
    EXPECT_NEAR(F(l[0]), 1.0f, 1e-6f);
    EXPECT_NEAR(F(l[1]), 0.3f, 1e-6f);
    EXPECT_NEAR(F(l[2]), 0.59f, 1e-6f);
    EXPECT_NEAR(F(l[3]), 0.11f, 1e-6f);

    Picture::picture_database a, b;
    a.share = new Picture::database_share{Db(2, 1), 1};
    b.share = new Picture::database_share{Db(2, 1), 1};
    const uint32_t black_white[2] = {0x00000000u, 0x00FFFFFFu};
    ASSERT_TRUE(tile_store::put_row(a.get(), 0, 0, 2, black_white));
    Rect r2{0, 0, 1, 2};
    // Black differs from white by the full range in three channels and is expected at 3, one for
    // each; white against itself must be exactly 0.
    Fx::convert_to_affinity(a, &r2, 0x00FFFFFFu, nullptr);
    const auto d = Row(a.get(), 0, 2);
    EXPECT_NEAR(F(d[0]), 3.0f, 1e-4f) << "black against white";
    EXPECT_EQ(F(d[1]), 0.0f);

    const uint32_t white[2] = {0x80FFFFFFu, 0x12FFFFFFu}, other[2] = {0x00102030u, 0x00FFFFFFu};
    ASSERT_TRUE(tile_store::put_row(a.get(), 0, 0, 2, white));
    ASSERT_TRUE(tile_store::put_row(b.get(), 0, 0, 2, other));
    // The result replaces the pixels of a. For the first one 255 x 0x10 = 4080, and 4080 >> 8 = 15
    // = 0x0F; likewise 0x20 gives 0x1F and 0x30 gives 0x2F. Even white times white loses one:
    // 65025 >> 8 = 254. The top byte stays that of a.
    Fx::overlay_database(a, b, &r2, nullptr);
    const auto m = Row(a.get(), 0, 2);
    EXPECT_EQ(m[0], 0x800F1F2Fu) << "255 x c >> 8, the mask byte kept";
    EXPECT_EQ(m[1], 0x12FEFEFEu);
    tile_store::dispose(db);
}

TEST_F(EffectUtils, ThresholdCasesGiveTheirCoverage) {
    struct Case {
        float a, b, c, d; // the four corners after the level (0.5) is taken off
        uint32_t out;
    } cases[] = {
        {0.0f, 0.0f, 0.0f, 0.0f, 0},     // equal to the level is outside
        {1.0f, 1.0f, 1.0f, 1.0f, 255},
        {1.0f, -1.0f, -1.0f, -1.0f, 32}, // 0.125 of the cell
        {1.0f, 1.0f, -1.0f, -1.0f, 128}, // half, 127.5 rounded up
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.out);
        RIP::IPictureDatabase* db = Db(2, 2);
        // The cell of pixel (0, 0) has (0,0) (1,0) (0,1) (1,1) as corners.
        PutFloats(db, 0, {k.a + 0.5f, k.b + 0.5f});
        // The corners in the table are relative to the level, so 0.5 is added back here for the
        // conversion to take off again.
        PutFloats(db, 1, {k.c + 0.5f, k.d + 0.5f});
        Rect r{0, 0, 2, 2};
        Fx::convert_to_pixel(db, &r, 0.5f, nullptr);
        // Only pixel (0, 0) has all four corners inside the 2 by 2 store. Multiplying by 0x010101
        // copies the coverage into three channels: 128 becomes 0x808080. The single-corner case is
        // 0.125 x 255 = 31.875, rounded to 32.
        EXPECT_EQ(Row(db, 0, 1)[0], k.out * 0x010101u);
        tile_store::dispose(db);
    }
}

TEST_F(EffectUtils, ClassicConversionIsHeldToItsRange) {
    RIP::IPictureDatabase* db = Db(5, 1);
    PutFloats(db, 0, {0.0f, 1.0f, 2.5f, -0.5f, std::numeric_limits<float>::quiet_NaN()});
    Rect r{0, 0, 1, 5};
    Fx::convert_to_pixel_classic(db, &r, nullptr);
    const auto out = Row(db, 0, 5);
    EXPECT_EQ(out[0], 0u);
    EXPECT_EQ(out[1], 0x00FFFFFFu);
    EXPECT_EQ(out[2], 0x00FFFFFFu) << "2.5 would carry into the next channels";
    EXPECT_EQ(out[3], 0u);
    EXPECT_EQ(out[4], 0u);
    // A null database must be accepted; the check is simply that the call returns.
    Fx::convert_to_pixel_classic(nullptr, &r, nullptr);
    tile_store::dispose(db);
}

TEST_F(EffectUtils, TransferSpreadsAndAnEmptyRangeIsAStep) {
    RIP::IPictureDatabase* db = Db(4, 1);
    PutFloats(db, 0, {0.2f, 0.6f, 0.4f, 1.0f});
    Rect r{0, 0, 1, 4};
    // Each value becomes (v - 0.2) / (0.6 - 0.2), so 0.4 gives 0.5, while 1.0 would give 2 and is
    // held to 1.
    Fx::transfer_database(db, &r, 0.2f, 0.6f, nullptr);
    auto out = Row(db, 0, 4);
    EXPECT_EQ(F(out[0]), 0.0f);
    EXPECT_EQ(F(out[1]), 1.0f);
    EXPECT_NEAR(F(out[2]), 0.5f, 1e-6f);
    EXPECT_EQ(F(out[3]), 1.0f) << "beyond high: held";
    // high equal to low: no division by zero, a step at low.
    PutFloats(db, 0, {0.1f, 0.5f, 0.9f, 0.5f});
    Fx::transfer_database(db, &r, 0.5f, 0.5f, nullptr);
    out = Row(db, 0, 4);
    // Dividing by the empty range would turn 0.5 into 0 / 0, which is not a number. As a step, a
    // value equal to low already counts as 1.
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(std::isfinite(F(out[size_t(i)]))) << i;
    EXPECT_EQ(F(out[0]), 0.0f);
    EXPECT_EQ(F(out[1]), 1.0f);
    EXPECT_EQ(F(out[2]), 1.0f);
    tile_store::dispose(db);
}

TEST_F(EffectUtils, CopySwapAndAColourSetOfTheAskedSize) {
    RIP::IPictureDatabase *a = Db(3, 2), *b = Db(3, 2);
    const uint32_t one[3] = {1, 2, 3}, two[3] = {7, 8, 9};
    ASSERT_TRUE(tile_store::put_row(a, 1, 0, 3, one));
    ASSERT_TRUE(tile_store::put_row(b, 1, 0, 3, two));
    // The rectangle takes in row 1 alone, the row both stores were given.
    Rect r{1, 0, 2, 3};
    ASSERT_TRUE(Fx::swap_databases(a, b, &r, nullptr));
    EXPECT_EQ(Row(a, 1, 3), (std::vector<uint32_t>{7, 8, 9}));
    EXPECT_EQ(Row(b, 1, 3), (std::vector<uint32_t>{1, 2, 3}));
    std::vector<float> seen;
    static std::vector<float>* sink;
    // The progress callback captures nothing, so it reaches the local vector through a static
    // pointer that must be set before the copy starts.
    sink = &seen;
    Rect both{0, 0, 2, 3};
    ASSERT_TRUE(Fx::copy_IPictureDatabase(a, b, &both, [](float f) { sink->push_back(f); }, false));
    EXPECT_EQ(Row(b, 1, 3), Row(a, 1, 3));
    // Progress is told before each row as the part already done: 0 / 2, then 1 / 2.
    EXPECT_EQ(seen, (std::vector<float>{0.0f, 0.5f})) << "1 is never reported";

    uint32_t colours[8];
    // The filler has a non-zero top byte, so an entry left unwritten shows up in the check below.
    // Eight colours are asked of a picture of six pixels, more than it can have.
    std::fill(std::begin(colours), std::end(colours), 0xDEADBEEFu);
    Fx::compute_color_set_database(a, &both, 8, colours, nullptr);
    for (uint32_t c : colours) EXPECT_EQ(c & 0xFF000000u, 0u) << "every entry written";
    tile_store::dispose(a);
    tile_store::dispose(b);
}

TEST_F(EffectUtils, ResultRowsGoToTheTargetOrToThePreview) {
    Picture::canvas* c = Shown(4, 4);
    Write(c, Image(16, 0x00101010u));
    RIP::IPictureDatabase* result = Db(4, 4);
    const uint32_t red[4] = {0x00FF0000u, 0x00FF0000u, 0x00FF0000u, 0x00FF0000u};
    for (int y = 0; y < 4; ++y) ASSERT_TRUE(tile_store::put_row(result, y, 0, 4, red));
    Fx::IEffectArguments args;
    args.init(c);
    Rect r{1, 0, 3, 4};
    // Preview: the target is untouched, the rows go to the frame.
    Rect frame{0, 0, 4, 6}, source{0, 0, 4, 4};
    ASSERT_TRUE(Fx::prev_init_pix_buf(c, &source, &frame, false, true, false));
    uint32_t* row = Fx::prev_write_start_pix_buf();
    ASSERT_NE(row, nullptr);
    // copyResult moves row forward as it writes, so the start is kept here to measure the distance
    // and to read the pixels back.
    uint32_t* const first = row;
    Fx::copyResult(result, &args, row, &r, false, nullptr, 0.5f);
    // Rows 1 and 2 are written, each 6 wide as the frame is: 2 x 6 = 12. Columns 4 and 5 lie
    // beyond the 4 result pixels and are filled with white.
    EXPECT_EQ(row - first, 12) << "two rows of the frame's width";
    EXPECT_EQ(first[0], 0x00FF0000u);
    EXPECT_EQ(first[5], 0x00FFFFFFu) << "padded to the frame's width";
    Fx::prev_term_pix_buf();
    EXPECT_EQ(Read(c), Image(16, 0x00101010u));
    // Final: the rows go to the target, progress step by step.
    static std::vector<float>* sink;
    std::vector<float> seen;
    sink = &seen;
    // The row pointer is changed by the call, so a named null pointer is passed rather than a
    // literal.
    uint32_t* none = nullptr;
    Fx::copyResult(result, &args, none, &r, false, [](float f) { sink->push_back(f); }, 0.5f);
    // Two rows at a step of 0.5 each, told after the row: 0.5, then 1.0.
    EXPECT_EQ(seen, (std::vector<float>{0.5f, 1.0f}));
    const Image after = Read(c);
    // Indices 0 and 12 begin rows 0 and 3, just outside the rectangle, whose bottom edge is not
    // included; index 4 begins row 1, the first one written.
    EXPECT_EQ(after[0], 0x00101010u);
    EXPECT_EQ(after[4], 0x00FF0000u);
    EXPECT_EQ(after[12], 0x00101010u);
    tile_store::dispose(result);
}

} // namespace
} // namespace effects_test
