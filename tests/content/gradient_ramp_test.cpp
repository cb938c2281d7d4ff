// The gradient ramp engine: the table each order builds from two colours,
// from samples and from control points, when it is rebuilt, the turn angle,
// the extents of the three region forms and the scan lines and preview
// squares of the four types.
#include "content/content_library.h"
#include "content/types/current_gradient.h"
#include "content/types/gradient_item.h"
#include "content/types/gradient_ramp.h"
#include "platform/classic/fix_math.h"
#include "support/test_support.h"
#include "utility/color_mix.h"
#include "utility/fixed.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace gradient_ramp_test {
namespace {

using namespace Zantiq::Orvella::Content;
using orvella_test::ScopedSlot;

constexpr uint32_t kRed = 0xFF0000, kBlue = 0x0000FF, kGreen = 0x00FF00;

struct Colours : IRampColours {
    uint32_t main_colour() override { return main; }
    uint32_t background_colour() override { return background; }
    // With `positions`, a control-point gradient's colour at a position is
    // the position itself: the table then shows where each entry samples.
    bool ramp_from_frac(int32_t position, uint32_t& colour) override {
        if (!positions) return false;
        colour = uint32_t(position);
        return true;
    }
    uint32_t main = kRed, background = kBlue;
    bool positions = false;
};

// A fresh ramp state, current colours and edit item for each test.
class Ramp : public ::testing::Test {
protected:
    Ramp() {
        Gradient& edit = GetEditItem();
        edit.Revision = kGradientSampled;
        edit.Samples = -1;
        edit.GradOrder = 0;
        edit.Type = 0;
        edit.SetData(nullptr, 0);
    }
    void Sampled(std::vector<uint32_t> colours, int16_t order = 0) {
        Gradient& edit = GetEditItem();
        edit.SetColourSamples(colours);
        edit.GradOrder = order;
        ramp_changed() = true;
    }
    uint32_t Entry(int j) {
        test_update_ramp();
        return sample_ramp()[j];
    }
    // One row of the current extents.
    std::vector<uint32_t> Row(int h, int v, int count) {
        std::vector<uint32_t> out(size_t(count), 0xDEADBEEF);
        ramp_scan(out.data(), short(h), short(v), short(count));
        return out;
    }
    // A ramp whose entry j is j itself, to read indexes off the pixels.
    void IndexTable() {
        test_update_ramp();
        GradientRamp().table.resize(kRampTableSize);
        for (int j = 0; j < kRampTableSize; ++j) GradientRamp().table[size_t(j)] = uint32_t(j);
    }
    GradientRampState state;
    orvella_test::ScopedLoan<ContentPart<GradientRampState>> stateSlot{
        ContentOfProgram().gradientRamp, &state};
    Colours colours;
    ScopedSlot<Registered<IRampColours>> colourSlot{&colours};
};

TEST_F(Ramp, TheInitialSettingsAreACircularRampAtAQuarterTurn) {
    EXPECT_EQ(ramp_type_index(), 1);
    EXPECT_EQ(ramp_angle(), 102944);
    EXPECT_EQ(ramp_spirality(), 65536);
    EXPECT_TRUE(ramp_changed());
    EXPECT_EQ(sample_ramp(), nullptr);
    RampRender fresh;
    EXPECT_EQ(fresh.type, 1);
    EXPECT_EQ(fresh.angle, 102944);
    EXPECT_EQ(fresh.maxlength, 0);
}

// Entries 0, 2048, 4096 and the end colour of each order of a two-colour ramp.
TEST_F(Ramp, EachOrderOfATwoColourRampLaysTheColoursInItsShape) {
    struct Case {
        int16_t order;
        uint32_t at0, at2048, at4096, end;
    } cases[] = {
        {0, kBlue, Utility::mix_colors(kBlue, kRed, 32768), kRed, kRed},
        {1, kBlue, kRed, kBlue, kBlue},
        {2, kBlue, kBlue, kRed, kRed},
        {3, Utility::mix_colors(kBlue, kRed, 65535), Utility::mix_colors(kBlue, kRed, 32767), kBlue,
         kBlue},
        {4, Utility::mix_colors(kBlue, kRed, 65535), kBlue, Utility::mix_colors(kBlue, kRed, 65535),
         Utility::mix_colors(kBlue, kRed, 65535)},
        {5, Utility::mix_colors(kBlue, kRed, 65535), Utility::mix_colors(kBlue, kRed, 65535), kBlue,
         kBlue},
        {9, kBlue, Utility::mix_colors(kBlue, kRed, 32768), kRed, kRed},
    };
    for (const Case& c : cases) {
        GetEditItem().GradOrder = c.order;
        ramp_changed() = true;
        EXPECT_EQ(Entry(0), c.at0) << c.order;
        EXPECT_EQ(Entry(2048), c.at2048) << c.order;
        EXPECT_EQ(Entry(4096), c.at4096) << c.order;
        for (int j : {4097, 6000, 8191}) EXPECT_EQ(Entry(j), c.end) << c.order << " " << j;
    }
}

// Where each order samples the gradient, to the 65536th: the table of a
// control-point gradient whose colour is its position. A position below 0
// reads as 0; entries past 4096 hold the end position of the order.
TEST_F(Ramp, EachOrderSamplesItsExactPositions) {
    Gradient& edit = GetEditItem();
    edit.Revision = kGradientControlPoints;
    colours.positions = true;
    struct Case {
        int16_t order;
        int j;
        int32_t position;
    } const cases[] = {
        {0, 1, 16},        {0, 4095, 65520},  {0, 4096, 65536},  {0, 6000, 65536},
        // Start to end and back: the falling half from 2048.
        {1, 2047, 65504},  {1, 2048, 65536},  {1, 2049, 65504},  {1, 3000, 35072},
        {1, 4095, 32},     {1, 4096, 0},      {1, 8191, 0},
        {2, 2047, 65504},  {2, 2048, 0},      {2, 2049, 32},     {2, 4096, 65536},
        {3, 0, 65535},     {3, 1, 65519},     {3, 4096, 0},      {3, 5000, 0},
        // End to start and back: it ends one short of the end, at 65535.
        {4, 0, 65535},     {4, 1, 65503},     {4, 2047, 31},     {4, 2048, 0},
        {4, 2049, 31},     {4, 4095, 65503},  {4, 4096, 65535},  {4, 4097, 65535},
        {4, 8191, 65535},
        {5, 2047, 31},     {5, 2048, 65535},  {5, 2049, 65503},  {5, 4096, 0},      {5, 4097, 0},
    };
    for (const Case& c : cases) {
        edit.GradOrder = c.order;
        ramp_changed() = true;
        EXPECT_EQ(Entry(c.j), uint32_t(c.position)) << "order " << c.order << ", entry " << c.j;
    }
}

// A control-point gradient's entries come from its points and straight
// segments: a position d of a span s past a point weighs trunc(d / s x 65536),
// and the last point and beyond give the last colour itself.
TEST_F(Ramp, ControlPointsWeighTheirNeighboursToTheFullResolution) {
    constexpr uint32_t kFirst = 0x000000, kMiddle = 0xFF804D, kLast = 0x0000FF;
    GradientPointRow row;
    row.count = 3;
    row.points[0] = {0, 0, 15, kFirst, 0};
    row.points[1] = {0, 0, 32783, kMiddle, 0};
    row.points[2] = {0, 0, 65536, kLast, 0};
    row.segments[0] = row.segments[1] = {kGradientSegmentLinear, kGradientBlendRgb, kGradientSegmentSpare};
    const std::vector<unsigned char> data = WriteGradientPoints(row);
    Gradient& edit = GetEditItem();
    edit.Revision = kGradientControlPoints;
    edit.Samples = 3;
    edit.SetData(data.data(), (unsigned long)data.size());
    GradientPointRow read;
    ASSERT_TRUE(edit.ControlPoints(read));
    ramp_changed() = true;
    struct Case {
        int j;         // the entry, at position 16 j
        uint32_t from, to;
        uint16_t weight; // worked out by hand
    } const cases[] = {
        {0, kFirst, kFirst, 0},         // before the first point
        // The first span is 32768: d along weighs 2d.
        {5, kFirst, kMiddle, 130},      // d 65
        {9, kFirst, kMiddle, 258},      // d 129
        {1424, kFirst, kMiddle, 45538}, // d 22769
        {2048, kFirst, kMiddle, 65506}, // d 32753
        // The second span is 32753.
        {2049, kMiddle, kLast, 2},      // d 1
        {3000, kMiddle, kLast, 30447},  // d 15217
    };
    for (const Case& c : cases)
        EXPECT_EQ(Entry(c.j), Utility::mix_colors(c.from, c.to, c.weight)) << "entry " << c.j;
    EXPECT_EQ(Entry(4096), kLast); // on the last point
    EXPECT_EQ(Entry(6000), kLast); // the end colour
}

TEST_F(Ramp, SampledOrdersRunFromTheirFirstOrLastSample) {
    Sampled({kRed, kGreen, kBlue}, 3);
    EXPECT_EQ(Entry(0), Utility::mix_colors(kGreen, kBlue, 65534)); // nearly the last
    EXPECT_EQ(Entry(4096), kRed);
    EXPECT_EQ(Entry(8191), kRed);
    Sampled({kRed, kGreen, kBlue}, 4);
    EXPECT_EQ(Entry(0), Utility::mix_colors(kGreen, kBlue, 65534));
    EXPECT_EQ(Entry(2048), kRed);
    EXPECT_EQ(Entry(4096), Utility::mix_colors(kGreen, kBlue, 65534));
    Sampled({kRed, kGreen, kBlue}, 0);
    EXPECT_EQ(Entry(0), kRed);
    EXPECT_EQ(Entry(2048), kGreen);
    EXPECT_EQ(Entry(4096), kBlue);
    // The top byte of a sample never reaches the table.
    Sampled({0xFF00FF00u});
    for (int j : {0, 2048, 4096, 8191}) EXPECT_EQ(Entry(j), kGreen);
}

TEST_F(Ramp, TheTableIsRebuiltWhenTheColoursChangeOnlyForATwoColourRamp) {
    EXPECT_EQ(Entry(4096), kRed);
    EXPECT_FALSE(ramp_changed());
    colours.main = kGreen;
    EXPECT_EQ(Entry(4096), kGreen);
    GetEditItem().GradOrder = 1; // a new order alone rebuilds a two-colour ramp
    EXPECT_EQ(Entry(2048), kGreen);
    EXPECT_EQ(Entry(4096), kBlue);
    Sampled({kRed, kBlue});
    EXPECT_EQ(Entry(0), kRed);
    colours.main = 0x123456;
    test_update_ramp();
    EXPECT_EQ(Entry(0), kRed);
    EXPECT_EQ(Entry(4096), kBlue);
}

// A data block shorter than the samples call for is never read past its
// end: the ramp runs between the current colours instead.
TEST_F(Ramp, AShortDataBlockGivesTheCurrentColoursNotItsBytesBeyond) {
    Gradient& edit = GetEditItem();
    const uint32_t two[2] = {kGreen, kGreen};
    edit.SetData(reinterpret_cast<const unsigned char*>(two), sizeof two);
    edit.Samples = 200;
    ramp_changed() = true;
    EXPECT_FALSE(edit.DataComplete());
    EXPECT_TRUE(edit.ColourSamples().empty());
    EXPECT_EQ(Entry(0), kBlue);
    EXPECT_EQ(Entry(4096), kRed);
    edit.Samples = 0;
    ramp_changed() = true;
    EXPECT_EQ(Entry(4096), kRed);
}

TEST_F(Ramp, ATableThatCannotBeHadRendersNothing) {
    state.fail_next_allocation = true;
    test_update_ramp();
    EXPECT_EQ(sample_ramp(), nullptr);
    std::vector<uint32_t> square(64 * 64, 7u);
    state.fail_next_allocation = true;
    EXPECT_FALSE(render_grad_square(square.data(), 64, 64));
    EXPECT_EQ(square[0], 7u);
    state.totrect = {0, 0, 10, 10};
    rectextents();
    state.fail_next_allocation = true;
    EXPECT_EQ(Row(0, 0, 4), std::vector<uint32_t>(4, 0xDEADBEEF));
    EXPECT_NE(Row(0, 0, 4)[0], 0xDEADBEEF); // the next try allocates
}

TEST(FracAtan2, TheOctantsGiveTurnUnits) {
    GradientRampState state;
    orvella_test::ScopedLoan<ContentPart<GradientRampState>> slot{
        ContentOfProgram().gradientRamp, &state};
    struct Case {
        short dy, dx;
        int32_t turn;
    } cases[] = {
        {0, 5, 0},        {5, 5, 8192},    {5, 0, 16384},    {5, -5, 24576}, {0, -5, 32768},
        {-5, -5, 40960},  {-5, 0, 49152},  {-5, 5, -8192},   {0, 0, 0},      {1, 4096, 2},
        {4096, 1, 16382}, {-1, 4096, -2}, {-4096, 1, 49154}, {3, -4, 32768 - 6711},
    };
    for (const Case& c : cases) {
        const int32_t t = frac_atan2(c.dy, c.dx);
        EXPECT_NEAR(t, c.turn, 2) << c.dy << "," << c.dx;
    }
    EXPECT_EQ(state.atan_table.size(), 4097u);
    EXPECT_EQ(state.atan_table[4096], 8192);
    EXPECT_EQ(state.atan_table[0], 0);
}

TEST_F(Ramp, ALinearRampAtAngleZeroRunsAcrossTheRectangle) {
    IndexTable();
    ramp_type_index() = kRampLinear;
    ramp_angle() = 0;
    state.totrect = {10, 20, 30, 84}; // 64 wide
    rectextents();
    const std::vector<uint32_t> row = Row(20, 15, 65);
    EXPECT_EQ(row[0], 0u);
    EXPECT_EQ(row[32], 2048u);
    EXPECT_EQ(row[64], 4096u); // the exclusive right edge
    EXPECT_EQ(Row(20, 29, 1)[0], 0u);
    // Outside the extents the accumulator leaves the ramp: below 0 takes the
    // end colours, the index always inside the table.
    EXPECT_EQ(Row(19, 15, 1)[0], 8128u);
}

TEST_F(Ramp, AQuarterTurnRunsFromTheBottomEdgeToTheTop) {
    IndexTable();
    ramp_type_index() = kRampLinear;
    ramp_angle() = 102944;
    state.totrect = {0, 0, 100, 50};
    rectextents();
    EXPECT_EQ(Row(0, 0, 1)[0], 4096u);
    EXPECT_NEAR(int(Row(0, 50, 1)[0]), 2048, 2);
    EXPECT_NEAR(int(Row(25, 99, 1)[0]), 41, 2);
}

TEST_F(Ramp, EveryPixelOfTheRegionTakesAnEntryOfTheRampItself) {
    // A disc in a bit mask: its lowest projection is a run's first pixel,
    // which the truncated coefficients may put a hair below 0. It shows the
    // start of the ramp, never the wrapped end colours.
    constexpr int kSide = 48, kRowBytes = kSide / 8, cx = 23, cy = 21, radius = 17;
    std::vector<unsigned char> bits(size_t(kRowBytes * kSide), 0);
    auto in = [&](int x, int y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= radius * radius; };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (in(x, y)) bits[size_t(y * kRowBytes + x / 8)] |= uint8_t(0x80 >> (x & 7));
    IndexTable();
    ramp_type_index() = kRampLinear;
    state.bitset = bits.data();
    state.bitrowbytes = kRowBytes;
    state.totrect = {short(cy - radius), short(cx - radius), short(cy + radius + 1), short(cx + radius + 1)};
    for (int32_t angle : {51472, -51472, 154416, 30000, 205888, 0, 102944}) {
        SCOPED_TRACE(angle);
        ramp_angle() = angle;
        bitsetextents();
        uint32_t lowest = kRampTableSize, highest = 0;
        for (int y = 0; y < kSide; ++y)
            for (int x = 0; x < kSide; ++x) {
                if (!in(x, y)) continue;
                const uint32_t e = Row(x, y, 1)[0];
                lowest = std::min(lowest, e);
                highest = std::max(highest, e);
            }
        // The lowest point is a run's first pixel, or (leftwards) the end
        // after a run's last: within a pixel's step of entry 0.
        EXPECT_LE(lowest, uint32_t(std::abs(state.c1) >> 18) + 1);
        EXPECT_LE(highest, uint32_t(kRampEnd));
        EXPECT_GT(highest, 3900u);
    }
}

TEST_F(Ramp, ARegionOfOneProjectionShowsEntryZero) {
    IndexTable();
    ramp_type_index() = kRampLinear;
    ramp_angle() = 0;
    state.totrect = {5, 5, 5, 5}; // empty: every corner projects to 0
    rectextents();
    EXPECT_EQ(state.c1, 0);
    EXPECT_EQ(state.c2, 0);
    EXPECT_EQ(state.c3, 0);
    EXPECT_EQ(Row(5, 5, 3), std::vector<uint32_t>(3, 0u));
}

// A linear region that projects to a span too short for the coefficients,
// or too far from its region's corner: one of them saturates, all three are
// then 0, and the region shows entry 0 rather than a wrapped accumulator.
TEST_F(Ramp, ASaturatedLinearCoefficientGivesEntryZeroEverywhere) {
    IndexTable();
    ramp_type_index() = kRampLinear;
    struct Case {
        const char* what;
        int32_t angle;
        int16_t row, first, end; // one run of the mask, in a region 32 wide and 4 high
    } const cases[] = {
        // Across, the quarter turn's step is a hair: the step down saturates negative.
        {"one row at a quarter turn", 102944, 0, 0, 32},
        // The run starts ten of its lengths from the region's left edge: the
        // start value saturates negative.
        {"a short run far from the left edge", 0, 1, 20, 22},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<unsigned char> bits(4 * 4, 0);
        for (int x = c.first; x < c.end; ++x) bits[size_t(c.row * 4 + x / 8)] |= uint8_t(0x80 >> (x & 7));
        state.bitset = bits.data();
        state.bitrowbytes = 4;
        state.totrect = {0, 0, 4, 32};
        ramp_angle() = c.angle;
        bitsetextents();
        for (int y = 0; y < 4; ++y) EXPECT_EQ(Row(0, y, 32), std::vector<uint32_t>(32, 0u)) << "row " << y;
    }
}

TEST_F(Ramp, RadialRampsReachTheEndAtTheFarthestPoint) {
    IndexTable();
    ramp_type_index() = kRampRadial;
    state.totrect = {0, 0, 101, 101};
    state.gseedx = 50;
    state.gseedy = 50;
    rectextents();
    EXPECT_EQ(state.center_x, 50);
    // The farthest corner is the exclusive one, 51 pixels across and down.
    EXPECT_NEAR(state.maxlength, int(51 * 1.41421356 * 65536), 100);
    EXPECT_EQ(Row(50, 50, 1)[0], 0u);
    EXPECT_NEAR(int(Row(101, 101, 1)[0]), 4096, 8);
    EXPECT_NEAR(int(Row(100, 100, 1)[0]), 4096 * 50 / 51, 8);
    // Beyond the extents: the end entry.
    state.maxlength = 10 << 16;
    EXPECT_EQ(Row(80, 50, 1)[0], 4096u);
    EXPECT_NEAR(int(Row(55, 50, 1)[0]), 2048, 20);
}

TEST_F(Ramp, CircularRampsTurnFromTheirAngle) {
    IndexTable();
    ramp_type_index() = kRampCircular;
    ramp_angle() = 0;
    state.gseedx = 10;
    state.gseedy = 10;
    state.totrect = {0, 0, 20, 20};
    rectextents();
    EXPECT_EQ(Row(15, 10, 1)[0], 0u);    // straight right
    EXPECT_EQ(Row(10, 15, 1)[0], 1024u); // straight below
    EXPECT_EQ(Row(5, 10, 1)[0], 2048u);
    EXPECT_EQ(Row(10, 5, 1)[0], 3072u);
    ramp_angle() = 102944; // a quarter turn on
    rectextents();
    EXPECT_EQ(Row(15, 10, 1)[0], 1024u);
}

TEST_F(Ramp, SpiralRampsGainTheirSpiralityFromCentreToEdge) {
    IndexTable();
    state.gseedx = 50;
    state.gseedy = 50;
    state.totrect = {0, 0, 101, 101};
    ramp_angle() = 0;
    ramp_type_index() = kRampCircular;
    rectextents();
    const std::vector<uint32_t> circular = Row(0, 30, 101);
    ramp_type_index() = kRampSpiral;
    ramp_spirality() = 0;
    rectextents();
    EXPECT_EQ(Row(0, 30, 101), circular);
    // One turn more at the farthest point comes back to the same entry;
    // halfway out it is half a turn on.
    ramp_spirality() = 65536;
    rectextents();
    EXPECT_NEAR(int(Row(101, 101, 1)[0]), 512, 8);
    const int32_t max = state.maxlength;
    state.maxlength = 40 << 16;
    EXPECT_NEAR(int(Row(70, 50, 1)[0]), 2048, 8);
    state.maxlength = max;
    ramp_spirality() = 2 * 65536;
    EXPECT_NEAR(int(Row(101, 101, 1)[0]), 512, 8);
}

// A row of a radial or spiral ramp takes, at each pixel, the length and the
// angle its offset from the centre has on its own: on the axes, the
// diagonals, in every octant and where the offsets are held to 16 bits.
TEST_F(Ramp, RadialAndSpiralRowsTakeEachPixelsOwnLengthAndAngle) {
    IndexTable();
    state.gseedx = 50;
    state.gseedy = 50;
    state.totrect = {0, 0, 101, 101};
    ramp_angle() = 0x1234;
    for (const int16_t type : {kRampRadial, kRampSpiral}) {
        ramp_type_index() = type;
        ramp_spirality() = 3 * 65536 / 2;
        rectextents();
        const int32_t max = state.maxlength;
        const int cx = state.center_x, cy = state.center_y;
        // Rows from the far left, round the centre, and past the right where
        // the offsets pass 16 bits.
        const int runs[3][2] = {{-32768, 32767}, {cx - 40, 81}, {32700, 200}};
        for (const int v : {-32768, -5000, 0, 17, 49, 50, 51, 83, 101, 32767})
            for (const auto& run : runs) {
                const std::vector<uint32_t> row = Row(run[0], v, run[1]);
                for (int k = 0; k < run[1]; ++k) {
                    const int h = run[0] + k;
                    const int dx = std::clamp(h - cx, -32768, 32767), dy = std::clamp(v - cy, -32768, 32767);
                    const int d = Utility::quick_length(short(dx), short(dy));
                    const double t = std::trunc(double(d) / double(max) * 65536.0);
                    uint32_t expected;
                    if (type == kRampRadial) {
                        expected = uint32_t((int64_t(std::clamp(t, 0.0, 65536.0)) >> 4) & 0x1FFF);
                    } else {
                        const int64_t sp = int64_t(std::trunc(double(ramp_spirality()) * t / 65536.0));
                        const int32_t a = frac_atan2(short(dy), short(dx));
                        expected = uint32_t(((sp + state.angle_offset + a) & 0xFFFF) >> 4);
                    }
                    if (row[size_t(k)] != expected) {
                        ADD_FAILURE() << "type " << type << " at (" << h << ", " << v << "): " << row[size_t(k)]
                                      << " for " << expected;
                        return;
                    }
                }
            }
    }
}

TEST_F(Ramp, BitMaskExtentsTakeTheRunsOfSetBits) {
    ramp_type_index() = kRampLinear;
    ramp_angle() = 0;
    // A 32-pixel-wide mask with one run in row 1 from x 8 to 15.
    std::vector<unsigned char> bits(4 * 4, 0);
    bits[4 + 1] = 0xFF;
    state.bitset = bits.data();
    state.bitrowbytes = 4;
    state.totrect = {0, 0, 4, 32};
    bitsetextents();
    EXPECT_EQ(state.v1, 8 << 16);
    EXPECT_EQ(state.v2, 16 << 16);
    IndexTable();
    EXPECT_EQ(Row(8, 1, 1)[0], 0u);
    EXPECT_EQ(Row(12, 1, 1)[0], 2048u);
    // The radial maximum follows the runs too.
    ramp_type_index() = kRampRadial;
    state.gseedx = 8;
    state.gseedy = 1;
    bitsetextents();
    EXPECT_EQ(state.maxlength, 8 << 16);
}

struct Frisket {
    std::vector<uint32_t> pixels;
    int width = 0;
    int failRow = -1;
    static bool read(void* context, int y, int left, int count, uint32_t* out) {
        auto* f = static_cast<Frisket*>(context);
        if (y == f->failRow) return false;
        std::memcpy(out, f->pixels.data() + size_t(y * f->width + left), size_t(count) * 4);
        return true;
    }
};

TEST_F(Ramp, SelectionExtentsTakeThePixelsNotMaskedOut) {
    ramp_type_index() = kRampLinear;
    ramp_angle() = 0;
    Frisket f;
    f.width = 20;
    f.pixels.assign(20 * 3, 0xFF000000u);
    for (int x = 4; x < 10; ++x) f.pixels[size_t(20 + x)] = 0x00123456u;
    state.totrect = {0, 0, 3, 20};
    EXPECT_TRUE(frisketextents(&Frisket::read, &f));
    EXPECT_EQ(state.v1, 4 << 16);
    EXPECT_EQ(state.v2, 10 << 16);
    f.failRow = 2;
    EXPECT_FALSE(frisketextents(&Frisket::read, &f));
    // A circular ramp needs no points: done at once.
    ramp_type_index() = kRampCircular;
    EXPECT_TRUE(frisketextents(&Frisket::read, &f));
}

TEST_F(Ramp, PreviewSquaresRenderOnlyTheirTwoSizes) {
    IndexTable();
    std::vector<uint32_t> square(64 * 64, 7u);
    EXPECT_FALSE(render_grad_square(square.data(), 64, 63));
    EXPECT_FALSE(render_grad_square(square.data(), 48, 64));
    EXPECT_EQ(square, std::vector<uint32_t>(64 * 64, 7u));

    ramp_type_index() = kRampLinear;
    ramp_angle() = 0;
    ASSERT_TRUE(render_grad_square(square.data(), 64, 64));
    EXPECT_EQ(square[0], 0u);
    EXPECT_EQ(square[32], 2048u);
    EXPECT_EQ(square[63 * 64 + 63], 4032u);
    ramp_type_index() = kRampRadial;
    ASSERT_TRUE(render_grad_square(square.data(), 64, 64));
    EXPECT_EQ(square[32 * 64 + 32], 0u);
    EXPECT_NEAR(int(square[0]), 4096, 16);
    ASSERT_TRUE(render_grad_square(square.data(), 32, 64));
    EXPECT_EQ(square[16 * 64 + 32], 0u);
    ramp_type_index() = kRampCircular;
    ramp_angle() = 0;
    ASSERT_TRUE(render_grad_square(square.data(), 64, 64));
    EXPECT_EQ(square[32 * 64 + 40], 0u);    // right of the centre
    EXPECT_EQ(square[40 * 64 + 32], 1024u); // below it
    ramp_type_index() = 7;
    square.assign(64 * 64, 7u);
    EXPECT_TRUE(render_grad_square(square.data(), 64, 64));
    EXPECT_EQ(square[0], 7u);
}

// The linear preview square of 32 rows is 64 pixels across and 32 down: at a
// quarter turn each row lies 128 entries on from the row below it, the ramp
// spanning the rows; at 45 degrees pixel (k, r) lies (k + 32 - r) / 96 of the
// way along it, (k + 64 - r) / 128 in the square of 64 rows.
TEST_F(Ramp, APreviewSquareOfThirtyTwoRowsAtAnAngleSpansItsRows) {
    IndexTable();
    ramp_type_index() = kRampLinear;
    std::vector<uint32_t> square(64 * 64);
    ramp_angle() = 102944;
    ASSERT_TRUE(render_grad_square(square.data(), 32, 64));
    for (int r = 0; r < 32; ++r) EXPECT_EQ(square[size_t(r * 64)], uint32_t(4096 - 128 * r)) << "row " << r;
    EXPECT_EQ(square[5 * 64 + 10], 3456u);
    EXPECT_EQ(square[31 * 64 + 63], 128u);
    struct Case {
        short rows;
        int k, r;
        uint32_t entry;
    } const cases[] = {
        {32, 0, 0, 1365},  {32, 63, 0, 4053}, {32, 0, 31, 42},  {32, 63, 31, 2730},
        {32, 10, 5, 1578}, {64, 0, 31, 1056}, {64, 0, 63, 32},  {64, 10, 5, 2208},
    };
    ramp_angle() = 51472;
    for (const Case& c : cases) {
        ASSERT_TRUE(render_grad_square(square.data(), c.rows, 64));
        EXPECT_EQ(square[size_t(c.r * 64 + c.k)], c.entry) << c.rows << " rows, pixel " << c.k << ", " << c.r;
    }
}

TEST_F(Ramp, ThePanelPreviewCoversItsOwnRectangle) {
    IndexTable();
    ramp_type_index() = kRampLinear;
    ramp_angle() = 0;
    RampRender render;
    render.loadCurrentGlobalOptions(true);
    render.move_extents({0, 0, 20, 200});
    std::vector<uint32_t> row(200);
    render.render_ramp_scanline(row.data(), 0, 5, 200);
    EXPECT_EQ(row[0], 0u);
    EXPECT_NEAR(int(row[100]), 2048, 1);
    ramp_type_index() = kRampRadial;
    render.loadCurrentGlobalOptions(true);
    render.move_extents({0, 0, 20, 200});
    EXPECT_EQ(render.center_x, 100);
    EXPECT_EQ(render.center_y, 10);
    render.render_ramp_scanline(row.data(), 0, 10, 200);
    EXPECT_EQ(row[100], 0u);
    EXPECT_NEAR(int(row[0]), 4096 * 100 / 100.5, 30);
    // The process's state is left as it was.
    EXPECT_EQ(state.center_x, 0);
}

TEST_F(Ramp, TheSameSettingsGiveTheSamePixels) {
    Sampled({kRed, kGreen, kBlue, 0x808080});
    for (int16_t type : {0, 1, 2, 3}) {
        ramp_type_index() = type;
        ramp_angle() = 40000;
        state.totrect = {0, 0, 50, 70};
        state.gseedx = 13;
        state.gseedy = 31;
        rectextents();
        const std::vector<uint32_t> first = Row(0, 17, 70);
        ramp_changed() = true;
        rectextents();
        EXPECT_EQ(Row(0, 17, 70), first) << type;
    }
}

// The rows of a fill, laid once and copied where the ramp does not change
// down the region, are the rows ramp_scan lays one by one: every type, at
// angles whose rows are alike and angles whose rows differ, over regions of
// several sizes, with spans that move and change length between rows, and
// spans of one length that start at different columns.
TEST_F(Ramp, TheRowsOfAFillAreTheRowsTheScanLaysOneByOne) {
    Sampled({kRed, kGreen, kBlue, 0x808080, 0x123456});
    const Rect regions[] = {{0, 0, 1, 1}, {5, 7, 45, 260}, {-3, -20, 300, 17}, {100, 40, 101, 3000}};
    const int32_t angles[] = {0, kRampQuarterTurn, 2 * kRampQuarterTurn, 3 * kRampQuarterTurn, 1, 40000, -77777};
    size_t alike = 0;
    for (int16_t type : {kRampLinear, kRampCircular, kRampRadial, kRampSpiral})
        for (int32_t angle : angles)
            for (const Rect& r : regions) {
                ramp_type_index() = type;
                ramp_angle() = angle;
                state.totrect = r;
                state.gseedx = short((r.left + r.right) / 2);
                state.gseedy = short((r.top + r.bottom) / 2);
                rectextents();
                alike += type == kRampLinear && state.c2 == 0;
                RampRows rows;
                const int width = r.right - r.left;
                for (int y = r.top; y < r.bottom; y += std::max(1, (r.bottom - r.top) / 37)) {
                    // Mostly the whole width; now and then a half-width span moved
                    // along, then the same length from the left edge.
                    const int step = (y - r.top) % 5;
                    const int h = r.left + (step == 3 ? width / 3 : 0);
                    const int count = step >= 3 ? std::max(1, width / 2) : width;
                    std::vector<uint32_t> got(size_t(count), 0xDEADBEEF);
                    rows.scan(got.data(), short(h), short(y), short(count));
                    ASSERT_EQ(got, Row(h, y, count)) << type << " angle " << angle << " row " << y;
                }
            }
    // Both kinds of linear region were met.
    EXPECT_GT(alike, 0u);
    EXPECT_LT(alike, std::size(angles) * std::size(regions));
}

TEST_F(Ramp, AHorizontalRampFillsEachRowAlike) {
    IndexTable();
    std::vector<uint32_t> block(3 * 8);
    ASSERT_TRUE(compute_linear_grad(block.data(), 3, 8));
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 8; ++k) EXPECT_EQ(block[size_t(r * 8 + k)], uint32_t(k * 512));
}

} // namespace
} // namespace gradient_ramp_test
