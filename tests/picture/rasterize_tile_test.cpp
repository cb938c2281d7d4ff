// The display tile rasteriser: span extents, the interpolation forms, the
// modes' span rules, neighbour sampling, the index guard, area averaging and
// the impasto shading pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "picture/display_scratch.h"
#include "picture/impasto_shading.h"
#include "picture/rasterize_tile.h"
#include "picture/tile_store.h"
#include "picture_fixture.h"
#include "prefs/performance_prefs.h"
#include "rip/orvella_rip.h"
#include "rip/tile.h"
#include "picture/memory_info.h"
#include "utility/color_mix.h"
#include "utility/simd_level.h"
#include "support/simd_form_environment.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace RIP = Zantiq::Orvella::RIP;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;
namespace display_scratch = Zantiq::Orvella::Picture::display_scratch;

namespace {

constexpr int kT = RIP::kTileSize;

Utility::COffsetAffine2D Map(int a, int b, int c, int d) {
    Utility::COffsetAffine2D m;
    m.Init(a, b, c, d, 0, 0, 0, 0);
    return m;
}

// A 240 x 240 tile whose pixel (x, y) is opaque with red x, green y.
std::vector<uint32_t> GradientTile() {
    std::vector<uint32_t> t(size_t(kT) * kT);
    for (int y = 0; y < kT; ++y)
        for (int x = 0; x < kT; ++x) t[size_t(y) * kT + x] = uint32_t(x) << 16 | uint32_t(y) << 8;
    return t;
}

const Rect kWholeTile{0, 0, kT, kT};

} // namespace

TEST(SpanExtents, Cases) {
    uint32_t row[100];
    struct Case {
        const char* name;
        int x, y, dx, dy, xmin, ymin, xmax, ymax;
        int skip, count;
        short walk;
    } cases[] = {
        {"inside, one to one", 0, 0, 65536, 0, 0, 0, 240 << 16, 240 << 16, 0, 100, Picture::kWalkHorizontal},
        {"enters from the left", -10 << 16, 0, 65536, 0, 0, 0, 240 << 16, 240 << 16, 10, 90,
         Picture::kWalkHorizontal},
        {"leaves at the right", 200 << 16, 0, 65536, 0, 0, 0, 240 << 16, 240 << 16, 0, 40,
         Picture::kWalkHorizontal},
        {"never enters", -200 << 16, 0, 65536, 0, 0, 0, 240 << 16, 240 << 16, 0, 0,
         Picture::kWalkHorizontal},
        {"moving away", -1 << 16, 0, -65536, 0, 0, 0, 240 << 16, 240 << 16, 0, 0, Picture::kWalkHorizontal},
        {"walks left from the right", 250 << 16, 0, -65536, 0, 0, 0, 240 << 16, 240 << 16, 11, 89,
         Picture::kWalkHorizontal},
        {"vertical walk", 5 << 16, 230 << 16, 0, 65536, 0, 0, 240 << 16, 240 << 16, 0, 10,
         Picture::kWalkVertical},
        {"row outside vertically", 5 << 16, 250 << 16, 65536, 0, 0, 0, 240 << 16, 240 << 16, 0, 0,
         Picture::kWalkHorizontal},
        {"diagonal", -5 << 16, -3 << 16, 65536, 65536, 0, 0, 240 << 16, 240 << 16, 5, 95,
         Picture::kWalkGeneral},
        {"zoomed out three times", 0, 0, 3 << 16, 0, 0, 0, 240 << 16, 240 << 16, 0, 80,
         Picture::kWalkHorizontal},
        {"zoomed in, half steps", 230 << 16, 0, 32768, 0, 0, 0, 240 << 16, 240 << 16, 0, 20,
         Picture::kWalkHorizontal},
        {"no step at all", 0, 0, 0, 0, 0, 0, 240 << 16, 240 << 16, 0, 100, Picture::kWalkGeneral},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint32_t* first;
        short count, walk;
        int sx, sy;
        Picture::DetermineRotatedPixelExtents(row, row + 100, c.x, c.y, c.dx, c.dy, c.ymin, c.xmin, c.ymax,
                                     c.xmax, first, count, sx, sy, walk);
        EXPECT_EQ(count, c.count);
        EXPECT_EQ(walk, c.walk);
        if (c.count > 0) {
            EXPECT_EQ(first - row, c.skip);
            EXPECT_EQ(sx, c.x + c.skip * c.dx);
            EXPECT_EQ(sy, c.y + c.skip * c.dy);
            // Every pixel of the span samples inside, the ones beside it outside.
            auto inside = [&](long i) {
                const long long x = c.x + c.dx * (long long)i, y = c.y + c.dy * (long long)i;
                return x >= c.xmin && x < c.xmax && y >= c.ymin && y < c.ymax;
            };
            EXPECT_TRUE(inside(c.skip));
            EXPECT_TRUE(inside(c.skip + c.count - 1));
            if (c.skip > 0) {
                EXPECT_FALSE(inside(c.skip - 1));
            }
            if (c.skip + c.count < 100) {
                EXPECT_FALSE(inside(c.skip + c.count));
            }
        }
    }
}

TEST(Bilinear, WholePositionsReturnTheTopLeftSample) {
    using Form = uint32_t (*)(int, int, uint32_t, uint32_t, uint32_t, uint32_t);
    const Form forms[] = {Picture::bilinear, Picture::bilinear_sse, Picture::bilinear_alpha, Picture::bilinear_alpha_sse};
    const uint32_t samples[][4] = {{0x00123456, 0x00FFFFFF, 0x00000000, 0x00808080},
                                   {0x00FFFFFF, 0x00000000, 0x00000000, 0x00000000},
                                   {0x40FF8000, 0x00000000, 0xFF000000, 0x00FFFFFF}};
    for (Form form : forms)
        for (const auto& s : samples) EXPECT_EQ(form(0, 0, s[0], s[1], s[2], s[3]), s[0]);
}

TEST(Bilinear, MixesByTheWeights) {
    // Midway between black and white on both axes.
    EXPECT_EQ(Picture::bilinear(128, 0, 0x00000000, 0x00FFFFFF, 0, 0x00FFFFFF), 0x00808080u);
    EXPECT_EQ(Picture::bilinear(128, 128, 0x00FF0000, 0x00FF0000, 0x000000FF, 0x000000FF) & 0xFF, 0x80u);
    // The plain form keeps p00's top byte; the alpha form averages it.
    EXPECT_EQ(Picture::bilinear(128, 0, 0x11000000, 0x99000000, 0, 0) >> 24, 0x11u);
    EXPECT_EQ(Picture::bilinear_alpha(255, 0, 0x00000000, 0xFE000000, 0, 0) >> 24, 0xFEu * 255 * 255 / 65025);
    // The fast forms agree with the exact ones within one step.
    for (int f = 0; f < 256; f += 17)
        for (uint32_t a : {0x00000000u, 0x00FF7F01u, 0x80123456u})
            for (uint32_t b : {0x00FFFFFFu, 0x000080FFu, 0x20ABCDEFu}) {
                const uint32_t exact = Picture::bilinear(f, 255 - f, a, b, b, a);
                const uint32_t fast = Picture::bilinear_sse(f, 255 - f, a, b, b, a);
                const uint32_t exactA = Picture::bilinear_alpha(f, 255 - f, a, b, b, a);
                const uint32_t fastA = Picture::bilinear_alpha_sse(f, 255 - f, a, b, b, a);
                for (int shift = 0; shift < 32; shift += 8) {
                    EXPECT_NEAR(int((exact >> shift) & 255), int((fast >> shift) & 255), 1);
                    EXPECT_NEAR(int((exactA >> shift) & 255), int((fastA >> shift) & 255), 1);
                }
            }
}

TEST(Bilinear, TransparentSamplesGiveNoColour) {
    // Colour comes only from the samples that are not fully transparent.
    EXPECT_EQ(Picture::bilinear_alpha(128, 0, 0xFFFF0000, 0x000000FF, 0, 0) & 0xFFFFFF, 0x0000FFu);
    // Four transparent samples: p00's colour, fully transparent.
    for (auto form : {Picture::bilinear_alpha, Picture::bilinear_alpha_sse})
        EXPECT_EQ(form(77, 200, 0xFF123456, 0xFF654321, 0xFFFFFFFF, 0xFF000000), 0xFF123456u);
}

class RasterizeTest : public PictureTest {
protected:
    void SetUp() override {
        PictureTest::SetUp();
        ASSERT_TRUE(RIP::IRIP::init());
        display_scratch::ensure();
        sAreaAveraging.setValue(false, nullptr);
    }
    void TearDown() override {
        sAreaAveraging.setValue(true, nullptr);
        RIP::RIPFloatCombine::FinalizeFloatCombine();
        PictureTest::TearDown();
    }

    // Rasterises a tile whose picture rectangle starts at (0, 0) into a
    // w x h window whose top-left maps to `origin`.
    std::vector<uint32_t> Draw(short mode, const Utility::COffsetAffine2D& map, int w, int h,
                               uint32_t* tile, int origin[2], bool hq, uint32_t* right = nullptr,
                               uint32_t* below = nullptr, uint32_t* belowRight = nullptr,
                               Rect visible = kWholeTile, uint32_t fill = 0xDEADBEEF,
                               uint8_t* mask = nullptr, std::vector<uint32_t>* run = nullptr) {
        std::vector<uint32_t> out(size_t(w) * h, fill);
        const Rect window{0, 0, int16_t(h), int16_t(w)};
        std::vector<uint32_t> scratch(size_t(2 * w) + 16);
        RasterizeTile(Picture::take_display_frame(), mode, map, window, origin, tile, right, below, belowRight, kWholeTile, kT,
                      visible, out.data(), window, run ? run->data() : scratch.data(), nullptr,
                      mask, nullptr, nullptr, nullptr, 65536, hq);
        return out;
    }
};

TEST_F(RasterizeTest, OneToOneCopiesPixelsBothSamplings) {
    std::vector<uint32_t> tile = GradientTile();
    int origin[2] = {10 << 16, 20 << 16};
    for (bool hq : {false, true}) {
        const auto out = Draw(Picture::kRasterPicture, Map(65536, 0, 0, 65536), 50, 30, tile.data(),
                              origin, hq);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 50; ++x)
                ASSERT_EQ(out[size_t(y) * 50 + x], tile[size_t(y + 20) * kT + x + 10])
                    << x << "," << y << " hq " << hq;
    }
}

TEST_F(RasterizeTest, QuarterTurnWalksDownAColumn) {
    std::vector<uint32_t> tile = GradientTile();
    // One window pixel right is one picture row down: a = 0.
    int origin[2] = {5 << 16, 0};
    const auto out = Draw(Picture::kRasterPicture, Map(0, 65536, -65536, 0), 40, 3, tile.data(), origin,
                          false);
    for (int x = 0; x < 40; ++x) EXPECT_EQ(out[size_t(x)], tile[size_t(x) * kT + 5]);
    // Row 1 maps to column 4, row 2 to column 3.
    EXPECT_EQ(out[40 + 7], tile[size_t(7) * kT + 4]);
}

TEST_F(RasterizeTest, CheckerboardFollowsWindowCells) {
    int origin[2] = {0, 0};
    const auto out = Draw(Picture::kRasterChecker, Map(65536, 0, 0, 65536), 20, 20, nullptr, origin,
                          false);
    for (auto [x, y, expected] : {std::tuple{0, 0, 0x00CCCCCCu}, std::tuple{8, 0, 0x00FFFFFFu},
                                  std::tuple{8, 8, 0x00CCCCCCu}, std::tuple{3, 12, 0x00FFFFFFu}})
        EXPECT_EQ(out[size_t(y) * 20 + x], expected) << x << "," << y;
}

TEST_F(RasterizeTest, BilinearAtTheLastColumnReadsTheRightNeighbour) {
    std::vector<uint32_t> tile(size_t(kT) * kT, 0x00000000), right(size_t(kT) * kT, 0x00FFFFFF);
    // Half a pixel into the last column.
    int origin[2] = {(kT - 1) * 65536 + 32768, 10 << 16};
    const Utility::COffsetAffine2D map = Map(65536, 0, 0, 65536);
    auto out = Draw(Picture::kRasterPicture, map, 1, 1, tile.data(), origin, true, right.data());
    EXPECT_EQ(out[0] & 0xFF, 0x80u);
    // Without the neighbour the last column repeats.
    out = Draw(Picture::kRasterPicture, map, 1, 1, tile.data(), origin, true);
    EXPECT_EQ(out[0], 0x00000000u);
    // At the last row, a missing lower tile repeats the top samples.
    int bottom[2] = {10 << 16, (kT - 1) * 65536 + 32768};
    tile[size_t(kT - 1) * kT + 10] = 0x00FFFFFF;
    out = Draw(Picture::kRasterPicture, map, 1, 1, tile.data(), bottom, true);
    EXPECT_EQ(out[0], 0x00FFFFFFu);
    std::vector<uint32_t> below(size_t(kT) * kT, 0x00000000);
    out = Draw(Picture::kRasterPicture, map, 1, 1, tile.data(), bottom, true, nullptr, below.data());
    EXPECT_EQ(out[0] & 0xFF, 0x7Fu);
}

TEST_F(RasterizeTest, SampleIndexBeyondTheTileIsDropped) {
    // A visible part one row too deep would read row 240: that pixel is left out.
    std::vector<uint32_t> tile = GradientTile();
    int origin[2] = {0, (kT - 1) << 16};
    const Rect tooDeep{0, 0, int16_t(kT + 1), kT};
    const auto out = Draw(Picture::kRasterPicture, Map(65536, 0, 0, 65536), 1, 2, tile.data(), origin,
                          false, nullptr, nullptr, nullptr, tooDeep);
    EXPECT_EQ(out[0], tile[size_t(kT - 1) * kT]);
    EXPECT_EQ(out[1], 0xDEADBEEFu);
}

TEST_F(RasterizeTest, LayerMaskSetsCoverage) {
    std::vector<uint32_t> tile(size_t(kT) * kT, 0x00102030);
    std::vector<uint8_t> mask(size_t(kT) * 4 * kT, 255);
    mask[0] = 0;
    mask[1] = 128;
    tile[3] = 0xFF405060; // transparent pixels stay as they are
    mask[3] = 0;
    int origin[2] = {0, 0};
    std::vector<uint32_t> run(64);
    RIP::IRIP::float_combine_setup(0xFFFF, false, 8, true, false, false, false, false, false);
    Draw(Picture::kRasterLayer, Map(65536, 0, 0, 65536), 4, 1, tile.data(), origin, false, nullptr,
         nullptr, nullptr, kWholeTile, 0, mask.data(), &run);
    EXPECT_EQ(run[0], 0xFF102030u);
    EXPECT_EQ(run[1], 0x80102030u);
    EXPECT_EQ(run[2], 0x01102030u);
    EXPECT_EQ(run[3], 0xFF405060u);
}

TEST_F(RasterizeTest, LayerSpansGoThroughTheCompositeProcedure) {
    std::vector<uint32_t> tile(size_t(kT) * kT, 0x800000FF); // half covered blue
    tile[1] = 0xFF00FF00;                                      // transparent
    int origin[2] = {0, 0};
    std::vector<uint32_t> run(64);
    RIP::IRIP::float_combine_setup(0xFFFF, false, 8, true, false, false, false, false, false);
    const auto out = Draw(Picture::kRasterLayer, Map(65536, 0, 0, 65536), 2, 1, tile.data(), origin,
                          false, nullptr, nullptr, nullptr, kWholeTile, 0x00FF0000, nullptr, &run);
    uint32_t expected = 0x00FF0000;
    RIP::IRIP::GetFloatCombineProc()(&expected, &tile[0], 1);
    EXPECT_EQ(out[0], expected);
    EXPECT_NE(out[0], 0x00FF0000u);
    EXPECT_EQ(out[1], 0x00FF0000u);
}

// A layer's spans replayed from a tape need no tile: each span composites the run the tape
// holds for it; a span whose run the tape does not hold (another length or place, or the tape
// used up) fails the tape and leaves the rows as they were, and a span recorded while the tile
// is given goes on the tape as sampled, with its length and window place.
TEST_F(RasterizeTest, LayerSpansReplayedFromATapeNeedNoTile) {
    std::vector<uint32_t> tile = GradientTile();
    int origin[2] = {3 << 16, 5 << 16};
    std::vector<uint32_t> run(64);
    RIP::IRIP::float_combine_setup(0xC000, false, 8, true, false, false, false, false, false);
    const auto composed = [](uint32_t under, uint32_t over) {
        RIP::IRIP::GetFloatCombineProc()(&under, &over, 1);
        return under;
    };
    Picture::layer_run_tape tape;
    Picture::tLayerRuns = &tape;
    const auto recorded = Draw(Picture::kRasterLayer, Map(65536, 0, 0, 65536), 6, 2, tile.data(), origin, false,
                               nullptr, nullptr, nullptr, kWholeTile, 0x00404040, nullptr, &run);
    ASSERT_FALSE(tape.failed);
    ASSERT_EQ(tape.words.size(), size_t(2 * 9));
    EXPECT_EQ(std::vector<uint32_t>(tape.words.begin(), tape.words.begin() + 3), (std::vector<uint32_t>{6, 0, 0}));
    EXPECT_EQ(std::vector<uint32_t>(tape.words.begin() + 9, tape.words.begin() + 12),
              (std::vector<uint32_t>{6, 0, 1}));
    EXPECT_EQ(tape.words[3], tile[size_t(5) * kT + 3]);
    EXPECT_EQ(recorded[7], composed(0x00404040, tile[size_t(6) * kT + 4]));
    // Replayed, with the tape's runs changed so that what shows can only come from it.
    for (size_t k = 12; k < 18; ++k) tape.words[k] = 0x00FF0000u | uint32_t(k);
    tape.replay = true;
    tape.at = 0;
    const auto replayed = Draw(Picture::kRasterLayer, Map(65536, 0, 0, 65536), 6, 2, nullptr, origin, false,
                               nullptr, nullptr, nullptr, kWholeTile, 0x00404040, nullptr, &run);
    EXPECT_FALSE(tape.failed);
    EXPECT_EQ(tape.at, tape.words.size());
    for (int x = 0; x < 6; ++x) {
        EXPECT_EQ(replayed[size_t(x)], recorded[size_t(x)]) << x;
        EXPECT_EQ(replayed[size_t(6 + x)], composed(0x00404040, 0x00FF0000u | uint32_t(12 + x))) << x;
    }
    // Rows of another length, a run recorded at another place, then rows beyond the tape's end:
    // the tape fails, the rows stay.
    const struct {
        const char* name;
        int width;
        bool moved, used;
    } misses[] = {{"another length", 5, false, false}, {"another place", 6, true, false}, {"used up", 6, false, true}};
    for (const auto& m : misses) {
        SCOPED_TRACE(m.name);
        tape.at = m.used ? tape.words.size() : 0;
        tape.failed = false;
        tape.words[1] = m.moved ? 1 : 0;
        const auto missed = Draw(Picture::kRasterLayer, Map(65536, 0, 0, 65536), m.width, 2, nullptr, origin, false,
                                 nullptr, nullptr, nullptr, kWholeTile, 0x00404040, nullptr, &run);
        EXPECT_TRUE(tape.failed);
        EXPECT_EQ(missed, std::vector<uint32_t>(size_t(m.width) * 2, 0x00404040u));
    }
    tape.words[1] = 0;
    // Without a tape being replayed a missing tile draws nothing.
    tape.replay = false;
    tape.failed = false;
    const size_t words = tape.words.size();
    const auto none = Draw(Picture::kRasterLayer, Map(65536, 0, 0, 65536), 6, 2, nullptr, origin, false, nullptr,
                           nullptr, nullptr, kWholeTile, 0x00404040, nullptr, &run);
    EXPECT_EQ(none, std::vector<uint32_t>(12, 0x00404040u));
    EXPECT_EQ(tape.words.size(), words);
    Picture::tLayerRuns = nullptr;
}

TEST_F(RasterizeTest, OverlayWeights) {
    struct Case {
        uint8_t v;
        uint16_t opacity;
        short mode;
        bool untouched;
        uint16_t weight;
    } cases[] = {
        {255, 0x8000, Picture::kRasterMaskOverlay, true, 0},
        {0, 0x8000, Picture::kRasterMaskOverlay, false, 0x8000},
        {0, 0xFFFF, Picture::kRasterMaskOverlay, false, 0xFF7F},
        {0, 0xFFFF, Picture::kRasterMaskOverlayInverted, true, 0},
        {255, 0x8000, Picture::kRasterMaskOverlayInverted, false, 0x8000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> mask(size_t(kT) * 4 * kT, c.v);
        uint32_t pixel = 0x00204060;
        const Rect window{0, 0, 1, 1};
        int origin[2] = {0, 0};
        RasterizeMaskTile(Picture::take_display_frame(), c.mode, Map(65536, 0, 0, 65536), window, origin, mask.data(),
                          kWholeTile, 4 * kT, kWholeTile, &pixel, window, nullptr, 0x00FF0000,
                          c.opacity);
        EXPECT_EQ(pixel,
                  c.untouched ? 0x00204060u : Utility::mix_colors(0x00204060, 0x00FF0000, c.weight))
            << int(c.v) << " " << c.opacity << " mode " << c.mode;
    }
}

TEST_F(RasterizeTest, MaskAloneShowsGrey) {
    std::vector<uint8_t> mask(size_t(kT) * 4 * kT, 0);
    mask[1] = 0x7F;
    uint32_t pixels[2] = {1, 1};
    const Rect window{0, 0, 1, 2};
    int origin[2] = {0, 0};
    RasterizeMaskTile(Picture::take_display_frame(), Picture::kRasterMaskAlone, Map(65536, 0, 0, 65536), window, origin, mask.data(),
                      kWholeTile, 4 * kT, kWholeTile, pixels, window, nullptr, 0, 0);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[1], 0x7F7F7Fu);
}

TEST_F(RasterizeTest, AreaAveragingAtHalfZoomTakesBlockMeans) {
    std::vector<uint32_t> tile(size_t(kT) * kT, 0x00000000);
    tile[0] = 0x00FF0000;
    tile[1] = 0x00FF0000; // block (0, 0): red 255, 255, 0, 0 -> 127
    tile[2] = 0xFF000000; // block (1, 0): all transparent
    tile[3] = 0xFF000000;
    tile[kT + 2] = 0xFF000000;
    tile[kT + 3] = 0xFF000000;
    uint8_t* mask = nullptr;
    const Picture::display_frame frame = Picture::take_display_frame();
    uint32_t* opaque = adjust_tb(frame, tile.data(), mask, 32768, kT, true, 0, nullptr);
    ASSERT_NE(opaque, tile.data());
    EXPECT_EQ(opaque[0], 0x007F0000u);
    uint32_t* alpha = adjust_tb(frame, tile.data(), mask, 32768, kT, false, 0, nullptr);
    EXPECT_EQ(alpha[1], 0xFFFFFFFFu);
    // Above 50 % nothing is reduced.
    EXPECT_EQ(adjust_tb(frame, tile.data(), mask, 40000, kT, true, 0, nullptr), tile.data());

    // The reduced tile's stride and the shift from picture positions to its own, by zoom.
    struct Params {
        int zoom, inverse, stride, shift;
    } params[] = {{32768, 131072, kT / 2, 1}, {22348, 192185, kT / 2, 1}, {65536 / 5, 327685, kT / 4, 2},
                  {65536 / 9, 589887, kT / 8, 3}, {65536 / 20, 1311040, kT / 16, 4}, {40000, 107374, kT, 0}};
    for (const Params& p : params) {
        int zoom = p.zoom, stride = kT;
        EXPECT_EQ(Picture::adjust_tb_params(zoom, stride), p.shift) << p.zoom;
        EXPECT_EQ(zoom, p.inverse) << p.zoom;
        EXPECT_EQ(stride, p.stride) << p.zoom;
    }
}

// A window pixel shows the same colour whichever window rectangle is drawn
// around it: on a reduced tile its position is the view's map of that pixel
// divided down, not one stepped from where the walk started. A view at about
// a third (its step an odd number of 16.16 units) and at about a ninth, each
// drawn whole and from starts inside the window.
TEST_F(RasterizeTest, ReducedTilesShowAPixelAlikeFromEveryStart) {
    std::vector<uint32_t> tile(size_t(kT) * kT);
    for (size_t i = 0; i < tile.size(); ++i) tile[i] = uint32_t(i * 2654435761u) & 0x00FFFFFFu;
    struct Case {
        const char* name;
        int zoom;
    } cases[] = {{"a third", 22348}, {"a ninth", 7283}};
    sAreaAveraging.setValue(true, nullptr);
    const Picture::display_frame frame = Picture::take_display_frame();
    ASSERT_TRUE(frame.area_averaging);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int step = int(65536.0 / c.zoom * 65536.0);
        const Utility::COffsetAffine2D map = Map(step, 0, 0, step);
        const int side = int(int64_t(kT) * 65536 / step);
        const Rect window{0, 0, int16_t(side), int16_t(side)};
        std::vector<uint32_t> scratch(size_t(2 * side) + 16);
        const auto draw = [&](int left, int top) {
            std::vector<uint32_t> out(size_t(side) * side, 0xDEADBEEF);
            const Rect dst{int16_t(top), int16_t(left), int16_t(side), int16_t(side)};
            int origin[2] = {left * step, top * step};
            RasterizeTile(frame, Picture::kRasterPicture, map, dst, origin, tile.data(), nullptr, nullptr, nullptr,
                          kWholeTile, kT, kWholeTile, out.data(), window, scratch.data(), nullptr, nullptr,
                          nullptr, nullptr, nullptr, c.zoom, true);
            return out;
        };
        const std::vector<uint32_t> whole = draw(0, 0);
        for (auto [left, top] : {std::pair{1, 1}, std::pair{side / 3, side / 2}, std::pair{side - 3, 7}}) {
            const std::vector<uint32_t> part = draw(left, top);
            for (int y = top; y < side; ++y)
                for (int x = left; x < side; ++x)
                    ASSERT_EQ(part[size_t(y) * side + x], whole[size_t(y) * side + x])
                        << "window (" << x << ", " << y << ") drawn from (" << left << ", " << top << ")";
        }
    }
}

// A view without rotation walks every row of a tile over the same columns: a rectangle drawn at
// once must give what its rows give drawn one at a time, at the zoomed-out views (reduced tiles,
// sampled at whole and at fractional spacing), for pictures and for layers of several methods
// and opacities, with a visible part that cuts rows and columns off.
TEST_F(RasterizeTest, UnrotatedRowsDrawnTogetherMatchRowsDrawnOneByOne) {
    std::vector<uint32_t> tile(size_t(kT) * kT);
    for (size_t i = 0; i < tile.size(); ++i) tile[i] = uint32_t(i * 2654435761u) & 0x7FFFFFFFu;
    sAreaAveraging.setValue(true, nullptr);
    const Picture::display_frame frame = Picture::take_display_frame();
    ASSERT_TRUE(frame.area_averaging);
    struct Layer {
        short method;
        unsigned short opacity;
    };
    const Layer layers[] = {{-1, 0}, {0, 0xFFFF}, {0, 0xA000}, {8, 0xFFFF}, {11, 0x6000}, {12, 0xC000}};
    const Rect visible{7, 3, 201, 230};
    for (int zoom : {0x4000, 0x2000, 7864, 21845}) {
        const int step = int(65536.0 / zoom * 65536.0);
        const Utility::COffsetAffine2D map = Map(step, 0, 0, step);
        const int side = int(int64_t(kT) * 65536 / step) + 2;
        const Rect window{0, 0, int16_t(side), int16_t(side)};
        std::vector<uint32_t> run(size_t(2 * side) + 16);
        for (const Layer& layer : layers) {
            SCOPED_TRACE(testing::Message() << "zoom " << zoom << ", method " << layer.method);
            const short mode = layer.method < 0 ? Picture::kRasterPicture : Picture::kRasterLayer;
            if (layer.method >= 0)
                RIP::IRIP::float_combine_setup(layer.opacity, false, layer.method, true, false, false,
                                               false, false, false);
            // Window rows top..bottom - 1, the window's top-left at picture (-3.3, -1.7) pixels.
            const auto draw = [&](std::vector<uint32_t>& out, int top, int bottom) {
                const Rect dst{int16_t(top), 0, int16_t(bottom), int16_t(side)};
                int origin[2] = {-216269, top * step - 111411};
                RasterizeTile(frame, mode, map, dst, origin, tile.data(), nullptr, nullptr, nullptr,
                              kWholeTile, kT, visible, out.data(), window, run.data(), nullptr, nullptr,
                              nullptr, nullptr, nullptr, zoom, true);
            };
            std::vector<uint32_t> together(size_t(side) * side), alone(together.size());
            for (size_t i = 0; i < together.size(); ++i) together[i] = alone[i] = uint32_t(i * 40503u);
            draw(together, 0, side);
            for (int row = 0; row < side; ++row) draw(alone, row, row + 1);
            ASSERT_EQ(together, alone);
        }
    }
}

TEST_F(RasterizeTest, SixteenthLevelIsBuiltFromTheCachedEighth) {
    RIP::IPictureDatabase* db = tile_store::create(kT, kT, 0x00000000, RIP::tile_data_pixels, 0, 0);
    ASSERT_TRUE(tile_store::live(db));
    std::vector<uint32_t> rowWords(kT);
    for (int y = 0; y < kT; ++y) {
        for (int x = 0; x < kT; ++x) rowWords[size_t(x)] = uint32_t((x / 16 + y / 16) % 2 ? 0xF0 : 0x10);
        ASSERT_TRUE(tile_store::put_row(db, y, 0, kT, rowWords.data()));
    }
    RIP::ITile* t = tile_store::load_tile_for_display(db, 0, 0);
    RIP::ITileControl* control = tile_store::tile_control(db, 0, 0);
    ASSERT_NE(t, nullptr);
    Picture::display_frame frame = Picture::take_display_frame();
    frame.cached_reduction = 2;
    uint8_t* mask = nullptr;
    uint32_t* eighth = adjust_tb(frame, tile_store::tile_pixels(t), mask, 65536 / 8, kT, true, 0, control);
    EXPECT_FALSE(control->CacheStale(RIP::ITileControl::cache_eighth));
    EXPECT_EQ(eighth[0], 0x10u);
    EXPECT_EQ(eighth[2], 0xF0u); // 16-pixel cells, 8-pixel blocks
    // Mark the cached eighth so the sixteenth shows it was the source.
    auto* cached = const_cast<uint32_t*>(static_cast<const uint32_t*>(control->Cache(RIP::ITileControl::cache_eighth)));
    cached[0] = cached[1] = cached[30] = cached[31] = 0x40;
    uint32_t* sixteenth = adjust_tb(frame, tile_store::tile_pixels(t), mask, 65536 / 16, kT, true, 0, control);
    EXPECT_EQ(sixteenth[0], 0x40u);
    EXPECT_FALSE(control->CacheStale(RIP::ITileControl::cache_sixteenth));
    tile_store::dispose(db);
}

// With reductions cached from 1/2 on, a level is made from the next finer one whatever zooms were
// shown before (the finer ones are made first where missing), and a tile shown without its cache
// (as under a stroke, in the thread's scratch) is reduced the same way: at 1/4 and 1/8, opaque and
// with transparency, its pixels equal a chain of 2 x 2 means.
TEST_F(RasterizeTest, CachedLevelsAreMadeFromTheFinerOnesWhateverWasShownBefore) {
    RIP::IPictureDatabase* db = tile_store::create(kT, kT, 0x00000000, RIP::tile_data_pixels, 0, 0);
    ASSERT_TRUE(tile_store::live(db));
    std::vector<uint32_t> rowWords(kT);
    for (int y = 0; y < kT; ++y) {
        for (int x = 0; x < kT; ++x)
            rowWords[size_t(x)] = uint32_t((x * 37 + y * 11) % 101) << 24 | uint32_t(x * 7 + y * 3) % 256 << 16 |
                                  uint32_t(x * y + 5) % 253 << 8 | uint32_t(x ^ y) % 251;
        ASSERT_TRUE(tile_store::put_row(db, y, 0, kT, rowWords.data()));
    }
    RIP::ITile* t = tile_store::load_tile_for_display(db, 0, 0);
    RIP::ITileControl* control = tile_store::tile_control(db, 0, 0);
    ASSERT_NE(t, nullptr);
    const uint32_t* pixels = tile_store::tile_pixels(t);
    Picture::display_frame frame = Picture::take_display_frame();
    frame.cached_reduction = 2;
    // The 2 x 2 means, level after level, by the reduction's rule.
    const auto halve = [](const std::vector<uint32_t>& from, int side, bool opaque) {
        std::vector<uint32_t> out(size_t(side / 2) * size_t(side / 2));
        for (int y = 0; y < side / 2; ++y)
            for (int x = 0; x < side / 2; ++x) {
                uint64_t sum[4] = {0, 0, 0, 0}, weight = 0;
                for (int q = 0; q < 4; ++q) {
                    const uint32_t v = from[size_t(2 * y + q / 2) * side + size_t(2 * x + q % 2)];
                    const uint32_t w = opaque ? 1 : 255 - (v >> 24);
                    sum[3] += v >> 24;
                    for (int c = 0; c < 3; ++c) sum[c] += uint64_t((v >> (16 - 8 * c)) & 255) * w;
                    weight += w;
                }
                uint32_t& o = out[size_t(y) * (side / 2) + x];
                if (opaque) o = uint32_t(sum[0] / 4) << 16 | uint32_t(sum[1] / 4) << 8 | uint32_t(sum[2] / 4);
                else if (weight == 0) o = 0xFFFFFFFFu;
                else o = uint32_t(sum[3] / 4) << 24 | uint32_t(sum[0] / weight) << 16 | uint32_t(sum[1] / weight) << 8 |
                         uint32_t(sum[2] / weight);
            }
        return out;
    };
    for (bool opaque : {true, false}) {
        SCOPED_TRACE(opaque ? "opaque" : "with transparency");
        std::vector<uint32_t> chain[3];
        chain[0] = halve(std::vector<uint32_t>(pixels, pixels + size_t(kT) * kT), kT, opaque);
        chain[1] = halve(chain[0], kT / 2, opaque);
        chain[2] = halve(chain[1], kT / 4, opaque);
        control->DisposeCache();
        uint8_t* mask = nullptr;
        // 1/8 first, then 1/4 and 1/2, then without the cache.
        for (int level : {2, 1, 0}) {
            const int side = kT >> (level + 1);
            const uint32_t* cached = adjust_tb(frame, tile_store::tile_pixels(t), mask, 32768 >> level, kT, opaque, 0, control);
            const uint32_t* scratch = adjust_tb(frame, tile_store::tile_pixels(t), mask, 32768 >> level, kT, opaque, 0, nullptr);
            for (int i = 0; i < side * side; ++i) {
                ASSERT_EQ(cached[i], chain[level][size_t(i)]) << "cached 1/" << (2 << level) << " at " << i;
                ASSERT_EQ(scratch[i], chain[level][size_t(i)]) << "uncached 1/" << (2 << level) << " at " << i;
            }
        }
    }
    control->DisposeCache();
    tile_store::dispose(db);
}

TEST_F(RasterizeTest, FlatHeightsLeaveColoursAsTheyAre) {
    const int w = 30, h = 20;
    std::vector<uint32_t> band(size_t(w) * h, Picture::kDepthBase), view(size_t(w) * h);
    for (size_t i = 0; i < view.size(); ++i) view[i] = uint32_t(i * 2654435761u) & 0xFFFFFF;
    const std::vector<uint32_t> before = view;
    const Rect window{0, 0, int16_t(h), int16_t(w)};
    int origin[2] = {0, 0};
    const Picture::CEmap lighting;
    for (bool hq : {false, true}) {
        RasterizeTile(Picture::take_display_frame(), Picture::kRasterImpasto, Map(65536, 0, 0, 65536), window, origin, band.data(),
                      nullptr, nullptr, nullptr, window, w, window, view.data(), window, nullptr,
                      &lighting, nullptr, nullptr, nullptr, nullptr, 65536, hq);
        EXPECT_EQ(view, before);
    }
    // At 150 % the last band row and column are sampled with fractions: the
    // block positions beyond the band are never read.
    const int zw = w * 3 / 2, zh = h * 3 / 2;
    std::vector<uint32_t> zoomed(size_t(zw) * zh, 0x00336699);
    const Rect zoomWindow{0, 0, int16_t(zh), int16_t(zw)};
    RasterizeTile(Picture::take_display_frame(), Picture::kRasterImpasto, Map(43690, 0, 0, 43690), zoomWindow, origin, band.data(),
                  nullptr, nullptr, nullptr, window, w, window, zoomed.data(), zoomWindow,
                  nullptr, &lighting, nullptr, nullptr, nullptr, nullptr, 98304, true);
    for (uint32_t p : zoomed) ASSERT_EQ(p, 0x00336699u);
}

TEST_F(RasterizeTest, SlopesFacingTheUpperLeftAreLit) {
    // A ridge: heights rise to column 10 and fall after it, so the left flank
    // faces the light and the right flank faces away.
    const int w = 21, h = 5;
    std::vector<uint32_t> band(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) band[size_t(y) * w + x] = Picture::kDepthBase + 4 * uint32_t(10 - std::abs(x - 10));
    const Rect window{0, 0, int16_t(h), int16_t(w)};
    int origin[2] = {0, 0};
    const Picture::CEmap lighting;
    for (bool hq : {false, true}) {
        std::vector<uint32_t> view(size_t(w) * h, 0x00808080);
        RasterizeTile(Picture::take_display_frame(), Picture::kRasterImpasto, Map(65536, 0, 0, 65536), window, origin, band.data(),
                      nullptr, nullptr, nullptr, window, w, window, view.data(), window, nullptr,
                      &lighting, nullptr, nullptr, nullptr, nullptr, 65536, hq);
        const uint32_t lit = view[2 * w + 5] & 0xFF, shaded = view[2 * w + 15] & 0xFF;
        EXPECT_GT(lit, 0x80u) << "hq " << hq;
        EXPECT_LT(shaded, 0x80u) << "hq " << hq;
        // The first column has no left neighbour: treated as level, never read before the band.
        EXPECT_EQ(view[0] & 0xFF, 0x80u);
    }
}

// Every instruction-set form shades alike at 100 %: heights whose steps fall inside, on and
// beyond the edges of the small gradients' table (-64..63), flat runs, steps each pixel, a top
// byte that is not height, colours at both ends, under a plain and an over-exposed lighting, for
// spans of several lengths starting at several columns.
TEST_F(RasterizeTest, ImpastoFormsShadeAlike) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    const int w = 181, h = 6;
    const int steps[] = {0, 0, 0, 1, -1, 5, -7, 63, -64, 64, -65, 0, 200, -300, 2, 2, 2, 2, 2, 2, 2, 2, 2, -3, 62, -63};
    const int nSteps = int(sizeof steps / sizeof steps[0]);
    std::vector<uint32_t> band(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        int height = 4000 + 37 * y * (y % 2 ? -1 : 1);
        for (int x = 0; x < w; ++x) {
            // Steps repeated over runs of irregular length.
            height += steps[((x / (1 + (x + y) % 9)) * 5 + y * 3) % nSteps];
            band[size_t(y) * w + x] = (uint32_t(x * 97 + y) << 24) | (Picture::kDepthBase + uint32_t(height));
        }
    }
    std::vector<uint32_t> view(size_t(w) * h);
    for (size_t i = 0; i < view.size(); ++i)
        view[i] = i % 13 == 0 ? 0xFFFFFFFFu : i % 11 == 0 ? 0xFF000000u : uint32_t(i * 2654435761u);
    Picture::CEmap plain, bright;
    bright.exposure = 3.0f;
    bright.amount = 250;
    ASSERT_TRUE(bright.compute_map());
    const simd::Level was = simd::active_level();
    for (const Picture::CEmap* lighting : {&plain, &bright})
        for (int left : {0, 1, 3, 8}) {
            const int span = w - left - (left % 3);
            const Rect window{0, 0, int16_t(h), int16_t(span)};
            const Rect bandRect{0, 0, int16_t(h), int16_t(w)};
            int origin[2] = {left * 65536, 0};
            std::vector<uint32_t> want;
            for (simd::Level form : {simd::Level::sse2, simd::Level::avx2}) {
                if (int(form) > int(simd::detected_level())) continue;
                simd::set_active_level(form);
                std::vector<uint32_t> got(size_t(span) * h);
                for (int y = 0; y < h; ++y)
                    std::copy_n(view.begin() + size_t(y) * w + left, span, got.begin() + size_t(y) * span);
                RasterizeTile(Picture::take_display_frame(), Picture::kRasterImpasto, Map(65536, 0, 0, 65536), window,
                              origin, band.data(), nullptr, nullptr, nullptr, bandRect, w, bandRect, got.data(), window,
                              nullptr, lighting, nullptr, nullptr, nullptr, nullptr, 65536, false);
                if (want.empty()) {
                    want = got;
                    continue;
                }
                for (size_t i = 0; i < got.size(); ++i)
                    ASSERT_EQ(got[i], want[i]) << simd::level_name(form) << " left " << left << " pixel " << i;
            }
        }
    simd::set_active_level(was);
}

namespace {

// The normals a test frame keeps: runs of one normal of any length, normals changing pixel by
// pixel, the flat normal, normals at and beyond the map's rim (a unit normal is 2032 long; the
// lighting limits its normal at 4096) and pixels without a normal.
std::vector<uint32_t> KeptNormals(size_t n) {
    const int16_t edges[][2] = {{0, 0},        {2032, 0},     {-2032, 0},    {0, 2032},      {0, -2032},
                                {2047, 2047},  {-2047, 2047}, {2047, -2047}, {4000, -4000}, {32767, -32768},
                                {-32768, 100}, {1, -1},       {-16, 16},     {1437, -1437}};
    std::vector<uint32_t> normals(n);
    uint32_t key = 0;
    for (size_t i = 0; i < n; ++i) {
        if (i % 7 == 0 || (i > 100 && i % 3 == 0)) {
            const size_t pick = (i * 5 / 7) % 20;
            const int16_t x = pick < 14 ? edges[pick][0] : int16_t(int(i * 37 % 601) - 300);
            const int16_t y = pick < 14 ? edges[pick][1] : int16_t(int(i * 53 % 577) - 288);
            key = uint32_t(uint16_t(x)) << 16 | uint16_t(y);
        }
        normals[i] = (i % 19 == 4 || (i >= 40 && i < 56) || i % 23 == 22) ? Picture::kNoNormal : key;
    }
    return normals;
}

// The view colours under them: black, white, saturated channels and mixed ones, alpha set.
std::vector<uint32_t> ViewColours(size_t n) {
    std::vector<uint32_t> view(n);
    for (size_t i = 0; i < n; ++i)
        view[i] = i % 13 == 0 ? 0xFFFFFFFFu : i % 11 == 0 ? 0xFF000000u : i % 17 == 0 ? 0x00FF00FFu
                                                                                      : uint32_t(i * 2654435761u);
    return view;
}

// What the scalar rule gives each pixel: CEmap::shade_colour of the normal's light, alpha 0;
// pixels without a normal keep their colour.
std::vector<uint32_t> ShadedByRule(const Picture::CEmap& lighting, const std::vector<uint32_t>& view,
                                   const uint32_t* normals) {
    std::vector<uint32_t> out(view);
    for (size_t i = 0; i < view.size(); ++i) {
        if (normals[i] == Picture::kNoNormal) continue;
        const int16_t normal[2] = {int16_t(normals[i] >> 16), int16_t(normals[i] & 0xFFFF)};
        const uint16_t colour[3] = {uint16_t(((view[i] >> 16) & 0xFF) * 16), uint16_t(((view[i] >> 8) & 0xFF) * 16),
                                    uint16_t((view[i] & 0xFF) * 16)};
        out[i] = Picture::CEmap::shade_colour(Picture::impasto_light(lighting, normal), colour);
    }
    return out;
}

// A lighting whose reflection shows a clone source the test changes between frames.
struct cloned_lighting : Picture::CEmap {
    short tint = 0;
    bool get_clone_color(int x, int y, short* out) const override {
        for (int k = 0; k < 3; ++k) out[k] = short((x * (k + 1) + y + tint) % 4096);
        return true;
    }
};

// The forms this machine has, each set in turn: sse2, avx2, avx2 with its 512-bit form.
struct shading_form {
    const char* name;
    Utility::simd::Level level;
    bool wide;
};
std::vector<shading_form> FormsHere() {
    namespace simd = Utility::simd;
    std::vector<shading_form> forms{{"sse2", simd::Level::sse2, false}};
    if (simd::detected_level() == simd::Level::avx2) {
        forms.push_back({"avx2", simd::Level::avx2, false});
        const bool was = simd::avx512_active();
        if (simd::set_avx512_active(true)) forms.push_back({"avx512", simd::Level::avx2, true});
        simd::set_avx512_active(was);
    }
    return forms;
}

} // namespace

// Kept normals shade every pixel as the scalar rule does, in every form, over any part of the
// kept rectangle (unaligned starts, every length to 40 and long ones), under lightings that
// take the values beyond 0..4095 and the map's rim.
TEST(IndexedNormals, FormsShadeAsTheScalarRule) {
    namespace simd = Utility::simd;
    const size_t n = 211;
    const std::vector<uint32_t> normals = KeptNormals(n), view = ViewColours(n);
    Picture::CEmap plain, bright, grey;
    bright.exposure = 3.0f;
    bright.shine = 4096;
    bright.num_illuminants = 2;
    bright.illuminants[1] = {0, 3, 1.8f, {-0.6f, 0.5f, 0.3f}, {0.2f, 1.0f, 0.5f}};
    bright.init_lightvec();
    ASSERT_TRUE(bright.compute_map());
    grey.picture = 0; // only the relief: mul 0
    Picture::indexed_normals kept;
    ASSERT_TRUE(kept.assign(normals.data(), n));
    ASSERT_EQ(kept.size(), n);
    const simd::Level was = simd::active_level();
    const bool wasWide = simd::avx512_active();
    for (const Picture::CEmap* lighting :
         std::initializer_list<const Picture::CEmap*>{nullptr, &plain, &bright, &grey}) {
        const std::vector<uint32_t> want =
            ShadedByRule(lighting ? *lighting : Picture::default_emap(), view, normals.data());
        ASSERT_TRUE(kept.prepare(lighting));
        for (const shading_form& form : FormsHere()) {
            simd::set_active_level(form.level);
            simd::set_avx512_active(form.wide);
            std::vector<size_t> counts;
            for (size_t c = 0; c <= 40; ++c) counts.push_back(c);
            counts.push_back(n - 5);
            for (size_t from : {size_t(0), size_t(1), size_t(3), size_t(5)})
                for (size_t count : counts) {
                    std::vector<uint32_t> got(view);
                    kept.shade(got.data(), from, count);
                    for (size_t i = 0; i < n; ++i)
                        ASSERT_EQ(got[i], i >= from && i < from + count ? want[i] : view[i])
                            << form.name << " from " << from << " count " << count << " pixel " << i;
                }
        }
    }
    simd::set_active_level(was);
    simd::set_avx512_active(wasWide);
    ORVELLA_SAY_SIMD_FORMS_NOT_RUN();
}

// The lights follow the lighting from frame to frame while the indices stay: a lighting whose
// map or surface values changed, the same values in another lighting, a clone source that
// changed between two frames under a reflection.
TEST(IndexedNormals, LightsFollowTheLightingBetweenFrames) {
    const size_t n = 150;
    const std::vector<uint32_t> normals = KeptNormals(n), view = ViewColours(n);
    Picture::indexed_normals kept;
    ASSERT_TRUE(kept.assign(normals.data(), n));
    Picture::CEmap lighting;
    cloned_lighting cloned;
    cloned.reflection = 1500;
    const auto frame = [&](const Picture::CEmap& l, const char* what) {
        SCOPED_TRACE(what);
        std::vector<uint32_t> got(view);
        ASSERT_TRUE(kept.prepare(&l));
        kept.shade(got.data(), 0, n);
        EXPECT_EQ(got, ShadedByRule(l, view, normals.data()));
    };
    frame(lighting, "first frame");
    frame(lighting, "the same lighting again");
    lighting.illuminants[0].direction[0] = 0.8f;
    lighting.illuminants[0].direction[2] = 0.6f;
    lighting.illuminants[0].color[1] = 0.3f;
    ASSERT_TRUE(lighting.compute_map());
    frame(lighting, "the light moved and coloured");
    lighting.shine = 4000;
    frame(lighting, "more shine");
    lighting.picture = 1000;
    frame(lighting, "less picture");
    Picture::CEmap copy(lighting);
    frame(copy, "a copy of the lighting");
    Picture::CEmap unmapped;
    unmapped.emap_size = 1;
    frame(unmapped, "no map");
    frame(cloned, "a reflection");
    cloned.tint = 700;
    frame(cloned, "the clone source changed");
    frame(lighting, "back to the first lighting");
}

// More distinct normals than the table takes (a sixteenth of the pixels, at least 65536) are
// refused and nothing is kept; normals all absent index as nothing to shade.
TEST(IndexedNormals, TooManyNormalsAreRefused) {
    std::vector<uint32_t> normals(70000);
    for (size_t i = 0; i < normals.size(); ++i) normals[i] = uint32_t(i * 7);
    Picture::indexed_normals kept;
    EXPECT_FALSE(kept.assign(normals.data(), normals.size()));
    EXPECT_EQ(kept.size(), 0u);
    normals.resize(65536);
    EXPECT_TRUE(kept.assign(normals.data(), normals.size()));
    std::fill(normals.begin(), normals.end(), Picture::kNoNormal);
    ASSERT_TRUE(kept.assign(normals.data(), 37));
    ASSERT_TRUE(kept.prepare(nullptr));
    std::vector<uint32_t> view = ViewColours(37), got(view);
    kept.shade(got.data(), 0, 37);
    EXPECT_EQ(got, view);
}

// A picture's heights add into the field: 24-bit sums clamped at the top, each height first
// limited by a positive ceiling, the field word's top byte kept.
// At 100 % every form shades each pixel as the scalar rule does (CEmap::shade_colour of the light
// of its gradient's normal): gradients inside, on and beyond the small gradients' table (-65..65)
// in runs of irregular length, large ones mixed in, so that groups of pixels mix small and large
// ones and runs start and end anywhere in a group; spans of every length to 40 and long ones, at
// unaligned starts, to the band's right edge; the band's first row (no row above) and first
// column (no pixel on the left); the default lighting and two others.
TEST_F(RasterizeTest, FullViewImpastoFormsShadeAsTheScalarRule) {
    namespace simd = Utility::simd;
    const int w = 233, h = 5;
    // Steps toward the pixel on the left along the first row, and toward the pixel above down
    // each column (which move the later rows' steps along them a little), held over runs of 1
    // to 23 pixels; between columns 70 and 150 a pixel in 13 steps far.
    const int across[] = {0, 0, 1, -1, 2, -3, 7, -7, 57, -61, 63, -64, 31, -32, 0, 5, 3, -20, 12, -9};
    const int down[] = {0, 1, -1, 0, 2, -2, 0, 1, -1, 3, 0, 0, 1, -1, 63, 0, -64, 0, 2, -1};
    const int large[] = {200, -300, 1000, -4000, 129};
    const auto inRuns = [](const int* values, int x, int first) {
        const int lengths[] = {1, 3, 2, 7, 16, 1, 1, 5, 23, 4, 9, 2, 12, 1, 6};
        int run = first;
        for (int at = lengths[run % 15]; at <= x; at += lengths[run % 15]) ++run;
        return values[(run * 7 + first) % 20];
    };
    std::vector<uint32_t> band(size_t(w) * h);
    std::vector<int> heights(size_t(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool far = x >= 70 && x < 150;
            int& here = heights[size_t(y) * w + x];
            if (y == 0)
                here = x == 0 ? 100000
                              : heights[size_t(x) - 1] - (far && x % 13 == 0 ? large[x % 5] : inRuns(across, x, 0));
            else
                here = heights[size_t(y - 1) * w + x] +
                       (far && (x + 2 * y) % 17 == 0 ? large[(x * 3 + y) % 5] : inRuns(down, x, 3 * y));
            band[size_t(y) * w + x] = (uint32_t(x * 31 + y) << 24) | uint32_t(int(Picture::kDepthBase) + here);
        }
    const std::vector<uint32_t> view = ViewColours(band.size());
    Picture::CEmap bright, deep;
    bright.exposure = 3.0f;
    bright.shine = 4096;
    bright.amount = 250;
    bright.num_illuminants = 2;
    bright.illuminants[1] = {0, 3, 1.8f, {-0.6f, 0.5f, 0.3f}, {0.2f, 1.0f, 0.5f}};
    bright.init_lightvec();
    ASSERT_TRUE(bright.compute_map());
    // A negative shine takes values below 0.
    deep.amount = 37;
    deep.picture = 2500;
    deep.shine = -4096;
    ASSERT_TRUE(deep.compute_map());
    const simd::Level was = simd::active_level();
    const bool wasWide = simd::avx512_active();
    const Rect bandRect{0, 0, int16_t(h), int16_t(w)};
    for (const Picture::CEmap* lighting : std::initializer_list<const Picture::CEmap*>{nullptr, &bright, &deep}) {
        const Picture::CEmap& rule = lighting ? *lighting : Picture::default_emap();
        std::vector<uint32_t> want(view.size());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t at = size_t(y) * w + x;
                const int gx = x > 0 ? heights[at - 1] - heights[at] : 0;
                const int gy = y > 0 ? heights[at] - heights[at - w] : 0;
                int16_t normal[2];
                Picture::impasto_gradient_normal(gx, gy, rule.depth_scale(), normal);
                const uint16_t colour[3] = {uint16_t(((view[at] >> 16) & 0xFF) * 16),
                                            uint16_t(((view[at] >> 8) & 0xFF) * 16), uint16_t((view[at] & 0xFF) * 16)};
                want[at] = Picture::CEmap::shade_colour(Picture::impasto_light(rule, normal), colour);
            }
        for (const shading_form& form : FormsHere()) {
            simd::set_active_level(form.level);
            simd::set_avx512_active(form.wide);
            for (int left : {0, 1, 2, 3, 5, 17, 100}) {
                std::vector<int> counts;
                for (int c = 1; c <= 40; ++c) counts.push_back(c);
                counts.push_back(w - 150 - left % 3);
                counts.push_back(w - left);
                for (int count : counts) {
                    if (left + count > w) continue;
                    const Rect window{0, 0, int16_t(h), int16_t(count)};
                    int origin[2] = {left * 65536, 0};
                    std::vector<uint32_t> got(size_t(count) * h);
                    for (int y = 0; y < h; ++y)
                        std::copy_n(view.begin() + size_t(y) * w + left, count, got.begin() + size_t(y) * count);
                    RasterizeTile(Picture::take_display_frame(), Picture::kRasterImpasto, Map(65536, 0, 0, 65536),
                                  window, origin, band.data(), nullptr, nullptr, nullptr, bandRect, w, bandRect,
                                  got.data(), window, nullptr, lighting, nullptr, nullptr, nullptr, nullptr, 65536,
                                  false);
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < count; ++x)
                            ASSERT_EQ(got[size_t(y) * count + x], want[size_t(y) * w + left + x])
                                << form.name << " left " << left << " count " << count << " row " << y << " column "
                                << left + x;
                }
            }
        }
    }
    simd::set_active_level(was);
    simd::set_avx512_active(wasWide);
    ORVELLA_SAY_SIMD_FORMS_NOT_RUN();
}

TEST(DepthCompositeAdd, Cases) {
    const struct {
        uint32_t field, height;
        int ceiling;
        uint32_t expected;
    } cases[] = {
        {Picture::kDepthBase, 0x40, 0, Picture::kDepthBase + 0x40},
        {0xAB000010u, 0x22000005u, 0, 0xAB000015u},       // only the low 24 bits count
        {0x00FFFFF0u, 0x20, 0, 0x00FFFFFFu},              // clamped at the top
        {0x7FFFFFFFu, 0x00FFFFFFu, 0, 0x7FFFFFFFu},
        // With a ceiling the heights are a layer's, taken from the flat level.
        {Picture::kDepthBase, Picture::kDepthFlat + 0x90000, 0x78000, Picture::kDepthBase + 0x78000}, // limited by the ceiling
        {Picture::kDepthBase, Picture::kDepthFlat + 0x70000, 0x78000, Picture::kDepthBase + 0x70000},
        {Picture::kDepthBase, Picture::kDepthFlat, 0x78000, Picture::kDepthBase},                    // flat
        {Picture::kDepthBase, Picture::kDepthFlat - 1, 0x78000, Picture::kDepthBase},                // below flat counts as flat
        {Picture::kDepthBase, 0x100, -5, Picture::kDepthBase + 0x100},      // no ceiling
        {0x00000000u, 0x00FFFFFFu, 0x7FFFFFFF, 0x00FFFFFFu - Picture::kDepthFlat},
    };
    for (const auto& c : cases) {
        // In a long run too, where the loop works several words at once.
        std::vector<uint32_t> field(37, c.field), heights(37, c.height);
        Umbral::depth_composite_add(field.data(), heights.data(), nullptr, c.ceiling, int(field.size()));
        for (uint32_t v : field) ASSERT_EQ(v, c.expected) << std::hex << c.field << " + " << c.height;
    }
}
