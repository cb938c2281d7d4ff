// The text engine's compositing: the method-to-kind map, the mixers, the
// three scans' weights and per-method rules, and the pattern fills.
#include "shapekernel/text_composite.h"

#include <gtest/gtest.h>

#include <vector>

#include "shapekernel/color_pattern.h"
#include "utility/random.h"

namespace ShapeKernel = Zantiq::Orvella::ShapeKernel;

namespace text_composite_cases {

TEST(TextComposite, MethodsMapToKinds) {
    struct Case {
        int16_t method, kind;
    };
    // Methods on either side of the table, -1 and 26, fall back to kind 0. Method 0 shares that
    // kind, yet the byte scan below stores its source, so kind 0 alone doesn't mean that nothing
    // is drawn.
    const Case cases[] = {{-1, 0}, {26, 0}, {7, 0}, {0, 0}, {1, 6}, {4, 6}, {11, 6}, {25, 6},
                          {2, 1}, {9, 5}, {12, 7}, {19, 13}, {24, 17}};
    for (const Case& c : cases)
        EXPECT_EQ(ShapeKernel::convert_composite_method(c.method), c.kind) << c.method;
}

TEST(TextComposite, Mixers) {
    // The top byte is the mask and the other three are colour. The two mask bytes differ so that
    // the checks can tell whose was kept.
    const CPixel a = 0x11203040u, b = 0xFF80A0C0u;
    EXPECT_EQ(ShapeKernel::dtmix(a, b, 65536).value, b.value) << "whole word, b's mask byte";
    EXPECT_EQ(ShapeKernel::dtmix(a, b, 0).value, a.value);
    // The argument's type picks the scale: an integer weight counts in 65536ths, a float weight
    // runs from 0 to 1. An integer 1 is therefore next to nothing and leaves a unchanged.
    EXPECT_EQ(ShapeKernel::dtmix(a, b, 1).value, a.value) << "e = 0";
    const CPixel half = ShapeKernel::dtmix(a, b, 32768);
    EXPECT_EQ(half.value >> 24, 0x11u) << "a partial mix keeps a's mask byte";
    // Halfway from 0x20 to 0x80 is 0x20 + 0x60 / 2 = 0x50.
    EXPECT_EQ((half.value >> 16) & 0xFF, 0x50u);
    EXPECT_EQ(ShapeKernel::dtmix(a, b, 0.5f).value, half.value);

    EXPECT_EQ(ShapeKernel::Blend(a, b, 0.0f).value, a.value);
    EXPECT_EQ(ShapeKernel::Blend(a, b, 1.0f).value, b.value);
    // The three channels cover the rounding cases: 63.75 goes up, the tie at 2.5 goes up, and 0.25
    // goes down.
    const CPixel quarter = ShapeKernel::Blend(CPixel(0x00000000u), CPixel(0x00FF0A01u), 0.25f);
    EXPECT_EQ(quarter.value, 0x00400300u) << "trunc(0.5 + 255/4) = 64, trunc(0.5 + 2.5) = 3, trunc(0.75) = 0";
}

TEST(TextComposite, ScanRulesAtFullWeight) {
    struct Case {
        const char* what;
        int16_t method;
        uint32_t d, s, expected;
    };
    // The expected words are exact results, not ideal colours. White times white is 255 * 255 /
    // 256 = 254, or 0xFE, and reverse out complements the whole word, so its mask byte turns from
    // 0x00 to 0xFF. Darken and lighten choose per channel: 0x40, 0x80, 0x20 against 0x60 darkens
    // to 0x40, 0x60, 0x20.
    const Case cases[] = {
        {"multiply of white by white", 11, 0x00FFFFFF, 0x00FFFFFF, 0x00FEFEFE},
        {"difference: black over white", 19, 0x00FFFFFF, 0x00000000, 0x00FFFFFF},
        {"difference: white over white", 19, 0x00FFFFFF, 0x00FFFFFF, 0x00000000},
        {"darken", 17, 0x00408020, 0x00606060, 0x00406020},
        {"lighten", 18, 0x00408020, 0x00606060, 0x00608060},
        {"reverse out", 3, 0x00102030, 0x00FFFFFF, 0xFFEFDFCF},
        {"z-buffer: a brighter source", 5, 0x00101010, 0x00202020, 0x00202020},
        {"z-buffer: a darker source", 5, 0x00202020, 0x00101010, 0x00202020},
        {"saturation of grey leaves d", 22, 0x00C04020, 0x00808080, 0x00C04020},
        {"hue of grey imposes hue 0 (blue)", 21, 0x00C04020, 0x00808080, 0x002121C0},
        {"inert method", 8, 0x00123456, 0x00FFFFFF, 0x00123456},
        {"outside the table", 30, 0x00123456, 0x00FFFFFF, 0x00123456},
    };
    for (const Case& c : cases) {
        CPixel dst = c.d;
        const CPixel src = c.s;
        const float full = 1.0f;
        // Opacity and coverage are both 1, so the result is the method's own colour with no
        // destination mixed in.
        ShapeKernel::dtcomposite_scan(c.method, 1.0f, &dst, &src, &full, 1);
        EXPECT_EQ(dst.value, c.expected) << c.what;
    }
}

TEST(TextComposite, ByteAndMaskScansNeverReachFullWeightButForNormal) {
    const CPixel src = 0x00FFFFFFu;
    const unsigned char full = 255;
    // The blend colour carries the source's mask byte; a mix short of full
    // weight keeps the destination's.
    const CPixel marked = 0x80000000u;
    // White darkened by black shows the weight through the mask byte. The colour reaches 0 in both
    // scans, but 0x80 arrives only when the blend is stored whole.
    CPixel dst = 0x00FFFFFFu;
    ShapeKernel::dtcomposite_scan8(17, 65536, &dst, &marked, &full, 1);
    EXPECT_EQ(dst.value, 0x00000000u) << "darkened all the way, yet not stored whole";
    dst = 0x00FFFFFFu;
    const float whole = 1.0f;
    ShapeKernel::dtcomposite_scan(17, 1.0f, &dst, &marked, &whole, 1);
    EXPECT_EQ(dst.value, 0x80000000u) << "the float scan reaches full weight";

    const CPixel marked_white = 0x80FFFFFFu;
    dst = 0x00000000u;
    ShapeKernel::dtcomposite_scan8(0, 65536, &dst, &marked_white, &full, 1);
    EXPECT_EQ(dst.value, marked_white.value) << "normal stores the source whole at full coverage and opacity";
    dst = 0x00000000u;
    ShapeKernel::dtcomposite_scan8(0, 65535, &dst, &marked_white, &full, 1);
    EXPECT_EQ(dst.value, 0x00FFFFFFu) << "only exactly 65536 counts as full";

    // This scan takes no coverage array. The source's own mask byte decides: 0x00 is present, 0xFF
    // is absent.
    const CPixel present = 0x00FFFFFFu, absent = 0xFF00FF00u;
    CPixel row[2] = {0x00000000u, 0x00123456u};
    const CPixel srcs[2] = {present, absent};
    ShapeKernel::dtcomposite_scan32(0, 65536, row, srcs, 2);
    EXPECT_EQ(row[0].value, present.value);
    EXPECT_EQ(row[1].value, 0x00123456u) << "an absent source pixel leaves d";

    CPixel untouched = 0x00123456u;
    const float coverage = 1.0f;
    // One pixel passes through all three scans in turn, so a change made by any of them would
    // reach the final check.
    ShapeKernel::dtcomposite_scan(12, 0.0f, &untouched, &src, &coverage, 1);
    ShapeKernel::dtcomposite_scan8(12, 0, &untouched, &src, &full, 1);
    ShapeKernel::dtcomposite_scan32(12, 0, &untouched, &src, 1);
    EXPECT_EQ(untouched.value, 0x00123456u) << "opacity 0 composites nothing";
}

TEST(TextComposite, DissolveCopiesWhereTheRandomValueIsWithinTheWeight) {
    // The generator's shared state is set to known values so that the same pixels are copied on
    // each run, whatever ran before.
    seed = 1;
    random_going = true;
    int copied = 0;
    std::vector<CPixel> dst(1000, CPixel(0u));
    const std::vector<CPixel> src(1000, CPixel(0x00FFFFFFu));
    std::vector<float> coverage(1000, 0.5f);
    ShapeKernel::dtcomposite_scan(9, 1.0f, dst.data(), src.data(), coverage.data(), 1000);
    // Dissolve copies a pixel whole or leaves it, so a mixed grey wouldn't be counted. With a
    // weight of 0.5 about 500 of 1000 are expected, and even random values spread by roughly 16,
    // so 400 to 600 is a wide margin.
    for (const CPixel& p : dst) copied += p.value == 0x00FFFFFFu;
    EXPECT_GT(copied, 400);
    EXPECT_LT(copied, 600);
}

TEST(TextComposite, PatternFills) {
    // The arguments are the mask byte and then three colour bytes: 200, 100, 50 is 0xC86432. The
    // 0x40 must not show up in a filled pixel.
    ShapeKernel::CColorPattern solid(0x40, 200, 100, 50);
    const ShapeKernel::CColorPatternWithOffset view(solid);
    std::vector<CPixel> row(4, CPixel(0x10000000u));
    const unsigned char absent_first[4] = {255, 0, 128, 255};
    CompositePattern(1.0f, row.data(), absent_first, 4, view);
    EXPECT_EQ(row[0].value, 0x10000000u) << "255 is absent";
    EXPECT_EQ(row[1].value, 0x00C86432u) << "full: the colour with its mask byte cleared";
    EXPECT_EQ(row[2].value >> 24, 0x10u) << "partial keeps the destination's mask byte";
    EXPECT_EQ(row[3].value, 0x10000000u);

    std::vector<CPixel> fixed(3, CPixel(0u));
    // Fixed coverage runs the opposite way from the mask bytes above: 0 is none and 65536 is full.
    // At 32768 the first channel is 200 / 2 = 100.
    const int32_t cover[3] = {0, 65536, 32768};
    CompositePatternFixed(1.0f, fixed.data(), cover, 3, view);
    EXPECT_EQ(fixed[0].value, 0u);
    EXPECT_EQ(fixed[1].value, 0x00C86432u);
    EXPECT_EQ((fixed[2].value >> 16) & 0xFF, 100u);

    // The flat-colour fill reads its mask byte as coverage at every opacity.
    for (float opacity : {1.0f, 0.999f}) {
        std::vector<CPixel> flat(2, CPixel(0u));
        const unsigned char coverage[2] = {0, 255};
        dtcomposite_flat_color(opacity, flat.data(), view, coverage, 2);
        EXPECT_EQ(flat[0].value, 0u) << "no coverage, nothing at opacity " << opacity;
        // At 0.999 the channel is 200 * 0.999 = 199.8 before any loss in the weight, so 198 leaves
        // room for rounding.
        EXPECT_GE((flat[1].value >> 16) & 0xFF, 198u) << "full coverage, the colour at opacity " << opacity;
    }
}

} // namespace text_composite_cases
