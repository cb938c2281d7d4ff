// Softening float and pixel blocks in place: the radius thresholds, the
// pass sequence, the level cap of small blocks, constant blocks and the
// spread and conservation of an impulse.
#include <gtest/gtest.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "brush/media/soften_layers.h"

namespace soften_layers_tests {

struct FloatBlock {
    FloatBlock(int r, int c) : data(size_t(r * c), 0.0f), scratch(size_t(r * c)) {
        layer.rows = int16_t(r);
        layer.columns = int16_t(c);
        layer.samples = data.data();
        layer.scratch = scratch.data();
    }
    float& at(int x, int y) { return data[size_t(y) * size_t(layer.columns) + size_t(x)]; }
    std::vector<float> data, scratch;
    CFloatLayer layer;
};

struct PixelBlock {
    PixelBlock(int r, int c, uint32_t fill) : data(size_t(r * c), fill), scratch(size_t(r * c)) {
        layer.rows = int16_t(r);
        layer.columns = int16_t(c);
        layer.samples = data.data();
        layer.scratch = scratch.data();
    }
    std::vector<uint32_t> data, scratch;
    CPixelLayer layer;
};

TEST(SoftenLayers, SidebearingGrowsWithTheRadius) {
    const std::pair<float, int> cases[] = {{0.0f, 0}, {0.5f, 1}, {4.0f, 6}, {10.0f, 13}};
    for (auto [radius, margin] : cases) EXPECT_EQ(SoftenSidebearing(radius), margin) << radius;
}

TEST(SoftenLayers, RadiusBelowTwoAndSingleSampleSidesLeaveTheBlockAlone) {
    for (auto [rows, columns, radius] : {std::tuple{16, 16, 1.99f}, {16, 16, 0.0f}, {1, 40, 8.0f}, {40, 1, 8.0f}}) {
        FloatBlock f(rows, columns);
        for (size_t i = 0; i < f.data.size(); ++i) f.data[i] = float(i % 7);
        const std::vector<float> before = f.data;
        f.layer.Soften(radius);
        EXPECT_EQ(f.data, before) << rows << "x" << columns << " r " << radius;
    }
}

TEST(SoftenLayers, RadiusTwoIsOnePlainPassAndSmallBlocksAreCapped) {
    // Radius 2: a pass at spacing 1, then one at spacing 2 blended by 0.
    // A block 3 samples high has level 0: only the blended pass at spacing 1,
    // whose amount (log2 3 > 1) is held at a whole pass.
    for (auto [rows, columns, radius] : {std::tuple{16, 16, 2.0f}, {3, 30, 3.0f}}) {
        FloatBlock a(rows, columns), b(rows, columns);
        a.at(columns / 2, rows / 2) = b.at(columns / 2, rows / 2) = 64.0f;
        a.at(1, 1) = b.at(1, 1) = 16.0f;
        a.layer.Soften(radius);
        CFloatLayer view;
        view.rows = b.layer.rows;
        view.columns = b.layer.columns;
        view.samples = b.scratch.data();
        b.layer.SoftenConvolution(&view, 1);
        view.samples = nullptr;
        EXPECT_EQ(a.data, b.data) << rows;
    }
}

TEST(SoftenLayers, ConstantBlocksStayConstant) {
    FloatBlock f(37, 23);
    std::fill(f.data.begin(), f.data.end(), 0.75f);
    f.layer.Soften(9.3f);
    for (float v : f.data) ASSERT_FLOAT_EQ(v, 0.75f);
    PixelBlock p(23, 37, 0x80C0407Fu);
    p.layer.Soften(9.3f);
    for (uint32_t v : p.data) ASSERT_EQ(v, 0x80C0407Fu);
}

TEST(SoftenLayers, AnImpulseSpreadsSymmetricallyWithItsSumKept) {
    float previous_peak = 1e9f;
    for (float radius : {2.0f, 3.0f, 5.5f, 11.0f}) {
        FloatBlock f(64, 64);
        f.at(32, 32) = 1000.0f;
        f.layer.Soften(radius);
        const float sum = std::accumulate(f.data.begin(), f.data.end(), 0.0f);
        EXPECT_NEAR(sum, 1000.0f, 0.01f) << radius;
        EXPECT_FLOAT_EQ(f.at(32 - 3, 32), f.at(32 + 3, 32));
        EXPECT_FLOAT_EQ(f.at(32, 32 - 3), f.at(32, 32 + 3));
        EXPECT_LT(f.at(32, 32), previous_peak) << radius; // wider for a larger radius
        previous_peak = f.at(32, 32);
    }
}

TEST(SoftenLayers, PixelChannelsAreFilteredApart) {
    PixelBlock p(32, 32, 0);
    p.data[16 * 32 + 16] = 0x0000FF00u;
    p.layer.Soften(4.0f);
    int green = 0;
    for (uint32_t v : p.data) {
        ASSERT_EQ(v & 0xFFFF00FFu, 0u);
        green += int((v >> 8) & 0xFF);
    }
    EXPECT_GT(p.data[16 * 32 + 17] & 0xFF00, 0u);
    EXPECT_NEAR(green, 255, 40); // rounding of (a + 2b + c + 2) >> 2 adds a little
}

} // namespace soften_layers_tests
