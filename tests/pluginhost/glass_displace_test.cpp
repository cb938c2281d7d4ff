// The glass distortion layer's displacement over pictures in memory: the
// scale and its limits, where pixels take their colours from, the sample
// mean, edges, the two forms, the smoothing radii, the height sources'
// senses, and the settings block's bytes and checks.
#include "plugins/builtin/glass_displace.h"
#include "plugins/builtin/glass_layer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

namespace {

namespace Glass = Zantiq::Orvella::Plugins::Builtin::GlassDistortion;

// A picture in memory with its work buffers, and heights given per pixel.
struct Bench {
    int32_t w, h;
    std::vector<uint32_t> image, line;
    std::vector<int16_t> a, b;
    std::vector<int32_t> field, blur;
    std::vector<int16_t> heights; // (w + 1) x h
    std::vector<std::vector<uint32_t>> written;
    bool nothing = false; // the source has nothing for any row

    Bench(int32_t width, int32_t height)
        : w(width), h(height), image(size_t(width) * height), line(width + 1), a(width + 1), b(width + 1),
          field(size_t(width) * height), heights(size_t(width + 1) * height), written(height) {
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) image[size_t(y) * w + x] = 0x40000000u | uint32_t(y << 8 | x);
    }
    static int Heights(void* c, int32_t row, int32_t count, const uint32_t*, int16_t* out) {
        auto& b = *static_cast<Bench*>(c);
        if (b.nothing) return 0;
        std::memcpy(out, &b.heights[size_t(row) * (b.w + 1)], sizeof(int16_t) * size_t(count));
        return 1;
    }
    static int32_t Out(void* c, int32_t row, const uint32_t* pixels) {
        auto& b = *static_cast<Bench*>(c);
        b.written[row].assign(pixels, pixels + b.w);
        return 0;
    }
    uint32_t At(int x, int y) const { return written[y][x]; }
    float Run(GlassSettings s) {
        GlassWork work{image.data(), {a.data(), b.data()}, line.data(), field.data(), nullptr};
        int64_t length = glass_blur_length(w, h, s.softness);
        blur.assign(size_t(length), 0);
        work.blur = length > 0 ? blur.data() : nullptr;
        int32_t stopped = 0;
        return s.softness > 0 ? glass_distort_soft(&s, w, h, &work, Heights, this, Out, this, &stopped)
                              : glass_distort_plain(&s, w, h, &work, Heights, this, Out, this, &stopped);
    }
    uint32_t Prepared(int x, int y) const { return 0x40000000u | uint32_t(y << 8 | x); }
};

GlassSettings Given(float amount, float normalize, int16_t samples = 1, int32_t softness = 0) {
    return GlassSettings{amount, normalize, softness, samples, kGlassFromImage, 0};
}

TEST(GlassDisplace, TheScaleFollowsTheAmountAndMeanSlopeAndStaysInItsRange) {
    const struct {
        float amount, mean;
        int32_t scale;
    } cases[] = {
        {1.5f, 0.0f, 147456},          // 65536 x 2.25 + 0.5
        {2.0f, 2.0f, 131072},          // 4 / 2 x 65536
        {0.0f, 3.0f, 0},               // 0.5 truncated
        {1.0f, 1e-10f, INT32_MAX},     // beyond the range: held
        {16.0f, -1e-9f, INT32_MIN},
        {std::nanf(""), 1.0f, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(glass_scale(c.amount, c.mean), c.scale) << c.amount << " " << c.mean;
}

// A flat field, no amount, or a source with nothing to read (the rows'
// buffers holding what an earlier row left) move no pixel.
TEST(GlassDisplace, AFlatFieldNoAmountOrNoSourceMovesNoPixelInEitherForm) {
    for (int32_t softness : {0, 3 * 65536})
        for (int kind : {0, 1, 2}) {
            const float amount = kind == 1 ? 0.0f : 1.5f;
            Bench bench(6, 5);
            for (size_t i = 0; i < bench.heights.size(); ++i) bench.heights[i] = int16_t(kind != 0 ? i % 7 * 30 : 9);
            bench.nothing = kind == 2;
            std::fill(bench.a.begin(), bench.a.end(), int16_t(200));
            std::fill(bench.b.begin(), bench.b.end(), int16_t(-300));
            bench.Run(Given(amount, kind == 2 ? 1.0f : 0.0f, 2, softness));
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 6; ++x) ASSERT_EQ(bench.At(x, y), bench.Prepared(x, y)) << softness << " " << kind;
        }
}

// A field stepping down to the right at column 2 of row 1: that pixel takes
// its colour from the right, as far as the scale says; with two samples the
// mean of one and two times the offset, rounded half up; its mask byte
// stays. Offsets past the picture read its edge.
TEST(GlassDisplace, APixelTakesTheColourDownItsSlopeAndKeepsItsMaskByte) {
    const struct {
        float normalize;
        int16_t samples;
        uint32_t expected;
    } cases[] = {
        {1.0f, 0, 0x000103},   // scale 1 px per step of 1: 2 + 1 = column 3
        {1.0f, 1, 0x000103},
        {0.5f, 1, 0x000104},   // 2 px
        {0.5f, 2, 0x000105},   // mean of columns 4 and 6 -> (4 + 6 + 1) / 2 = 5
        {1e-6f, 1, 0x000107},  // far past the right edge: column 7 (the last)
        {1e-12f, 20, 0x000107},
    };
    for (const auto& c : cases) {
        Bench bench(8, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x <= 8; ++x) bench.heights[size_t(y) * 9 + x] = int16_t(x <= 2 ? 1 : 0);
        // Rows 0 and 2 keep the same heights as row 1: no vertical step.
        bench.Run(Given(1.0f, c.normalize, c.samples));
        EXPECT_EQ(bench.At(2, 1), 0x40000000u | c.expected) << c.normalize << " " << c.samples;
        EXPECT_EQ(bench.At(1, 1), bench.Prepared(1, 1)) << "no step beside it";
    }
}

// A pixel whose upper neighbour is higher takes its colour from below; the
// plain form's samples above a row read rows already distorted, the
// softened form's read the picture as prepared.
TEST(GlassDisplace, VerticalStepsReadBelowAndThePlainFormReadsRowsAboveAsDistorted) {
    Bench bench(1, 4);
    const int16_t field[4][2] = {{2, 2}, {1, 1}, {2, 2}, {2, 2}};
    for (int y = 0; y < 4; ++y) std::memcpy(&bench.heights[size_t(y) * 2], field[y], sizeof field[y]);
    bench.Run(Given(1.0f, 1.0f));
    EXPECT_EQ(bench.At(0, 1), bench.Prepared(0, 2)) << "above higher: from one row below";
    EXPECT_EQ(bench.At(0, 2), bench.Prepared(0, 2)) << "above lower: from row 1, already distorted";
    Bench soft(1, 4);
    soft.heights = bench.heights;
    // Below one pixel of softness nothing is smoothed; heights are times 64.
    soft.Run(Given(1.0f, 64.0f, 1, 65535));
    EXPECT_EQ(soft.At(0, 1), soft.Prepared(0, 2));
    EXPECT_EQ(soft.At(0, 2), soft.Prepared(0, 1)) << "the prepared row 1";
}

TEST(GlassDisplace, TheSofteningRadiiFollowThePixelsOfSoftness) {
    // An impulse spreads over 2 (r1 + r2) + 1 values in each direction.
    const struct {
        int32_t softness;
        int spread;
    } cases[] = {{65535, 1}, {2 * 65536, 5}, {3 * 65536, 9}, {10 * 65536, 29}};
    for (const auto& c : cases) {
        const int n = 41;
        std::vector<int32_t> field(size_t(n) * n, 0);
        field[size_t(20) * n + 20] = 25 * 81 * 225 * 64;
        const int64_t length = glass_blur_length(n, n, c.softness);
        std::vector<int32_t> line(size_t(std::max<int64_t>(length, 1)));
        glass_soften(field.data(), n, n, c.softness, length > 0 ? line.data() : nullptr);
        int reached = 0;
        for (int x = 0; x < n; ++x) reached += field[size_t(20) * n + x] != 0;
        EXPECT_EQ(reached, c.spread) << c.softness;
    }
    std::vector<int32_t> impulse(25, 0);
    impulse[12] = 2500;
    std::vector<int32_t> line(size_t(glass_blur_length(5, 5, 2 * 65536)));
    glass_soften(impulse.data(), 5, 5, 2 * 65536, line.data());
    for (int32_t v : impulse) EXPECT_EQ(v, 100) << "one pass of radius 2: 2500 / 25 everywhere";
}

TEST(GlassDisplace, TheSourcesGiveHeightsInTheirOwnSense) {
    const uint32_t pixels[2] = {0x00FF0000u, 0x80000000u | 0x0000FF};
    int16_t heights[3];
    glass_luminance_heights(pixels, 2, 3, 0, heights);
    EXPECT_EQ(heights[0], 76);   // 30 x 255 / 100
    EXPECT_EQ(heights[1], 28);   // 11 x 255 / 100
    EXPECT_EQ(heights[2], 28) << "the last pixel repeated";
    glass_luminance_heights(pixels, 2, 1, 1, heights);
    EXPECT_EQ(heights[0], 255 - 76);
    glass_mask_heights(pixels, 2, 0, heights);
    EXPECT_EQ(heights[1], 0x80);
    const uint8_t grain[2] = {10, 200};
    glass_grain_heights(grain, 2, 0, heights);
    EXPECT_EQ(heights[0], 245) << "paper not inverted: 255 - g";
    glass_grain_heights(grain, 2, 1, heights);
    EXPECT_EQ(heights[1], 200);
}

// A computed mean slope: the plain form sums rows 1 on but divides by every
// row; the softened one takes row 0 against itself.
TEST(GlassDisplace, TheMeasuredMeanSlopeCountsTheRowsAsEachFormDoes) {
    Bench plain(2, 2);
    const int16_t field[2][3] = {{0, 3, 3}, {4, 3, 3}};
    for (int y = 0; y < 2; ++y) std::memcpy(&plain.heights[size_t(y) * 3], field[y], sizeof field[y]);
    // Row 1: sqrt(16 + 1) + sqrt(0 + 0), over 4 pixels.
    EXPECT_FLOAT_EQ(plain.Run(Given(1.0f, 0.0f)), float(std::sqrt(17.0) / 4.0));
    Bench soft(2, 2);
    soft.heights = plain.heights;
    // Times 64: row 0 sqrt(0 + 192^2), row 1 sqrt(256^2 + 64^2) + 0.
    EXPECT_FLOAT_EQ(soft.Run(Given(1.0f, 0.0f, 1, 1)), float((192.0 + std::sqrt(256.0 * 256 + 64 * 64)) / 4.0));
}

TEST(GlassSettingsBlock, ANewBlockReadsBigEndianWithItsDefaults) {
    uint8_t block[Glass::kSettingsSize];
    Glass::pack(Glass::Settings{}, block);
    const uint8_t expected[Glass::kSettingsSize] = {1, 0, 0, 0, 0x3F, 0xC0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0,
                                                    0, 1, 0, 0, 0,    0,    0, 0, 0, 1, 0, 100, 0, 0, 0, 0};
    EXPECT_EQ(std::memcmp(block, expected, sizeof block), 0);
    EXPECT_TRUE(Glass::settings_usable(block));
    const Glass::Settings back = Glass::unpack(block);
    EXPECT_EQ(back.reserved_a, 100);
    EXPECT_FLOAT_EQ(back.amount, 1.5f);
}

TEST(GlassSettingsBlock, ValuesOutsideWhatCanBeRenderedAreRefused) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::nanf("");
    auto with = [](auto change) {
        Glass::Settings s;
        change(s);
        return Glass::values_usable(s);
    };
    EXPECT_TRUE(with([](Glass::Settings& s) { s.using_source = 2; })) << "brush strokes: a flat field";
    EXPECT_TRUE(with([](Glass::Settings& s) { s.samples = 0; }));
    EXPECT_TRUE(with([](Glass::Settings& s) { s.softness = Glass::kMostSoftness; }));
    EXPECT_FALSE(with([](Glass::Settings& s) { s.amount = 16.5f; }));
    EXPECT_FALSE(with([&](Glass::Settings& s) { s.amount = nan; }));
    EXPECT_FALSE(with([](Glass::Settings& s) { s.amount = -1.0f; }));
    EXPECT_FALSE(with([](Glass::Settings& s) { s.samples = 21; }));
    EXPECT_FALSE(with([](Glass::Settings& s) { s.samples = -1; }));
    EXPECT_FALSE(with([](Glass::Settings& s) { s.softness = -1; }));
    EXPECT_FALSE(with([](Glass::Settings& s) { s.softness = Glass::kMostSoftness + 1; }));
    EXPECT_FALSE(with([](Glass::Settings& s) { s.using_source = 0; }));
    EXPECT_FALSE(with([](Glass::Settings& s) { s.using_source = 6; }));
    EXPECT_FALSE(with([](Glass::Settings& s) { s.normalize = -0.5f; }));
    EXPECT_FALSE(with([&](Glass::Settings& s) { s.normalize = inf; }));
    EXPECT_FALSE(with([&](Glass::Settings& s) { s.normalize = nan; }));
}

} // namespace
