// Depth of Field's lens aperture: its extent by radius, its weight tables,
// the footprint at a plain and a wrapping edge, the weighted sums of each
// mode, and the pass that picks an aperture by each pixel's steering value.
#include "imaging_fixture.h"

#include "imaging/depth_of_field.h"
#include "utility/simd_level.h"

#include <cstdint>
#include <map>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace imaging_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

TEST(LensAperture, TheExtentIsTheRadiusLessAHalfRoundedUp) {
    const struct {
        int32_t radius;
        int extent;
    } cases[] = {{0x8000, 0}, {0x10000, 1}, {0x18000, 1}, {0x18001, 2}, {0x28000, 2}, {0x30000, 3}, {100 << 16, 100}};
    for (const auto& k : cases)
        EXPECT_EQ(Im::LensAperture(k.radius).extent(), k.extent) << k.radius;
}

TEST(LensAperture, WeightsFallToZeroAtTheRadiusAndSumToOne) {
    Im::LensAperture half(0x8000);
    ASSERT_TRUE(half.compute());
    EXPECT_EQ(half.weights(), std::vector<int32_t>{65536});
    // Radius 1: the neighbours lie at distance 1 and weigh nothing.
    Im::LensAperture one(0x10000);
    ASSERT_TRUE(one.compute());
    EXPECT_EQ(one.weights(), (std::vector<int32_t>{0, 0, 0, 0, 65536, 0, 0, 0, 0}));
    Im::LensAperture three(3 << 16);
    ASSERT_TRUE(three.compute());
    const std::vector<int32_t>& w = three.weights();
    ASSERT_EQ(w.size(), 49u);
    for (int i = -3; i <= 3; ++i)
        for (int j = -3; j <= 3; ++j) {
            const int32_t v = w[size_t((i + 3) * 7 + j + 3)];
            if (i * i + j * j >= 9) EXPECT_EQ(v, 0) << i << "," << j;
            else EXPECT_GT(v, 0) << i << "," << j;
            EXPECT_EQ(v, w[size_t((j + 3) * 7 + i + 3)]) << "symmetric";
        }
    const int64_t sum = std::accumulate(w.begin(), w.end(), int64_t(0));
    EXPECT_NEAR(double(sum), 65536.0, 25.0);
    EXPECT_GT(w[24], w[25]) << "the centre weighs most";
}

TEST(LensAperture, AFootprintPastAPlainEdgeRepeatsTheEdgeTransparentAndAWrapReadsRound) {
    const int w = 10, h = 5;
    std::vector<uint32_t> pixels(w * h);
    for (int i = 0; i < w * h; ++i)
        pixels[size_t(i)] = uint32_t(i);
    const Im::WarpSource source{pixels.data(), w, h};
    Im::LensAperture a(3 << 16);
    std::vector<uint32_t> plain(49), wrapped(49);
    a.load(source, false, 0, 2, plain.data());
    a.load(source, true, 0, 2, wrapped.data());
    // Row 0 of the kernel lies 3 rows above row 0: the top row, or row 2 wrapped.
    EXPECT_EQ(plain[0], 0xFF000000u | 0u) << "column -1 takes column 0, marked transparent";
    EXPECT_EQ(plain[1], 0u);
    EXPECT_EQ(plain[6], 5u);
    EXPECT_EQ(wrapped[0], uint32_t(2 * w + 9)) << "column -1 is column 9 of row 2";
    EXPECT_EQ(wrapped[1], uint32_t(2 * w));
    EXPECT_EQ(plain[3 * 7 + 3], uint32_t(2)) << "the centre";
    EXPECT_EQ(plain[6 * 7 + 3], uint32_t(3 * w + 2));
    a.load(source, false, 4, 9, plain.data());
    EXPECT_EQ(plain[6 * 7 + 6], 0xFF000000u | uint32_t(4 * w + 9)) << "past the right and the bottom";
}

TEST(LensAperture, EachModeSumsItsBytes) {
    Im::LensAperture a(2 << 16);
    ASSERT_TRUE(a.compute());
    const size_t n = a.weights().size();
    const std::vector<uint32_t> flat(n, 0x37A05030u);
    EXPECT_EQ(a.integrate(flat.data(), Im::ApertureMode::colour, false), 0x00A05030u) << "mask byte 0";
    EXPECT_EQ(a.integrate(flat.data(), Im::ApertureMode::channel, false), 0x30u);
    const std::vector<uint32_t> clear(n, 0xFF123456u);
    EXPECT_EQ(a.integrate(clear.data(), Im::ApertureMode::alpha, false), 0xFF000000u);
    const std::vector<uint32_t> opaque(n, 0x00123456u);
    EXPECT_EQ(a.integrate(opaque.data(), Im::ApertureMode::alpha, false), 0x00123456u);
    EXPECT_EQ(a.integrate(clear.data(), Im::ApertureMode::alpha, true), 0xFF123456u) << "opacity kept";
    // Half the footprint transparent green: the colour is the opaque half's.
    std::vector<uint32_t> half(n);
    for (size_t k = 0; k < n; ++k)
        half[k] = k % 2 ? 0xFF00FF00u : 0x00FF0000u;
    const uint32_t mixed = a.integrate(half.data(), Im::ApertureMode::alpha, false);
    EXPECT_EQ(mixed & 0x00FFFFFFu, 0x00FF0000u);
    EXPECT_GT(mixed >> 24, 0x40u);
    EXPECT_LT(mixed >> 24, 0xC0u);
}

TEST(DepthOfField, EachPixelTakesTheApertureItsValuePicks) {
    EXPECT_EQ(Im::lens_aperture_radius(1 << 16, 20 << 16, 0), 1 << 16);
    EXPECT_EQ(Im::lens_aperture_radius(1 << 16, 20 << 16, 255), (1 << 16) + int32_t((19LL * 65536 * 255 + 128) >> 8));
    const int w = 12, h = 12;
    std::vector<uint32_t> checks(w * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            checks[size_t(y * w + x)] = ((x + y) % 2 ? 0x00FFFFFFu : 0u) | 0x11000000u;
    const Im::WarpSource source{checks.data(), w, h};
    const Rect all{0, 0, int16_t(h), int16_t(w)};
    std::vector<uint8_t> values(w * h, 255);
    // The left half at value 0 (most radius), the right half at 255 (radius 1: kept).
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x)
            values[size_t(y * w + x)] = 0;
    std::vector<uint32_t> out(w * h);
    ASSERT_TRUE(Im::depth_of_field_rect(source, false, all, 1 << 16, 4 << 16, values.data(), Im::ApertureMode::colour,
                                        false, out.data(), nullptr));
    for (int y = 0; y < h; ++y)
        for (int x = w / 2; x < w; ++x)
            EXPECT_EQ(out[size_t(y * w + x)], checks[size_t(y * w + x)]) << x << "," << y;
    const uint32_t blurred = out[size_t(6 * w + 3)];
    EXPECT_EQ(blurred >> 24, 0x11u) << "its own mask byte";
    EXPECT_GT(blurred & 0xFF, 0x40u);
    EXPECT_LT(blurred & 0xFF, 0xC0u);
    // A stop ends the pass.
    EXPECT_FALSE(Im::depth_of_field_rect(source, false, all, 1 << 16, 4 << 16, values.data(),
                                         Im::ApertureMode::colour, false, out.data(),
                                         [](int rows) { return rows == 1; }));
}

// The pass beside each pixel's own footprint and weighted sum, in every
// instruction-set form: apertures summed one by one, in vector runs, sixteen
// pixels at once and
// through the transform (one wide radius over a whole rectangle, in one tile
// or in tiles of two sizes, or over part of a tile), at plain
// and wrapping edges, on pictures narrower than the lens, on a
// rectangle inside the picture and on pictures taller than one band.
TEST(DepthOfField, ThePassGivesEachPixelItsFootprintsWeightedSum) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    struct Case {
        const char* what;
        int w, h;
        Rect rect;
        int32_t least, most;
        int steered; // random steering values changing every `steered` pixels; 0: all 0 (the most radius)
        Im::ApertureMode mode;
        bool wraps, opacityMask;
    };
    const Case cases[] = {
        {"steered colour", 40, 30, {0, 0, 30, 40}, 1 << 16, 9 << 16, 1, Im::ApertureMode::colour, false, false},
        {"steered colour, wrapping", 40, 30, {0, 0, 30, 40}, 1 << 16, 9 << 16, 1, Im::ApertureMode::colour, true, false},
        // The radii of the preview's slider: runs of weights up to 48 long, sixteen and then eight at a time.
        {"steered colour to twenty pixels", 70, 50, {0, 0, 50, 70}, 1 << 16, 20 << 16, 1, Im::ApertureMode::colour, false, false},
        {"steered channel to twenty pixels inside, wrapping", 70, 50, {4, 6, 41, 63}, 1 << 16, 20 << 16, 1, Im::ApertureMode::channel, true, false},
        {"steered channel inside", 40, 30, {5, 7, 22, 31}, 3 << 16, 70000, 1, Im::ApertureMode::channel, false, false},
        {"steered alpha", 30, 20, {0, 0, 20, 30}, 1 << 16, 6 << 16, 1, Im::ApertureMode::alpha, false, false},
        {"inverted alpha, wrapping", 30, 20, {0, 0, 20, 30}, 1 << 16, 6 << 16, 1, Im::ApertureMode::alpha, true, true},
        {"wide colour", 90, 70, {0, 0, 70, 90}, 30 << 16, 30 << 16, 0, Im::ApertureMode::colour, false, false},
        {"wide colour, wrapping", 90, 70, {0, 0, 70, 90}, 30 << 16, 30 << 16, 0, Im::ApertureMode::colour, true, false},
        {"wide channel inside", 90, 70, {3, 4, 67, 80}, 25 << 16, 25 << 16, 0, Im::ApertureMode::channel, false, false},
        // Runs of sixteen pixels of one aperture, summed together, with shorter runs and row ends between.
        {"steered colour in runs", 70, 24, {0, 0, 24, 70}, 2 << 16, 7 << 16, 21, Im::ApertureMode::colour, false, false},
        // A row's last sixteen are summed together when the fifteen past the first are one
        // aperture's: here the first row's last fifteen start a new one, the pixel before them not.
        {"steered colour, a new aperture fifteen pixels before the row's end", 70, 24, {0, 0, 24, 70}, 2 << 16, 7 << 16, 55, Im::ApertureMode::colour, false, false},
        {"small colour", 45, 30, {0, 0, 30, 45}, 5 << 16, 5 << 16, 0, Im::ApertureMode::colour, false, false},
        {"small channel inside, wrapping", 50, 30, {2, 3, 28, 47}, 4 << 16, 4 << 16, 0, Im::ApertureMode::channel, true, false},
        {"small alpha", 40, 20, {0, 0, 20, 40}, 5 << 16, 5 << 16, 0, Im::ApertureMode::alpha, false, false},
        // Two tiles across, the second narrower: the one transform made for the run serves both.
        {"wide colour over tiles of two sizes", 700, 270, {0, 0, 270, 700}, 12 << 16, 12 << 16, 0, Im::ApertureMode::colour, false, false},
        // One aperture over most of a tile (transformed), another over the rest (summed one by one).
        {"wide steered colour, partly transformed", 300, 270, {0, 0, 270, 300}, 13 << 16, 15 << 16, 75000, Im::ApertureMode::colour, false, false},
        {"wide steered channel, partly transformed", 300, 270, {0, 0, 270, 300}, 13 << 16, 15 << 16, 75000, Im::ApertureMode::channel, true, false},
        {"wider than the picture, wrapping", 21, 13, {0, 0, 13, 21}, 40 << 16, 40 << 16, 0, Im::ApertureMode::colour, true, false},
        {"wider than the picture", 21, 13, {0, 0, 13, 21}, 40 << 16, 40 << 16, 0, Im::ApertureMode::colour, false, false},
        // Taller than one band: each band reads its own rows (and the rows round them), summed one
        // by one, in runs and sixteen at once, or transformed.
        {"steered colour in runs over eight bands", 70, 800, {0, 0, 800, 70}, 2 << 16, 7 << 16, 21, Im::ApertureMode::colour, false, false},
        {"steered channel over bands, wrapping", 50, 700, {0, 0, 700, 50}, 3 << 16, 6 << 16, 1, Im::ApertureMode::channel, true, false},
        {"steered alpha over bands inside", 40, 760, {9, 3, 751, 37}, 1 << 16, 5 << 16, 1, Im::ApertureMode::alpha, false, false},
        {"wide colour over two bands", 40, 700, {0, 0, 700, 40}, 20 << 16, 20 << 16, 0, Im::ApertureMode::colour, false, false},
        // The first band (360 rows) of one steering value, the second of another.
        {"wide steered colour, one value a band", 40, 700, {0, 0, 700, 40}, 18 << 16, 22 << 16, 360 * 40, Im::ApertureMode::colour, false, false},
        // One small aperture everywhere: each band's first pixels are summed sixteen at once, from
        // planes of that band's rows.
        {"small colour over three bands", 24, 760, {0, 0, 760, 24}, 4 << 16, 4 << 16, 0, Im::ApertureMode::colour, false, false},
    };
    const simd::Level levels[] = {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2};
    const simd::Level before = simd::active_level();
    std::string notRun;
    for (const Case& c : cases) {
        std::mt19937 random(99u);
        std::vector<uint32_t> pixels(size_t(c.w) * size_t(c.h));
        for (uint32_t& p : pixels)
            p = random();
        const int rw = c.rect.right - c.rect.left, rh = c.rect.bottom - c.rect.top;
        std::vector<uint8_t> values(size_t(rw) * size_t(rh), 0);
        if (c.steered > 0) {
            uint8_t v = 0;
            for (size_t i = 0; i < values.size(); ++i)
                values[i] = i % size_t(c.steered) == 0 ? (v = uint8_t(random())) : v;
        }
        const Im::WarpSource source{pixels.data(), c.w, c.h};
        // Each pixel's own footprint and sum (the apertures made once a radius).
        std::map<int32_t, Im::LensAperture> apertures;
        std::vector<uint32_t> expected(values.size());
        for (int y = 0; y < rh; ++y)
            for (int x = 0; x < rw; ++x) {
                const size_t at = size_t(y) * size_t(rw) + size_t(x);
                const int32_t radius = Im::lens_aperture_radius(c.least, c.most, 255 - values[at]);
                auto [it, made] = apertures.try_emplace(radius, radius);
                const Im::LensAperture& a = it->second;
                if (made) ASSERT_TRUE(it->second.compute());
                std::vector<uint32_t> footprint(a.weights().size());
                const int py = c.rect.top + y, px = c.rect.left + x;
                a.load(source, c.wraps, py, px, footprint.data());
                uint32_t v = a.integrate(footprint.data(), c.mode, c.opacityMask);
                const uint32_t own = pixels[size_t(py) * size_t(c.w) + size_t(px)];
                if (c.mode == Im::ApertureMode::colour) v |= own & 0xFF000000u;
                if (c.mode == Im::ApertureMode::channel) v |= own & ~0xFFu;
                expected[at] = v;
            }
        for (const simd::Level level : levels) {
            if (simd::set_active_level(level) != level) {
                if (c.what == cases[0].what) notRun += std::string(" ") + simd::level_name(level);
                continue;
            }
            std::vector<uint32_t> out(values.size(), 0xDEADBEEFu);
            ASSERT_TRUE(Im::depth_of_field_rect(source, c.wraps, c.rect, c.least, c.most, values.data(), c.mode,
                                                c.opacityMask, out.data(), nullptr));
            size_t wrong = 0;
            for (size_t i = 0; i < out.size(); ++i)
                wrong += out[i] != expected[i];
            EXPECT_EQ(wrong, 0u) << c.what << " in the " << simd::level_name(level) << " form";
        }
    }
    simd::set_active_level(before);
    // The forms run are checked above; one this processor lacks is said to be left out.
    if (!notRun.empty()) GTEST_SKIP() << "forms this processor lacks were not run:" << notRun;
}

} // namespace
} // namespace imaging_test
