// Normal's floating-point rule (the source laid over the destination in premultiplied form)
// against the general round trip through premultiplied form that every other floating-point
// rule uses: the normal kernel takes shorter steps (rounding by a scaled integer conversion,
// no branch for an empty result, runs of transparent source pixels kept, opaque ones copied at
// full opacity and taken without the source's alpha below it) and must give the same bits for
// every pair of top bytes and every opacity tried, in every instruction-set form.
#include "rip/combine_kernels.h"
#include "rip/combine_methods.h"
#include "rip/rip_color_helpers.h"
#include "utility/simd_level.h"
#include "combine_test_support.h"
#include "support/simd_form_environment.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace RIP = Zantiq::Orvella::RIP;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace {

// The rule as the general round trip computes it.
uint32_t general_over(uint32_t d, uint32_t s, unsigned short op) {
    return combine_test::general_round_trip(
        d, s, op, [](float sa, float sc, float, float dc) { return dc * (1.0f - sa) + sc; });
}

// The byte the general form rounds x to, against the scaled conversion normal's form uses.
uint32_t scaled_rounding(float x) {
    return (RIP::combine::scaled_byte_at_16(x * RIP::combine::kByteScale) >> 16) & 0xFF;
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
        ASSERT_EQ(scaled_rounding(x), RIP::detail::rounded_byte(x)) << std::hexfloat << x;
}

// Rows holding every pair of source and destination top bytes (the source's in runs of 256,
// so that the kernel meets whole transparent and opaque blocks), with seeded random channels,
// through normal's floating-point kernel in the active instruction-set form.
TEST(NormalFloatRule, KernelMatchesGeneralRoundTripOnEveryPairOfTopBytes) {
    RIP::RIPCombineKernel kernel = CombineKernel(RIP::CombineFamily::opacity, RIP::CombineVariant::mask_flat_alpha);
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

// Runs of fully opaque and fully transparent source pixels, which the vector forms copy, skip
// or take without the source's alpha a whole step at a time, against the general round trip
// in every form: spans wholly of one kind, and runs whose boundaries fall at every position
// within a step and a block, over destinations of every kind (transparent ones among them),
// spans of lengths on and off the step and block sizes, starting at several offsets (so that
// runs are cut at the span's first and last pixel).
TEST(NormalFloatRule, RunsOfOpaqueAndTransparentPixelsMatchGeneralRoundTripInEveryForm) {
    orvella_test::SimdLevelGuard guard;
    std::vector<simd::Level> forms = orvella_test::vector_simd_forms();
    forms.insert(forms.begin(), simd::Level::scalar);
    RIP::RIPCombineKernel kernel = CombineKernel(RIP::CombineFamily::opacity, RIP::CombineVariant::mask_flat_alpha);
    enum Kind { transparent, opaque, any };
    std::mt19937 rng(4242);
    const auto pixel = [&rng](Kind k) {
        const uint32_t colour = rng() & 0x00FFFFFFu;
        const uint32_t top = k == transparent ? 0xFFu : k == opaque ? 0u : rng() >> 24;
        return (top << 24) | colour;
    };
    // Each case: the source as runs of (kind, length), repeated to fill the row.
    const struct {
        const char* name;
        std::vector<std::pair<Kind, int>> runs;
    } cases[] = {
        {"all opaque", {{opaque, 1}}},
        {"all transparent", {{transparent, 1}}},
        {"all mixed", {{any, 1}}},
        {"opaque and transparent, runs of 8 off the step", {{opaque, 8}, {transparent, 9}}},
        {"opaque then transparent, boundary moving", {{opaque, 13}, {transparent, 6}}},
        {"one mixed pixel in each opaque step", {{opaque, 7}, {any, 1}, {opaque, 5}}},
        {"one opaque pixel in each transparent step", {{transparent, 11}, {opaque, 1}}},
        {"long runs of each kind", {{opaque, 61}, {transparent, 61}, {any, 61}}},
        {"a transparent step ending in one mixed pixel", {{transparent, 7}, {any, 1}}},
        {"runs of 3, 5 and 11 in turn", {{transparent, 3}, {opaque, 5}, {any, 11}}},
        {"runs of 4 of each kind, a half step each", {{opaque, 4}, {any, 4}, {transparent, 4}, {any, 4}}},
    };
    // Destinations of one kind, with every fifth pixel of any kind or without, or with runs of
    // `any_run` pixels of any kind between runs as long of the kind (so that one half of a step
    // has opaque destinations and the other not).
    const struct {
        Kind kind;
        bool fifth_any;
        int any_run = 0;
    } destinations[] = {{transparent, true}, {opaque, true}, {any, false}, {opaque, false},
                        {transparent, false}, {opaque, false, 4}, {opaque, false, 8}};
    for (const auto& c : cases)
        for (const auto& dk : destinations)
            for (unsigned short op : {0xFFFF, 0xC000, 0x8000, 0x0001}) {
                std::vector<uint32_t> src, dst;
                for (size_t r = 0; src.size() < 120; r = (r + 1) % c.runs.size())
                    for (int k = 0; k < c.runs[r].second; ++k) src.push_back(pixel(c.runs[r].first));
                for (size_t i = 0; i < src.size(); ++i)
                    dst.push_back((dk.fifth_any && i % 5 == 0) || (dk.any_run && (i / size_t(dk.any_run)) % 2 == 1)
                                      ? pixel(any)
                                      : pixel(dk.kind));
                for (int count : {1, 7, 8, 9, 15, 16, 17, 24, 31, 47, 48, 49}) {
                    for (int offset : {0, 3, 8, 13}) {
                        std::vector<uint32_t> want(dst.begin() + offset, dst.begin() + offset + count);
                        for (int i = 0; i < count; ++i)
                            want[size_t(i)] = general_over(want[size_t(i)], src[size_t(offset + i)], op);
                        for (simd::Level form : forms) {
                            simd::set_active_level(form);
                            std::vector<uint32_t> got(dst.begin() + offset, dst.begin() + offset + count);
                            kernel(got.data(), src.data() + offset, count, op);
                            for (int i = 0; i < count; ++i)
                                ASSERT_EQ(got[size_t(i)], want[size_t(i)])
                                    << c.name << ", " << simd::level_name(form) << ", opacity "
                                    << std::hex << op << ", count " << std::dec << count
                                    << ", offset " << offset << ", pixel " << i << std::hex
                                    << ": source " << src[size_t(offset + i)] << " destination "
                                    << dst[size_t(offset + i)];
                        }
                    }
                }
            }
}

// White over white (the largest colours, which give the largest unpremultiplied values, that
// the vector form leaves unlimited) on every pair of top bytes, and every source top byte over
// an opaque destination (which the vector form takes without a divide), in every form at a
// spread of opacities.
TEST(NormalFloatRule, WhiteOverWhiteAndOverOpaqueDestinationsMatchesGeneralRoundTripInEveryForm) {
    RIP::RIPCombineKernel kernel = CombineKernel(RIP::CombineFamily::opacity, RIP::CombineVariant::mask_flat_alpha);
    std::vector<uint32_t> src(65536), dst(65536), want(65536);
    for (bool opaque_destination : {false, true}) {
        for (unsigned short op : {0x0001, 0x0101, 0x3333, 0x8000, 0xC000, 0xFFFE, 0xFFFF}) {
            for (uint32_t i = 0; i < 65536; ++i) {
                src[i] = ((i >> 8) << 24) | 0x00FFFFFFu;
                dst[i] = opaque_destination ? (i * 0x9E3779B1u) & 0x00FFFFFFu
                                            : ((i & 0xFF) << 24) | 0x00FFFFFFu;
                want[i] = general_over(dst[i], src[i], op);
            }
            ASSERT_TRUE(combine_test::same_in_every_form(kernel, dst, src, want, op));
        }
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
