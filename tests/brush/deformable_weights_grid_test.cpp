#include "brush/particles/deformable/fast_trig.h"
#include "brush/particles/deformable/weights_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

#include "brush/engine/cbrush.h"
#include "platform/services/app_services.h"
#include "support/current_brush.h"
#include "platform/strings/string_conversions.h"

namespace Brush = Zantiq::Orvella::Brush;

namespace {

using Weights = std::array<double, 5>;

// GetWeights writes through a bare pointer, so the buffer must have room for five doubles.
Weights weights_at(const Brush::CWeightsGrid& grid, double x, double y) {
    Weights w{};
    grid.GetWeights(x, y, w.data());
    return w;
}

// The first index follows x and the second y, with cell 10 at the origin: cell (15, 10) belongs to
// the point (0.5, 0).
Weights cell(const Brush::CWeightsGrid::Table& table, int i, int j) {
    return {table[i][j][0], table[i][j][1], table[i][j][2], table[i][j][3], table[i][j][4]};
}

// A tolerance of 0.0 demands equal values, and a NaN fails at any tolerance because its difference
// never compares as within bounds.
void expect_weights(const Weights& got, const Weights& want, double tolerance) {
    for (int k = 0; k < 5; ++k) EXPECT_NEAR(got[k], want[k], tolerance) << "spine " << k;
}

// The order must match the weight index, since the blend below multiplies weight k by row k.
// Weights {0, 0, 0, 0, 1} therefore mean the centre point.
constexpr double kSpine[5][2] = {{-1, -1}, {-1, 1}, {1, 1}, {1, -1}, {0, 0}};

} // namespace

TEST(DeformableWeightsGrid, ShippedTableHoldsTheReferenceCells) {
    struct Case {
        int i, j;
        Weights w;
    } cases[] = {
        {0, 0, {0.99715197, 0.00144910, 0.00047442, -0.00028152, 0.00120603}},
        {10, 10, {0, 0, 0, 0, 1}},
        {10, 0, {0.46417633, -0.03582970, -0.03582364, 0.46417027, 0.14330674}},
        {5, 5, {0.51661257, 0.06661247, 0.01661266, 0.06661246, 0.33354985}},
        {15, 10, {-0.00971806, -0.00971520, 0.24028187, 0.24028478, 0.53886661}},
        {19, 19, {0.01434062, 0.01681345, 0.91440277, 0.01680968, 0.03763348}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.i << "," << c.j);
        expect_weights(cell(Brush::CWeightsGrid::m_dWeights, c.i, c.j), c.w, 0.0);
    }
}

// Every cell's weights sum to 1 and blend the reference spines back to the
// cell's position; mirroring the position across an axis swaps the spines.
TEST(DeformableWeightsGrid, EveryCellSumsToOneReproducesItsPointAndIsSymmetric) {
    const auto& W = Brush::CWeightsGrid::m_dWeights;
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            SCOPED_TRACE(testing::Message() << i << "," << j);
            // For cell (5, 5) the weights add up to 1.00000001 and the blended point is about
            // (-0.4999999, -0.5), against a cell position of (-0.5, -0.5).
            const Weights w = cell(W, i, j);
            double sum = 0, x = 0, y = 0;
            for (int k = 0; k < 5; ++k) {
                sum += w[k];
                x += w[k] * kSpine[k][0];
                y += w[k] * kSpine[k][1];
            }
            EXPECT_NEAR(sum, 1.0, 1e-7);
            EXPECT_LT(std::hypot(x - (i - 10) / 10.0, y - (j - 10) / 10.0), 0.034);
            // Row or column 0 would mirror to index 20, one past the last cell, so it has no
            // partner. Index 10 mirrors to itself.
            if (i == 0 || j == 0) continue;
            // x -> -x swaps spines 0 and 3, 1 and 2; y -> -y swaps 0 and 1, 2 and 3.
            const Weights mx = cell(W, 20 - i, j), my = cell(W, i, 20 - j);
            // The mirrored cell's weights are put back in the original spine order before
            // comparing: spine 0 at (-1, -1) becomes (1, -1) under x -> -x, which is spine 3. The
            // centre spine stays put.
            expect_weights({mx[3], mx[2], mx[1], mx[0], mx[4]}, w, 0.01);
            expect_weights({my[1], my[0], my[3], my[2], my[4]}, w, 0.01);
        }
}

TEST(DeformableWeightsGrid, LookupInterpolatesClampsAndSurvivesNonFiniteInput) {
    const Brush::CWeightsGrid grid;
    const auto& W = Brush::CWeightsGrid::m_dWeights;
    expect_weights(weights_at(grid, 0, 0), {0, 0, 0, 0, 1}, 0.0);
    expect_weights(weights_at(grid, -1, -1), cell(W, 0, 0), 0.0);
    // 0.95 falls at grid position 19.5, where there is no row 20 to blend with, so the last cell
    // is expected unblended. The position 20 for an input of 1 is held to the same cell.
    expect_weights(weights_at(grid, 0.95, 0.95), cell(W, 19, 19), 0.0);
    expect_weights(weights_at(grid, 1, 1), cell(W, 19, 19), 0.0);
    const Weights a = cell(W, 5, 5), b = cell(W, 6, 5);
    // x = -0.45 is grid position 5.5, halfway between rows 5 and 6, while y = -0.5 lands exactly
    // on column 5. Only two cells contribute, half each.
    expect_weights(weights_at(grid, -0.45, -0.5),
                   {(a[0] + b[0]) / 2, (a[1] + b[1]) / 2, (a[2] + b[2]) / 2, (a[3] + b[3]) / 2, (a[4] + b[4]) / 2},
                   1e-12);
    // Below -1 the first two rows extrapolate: still summing to 1.
    const Weights outside = weights_at(grid, -1.2, -1.1);
    // x = -1.2 is position -2, so row 0 counts 3 times and row 1 counts -2 times. Such factors
    // still add up to 1, which keeps the sum of the weights.
    EXPECT_NEAR(outside[0] + outside[1] + outside[2] + outside[3] + outside[4], 1.0, 1e-6);

    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) {
        // One non-finite coordinate is enough to select the centre spine alone, even when the
        // other is valid.
        expect_weights(weights_at(grid, bad, 0), {0, 0, 0, 0, 1}, 0.0);
        expect_weights(weights_at(grid, 0, bad), {0, 0, 0, 0, 1}, 0.0);
    }
    for (double far : {1e300, -1e300}) {
        // Huge finite coordinates may give enormous weights; the only requirement here is that
        // none is NaN.
        for (double v : weights_at(grid, 0.5, far)) EXPECT_FALSE(std::isnan(v));
    }
}

// The offline fit reproduces the shipped table, lands in the grid's own copy
// (the shipped table is not overwritten) and dumps as a pasteable
// initialiser.
TEST(DeformableWeightsGrid, FitReproducesTheShippedTableAndSerializes) {
    Brush::CWeightsGrid grid;
    // Read before the fit, so that a fit writing into the shared table would show up as a changed
    // corner.
    const double shipped_corner = Brush::CWeightsGrid::m_dWeights[0][0][0];
    grid.Initialize();
    EXPECT_EQ(Brush::CWeightsGrid::m_dWeights[0][0][0], shipped_corner);
    EXPECT_NE(&grid.Weights(), &Brush::CWeightsGrid::m_dWeights);
    for (int i = 0; i < 20; ++i)
        for (int j = 0; j < 20; ++j) {
            SCOPED_TRACE(testing::Message() << i << "," << j);
            expect_weights(cell(grid.Weights(), i, j), cell(Brush::CWeightsGrid::m_dWeights, i, j),
                           5e-3);
        }
    expect_weights(weights_at(grid, 0, 0), {0, 0, 0, 0, 1}, 1e-9);

    const Brush::CWeightsGrid shipped;
    const std::string text = shipped.SerializedText();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test.
    EXPECT_EQ(text.rfind("{\n{ { 0.99715197, 0.00144910, 0.00047442, -0.00028152, 0.00120603}, \n", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 17), "0.03763348 }\n }\n}");
    // The text reads back as the table to its eight decimals.
    std::string numbers = text;
    // With braces and commas blanked, stream extraction sees nothing but numbers separated by
    // white space.
    for (char& ch : numbers)
        if (ch == '{' || ch == '}' || ch == ',') ch = ' ';
    std::istringstream in(numbers);
    int read = 0;
    double v = 0;
    // The table is walked in row-major order: spine k of cell (i, j) is at (20 i + j) 5 + k, so
    // cell (5, 5) starts at 525.
    const double* flat = &Brush::CWeightsGrid::m_dWeights[0][0][0];
    while (in >> v) {
        // Must stop the test rather than just record a failure, because the next line indexes the
        // table with this count.
        ASSERT_LT(read, 2000);
        // Half a unit in the eighth decimal is the largest error that rounding to eight decimals
        // can cause.
        EXPECT_NEAR(v, flat[read], 5e-9) << read;
        ++read;
    }
    // The check inside the loop catches surplus numbers; this one catches a dump that ends early.
    EXPECT_EQ(read, 2000);

}

namespace {

// Services whose user folder is a test folder.
class UserFolderServices : public Zantiq::Orvella::Framework::ICombinedServices {
public:
    ::Rect getMainMonitorRect(bool) override { return {}; }
    void adjustRectForScrollBars(Zantiq::Orvella::Platform::Rect&) const override {}
    bool memoryPrepare(unsigned long) override { return true; }
    // Returns whatever the field holds at the time of the call, which lets one test switch folders
    // between dumps.
    std::wstring getUserFolderPath() override { return folder; }
    std::wstring folder;
};

} // namespace

// The dump lands in the user's folder and nowhere else.
TEST(DeformableWeightsGrid, SerializeWritesIntoTheUserFolder) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "orvella_weightsgrid_test";
    // The folder name is fixed, so leftovers from an interrupted run are cleared before anything
    // is written.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    UserFolderServices services;
    // The slot keeps a pointer to a local object, so it has to be reset before this function
    // returns.
    Zantiq::Orvella::Framework::AppServicesSlot::set(&services);
    const Brush::CWeightsGrid grid;

    services.folder = utf8_to_w(folder.string() + "/");
    EXPECT_TRUE(grid.Serialize());
    std::ifstream file(folder / "weightsgrid.txt");
    std::stringstream written;
    written << file.rdbuf();
    EXPECT_EQ(written.str(), grid.SerializedText());

    // This subfolder is never created, so the dump must report failure instead of creating it.
    services.folder = utf8_to_w((folder / "missing").string() + "/");
    EXPECT_FALSE(grid.Serialize());
    services.folder.clear();
    EXPECT_FALSE(grid.Serialize());
    Zantiq::Orvella::Framework::AppServicesSlot::set(nullptr);
    std::filesystem::remove_all(folder);
}

TEST(DeformableWeightsGrid, EngineGridIsTheShippedGrid) {
    Brush::CWeightsGrid* grid = &engine().deformable_grid;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->WeightCount(), 5);
    EXPECT_EQ(grid->HalfResolution(), 10);
    Brush::InitDeformableMediaWeights(engine());
    // Comparing addresses proves that initialisation leaves the engine's grid on the shared table
    // and not on a fitted copy with similar values.
    EXPECT_EQ(&grid->Weights(), &Brush::CWeightsGrid::m_dWeights);
    expect_weights(weights_at(*grid, -0.5, -0.5), cell(Brush::CWeightsGrid::m_dWeights, 5, 5), 0.0);
}

TEST(DeformableFastTrig, TableEntriesAndLookups) {
    const Brush::CFastTrigLUT& t = Brush::glbFastTrig();
    EXPECT_EQ(t.scale, 10430.219195527356);
    EXPECT_EQ(t.Cos(0.0), 1.0);
    EXPECT_EQ(t.Sin(0.0), 0.0);
    const double pi = 3.14159265358979323846;
    // A negative angle is wrapped up by a turn first: three quarters of 65535 steps is 49151.25,
    // cut down to 49151. The quarter step lost is why the cosine below is -0.000024 and not 0.
    EXPECT_EQ(t.Index(-pi / 2), 49151);
    EXPECT_NEAR(t.Cos(-pi / 2), -0.000024, 1e-6);
    const double below_turn = std::nextafter(Brush::CFastTrigLUT::kTurn, 0.0);
    EXPECT_EQ(t.Index(below_turn), 65534);
    EXPECT_NEAR(t.Cos(below_turn), 0.9999999954, 1e-10);
    EXPECT_EQ(t.Index(Brush::CFastTrigLUT::kTurn), 0);
    // Whole turns either way land on the same sample as the wrapped angle.
    EXPECT_EQ(t.Index(0.5 + 3 * Brush::CFastTrigLUT::kTurn),
              t.Index(0.5 + 3 * Brush::CFastTrigLUT::kTurn - 3 * Brush::CFastTrigLUT::kTurn));
    // The expected side repeats the same additions instead of using plain 0.5, so both sides carry
    // the same rounding error.
    EXPECT_EQ(t.Index(0.5 - 2 * Brush::CFastTrigLUT::kTurn),
              t.Index(0.5 - 2 * Brush::CFastTrigLUT::kTurn + 2 * Brush::CFastTrigLUT::kTurn));

    // No interpolation: the error is at most one sample's change.
    const double step = Brush::CFastTrigLUT::kTurn / Brush::CFastTrigLUT::kEntries;
    // The angles run from about -24.7 to 24.7, nearly four turns each way, so wrapping is
    // exercised as well. Sine and cosine change by no more than the angle does, hence the bound of
    // one step.
    for (int s = -2000; s <= 2000; ++s) {
        const double angle = s * 0.0123457;
        ASSERT_LE(std::fabs(t.Cos(angle) - std::cos(angle)), step) << angle;
        ASSERT_LE(std::fabs(t.Sin(angle) - std::sin(angle)), step) << angle;
    }
}

// A NaN angle would index outside the table and an infinite one would never
// wrap: both read entry 0, and a huge or tiny negative angle stays inside.
TEST(DeformableFastTrig, NonFiniteAndExtremeAnglesStayInsideTheTable) {
    const Brush::CFastTrigLUT& t = Brush::glbFastTrig();
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (double bad : {nan, inf, -inf}) EXPECT_EQ(t.Index(bad), 0);
    // At 1e18 neighbouring doubles are 128 apart, so adding or subtracting one turn would leave
    // the angle unchanged.
    for (double extreme : {1e300, -1e300, 1e18, -1e18, std::numeric_limits<double>::max(), -1e-20, -1e-300}) {
        const int index = t.Index(extreme);
        EXPECT_GE(index, 0) << extreme;
        EXPECT_LT(index, Brush::CFastTrigLUT::kEntries) << extreme;
    }
    // Adding a turn to -1e-20 rounds to exactly one turn, which has to read entry 0 and not the
    // one past the end.
    EXPECT_EQ(t.Index(-1e-20), 0);
}
