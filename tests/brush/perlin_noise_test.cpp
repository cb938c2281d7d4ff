/*
 * Checks gradient noise built on shared hash tables: the tables first, then Perlin noise, simplex
 * noise and the weighted octave sums made from them. Expected values come from properties such as
 * zeros at lattice points, a period of 256 and continuity across cell borders, or from a second
 * calculation over the tables. The noise functions are called with plain arguments and compared
 * with one another, so no test sets up state and their order does not matter.
 */
#include "brush/engine/perlin_noise.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <vector>

using namespace Zantiq::Orvella::Brush;

TEST(NoiseTables, PermutationIsTheImprovedNoiseOneDoubled) {
    const int32_t start[8] = {151, 160, 137, 91, 90, 15, 131, 13};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(Noise::Permutations[i], start[i]);
    std::vector<int32_t> first(Noise::Permutations.begin(), Noise::Permutations.begin() + 256);
    std::sort(first.begin(), first.end());
    for (int i = 0; i < 256; ++i)
        ASSERT_EQ(first[i], i) << "not a permutation of 0..255";
    // The second half repeats the first so that nested lookups need no wrapping. A hash of 255
    // plus a cell of 255 plus the far corner's 1 gives 511, the last index compared here.
    for (int i = 0; i < 256; ++i) {
        EXPECT_EQ(Noise::Permutations[i + 256], Noise::Permutations[i]);
        EXPECT_EQ(Noise::PermutationsMod16[i], Noise::Permutations[i] % 16);
    }
    EXPECT_EQ(Noise::Gradients[13][0], -1);
    EXPECT_EQ(Noise::Gradients[14][1], -1);
    EXPECT_EQ(Noise::Gradients[14][2], 1);
}

TEST(NoiseTables, SimplexFactorsHaveTheirStatedBits) {
    // Comparing bit patterns rejects a constant that is off by one unit in the last place, which a
    // tolerant float comparison would let through.
    EXPECT_EQ(std::bit_cast<uint32_t>(SimplexNoise::F2), 0x3EBB67AFu);
    EXPECT_EQ(std::bit_cast<uint32_t>(SimplexNoise::G2), 0x3E58658Cu);
}

TEST(PerlinNoise, ZeroAtEveryLatticePointIncludingZeroAndNegatives) {
    // At a lattice point the offset to the nearest corner is zero, and so is its gradient product,
    // while the blend weights give the other corners nothing. The comparison also accepts negative
    // zero.
    for (int x = -3; x <= 3; ++x)
        for (int y = -3; y <= 3; ++y) {
            EXPECT_EQ(PerlinNoise::Noise(float(x), float(y)), 0.0f) << x << "," << y;
            for (int z = -2; z <= 2; ++z)
                EXPECT_EQ(PerlinNoise::Noise(float(x), float(y), float(z)), 0.0f) << x << "," << y << "," << z;
        }
}

TEST(PerlinNoise, RepeatsWithPeriod256OnEachAxis) {
    // These coordinates are sums of powers of two, so adding or subtracting 256 is exact in float
    // and the results can be compared for equality instead of closeness.
    const float points[][3] = {{0.25f, 0.75f, 0.5f}, {3.5f, -7.25f, 11.125f}, {-0.5f, -0.5f, -0.5f}};
    for (const auto& p : points) {
        const float v = PerlinNoise::Noise(p[0], p[1], p[2]);
        EXPECT_EQ(PerlinNoise::Noise(p[0] + 256.0f, p[1], p[2]), v);
        EXPECT_EQ(PerlinNoise::Noise(p[0], p[1] + 256.0f, p[2]), v);
        EXPECT_EQ(PerlinNoise::Noise(p[0], p[1], p[2] - 256.0f), v);
        EXPECT_EQ(PerlinNoise::Noise(p[0] + 256.0f, p[1]), PerlinNoise::Noise(p[0], p[1]));
    }
}

TEST(PerlinNoise, HalfwayPointsHashThroughTheirCells) {
    // (0.5, 0.5, 0.5) lies in cell 0, (-0.5, -0.5, -0.5) in cell -1 (index
    // 255), both with fractions 0.5: the values follow from the hash alone.
    auto by_hand = [](int X, int Y, int Z) {
        const auto& P = Noise::Permutations;
        const auto& M = Noise::PermutationsMod16;
        float sum = 0.0f;
        for (int k = 0; k < 2; ++k)
            for (int j = 0; j < 2; ++j)
                for (int i = 0; i < 2; ++i) {
                    // Hash order is z, then y, then x. The offset to a corner is 0.5 on the near
                    // side and -0.5 on the far side, and 0.125 is the product of three weights of
                    // 0.5.
                    const int32_t* g = Noise::Gradients[M[P[P[Z + k] + Y + j] + X + i]];
                    // Every blend weight is 0.5 at the centre of a cell.
                    sum += 0.125f * (g[0] * (0.5f - i) + g[1] * (0.5f - j) + g[2] * (0.5f - k));
                }
        return sum;
    };
    EXPECT_FLOAT_EQ(PerlinNoise::Noise(0.5f, 0.5f, 0.5f), by_hand(0, 0, 0));
    EXPECT_FLOAT_EQ(PerlinNoise::Noise(-0.5f, -0.5f, -0.5f), by_hand(255, 255, 255));
}

TEST(PerlinNoise, ContinuousAcrossCellFacesAndBounded) {
    const float eps = 1e-4f;
    for (float x = -2.0f; x <= 2.0f; x += 1.0f) {
        EXPECT_NEAR(PerlinNoise::Noise(x - eps, 0.3f, 0.7f), PerlinNoise::Noise(x + eps, 0.3f, 0.7f), 1e-3f);
        EXPECT_NEAR(PerlinNoise::Noise(0.3f, x - eps, 0.7f), PerlinNoise::Noise(0.3f, x + eps, 0.7f), 1e-3f);
    }
    for (int i = 0; i < 2000; ++i) {
        const float x = i * 0.137f - 50.0f, y = i * 0.291f, z = i * -0.053f;
        EXPECT_LE(std::fabs(PerlinNoise::Noise(x, y, z)), 1.5f);
        EXPECT_LE(std::fabs(SimplexNoise::Noise(x, y, z)), 1.5f);
        EXPECT_LE(std::fabs(SimplexNoise::Noise(x, y)), 1.5f);
    }
}

TEST(PerlinNoise, HugeAndNonFiniteCoordinatesStayInTheTables) {
    // 3.0e9 is above the largest 32-bit signed integer, 2147483647, so a plain conversion to a
    // cell number would be undefined. For infinities and NaN the calls must merely return; no
    // value is expected of them.
    const float odd[] = {3.0e9f, -3.0e9f, 1.0e30f, INFINITY, -INFINITY, NAN};
    for (float v : odd) {
        const float values[] = {PerlinNoise::Noise(v, 0.5f, 0.5f), PerlinNoise::Noise(0.5f, v),
                                SimplexNoise::Noise(v, v, 0.25f), SimplexNoise::Noise(0.25f, v)};
        // A finite coordinate gives a noise value in the usual range; any
        // coordinate reads only inside the tables (the sanitizers check).
        if (std::isfinite(v))
            for (float n : values) {
                EXPECT_TRUE(std::isfinite(n)) << v;
                EXPECT_LE(std::fabs(n), 1.0f) << v;
            }
    }
}

// The pair form gives both values bit for bit as two single calls, over
// lattice points, negatives, halfway points, huge and non-finite values.
TEST(PerlinNoise, PairMatchesTwoSingleCalls) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const float xs[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -2.5f, 17.3f, -255.75f, 300.125f, 1.0e7f, -3.0e9f, inf, nan};
    const float zs[] = {0.0f, 1.0f, -1.0f, 0.3f, 65537.0f, 65792.5f, 1.6777216e7f, 3.0e9f, -inf, nan};
    // Bits are compared because NaN never equals itself and 0.0 equals -0.0, so an ordinary
    // comparison would fail on matching NaNs and miss a changed sign.
    auto bits = [](float v) { return std::bit_cast<uint32_t>(v); };
    for (float x : xs)
        for (float y : {0.25f, -7.5f, 128.0f, 4.0e5f})
            for (float z : zs) {
                float a = 0, b = 0;
                // Slices one apart usually fall in neighbouring cells. At z = 16777216 the sum z +
                // 1 rounds back to z, so both slices are then the same.
                PerlinNoise::NoisePair(x, y, z, z + 1.0f, a, b);
                EXPECT_EQ(bits(a), bits(PerlinNoise::Noise(x, y, z))) << x << " " << y << " " << z;
                EXPECT_EQ(bits(b), bits(PerlinNoise::Noise(x, y, z + 1.0f))) << x << " " << y << " " << z;
                PerlinNoise::NoisePair(y, x, z, -z, a, b);
                EXPECT_EQ(bits(a), bits(PerlinNoise::Noise(y, x, z))) << y << " " << x << " " << z;
                EXPECT_EQ(bits(b), bits(PerlinNoise::Noise(y, x, -z))) << y << " " << x << " " << -z;
            }
}

TEST(SimplexNoise, ZeroAtTheOrigin) {
    EXPECT_EQ(SimplexNoise::Noise(0.0f, 0.0f), 0.0f);
    EXPECT_EQ(SimplexNoise::Noise(0.0f, 0.0f, 0.0f), 0.0f);
}

TEST(OctaveSums, NormaliseByTheTotalWeight) {
    const float x = 1.3f, y = -2.7f, z = 0.45f;
    struct Case {
        int n;
        float p;
    };
    // n = 1 or p = 0 (or below): the single noise.
    for (Case c : {Case{1, 0.5f}, Case{1, 1.0f}, Case{4, 0.0f}, Case{3, -2.0f}}) {
        EXPECT_FLOAT_EQ(PerlinNoise::Noise(c.n, c.p, x, y, z), PerlinNoise::Noise(x, y, z)) << c.n << " " << c.p;
        EXPECT_FLOAT_EQ(PerlinNoise::Noise(c.n, c.p, x, y), PerlinNoise::Noise(x, y));
        EXPECT_FLOAT_EQ(SimplexNoise::Noise(c.n, c.p, x, y, z), SimplexNoise::Noise(x, y, z));
        EXPECT_FLOAT_EQ(SimplexNoise::Noise(c.n, c.p, x, y), SimplexNoise::Noise(x, y));
    }
    // p = 1 (or above): the plain average.
    for (float p : {1.0f, 3.0f}) {
        // Octave i samples at 2^i times the coordinates. If p = 3 were used as it stands, the
        // weights would be 1, 3 and 9 over 13 instead of a third each.
        const float average = (PerlinNoise::Noise(x, y, z) + PerlinNoise::Noise(2 * x, 2 * y, 2 * z) +
                               PerlinNoise::Noise(4 * x, 4 * y, 4 * z)) /
                              3.0f;
        EXPECT_FLOAT_EQ(PerlinNoise::Noise(3, p, x, y, z), average);
    }
    // p = 0.5, two octaves: (a + b / 2) / 1.5.
    EXPECT_NEAR(SimplexNoise::Noise(2, 0.5f, x, y),
                (SimplexNoise::Noise(x, y) + 0.5f * SimplexNoise::Noise(2 * x, 2 * y)) / 1.5f, 1e-6f);
}

TEST(OctaveSums, CountBelowOneGivesZero) {
    // With no octaves the total weight is zero and dividing by it would give NaN, so the result
    // has to be 0 without that division.
    for (int n : {0, -1, -100}) {
        EXPECT_EQ(PerlinNoise::Noise(n, 0.5f, 0.3f, 0.4f), 0.0f);
        EXPECT_EQ(PerlinNoise::Noise(n, 1.0f, 0.3f, 0.4f, 0.5f), 0.0f);
        EXPECT_EQ(SimplexNoise::Noise(n, 0.5f, 0.3f, 0.4f), 0.0f);
        EXPECT_EQ(SimplexNoise::Noise(n, 1.0f, 0.3f, 0.4f, 0.5f), 0.0f);
    }
}

TEST(SimplexNoise, TiesTakeTheStatedCorners) {
    // On the diagonal x0 = y0 the 2-D middle corner is (0, 1); the value must
    // still be continuous with points just off the diagonal on either side.
    const float d = 0.3f, eps = 1e-5f;
    // A wrong corner on a tie shows as a jump: a step of 0.00001 may move the value by at most
    // 0.001.
    const float on = SimplexNoise::Noise(d, d);
    EXPECT_NEAR(on, SimplexNoise::Noise(d + eps, d), 1e-3f);
    EXPECT_NEAR(on, SimplexNoise::Noise(d, d + eps), 1e-3f);
    const float on3 = SimplexNoise::Noise(d, d, d);
    EXPECT_NEAR(on3, SimplexNoise::Noise(d + eps, d, d - eps), 1e-3f);
    EXPECT_NEAR(on3, SimplexNoise::Noise(d - eps, d + eps, d), 1e-3f);
}
