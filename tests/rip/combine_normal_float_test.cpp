// Normal's floating-point rule (the source laid over the destination in premultiplied form)
// against the general round trip through premultiplied form that every other floating-point
// rule uses: the normal kernel takes shorter steps (rounding by a scaled integer conversion,
// no branch for an empty result, opaque blocks at full opacity copied) and must give the same
// bits for every pair of top bytes and every opacity tried.
#include "rip/combine_kernels.h"
#include "rip/combine_methods.h"
#include "rip/rip_color_helpers.h"
#include "combine_test_support.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

namespace {

// The rule as the general round trip computes it.
uint32_t general_over(uint32_t d, uint32_t s, unsigned short op) {
    return combine_test::general_round_trip(
        d, s, op, [](float sa, float sc, float, float dc) { return dc * (1.0f - sa) + sc; });
}

// The byte the general form rounds x to, against the scaled conversion normal's form uses.
uint32_t scaled_rounding(float x) {
    return (rip_combine::scaled_byte_at_16(x * rip_combine::kByteScale) >> 16) & 0xFF;
}

TEST(NormalFloatRule, ScaledRoundingMatchesByteRounding) {
    std::vector<float> xs = {0.0f, std::numeric_limits<float>::denorm_min(), 0x1p-126f,
                             std::numeric_limits<float>::max(),
                             std::numeric_limits<float>::infinity(),
                             std::numeric_limits<float>::quiet_NaN()};
    // Every float within 300 steps of each multiple of 0.5 up to 260 (the rounding edges and
    // the limit at 255), and a spread over every magnitude.
    for (int half = 0; half <= 520; ++half) {
        const uint32_t at = std::bit_cast<uint32_t>(float(half) * 0.5f);
        for (int step = -300; step <= 300; ++step)
            if (int64_t(at) + step >= 0) xs.push_back(std::bit_cast<float>(uint32_t(at + step)));
    }
    for (uint32_t bits = 0; bits < 0x7F800000u; bits += 9973)
        xs.push_back(std::bit_cast<float>(bits));
    for (float x : xs)
        ASSERT_EQ(scaled_rounding(x), rip_detail::rounded_byte(x)) << std::hexfloat << x;
}

// Rows holding every pair of source and destination top bytes (the source's in runs of 256,
// so that the kernel meets whole transparent and opaque blocks), with seeded random channels,
// through normal's floating-point kernel in the active instruction-set form.
TEST(NormalFloatRule, KernelMatchesGeneralRoundTripOnEveryPairOfTopBytes) {
    RIPCombineKernel kernel = CombineKernel(CombineFamily::opacity, CombineVariant::mask_flat_alpha);
    std::vector<unsigned short> opacities = {1, 0x0101, 0x4000, 0x7FFF, 0x8000, 0xC000, 0xFFFE,
                                             0xFFFF};
    for (uint32_t op = 0x0123; op < 0xFFFF; op += 0x1357)
        opacities.push_back(static_cast<unsigned short>(op));
    std::mt19937 rng(9001);
    std::vector<uint32_t> src(65536), dst(65536), want(65536);
    for (unsigned short op : opacities) {
        for (uint32_t i = 0; i < 65536; ++i) {
            uint32_t sc = rng() & 0x00FFFFFFu, dc = rng() & 0x00FFFFFFu;
            if (i % 7 == 0) sc = (i & 8) ? 0x00FFFFFFu : 0u;
            if (i % 5 == 0) dc = (i & 16) ? 0x00FFFFFFu : 0u;
            src[i] = ((i >> 8) << 24) | sc;
            dst[i] = ((i & 0xFF) << 24) | dc;
            want[i] = general_over(dst[i], src[i], op);
        }
        kernel(dst.data(), src.data(), int(dst.size()), op);
        for (uint32_t i = 0; i < 65536; ++i)
            ASSERT_EQ(dst[i], want[i]) << std::hex << "opacity " << op << " source " << src[i]
                                       << " destination top " << (i & 0xFF);
    }
}

// What the copy of opaque blocks at full opacity stands on: a fully opaque source comes back
// whole over every destination top byte and colour, for every source colour. (A channel's
// result depends on its own two values and the top bytes only, so each pixel carries three
// source values at once.)
TEST(NormalFloatRule, OpaqueSourceAtFullOpacityComesBackWhole) {
    for (uint32_t top = 0; top < 256; ++top)
        for (uint32_t dc = 0; dc < 256; ++dc)
            for (uint32_t sc = 0; sc < 256; sc += 3) {
                const uint32_t s = (sc << 16) | (((sc + 1) & 0xFF) << 8) | ((sc + 2) & 0xFF);
                const uint32_t d = (top << 24) | (dc * 0x010101u);
                ASSERT_EQ(general_over(d, s, 0xFFFF), s) << std::hex << "destination " << d;
            }
}

} // namespace
