// Custom Tile through the manager: a run records its line, which replays to
// the same pixels; lines hold their values to their ranges, print back as
// read and keep the token's length; angles and scales replay in whole units;
// refused records change nothing; only the selection changes; the effect's
// record is written as its token's bytes and played lines run with their
// values.
#include "effects_fixture.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "effects/esoterica/custom_tile_effect.h"
#include "effects/tonal/transfer_correction.h"
#include "selection/rect_selection.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

// Every script needs this head in front of its effect line; the tests join the two before reading
// or playing them.
constexpr const char* kTileScriptHead = "is_orvella_3\nscript_version_number version 15\n";
// Printed text is compared character by character, so the spacing counts: angle and scale take at
// least four places with one decimal, hence two spaces before 0.0 and one before 10.0.
constexpr const char* kTileDefaults =
    "custom_tile using 8 red1 0 green1 0 blue1 0 use_grout 1 blur_radius 2 blur_passes 2 thickness 1 "
    "brick_width 12 brick_height 6 angle  0.0 scale 10.0 threshold 128\n";

// Blocks the effect refuses, each one field out of its range.
struct CustomTileSpoiled {
    const char* what;
    // A plain function pointer is enough as the lambdas capture nothing. The float carries the NaN
    // in from the test; the cases that don't need it leave it unnamed.
    void (*spoil)(Fx::CustomTileEffectArguments&, float);
};
// Most values lie just past a limit: source 43 where 42 is the last, six passes where five are
// allowed, thickness 21 against 20. A script line with such numbers is pulled back into range,
// whereas a block holding them is refused. NaN has its own case because it compares false with
// both ends of a range.
const CustomTileSpoiled kCustomTileSpoiled[] = {
    {"source past the channels", [](Fx::CustomTileEffectArguments& a, float) { a.usingSource = 43; }},
    {"brick too narrow", [](Fx::CustomTileEffectArguments& a, float) { a.brickWidth = 1.5f; }},
    {"angle not a number", [](Fx::CustomTileEffectArguments& a, float n) { a.angle = n; }},
    {"scale too large", [](Fx::CustomTileEffectArguments& a, float) { a.scale = 100.5f; }},
    {"blur radius 0", [](Fx::CustomTileEffectArguments& a, float) { a.blurRadius = 0; }},
    {"six passes", [](Fx::CustomTileEffectArguments& a, float) { a.blurPasses = 6; }},
    {"threshold 0", [](Fx::CustomTileEffectArguments& a, float) { a.threshold = 0; }},
    {"grout too thick", [](Fx::CustomTileEffectArguments& a, float) { a.groutThickness = 21; }},
    {"colour with a top byte", [](Fx::CustomTileEffectArguments& a, float) { a.groutColour = 0x01000000u; }},
};

class CustomTileEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::CustomTileEffectArguments>();
    }
    // The channel is opened before the run so that it catches the line. The text is handed back
    // for a refused run as well, which lets callers check that nothing was recorded.
    bool Run(Fx::CustomTileEffectArguments& args, std::string* recorded = nullptr) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_pixel_effect(Fx::kCustomTileName, args, Fx::kCustomTileToken);
        if (recorded) *recorded = channel.text();
        return applied;
    }
    // A block in range for tests to vary. The grout's parts differ (0x10, 0x20, 0x30 are 16, 32,
    // 48), so swapped colour channels would show in the recorded line.
    static Fx::CustomTileEffectArguments Bricks() {
        Fx::CustomTileEffectArguments args;
        args.usingSource = 0;
        args.brickWidth = 8;
        args.brickHeight = 4;
        args.groutColour = 0x00102030u;
        return args;
    }
};

TEST_F(CustomTileEffectTest, ARunRecordsItsLineWhichReplaysToTheSamePixels) {
    Picture::canvas* c = Shown(24, 30);
    const Image before = Noise(30, 24, 7);
    Write(c, before);
    Fx::CustomTileEffectArguments args = Bricks();
    // The fraction is dropped in the record, which says 33.0. As the replay must match this run
    // pixel for pixel, the run itself has to draw 33.9 as 33.
    args.angle = 33.9f;
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image once = Read(c);
    EXPECT_NE(once, before);
    EXPECT_NE(recorded.find("custom_tile using 0 red1 16 green1 32 blue1 48 use_grout 1 blur_radius 2 blur_passes 2 "
                            "thickness 1 brick_width 8 brick_height 4 angle 33.0 scale 10.0 threshold 128\n"),
              std::string::npos)
        << recorded;
    // The replay has to start from the same pixels as the first run, or it would tile an already
    // tiled picture.
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), once);
    // Recording the replay must give the same text, so repeated recording and playing does not
    // drift.
    EXPECT_EQ(again, recorded);
}

TEST_F(CustomTileEffectTest, LinesHoldTheirValuesToTheirRanges) {
    // The second line is out of range in almost every field and comes back at the nearest limit:
    // 99 becomes 42, -4 becomes 0, 0.25 becomes 1.0. The third sits at or near the limits and must
    // return unchanged, with 0 passes allowed though radius 0 is not. A line with fields missing,
    // a word too many or a letter for a number is refused whole.
    const struct {
        std::string line;
        std::string printed; // empty: refused
    } cases[] = {
        {kTileDefaults, kTileDefaults},
        {"custom_tile using 99 red1 300 green1 -4 blue1 7 use_grout 5 blur_radius 0 blur_passes 9 thickness 40 "
         "brick_width 1 brick_height 500 angle 200 scale 0.25 threshold 0\n",
         "custom_tile using 42 red1 255 green1 0 blue1 7 use_grout 1 blur_radius 1 blur_passes 5 thickness 20 "
         "brick_width 2 brick_height 100 angle 180.0 scale  1.0 threshold 1\n"},
        {"custom_tile using 3 red1 1 green1 2 blue1 3 use_grout 0 blur_radius 20 blur_passes 0 thickness 3 "
         "brick_width 100 brick_height 2 angle 44.5 scale 99.9 threshold 255\n",
         "custom_tile using 3 red1 1 green1 2 blue1 3 use_grout 0 blur_radius 20 blur_passes 0 thickness 3 "
         "brick_width 100 brick_height 2 angle 44.5 scale 99.9 threshold 255\n"},
        {"custom_tile using 8 red1 0 green1 0 blue1 0 use_grout 1\n", ""},
        {std::string(kTileDefaults).insert(std::string(kTileDefaults).size() - 1, " extra"), ""},
        {"custom_tile using x red1 0 green1 0 blue1 0 use_grout 1 blur_radius 2 blur_passes 2 thickness 1 "
         "brick_width 12 brick_height 6 angle 0 scale 10 threshold 128\n",
         ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        // Only reads the text into session bytes; no effect runs here, so the limits seen are
        // those of the line reader.
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(kTileScriptHead + k.line, &read);
        EXPECT_EQ(read, !k.printed.empty());
        // The bytes are turned back into text for refused lines too, to show that no half-read
        // record was left in them.
        const std::string text = orvella_test::session_to_text(bytes);
        if (!k.printed.empty())
            EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("custom_tile"), std::string::npos) << text;
    }
    // The header (token 276, 36 bytes in all) and the eleven fields.
    orvella_test::RecordingChannel channel;
    // Records a default block directly, without running the effect.
    Fx::rec_ct(Fx::CustomTileEffectArguments{});
    const std::vector<unsigned char> bytes = channel.bytes();
    // The token is stored with its high byte first: 1 * 256 + 20 = 276.
    const unsigned char head[] = {1, 20, 0, 0, 0, 0, 0, 36};
    // Searched for and not compared from the start, so other bytes may stand before the record.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head)), bytes.end());
}

TEST_F(CustomTileEffectTest, AnglesAndScalesReplayInWholeUnits) {
    Picture::canvas* c = Shown(40, 40);
    const Image before = Noise(40, 40, 8);
    Write(c, before);
    // Both values end in a half to show the rounding of played lines: 44.5 becomes 45 and 6.5
    // becomes 7. A direct run differs, dropping the fraction when it records.
    const std::string line = "custom_tile using 2 red1 0 green1 0 blue1 0 use_grout 1 blur_radius 1 blur_passes 0 "
                             "thickness 1 brick_width 12 brick_height 6 angle 44.5 scale 6.5 threshold 128\n";
    std::string again;
    ASSERT_TRUE(Play(std::string(kTileScriptHead) + line, &again));
    const Image played = Read(c);
    EXPECT_NE(again.find("angle 45.0 scale  7.0"), std::string::npos) << again;
    Picture::undo(false);
    // Sets the fields in which the line differs from a default block, with angle and scale already
    // rounded, so equal pixels prove that the played line really ran with 45 and 7.
    Fx::CustomTileEffectArguments args;
    args.usingSource = 2;
    args.blurRadius = 1;
    args.blurPasses = 0;
    args.angle = 45;
    args.scale = 7;
    ASSERT_TRUE(Run(args));
    EXPECT_EQ(Read(c), played);
}

TEST_F(CustomTileEffectTest, RefusedRecordsChangeNothing) {
    Picture::canvas* c = Shown(12, 12);
    const Image before = Noise(12, 12, 9);
    Write(c, before);
    // The number of steps is compared too, as a refused run must not leave an undo step that
    // changes nothing.
    const int steps = Steps(c);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const auto& k : kCustomTileSpoiled) {
        SCOPED_TRACE(k.what);
        // Each case starts from a new good block, so one spoiled field is the sole reason for the
        // refusal.
        Fx::CustomTileEffectArguments args = Bricks();
        k.spoil(args, nan);
        std::string recorded;
        EXPECT_FALSE(Run(args, &recorded));
        EXPECT_EQ(recorded.find("custom_tile"), std::string::npos);
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
    }
}

// The effect itself refuses what its range check refuses, whoever hands it
// the block: nothing of the target is touched, nothing is recorded.
TEST_F(CustomTileEffectTest, ExecuteRefusesABlockOutOfRangeBeforeAnyWork) {
    Picture::canvas* c = Shown(12, 12);
    const Image before = Noise(12, 12, 12);
    Write(c, before);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Used directly and not through the manager, so a refusal here comes from the effect's own
    // check.
    Fx::CustomTileEffect effect;
    Rect rect{0, 0, 12, 12};
    {
        // Shows first that this setup can run and change the picture; otherwise the refusals below
        // could pass for some unrelated reason.
        Fx::CustomTileEffectArguments fine = Bricks();
        fine.init(c);
        ASSERT_TRUE(effect.execute(&fine, &rect, false, false, false)) << "a block in range runs";
        EXPECT_NE(Read(c), before);
        Write(c, before);
    }
    for (const auto& k : kCustomTileSpoiled) {
        SCOPED_TRACE(k.what);
        Fx::CustomTileEffectArguments args = Bricks();
        args.init(c);
        // Spoiled after init, so the bad value stands whatever init sets.
        k.spoil(args, nan);
        orvella_test::RecordingChannel channel;
        EXPECT_FALSE(effect.execute(&args, &rect, false, false, false));
        // Recording has its own refusal: a block that cannot run must not get into a script by
        // this way either.
        EXPECT_FALSE(effect.record(&args));
        EXPECT_EQ(channel.text().find("custom_tile"), std::string::npos);
        EXPECT_EQ(Read(c), before);
    }
    EXPECT_FALSE(effect.record(nullptr));
}

TEST_F(CustomTileEffectTest, AChannelTheListLacksReadsTheTargetsOwnMaskBytes) {
    // Left half mask byte 0 (grout), right half 255: two regions, split where
    // the mask bytes change, each keeping its mask bytes.
    Picture::canvas* c = Shown(10, 16);
    Image before = Noise(16, 10, 11);
    for (int y = 0; y < 10; ++y)
        for (int x = 8; x < 16; ++x) before[size_t(y * 16 + x)] |= 0xFF000000u;
    Write(c, before);
    Fx::CustomTileEffectArguments args;
    // Channel rows start at 11, so 31 is the twenty-first. It is within the limit of 42 and passes
    // the range check although this document has no such channel.
    args.usingSource = 11 + 20; // channel 21 of none
    args.groutColour = 0x00336699u;
    args.blurPasses = 0;
    ASSERT_TRUE(Run(args));
    const Image after = Read(c);
    // Gathers the right half's original pixels, 8 columns by 10 rows, to work out the one colour
    // that region should get.
    Image right;
    for (int y = 0; y < 10; ++y)
        for (int x = 8; x < 16; ++x) right.push_back(before[size_t(y * 16 + x)]);
    uint64_t r = 0, g = 0, b = 0;
    for (const uint32_t p : right) {
        r += (p >> 16) & 0xFF;
        g += (p >> 8) & 0xFF;
        b += p & 0xFF;
    }
    const uint64_t n = right.size();
    // Each colour part is averaged alone and the division drops the remainder: over 80 pixels a
    // sum of 10279 gives 128, not 128.5. Rounding to nearest here would miss the expected colour
    // by one.
    const uint32_t mean = uint32_t(r / n) << 16 | uint32_t(g / n) << 8 | uint32_t(b / n);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 16; ++x) {
            const uint32_t p = after[size_t(y * 16 + x)];
            // The edge must fall exactly between columns 7 and 8, with no blended pixels on either
            // side.
            EXPECT_EQ(p & 0x00FFFFFFu, x < 8 ? 0x00336699u : mean) << x << "," << y;
            EXPECT_EQ(p >> 24, before[size_t(y * 16 + x)] >> 24) << x << "," << y;
        }
}

TEST_F(CustomTileEffectTest, OnlyTheSelectedPixelsChangeAndEachKeepsItsMaskByte) {
    Picture::canvas* c = Shown(20, 20);
    Image before = Noise(20, 20, 10);
    // Gives the pixels mask bytes from 0 to 6 in turn. With a single value everywhere, a mask byte
    // moved from one pixel to another would go unnoticed.
    for (size_t i = 0; i < before.size(); ++i) before[i] |= uint32_t(i % 7) << 24;
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{3, 5, 15, 17}, false));
    Write(c, before);
    Fx::CustomTileEffectArguments args = Bricks();
    ASSERT_TRUE(Run(args));
    const Image after = Read(c);
    bool changed = false;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const size_t i = size_t(y * 20 + x);
            // The rectangle is top, left, bottom, right with the last two left out: rows 3 to 14
            // and columns 5 to 16 are selected.
            const bool inside = x >= 5 && x < 17 && y >= 3 && y < 15;
            if (!inside) EXPECT_EQ(after[i], before[i]) << x << "," << y;
            // Without this an effect that did nothing would pass the test, since the other checks
            // ask only for things that stay the same.
            changed = changed || after[i] != before[i];
            EXPECT_EQ(after[i] >> 24, before[i] >> 24) << x << "," << y;
        }
    EXPECT_TRUE(changed);
}

// The effect's record written as its token (its sizes truncated, its angle
// and scale in whole units), and played lines run with the line's values
// (angle and scale rounded to whole units) and recorded again.
TEST_F(CustomTileEffectTest, TheEffectRecordsItsTokenAndAPlayedLineRunsWithItsValues) {
    Fx::CustomTileEffect effect;
    // The fractions are chosen to tell dropping from rounding: a width of 8.9 must be written as
    // 8, not 9. The negative source shows that the range check has no objection to -3.
    Fx::CustomTileEffectArguments odd;
    odd.usingSource = -3;
    odd.groutColour = 0x00102030u;
    odd.useGrout = false;
    odd.blurRadius = 3.7f;
    odd.blurPasses = 1.5f;
    odd.groutThickness = 2.9f;
    odd.brickWidth = 8.9f;
    odd.brickHeight = 4.2f;
    odd.angle = 33.9f;
    odd.scale = 6.5f;
    odd.threshold = 100.6f;
    Fx::CustomTileEffectArguments outside;
    outside.usingSource = 43;
    const struct {
        const char* what;
        Fx::CustomTileEffectArguments args;
        const char* hex; // empty: refused, nothing recorded
    } records[] = {
        {"defaults", Fx::CustomTileEffectArguments{},
         "01140000000000240008000000000001000200020001000C000600000000000A00000080"},
        {"parts of units", odd, "0114000000000024FFFD0010203000000003000100020008000400210000000600000064"},
        {"source past the channels", outside, ""},
    };
    for (const auto& k : records) {
        SCOPED_TRACE(k.what);
        // A copy, as the table is const and record is given a pointer to a block it could change.
        Fx::CustomTileEffectArguments args = k.args;
        orvella_test::RecordingChannel channel;
        // The expected bytes double as the expected result: a row without them must be refused,
        // and the comparison below then requires an empty channel.
        EXPECT_EQ(effect.record(&args), *k.hex != 0);
        EXPECT_EQ(orvella_test::session_hex(channel.bytes()), k.hex);
    }

    Picture::canvas* c = Shown(30, 30);
    const Image before = Noise(30, 30, 13);
    // The columns after the line are the values it should run with, and the last is the line
    // recorded again. The rows round in both directions: 44.5 goes up to 45, while 10.4 goes down
    // to 10 and 1.2 to 1.
    const struct {
        const char* line;
        int8_t usingSource;
        uint32_t colour;
        bool useGrout;
        float blurRadius, blurPasses, thickness, brickWidth, brickHeight, angle, scale, threshold;
        const char* again;
    } lines[] = {
        {"custom_tile using 2 red1 0 green1 0 blue1 0 use_grout 1 blur_radius 1 blur_passes 0 thickness 1 "
         "brick_width 12 brick_height 6 angle 44.5 scale 6.5 threshold 128\n",
         2, 0, true, 1, 0, 1, 12, 6, 45, 7, 128,
         "custom_tile using 2 red1 0 green1 0 blue1 0 use_grout 1 blur_radius 1 blur_passes 0 thickness 1 "
         "brick_width 12 brick_height 6 angle 45.0 scale  7.0 threshold 128\n"},
        {"custom_tile using 0 red1 1 green1 2 blue1 3 use_grout 0 blur_radius 3 blur_passes 1 thickness 3 "
         "brick_width 7 brick_height 5 angle 10.4 scale 1.2 threshold 90\n",
         0, 0x00010203u, false, 3, 1, 3, 7, 5, 10, 1, 90,
         "custom_tile using 0 red1 1 green1 2 blue1 3 use_grout 0 blur_radius 3 blur_passes 1 thickness 3 "
         "brick_width 7 brick_height 5 angle 10.0 scale  1.0 threshold 90\n"},
    };
    for (const auto& k : lines) {
        SCOPED_TRACE(k.line);
        // The picture still holds the previous row's tiles, so it is put back before each play.
        Write(c, before);
        std::string again;
        ASSERT_TRUE(Play(std::string(kTileScriptHead) + k.line, &again));
        EXPECT_NE(again.find(k.again), std::string::npos) << again;
        const Image played = Read(c);
        // Guards the comparison below, which would also hold if neither the played line nor the
        // direct run did anything.
        EXPECT_NE(played, before);
        Write(c, before);
        // Builds the same pass by hand from the expected values. Equal pixels show that the line
        // reached the effect with those values and not merely that it printed them.
        Fx::CustomTileEffectArguments args;
        args.usingSource = k.usingSource;
        args.groutColour = k.colour;
        args.useGrout = k.useGrout;
        args.blurRadius = k.blurRadius;
        args.blurPasses = k.blurPasses;
        args.groutThickness = k.thickness;
        args.brickWidth = k.brickWidth;
        args.brickHeight = k.brickHeight;
        args.angle = k.angle;
        args.scale = k.scale;
        args.threshold = k.threshold;
        ASSERT_TRUE(Run(args));
        EXPECT_EQ(Read(c), played);
    }
}

} // namespace
} // namespace effects_test
