// Adjust Colour and Adjust Selected Colours through the effects framework: a
// run gives the imaging rule's pixels in one undo step and records its line,
// which plays back to the same pixels; records out of range are refused by
// the run and the recorder; a line's values are held to the ranges the
// effects take; the clone source and the separator fall back as the
// program defines.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include "effects/tonal/adjust_color_effect.h"
#include "imaging/hue_shift.h"
#include "selection/rect_selection.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// The picture is not square, so mixed-up sides would show. Mind the argument order: Shown is
// called with the height first, Noise with the width first.
constexpr int kW = 40, kH = 32;

// The tests reach the effects by three routes: Run takes an argument record through the manager,
// Play takes a text line, and a direct call to an effect's record() exercises the recorder alone.
// Picture checks start from a known noise image and undo between runs, so that each result is
// compared from the same starting pixels.
class AdjustColorEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::AdjustColorArguments, Fx::AdjustSelectedColorsArguments>();
    }

    // One run through the manager as a dialog's OK makes it.
    bool Run(const char* name, Fx::IEffectArguments* args, short code,
             std::string* recorded = nullptr) {
        // recordEffect is handed no channel, so this object has to exist before the effect
        // records. Its text is read only after the effect is deleted.
        orvella_test::RecordingChannel channel;
        bool applied = false;
        // A refusal may come from createEffect or from executeEffect, and both end as false.
        // Recording follows only a successful run, so a refused one leaves the recorded text
        // empty.
        if (manager->createEffect(name, args, false, code)) {
            applied = manager->executeEffect(args);
            if (applied) (void)manager->recordEffect(args);
        }
        // Reached on the refused paths too, so that no effect is left in the manager for the next
        // Run.
        manager->deleteEffect();
        if (recorded) *recorded = channel.text();
        // True says that the effect was applied, not that its line was recorded: the result of
        // recordEffect is dropped, and callers who care compare the recorded text.
        return applied;
    }

    // The whole picture changed by the uniform rule.
    static Image Uniform(const Image& before, double hue, double saturation, double value) {
        // Uses the form of hue_shift_pixel without a weight, so each pixel gets the full change.
        // It works on a copy, which lets one starting image serve several expectations.
        Im::HueShiftRule rule;
        rule.set(hue, saturation, value);
        Image out = before;
        for (uint32_t& p : out)
            p = Im::hue_shift_pixel(rule, p);
        return out;
    }
};

// A valid record with only the hue feather left to the caller. The colour 0x00C02020 is what a
// line writes as red 192 green 32 blue 32. Fields not set here keep their defaults, which the
// expected line below shows: source 1, value 0, the other feathers 1 and the other edges 0.5.
Fx::AdjustSelectedColorsArguments Selected(double hueFeather) {
    Fx::AdjustSelectedColorsArguments a;
    a.colour = 0x00C02020u;
    a.hueFeather = hueFeather;
    a.hueEdge = 0.5;
    a.saturation = -1.2;
    a.hue = 0.125;
    return a;
}

TEST_F(AdjustColorEffectTest, ARunChangesThePictureInOneStepAndItsLinePlaysBackToTheSamePixels) {
    Picture::canvas* c = Shown(kH, kW);
    const Image before = Noise(kW, kH, 7);
    Write(c, before);

    Fx::AdjustColorArguments colour;
    colour.hue = 0.25f;
    colour.saturation = -0.5f;
    colour.value = 0.125f;
    colour.usingSource = 3;
    Fx::AdjustSelectedColorsArguments selected = Selected(0.3);
    struct Case {
        const char* name;
        short code;
        Fx::IEffectArguments* args;
        const char* line;
    } cases[] = {
        {Fx::kAdjustColorName, Fx::kAdjustColorToken, &colour,
         "adjust_colors using 3 h    0.25000 s   -0.50000 v    0.12500\n"},
        {Fx::kAdjustSelectedColorsName, Fx::kAdjustSelectedColorsToken, &selected,
         "adjust_selected_colors using 1 h 0.12500 s -1.19998 v 0.00000 hf 0.30000 he 0.50000 sf "
         "1.00000 se 0.50000 "
         "vf 1.00000 ve 0.50000 red 192 green 32 blue 32\n"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Counted afresh for each case, because the runs and undos of the case before have already
        // gone through the same document.
        const int steps = Steps(c);
        std::string recorded;
        ASSERT_TRUE(Run(k.name, k.args, k.code, &recorded));
        // The two effects turn amounts into 16.16 differently. Adjust Colour writes its -0.5 as
        // -0.50000, while Adjust Selected Colours adds a half before cutting: -1.2 times 65536 is
        // -78643.2, plus 0.5 is -78642.7, cut to -78642, which prints as -1.19998.
        EXPECT_EQ(recorded, k.line);
        EXPECT_EQ(Steps(c), steps + 1);
        const Image applied = Read(c);
        // Without this, an effect that did nothing would pass the playback comparison as well.
        EXPECT_NE(applied, before);
        Picture::undo(false);
        // Playback has to begin from the same pixels as the run did, so a failed undo ends the
        // test here instead of giving a misleading mismatch further down.
        ASSERT_EQ(Read(c), before);

        // The line played gives the same pixels and records itself again.
        std::string again;
        ASSERT_TRUE(Play(recorded, &again));
        // Comparing the text as well as the pixels shows that a line survives being read and
        // written again without its values drifting.
        EXPECT_EQ(again, recorded);
        EXPECT_EQ(Read(c), applied);
        // Puts the starting image back for the next case, and after the last case for the
        // luminance run below the loop.
        Picture::undo(false);
    }

    // The image-luminance run is the imaging rule weighted by each pixel's own luminance.
    ASSERT_TRUE(Run(Fx::kAdjustColorName, &colour, Fx::kAdjustColorToken));
    Im::HueShiftRule rule;
    // These amounts are exact in binary, so the doubles here equal the floats held in the
    // arguments and the pixels can be compared for equality.
    rule.set(0.25, -0.5, 0.125);
    Image want = before;
    for (uint32_t& p : want) {
        // Integer luminance in percent weights, cut down to a whole number. Pixel C02020 gives
        // 30*192 + 59*32 + 11*32 = 8000, so its weight is 80; white gives 255, the largest weight.
        // The weight is taken from the pixel before it is overwritten.
        const uint8_t m =
            uint8_t((30 * ((p >> 16) & 0xFF) + 59 * ((p >> 8) & 0xFF) + 11 * (p & 0xFF)) / 100);
        p = Im::hue_shift_pixel(rule, p, m);
    }
    EXPECT_EQ(Read(c), want);
}

// The nine 16.16 values of the first Adjust Selected Colours token of a
// recording (empty without one).
std::vector<int32_t> SelectedColoursValues(const std::vector<unsigned char>& bytes) {
    // The token's first eight bytes: code 0x6F and, at the end, its whole length, 0x32 or 50
    // bytes. That is 8 of header, 36 for the nine values, 4 for the colour and 2 for the source. A
    // change to the token's layout changes this length, and the search then finds nothing.
    const unsigned char header[] = {0x00, 0x6F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x32};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(header), std::end(header));
    std::vector<int32_t> values;
    // When the header is not found, search returns the end, the distance is 0 and the empty list
    // goes back. The same check keeps the loop from reading past a token cut off before its ninth
    // value.
    if (bytes.end() - at < 8 + 36) return values;
    for (int i = 0; i < 9; ++i) {
        const auto v = at + 8 + 4 * i;
        // The bytes are stored highest first. They are joined as unsigned, so that a top byte of
        // 0x80 or more is not shifted into the sign of an int, and only then read as signed: FF FF
        // C0 01 becomes -16383.
        values.push_back(int32_t(uint32_t(v[0]) << 24 | uint32_t(v[1]) << 16 | uint32_t(v[2]) << 8 | uint32_t(v[3])));
    }
    return values;
}

// A run records each amount as its value times 65536 plus a half, cut
// toward zero, and changes the pixels by what it records; a played line
// changes them alike and is recorded again with the values it carried.
TEST_F(AdjustColorEffectTest, ARunRecordsItsAmountsPlusAHalfCutTowardZero) {
    // Rows to trace: -0.25 gives -16384 + 0.5 = -16383.5, cut to -16383, while 0.25 gives 16384.5,
    // cut to 16384. So a negative amount that is exact in 16.16 is recorded one step nearer zero,
    // and a positive one as it is. At half steps, 2.5 units become 3 but -2.5 become -2, and -0.5
    // becomes 0.
    struct Case {
        // A pointer to the member lets one loop set any field. The index must match its place in
        // the token: hue, saturation, value, then feather and edge for hue, for saturation and for
        // value.
        double Fx::AdjustSelectedColorsArguments::*field;
        int index; // in the token
        double value;
        int32_t recorded;
    } cases[] = {
        {&Fx::AdjustSelectedColorsArguments::hue, 0, -0.25, -16383},
        {&Fx::AdjustSelectedColorsArguments::hue, 0, 0.25, 16384},
        {&Fx::AdjustSelectedColorsArguments::hue, 0, 0.0, 0},
        {&Fx::AdjustSelectedColorsArguments::hue, 0, -0.5, -32767},
        {&Fx::AdjustSelectedColorsArguments::hue, 0, 0.5, 32768},
        {&Fx::AdjustSelectedColorsArguments::hue, 0, -0.1, -6553},
        {&Fx::AdjustSelectedColorsArguments::hue, 0, 0.5 / 65536, 1},
        {&Fx::AdjustSelectedColorsArguments::hue, 0, -0.5 / 65536, 0},
        {&Fx::AdjustSelectedColorsArguments::hue, 0, 2.5 / 65536, 3},
        {&Fx::AdjustSelectedColorsArguments::hue, 0, -2.5 / 65536, -2},
        {&Fx::AdjustSelectedColorsArguments::saturation, 1, -1.0, -65535},
        {&Fx::AdjustSelectedColorsArguments::saturation, 1, 1.0, 65536},
        {&Fx::AdjustSelectedColorsArguments::value, 2, -1.2, -78642},
        {&Fx::AdjustSelectedColorsArguments::hueFeather, 3, 0.3, 19661},
        {&Fx::AdjustSelectedColorsArguments::valueEdge, 8, 1.5 / 65536, 2},
    };
    // Only the recorder is under test here, so it is called directly, without the manager and
    // before this test shows a document.
    Fx::AdjustSelectedColorsEffect effect;
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.index << " " << k.value);
        Fx::AdjustSelectedColorsArguments a = Selected(0.3);
        a.*k.field = k.value;
        // A new channel for each case, since the helper reads the first token it finds and would
        // otherwise return an earlier case's values.
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(effect.record(&a));
        const std::vector<int32_t> values = SelectedColoursValues(channel.bytes());
        // The helper returns an empty list when it finds no token, so the size is settled before
        // the list is indexed.
        ASSERT_EQ(values.size(), 9u);
        EXPECT_EQ(values[size_t(k.index)], k.recorded);
    }

    // Played, the recorded values are recorded again as they stand.
    Picture::canvas* c = Shown(kH, kW);
    Write(c, Noise(kW, kH, 5));
    Fx::AdjustSelectedColorsArguments a = Selected(0.5);
    // Negative amounts are used because they are the ones the added half moves even when they are
    // exact in 16.16.
    a.hue = -0.25;
    a.saturation = -1.0;
    a.value = -1.2;
    std::string recorded;
    ASSERT_TRUE(Run(Fx::kAdjustSelectedColorsName, &a, Fx::kAdjustSelectedColorsToken, &recorded));
    // These are -16383, -65535 and -78642 divided by 65536, at five decimals.
    EXPECT_NE(recorded.find(" h -0.24998 s -0.99998 v -1.19998 "), std::string::npos) << recorded;
    const Image applied = Read(c);
    Picture::undo(false);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    // The half must not be added a second time in playback: -16383 put through the rule again
    // would come out as -16382, and a line would creep with each replay.
    EXPECT_EQ(again, recorded);
    EXPECT_EQ(Read(c), applied) << "the run changed the pixels by the amounts it recorded";
    // Five decimals of text could hide a small drift, so the line is turned back into token bytes
    // and the whole numbers themselves are compared.
    const std::vector<int32_t> played = SelectedColoursValues(orvella_test::session_from_text(again));
    ASSERT_EQ(played.size(), 9u);
    EXPECT_EQ(played[0], -16383);
    EXPECT_EQ(played[1], -65535);
    EXPECT_EQ(played[2], -78642);
}

TEST_F(AdjustColorEffectTest, RecordsOutOfRangeAreRefusedByTheRunAndTheRecorder) {
    Picture::canvas* c = Shown(kH, kW);
    const Image before = Noise(kW, kH, 9);
    Write(c, before);
    // Every ordered comparison with NaN is false, so a range check that only asks whether a value
    // is below the minimum or above the maximum would let it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Each row has one value out of range and the rest valid, so a refusal can come only from that
    // value. Sources 0 and 12 lie just outside 1 to 11, 1.395 just past the limit of 1.39, and
    // 0.51 just past the hue limit of 0.5.
    struct ColourCase {
        uint64_t source;
        float hue, saturation, value;
    } colours[] = {{0, 0, 0.2f, 0},  {12, 0, 0.2f, 0},   {1, 0, 1.395f, 0},
                   {1, 0.51f, 0, 0}, {1, 0, 0, -1.395f}, {1, nan, 0, 0}};
    Fx::AdjustColorEffect colourEffect;
    for (const ColourCase& k : colours) {
        SCOPED_TRACE(k.source);
        Fx::AdjustColorArguments a;
        a.usingSource = k.source;
        a.hue = k.hue;
        a.saturation = k.saturation;
        a.value = k.value;
        std::string recorded;
        EXPECT_FALSE(Run(Fx::kAdjustColorName, &a, Fx::kAdjustColorToken, &recorded));
        // Run does not get as far as the recorder when the effect refuses, so the recorder's own
        // refusal needs this separate call.
        EXPECT_FALSE(colourEffect.record(&a));
        EXPECT_EQ(recorded, "");
    }
    // Here the feather goes to the hue feather and the edge to the value edge. Feathers run from 0
    // to 1 and edges from 0 to 2, so 1.01, -0.01 and 2.01 each miss by a hundredth.
    struct SelectedCase {
        int16_t source;
        double feather, edge;
    } selections[] = {
        {0, 0.2, 0.1}, {12, 0.2, 0.1}, {1, 1.01, 0.1}, {1, 0.2, 2.01}, {1, -0.01, 0.1}};
    Fx::AdjustSelectedColorsEffect selectedEffect;
    for (const SelectedCase& k : selections) {
        SCOPED_TRACE(k.feather);
        Fx::AdjustSelectedColorsArguments a = Selected(k.feather);
        a.usingSource = k.source;
        a.valueEdge = k.edge;
        EXPECT_FALSE(Run(Fx::kAdjustSelectedColorsName, &a, Fx::kAdjustSelectedColorsToken));
        EXPECT_FALSE(selectedEffect.record(&a));
    }
    // One check after all the rows is enough: a change made by any of the refused runs would still
    // be in the picture.
    EXPECT_EQ(Read(c), before);
}

// Both effects run on a picture only: a record whose target is a channel or
// mask is refused, while its recorder, which does not ask about the target,
// writes the line of values in range.
TEST_F(AdjustColorEffectTest, AMaskTargetIsRefusedWhileItsValuesAreStillRecorded) {
    Fx::AdjustColorEffect colourEffect;
    Fx::AdjustSelectedColorsEffect selectedEffect;
    // The pass with false is the control: it shows that the same values are accepted on a picture,
    // so the refusal in the second pass is due to the target alone.
    for (const bool mask : {false, true}) {
        SCOPED_TRACE(mask);
        Fx::AdjustColorArguments colour;
        colour.hue = 0.25f;
        Fx::AdjustSelectedColorsArguments selected = Selected(0.2);
        colour.isMask = selected.isMask = mask;
        const std::pair<Fx::Effect*, Fx::IEffectArguments*> runs[] = {{&colourEffect, &colour},
                                                                      {&selectedEffect, &selected}};
        for (const auto& [effect, args] : runs) {
            EXPECT_EQ(effect->acceptsArguments(args), !mask);
            // One channel per effect, so that text from the first recorder cannot make the second
            // look as if it had written something.
            orvella_test::RecordingChannel channel;
            EXPECT_TRUE(effect->record(args));
            EXPECT_FALSE(channel.bytes().empty());
        }
    }
}

TEST_F(AdjustColorEffectTest, ALinesValuesAreHeldToTheRangesTheEffectsTake) {
    Picture::canvas* c = Shown(kH, kW);
    const Image before = Noise(kW, kH, 11);
    Write(c, before);
    // A hue feather above 1 is read as 1: the line replays as a feather of 1
    // does, instead of as nothing.
    const std::string tail = " he 0.5 sf 1 se 0.5 vf 1 ve 0.5 red 192 green 32 blue 32\n";
    // The feather of exactly 1 supplies the reference pixels for the line with 1.5 below.
    ASSERT_TRUE(Play("adjust_selected_colors using 1 h 0.1 s -1.2 v 0 hf 1" + tail));
    const Image atOne = Read(c);
    // If the reference left the picture alone, the comparison below would also pass for a line
    // that did nothing.
    ASSERT_NE(atOne, before);
    Picture::undo(false);
    std::string recorded;
    // A line and an argument record are treated differently: a feather past 1 is held to 1 when it
    // is read from a line, but refused when it arrives in a record through Run.
    ASSERT_TRUE(Play("adjust_selected_colors using 1 h 0.1 s -1.2 v 0 hf 1.5" + tail, &recorded));
    EXPECT_EQ(Read(c), atOne);
    EXPECT_NE(recorded.find(" hf 1.00000 "), std::string::npos) << recorded;
    Picture::undo(false);

    // Saturation and value past 1.39 and a source below 1 are held to the effect's ranges.
    ASSERT_TRUE(Play("adjust_colors using 0 h 0.7 s 1.4 v -1.4\n", &recorded));
    // The hue is held as well, from 0.7 to 0.5. The string still held the previous line, so the
    // exact match also relies on Play replacing its contents.
    EXPECT_EQ(recorded, "adjust_colors using 1 h    0.50000 s    1.39000 v   -1.39000\n");
}

TEST_F(AdjustColorEffectTest, SourcesWithoutTheirPicturesFallBackOrChangeNothing) {
    Picture::canvas* c = Shown(kH, kW);
    const Image before = Noise(kW, kH, 13);
    Write(c, before);
    // Without a clone source the original luminance weighs uniformly, in both effects.
    Fx::AdjustColorArguments colour;
    colour.hue = 0.2f;
    colour.usingSource = Fx::kCloneLuminanceSource;
    ASSERT_TRUE(Run(Fx::kAdjustColorName, &colour, Fx::kAdjustColorToken));
    // Equal to the unweighted rule, which shows that a missing clone source neither refuses the
    // run nor leaves the picture as it was.
    EXPECT_EQ(Read(c), Uniform(before, 0.2, 0, 0));
    Picture::undo(false);
    Fx::AdjustSelectedColorsArguments uniform = Selected(0.5);
    // There is no separate pixel rule for Adjust Selected Colours in this test, so a run with
    // source 1 serves as the reference for the clone run.
    ASSERT_TRUE(Run(Fx::kAdjustSelectedColorsName, &uniform, Fx::kAdjustSelectedColorsToken));
    const Image wholeChange = Read(c);
    ASSERT_NE(wholeChange, before);
    Picture::undo(false);
    Fx::AdjustSelectedColorsArguments clone = Selected(0.5);
    clone.usingSource = Fx::kCloneLuminanceSource;
    ASSERT_TRUE(Run(Fx::kAdjustSelectedColorsName, &clone, Fx::kAdjustSelectedColorsToken));
    EXPECT_EQ(Read(c), wholeChange);
    Picture::undo(false);

    // The channel list's separator: uniform without a selection, nothing with one.
    colour.usingSource = Fx::kSeparatorSource;
    ASSERT_TRUE(Run(Fx::kAdjustColorName, &colour, Fx::kAdjustColorToken));
    EXPECT_EQ(Read(c), Uniform(before, 0.2, 0, 0));
    Picture::undo(false);
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{4, 4, 20, 20}, false));
    // The baseline is read again once the selection exists, so the last check covers only what the
    // two refused runs do.
    const Image selected = Read(c);
    EXPECT_FALSE(Run(Fx::kAdjustColorName, &colour, Fx::kAdjustColorToken));
    // A channel the list does not have changes nothing either.
    colour.usingSource = 9;
    EXPECT_FALSE(Run(Fx::kAdjustColorName, &colour, Fx::kAdjustColorToken));
    EXPECT_EQ(Read(c), selected);
}


// The line's token, its text and list, and stored tokens' text and list
// (well formed, at the ends of their ranges, past them, cut short).
TEST_F(AdjustColorEffectTest, ItsLineAndStoredTokensAreReadWrittenAndListedAsRecorded) {
    std::vector<std::string> shown;
    // Each row gives a line, its token in hex with a list of the fields, and the text read back.
    // In the list, the number after @ is the byte offset and the one after + the size. Amounts
    // from text go to the nearest step, not by the run's rule: -1.2 becomes -78643, and 0.00001,
    // or 0.655 of a step, becomes 1 and reads back as 0.00002. Sources 0 and 12 are held to 1 and
    // 11. The last row lacks its blue and is refused.
    const std::vector<orvella_test::LineRecordCase> lines = {
        {"adjust_colors using 3 h 0.25 s -0.5 v 0.125\n",
         {{true, "006E00000000001600004000FFFF8000000020000003",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;\n"},
          {"adjust_colors using 3 h    0.25000 s   -0.50000 v    0.12500\n#0",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;\n"},
          ""}},
        {"adjust_colors using 0 h 0.7 s 1.4 v -1.4\n",
         {{true, "006E00000000001600008000000163D7FFFE9C290001",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;\n"},
          {"adjust_colors using 1 h    0.50000 s    1.39000 v   -1.39000\n#0",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;\n"},
          ""}},
        {"adjust_colors using 11 h -0.12345678 s 1.38999 v 0.00001\n",
         {{true, "006E000000000016FFFFE065000163D600000001000B",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;\n"},
          {"adjust_colors using 11 h   -0.12346 s    1.38998 v    0.00002\n#0",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;\n"},
          ""}},
        {"adjust_colors using 12 h 0 s 0 v 0\n",
         {{true, "006E000000000016000000000000000000000000000B",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;\n"},
          {"adjust_colors using 11 h    0.00000 s    0.00000 v    0.00000\n#0",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;\n"},
          ""}},
        {"adjust_selected_colors using 1 h 0.125 s -1.2 v 0 hf 0.3 he 0.5 sf 0.7 se 1.5 vf 1 ve 2 red 10 green 20 blue 30\n",
         {{true, "006F00000000003200002000FFFECCCD0000000000004CCD000080000000B333000180000001000000020000000A141E0001",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;5@20+4 0..0 0..65536 0..0 ;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..65536 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;14@44+4 220..0 0..0 0..0 ;4@48+2 1..4 0..0 0..0 ;\n"},
          {"adjust_selected_colors using 1 h 0.12500 s -1.20000 v 0.00000 hf 0.30000 he 0.50000 sf 0.70000 se 1.50000 vf 1.00000 ve 2.00000 red 10 green 20 blue 30\n#0",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;5@20+4 0..0 0..65536 0..0 ;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..65536 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;14@44+4 220..0 0..0 0..0 ;4@48+2 1..4 0..0 0..0 ;\n"},
          ""}},
        {"adjust_selected_colors using 11 h 0.12345678 s 1.5 v -1.5 hf 1.5 he 2.5 sf 0.00001 se 0.99999 vf 0 ve 0 red 255 green 255 blue 255\n",
         {{true, "006F00000000003200001F9B000163D7FFFE9C290001000000020000000000010000FFFF000000000000000000FFFFFF000B",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;5@20+4 0..0 0..65536 0..0 ;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..65536 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;14@44+4 220..0 0..0 0..0 ;4@48+2 1..4 0..0 0..0 ;\n"},
          {"adjust_selected_colors using 11 h 0.12346 s 1.39000 v -1.39000 hf 1.00000 he 2.00000 sf 0.00002 se 0.99998 vf 0.00000 ve 0.00000 red 255 green 255 blue 255\n#0",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;5@20+4 0..0 0..65536 0..0 ;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..65536 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;14@44+4 220..0 0..0 0..0 ;4@48+2 1..4 0..0 0..0 ;\n"},
          ""}},
        {"adjust_selected_colors using 1 h 0.1 s 0 v 0 hf 1 he 1 sf 1 se 1 vf 1 ve 1 red 1 green 2\n",
         RefusedLine()},
    };
    // Stored tokens are not held to the ranges as lines are: one with a value outside them gives
    // no text, only #3. The rows go just past an end where they can: hue 00008001 is one step over
    // 0.5, and edge 00020001 one step over 2. Others have source 0, a saturation of 1.4, a colour
    // with a nonzero top byte (010A141E), and a token of 20 bytes that stops before its source,
    // which the field list marks as refused too.
    const std::vector<orvella_test::TokenRecordCase> tokens = {
        {"006E0000000000160000400000008000000020000003",
         {{"adjust_colors using 3 h    0.25000 s    0.50000 v    0.12500\n#0",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;\n"},
          0}},
        {"006E00000000001600008000000163D7FFFE9C29000B",
         {{"adjust_colors using 11 h    0.50000 s    1.39000 v   -1.39000\n#0",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;\n"},
          0}},
        {"006E0000000000160000800100000000000000000001",
         {{"#3",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;\n"},
          0}},
        {"006E000000000016FFFF8000FFFE9C29000000000000",
         {{"#3",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;\n"},
          0}},
        {"006E000000000014000040000000800000002000",
         {{"#3",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;4@20+2 1..4 0..0 0..0 ;refused\n"},
          0}},
        {"006F00000000003200002000FFFECCCD0000000000004CCD000080000000B333000180000001000000020000000A141E0001",
         {{"adjust_selected_colors using 1 h 0.12500 s -1.20000 v 0.00000 hf 0.30000 he 0.50000 sf 0.70000 se 1.50000 vf 1.00000 ve 2.00000 red 10 green 20 blue 30\n#0",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;5@20+4 0..0 0..65536 0..0 ;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..65536 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;14@44+4 220..0 0..0 0..0 ;4@48+2 1..4 0..0 0..0 ;\n"},
          0}},
        {"006F0000000000320000800000016666FFFE999A0001000000020000000000010000FFFF000000000000000000FFFFFF000B",
         {{"#3",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;5@20+4 0..0 0..65536 0..0 ;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..65536 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;14@44+4 220..0 0..0 0..0 ;4@48+2 1..4 0..0 0..0 ;\n"},
          0}},
        {"006F00000000003200002000FFFECCCD0000000000004CCD000080000000B333000180000001000000020001000A141E0001",
         {{"#3",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;5@20+4 0..0 0..65536 0..0 ;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..65536 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;14@44+4 220..0 0..0 0..0 ;4@48+2 1..4 0..0 0..0 ;\n"},
          0}},
        {"006F00000000003200002000FFFECCCD0000000000004CCD000080000000B333000180000001000000020000010A141E0001",
         {{"#3",
           "5@8+4 0..0 -32768..32768 0..0 ;5@12+4 0..0 -90832..90832 0..0 ;5@16+4 0..0 -90832..90832 0..0 ;5@20+4 0..0 0..65536 0..0 ;5@24+4 0..0 0..65536 0..0 ;5@28+4 0..0 0..65536 0..0 ;5@32+4 0..0 0..65536 0..0 ;5@36+4 0..0 0..65536 0..0 ;5@40+4 0..0 0..65536 0..0 ;14@44+4 220..0 0..0 0..0 ;4@48+2 1..4 0..0 0..0 ;\n"},
          0}},
    };
    ExpectLineTable(lines, tokens, shown);
}

} // namespace
} // namespace effects_test
