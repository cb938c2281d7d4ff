// Colour Overlay: the tint rule in both models at its strengths and weights,
// a run through the manager in one undo step that records its line and
// replays to the same pixels, the sources the document lacks weighing by the
// paper, a channel of a kind without values stopping before any change,
// records out of range, and the two lines' ranges and token lengths.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "effects/surface/color_overlay_effect.h"
#include "imaging/apply_screen_rows.h"
#include "imaging/dye_overlay_rows.h"
#include "masks/channel_list.h"
#include "support/session_text.h"
#include "utility/color_mix.h"
#include "utility/simd_level.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

TEST(OverlayRows, StrengthsAndWeightsTintInBothModels) {
    ASSERT_TRUE(Im::subtractive_tables_ready());
    const uint32_t colour = 0x00205080u;
    const Image pixels = Noise(64, 1, 18);
    const auto Tinted = [&](double opacity, Im::OverlayModel model, const uint8_t* weights) {
        Image out = pixels;
        Im::overlay_row(out.data(), weights, int(out.size()), colour, Im::overlay_strength(opacity), model);
        return out;
    };
    // Hiding power at opacity 1 everywhere: the colour itself, the top byte kept.
    Image top = pixels;
    for (uint32_t& v : top) v |= 0x5A000000u;
    Image coat = top;
    Im::overlay_row(coat.data(), nullptr, int(coat.size()), colour, Im::overlay_strength(1.0),
                    Im::OverlayModel::kHidingPower);
    for (uint32_t v : coat) EXPECT_EQ(v, 0x5A000000u | colour);
    // A dye takes the magnitude (-0.5 is 32767 / 65536 either way).
    Image negative = pixels, positive = pixels;
    Im::overlay_row(negative.data(), nullptr, int(negative.size()), colour, {32767, true},
                    Im::OverlayModel::kDyeConcentration);
    Im::overlay_row(positive.data(), nullptr, int(positive.size()), colour, {32767, false},
                    Im::OverlayModel::kDyeConcentration);
    EXPECT_EQ(negative, positive);
    EXPECT_NE(negative, pixels);
    // A negative coat moves away from the colour, held to 0..255.
    const Image away = Tinted(-0.5, Im::OverlayModel::kHidingPower, nullptr);
    for (size_t i = 0; i < pixels.size(); ++i)
        EXPECT_EQ(away[i], Utility::remove_color(pixels[i], colour, 32767) & 0xFFFFFF);
    // Weight 0 leaves a coat's pixel as it was; weight 255 is the whole strength in both models.
    const std::vector<uint8_t> none(pixels.size(), 0), full(pixels.size(), 255);
    EXPECT_EQ(Tinted(0.7, Im::OverlayModel::kHidingPower, none.data()), pixels);
    for (auto model : {Im::OverlayModel::kHidingPower, Im::OverlayModel::kDyeConcentration})
        EXPECT_EQ(Tinted(0.7, model, full.data()), Tinted(0.7, model, nullptr));

    struct Case {
        double opacity;
        uint32_t magnitude;
        bool negative;
    } strengths[] = {{1.0, 65535, false}, {-1.0, 65535, true}, {0.5, 32768, false},
                     {0.0, 0, false},     {-0.5, 32767, true}, {-0.000001, 0, false}};
    for (const Case& k : strengths) {
        const Im::OverlayStrength s = Im::overlay_strength(k.opacity);
        EXPECT_EQ(s.magnitude, k.magnitude) << k.opacity;
        EXPECT_EQ(s.negative, k.negative) << k.opacity;
    }
}


// Every instruction-set form of the tint, with given weights, without and
// weighed by the pixels' own screen values, gives the scalar rule's bits: for
// every weight, strengths from none to the whole, both models and both signs,
// over runs of several lengths.
TEST(OverlayRows, EveryFormGivesTheScalarRulesBits) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    ASSERT_TRUE(Im::subtractive_tables_ready());
    const Image pixels = Noise(1031, 1, 7);
    std::vector<uint8_t> weights(pixels.size());
    for (size_t i = 0; i < weights.size(); ++i) weights[i] = uint8_t(i * 97 + i / 256);
    const simd::Level was = simd::active_level();
    for (const uint32_t magnitude : {0u, 1u, 255u, 32768u, 49151u, 65535u})
        for (const bool negative : {false, true})
            for (const auto model : {Im::OverlayModel::kHidingPower, Im::OverlayModel::kDyeConcentration})
                for (const int count : {1, 7, 8, 33, 1031}) {
                    const Im::OverlayStrength strength{magnitude, negative};
                    const uint32_t colour = 0x00C01F70u;
                    const auto Run = [&](simd::Level form, int weighed) {
                        simd::set_active_level(form);
                        Image out = pixels;
                        std::vector<uint8_t> room(pixels.size());
                        if (weighed == 2)
                            Im::overlay_row_by_luminance(out.data(), count, colour, strength, model, room.data());
                        else
                            Im::overlay_row(out.data(), weighed == 1 ? weights.data() : nullptr, count, colour, strength,
                                            model);
                        return out;
                    };
                    // The rule by luminance, step by step: the screen values, then the tint.
                    Image lit = pixels;
                    std::vector<uint8_t> screen(pixels.size());
                    for (size_t i = 0; i < screen.size(); ++i) screen[i] = Im::screen_luminance(pixels[i]);
                    simd::set_active_level(simd::Level::scalar);
                    Im::overlay_row(lit.data(), screen.data(), count, colour, strength, model);
                    for (const simd::Level form : {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2}) {
                        if (int(form) > int(simd::detected_level())) continue;
                        for (int weighed : {0, 1})
                            EXPECT_EQ(Run(form, weighed), Run(simd::Level::scalar, weighed))
                                << simd::level_name(form) << " weighed " << weighed << " strength " << magnitude
                                << " negative " << negative << " count " << count;
                        EXPECT_EQ(Run(form, 2), lit) << simd::level_name(form) << " strength " << magnitude;
                    }
                }
    simd::set_active_level(was);
}

// The hiding-power tint's weighted strength, (weight x strength + 127) / 255
// halved, in every vector form: every weight over every channel difference,
// at strengths where a weighted strength's half rounds the other way when
// the rounding is a step off (and at the ends).
TEST(OverlayRows, EveryFormRoundsTheWeightedStrengthAsTheScalarRule) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    ASSERT_TRUE(Im::subtractive_tables_ready());
    // Pixel i: weight i % 256, each channel (i / 256); the colour's channels
    // 255, 0 and 128 reach every difference from -255 to 255.
    Image pixels(256 * 256);
    std::vector<uint8_t> weights(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t v = uint32_t(i / 256);
        pixels[i] = 0x5A000000u | v << 16 | v << 8 | v;
        weights[i] = uint8_t(i % 256);
    }
    const uint32_t colour = 0x00FF0080u;
    const simd::Level was = simd::active_level();
    const auto Run = [&](simd::Level form, uint32_t magnitude) {
        simd::set_active_level(form);
        Image out = pixels;
        Im::overlay_row(out.data(), weights.data(), int(out.size()), colour, Im::OverlayStrength{magnitude, false},
                        Im::OverlayModel::kHidingPower);
        return out;
    };
    for (const uint32_t magnitude : {1u, 371u, 427u, 469u, 623u, 721u, 917u, 931u, 49151u, 65534u, 65535u}) {
        const Image scalar = Run(simd::Level::scalar, magnitude);
        for (const simd::Level form : {simd::Level::sse2, simd::Level::avx2}) {
            if (int(form) > int(simd::detected_level())) continue;
            const Image vector = Run(form, magnitude);
            size_t wrong = 0, first = 0;
            for (size_t i = 0; i < scalar.size(); ++i)
                if (vector[i] != scalar[i] && wrong++ == 0) first = i;
            EXPECT_EQ(wrong, 0u) << simd::level_name(form) << " strength " << magnitude << ", the first at weight "
                                 << first % 256 << " channel " << first / 256;
        }
    }
    simd::set_active_level(was);
}

// The hiding-power tint in every form at each length up to a few of the
// vector forms' steps, from starts off their alignment, in its three
// weightings: the scalar rule's bits within the run, nothing outside it. The
// row mixes noise, a grey ramp (every screen value) and runs whose top byte
// is clear, full or partial.
TEST(OverlayRows, EveryFormTintsRunsOfEveryLengthAndStart) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    ASSERT_TRUE(Im::subtractive_tables_ready());
    Image pixels = Noise(64 + 256, 1, 29);
    for (size_t i = 0; i < pixels.size(); ++i) {
        if (i >= 64) pixels[i] = uint32_t(i - 64) * 0x010101u;
        pixels[i] = (pixels[i] & 0x00FFFFFFu) | uint32_t(i / 16 % 3 == 0 ? 0 : i / 16 % 3 == 1 ? 0xFF : 0x80) << 24;
    }
    std::vector<uint8_t> weights(pixels.size());
    for (size_t i = 0; i < weights.size(); ++i) weights[i] = uint8_t(i * 151 + 3);
    const simd::Level was = simd::active_level();
    const auto Run = [&](simd::Level form, int start, int count, uint32_t magnitude, int weighed) {
        simd::set_active_level(form);
        Image out = pixels;
        std::vector<uint8_t> room(pixels.size());
        const Im::OverlayStrength strength{magnitude, false};
        if (weighed == 2)
            Im::overlay_row_by_luminance(out.data() + start, count, 0x00FF0080u, strength,
                                         Im::OverlayModel::kHidingPower, room.data());
        else
            Im::overlay_row(out.data() + start, weighed == 1 ? weights.data() + start : nullptr, count, 0x00FF0080u,
                            strength, Im::OverlayModel::kHidingPower);
        return out;
    };
    for (const uint32_t magnitude : {1u, 427u, 32768u, 65535u})
        for (int weighed : {0, 1, 2})
            for (int start : {0, 1, 3})
                for (int count = 0; count <= 50; ++count) {
                    const Image scalar = Run(simd::Level::scalar, start, count, magnitude, weighed);
                    for (const simd::Level form : {simd::Level::sse2, simd::Level::avx2}) {
                        if (int(form) > int(simd::detected_level())) continue;
                        ASSERT_EQ(Run(form, start, count, magnitude, weighed), scalar)
                            << simd::level_name(form) << " strength " << magnitude << " weighed " << weighed
                            << " start " << start << " count " << count;
                    }
                }
    // The grey ramp at full length, each screen value weighing its own pixel.
    for (const uint32_t magnitude : {427u, 49151u, 65535u}) {
        const Image scalar = Run(simd::Level::scalar, 64, 256, magnitude, 2);
        for (const simd::Level form : {simd::Level::sse2, simd::Level::avx2}) {
            if (int(form) > int(simd::detected_level())) continue;
            EXPECT_EQ(Run(form, 64, 256, magnitude, 2), scalar) << simd::level_name(form) << " strength " << magnitude;
        }
    }
    simd::set_active_level(was);
}

// The screen values of a row in every form, for every value a channel takes.
TEST(OverlayRows, ScreenValuesOfARowInEveryForm) {
    namespace simd = Zantiq::Orvella::Utility::simd;
    Image pixels(256 * 3 + 5);
    for (size_t i = 0; i < pixels.size(); ++i) {
        const uint32_t shift = 8 * uint32_t(i / 256 % 3), others = uint32_t(i * 40503u) & ~(0xFFu << shift);
        pixels[i] = 0xA5000000u | (others & 0x00FFFFFFu) | uint32_t(i % 256) << shift;
    }
    const simd::Level was = simd::active_level();
    for (const simd::Level form : {simd::Level::scalar, simd::Level::sse2, simd::Level::avx2}) {
        if (int(form) > int(simd::detected_level())) continue;
        simd::set_active_level(form);
        std::vector<uint8_t> out(pixels.size());
        Im::screen_luminance_row(pixels.data(), out.data(), int(out.size()));
        for (size_t i = 0; i < pixels.size(); ++i)
            ASSERT_EQ(out[i], Im::screen_luminance(pixels[i])) << simd::level_name(form) << " " << i;
    }
    simd::set_active_level(was);
}

class ColorOverlayEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        Fx::attach_color_overlay_line();
        AttachDeclaredLines<Fx::ColorOverlayArguments>();
    }
    bool Run(Fx::ColorOverlayArguments& args, std::string* recorded) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_color_overlay(args);
        *recorded = channel.text();
        return applied;
    }
    // A run from `before`, its pixels afterwards, undone.
    Image RunAndUndo(Picture::canvas* c, Fx::ColorOverlayArguments args, std::string* recorded) {
        Write(c, before);
        EXPECT_TRUE(Run(args, recorded));
        const Image out = Read(c);
        Picture::undo(false);
        return out;
    }
    Image before = Noise(32, 24, 132);
};

TEST_F(ColorOverlayEffectTest, ARunTintsInOneStepRecordsItsLineAndReplaysToTheSamePixels) {
    Picture::canvas* c = Shown(24, 32);
    Write(c, before);
    Fx::ColorOverlayArguments args;
    args.opacity = 0.75;
    args.usingSource = Fx::kWeightFromImage;
    args.model = 1;
    args.colour = 0x00FF8040u;
    Image expected = before;
    std::vector<uint8_t> weights(before.size());
    for (size_t i = 0; i < before.size(); ++i)
        weights[i] = uint8_t((30 * ((before[i] >> 16) & 255) + 59 * ((before[i] >> 8) & 255) + 11 * (before[i] & 255)) / 100);
    ASSERT_TRUE(Im::subtractive_tables_ready());
    Im::overlay_row(expected.data(), weights.data(), int(expected.size()), args.colour, Im::overlay_strength(0.75),
                    Im::OverlayModel::kHidingPower);
    const int steps = Steps(c);
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image tinted = Read(c);
    EXPECT_EQ(tinted, expected);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_NE(recorded.find("color_overlay_with_color opacity  0.75000 using 3 model 1 red1 255 green1 128 blue1 64\n"),
              std::string::npos)
        << recorded;
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), tinted);
    EXPECT_EQ(again, recorded);
}

TEST_F(ColorOverlayEffectTest, SourcesTheDocumentLacksWeighByThePaperAndTheRecordKeepsIt) {
    Picture::canvas* c = Shown(24, 32);
    Fx::ColorOverlayArguments paper;
    paper.usingSource = Fx::kWeightFromPaper;
    paper.colour = 0x00336699u;
    std::string recorded;
    const Image byPaper = RunAndUndo(c, paper, &recorded);
    // The clone source's luminance without a clone source, the list's
    // number 0 and a channel the list lacks.
    for (int16_t source : {Fx::kWeightFromCloneSource, Fx::kWeightFromChannel, int16_t(7)}) {
        SCOPED_TRACE(source);
        Fx::ColorOverlayArguments args = paper;
        args.usingSource = source;
        EXPECT_EQ(RunAndUndo(c, args, &recorded), byPaper);
        EXPECT_EQ(args.usingSource, source) << "the caller's own record";
        EXPECT_NE(recorded.find("using 2 "), std::string::npos) << recorded;
    }
}

TEST_F(ColorOverlayEffectTest, AChannelOfAKindWithoutValuesStopsBeforeAnyRowChanges) {
    Picture::canvas* c = Shown(16, 16);
    Write(c, before = Noise(16, 16, 9));
    // The list's head is the composite image; after it an entry of the
    // composite's kind, which holds no values of its own.
    TKvoStringUTF8 name;
    user_mask* m = new_user_mask(c, c, name);
    ASSERT_NE(m, nullptr);
    ASSERT_NE(new_mask(c, c, mask_composite, name, nullptr), nullptr);
    ASSERT_NE(new_mask(c, c, mask_composite, name, m), nullptr);
    ASSERT_NE(get_indexed_mask(1, false), nullptr);
    Fx::ColorOverlayArguments args;
    args.usingSource = 6; // channel 1 of the list
    args.colour = 0x00FF0000u;
    const int steps = Steps(c);
    std::string recorded;
    EXPECT_FALSE(Run(args, &recorded));
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps);
    EXPECT_EQ(recorded.find("color_overlay"), std::string::npos) << recorded;
    dispose_mask_params(c);
}

TEST_F(ColorOverlayEffectTest, RecordsOutOfRangeChangeNothing) {
    Picture::canvas* c = Shown(16, 16);
    Write(c, before = Noise(16, 16, 4));
    struct Case {
        double opacity;
        int16_t source, model;
        uint32_t colour;
    } cases[] = {{1.5, 1, 0, 0},           {-1.01, 1, 1, 0}, {std::nan(""), 1, 0, 0}, {0.5, 0, 0, 0},
                 {0.5, 12, 0, 0},          {0.5, -1, 0, 0},  {0.5, 1, 2, 0},          {0.5, 1, -1, 0},
                 {0.5, 1, 0, 0x01000000u}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.opacity << " " << k.source << " " << k.model);
        Fx::ColorOverlayArguments args;
        args.opacity = k.opacity;
        args.usingSource = k.source;
        args.model = k.model;
        args.colour = k.colour;
        const int steps = Steps(c);
        std::string recorded;
        EXPECT_FALSE(Run(args, &recorded));
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
        EXPECT_EQ(recorded.find("color_overlay"), std::string::npos);
    }
}

TEST_F(ColorOverlayEffectTest, LinesTakeTheirRangesAndTheTokensTheirLengths) {
    struct Case {
        const char* line;
        const char* printed; // empty: refused
    } cases[] = {
        {"color_overlay opacity -3 using 9 model 7\n", "color_overlay opacity  0.00000 using 5 model 1\n"},
        {"color_overlay opacity 0.25 using 0 model -1\n", "color_overlay opacity  0.25000 using 1 model 0\n"},
        {"color_overlay_with_color opacity 2 using 3 model 1 red1 300 green1 -2 blue1 9\n",
         "color_overlay_with_color opacity  1.00000 using 3 model 1 red1 255 green1 0 blue1 9\n"},
        {"color_overlay_with_color opacity 0.5 using 3 model 1\n", ""},
        {"color_overlay opacity 0.5 model 1 using 3\n", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(
            std::string("is_orvella_3\nscript_version_number version 15\n") + k.line, &read);
        EXPECT_EQ(read, *k.printed != 0);
        const std::string text = orvella_test::session_to_text(bytes);
        if (*k.printed) EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else EXPECT_EQ(text.find("color_overlay"), std::string::npos) << text;
    }
    // Opacity in the session's 12-byte form, source, model and colour: 28 bytes.
    Fx::ColorOverlayArguments args;
    orvella_test::RecordingChannel channel;
    Fx::rec_color_overlay(args);
    const std::vector<unsigned char> bytes = channel.bytes();
    const unsigned char head[] = {0x01, 0x61, 0, 0, 0, 0, 0, 28};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head)), bytes.end());
}

TEST_F(ColorOverlayEffectTest, TheOlderLineTintsWithTheCurrentColourAndRecordsItsColour) {
    Picture::canvas* c = Shown(8, 8);
    Write(c, before = Noise(8, 8, 5));
    std::string recorded;
    ASSERT_TRUE(Play("color_overlay opacity 1 using 1 model 1\n", &recorded));
    const Image coat = Read(c);
    const uint32_t current = coat[0] & 0xFFFFFFu;
    for (uint32_t v : coat) EXPECT_EQ(v & 0xFFFFFFu, current);
    char line[128];
    std::snprintf(line, sizeof line, "color_overlay_with_color opacity  1.00000 using 1 model 1 red1 %u green1 %u blue1 %u\n",
                  current >> 16, (current >> 8) & 0xFF, current & 0xFF);
    EXPECT_NE(recorded.find(line), std::string::npos) << recorded;
}

} // namespace
} // namespace effects_test
