// Samples of a plane in memory at displaced positions: where the nearest and
// bilinear samples fall, how edges clamp, repeat and turn transparent, and how
// samples along a displacement average.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <iterator>
#include <random>
#include <vector>

#include "imaging/displacement_sampling.h"
#include "support/simd_form_environment.h"
#include "utility/simd_level.h"

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

constexpr int64_t kOne = 65536;

// A grey ramp: pixel (c, r) holds 0xFF000000 | grey (10 c + 100 r) in every
// colour byte.
struct RampPlane {
    int width, height;
    std::vector<uint32_t> words;
    RampPlane(int w, int h) : width(w), height(h), words(size_t(w * h)) {
        for (int r = 0; r < h; ++r)
            for (int c = 0; c < w; ++c)
                words[size_t(r * w + c)] = grey(10 * c + 100 * r);
    }
    static uint32_t grey(int g) { return 0xFF000000u | uint32_t(g) * 0x010101u; }
    Im::SamplePlane plane(Im::PlaneEdges edges = Im::PlaneEdges::kClamp, int shift = 0) const {
        return {words.data(), width, height, width, edges, shift};
    }
};

TEST(DisplacementSampling, NearestRoundsToThePixelAndHoldsOrRepeatsTheEdges) {
    const RampPlane ramp(4, 3);
    const struct {
        Im::PlaneEdges edges;
        int64_t x, y;
        int grey;
    } cases[] = {
        {Im::PlaneEdges::kClamp, 0x7FFF, 0, 0},              // rounds down below a half
        {Im::PlaneEdges::kClamp, 0x8000, 0, 10},             // a half rounds up
        {Im::PlaneEdges::kClamp, 2 * kOne, kOne, 120},       // a whole pixel is that pixel
        {Im::PlaneEdges::kClamp, -50 * kOne, 9 * kOne, 200}, // beyond the edges: the edge pixel
        {Im::PlaneEdges::kWrap, 5 * kOne, 0, 10},            // one past a repeat of 4
        {Im::PlaneEdges::kWrap, -kOne, -kOne, 230},          // before the first repeat: the last
        {Im::PlaneEdges::kWrapRowsShifted, 0, 3 * kOne, 10}, // the next repeat down shifted by 1
        {Im::PlaneEdges::kWrapColumnsShifted, 4 * kOne, 0, 100},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Im::sample_plane(ramp.plane(c.edges, 1), c.x, c.y, Im::SampleForm::kNearest),
                  RampPlane::grey(c.grey))
            << int(c.edges) << " " << c.x << "," << c.y;
}

TEST(DisplacementSampling, BilinearCentresAreExactAndCornersMixFourPixels) {
    const RampPlane ramp(4, 3);
    const int64_t half = kOne / 2;
    const struct {
        Im::PlaneEdges edges;
        int64_t x, y;
        int grey;
    } cases[] = {
        {Im::PlaneEdges::kClamp, kOne + half, kOne + half, 110}, // a pixel's centre
        {Im::PlaneEdges::kClamp, 2 * kOne, half, 15},            // between two pixels of a row
        {Im::PlaneEdges::kClamp, 2 * kOne, 2 * kOne, 165},       // the corner of four pixels
        {Im::PlaneEdges::kClamp, 0, 0, 0},                 // the top-left corner holds the edge
        {Im::PlaneEdges::kClamp, 4 * kOne, 3 * kOne, 230}, // the bottom-right corner too
        {Im::PlaneEdges::kClamp, 40 * kOne, half, 30},     // far right: the edge column
        {Im::PlaneEdges::kWrap, 4 * kOne, half, 15},  // the seam mixes the last and first columns
        {Im::PlaneEdges::kWrap, half, 3 * kOne, 100}, // the last and first rows
    };
    for (const auto& c : cases)
        EXPECT_EQ(Im::sample_plane(ramp.plane(c.edges), c.x, c.y, Im::SampleForm::kBilinear),
                  RampPlane::grey(c.grey))
            << int(c.edges) << " " << c.x << "," << c.y;
}

TEST(DisplacementSampling, BilinearFractionsAreFloored) {
    // A quarter of the way from 0 to 3 is 0.75, floored to 0.
    const std::vector<uint32_t> words = {0, 3};
    const Im::SamplePlane plane{words.data(), 2, 1, 2};
    EXPECT_EQ(Im::sample_plane(plane, kOne / 2 + kOne / 4, 0, Im::SampleForm::kBilinear), 0u);
    EXPECT_EQ(Im::sample_plane(plane, kOne / 2 + 3 * kOne / 4, 0, Im::SampleForm::kBilinear), 2u);
}

TEST(DisplacementSampling, APlaneOfOnePixelOrNoneIsSafe) {
    const uint32_t one = 0x12345678u;
    const Im::SamplePlane single{&one, 1, 1, 1};
    for (const auto form : {Im::SampleForm::kNearest, Im::SampleForm::kBilinear})
        for (const int64_t p :
             {int64_t(0), int64_t(-3) * kOne, int64_t(7) * kOne + 5, int64_t(1) << 60})
            EXPECT_EQ(Im::sample_plane(single, p, -p, form), one) << p;
    EXPECT_EQ(Im::sample_plane(Im::SamplePlane{}, 0, 0, Im::SampleForm::kBilinear), 0u);
}

TEST(DisplacementSampling, TheTransparentFormFadesOutBeyondTheEdgesAndKeepsTheColour) {
    // An opaque red plane: half a pixel beyond its left edge (at the edge
    // line) the sample is half covered and still red.
    const std::vector<uint32_t> red(4, 0x00FF0000u);
    const Im::SamplePlane plane{red.data(), 2, 2, 2};
    const uint32_t inside =
        Im::sample_plane(plane, kOne, kOne, Im::SampleForm::kBilinearTransparent);
    EXPECT_EQ(inside, 0x00FF0000u);
    const uint32_t edge = Im::sample_plane(plane, 0, kOne, Im::SampleForm::kBilinearTransparent);
    EXPECT_EQ(edge & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_NEAR(int(edge >> 24), 128, 1);
    // Far outside: fully transparent.
    EXPECT_EQ(Im::sample_plane(plane, -5 * kOne, kOne, Im::SampleForm::kBilinearTransparent) >> 24,
              255u);
    // A transparent neighbour lends no colour: green beside transparent white.
    const std::vector<uint32_t> mixed = {0x0000FF00u, 0xFFFFFFFFu};
    const Im::SamplePlane pair{mixed.data(), 2, 1, 2};
    const uint32_t between =
        Im::sample_plane(pair, kOne, kOne / 2, Im::SampleForm::kBilinearTransparent);
    EXPECT_EQ(between & 0x00FFFFFFu, 0x0000FF00u);
    EXPECT_EQ(Im::sample_plane(pair, kOne, kOne / 2, Im::SampleForm::kBilinear) & 0x00FFFFFFu,
              0x007FFF7Fu);
}

TEST(DisplacementSampling, SamplesAlongADisplacementAverageRounded) {
    const RampPlane ramp(8, 1);
    const Im::SamplePlane plane = ramp.plane();
    const struct {
        int count;
        int grey; // from pixel 0 displaced by one pixel per sample
    } cases[] = {{1, 10}, {0, 10}, {2, 15}, {3, 20}, {4, 25}, {7, 40}, {20, 60}};
    // 20 samples reach past the edge: pixels 1..7, then 13 times pixel 7:
    // (280 + 910 + 10) / 20.
    for (const auto& c : cases)
        EXPECT_EQ(
            Im::sample_along(plane, 0, 0, int32_t(kOne), 0, c.count, Im::SampleForm::kNearest),
            RampPlane::grey(c.grey))
            << c.count;
    // (0 + 0 + 1) / 3 rounds down to 0, (1 + 1 + 0 + 0) / 4 rounds up to 1.
    const std::vector<uint32_t> bits = {0, 0, 1, 1};
    const Im::SamplePlane steps{bits.data(), 4, 1, 4};
    EXPECT_EQ(Im::sample_along(steps, -kOne, 0, int32_t(kOne), 0, 3, Im::SampleForm::kNearest), 0u);
    EXPECT_EQ(Im::sample_along(steps, 4 * kOne, 0, -int32_t(kOne), 0, 4, Im::SampleForm::kNearest),
              1u);
}

TEST(DisplacementSampling, ARowTakesEachPixelsOwnDisplacement) {
    const RampPlane ramp(6, 2);
    const std::vector<int32_t> dx = {0, int32_t(kOne), -int32_t(kOne), 0x7FFFFFFF};
    const std::vector<int32_t> dy = {int32_t(kOne), 0, 0, 0};
    std::vector<uint32_t> out(dx.size());
    Im::displace_row(ramp.plane(), kOne, 0, dx.data(), dy.data(), int(dx.size()), 1,
                     Im::SampleForm::kNearest, out.data());
    EXPECT_EQ(out, (std::vector<uint32_t>{RampPlane::grey(110), RampPlane::grey(30),
                                          RampPlane::grey(20), RampPlane::grey(50)}));
}

// The blend of four words, every byte a + floor((b - a) f / 2^15) down the
// columns then across, at random words and fractions and at the extremes.
TEST(DisplacementSampling, TheBlendOfFourWordsFloorsEachStepOfEveryByte) {
    const auto lerp = [](int a, int b, int f) { return a + (((b - a) * f) >> 15); };
    std::mt19937 random(31);
    for (int k = 0; k < 20000; ++k) {
        uint32_t t0 = random(), t1 = random(), b0 = random(), b1 = random();
        int fx = int(random() & 0x7FFF), fy = int(random() & 0x7FFF);
        if (k % 4 == 1) t0 = t1 = 0xFFFFFFFFu, b0 = b1 = 0, fx = 0x7FFF;
        if (k % 4 == 2) fy = 0x7FFF, fx = 0;
        uint32_t expected = 0;
        for (int shift = 0; shift < 32; shift += 8) {
            const int left = lerp(int((t0 >> shift) & 0xFF), int((b0 >> shift) & 0xFF), fy);
            const int right = lerp(int((t1 >> shift) & 0xFF), int((b1 >> shift) & 0xFF), fy);
            expected |= uint32_t(lerp(left, right, fx)) << shift;
        }
        ASSERT_EQ(Im::bilinear_words(t0, t1, b0, b1, fx, fy), expected) << k;
    }
}

// The samples taken in the caller's loop are those of the whole rule, inside
// the plane, on its last pixels and past every edge, for every edge rule.
TEST(DisplacementSampling, SamplesInsideThePlaneAreThoseOfTheWholeRule) {
    std::vector<uint32_t> words(size_t(7 * 5));
    std::mt19937 random(5);
    for (uint32_t& w : words) w = random();
    const Im::PlaneEdges edges[] = {Im::PlaneEdges::kClamp, Im::PlaneEdges::kWrap,
                                    Im::PlaneEdges::kWrapRowsShifted, Im::PlaneEdges::kWrapColumnsShifted};
    const Im::SampleForm forms[] = {Im::SampleForm::kNearest, Im::SampleForm::kBilinear,
                                    Im::SampleForm::kBilinearTransparent};
    std::uniform_int_distribution<int64_t> at(-2 * kOne, 9 * kOne);
    for (const Im::PlaneEdges e : edges) {
        const Im::SamplePlane plane{words.data(), 7, 5, 7, e, 2};
        for (const Im::SampleForm form : forms)
            for (int k = 0; k < 4000; ++k) {
                const int64_t x = at(random), y = at(random) * 5 / 7;
                ASSERT_EQ(Im::sample_plane(plane, x, y, form), Im::sample_plane_anywhere(plane, x, y, form))
                    << x << "," << y;
            }
    }
}

// A row of bilinear samples in each form is the one-point rule's. Each
// place that tells an edge, in each of four lanes beside places well inside:
// the last place a pair starts inside the plane and the first beyond it (with
// a fraction, so the word beyond the row would show), before the first column
// and row, far off. Bytes of 0 and 255 lie beside each other, the rows are
// padded beyond their width, shifts put the row elsewhere, and rows of every
// length up to seven leave lanes over.
TEST(DisplacementSampling, ARowOfBilinearSamplesIsEachPointsOwnInEveryForm) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    constexpr int kWidth = 9, kHeight = 6, kStride = 11;
    std::vector<uint32_t> words(size_t(kStride * kHeight));
    std::mt19937 random(17);
    const uint32_t extremes[] = {0x00000000u, 0xFFFFFFFFu, 0x00FF00FFu, 0xFF00FF00u};
    for (size_t i = 0; i < words.size(); ++i) words[i] = i % 3 == 0 ? extremes[i / 3 % 4] : uint32_t(random());
    const int32_t lastPair = (kWidth - 1) * 65536, lastRow = (kHeight - 1) * 65536;
    struct Place {
        int32_t x, y;
    };
    const Place edges[] = {
        {lastPair + 0x7FFF, 3 * 65536},      {lastPair + 0x8000, 3 * 65536 + 0x4000}, {lastPair + 0x9234, 65536},
        {4 * 65536 + 123, lastRow + 0x7FFF}, {4 * 65536 + 0x3000, lastRow + 0x8000}, {65536, lastRow + 0x9234},
        {0x8000, 0x8000},                    {0x7FFF, 2 * 65536 + 0x2000},            {3 * 65536 + 0x1111, 0x7FFF},
        {-40 * 65536, 70 * 65536},           {INT32_MIN, INT32_MAX},
    };
    const Place inside[] = {{2 * 65536 + 0x8000, 65536 + 0x8000}, {3 * 65536 + 0xFFFF, 4 * 65536 + 1},
                            {7 * 65536 + 0x4321, 4 * 65536 + 0xFEDC}, {65536 + 0x8001, 0x8000}};
    std::vector<std::vector<Place>> rows;
    for (const Place& e : edges)
        for (int lane = 0; lane < 4; ++lane) {
            std::vector<Place> row(std::begin(inside), std::end(inside));
            row[size_t(lane)] = e;
            rows.push_back(row);
        }
    for (size_t count = 1; count <= 7; ++count) {
        std::vector<Place> row;
        for (size_t i = 0; i < count; ++i) row.push_back(inside[i % 4]);
        rows.push_back(row);
    }
    const struct {
        int64_t x, y;
    } shifts[] = {{0, 0}, {3 * 65536, -2 * 65536}, {-(int64_t(1) << 40), int64_t(1) << 40}};
    const orvella_test::SimdLevelGuard guard;
    for (const Im::PlaneEdges repeat : {Im::PlaneEdges::kClamp, Im::PlaneEdges::kWrap}) {
        const Im::SamplePlane plane{words.data(), kWidth, kHeight, kStride, repeat, 0};
        for (const auto& shift : shifts)
            for (const std::vector<Place>& row : rows) {
                // The places are read at (x - shift.x, y - shift.y): a shift beyond 32 bits reads them far off.
                const bool wide = shift.x < INT32_MIN;
                std::vector<int32_t> xs, ys;
                for (const Place& at : row) {
                    xs.push_back(wide ? at.x : int32_t(at.x + shift.x));
                    ys.push_back(wide ? at.y : int32_t(at.y + shift.y));
                }
                const int count = int(row.size());
                for (const simd::Level level : {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2}) {
                    if (int(level) > int(simd::detected_level())) continue;
                    simd::set_active_level(level);
                    std::vector<uint32_t> made(row.size(), 0xDEADBEEFu);
                    Im::sample_plane_bilinear_row(plane, xs.data(), ys.data(), shift.x, shift.y, count, made.data());
                    for (int i = 0; i < count; ++i)
                        ASSERT_EQ(made[size_t(i)], Im::sample_plane(plane, int64_t(xs[size_t(i)]) - shift.x,
                                                                    int64_t(ys[size_t(i)]) - shift.y,
                                                                    Im::SampleForm::kBilinear))
                            << simd::level_name(level) << ": " << i << " of " << count << " at " << xs[size_t(i)]
                            << ", " << ys[size_t(i)];
                }
            }
    }
    // The row has no 512-bit form.
    if (int(simd::detected_level()) < int(simd::Level::avx2)) GTEST_SKIP() << "the AVX2 form was not run: no AVX2";
}

} // namespace
} // namespace imaging_test
