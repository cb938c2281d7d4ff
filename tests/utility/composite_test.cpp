// Tests of the eighteen composite methods and the four source-pixel scan kernels.
#include "utility/color_mix.h"
#include "utility/composite.h"
#include "utility/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

struct PixelCase {
    uint32_t d, s;
    int w; // weight, passed as a 32-bit mask at full opacity so that w = mask
    uint32_t expected;
};

// Runs one pixel through composite_scan at full opacity with the mask equal to the weight.
uint32_t scan_one(short method, uint32_t d, uint32_t s, int w) {
    CPixel dst = d, src = s;
    int mask = w;
    Utility::composite_scan(method, 0x10000, &dst, &src, &mask, 1);
    return dst.value;
}

// Pairs: D (mask 0x40; 200, 100, 50) with S (mask 0x10; 50, 100, 150); white with
// (128, 64, 32); black (mask 0x20) with orange (mask 0x80). Weights 1.0 and 0.5.
#define PAIRS(r0, r1, r2, r3, r4, r5)                                                              \
    {                                                                                              \
        {0x40C86432, 0x10326496, 0x10000, r0}, {0x40C86432, 0x10326496, 0x8000, r1},               \
            {0x00FFFFFF, 0x00804020, 0x10000, r2}, {0x00FFFFFF, 0x00804020, 0x8000, r3},           \
            {0x20000000, 0x80FF8000, 0x10000, r4}, {                                               \
            0x20000000, 0x80FF8000, 0x8000, r5                                                     \
        }                                                                                          \
    }

const PixelCase kMethodCases[18][6] = {
    // 0 normal: P = S (at w = 0x10000 S whole, mask byte included).
    PAIRS(0x10326496, 0x407D6464, 0x00804020, 0x00C0A090, 0x80FF8000, 0x20804000),
    // 1 replace chroma: hue and saturation of S on D's lightness, D's mask byte.
    PAIRS(0x403E7CBC, 0x40837077, 0x00FFFFFF, 0x00FFFFFF, 0x20000000, 0x20000000),
    // 2 reverse out: the complement of D, mask byte included at full weight.
    PAIRS(0xBF379BCD, 0x40808080, 0xFF000000, 0x00808080, 0xDFFFFFFF, 0x20808080),
    // 3 z-buffer: only where S is brighter.
    PAIRS(0x40C86432, 0x40C86432, 0x00FFFFFF, 0x00FFFFFF, 0x80FF8000, 0x20804000),
    // 4 pseudocolour: S's lightness becomes D's hue.
    PAIRS(0x40C86632, 0x40C86532, 0x00FFFFFF, 0x00FFFFFF, 0x20000000, 0x20000000),
    // 5 dissolve: random; tested on its own below.
    PAIRS(0, 0, 0, 0, 0, 0),
    // 6 multiply (divides by 256).
    PAIRS(0x1027271D, 0x40784628, 0x007F3F1F, 0x00BF9F8F, 0x80000000, 0x20000000),
    // 7 screen.
    PAIRS(0x10D3A1AB, 0x40CE836F, 0x00FFFFFF, 0x00FFFFFF, 0x80FF8000, 0x20804000),
    // 8 overlay.
    PAIRS(0x10A64E3A, 0x40B75936, 0x00FFFFFF, 0x00FFFFFF, 0x80000000, 0x20000000),
    // 9 soft light.
    PAIRS(0x10AA5F3A, 0x40B96236, 0x00FFDFCF, 0x00FFEFE7, 0x803F0000, 0x20200000),
    // 10 hard light.
    PAIRS(0x104E4E56, 0x408B5944, 0x00FF8040, 0x00FFC0A0, 0x80FE0000, 0x207F0000),
    // 11 darken.
    PAIRS(0x10326432, 0x407D6432, 0x00804020, 0x00C0A090, 0x80000000, 0x20000000),
    // 12 lighten.
    PAIRS(0x10C86496, 0x40C86464, 0x00FFFFFF, 0x00FFFFFF, 0x80FF8000, 0x20804000),
    // 13 difference: |S scaled by w - D|, D's mask byte kept.
    PAIRS(0x40960064, 0x40AF3219, 0x007FBFDF, 0x00BFDFEF, 0x20FF8000, 0x20804000),
    // 14 hue (HSB): S's hue on D's saturation and brightness.
    PAIRS(0x403378C8, 0x407E6E7D, 0x00FFFFFF, 0x00FFFFFF, 0x20000000, 0x20000000),
    // 15 saturation: S's saturation on D's hue (0 for a grey D) and brightness.
    PAIRS(0x40C86E43, 0x40C8693B, 0x004040FF, 0x00A0A0FF, 0x20000000, 0x20000000),
    // 16 colour: S's hue and saturation on D's brightness.
    PAIRS(0x404381C8, 0x4086737D, 0x00FF7E40, 0x00FFBFA0, 0x20000000, 0x20000000),
    // 17 luminosity: S's brightness on D's hue and saturation.
    PAIRS(0x40964A26, 0x40AF572C, 0x00808080, 0x00C0C0C0, 0x20FFFFFF, 0x20808080),
};
#undef PAIRS

TEST(CompositeMethods, PixelTables) {
    for (short method = 0; method < Utility::kCompositeMethodCount; ++method) {
        if (method == Utility::kCompositeDissolve) continue;
        for (const PixelCase& c : kMethodCases[method]) {
            SCOPED_TRACE(testing::Message() << "method " << method << std::hex << " d=" << c.d
                                            << " s=" << c.s << " w=" << c.w);
            EXPECT_EQ(scan_one(method, c.d, c.s, c.w), c.expected);
        }
    }
}

// The channel methods written with plain divisions, checked for every pair of channel values.
int channel_by_division(short method, int d, int s) {
    switch (method) {
    case Utility::kCompositeMultiply:
        return (d * s) >> 8;
    case Utility::kCompositeScreen:
        return 255 - ((255 - d) * (255 - s)) / 255;
    case Utility::kCompositeOverlay:
        return d < 128 ? (2 * d * s) / 255 : 255 - ((511 - 2 * d) * (255 - s)) / 255;
    case Utility::kCompositeSoftLight:
        return s < 128 ? d - ((128 - s) * d) / 510 : d + ((s - 128) * (255 - d)) / 510;
    case Utility::kCompositeHardLight:
        return s < 128 ? (2 * s * d) / 255 : 255 - ((511 - 2 * s) * (255 - d)) / 255;
    case Utility::kCompositeDarken:
        return std::min(d, s);
    default:
        return std::max(d, s);
    }
}

TEST(CompositeMethods, ChannelMethodsExactForEveryPair) {
    const short methods[] = {Utility::kCompositeMultiply,  Utility::kCompositeScreen,    Utility::kCompositeOverlay,
                             Utility::kCompositeSoftLight, Utility::kCompositeHardLight, Utility::kCompositeDarken,
                             Utility::kCompositeLighten};
    std::vector<CPixel> dst(256), src(256);
    std::vector<int> full(256, 0x10000);
    for (short method : methods) {
        for (int d = 0; d < 256; ++d) {
            for (int s = 0; s < 256; ++s) {
                dst[s] = uint32_t(d) * 0x00010101u;
                src[s] = uint32_t(s) * 0x00010101u;
            }
            Utility::composite_scan(method, 0x10000, dst.data(), src.data(), full.data(), 256);
            for (int s = 0; s < 256; ++s)
                ASSERT_EQ(dst[s].value, uint32_t(channel_by_division(method, d, s)) * 0x010101u)
                    << "method " << method << " d=" << d << " s=" << s;
        }
    }
}

struct EdgeCase {
    const char* what;
    short method;
    uint32_t d, s;
    int w;
    uint32_t expected;
};

TEST(CompositeMethods, EdgeCases) {
    const EdgeCase cases[] = {
        {"multiply white by white gives 254", Utility::kCompositeMultiply, 0x00FFFFFF, 0x00FFFFFF, 0x10000,
         0x00FEFEFE},
        {"screen black with black gives 0", Utility::kCompositeScreen, 0x00000000, 0x00000000, 0x10000,
         0x00000000},
        {"reverse out complements the mask byte at full weight", Utility::kCompositeReverseOut, 0x30123456,
         0x00000000, 0x10000, 0xCFEDCBA9},
        {"z-buffer keeps D at equal brightness", Utility::kCompositeZBuffer, 0x000B0000, 0x0000001E, 0x10000,
         0x000B0000}, // 30 x 11 = 11 x 30
        {"z-buffer takes a brighter S", Utility::kCompositeZBuffer, 0x000B0000, 0x0000001F, 0x10000,
         0x0000001F},
        {"difference at weight 0 leaves D", Utility::kCompositeDifference, 0x40C86432, 0x10326496, 0,
         0x40C86432},
        {"saturation of a grey source leaves D", Utility::kCompositeSaturation, 0x40C86432, 0x10808080,
         0x10000, 0x40C86432},
        {"replace chroma: red on grey 128", Utility::kCompositeReplaceChroma, 0x40808080, 0x00FF0000,
         0x10000, 0x40FF0103},
        {"pseudocolour: lightness 171 turns red green", Utility::kCompositePseudocolor, 0x20FF0000,
         0x00ABABAB, 0x10000, 0x2001FF03},
        {"pseudocolour: lightness 0 turns red blue", Utility::kCompositePseudocolor, 0x20FF0000, 0x00000000,
         0x10000, 0x200101FF},
        {"weight 0 changes nothing", Utility::kCompositeMultiply, 0x40C86432, 0x10326496, 0, 0x40C86432},
    };
    for (const EdgeCase& c : cases)
        EXPECT_EQ(scan_one(c.method, c.d, c.s, c.w), c.expected) << c.what;
}

// A row of varied pixels for the no-op checks.
class ScanRow : public testing::Test {
protected:
    static constexpr int kCount = 8;
    std::vector<CPixel> dst, src;
    std::vector<int> mask32;
    std::vector<unsigned char> mask8;

    void SetUp() override {
        for (int i = 0; i < kCount; ++i) {
            dst.push_back(0x40C86432u + uint32_t(i) * 0x01030507u);
            src.push_back(0x10326496u + uint32_t(i) * 0x07050301u);
            mask32.push_back(0x2000 * (i + 1));
            mask8.push_back((unsigned char)(32 * i + 31));
        }
    }
};

TEST_F(ScanRow, NothingHappensWithoutCountOpacityOrValidMethod) {
    const std::vector<CPixel> before = dst;
    Utility::eng_rnd();
    int rnd_before = Utility::eng_seed;
    for (short method : {short(-1), short(18), short(100)}) {
        Utility::composite_scan(method, 0x10000, dst.data(), src.data(), mask32.data(), kCount);
        Utility::composite_scan8(method, 0x10000, dst.data(), src.data(), mask8.data(), kCount);
        Utility::composite_scan32(method, 0x10000, dst.data(), src.data(), kCount);
        Utility::composite_scan32_flat_color(method, 0x10000, dst.data(), src.data(), kCount, 0u);
    }
    for (short method = 0; method < Utility::kCompositeMethodCount; ++method) {
        Utility::composite_scan(method, 0, dst.data(), src.data(), mask32.data(), kCount);
        Utility::composite_scan8(method, 0x10000, dst.data(), src.data(), mask8.data(), 0);
        Utility::composite_scan32(method, 0x10000, dst.data(), src.data(), -3);
        Utility::composite_scan32_flat_color(method, 0, dst.data(), src.data(), kCount, 0u);
    }
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(dst[i].value, before[i].value) << i;
    EXPECT_EQ(Utility::eng_seed, rnd_before); // dissolve drew nothing
}

TEST_F(ScanRow, NormalFastPathOfTheMaskedScan) {
    CPixel d[5] = {0x40C86432u, 0x40C86432u, 0x40C86432u, 0x40C86432u, 0x40C86432u};
    const CPixel s[5] = {0x10326496u, 0x10326496u, 0x10326496u, 0x10326496u, 0x10326496u};
    const int m[5] = {0x10000, 0x20000, 0, -7, 0x8000};
    composite_scan(Utility::kCompositeNormal, 0x10000, d, s, m, 5);
    EXPECT_EQ(d[0].value, 0x10326496u); // copied whole
    EXPECT_EQ(d[1].value, 0x10326496u); // beyond full still full
    EXPECT_EQ(d[2].value, 0x40C86432u);
    EXPECT_EQ(d[3].value, 0x40C86432u);
    EXPECT_EQ(d[4].value, 0x407D6464u); // mix at 0x8000
    // Below full opacity the weight is ((0x10000 >> 1) * (0xFFFF >> 3)) >> 12 = 0xFFF8:
    // the source colour under the destination's mask byte.
    CPixel one = 0x40C86432u;
    composite_scan(Utility::kCompositeNormal, 0xFFFF, &one, s, m, 1);
    EXPECT_EQ(one.value, 0x40326496u);
}

TEST_F(ScanRow, WeightOfTheMaskedScan) {
    // mask 0x6000 at opacity 0xA000: w = (0x3000 * 0x1400) >> 12 = 15360.
    CPixel d = 0x40C86432u, s = 0x10326496u;
    int m = 0x6000;
    composite_scan(Utility::kCompositeLighten, 0xA000, &d, &s, &m, 1);
    EXPECT_EQ(d.value, 0x40C86449u);
}

TEST_F(ScanRow, ByteCoverageKernelsNeverCopyTheSourceMaskByte) {
    // 8-bit mask 255 at full opacity gives w = 65534 outside the normal fast path.
    CPixel d = 0x40C86432u, s = 0x10326496u;
    unsigned char full = 255;
    composite_scan8(Utility::kCompositeMultiply, 0x10000, &d, &s, &full, 1);
    EXPECT_EQ(d.value, 0x4027271Du);
    // Mask 128 at half opacity gives w = 16448.
    d = 0x40C86432u;
    unsigned char half = 128;
    composite_scan8(Utility::kCompositeScreen, 0x8000, &d, &s, &half, 1);
    EXPECT_EQ(d.value, 0x40CB7350u);
    // Normal fast path: mask 255 copies whole, 0 leaves, others mix by mask x 257.
    CPixel row[3] = {0x40C86432u, 0x40C86432u, 0x40C86432u};
    const CPixel srow[3] = {s, s, s};
    const unsigned char m8[3] = {255, 0, 128};
    composite_scan8(Utility::kCompositeNormal, 0x10000, row, srow, m8, 3);
    EXPECT_EQ(row[0].value, 0x10326496u);
    EXPECT_EQ(row[1].value, 0x40C86432u);
    EXPECT_EQ(row[2].value, Utility::mix(0x40C86432u, s, 128 * 257).value);
}

TEST_F(ScanRow, OwnMaskScan) {
    // Source mask byte 0x10: coverage 239; at opacity 0xC000, w = 46066.
    CPixel d = 0x40C86432u, s = 0x10326496u;
    composite_scan32(Utility::kCompositeOverlay, 0xC000, &d, &s, 1);
    EXPECT_EQ(d.value, 0x40B05538u);
    // Normal fast path: mask byte 0 copies, 255 leaves, others mix by (255 - mask) x 257.
    CPixel row[3] = {0x40C86432u, 0x40C86432u, 0x40C86432u};
    const CPixel srow[3] = {0x00326496u, 0xFF326496u, 0x10326496u};
    composite_scan32(Utility::kCompositeNormal, 0x10000, row, srow, 3);
    EXPECT_EQ(row[0].value, 0x00326496u);
    EXPECT_EQ(row[1].value, 0x40C86432u);
    EXPECT_EQ(row[2].value, 0x403B6490u);
}

TEST_F(ScanRow, OwnMaskScanWithFlatColour) {
    const CPixel color = 0x00FF8000u;
    CPixel d = 0x40C86432u;
    const CPixel s = 0x10326496u; // only its mask byte is read
    composite_scan32_flat_color(Utility::kCompositeHardLight, 0x10000, &d, &s, 1, color);
    EXPECT_EQ(d.value, 0x40FC6403u);
    CPixel row[3] = {0x40C86432u, 0x40C86432u, 0x40C86432u};
    const CPixel srow[3] = {0x00326496u, 0xFF326496u, 0x10326496u};
    composite_scan32_flat_color(Utility::kCompositeNormal, 0x10000, row, srow, 3, color);
    EXPECT_EQ(row[0].value, color.value);
    EXPECT_EQ(row[1].value, 0x40C86432u);
    EXPECT_EQ(row[2].value, 0x40FC7E03u);
}

TEST_F(ScanRow, DissolveDrawsOneNumberPerPixel) {
    bool saved_going = Utility::eng_random_going;
    int saved_seed = Utility::eng_seed;
    float saved_factor = Utility::randfactor;
    Utility::eng_random_going = true;
    Utility::eng_seed = 1;
    // Dither values (eng_seed >> 12) & 0xFFFF from seed 1: 4, 3427, 2938, 43856, 17179,
    // 49261, 24664, 28240. Weights from the 8-bit masks at full opacity below:
    // 0, 3598, 256, 51400, 16448, 65534, 32896, 0.
    const unsigned char m8[8] = {0, 14, 1, 200, 64, 255, 128, 0};
    const bool copied[8] = {false, true, false, true, false, true, true, false};
    std::vector<CPixel> before = dst;
    composite_scan8(Utility::kCompositeDissolve, 0x10000, dst.data(), src.data(), m8, kCount);
    for (int i = 0; i < kCount; ++i)
        EXPECT_EQ(dst[i].value, copied[i] ? src[i].value : before[i].value) << i;
    EXPECT_EQ(Utility::eng_seed, 1457850878); // advanced by exactly the pixel count
    Utility::eng_random_going = saved_going;
    Utility::eng_seed = saved_seed;
    Utility::randfactor = saved_factor;
}

} // namespace
