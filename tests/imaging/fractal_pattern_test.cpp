// The fractal texture generator: its transform against a plain discrete
// Fourier sum and, bit for bit, against FFTW line by line, the three output
// kinds, the band window's cut and random draws, the stretched radius, the
// same pattern in preview and picture, and its refusals (an edge that is not
// a power of two, memory refused for the transform's column buffer, a
// feature size of 0).
#include "imaging_fixture.h"

#include "imaging/fractal_pattern.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"
#include "utility/fixed.h"
#include "utility/random.h"
#include "utility/tile_memory.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdlib>
#include <cstring>
#include <random>
#include <functional>
#include <utility>
#include <vector>
#include <numbers>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

constexpr int kFractalTestSeed = 0x2468ACE;

// The pattern of the settings from a fixed random state, in preview form.
Image FractalPreview(const Im::FractalSettings& s, int n, int startSeed = kFractalTestSeed) {
    Im::FractalSynthesis synthesis;
    Image out(size_t(n) * size_t(n), 0);
    ::Zantiq::Orvella::Utility::seed = startSeed;
    ::Zantiq::Orvella::Utility::random_going = true;
    EXPECT_TRUE(synthesis.make(s, n, nullptr, true, out.data()));
    return out;
}

uint32_t FractalChannel(uint32_t p, int shift) {
    return (p >> shift) & 0xFFu;
}

// Mean absolute difference of the green channel between each pixel and its
// neighbour (dx, dy), wrapping.
double FractalMeanStep(const Image& img, int n, int dx, int dy) {
    double sum = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const uint32_t a = img[size_t(y) * n + x];
            const uint32_t b = img[size_t((y + dy) % n) * n + size_t((x + dx) % n)];
            sum += std::abs(int(FractalChannel(a, 8)) - int(FractalChannel(b, 8)));
        }
    return sum / (double(n) * n);
}

// Refuses the room asked for one size of allocation; everything else is let through.
class RefusingPreparer final : public Zantiq::Orvella::Utility::IMemoryPreparer {
public:
    explicit RefusingPreparer(unsigned long long refused) : refused(refused) {}
    bool memory_prep(unsigned long long bytes) override { return bytes != refused; }
    unsigned long long refused;
};

TEST(FractalTransform, MatchesThePlainSumWithThePositiveExponent) {
    for (int n : {1, 2, 4, 8, 32}) {
        std::vector<std::complex<double>> in(static_cast<size_t>(n));
        std::vector<float> data(2 * static_cast<size_t>(n));
        for (int k = 0; k < n; ++k) {
            in[size_t(k)] = {std::sin(1.3 * k + 0.2), std::cos(0.7 * k * k)};
            data[size_t(2 * k)] = float(in[size_t(k)].real());
            data[size_t(2 * k + 1)] = float(in[size_t(k)].imag());
        }
        Im::FractalSynthesis synthesis;
        ASSERT_TRUE(synthesis.four1(data.data(), n, false));
        for (int j = 0; j < n; ++j) {
            std::complex<double> sum = 0;
            for (int k = 0; k < n; ++k)
                sum += in[size_t(k)] * std::polar(1.0, 2.0 * std::numbers::pi * j * k / n);
            sum /= std::sqrt(double(n));
            EXPECT_NEAR(data[size_t(2 * j)], sum.real(), 1e-4) << n << " " << j;
            EXPECT_NEAR(data[size_t(2 * j + 1)], sum.imag(), 1e-4) << n << " " << j;
        }
        // Forward after backward gives the values back; the cosine table of
        // one edge serves the next edge only after it is rebuilt.
        ASSERT_TRUE(synthesis.four1(data.data(), n, true));
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(data[size_t(2 * k)], in[size_t(k)].real(), 1e-4);
            EXPECT_NEAR(data[size_t(2 * k + 1)], in[size_t(k)].imag(), 1e-4);
        }
    }
    Im::FractalSynthesis synthesis;
    std::vector<float> data(24, 1.0f);
    EXPECT_FALSE(synthesis.four1(data.data(), 12, false)) << "not a power of two";
}

TEST(FractalTransform, TheTwoDimensionalTransformMatchesThePlainSumScaledByTheEdge) {
    // Edges below, at and above the column block and the band of rows; at
    // 128 a few values of the result are summed.
    Im::FractalSynthesis synthesis;
    for (int n : {1, 2, 4, 8, 16, 32, 128}) {
        const size_t N = size_t(n);
        std::vector<std::complex<double>> in(N * N);
        std::vector<float> data(2 * N * N);
        for (size_t e = 0; e < N * N; ++e) {
            in[e] = {std::sin(1.3 * double(e) + 0.2), std::cos(0.7 * double(e % 97) * double(e % 89))};
            data[2 * e] = float(in[e].real());
            data[2 * e + 1] = float(in[e].imag());
        }
        std::vector<double> heard;
        ASSERT_TRUE(synthesis.transformBack(data.data(), n, [&](double f) { heard.push_back(f); })) << n;
        const size_t step = n > 32 ? 37 : 1;
        for (size_t e = 0; e < N * N; e += step) {
            const double y = double(e / N), x = double(e % N);
            std::complex<double> sum = 0;
            for (size_t k = 0; k < N * N; ++k)
                sum += in[k] * std::polar(1.0, 2.0 * std::numbers::pi * (y * double(k / N) + x * double(k % N)) / n);
            sum /= double(n);
            EXPECT_NEAR(data[2 * e], sum.real(), 1e-5) << n << " " << e;
            EXPECT_NEAR(data[2 * e + 1], sum.imag(), 1e-5) << n << " " << e;
        }
        ASSERT_FALSE(heard.empty());
        EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end())) << n;
        EXPECT_DOUBLE_EQ(heard.back(), 1.0) << n;
    }
}

// The transform one line at a time: every row in place, then every column
// copied out, each through FFTW's estimated one-dimensional plan, and scaled
// by 1 / n on the way back.
std::vector<float> FractalLineByLine(std::vector<float> data, int n) {
    const size_t N = size_t(n);
    std::vector<float> column(2 * N);
    auto* line = reinterpret_cast<fftwf_complex*>(column.data());
    fftwf_plan plan = fftwf_plan_dft_1d(n, line, line, FFTW_BACKWARD, FFTW_ESTIMATE);
    EXPECT_NE(plan, nullptr);
    if (plan == nullptr) return data;
    for (size_t r = 0; r < N; ++r) {
        std::copy_n(data.data() + 2 * N * r, 2 * N, column.data());
        fftwf_execute(plan);
        std::copy_n(column.data(), 2 * N, data.data() + 2 * N * r);
    }
    for (size_t x = 0; x < N; ++x) {
        for (size_t y = 0; y < N; ++y) {
            column[2 * y] = data[2 * (y * N + x)];
            column[2 * y + 1] = data[2 * (y * N + x) + 1];
        }
        fftwf_execute(plan);
        for (size_t y = 0; y < N; ++y) {
            data[2 * (y * N + x)] = column[2 * y] * (1.0f / float(n));
            data[2 * (y * N + x) + 1] = column[2 * y + 1] * (1.0f / float(n));
        }
    }
    fftwf_destroy_plan(plan);
    return data;
}

TEST(FractalTransform, TheBlockedTransformGivesTheLineByLineBits) {
    // Every edge a pattern may have (and 1), below, at and above the column
    // block and the padded column stride; one synthesis in turn for all, so
    // that each plan is made again for the next edge.
    Im::FractalSynthesis synthesis;
    std::mt19937 random(7u);
    for (int n : {1, 2, 4, 8, 16, 32, 64, 128, 256, 512, 1024, 2048}) {
        const size_t N = size_t(n);
        std::vector<float> data(2 * N * N);
        for (float& v : data)
            v = float(int32_t(random())) * (1.0f / 2147483648.0f);
        const std::vector<float> expected = FractalLineByLine(data, n);
        ASSERT_TRUE(synthesis.transformBack(data.data(), n, nullptr)) << n;
        size_t wrong = 0;
        for (size_t i = 0; i < data.size(); ++i)
            wrong += std::memcmp(&data[i], &expected[i], sizeof(float)) != 0;
        EXPECT_EQ(wrong, 0u) << n;
    }
}

// A transform put in the place of the program's: the generator uses it.
class CountingSynthesis final : public Im::FractalSynthesis {
public:
    bool transformBack(float* spectrum, int n, const std::function<void(double)>& progress) override {
        ++calls;
        return Im::FractalSynthesis::transformBack(spectrum, n, progress);
    }
    int calls = 0;
};

class FractalPattern : public ImagingTest {};

TEST_F(FractalPattern, OneSynthesisMakesEachEdgeAsAFreshOneDoes) {
    // The transform's plans are kept per edge: a synthesis that made other
    // edges in between makes the same pattern as a new one.
    CountingSynthesis synthesis;
    Im::FractalSettings s;
    s.featureSize = 0.4f;
    Image first(128 * 128, 0), between(64 * 64, 0), again(128 * 128, 0);
    for (auto [n, out] : {std::pair{128, &first}, std::pair{64, &between}, std::pair{128, &again}}) {
        ::Zantiq::Orvella::Utility::seed = kFractalTestSeed;
        ::Zantiq::Orvella::Utility::random_going = true;
        ASSERT_TRUE(synthesis.make(s, n, nullptr, true, out->data()));
    }
    EXPECT_EQ(synthesis.calls, 3);
    EXPECT_EQ(first, FractalPreview(s, 128));
    EXPECT_EQ(again, first);
    EXPECT_EQ(between, FractalPreview(s, 64));
}

TEST_F(FractalPattern, OutputKindsUseTheirChannelsAndTheWholeRange) {
    struct Case {
        short kind;
        bool grey, greenIsBlue;
    };
    for (const Case c : {Case{1, true, true}, Case{2, false, true}, Case{3, false, false}}) {
        Im::FractalSettings s;
        s.kind = c.kind;
        const Image img = FractalPreview(s, 128);
        bool grey = true, greenIsBlue = true, opaque = true;
        uint32_t least = 255, most = 0;
        for (uint32_t p : img) {
            opaque = opaque && (p >> 24) == 0xFF;
            grey = grey && FractalChannel(p, 16) == FractalChannel(p, 8) &&
                   FractalChannel(p, 8) == FractalChannel(p, 0);
            greenIsBlue = greenIsBlue && FractalChannel(p, 8) == FractalChannel(p, 0);
            least = std::min(least, FractalChannel(p, 8));
            most = std::max(most, FractalChannel(p, 8));
        }
        EXPECT_TRUE(opaque) << c.kind;
        EXPECT_EQ(grey, c.grey) << c.kind;
        EXPECT_EQ(greenIsBlue, c.greenIsBlue) << c.kind;
        if (c.kind != 3) {
            EXPECT_EQ(least, 0u) << "the darkest height is 0";
            EXPECT_EQ(most, 255u) << "the brightest height is 255";
        }
    }
}

TEST_F(FractalPattern, TheBandCutsCoefficientsWithoutDrawingForThem) {
    const int n = 128;
    // Every coefficient draws once without a window; with feature size 0.5
    // and softness 0 only radii from 1.75 to 72 do.
    int inBand = 0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int fy = j <= n - j ? j : j - n, fx = i <= n - i ? i : i - n;
            const float r = float(Utility::quick_length(short(fy), short(fx))) / 65536.0f;
            if (r >= 1.75f && r <= 72.0f) ++inBand;
        }
    struct Case {
        float featureSize;
        int draws;
    };
    for (const Case c : {Case{1.0f, n * n}, Case{0.5f, inBand}}) {
        Im::FractalSettings s;
        s.featureSize = c.featureSize;
        (void)FractalPreview(s, n);
        int expected = kFractalTestSeed;
        for (int k = 0; k < c.draws; ++k)
            expected = Utility::random_step(expected);
        EXPECT_EQ(::Zantiq::Orvella::Utility::seed, expected) << c.featureSize;
    }
    // The band keeps the low frequencies out: neighbours differ more than
    // without it.
    Im::FractalSettings banded;
    banded.featureSize = 0.125f;
    EXPECT_GT(FractalMeanStep(FractalPreview(banded, n), n, 1, 0),
              FractalMeanStep(FractalPreview({}, n), n, 1, 0));
}

TEST_F(FractalPattern, ThinnessStretchesFeaturesAlongTheTurnedAxis) {
    const int n = 128;
    Im::FractalSettings s;
    s.thinness = 0.25f;
    const Image upright = FractalPreview(s, n);
    // Vertical frequencies are damped: the streaks run down the picture.
    EXPECT_LT(FractalMeanStep(upright, n, 0, 1) * 2, FractalMeanStep(upright, n, 1, 0));
    s.angle = float(std::numbers::pi / 2);
    const Image turned = FractalPreview(s, n);
    EXPECT_LT(FractalMeanStep(turned, n, 1, 0) * 2, FractalMeanStep(turned, n, 0, 1));
}

TEST_F(FractalPattern, TilesAcrossItsEdges) {
    const int n = 128;
    const Image img = FractalPreview({}, n);
    // The step from the last column to the first is like any other step.
    double wrap = 0, inner = 0;
    for (int y = 0; y < n; ++y) {
        wrap += std::abs(int(FractalChannel(img[size_t(y) * n + n - 1], 8)) -
                         int(FractalChannel(img[size_t(y) * n], 8)));
        inner += std::abs(int(FractalChannel(img[size_t(y) * n + n / 2 - 1], 8)) -
                          int(FractalChannel(img[size_t(y) * n + n / 2], 8)));
    }
    EXPECT_LT(wrap, inner * 3 + n);
}

TEST_F(FractalPattern, ThePictureGetsThePreviewedPatternAndTheSameEveryRun) {
    const int n = 128;
    Im::FractalSettings s;
    s.kind = 2;
    s.softness = 0.3f;
    s.featureSize = 0.4f;
    const Image preview = FractalPreview(s, n);
    EXPECT_EQ(FractalPreview(s, n), preview) << "the same random state makes the same pattern";
    EXPECT_NE(FractalPreview(s, n, kFractalTestSeed + 1), preview)
        << "the phases come from the stream";
    Picture::canvas* c = Document(n, n, Image(size_t(n) * n, 0x00FFFFFFu));
    ASSERT_NE(c, nullptr);
    Im::FractalSynthesis synthesis;
    ::Zantiq::Orvella::Utility::seed = kFractalTestSeed;
    ASSERT_TRUE(synthesis.make(s, n, c, false, nullptr));
    EXPECT_EQ(Read(c->pixel_db.get(), n, n), preview);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(FractalPattern, AFeatureSizeOrThinnessOfZeroMakesThePatternOfTheLeastFraction) {
    const int n = 128;
    struct Case {
        float featureSize, softness, thinness;
    };
    for (const Case c : {Case{0.0f, 0.5f, 1.0f}, Case{0.0f, 0.0f, 0.5f}, Case{0.5f, 0.0f, 0.0f}}) {
        Im::FractalSettings zero;
        zero.featureSize = c.featureSize;
        zero.softness = c.softness;
        zero.thinness = c.thinness;
        Im::FractalSettings least = zero;
        least.featureSize = std::max(c.featureSize, Im::kSmallestFractalFraction);
        least.thinness = std::max(c.thinness, Im::kSmallestFractalFraction);
        const Image img = FractalPreview(zero, n);
        EXPECT_EQ(img, FractalPreview(least, n)) << c.featureSize << " " << c.thinness;
        uint32_t most = 0;
        for (uint32_t p : img)
            most = std::max(most, FractalChannel(p, 8));
        EXPECT_EQ(most, 255u) << "a pattern, not an undefined window";
    }
}

TEST_F(FractalPattern, RefusalsWriteNothing) {
    const int n = 128;
    Picture::canvas* c = Document(n, n, Image(size_t(n) * n, 0x00FFFFFFu));
    ASSERT_NE(c, nullptr);
    const Image before = Read(c->pixel_db.get(), n, n);
    Im::FractalSynthesis synthesis;
    // An edge that is not a power of two is told at once.
    EXPECT_FALSE(synthesis.make({}, 200, c, false, nullptr));
    EXPECT_EQ(alerts.shown.size(), 1u);
    // Without the column buffer there is no pattern: the run stops, told,
    // before a row is written.
    RefusingPreparer refuse(2ull * n * sizeof(float) * Im::FractalSynthesis::kColumnsAtOnce);
    auto* was = Zantiq::Orvella::Utility::TileMemoryPreparer::set(&refuse);
    const bool made = synthesis.make({}, n, c, false, nullptr);
    Zantiq::Orvella::Utility::TileMemoryPreparer::set(was);
    EXPECT_FALSE(made);
    EXPECT_EQ(alerts.shown.size(), 2u);
    EXPECT_EQ(Read(c->pixel_db.get(), n, n), before);
    // Settings out of range make nothing.
    Im::FractalSettings wrong;
    for (float bad : {-0.1f, 1.5f, std::nanf("")}) {
        wrong.softness = bad;
        EXPECT_FALSE(Im::fractal_settings_valid(wrong)) << bad;
        EXPECT_FALSE(synthesis.make(wrong, n, c, false, nullptr));
    }
    wrong = {};
    wrong.kind = 4;
    EXPECT_FALSE(synthesis.make(wrong, n, c, false, nullptr));
    EXPECT_EQ(Read(c->pixel_db.get(), n, n), before);
}

TEST_F(FractalPattern, ACancelStopsAFinalRunButNeverAPreview) {
    const int n = 64;
    Picture::canvas* c = Document(n, n, Image(size_t(n) * n, 0x00FFFFFFu));
    ASSERT_NE(c, nullptr);
    const Image before = Read(c->pixel_db.get(), n, n);
    const bool allowed = g_abortOperationIsAllowed, suppressed = wk_suppress_progress;
    g_abortOperationIsAllowed = true;
    wk_suppress_progress = false;
    struct FractalCancelKeys : IEventClock {
        bool user_cancelled() override { return true; }
    } cancelling;
    EventClock::set(&cancelling);
    Im::FractalSynthesis synthesis;
    const bool made = synthesis.make({}, n, c, false, nullptr);
    Image preview(size_t(n) * n, 0);
    const bool previewed = synthesis.make({}, n, nullptr, true, preview.data());
    EventClock::set(nullptr);
    g_abortOperationIsAllowed = allowed;
    wk_suppress_progress = suppressed;
    EXPECT_FALSE(made) << "cancelled while the spectrum was built";
    EXPECT_FALSE(aborted) << "the cancel is taken";
    EXPECT_EQ(pg_bar_stack, 0) << "every report is closed";
    EXPECT_EQ(Read(c->pixel_db.get(), n, n), before);
    EXPECT_TRUE(previewed) << "a preview reports nothing and is never cancelled";
    EXPECT_EQ(*std::max_element(preview.begin(), preview.end()), 0xFFFFFFFFu)
        << "a whole preview was drawn";
}

} // namespace
} // namespace imaging_test
