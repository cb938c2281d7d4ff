// Tests of the flat-colour composite kernels: coverage rows, overlay and pattern gating.
#include "utility/color_mix.h"
#include "utility/composite.h"
#include "utility/random.h"
#include "utility/simd_level.h"
#include "support/simd_form_environment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

constexpr uint32_t kD = 0x40C86432;     // mask 0x40; 200, 100, 50
constexpr uint32_t kColor = 0x80FF8020; // mask 0x80; 255, 128, 32

uint32_t flat_one(short method, int opacity, uint32_t d, uint32_t color, int mask) {
    CPixel dst = d;
    Utility::composite_flat_color(method, opacity, &dst, color, &mask, 1);
    return dst.value;
}

struct FlatCase {
    short method;
    uint32_t full, half; // at mask 0x10000 and 0x8000, full opacity
};

TEST(CompositeFlatColor, MethodTableCarriesTheColourMaskByte) {
    // At full weight P is written whole and carries the colour's mask byte in every method.
    const FlatCase cases[] = {
        {Utility::kCompositeReplaceChroma, 0x80FA6D00, 0x40E16919},
        {Utility::kCompositeReverseOut, 0x80379BCD, 0x40808080},
        {Utility::kCompositeZBuffer, 0x80FF8020, 0x40E47229},
        {Utility::kCompositePseudocolor, 0x8090C832, 0x40AC9632},
        {Utility::kCompositeMultiply, 0x80C73206, 0x40C84B1C},
        {Utility::kCompositeScreen, 0x80FFB24C, 0x40E48B3F},
        {Utility::kCompositeOverlay, 0x80FF640C, 0x40E4641F},
        {Utility::kCompositeSoftLight, 0x80D56429, 0x40CF642E},
        {Utility::kCompositeHardLight, 0x80FF640C, 0x40E4641F},
        {Utility::kCompositeDarken, 0x80C86420, 0x40C86429},
        {Utility::kCompositeLighten, 0x80FF8032, 0x40E47232},
        {Utility::kCompositeDifference, 0x40371C12, 0x40482422}, // D's mask byte kept
        {Utility::kCompositeHue, 0x80C87133, 0x40C86B33},
        {Utility::kCompositeSaturation, 0x80C8531A, 0x40C85C26},
        {Utility::kCompositeColor, 0x80C8631A, 0x40C86426},
        {Utility::kCompositeLuminosity, 0x80FF7E40, 0x40E47139},
    };
    for (const FlatCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "method " << c.method);
        EXPECT_EQ(flat_one(c.method, 0x10000, kD, kColor, 0x10000), c.full);
        EXPECT_EQ(flat_one(c.method, 0x10000, kD, kColor, 0x8000), c.half);
        // With no mask the opacity is the weight: the same two results.
        CPixel over[2] = {kD, kD};
        Utility::composite_overlay_flat_color(c.method, 0x8000, over, kColor, 2);
        EXPECT_EQ(over[0].value, c.half);
        EXPECT_EQ(over[1].value, c.half);
    }
}

TEST(CompositeFlatColor, FullOpacityPaths) {
    // Black path: d - floor(d t / 32768); the whole pixel becomes 0 at full coverage.
    EXPECT_EQ(flat_one(Utility::kCompositeNormal, 0x10000, 0x33C8C8C8, 0, 0x8000), 0x33646464u);
    EXPECT_EQ(flat_one(Utility::kCompositeNormal, 0x10000, 0x33C8C8C8, 0, 0x10000), 0u);
    EXPECT_EQ(flat_one(Utility::kCompositeNormal, 0x10000, 0x33C8C8C8, 0, -1), 0x33C8C8C8u);
    EXPECT_EQ(flat_one(Utility::kCompositeNormal, 0x10000, 0x33C8C8C8, 0, 0), 0x33C8C8C8u);
    EXPECT_EQ(flat_one(Utility::kCompositeNormal, 0x10000, 0x33010101, 0, 0x8000), 0x33010101u);
    // General path: no rounding, so 0 toward 255 by half is 127 (mix would give 128).
    EXPECT_EQ(flat_one(Utility::kCompositeNormal, 0x10000, 0x33000000, 0x00FFFFFF, 0x8000), 0x337F7F7Fu);
    EXPECT_EQ(Utility::mix(0x33000000, 0x00FFFFFF, 0x8000).value, 0x33808080u);
    EXPECT_EQ(flat_one(Utility::kCompositeNormal, 0x10000, kD, kColor, 0x8000), 0x40E37229u);
    EXPECT_EQ(flat_one(Utility::kCompositeNormal, 0x10000, kD, kColor, 0x10000), kColor);
    EXPECT_EQ(flat_one(Utility::kCompositeNormal, 0x10000, kD, kColor, 0), kD);
    // A black colour with a mask byte is not the black path: it steps one further.
    EXPECT_EQ(flat_one(Utility::kCompositeNormal, 0x10000, 0x33010101, 0x01000000, 0x8000), 0x33000000u);
    // Below full opacity the normal method mixes by w.
    EXPECT_EQ(flat_one(Utility::kCompositeNormal, 0x8000, kD, kColor, 0x10000),
              Utility::mix(kD, kColor, 0x8000).value);
}

TEST(CompositeFlatColor, LongRowsMatchThePixelByPixelResult) {
    // A glyph's row: runs of full and of no coverage longer than a block,
    // values beyond both ends, and edge pixels between, in rows whose
    // lengths leave a part block at the end; the whole row composited at
    // once must equal each pixel composited alone.
    std::vector<int> mask;
    for (int run : {3, 9, 17, 2, 8, 1, 24, 5}) {
        for (int i = 0; i < run; ++i) mask.push_back(0x10000);
        mask.push_back(0x10001);
        mask.push_back(0x7FFF);
        for (int i = 0; i < run; ++i) mask.push_back(0);
        mask.push_back(-3);
        mask.push_back(0x4000 + run);
    }
    std::vector<uint32_t> before(mask.size());
    for (size_t i = 0; i < before.size(); ++i) before[i] = 0x01000000u * uint32_t(i % 256) + uint32_t(i * 0x10307u);
    for (uint32_t color : {0u, kColor, 0x00FFFFFFu}) {
        for (size_t length : {mask.size(), mask.size() - 3, size_t(7), size_t(8), size_t(13)}) {
            SCOPED_TRACE(testing::Message() << "colour " << color << " length " << length);
            std::vector<CPixel> row(before.begin(), before.begin() + long(length));
            composite_flat_color(Utility::kCompositeNormal, 0x10000, row.data(), color, mask.data(), short(length));
            for (size_t i = 0; i < length; ++i)
                ASSERT_EQ(row[i].value, flat_one(Utility::kCompositeNormal, 0x10000, before[i], color, mask[i])) << i;
        }
    }
}

// Mixed blocks at full opacity give the two paths' own words for every
// channel value and coverage: black d - floor(d t / 32768), any other colour
// d + floor((k - d) t / 32768), t the coverage halved (0 at or below empty),
// the mask byte kept, the colour word whole at full coverage.
TEST(CompositeFlatColor, MixedBlocksFollowTheFullOpacityRuleForEveryChannel) {
    std::vector<int> coverage = {-0x8000, -1, 0, 1, 2, 3, 0x7FFF, 0x8000, 0xFFFE, 0xFFFF, 0x10000, 0x10001, 0x17FFE};
    for (int c = 5; c < 0xFFFF; c += 509) coverage.push_back(c);
    while (coverage.size() % 8 != 0) coverage.push_back(0x4321);
    const auto expected = [](uint32_t d, uint32_t k, int m) {
        if (m >= 0x10000) return k;
        const int t = m < 0 ? 0 : m >> 1;
        uint32_t out = d & 0xFF000000u;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int cd = int((d >> shift) & 0xFF), ck = int((k >> shift) & 0xFF);
            const int moved = k == 0 ? cd - ((cd * t) >> 15) : cd + (((ck - cd) * t) >> 15);
            out |= uint32_t(moved) << shift;
        }
        return out;
    };
    for (uint32_t colour : {0u, 0x00FFFFFFu, kColor, 0x01000000u, 0x00FF0001u})
        for (uint32_t d = 0; d < 256; ++d) {
            // Each channel of the pixel its own value, and a mask byte.
            const uint32_t before = (d << 24) | (d << 16) | (((d * 7) & 0xFF) << 8) | (255 - d);
            std::vector<CPixel> row(coverage.size(), CPixel(before));
            composite_flat_color(Utility::kCompositeNormal, 0x10000, row.data(), colour, coverage.data(),
                                 short(coverage.size()));
            for (size_t i = 0; i < row.size(); ++i)
                ASSERT_EQ(row[i].value, expected(before, colour, coverage[i]))
                    << std::hex << "colour " << colour << " pixel " << before << " coverage " << coverage[i];
        }
}

TEST(CompositeFlatColor, PackedCoverageGivesThePixelsOfItsThirtyTwoBitValue) {
    // Coverage kept as v / 2 + 16384: every form of the packed kernel must
    // give what the 32-bit kernel gives for v, over the whole 16-bit range
    // (undershoot, none, edges, full and overshoot), in runs long enough for
    // the 32-bit kernel's block paths and at every length up to a few
    // vector widths (each tail of one to seven pixels after whole blocks of
    // eight, and rows shorter than one block).
    namespace simd = Zantiq::Orvella::Utility::simd;
    orvella_test::SimdLevelGuard guard;
    std::mt19937 rng(20270102);
    std::vector<uint16_t> packed;
    while (packed.size() < 700) {
        const uint32_t kind = rng() % 5, run = 1 + rng() % 20;
        for (uint32_t i = 0; i < run; ++i)
            packed.push_back(kind == 0   ? uint16_t(16384)
                             : kind == 1 ? uint16_t(49152)
                             : kind == 2 ? uint16_t(49152 + rng() % 16384)
                             : kind == 3 ? uint16_t(rng() % 16384)
                                         : uint16_t(16384 + rng() % 32769));
    }
    for (uint16_t edge : {uint16_t(0), uint16_t(16383), uint16_t(16385), uint16_t(49151), uint16_t(65535)})
        packed.push_back(edge);
    std::vector<int> mask(packed.size());
    for (size_t i = 0; i < packed.size(); ++i) mask[i] = (int(packed[i]) - 16384) * 2;
    std::vector<CPixel> before(packed.size());
    for (CPixel& p : before) p = CPixel(uint32_t(rng()));
    std::vector<simd::Level> forms = orvella_test::vector_simd_forms();
    forms.push_back(simd::Level::scalar);
    for (simd::Level form : forms) {
        simd::set_active_level(form);
        for (uint32_t color : {0u, kColor, 0x00FFFFFFu, 0xFF000000u, 0x00000001u}) {
            for (size_t at : {size_t(0), size_t(1), size_t(5)}) {
                std::vector<size_t> lengths = {size_t(33), packed.size() - at};
                for (size_t n = 0; n <= 24; ++n) lengths.push_back(n);
                for (size_t length : lengths) {
                    SCOPED_TRACE(testing::Message() << simd::level_name(form) << " colour " << color << " at "
                                                    << at << " length " << length);
                    std::vector<CPixel> want(before), got(before);
                    composite_flat_color(Utility::kCompositeNormal, 0x10000, want.data() + at, color, mask.data() + at,
                                         short(length));
                    Utility::composite_flat_color_packed(got.data() + at, color, packed.data() + at, short(length));
                    for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i].value, want[i].value) << i;
                }
            }
        }
    }
}

TEST(CompositeFlatColor, PackedRowsOfEveryShapeMatchTheScalarForm) {
    // Each vector form against the scalar one on rows of every length up to
    // five blocks of eight, from every start within a block, over opaque,
    // clear and mixed destinations: blocks of no or of full coverage (which
    // the vector forms settle without reading the pixels) next to blocks
    // that need the arithmetic, so that a row's last part block overlaps
    // each kind; the pixels either side of the row stay as they were.
    namespace simd = Zantiq::Orvella::Utility::simd;
    orvella_test::SimdLevelGuard guard;
    constexpr int kMost = 40, kPad = 8;
    struct Shape {
        const char* name;
        uint16_t (*word)(int i, uint32_t noise);
    };
    const Shape shapes[] = {
        {"none", [](int, uint32_t) { return uint16_t(16384); }},
        {"full", [](int, uint32_t) { return uint16_t(49152); }},
        {"past both ends", [](int i, uint32_t) { return uint16_t(i % 2 ? 0 : 65535); }},
        {"full blocks then edges", [](int i, uint32_t n) { return i < 8 ? uint16_t(49152) : uint16_t(16384 + n % 32769); }},
        {"empty blocks then edges", [](int i, uint32_t n) { return i < 16 ? uint16_t(16384) : uint16_t(16384 + n % 32769); }},
        {"edges then full", [](int i, uint32_t n) { return i % 16 < 8 ? uint16_t(16384 + n % 32769) : uint16_t(49152); }},
        {"one below full", [](int i, uint32_t) { return uint16_t(i % 3 ? 49151 : 16385); }},
        {"anything", [](int, uint32_t n) { return uint16_t(n); }},
    };
    std::mt19937 rng(20270104);
    std::vector<uint32_t> noise(kPad + kMost + kPad);
    for (uint32_t& n : noise) n = uint32_t(rng());
    const uint32_t destinations[] = {0xFF000000u, 0x00000000u, 0u /* each pixel its own */};
    std::vector<simd::Level> forms = orvella_test::vector_simd_forms();
    for (const Shape& shape : shapes) {
        std::vector<uint16_t> words(noise.size());
        for (size_t i = 0; i < words.size(); ++i) words[i] = shape.word(int(i) - kPad, noise[i]);
        for (size_t d = 0; d < std::size(destinations); ++d) {
            std::vector<CPixel> before(noise.size());
            for (size_t i = 0; i < before.size(); ++i)
                before[i] = CPixel(d < 2 ? destinations[d] | (noise[i] & 0xFFFFFFu) : noise[i] * 2654435761u);
            for (uint32_t color : {0u, kColor, 0xFF000000u, 0x00FFFFFFu})
                for (int start = 0; start < 8; ++start)
                    for (int length = 0; length <= kMost; ++length) {
                        const size_t at = size_t(kPad + 4 - start);
                        std::vector<CPixel> want(before);
                        simd::set_active_level(simd::Level::scalar);
                        Utility::composite_flat_color_packed(want.data() + at, color, words.data() + at,
                                                             short(length));
                        for (simd::Level form : forms) {
                            SCOPED_TRACE(testing::Message() << simd::level_name(form) << " " << shape.name
                                                            << " destination " << d << " colour " << std::hex
                                                            << color << std::dec << " start " << start
                                                            << " length " << length);
                            simd::set_active_level(form);
                            std::vector<CPixel> got(before);
                            Utility::composite_flat_color_packed(got.data() + at, color, words.data() + at,
                                                                 short(length));
                            for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i].value, want[i].value) << i;
                        }
                    }
        }
    }
}

TEST(CompositeFlatColor, PackedSpansGiveThePixelsOfTheirRowsOneAfterAnother) {
    // A remembered glyph's rows handed over at once: every form must give
    // what the row kernel gives for each span in turn, on a block held top
    // down or bottom up, with spans that overlap (a later one over an
    // earlier), spans of no columns, and a span list at an odd address.
    namespace simd = Zantiq::Orvella::Utility::simd;
    orvella_test::SimdLevelGuard guard;
    constexpr int kW = 48, kH = 12;
    const std::vector<Utility::PackedCoverageSpan> spans = {
        {0, 3, 20}, {1, 0, 48}, {1, 10, 5}, {2, 47, 1}, {4, 0, 0}, {5, 2, 37}, {11, 20, 28}, {11, 0, 9}};
    std::mt19937 rng(20270103);
    std::vector<uint16_t> coverage;
    for (const Utility::PackedCoverageSpan& s : spans)
        for (int i = 0; i < s.count; ++i)
            coverage.push_back(i % 3 == 0 ? uint16_t(49152) : i % 5 == 0 ? uint16_t(16384) : uint16_t(rng()));
    // The span list one byte past an aligned start.
    std::vector<unsigned char> listed(1 + spans.size() * sizeof(Utility::PackedCoverageSpan));
    std::memcpy(listed.data() + 1, spans.data(), spans.size() * sizeof(Utility::PackedCoverageSpan));
    std::vector<CPixel> before(size_t(kW) * kH);
    for (CPixel& p : before) p = CPixel(uint32_t(rng()));
    std::vector<simd::Level> forms = orvella_test::vector_simd_forms();
    forms.push_back(simd::Level::scalar);
    for (simd::Level form : forms) {
        simd::set_active_level(form);
        for (uint32_t color : {0u, kColor})
            for (bool bottom_up : {false, true}) {
                SCOPED_TRACE(testing::Message() << simd::level_name(form) << " colour " << color
                                                << (bottom_up ? " bottom up" : " top down"));
                std::vector<CPixel> want(before), got(before);
                // Row r of the block: from the first row in memory, or from the last.
                const auto row_of = [&](std::vector<CPixel>& block, int r) {
                    return block.data() + size_t(bottom_up ? kH - 1 - r : r) * kW;
                };
                const uint16_t* words = coverage.data();
                for (const Utility::PackedCoverageSpan& s : spans) {
                    Utility::composite_flat_color_packed(row_of(want, s.row) + s.x, color, words, short(s.count));
                    words += s.count;
                }
                const ptrdiff_t step = ptrdiff_t(bottom_up ? -kW : kW) * ptrdiff_t(sizeof(CPixel));
                Utility::composite_flat_color_packed_spans(reinterpret_cast<unsigned char*>(row_of(got, 0)), step, kH, color,
                                                  listed.data() + 1, uint32_t(spans.size()), coverage.data());
                for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i].value, want[i].value) << i;
            }
    }
}

TEST(CompositeFlatColor, EightBitMasks) {
    CPixel row[3] = {kD, kD, kD};
    const unsigned char m[3] = {255, 0, 100};
    composite_flat_color8(Utility::kCompositeNormal, 0x10000, row, kColor, m, 3);
    EXPECT_EQ(row[0].value, 0x40FF8020u); // colour, destination's mask byte kept
    EXPECT_EQ(row[1].value, kD);
    EXPECT_EQ(row[2].value, Utility::mix(kD, kColor, 100 * 257).value);

    CPixel inv[3] = {kD, kD, kD};
    composite_flat_color8_inverse(Utility::kCompositeNormal, 0x10000, inv, kColor, m, 3);
    EXPECT_EQ(inv[0].value, kD);
    EXPECT_EQ(inv[1].value, kColor); // colour whole, its mask byte included
    EXPECT_EQ(inv[2].value, Utility::mix(kD, kColor, 155 * 257).value);

    // Other methods: w = (((c x 257) >> 1) x (opacity >> 3)) >> 12, at most 65534.
    CPixel mul = kD;
    const unsigned char full = 255;
    composite_flat_color8(Utility::kCompositeMultiply, 0x10000, &mul, kColor, &full, 1);
    EXPECT_EQ(mul.value, 0x40C73206u);
    CPixel mul_inv = kD;
    const unsigned char none = 0;
    composite_flat_color8_inverse(Utility::kCompositeMultiply, 0x10000, &mul_inv, kColor, &none, 1);
    EXPECT_EQ(mul_inv.value, 0x40C73206u);
}

TEST(CompositeFlatColor, OverlayFillsAtFullOpacity) {
    std::vector<CPixel> row(5, CPixel(kD));
    composite_overlay_flat_color(Utility::kCompositeNormal, 0x10000, row.data(), kColor, 5);
    for (const CPixel& p : row)
        EXPECT_EQ(p.value, kColor);
    std::vector<CPixel> half(3, CPixel(0x00000000u));
    composite_overlay_flat_color(Utility::kCompositeNormal, 0x8000, half.data(), 0x00FFFFFFu, 3);
    for (const CPixel& p : half)
        EXPECT_EQ(p.value, 0x00808080u);
}

TEST(CompositeFlatColor, NothingHappensWithoutCountOpacityOrValidMethod) {
    CPixel row[2] = {kD, kD};
    const int m32[2] = {0x10000, 0x10000};
    const unsigned char m8[2] = {255, 0};
    const bool pattern[1] = {true};
    for (short method : {short(-1), short(18)}) {
        Utility::composite_flat_color(method, 0x10000, row, kColor, m32, 2);
        Utility::composite_flat_color8(method, 0x10000, row, kColor, m8, 2);
        Utility::composite_flat_color8_inverse(method, 0x10000, row, kColor, m8, 2);
        Utility::composite_overlay_flat_color(method, 0x10000, row, kColor, 2);
    }
    composite_flat_color(Utility::kCompositeNormal, 0, row, kColor, m32, 2);
    composite_overlay_flat_color(Utility::kCompositeNormal, 0x10000, row, kColor, 0);
    Utility::composite_flat_color_opacity(0, row, kColor, m32, 2, pattern, 1, 0);
    Utility::composite_flat_color_opacity(0x10000, row, kColor, m32, -1, pattern, 1, 0);
    // An empty pattern composites nothing rather than dividing by zero.
    Utility::composite_flat_color_opacity(0x10000, row, kColor, m32, 2, pattern, 0, 0);
    EXPECT_EQ(row[0].value, kD);
    EXPECT_EQ(row[1].value, kD);
}

TEST(CompositeFlatColor, DissolveCopiesTheColourWordWhole) {
    bool saved_going = Utility::eng_random_going;
    int saved_seed = Utility::eng_seed;
    Utility::eng_random_going = true;
    Utility::eng_seed = 1;
    // Dither values from seed 1: 4, 3427, 2938, 43856, 17179, 49261, 24664, 28240; with the
    // opacity as the weight (32768) all but the fourth and sixth are copied.
    std::vector<CPixel> row(8, CPixel(kD));
    composite_overlay_flat_color(Utility::kCompositeDissolve, 0x8000, row.data(), kColor, 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(row[i].value, i == 3 || i == 5 ? kD : kColor) << i;
    EXPECT_EQ(Utility::eng_seed, 1457850878);
    Utility::eng_random_going = saved_going;
    Utility::eng_seed = saved_seed;
}

TEST(CompositeFlatColor, PatternGating) {
    const bool on_off[2] = {true, false};
    const std::vector<int> full(6, 0x10000);
    // Start 1: pixels 1, 3, 5 read pattern[0] (on).
    std::vector<CPixel> row(6, CPixel(kD));
    Utility::composite_flat_color_opacity(0x10000, row.data(), kColor, full.data(), 6, on_off, 2, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(row[i].value, i % 2 ? kColor : kD) << i;
    // The black path honours the pattern too.
    std::vector<CPixel> black(6, CPixel(kD));
    Utility::composite_flat_color_opacity(0x10000, black.data(), 0u, full.data(), 6, on_off, 2, 1);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(black[i].value, i % 2 ? 0u : kD) << i;
    // Below full opacity: mix by w where the pattern is on.
    std::vector<CPixel> soft(6, CPixel(kD));
    Utility::composite_flat_color_opacity(0x8000, soft.data(), kColor, full.data(), 6, on_off, 2, 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(soft[i].value, i % 2 ? kD : Utility::mix(kD, kColor, 0x8000).value) << i;
    // The position wraps at 65536 before the modulo: start 65535 with length 3 reads
    // pattern[0] then, after the wrap, pattern[0] again.
    const bool first_only[3] = {true, false, false};
    std::vector<CPixel> wrap(3, CPixel(kD));
    Utility::composite_flat_color_opacity(0x10000, wrap.data(), kColor, full.data(), 3, first_only, 3,
                                 65535);
    EXPECT_EQ(wrap[0].value, kColor); // 65535 % 3 == 0
    EXPECT_EQ(wrap[1].value, kColor); // (65536 mod 65536) % 3 == 0
    EXPECT_EQ(wrap[2].value, kD);
}

} // namespace
