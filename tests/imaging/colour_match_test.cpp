// The colour match's pixel rules: the conversion to YCbCr and back at the
// colours that pin its arithmetic, the statistics of a run, the blend of
// statistics by weight and factor, and the transfer with its held bytes.
#include "imaging_fixture.h"

#include "imaging/colour_match.h"

#include <cmath>
#include <vector>

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

Im::YCbCrStatistics ColourMatchMeasured(const std::vector<uint32_t>& run) {
    Im::YCbCrMeasure m;
    m.addSums(run.data(), run.size());
    m.finishMeans();
    m.addSquares(run.data(), run.size());
    return m.finish();
}

TEST(ColourMatch, ConversionThereAndBackKeepsTheMaskByte) {
    const struct {
        uint32_t rgb, ycbcr, back;
    } cases[] = {
        {0x000000u, 0x108080u, 0x000000u}, // black
        {0xFFFFFFu, 0xEB8080u, 0xFFFFFFu}, // white
        {0xFF0000u, 0x515BF0u, 0xFE0001u}, // pure red comes back a step off
        {0x808080u, 0x7E8080u, 0x808080u}, // mid grey
    };
    for (const auto& c : cases) {
        for (uint32_t mask : {0x00000000u, 0xAB000000u, 0xFF000000u}) {
            const uint32_t y = Im::rgb_to_ycbcr(mask | c.rgb);
            EXPECT_EQ(y, mask | c.ycbcr) << std::hex << c.rgb << " mask " << mask;
            EXPECT_EQ(Im::ycbcr_to_rgb(y), mask | c.back) << std::hex << c.rgb << " mask " << mask;
        }
    }
    // Bytes no colour converts to are held on the way back.
    EXPECT_EQ(Im::ycbcr_to_rgb(0x00FFFFFFu), 0x00FF7DFFu);
    EXPECT_EQ(Im::ycbcr_to_rgb(0x00000000u), 0x00008700u);
}

TEST(ColourMatch, StatisticsOfARunAndOfNone) {
    const std::vector<uint32_t> run = {0x00100000u, 0x00300010u, 0x00100020u, 0x00300030u};
    const Im::YCbCrStatistics s = ColourMatchMeasured(run);
    EXPECT_DOUBLE_EQ(s.mean[0], 32.0);
    EXPECT_DOUBLE_EQ(s.deviation[0], 16.0);
    EXPECT_DOUBLE_EQ(s.mean[1], 0.0);
    EXPECT_DOUBLE_EQ(s.deviation[1], 0.0);
    EXPECT_DOUBLE_EQ(s.mean[2], 24.0);
    EXPECT_DOUBLE_EQ(s.deviation[2], std::sqrt(320.0));
    // The mask byte does not count.
    std::vector<uint32_t> masked = run;
    for (uint32_t& p : masked) p |= 0xC3000000u;
    const Im::YCbCrStatistics m = ColourMatchMeasured(masked);
    for (int c = 0; c < 3; ++c) {
        EXPECT_DOUBLE_EQ(m.mean[c], s.mean[c]);
        EXPECT_DOUBLE_EQ(m.deviation[c], s.deviation[c]);
    }
    const Im::YCbCrStatistics none = ColourMatchMeasured({});
    EXPECT_EQ(none.mean[0], 0.0);
    EXPECT_EQ(none.deviation[2], 0.0);
}

TEST(ColourMatch, BlendMovesByWeightAndScalesTheSpread) {
    Im::YCbCrStatistics own, theirs;
    for (int c = 0; c < 3; ++c) {
        own.mean[c] = 100.0;
        own.deviation[c] = 10.0;
        theirs.mean[c] = 200.0;
        theirs.deviation[c] = 30.0;
    }
    const struct {
        double lumaWeight, lumaFactor, chromaWeight, chromaFactor;
        double lumaMean, lumaDeviation, chromaMean, chromaDeviation;
    } cases[] = {
        {0.0, 1.0, 0.0, 1.0, 100.0, 10.0, 100.0, 10.0}, // own kept
        {1.0, 1.0, 1.0, 1.0, 200.0, 30.0, 200.0, 30.0}, // fully theirs
        {0.5, 1.0, 0.0, 1.0, 150.0, 20.0, 100.0, 10.0}, // luma only, halfway
        {0.0, 2.0, 1.0, 0.0, 100.0, 20.0, 200.0, 0.0},  // spreads doubled and gone
    };
    for (const auto& c : cases) {
        const Im::YCbCrStatistics b =
            Im::blended_statistics(own, theirs, c.lumaWeight, c.lumaFactor, c.chromaWeight, c.chromaFactor);
        EXPECT_DOUBLE_EQ(b.mean[0], c.lumaMean);
        EXPECT_DOUBLE_EQ(b.deviation[0], c.lumaDeviation);
        for (int ch = 1; ch < 3; ++ch) {
            EXPECT_DOUBLE_EQ(b.mean[ch], c.chromaMean);
            EXPECT_DOUBLE_EQ(b.deviation[ch], c.chromaDeviation);
        }
    }
}

TEST(ColourMatch, TransferShiftsScalesAndHoldsTheBytes) {
    Im::YCbCrStatistics from, to;
    for (int c = 0; c < 3; ++c) {
        from.mean[c] = 100.0;
        from.deviation[c] = 10.0;
        to.mean[c] = 120.0;
        to.deviation[c] = 20.0;
    }
    // Twice as far from the new mean; bytes past the ends are held.
    std::vector<uint32_t> run = {0x7F646E00u, 0x00FF0000u};
    Im::transfer_ycbcr(run.data(), run.size(), from, to);
    EXPECT_EQ(run[0], 0x7F788C00u); // 100 -> 120, 110 -> 140, 0 -> 0 (from -80)
    EXPECT_EQ(run[1], 0x00FF0000u); // 255 -> 430 held at 255
    // A run of one colour has no spread: every byte becomes the target mean.
    from.deviation[0] = from.deviation[1] = from.deviation[2] = 0.0;
    to.mean[0] = 60.4;
    to.mean[1] = 60.5;
    to.mean[2] = 300.0;
    std::vector<uint32_t> flat = {0x00646464u, 0x00646464u};
    Im::transfer_ycbcr(flat.data(), flat.size(), from, to);
    EXPECT_EQ(flat[0], 0x003C3DFFu);
    EXPECT_EQ(flat[1], flat[0]);
}

} // namespace
} // namespace imaging_test
