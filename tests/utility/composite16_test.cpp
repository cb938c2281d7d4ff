// Tests of the 16-bit pixel compositing kernels: method gating, the full-opacity paths, the
// weights, multiply and the SSE overlay.
#include "utility/color_mix.h"
#include "utility/composite.h"
#include "utility/composite16.h"

#include "support/pixel16_words.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <iterator>
#include <utility>
#include <vector>

namespace Utility = Zantiq::Orvella::Utility;

namespace {

using orvella_test::px16;

// The arguments are the flag bit, then red, green and blue of 5 bits each, so 31 is a full
// channel.
constexpr Utility::Pixel16 kWhite16 = px16(1, 31, 31, 31);
constexpr Utility::Pixel16 kAbsentBlack = px16(0, 0, 0, 0);

// Runs one kernel over a single pixel with full coverage from its own gate.
using Kernel = Utility::Pixel16 (*)(short method, int opacity, Utility::Pixel16 d, Utility::Pixel16 s);

// The wrappers down to overlay give the kernels one signature, so that a table can hold them. The
// kernel changes the by-value d in place and the wrapper returns it, leaving the caller's pixel as
// it was. A 32-bit mask of 0x10000 is full coverage.
Utility::Pixel16 scan16(short m, int o, Utility::Pixel16 d, Utility::Pixel16 s) {
    int mask = 0x10000;
    Utility::composite_scan16(m, o, &d, &s, &mask, 1);
    return d;
}
Utility::Pixel16 scan8(short m, int o, Utility::Pixel16 d, Utility::Pixel16 s) {
    unsigned char mask = 255;
    Utility::composite_scan8_16(m, o, &d, &s, &mask, 1);
    return d;
}
// No mask is passed: the flag of s decides, so an absent s leaves d unchanged.
Utility::Pixel16 scanAlpha(short m, int o, Utility::Pixel16 d, Utility::Pixel16 s) {
    Utility::composite_scan16_alpha(m, o, &d, &s, 1);
    return d;
}
// The source row serves only as a gate here, so a present pixel opens it and s goes in as the
// colour.
Utility::Pixel16 scanFlat(short m, int o, Utility::Pixel16 d, Utility::Pixel16 s) {
    const Utility::Pixel16 gate = Utility::kPixel16Present;
    Utility::composite_scan16_flat_color(m, o, &d, &gate, 1, s);
    return d;
}
Utility::Pixel16 flat32(short m, int o, Utility::Pixel16 d, Utility::Pixel16 s) {
    int mask = 0x10000;
    Utility::composite_flat_color16(m, o, &d, s, &mask, 1);
    return d;
}
Utility::Pixel16 flat8(short m, int o, Utility::Pixel16 d, Utility::Pixel16 s) {
    unsigned char mask = 255;
    Utility::composite_flat_color8_16(m, o, &d, s, &mask, 1);
    return d;
}
// Coverage runs the other way in this kernel: 0 is full and 255 is none.
Utility::Pixel16 flat8Inverse(short m, int o, Utility::Pixel16 d, Utility::Pixel16 s) {
    unsigned char mask = 0;
    Utility::composite_flat_color8_inverse16(m, o, &d, s, &mask, 1);
    return d;
}
Utility::Pixel16 overlay(short m, int o, Utility::Pixel16 d, Utility::Pixel16 s) {
    Utility::composite_overlay_flat_color16(m, o, &d, s, 1);
    return d;
}

// The test below traces an index into this list and loops to a fixed 8, so a kernel added here
// needs that bound raised too.
const Kernel kKernels[] = {scan16, scan8, scanAlpha,    scanFlat,
                           flat32, flat8, flat8Inverse, overlay};

TEST(Composite16, OnlyNormalAndMultiplyChangeAnything) {
    // Neither s nor the product of the two pixels equals d, so a kernel that does its work must
    // change the pixel.
    const Utility::Pixel16 d = px16(1, 3, 9, 27), s = px16(1, 30, 20, 10);
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        for (short method : {short(1), short(5), short(7), short(17), short(-1), short(18)})
            EXPECT_EQ(kKernels[k](method, 0x10000, d, s), d) << method;
        EXPECT_NE(kKernels[k](Utility::kCompositeNormal, 0x10000, d, s), d);
        EXPECT_NE(kKernels[k](Utility::kCompositeMultiply, 0x10000, d, s), d);
        EXPECT_EQ(kKernels[k](Utility::kCompositeNormal, 0, d, s), d); // opacity 0
    }
}

TEST(Composite16, CountOfZeroOrLessTouchesNothing) {
    Utility::Pixel16 d = px16(1, 1, 2, 3);
    const Utility::Pixel16 s = kWhite16;
    // Mask and opacity are full, so only the count holds the write back.
    int mask = 0x10000;
    Utility::composite_scan16(0, 0x10000, &d, &s, &mask, 0);
    Utility::composite_overlay_flat_color16(0, 0x10000, &d, s, -3);
    EXPECT_EQ(d, px16(1, 1, 2, 3));
}

TEST(Composite16, AlphaScanFollowsTheSourceFlags) {
    const Utility::Pixel16 src[3] = {px16(1, 31, 31, 31), px16(0, 31, 31, 31), px16(1, 4, 5, 6)};
    // Sources 0 and 2 are present and replace the whole word, which turns an absent destination
    // present; source 1 is absent, so its white must not show.
    Utility::Pixel16 full[3] = {kAbsentBlack, px16(1, 1, 1, 1), px16(0, 7, 7, 7)};
    Utility::composite_scan16_alpha(0, 0x10000, full, src, 3);
    EXPECT_EQ(full[0], src[0]);
    EXPECT_EQ(full[1], px16(1, 1, 1, 1));
    EXPECT_EQ(full[2], src[2]);

    // Half opacity: half-way with the destination's flag (0 + round(31 / 2) = 16).
    Utility::Pixel16 half[2] = {kAbsentBlack, kAbsentBlack};
    Utility::composite_scan16_alpha(0, 0x8000, half, src, 2);
    // The flag stays 0 although the source is present: at part opacity the channels move, but
    // presence remains the destination's.
    EXPECT_EQ(half[0], px16(0, 16, 16, 16));
    EXPECT_EQ(half[1], kAbsentBlack);
}

TEST(Composite16, FlatColourScanWritesTheColourWhereFlagged) {
    // The first source is black but flagged, the second white but unflagged, so the flag has to
    // decide and not the colour.
    const Utility::Pixel16 src[2] = {px16(1, 0, 0, 0), px16(0, 31, 31, 31)};
    Utility::Pixel16 d[2] = {px16(0, 1, 1, 1), px16(0, 1, 1, 1)};
    Utility::composite_scan16_flat_color(0, 0x10000, d, src, 2, px16(1, 9, 8, 7));
    EXPECT_EQ(d[0], px16(1, 9, 8, 7));
    EXPECT_EQ(d[1], px16(0, 1, 1, 1));
}

TEST(Composite16, FullMaskFlagRules) {
    // Mask 255 at full opacity keeps the destination's flag; the inverse kernel at mask 0
    // writes the colour's flag.
    const Utility::Pixel16 colour = px16(0, 0, 0, 31);
    EXPECT_EQ(flat8(0, 0x10000, px16(1, 5, 5, 5), colour), px16(1, 0, 0, 31));
    EXPECT_EQ(flat8Inverse(0, 0x10000, px16(1, 5, 5, 5), colour), colour);
    unsigned char opaque = 255;
    Utility::Pixel16 d = px16(1, 5, 5, 5);
    Utility::composite_flat_color8_inverse16(0, 0x10000, &d, colour, &opaque, 1);
    EXPECT_EQ(d, px16(1, 5, 5, 5));
}

TEST(Composite16, MultiplyProductCarriesTheSourceFlag) {
    // The results fit a x b / 32 rounded down: 31 x 31 / 32 gives 30 and 31 x 16 / 32 gives 15, so
    // multiplying by white still darkens a full channel by one step.
    EXPECT_EQ(scan16(Utility::kCompositeMultiply, 0x10000, px16(0, 31, 31, 31), px16(1, 31, 16, 0)),
              px16(1, 30, 15, 0));
    // White times white gives 30.
    EXPECT_EQ(overlay(Utility::kCompositeMultiply, 0x10000, kWhite16, kWhite16), px16(1, 30, 30, 30));
    // Partial weight: half-way toward the product, the destination's flag kept.
    EXPECT_EQ(scan16(Utility::kCompositeMultiply, 0x8000, px16(0, 31, 31, 31), px16(1, 0, 0, 0)),
              px16(0, 16, 16, 16));
}

// The weight is halved to t, and a channel moves by (difference x t + 16384) / 32768 rounded down.
// Weight 32767 gives t = 16383, and 31 x 16383 + 16384 = 524257 falls just short of 16 x 32768 =
// 524288, hence 15. Weight 32768 gives t = 16384 and reaches 524288 exactly, hence 16.
TEST(Composite16, WeightsOfTheMaskKernels) {
    const Utility::Pixel16 d = px16(1, 0, 0, 0);
    // 8-bit mask 255 at half opacity weighs 32767: 0 moves to 15, not 16.
    EXPECT_EQ(scan8(0, 0x8000, d, kWhite16), px16(1, 15, 15, 15));
    // 32-bit mask 0x10000 at half opacity weighs 32768.
    EXPECT_EQ(scan16(0, 0x8000, d, kWhite16), px16(1, 16, 16, 16));
    // Full opacity, 8-bit mask 128: mix16 with 128 x 257.
    unsigned char m = 128;
    // The weight 128 x 257 = 32896 halves to 16448, and (31 x 16448 + 16384) / 32768 is about
    // 16.06, cut to 16.
    Utility::Pixel16 e = d;
    Utility::composite_scan8_16(0, 0x10000, &e, &kWhite16, &m, 1);
    EXPECT_EQ(e, px16(1, 16, 16, 16));
    // A 32-bit mask at or below 0 leaves the pixel.
    int zero = 0, negative = -5;
    Utility::Pixel16 f = d;
    Utility::composite_scan16(0, 0x10000, &f, &kWhite16, &zero, 1);
    Utility::composite_scan16(0, 0x10000, &f, &kWhite16, &negative, 1);
    EXPECT_EQ(f, d);
}

// The 8-bit mask kernels over a row of mask values, at full and part
// opacity, normal and multiply: each row's pixels pinned by one hash.
TEST(Composite16, EightBitMaskKernelsOverEveryKindOfMaskValue) {
    const unsigned char mask[8] = {0, 1, 2, 100, 128, 200, 254, 255};
    const Utility::Pixel16 under[8] = {px16(1, 0, 0, 0),  px16(0, 31, 31, 31), px16(1, 3, 9, 27), px16(0, 5, 10, 20),
                              px16(1, 31, 0, 16), px16(0, 0, 31, 8),  px16(1, 7, 7, 7),  px16(0, 1, 2, 3)};
    const Utility::Pixel16 src[8] = {px16(1, 31, 31, 31), px16(1, 0, 0, 0),    px16(0, 12, 13, 14), px16(1, 30, 20, 10),
                            px16(0, 31, 31, 31), px16(1, 16, 16, 16), px16(1, 2, 4, 8),    px16(0, 0, 31, 0)};
    const Utility::Pixel16 colour = px16(0, 20, 25, 30);
    using Row = std::function<void(short method, int opacity, Utility::Pixel16* d)>;
    struct Case {
        const char* name;
        Row run;
        // Column p belongs to passes[p] below, so the two orders have to change together.
        uint64_t sums[4]; // normal full, normal half, multiply full, multiply half
    };
    const Case cases[] = {
        {"scan8",
         [&](short m, int o, Utility::Pixel16* d) { Utility::composite_scan8_16(m, o, d, src, mask, 8); },
         {17991361417991719928u, 12083597740895201748u, 5809622731718139070u,
          6136430229761570407u}},
        {"flat8",
         [&](short m, int o, Utility::Pixel16* d) {
             Utility::composite_flat_color8_16(m, o, d, colour, mask, 8);
         },
         {11703884953704598238u, 8935498716784927543u, 3255991418884265611u, 5275077716372828944u}},
        {"flat8 inverse",
         [&](short m, int o, Utility::Pixel16* d) {
             Utility::composite_flat_color8_inverse16(m, o, d, colour, mask, 8);
         },
         {17750133770688484034u, 18311318874687179560u, 608384808413883915u, 2905147749092300525u}},
    };
    const std::pair<short, int> passes[4] = {{Utility::kCompositeNormal, 0x10000},
                                             {Utility::kCompositeNormal, 0x8000},
                                             {Utility::kCompositeMultiply, 0x10000},
                                             {Utility::kCompositeMultiply, 0x8000}};
    for (const Case& k : cases)
        for (int p = 0; p < 4; ++p) {
            // The kernels write in place, so each pass starts from a fresh copy of the row.
            Utility::Pixel16 d[8];
            std::copy(std::begin(under), std::end(under), d);
            k.run(passes[p].first, passes[p].second, d);
            uint64_t sum = 0;
            // This is a polynomial in base 65537, wrapping at 64 bits. The base is odd, so a
            // change in a single pixel changes the sum, and a pixel's position counts as well as
            // its value.
            for (const Utility::Pixel16 v : d) sum = sum * 65537u + v;
            EXPECT_EQ(sum, k.sums[p]) << k.name << " pass " << p;
        }
}

TEST(Composite16, FlatColourThroughA32BitMaskAtFullOpacity) {
    struct Case {
        Utility::Pixel16 d, k;
        int mask;
        Utility::Pixel16 expected;
    };
    // Full coverage writes the colour's word with its flag. At half coverage the two paths differ
    // by one when 31 fades to 0: the black path gives 31 - floor(15.5) = 16, the general path 31 +
    // floor(-15.5) = 15.
    const Case cases[] = {
        // Black path: 31 - floor(31 x 16384 / 32768) = 16, the flag kept.
        {kWhite16, 0, 0x8000, px16(1, 16, 16, 16)},
        {kWhite16, 0, 0x10000, 0},
        {kWhite16, 0, 0, kWhite16},
        // General path without rounding: 0 -> 15 and 31 -> 15 at half coverage.
        {px16(0, 0, 31, 0), px16(1, 31, 0, 0), 0x8000, px16(0, 15, 15, 0)},
        {px16(0, 0, 31, 0), px16(1, 31, 0, 0), 0x10000, px16(1, 31, 0, 0)},
        {px16(0, 0, 31, 0), px16(1, 31, 0, 0), -1, px16(0, 0, 31, 0)},
    };
    for (const Case& c : cases) {
        Utility::Pixel16 d = c.d;
        int m = c.mask;
        Utility::composite_flat_color16(0, 0x10000, &d, c.k, &m, 1);
        EXPECT_EQ(d, c.expected) << std::hex << c.d << " " << c.k << " " << c.mask;
    }
    // Below full opacity the rounding mix applies: half weight gives 16.
    Utility::Pixel16 d = px16(0, 0, 31, 0);
    // The mask is full, so the half weight comes from the opacity alone.
    int m = 0x10000;
    Utility::composite_flat_color16(0, 0x8000, &d, px16(1, 31, 0, 0), &m, 1);
    EXPECT_EQ(d, px16(0, 16, 16, 0)); // 31 + floor((-31 x 16384 + 16384) / 32768) = 16
}

TEST(Composite16, OverlayRunsMatchThePerPixelMix) {
    // Long rows from unaligned starts exercise the scalar head, the eight-pixel steps and
    // the tail; each pixel must equal mix16 with the opacity.
    std::vector<Utility::Pixel16> base(80);
    for (size_t i = 0; i < base.size(); ++i)
        base[i] = Utility::Pixel16((i * 2654435761u) >> 7);
    const Utility::Pixel16 colour = px16(1, 17, 3, 29);
    // The list reaches past both ends: -7 must leave the row as it was, and 0x10000 must give the
    // colour whole, as mix16 does.
    for (int opacity : {1, 0x1234, 0x8000, 0xFFFF, 0x10000, 0x20000, -7}) {
        // A pixel takes 2 bytes and an SSE register 16, so starts 1 and 5 shift the row by 2 and
        // 10 bytes against the register's boundary.
        for (int start : {0, 1, 5}) {
            std::vector<Utility::Pixel16> row = base;
            Utility::composite_overlay_flat_color16(0, opacity, row.data() + start, colour,
                                                    short(70));
            // The check covers the whole row, not just the run, to catch writes outside it: from
            // start 5 the run ends at pixel 74, which leaves five pixels on either side. The
            // expected value comes from base because row has been overwritten.
            for (int i = 0; i < 80; ++i) {
                const bool inside = i >= start && i < start + 70;
                const Utility::Pixel16 expected =
                    inside ? Utility::mix16(base[size_t(i)], colour, opacity) : base[size_t(i)];
                ASSERT_EQ(row[size_t(i)], expected) << opacity << " " << start << " " << i;
            }
        }
    }
}

} // namespace
