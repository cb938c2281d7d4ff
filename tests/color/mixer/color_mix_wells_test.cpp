// The mixer's wells: sampling the pad into the grid (bare pad, edges), the
// paint-weighted bilinear rule, cutting the flat wells at their depths, the
// brush engine's hand-overs both ways, and spreading a tool's row of wells
// over the grid by the stroke's direction.
#include "mixer_fixture.h"

#include "color/mixer/mixer_wells.h"

#include <array>

namespace Brush = Zantiq::Orvella::Brush;
namespace Mixer = Zantiq::Orvella::Color::Mixer;

namespace {

using mixer_test::MixerPadTest;

// Repeats v in all four bytes, so v must fit in one byte; the callers stay at 99 or below, and
// Grey(37) is 0x25252525. Coverage and colour then average alike.
uint32_t Grey(uint32_t v) { return v << 24 | v << 16 | v << 8 | v; }

// Both flags are asserted off first, so finding them set afterwards must come from the sample
// itself, even though it found no paint.
TEST_F(MixerPadTest, MultiSampleOverBarePadGivesZeroWellsAndSetsBothFlags) {
    ASSERT_FALSE(CColorMixCanvas::ChargeWellFromMixer());
    ASSERT_FALSE(CColorMixCanvas::MixerBrushLoaded());
    pad().MultiColourSampleAroundPoint2D(Brush::CColorMixTabletPoint{800, 800, 1, 0, 0}, 12);
    for (int i = 0; i < kMixerGridWells; ++i) {
        EXPECT_EQ(pad().FlatWells()[i], 0u);
        for (int k = 0; k < kMixerGridWells; ++k) ASSERT_EQ(pad().GridWell(i, k), 0u);
    }
    EXPECT_TRUE(CColorMixCanvas::ChargeWellFromMixer());
    EXPECT_TRUE(CColorMixCanvas::MixerBrushLoaded());
}

TEST_F(MixerPadTest, MultiSamplePastThePadEdgeRepeatsTheEdge) {
    // Rows 780 to 819 more than cover the sampled 790 to 810, so coverage in the grid can vary
    // across x alone.
    for (int y = 780; y < 820; ++y) {
        Paint(0, y, 0xFF0000FFu);
        Paint(1, y, 0xFF0000FFu);
    }
    Brush::CColorMixTabletPoint p{0, 800, 1, 0, 0};
    CColorMixCanvas::MultiColourSampleAroundPoint(p, 10);
    // Cell i sits at pad x (i - 50) * 10 / 50, which is -10 for cell 0 and 0 for cell 50. The
    // cells left of the pad must take column 0 instead of reading outside the row.
    for (int i : {0, 10, 25, 50})
        for (int k : {0, 50, 99}) EXPECT_EQ(pad().GridWell(i, k), 0xFF0000FFu) << i << " " << k;
    // Radius 10 over 50 cells: cell 55 is pad x 1, cell 57 lies 0.4 towards
    // the bare column 2, cell 60 is on it.
    EXPECT_EQ(pad().GridWell(55, 50), 0xFF0000FFu);
    // The colour stays pure blue because bare pixels add no colour to the mix; they lower the
    // coverage alone.
    EXPECT_EQ(pad().GridWell(57, 50) & 0xFFFFFFu, 0x0000FFu);
    // Cell 57 is at x 1.4, so painted column 1 has weight 0.6 and coverage is 0.6 * 255 = 153. The
    // tolerance of 1 allows for rounding.
    EXPECT_NEAR(double(pad().GridWell(57, 50) >> 24), 153.0, 1.0);
    EXPECT_EQ(pad().GridWell(60, 50), 0u);
}

TEST_F(MixerPadTest, MultiSampleToolSamplesEveryPressButNotARepeatedDrag) {
    // Cell (50, 50) lies exactly on the sampled point, so it shows that one pixel whatever the
    // sampling radius is.
    pad().SelectTool(kMixerToolMultiSample);
    // View (10, 20) is pad (610, 670).
    Paint(610, 670, 0xFFFF0000u);
    EXPECT_EQ(pad().MouseDown(10, 20, 0), 1);
    EXPECT_EQ(pad().GridWell(50, 50), 0xFFFF0000u);
    // The pixel changes colour under the resting pointer, so a drag that sampled again would turn
    // the well green and be noticed.
    Paint(610, 670, 0xFF00FF00u);
    EXPECT_EQ(pad().MouseDrag(10, 20, 0), 1); // where the press sampled: nothing
    EXPECT_EQ(pad().GridWell(50, 50), 0xFFFF0000u);
    pad().MouseUp(10, 20, 0);
    EXPECT_EQ(pad().MouseDown(10, 20, 0), 1); // a press always samples
    EXPECT_EQ(pad().GridWell(50, 50), 0xFF00FF00u);
    pad().MouseUp(10, 20, 0);
}

// The two y1 pixels are passed before the two y0 pixels, and fx and fy run towards x1 and y1.
// Coverage is the weighted mean, cut to a whole number: 255 * 0.25 = 63.75 gives 0x3F. Colour is
// weighted by paint as well, so a lone painted pixel keeps its full colour at low coverage.
TEST(MixerBilinearFilter, MixesPaintByHowMuchLiesOnEachPixel) {
    struct Case {
        uint32_t x0y1, x1y1, x0y0, x1y0;
        float fx, fy;
        uint32_t expected;
    } const cases[] = {
        {0, 0, 0xFF00FF00u, 0, 0, 0, 0xFF00FF00u},
        {0, 0, 0xFF00FF00u, 0, 0.5f, 0.5f, 0x3F00FF00u},  // a quarter of the weight, the colour unchanged
        {0, 0, 0, 0, 0.3f, 0.6f, 0u},                      // bare pad contributes nothing
        {0xFF0000FFu, 0, 0, 0, 0, 1, 0xFF0000FFu},         // (x0, y1) is the first word
        {0, 0, 0xFFFF0000u, 0xFF0000FFu, 0.5f, 0, 0xFF7F007Fu},
        {0, 0, 0xFFFF0000u, 0x0A0000FFu, 1, 0, 0x0A0000FFu},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CColorMixCanvas::BilinearFilter(c.x0y1, c.x1y1, c.x0y0, c.x1y0, c.fx, c.fy), c.expected)
            << std::hex << c.expected;
}

// Depths 45, 50 and 55 return their own entry, while 43 and 57 already give a mean. A mean runs
// from the depth towards the middle and stops beside entry 50, which it leaves out: depth 25
// averages 25 to 49, giving 37. It is a plain mean per byte; weighting by coverage would give
// about 38.
TEST(MixerFlatWells, DepthIndexCutsOneEntryNearTheMiddleElseAMean) {
    std::array<unsigned int, kMixerGridWells> column{};
    for (int k = 0; k < kMixerGridWells; ++k) column[std::size_t(k)] = Grey(uint32_t(k));
    struct Case {
        int depth;
        uint32_t expected;
    } const cases[] = {
        {50, Grey(50)}, {45, Grey(45)}, {55, Grey(55)},
        {25, Grey(37)}, // the 25 entries 25 to 49
        {75, Grey(63)}, // the 25 entries 51 to 75
        {43, Grey(46)}, // 43 to 49
        {57, Grey(54)}, // 51 to 57
    };
    for (const Case& c : cases) EXPECT_EQ(Mixer::FlatWellAtDepth(column.data(), c.depth), c.expected) << c.depth;
    // The range 25 to 75 must hold for large seeds too, since the depth is used to index a column
    // of 100 entries.
    for (uint32_t seed : {0u, 1u, 0xDEADBEEFu})
        for (int i = 0; i < kMixerGridWells; ++i) {
            const int depth = Mixer::FlatWellDepthIndex(seed, i);
            EXPECT_GE(depth, 25);
            EXPECT_LE(depth, 75);
        }
}

// Walks the hand-over through its states in order: nothing loaded, loading off, a null source,
// loaded, a missing output array, and finally released. Each refusal is checked before the step
// that lifts it, so the order matters.
TEST_F(MixerPadTest, BrushWellsHandOverOnlyWhenLoadedOrLoading) {
    std::array<unsigned int, kMixerGridWells> a{}, b{}, wells{};
    for (int i = 0; i < kMixerGridWells; ++i) wells[std::size_t(i)] = 0xFF000000u | uint32_t(i);
    bool layout = false;
    EXPECT_FALSE(CColorMixCanvas::GetMixerBrushWells(a.data(), b.data(), layout));
    CColorMixCanvas::CopyToMixerBrushWells(wells.data(), true); // loading is off
    EXPECT_FALSE(CColorMixCanvas::MixerBrushLoaded());
    EXPECT_EQ(pad().FlatWells()[5], 0u);

    CColorMixCanvas::ToggleUseMixerBrushLoading();
    CColorMixCanvas::CopyToMixerBrushWells(nullptr, true);
    EXPECT_FALSE(CColorMixCanvas::MixerBrushLoaded());
    CColorMixCanvas::CopyToMixerBrushWells(wells.data(), true);
    EXPECT_TRUE(CColorMixCanvas::MixerBrushLoaded());
    // Both output arrays are required, and one null pointer makes the call fail even though wells
    // are loaded.
    EXPECT_FALSE(CColorMixCanvas::GetMixerBrushWells(a.data(), nullptr, layout));
    ASSERT_TRUE(CColorMixCanvas::GetMixerBrushWells(a.data(), b.data(), layout));
    EXPECT_EQ(a, wells);
    EXPECT_EQ(b, wells);
    EXPECT_TRUE(layout);
    int size = 0;
    EXPECT_EQ(CColorMixCanvas::GetCanvasWells(size, layout), pad().FlatWells());
    // The size is in bytes: 100 wells of 4 bytes each.
    EXPECT_EQ(size, 400);

    CColorMixCanvas::SetFlatWellsFromMixerBrush(false);
    EXPECT_FALSE(CColorMixCanvas::GetMixerBrushWells(a.data(), b.data(), layout));
}

TEST_F(MixerPadTest, TheBrushGridArrivesRowMajorWithFullCoverage) {
    std::vector<unsigned int> values(std::size_t(kMixerGridWells * kMixerGridWells));
    // The largest value, 99099, fits in the low 24 bits, so the coverage byte can be added without
    // disturbing it. Each cell's value differs, which would expose swapped indices: cell (42, 7)
    // must hold 42007.
    for (int j = 0; j < kMixerGridWells; ++j)
        for (int m = 0; m < kMixerGridWells; ++m) values[std::size_t(j * kMixerGridWells + m)] = uint32_t(j * 1000 + m);
    CColorMixCanvas::CopyTo2DMixerBrushWells(nullptr);
    EXPECT_FALSE(CColorMixCanvas::ChargeWellFromMixer());
    CColorMixCanvas::CopyTo2DMixerBrushWells(values.data());
    for (int j : {0, 1, 42, 99})
        for (int m : {0, 7, 99}) EXPECT_EQ(pad().GridWell(j, m), 0xFF000000u | uint32_t(j * 1000 + m)) << j << " " << m;
    EXPECT_TRUE(CColorMixCanvas::ChargeWellFromMixer());
    // Without brush loading the flat wells stay as they were.
    EXPECT_FALSE(CColorMixCanvas::MixerBrushLoaded());
    // With loading on, the same copy also cuts the flat wells from the grid and marks the brush as
    // loaded.
    CColorMixCanvas::ToggleUseMixerBrushLoading();
    CColorMixCanvas::CopyTo2DMixerBrushWells(values.data());
    EXPECT_TRUE(CColorMixCanvas::MixerBrushLoaded());
    EXPECT_EQ(pad().FlatWells()[3] >> 24, 255u);
    // The same grid and seed cut the same flat wells.
    std::array<unsigned int, kMixerGridWells> first{};
    std::copy(pad().FlatWells(), pad().FlatWells() + kMixerGridWells, first.begin());
    pad().FlattenWells();
    EXPECT_TRUE(std::equal(first.begin(), first.end(), pad().FlatWells()));
}

// The larger component of the direction picks the axis. A mostly horizontal stroke lays the row
// along the second grid index, others along the first, and the row is repeated over the other
// index. A negative main component reverses the row and the layout flag reverses it once more, so
// the two together cancel. A zero direction counts as vertical and unreversed.
TEST_F(MixerPadTest, Set2DWellsLaysTheRowAcrossTheStroke) {
    std::array<unsigned int, kMixerGridWells> wells{};
    for (int k = 0; k < kMixerGridWells; ++k) wells[std::size_t(k)] = 0xFF000000u | uint32_t(k);
    struct Case {
        gCRPoint direction;
        bool layout;
        bool horizontal;
        bool reversed;
    } const cases[] = {
        {{1, 0.5f}, false, true, false},  {{-1, 0.5f}, false, true, true},  {{1, 0.5f}, true, true, true},
        {{-1, 0.5f}, true, true, false},  {{0.5f, 1}, false, false, false}, {{0.5f, -1}, false, false, true},
        {{0.5f, -1}, true, false, false}, {{0, 0}, false, false, false},
    };
    for (const Case& c : cases) {
        CColorMixCanvas::Set2DWellsFromMixerBrush(false);
        CColorMixCanvas::Set2DWells(wells.data(), c.layout, c.direction);
        EXPECT_TRUE(CColorMixCanvas::ChargeWellFromMixer());
        for (int i : {0, 33, 99})
            for (int k : {0, 20, 99}) {
                const uint32_t expected = wells[std::size_t(c.reversed ? 99 - k : k)];
                // For {-1, 0.5} without the flag, cell (33, 20) must hold wells[79]. For {0.5,
                // -1}, the vertical branch mirrors the cell instead of the well: cell (79, 33)
                // must hold wells[20].
                const uint32_t got = c.horizontal ? pad().GridWell(i, k) : pad().GridWell(c.reversed ? 99 - k : k, i);
                EXPECT_EQ(got, c.horizontal ? expected : wells[std::size_t(k)])
                    << c.direction.x << "," << c.direction.y << " " << c.layout << " " << i << " " << k;
            }
    }
}

TEST_F(MixerPadTest, ToolWellsLoadTheBrushAndSpreadOverTheGrid) {
    std::array<unsigned int, kMixerGridWells> wells{};
    for (int k = 0; k < kMixerGridWells; ++k) wells[std::size_t(k)] = 0xFF000000u | uint32_t(k * 2);
    // Leftward travel and the set layout flag cancel out, so grid cell (7, 12) holds wells[12].
    // The flat wells keep the order they were given in, and the flag is stored for the reader.
    // Loading is not toggled on here, yet the brush counts as loaded.
    CColorMixCanvas::SetCanvasWells(wells.data(), true, gCRPoint{-1, 0});
    EXPECT_TRUE(CColorMixCanvas::MixerBrushLoaded());
    EXPECT_TRUE(CColorMixCanvas::ChargeWellFromMixer());
    EXPECT_TRUE(std::equal(wells.begin(), wells.end(), pad().FlatWells()));
    EXPECT_EQ(pad().GridWell(7, 12), wells[12]);
    bool layout = false;
    int size = 0;
    CColorMixCanvas::GetCanvasWells(size, layout);
    EXPECT_TRUE(layout);
}

// Each coordinate from -1 to 1 maps to cell (v + 1) / 2 * 99, the first one choosing the first
// grid index. So (-1, 1) reads cell (0, 99), which holds the grey fill.
TEST_F(MixerPadTest, MixerWellColorReadsTheGridCorners) {
    std::vector<unsigned int> values(std::size_t(kMixerGridWells * kMixerGridWells), 0x00808080u);
    values[0] = 0x00112233u;
    values[std::size_t(99 * kMixerGridWells + 99)] = 0x00445566u;
    values[std::size_t(49 * kMixerGridWells + 49)] = 0x00FF0000u;
    values[std::size_t(50 * kMixerGridWells + 49)] = 0x000000FFu;
    CColorMixCanvas::CopyTo2DMixerBrushWells(values.data());
    EXPECT_EQ(CColorMixCanvas::MixerWellColor(-1, -1), 0xFF112233u);
    EXPECT_EQ(CColorMixCanvas::MixerWellColor(1, 1), 0xFF445566u);
    EXPECT_EQ(CColorMixCanvas::MixerWellColor(-1, 1), 0xFF808080u);
    // Beyond the brush's range the edge cell answers.
    EXPECT_EQ(CColorMixCanvas::MixerWellColor(-3, -7), 0xFF112233u);
    // Half way between cells 49 and 50 across, on row 49.
    EXPECT_EQ(CColorMixCanvas::MixerWellColor(0, -1.0f + 2.0f * 49.0f / 99.0f) & 0xFFFFFFu, 0x7F007Fu);
}

TEST_F(MixerPadTest, DabReversalReachesTheOilPaintToolOnly) {
    CColorMixCanvas::SetDabReversal(true, 3);
    EXPECT_TRUE(pad().OilPaintTool().Reversed(3));
    EXPECT_FALSE(pad().SmearTool().Reversed(3));
    CColorMixCanvas::SetDabReversal(false, 3);
    EXPECT_FALSE(pad().OilPaintTool().Reversed(3));
    // No state is read back after these two calls; the test needs them to return without touching
    // a pointer slot that does not exist.
    CColorMixCanvas::SetDabReversal(true, 5); // no such pointer: ignored
    CColorMixCanvas::SetDabReversal(true, -1);
}

} // namespace
