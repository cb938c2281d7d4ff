// The layer composite families checked against references computed from their
// formulas: for many pixel pairs and opacities, each colour channel of the
// result lies within two steps of the destination moved towards the family's
// formula X(S, D) by the opacity, and the destination's top byte stays. The
// stored tables of the other tests pin the exact rounding; these catch a
// formula that is wrong everywhere but at the tabled pixels.
#include "combine_test_support.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <random>

namespace RIP = Zantiq::Orvella::RIP;

namespace {

using namespace combine_test;

using CombineReference = CombineTest;

// X(S, D) of one channel.
using ChannelRule = std::function<double(double s, double d)>;

struct FamilyRule {
    RIP::CombineFamily family;
    ChannelRule rule;
};

double Multiply(double a, double b) { return a * b / 255.0; }
double Screen(double a, double b) { return 255.0 - (255.0 - a) * (255.0 - b) / 255.0; }
// Multiply below the middle of the channel that chooses, screen above it.
double MultiplyOrScreen(double chooser, double other) {
    return chooser < 128 ? 2.0 * Multiply(chooser, other)
                         : 255.0 - 2.0 * (255.0 - chooser) * (255.0 - other) / 255.0;
}

const FamilyRule kRules[] = {
    {RIP::CombineFamily::opacity, [](double s, double) { return s; }},
    {RIP::CombineFamily::darken, [](double s, double d) { return std::min(s, d); }},
    {RIP::CombineFamily::lighten, [](double s, double d) { return std::max(s, d); }},
    {RIP::CombineFamily::mul, [](double s, double d) { return Multiply(s, d); }},
    {RIP::CombineFamily::screen, [](double s, double d) { return Screen(s, d); }},
    {RIP::CombineFamily::overlay, [](double s, double d) { return MultiplyOrScreen(d, s); }},
    {RIP::CombineFamily::hard_light, [](double s, double d) { return MultiplyOrScreen(s, d); }},
    {RIP::CombineFamily::rev, [](double, double d) { return 255.0 - d; }},
};

// The destination channel moved towards x by the opacity (op / 65536).
double Blend(double d, double x, unsigned op) { return d + (x - d) * double(op) / 65536.0; }

// Random pixels with every top byte; pairs of extremes first.
std::vector<std::pair<uint32_t, uint32_t>> Pairs() {
    std::vector<std::pair<uint32_t, uint32_t>> pairs = {
        {0x00000000, 0x00FFFFFF}, {0x00FFFFFF, 0x00000000}, {0x00808080, 0x007F7F7F},
        {0x007F80FF, 0x00FF0080}, {0x00123456, 0x00FEDCBA},
    };
    std::mt19937 random(20240611);
    for (int i = 0; i < 400; ++i) pairs.emplace_back(random(), random());
    return pairs;
}

// Checks one variant whose weight is the opacity alone for this pair: the
// source's top byte is set as the variant wants it.
void CheckAgainstRule(const FamilyRule& f, RIP::CombineVariant variant, uint32_t sourceTop) {
    const unsigned kOpacities[] = {0xFFFF, 0xC000, 0x8000, 0x2000};
    int bad = 0;
    for (const auto& [dst, srcBits] : Pairs()) {
        const uint32_t src = (srcBits & 0x00FFFFFFu) | sourceTop;
        for (unsigned op : kOpacities) {
            uint32_t d = dst, s = src;
            CombineKernel(f.family, variant)(&d, &s, 1, uint16_t(op));
            bool ok = (d & 0xFF000000u) == (dst & 0xFF000000u);
            for (int shift = 0; shift < 24; shift += 8) {
                const double dc = (dst >> shift) & 0xFF, sc = (src >> shift) & 0xFF;
                const double expected = Blend(dc, f.rule(sc, dc), op);
                ok = ok && std::abs(double((d >> shift) & 0xFF) - expected) <= 2.0;
            }
            if (!ok && ++bad <= 5)
                ADD_FAILURE() << CombineFamilyName(f.family) << " " << CombineVariantName(variant)
                              << std::hex << " op " << op << " dst " << dst << " src " << src
                              << " gave " << d;
        }
    }
    EXPECT_EQ(bad, 0) << CombineFamilyName(f.family) << " " << CombineVariantName(variant);
}

TEST_F(CombineReference, UnmaskedFlatFollowsEachFormula) {
    // unmask_flat weighs by the opacity alone, whatever the top bytes.
    for (const FamilyRule& f : kRules) CheckAgainstRule(f, V::unmask_flat, 0x5A000000u);
}

TEST_F(CombineReference, MaskedFlatOfAnOpaqueSourceFollowsEachFormula) {
    // mask_flat weighs an opaque source pixel (top byte 0) by the opacity alone.
    for (const FamilyRule& f : kRules) CheckAgainstRule(f, V::mask_flat, 0x00000000u);
}

// Difference scales the source by the opacity and takes |V - D|.
TEST_F(CombineReference, DifferenceTakesTheDistanceToTheScaledSource) {
    int bad = 0;
    for (const auto& [dst, src] : Pairs()) {
        for (unsigned op : {0xFFFFu, 0x8000u, 0x3000u}) {
            uint32_t d = dst, s = src;
            CombineKernel(RIP::CombineFamily::difference, V::unmask_flat)(&d, &s, 1, uint16_t(op));
            bool ok = (d & 0xFF000000u) == (dst & 0xFF000000u);
            for (int shift = 0; shift < 24; shift += 8) {
                const double dc = (dst >> shift) & 0xFF, sc = (src >> shift) & 0xFF;
                const double expected = std::abs(sc * double(op) / 65536.0 - dc);
                ok = ok && std::abs(double((d >> shift) & 0xFF) - expected) <= 2.0;
            }
            if (!ok && ++bad <= 5)
                ADD_FAILURE() << std::hex << "op " << op << " dst " << dst << " src " << src << " gave " << d;
        }
    }
    EXPECT_EQ(bad, 0);
}

} // namespace
