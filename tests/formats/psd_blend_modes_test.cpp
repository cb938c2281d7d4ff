// The PSD blend modes of the layer composite methods: each method of the Layers panel is
// written as the mode of the same method, or as a stated nearest mode, and each mode key reads
// back as the method that draws it.
#include "formats/psd_blend_modes.h"
#include "rip/combine_methods.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace Formats = Zantiq::Orvella::Formats;
namespace RIP = Zantiq::Orvella::RIP;

namespace {

// Rows may share a key: Gel, Shadow Map and Multiply all carry "mul ", so a key alone does not
// tell which panel method wrote it.
struct PanelMethod {
    const char* panelName;
    const char* methodText;
    // Four characters, padded with a trailing space where the name is shorter, as in "hue "; the
    // space takes part in the comparison.
    const char* key;
    // False where the key is only the nearest mode; such a method must also be listed by
    // PsdMethodsWithoutMode.
    bool exact;
};

// The panel's list (resources .../layer-merge-modes.xml) with the PSD mode each one must be.
constexpr PanelMethod kPanel[] = {
    {"Default", "alg_opacity", "norm", true},        {"Normal", "alg_normal", "norm", true},
    {"Gel", "alg_dye_absorption", "mul ", false},    {"Colorize", "alg_replace_chroma", "colr", false},
    {"Reverse-Out", "alg_reverse_out", "diff", false}, {"Shadow Map", "alg_multiply_down", "mul ", true},
    {"Magic Combine", "alg_z_buffer", "lgCl", true}, {"Pseudocolor", "alg_pseudocolor", "hue ", false},
    {"Dissolve", "alg_dissolve", "diss", true},      {"Multiply", "alg_multiply", "mul ", true},
    {"Screen", "alg_screen", "scrn", true},          {"Overlay", "alg_overlay", "over", true},
    {"Soft Light", "alg_soft_light", "sLit", true},  {"Hard Light", "alg_hard_light", "hLit", true},
    {"Darken", "alg_darken", "dark", true},          {"Lighten", "alg_lighten", "lite", true},
    {"Difference", "alg_difference", "diff", true},  {"Hue", "alg_hue", "hue ", true},
    {"Saturation", "alg_saturation", "sat ", true},  {"Color", "alg_color", "colr", true},
    {"Luminosity", "alg_luminosity", "lum ", true},  {"GelCover", "alg_gelcover", "norm", false},
};

// Uses EXPECT because ASSERT needs a function returning void. A failed lookup therefore still
// returns a family, but the test is already marked as failed by then.
RIP::CombineFamily familyOf(short method) {
    RIP::CombineFamily family{};
    EXPECT_TRUE(RIP::CombineFamilyOfMethod(method, 0x8000, family)) << method;
    return family;
}

} // namespace

TEST(PsdBlendModes, EveryPanelMethodHasItsModeAndReadsBackAsTheSameDrawing) {
    const std::vector<short> without = Formats::PsdMethodsWithoutMode();
    for (const PanelMethod& p : kPanel) {
        SCOPED_TRACE(p.panelName);
        Umbral::MergeModes::LayerCombine method{};
        // ASSERT ends the whole test here, since every later check in the loop depends on the
        // parsed method.
        ASSERT_TRUE(Umbral::MergeModes::LayerCombineFromText(p.methodText, method));
        const Formats::PsdModeOfMethod mode = Formats::PsdBlendModeOfMethod(method);
        EXPECT_EQ(Formats::PsdKeyText(mode.key), p.key);
        EXPECT_EQ(mode.exact, p.exact);
        // The exact count also catches a method listed twice, which a plain search would miss.
        EXPECT_EQ(std::count(without.begin(), without.end(), short(method)), p.exact ? 0 : 1);
        const Formats::PsdMethodOfKey back = Formats::PsdMethodOfBlendKey(mode.key);
        EXPECT_TRUE(back.known);
        // This holds for inexact rows too, because it judges the key and not the method written:
        // Gel goes out as "mul ", and that key has a method of its own, Multiply.
        EXPECT_TRUE(back.exact);
        // A mode of the same method reads back as a method drawn by the same procedures.
        if (p.exact) EXPECT_EQ(familyOf(back.method), familyOf(method));
    }
    // Each inexact row was found once in the list above, so equal sizes prove the list holds
    // nothing beyond the panel's five: Gel, Colorize, Reverse-Out, Pseudocolor and GelCover.
    EXPECT_EQ(without.size(), size_t(std::count_if(std::begin(kPanel), std::end(kPanel),
                                                   [](const PanelMethod& p) { return !p.exact; })));
}

TEST(PsdBlendModes, KeysWithoutMethodOpenAsTheNearestAndNumbersWithoutMethodWriteNormal) {
    struct Case {
        const char* key;
        const char* methodText;
        // True for a key that is recognised but has only a nearest method, false for one that
        // falls back to normal. Case counts: "NORM" is not "norm".
        bool known;
    };
    const Case cases[] = {
        {"pass", "alg_normal", true},      {"idiv", "alg_multiply", true}, {"lddg", "alg_screen", true},
        {"vLit", "alg_hard_light", true},  {"smud", "alg_difference", true}, {"dkCl", "alg_darken", true},
        {"zzzz", "alg_normal", false},     {"NORM", "alg_normal", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const Formats::PsdMethodOfKey read = Formats::PsdMethodOfBlendKey(Formats::PsdKey(
            {c.key[0], c.key[1], c.key[2], c.key[3], 0}));
        Umbral::MergeModes::LayerCombine want{};
        ASSERT_TRUE(Umbral::MergeModes::LayerCombineFromText(c.methodText, want));
        EXPECT_EQ(read.method, short(want));
        // Inexact for every row, even "pass", which is known and reads as normal.
        EXPECT_FALSE(read.exact);
        EXPECT_EQ(read.known, c.known);
    }
    for (const short number : {short(7), short(10), short(16), short(20), short(26), short(-1)}) {
        const Formats::PsdModeOfMethod mode = Formats::PsdBlendModeOfMethod(number);
        EXPECT_EQ(Formats::PsdKeyText(mode.key), "norm") << number;
        EXPECT_FALSE(mode.exact) << number;
    }
    // The key's first character sits in the highest byte: 0x01 is unprintable and shows as "?",
    // then 0x41, 0x42 and 0x43 give "ABC".
    EXPECT_EQ(Formats::PsdKeyText(0x01414243u), "?ABC");
}
