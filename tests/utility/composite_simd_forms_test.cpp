// Every instruction-set form of the 32-bit scan and flat-colour kernels against the scalar
// form: seeded random rows of every length from 0 to 17 at every alignment, and long rows of
// empty and full runs that take the block fast paths, for every method and a spread of
// opacities. The forms must agree bit for bit.
#include "utility/composite.h"
#include "utility/random.h"
#include "utility/simd_level.h"
#include "support/simd_form_environment.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace simd = Zantiq::Orvella::Utility::simd;

namespace {

using LevelGuard = orvella_test::SimdLevelGuard;
using orvella_test::vector_simd_forms;

// Top byte fully transparent, fully opaque or anything, in equal parts.
uint32_t random_pixel(std::mt19937& rng) {
    uint32_t x = rng();
    switch (rng() % 3) {
    case 0: return x | 0xFF000000u;
    case 1: return x & 0x00FFFFFFu;
    default: return x;
    }
}

// Rows the kernels read, long enough for any count and offset used here.
struct Rows {
    std::vector<CPixel> dst, src;
    std::vector<int> mask32;
    std::vector<unsigned char> mask8;
};

// Fills the rows with runs (1 to 40 long) of empty, full or mixed coverage; runs = false
// mixes every pixel.
Rows make_rows(std::mt19937& rng, size_t n, bool runs) {
    Rows r;
    r.dst.resize(n);
    r.src.resize(n);
    r.mask32.resize(n);
    r.mask8.resize(n);
    size_t i = 0;
    while (i < n) {
        size_t run = runs ? 1 + rng() % 40 : 1;
        int kind = int(rng() % 3);
        for (size_t k = 0; k < run && i < n; ++k, ++i) {
            r.dst[i] = random_pixel(rng);
            uint32_t s = random_pixel(rng);
            int m32 = int(rng() % 0x10001);
            unsigned char m8 = (unsigned char)(rng());
            if (kind == 0) s |= 0xFF000000u, m32 = 0, m8 = 0;
            if (kind == 1) s &= 0x00FFFFFFu, m32 = 0x10000, m8 = 255;
            if (!runs && rng() % 16 == 0) m32 = int(rng()) >> 12; // out of range, signed
            r.src[i] = s;
            r.mask32[i] = m32;
            r.mask8[i] = m8;
        }
    }
    return r;
}

// One kernel call on a row of `count` pixels starting at dst[at], src[at2] and the masks at
// at2.
using SimdKernel = std::function<void(short method, int opacity, Rows& r, int at, int at2, int count)>;

struct NamedSimdKernel {
    const char* name;
    SimdKernel run;
};

const CPixel kSimdColor = 0x40C08020u;

const NamedSimdKernel kSimdKernels[] = {
    {"composite_scan",
     [](short m, int op, Rows& r, int at, int at2, int n) {
         Utility::composite_scan(m, op, &r.dst[at], &r.src[at2], &r.mask32[at2], short(n));
     }},
    {"composite_scan8",
     [](short m, int op, Rows& r, int at, int at2, int n) {
         Utility::composite_scan8(m, op, &r.dst[at], &r.src[at2], &r.mask8[at2], short(n));
     }},
    {"composite_scan32",
     [](short m, int op, Rows& r, int at, int at2, int n) {
         Utility::composite_scan32(m, op, &r.dst[at], &r.src[at2], short(n));
     }},
    {"composite_scan32_flat_color",
     [](short m, int op, Rows& r, int at, int at2, int n) {
         Utility::composite_scan32_flat_color(m, op, &r.dst[at], &r.src[at2], short(n), kSimdColor);
     }},
    {"composite_flat_color",
     [](short m, int op, Rows& r, int at, int at2, int n) {
         Utility::composite_flat_color(m, op, &r.dst[at], kSimdColor, &r.mask32[at2], short(n));
     }},
    {"composite_flat_color8",
     [](short m, int op, Rows& r, int at, int at2, int n) {
         Utility::composite_flat_color8(m, op, &r.dst[at], kSimdColor, &r.mask8[at2], short(n));
     }},
    {"composite_flat_color8_inverse",
     [](short m, int op, Rows& r, int at, int at2, int n) {
         Utility::composite_flat_color8_inverse(m, op, &r.dst[at], kSimdColor, &r.mask8[at2], short(n));
     }},
    {"composite_overlay_flat_color",
     [](short m, int op, Rows& r, int at, int, int n) {
         Utility::composite_overlay_flat_color(m, op, &r.dst[at], kSimdColor, short(n));
     }},
};

constexpr int kOpacities[] = {0x10000, 0xFFFF, 0xC000, 0x4000, 0x101};

::testing::AssertionResult same_as_scalar(const NamedSimdKernel& k, simd::Level form, short method,
                                          int opacity, const Rows& rows, int at, int at2,
                                          int count) {
    Rows want = rows, got = rows;
    simd::set_active_level(simd::Level::scalar);
    Utility::eng_seed = 4321;
    k.run(method, opacity, want, at, at2, count);
    simd::set_active_level(form);
    Utility::eng_seed = 4321;
    k.run(method, opacity, got, at, at2, count);
    for (size_t i = 0; i < want.dst.size(); ++i) {
        if (want.dst[i].value != got.dst[i].value)
            return ::testing::AssertionFailure()
                   << k.name << " method " << method << " " << simd::level_name(form)
                   << " opacity " << opacity << " count " << count << " at " << at << "/"
                   << at2 << ": pixel " << i << " scalar " << std::hex << want.dst[i].value
                   << " vector " << got.dst[i].value;
    }
    return ::testing::AssertionSuccess();
}

TEST(CompositeSimdForms, ShortRowsAtEveryAlignmentMatchScalar) {
    LevelGuard guard;
    std::mt19937 rng(31337);
    constexpr int kSlack = 8;
    for (simd::Level form : vector_simd_forms())
        for (const NamedSimdKernel& k : kSimdKernels)
            for (short method = 0; method < Utility::kCompositeMethodCount; ++method)
                for (int opacity : kOpacities)
                    for (int count = 0; count <= 17; ++count)
                        for (int align = 0; align < kSlack; ++align) {
                            Rows rows = make_rows(rng, size_t(count + 2 * kSlack), false);
                            ASSERT_TRUE(same_as_scalar(k, form, method, opacity, rows, align,
                                                       (align * 5 + count) % kSlack, count));
                        }
}

TEST(CompositeSimdForms, LongRowsOfEmptyAndFullRunsMatchScalar) {
    LevelGuard guard;
    std::mt19937 rng(4242);
    for (simd::Level form : vector_simd_forms())
        for (const NamedSimdKernel& k : kSimdKernels)
            for (short method = 0; method < Utility::kCompositeMethodCount; ++method)
                for (int opacity : kOpacities)
                    for (int count : {48, 333}) {
                        Rows rows = make_rows(rng, size_t(count + 8), true);
                        int at = int(rng() % 8);
                        ASSERT_TRUE(same_as_scalar(k, form, method, opacity, rows, at, 7 - at,
                                                   count));
                    }
}

} // namespace
