// Every instruction-set form of the composite span kernels against the scalar form: seeded
// random rows of every length from 0 to 17 at every alignment, and long rows of runs of fully
// transparent and fully opaque pixels that take the block fast paths, for every family,
// variant and a spread of opacities; tables of the edge channel values under every top byte,
// and partly covered rows of every length to 40. The forms must agree bit for bit.
#include "rip/combine_methods.h"
#include "rip/combine_setup.h"
#include "rip/rip_color_helpers.h"
#include "utility/simd_level.h"
#include "support/simd_form_environment.h"
#include "utility/umbral_mix_tables.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace RIP = Zantiq::Orvella::RIP;
namespace simd = Zantiq::Orvella::Utility::simd;

namespace {

using LevelGuard = orvella_test::SimdLevelGuard;
using orvella_test::vector_simd_forms;

// A pixel word whose top byte is fully transparent, fully opaque or anything, in equal parts,
// and whose channels lean towards 0 and 255.
uint32_t random_pixel(std::mt19937& rng) {
    uint32_t x = rng();
    uint32_t top;
    switch (rng() % 3) {
    case 0: top = 0xFF; break;
    case 1: top = 0x00; break;
    default: top = x >> 24; break;
    }
    uint32_t color = x & 0x00FFFFFFu;
    if (rng() % 8 == 0) color = (rng() % 2) ? 0x00FFFFFFu : 0;
    return (top << 24) | color;
}

// A row of runs (lengths 1 to 40) each of one kind: transparent, opaque, or mixed.
void fill_runs(std::mt19937& rng, uint32_t* row, int count) {
    int i = 0;
    while (i < count) {
        int run = 1 + int(rng() % 40);
        int kind = int(rng() % 3);
        for (int k = 0; k < run && i < count; ++k, ++i) {
            uint32_t p = random_pixel(rng);
            if (kind == 0) p |= 0xFF000000u;
            if (kind == 1) p &= 0x00FFFFFFu;
            row[i] = p;
        }
    }
}

class CombineSimdForms : public ::testing::Test {
public:
    static void SetUpTestSuite() {
        RIP::RIPFloatCombine::InitializeFloatCombine();
        RIP::HostInfoStorage::absorption_table = Umbral::getAbsorptionTable();
        RIP::HostInfoStorage::density_table = Umbral::getDensityTable();
    }

    // Runs kernel over dst/src copies in the scalar form and in `form` (the AVX2 form with
    // and, where the processor has them, without its 512-bit kernels); reports the first
    // difference.
    static ::testing::AssertionResult same_as_scalar(RIP::RIPCombineKernel kernel, simd::Level form,
                                                     const std::vector<uint32_t>& dst,
                                                     const std::vector<uint32_t>& src,
                                                     int dst_at, int src_at, int count,
                                                     unsigned short op) {
        const bool wide_usable = form == simd::Level::avx2 && simd::set_avx512_active(true);
        ::testing::AssertionResult result = ::testing::AssertionSuccess();
        for (bool wide : {false, true}) {
            if (wide && !wide_usable) continue;
            simd::set_avx512_active(wide);
            result = same_as_scalar_in(kernel, form, wide, dst, src, dst_at, src_at, count, op);
            if (!result) break;
        }
        simd::set_avx512_active(true); // the default: on where the processor has it
        return result;
    }

    static ::testing::AssertionResult same_as_scalar_in(RIP::RIPCombineKernel kernel, simd::Level form,
                                                        bool wide, const std::vector<uint32_t>& dst,
                                                        const std::vector<uint32_t>& src,
                                                        int dst_at, int src_at, int count,
                                                        unsigned short op) {
        std::vector<uint32_t> want = dst, got = dst;
        simd::set_active_level(simd::Level::scalar);
        RIP::RIPFloatCombine::ResetDissolveSeed();
        kernel(want.data() + dst_at, src.data() + src_at, count, op);
        simd::set_active_level(form);
        RIP::RIPFloatCombine::ResetDissolveSeed();
        kernel(got.data() + dst_at, src.data() + src_at, count, op);
        for (size_t i = 0; i < want.size(); ++i) {
            if (want[i] != got[i]) {
                return ::testing::AssertionFailure()
                       << simd::level_name(form) << (wide ? " (512-bit)" : "") << " pixel " << i << " (count " << count
                       << ", dst at " << dst_at << ", src at " << src_at << ", opacity " << op
                       << "): scalar " << std::hex << want[i] << ", vector " << got[i]
                       << " from dst " << dst[i] << " src "
                       << (i >= size_t(dst_at) && i < size_t(dst_at + count)
                               ? src[src_at + (i - dst_at)]
                               : 0u);
            }
        }
        return ::testing::AssertionSuccess();
    }
};

constexpr unsigned short kOpacities[] = {0xFFFF, 0xC000, 0x8000, 0x0101};

TEST_F(CombineSimdForms, ShortRowsAtEveryAlignmentMatchScalar) {
    LevelGuard guard;
    std::mt19937 rng(20240611);
    constexpr int kSlack = 8; // every alignment within 32 bytes
    for (simd::Level form : vector_simd_forms()) {
        for (int f = 0; f < RIP::kCombineFamilyCount; ++f) {
            for (int v = 0; v < RIP::kCombineVariantCount; ++v) {
                RIP::RIPCombineKernel kernel = CombineKernel(RIP::CombineFamily(f), RIP::CombineVariant(v));
                for (unsigned short op : kOpacities) {
                    for (int count = 0; count <= 17; ++count) {
                        for (int align = 0; align < kSlack; ++align) {
                            std::vector<uint32_t> dst(count + 2 * kSlack), src(dst.size());
                            for (auto& p : dst) p = random_pixel(rng);
                            for (auto& p : src) p = random_pixel(rng);
                            int src_at = (align * 3 + count) % kSlack;
                            ASSERT_TRUE(same_as_scalar(kernel, form, dst, src, align, src_at,
                                                       count, op))
                                << CombineFamilyName(RIP::CombineFamily(f)) << "_"
                                << CombineVariantName(RIP::CombineVariant(v));
                        }
                    }
                }
            }
        }
    }
    ORVELLA_SAY_SIMD_FORMS_NOT_RUN();
}

TEST_F(CombineSimdForms, LongRowsOfTransparentAndOpaqueRunsMatchScalar) {
    LevelGuard guard;
    std::mt19937 rng(77);
    for (simd::Level form : vector_simd_forms()) {
        for (int f = 0; f < RIP::kCombineFamilyCount; ++f) {
            for (int v = 0; v < RIP::kCombineVariantCount; ++v) {
                RIP::RIPCombineKernel kernel = CombineKernel(RIP::CombineFamily(f), RIP::CombineVariant(v));
                for (unsigned short op : kOpacities) {
                    for (int count : {29, 33, 60, 100, 517}) {
                        std::vector<uint32_t> dst(count + 8), src(count + 8);
                        fill_runs(rng, dst.data(), int(dst.size()));
                        fill_runs(rng, src.data(), int(src.size()));
                        int at = int(rng() % 8);
                        ASSERT_TRUE(same_as_scalar(kernel, form, dst, src, at, 7 - at, count, op))
                            << CombineFamilyName(RIP::CombineFamily(f)) << "_"
                            << CombineVariantName(RIP::CombineVariant(v));
                    }
                }
            }
        }
    }
    ORVELLA_SAY_SIMD_FORMS_NOT_RUN();
}

// A fully transparent source over a destination of every top byte and channel value: the
// cases where the vector forms skip whole blocks.
TEST_F(CombineSimdForms, TransparentBlocksOverEveryDestinationMatchScalar) {
    LevelGuard guard;
    std::vector<uint32_t> dst(256 * 16), src(dst.size(), 0xFF123456u);
    for (size_t i = 0; i < dst.size(); ++i)
        dst[i] = (uint32_t(i % 256) << 24) | uint32_t((i / 256) * 0x111111u);
    for (simd::Level form : vector_simd_forms())
        for (int f = 0; f < RIP::kCombineFamilyCount; ++f)
            for (int v = 0; v < RIP::kCombineVariantCount; ++v)
                for (unsigned short op : kOpacities)
                    ASSERT_TRUE(same_as_scalar(CombineKernel(RIP::CombineFamily(f), RIP::CombineVariant(v)),
                                               form, dst, src, 0, 0, int(dst.size()), op))
                        << CombineFamilyName(RIP::CombineFamily(f)) << "_"
                        << CombineVariantName(RIP::CombineVariant(v));
    ORVELLA_SAY_SIMD_FORMS_NOT_RUN();
}

// The opacities the edge tests take: none, the least, half, and the two largest.
constexpr unsigned short kEdgeOpacities[] = {0, 1, 0x8000, 0xFFFE, 0xFFFF};

// Runs every integer variant of every family over dst/src in each vector form (the 512-bit
// forms included where the processor has them) against the scalar form.
::testing::AssertionResult every_integer_variant_matches(const std::vector<uint32_t>& dst,
                                                         const std::vector<uint32_t>& src,
                                                         int dst_at, int src_at, int count) {
    for (simd::Level form : vector_simd_forms())
        for (int f = 0; f < RIP::kCombineFamilyCount; ++f)
            for (int v = 0; v < RIP::kCombineVariantCount; ++v) {
                if (RIP::CombineVariant(v) == RIP::CombineVariant::mask_flat_alpha) continue;
                const RIP::RIPCombineKernel kernel =
                    CombineKernel(RIP::CombineFamily(f), RIP::CombineVariant(v));
                for (unsigned short op : kEdgeOpacities) {
                    ::testing::AssertionResult r = CombineSimdForms::same_as_scalar(
                        kernel, form, dst, src, dst_at, src_at, count, op);
                    if (!r)
                        return r << " " << CombineFamilyName(RIP::CombineFamily(f)) << "_"
                                 << CombineVariantName(RIP::CombineVariant(v));
                }
            }
    return ::testing::AssertionSuccess();
}

// Every source top byte with every combination of the edge channel values 0, 1, 127, 128, 254
// and 255, over destinations of the same values in another order: the two sides of each
// two-sided rule, the weights' ends and the mix's rounding at its ends.
TEST_F(CombineSimdForms, EdgeChannelValuesUnderEveryTopByteMatchScalar) {
    LevelGuard guard;
    constexpr uint32_t kEdges[] = {0, 1, 127, 128, 254, 255};
    std::vector<uint32_t> colors;
    for (uint32_t r : kEdges)
        for (uint32_t g : kEdges)
            for (uint32_t b : kEdges) colors.push_back((r << 16) | (g << 8) | b);
    std::vector<uint32_t> src, dst;
    for (uint32_t top = 0; top < 256; ++top)
        for (size_t c = 0; c < colors.size(); ++c) {
            src.push_back((top << 24) | colors[c]);
            // Destination top bytes run through every value in another order, with colours
            // paired against every source colour over the table.
            dst.push_back((((top * 7 + c) & 0xFF) << 24) | colors[(c * 5 + top) % colors.size()]);
        }
    ASSERT_TRUE(every_integer_variant_matches(dst, src, 0, 0, int(src.size())));
    ORVELLA_SAY_SIMD_FORMS_NOT_RUN();
}

// Rows like a layer's reduced tiles: partly covered everywhere (top bytes 0-127) with stretches
// wholly transparent and wholly opaque, of every length 0 to 40 and some long ones, at
// unaligned starts.
TEST_F(CombineSimdForms, PartlyCoveredRowsOfEveryLengthMatchScalar) {
    LevelGuard guard;
    std::mt19937 rng(194);
    const auto row = [&rng](int n) {
        std::vector<uint32_t> r(size_t(n) + 16);
        for (size_t i = 0; i < r.size(); ++i) {
            uint32_t p = random_pixel(rng) & 0x7FFFFFFFu;
            if ((i / 24) % 3 == 1) p |= 0xFF000000u;
            if ((i / 24) % 5 == 4) p &= 0x00FFFFFFu;
            r[i] = p;
        }
        return r;
    };
    for (int count = 0; count <= 40; ++count) {
        const std::vector<uint32_t> dst = row(count), src = row(count);
        const int dst_at = 1 + count % 15, src_at = 15 - count % 13;
        ASSERT_TRUE(every_integer_variant_matches(dst, src, dst_at, src_at, count));
    }
    for (int count : {64, 255, 1000, 4099}) {
        const std::vector<uint32_t> dst = row(count), src = row(count);
        ASSERT_TRUE(every_integer_variant_matches(dst, src, 3, 11, count));
    }
    ORVELLA_SAY_SIMD_FORMS_NOT_RUN();
}

TEST(SimdLevel, FormsAreLimitedToWhatTheProcessorRuns) {
    LevelGuard guard;
    EXPECT_EQ(simd::set_active_level(simd::Level::scalar), simd::Level::scalar);
    EXPECT_EQ(simd::active_level(), simd::Level::scalar);
    EXPECT_EQ(simd::set_active_level(simd::Level::avx2), simd::detected_level());
    EXPECT_EQ(simd::active_level(), simd::detected_level());
#if defined(__x86_64__)
    EXPECT_GE(int(simd::detected_level()), int(simd::Level::sse2));
#endif
}

} // namespace
