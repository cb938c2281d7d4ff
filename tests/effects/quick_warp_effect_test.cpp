// Quick Warp through the framework and its two script lines: the lines'
// ranges, text forms and token bytes, a run in one undo step that records
// its line and replays to the same pixels, the canvas keeping its mask bytes,
// refused values changing nothing, and a played marbling line going to its
// door or, without one, stopping the script with an alert.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/focus/focus_filter_commands.h"
#include "effects/surface/quick_warp_effect.h"
#include "effects/esoterica/warp_scripts.h"
#include "effects/esoterica/marbling_effect.h"
#include "imaging/quick_warp_field.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

// Put before every single line below, since a line is read as part of a whole script.
constexpr const char* kWarpScriptHead = "is_orvella_3\nscript_version_number version 15\n";

// Cuts off everything up to the end of the version line. Text without that line comes back whole,
// and so does text where no line break follows it, since npos + 1 wraps to 0.
std::string WarpBody(const std::string& text) {
    const size_t at = text.find("script_version_number");
    return at == std::string::npos ? text : text.substr(text.find('\n', at) + 1);
}

// Goes from text to stored bytes and back, so the result shows the values as the token holds them,
// not as they were typed. The read flag tells whether the line was accepted.
std::string WarpPrinted(const std::string& line, bool* read) {
    return WarpBody(orvella_test::session_to_text(orvella_test::session_from_text(kWarpScriptHead + line, read)));
}

// Stands in for the user: keeps each message and answers 1 at once, so a test never waits. Wide
// text is narrowed character by character, which is enough for plain ASCII.
struct WarpAlerts : Zantiq::Orvella::Resources::IAlertPresenter {
    signed char showMessage(const std::wstring& text, int) override {
        shown.push_back(std::string(text.begin(), text.end()));
        return 1;
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string& a, const std::string&,
                                 const std::string&) override {
        // Only the first of the three arguments is kept with the key.
        shown.push_back(key + " " + a);
        return 1;
    }
    std::vector<std::string> shown;
};

// A door that copies the values it is handed and reports success without touching the picture, so
// a test can check the values and the canvas separately.
struct TakingMarbling : Fx::IMarblingScript {
    Fx::MarblingRun play(const Fx::MarblingValues& v) override {
        taken.push_back(v);
        return Fx::MarblingRun::applied;
    }
    std::vector<Fx::MarblingValues> taken;
};

// Sets up the effect, the script lines of both commands and a recording alert presenter. The
// presenter and the marbling door are shared slots outside the fixture, so they must be put back
// after every test.
class QuickWarpEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        // The base set-up comes first, as the effect is registered with its manager on the next
        // line.
        EffectsTest::SetUp();
        (void)manager->registerEffect(Fx::kQuickWarpName, std::make_unique<Fx::QuickWarpEffect>());
        AttachDeclaredLines<Fx::QuickWarpArguments>();
        Fx::attach_marbleize_line();
        AttachDeclaredLines<Fx::EsotericaApplyMarblingArguments>();
        // The slot hands back the presenter it held, which TearDown needs in order to restore it.
        previousAlerts = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    // The presenter goes back before the alerts member is destroyed, and the door is cleared
    // because a test may have set one of its own. A stopped script leaves the abort flag set, so
    // it is cleared for whatever runs next.
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(previousAlerts);
        Fx::MarblingScript::set(nullptr);
        aborted = false;
        EffectsTest::TearDown();
    }
    // The arguments come by value and the effect gets the address of that copy, so whatever it
    // does to them does not reach the caller.
    bool Run(Fx::QuickWarpArguments args, std::string* recorded) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_focus_filter(Fx::kQuickWarpName, &args, Fx::kQuickWarpToken);
        *recorded = channel.text();
        return applied;
    }
    WarpAlerts alerts;
    Zantiq::Orvella::Resources::IAlertPresenter* previousAlerts = nullptr;
};

// Values are kept in 1/65536 steps, rounded to the nearest. So 0.0039 becomes 256/65536 =
// 0.00390625 and prints as 0.00391. The refused lines cover values past a limit, a missing field,
// an unknown direction word and a surplus value.
TEST_F(QuickWarpEffectTest, LinesAreRefusedOutsideTheirRangesAndPrintAsWritten) {
    const struct Case {
        const char* line;
        const char* printed; // empty: refused
    } cases[] = {
        {"quick_warp type 3 power 1.5 angle_factor 0.25\n",
         "quick_warp type 3 power    1.50000 angle_factor    0.25000\n"},
        {"quick_warp type 0 power 0.0039 angle_factor 20\n",
         "quick_warp type 0 power    0.00391 angle_factor   20.00000\n"},
        {"quick_warp type 5 power 1 angle_factor 1\n", ""},
        {"quick_warp type 0 power 0 angle_factor 1\n", ""},
        {"quick_warp type 0 power 1 angle_factor 21\n", ""},
        {"quick_warp type 0 power 1e30 angle_factor 1\n", ""},
        {"quick_warp type 0 power 1\n", ""},
        {"apply_marbling spacing 0.5 offset 0.25 pull -2 waviness 3 wavelength 0.5 phase 0.75 quality 2 horizontal\n",
         "apply_marbling spacing    0.50000 offset    0.25000 pull   -2.00000 waviness    3.00000 wavelength "
         "   0.50000 phase    0.75000 quality 2 horizontal\n"},
        {"apply_marbling spacing 1 offset 0 pull 10 waviness 0 wavelength 1 phase 0 quality 4 vertical\n",
         "apply_marbling spacing    1.00000 offset    0.00000 pull   10.00000 waviness    0.00000 wavelength "
         "   1.00000 phase    0.00000 quality 4 vertical\n"},
        {"apply_marbling spacing 0.5 offset 0 pull 1 waviness 1 wavelength 1 phase 0 quality 1\n", ""},
        {"apply_marbling spacing 0.5 offset 0 pull 1 waviness 1 wavelength 1 phase 0 quality 1 diagonal\n", ""},
        {"apply_marbling spacing 0 offset 0 pull 1 waviness 1 wavelength 1 phase 0 quality 1 vertical\n", ""},
        {"apply_marbling spacing 0.5 offset 0 pull 11 waviness 1 wavelength 1 phase 0 quality 1 vertical\n", ""},
        {"apply_marbling spacing 0.5 offset 0 pull 1 waviness 1 wavelength 1 phase 0 quality 5 vertical\n", ""},
        {"apply_marbling spacing 0.5 offset 0 pull 1 waviness 1 wavelength 1 phase 0 quality 1 vertical 3\n", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        const std::string printed = WarpPrinted(k.line, &read);
        EXPECT_EQ(read, *k.printed != 0);
        // A refused line has no printed form, so the remaining checks do not apply to it.
        if (!*k.printed) continue;
        EXPECT_EQ(printed, k.printed);
        bool again = false;
        // Five decimals are enough for this: 0.00391 * 65536 is 256.25, which rounds to the same
        // 256.
        EXPECT_EQ(WarpPrinted(printed, &again), printed) << "a printed line reads back";
        EXPECT_TRUE(again);
    }
}

TEST_F(QuickWarpEffectTest, TokensHoldTheirFieldsInOrderBigEndian) {
    // Fractions are stored in four bytes with 65536 as one: 1.5 is 00 01 80 00 and -1 is FF FF 00
    // 00. The marbling direction is the last word of the line but sits between offset and pull in
    // the token, as 0, 1 for horizontal.
    const struct {
        const char* line;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"quick_warp type 4 power 1.5 angle_factor 0.25\n",
         {0, 221, 0, 0, 0, 0, 0, 18, 0, 4, 0, 1, 0x80, 0, 0, 0, 0x40, 0}},
        {"apply_marbling spacing 0.5 offset 0.25 pull -1 waviness 3 wavelength 0.5 phase 0.75 quality 2 horizontal\n",
         {0, 61, 0, 0, 0, 0, 0, 36, 0, 0, 0x80, 0, 0, 0, 0x40, 0, 0, 1, 0xFF, 0xFF, 0, 0,
          0, 3, 0, 0, 0, 0, 0x80, 0, 0, 0, 0xC0, 0, 0, 2}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.line);
        const std::vector<unsigned char> all = orvella_test::session_from_text(kWarpScriptHead + std::string(k.line));
        // The token is found by its header; its body must follow as written.
        std::vector<unsigned char> token;
        bool found = false;
        // Other tokens come before this one, so its place is searched for. The loop bound keeps
        // the copy inside the data, and the eight bytes compared include the length, so a wrong
        // length ends in not found.
        for (size_t i = 0; i + k.bytes.size() <= all.size() && !found; ++i)
            if (std::equal(k.bytes.begin(), k.bytes.begin() + 8, all.begin() + long(i))) {
                token.assign(all.begin() + long(i), all.begin() + long(i + k.bytes.size()));
                found = true;
            }
        ASSERT_TRUE(found);
        EXPECT_EQ(token, k.bytes);
    }
}

TEST_F(QuickWarpEffectTest, ARunWarpsInOneStepRecordsItsLineAndReplaysToTheSamePixels) {
    Picture::canvas* c = Shown(30, 40);
    Image before = Noise(40, 30, 5);
    // Gives the pixels differing mask bytes, so a warp that moved them along with the colours
    // would be noticed.
    for (size_t i = 0; i < before.size(); ++i) before[i] |= uint32_t(i * 3 % 256) << 24;
    Write(c, before);
    const int steps = Steps(c);
    std::string recorded;
    // The power is left at its default, which the recorded line below shows as 2.
    Fx::QuickWarpArguments args;
    args.type = 3;
    args.angle_factor = 2.5;
    ASSERT_TRUE(Run(args, &recorded));
    const Image warped = Read(c);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_NE(warped, before);
    // The canvas keeps every pixel's mask byte; a corner lies outside the swirl.
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(warped[i] >> 24, before[i] >> 24) << i;
    // The swirl does not reach the corner, so this pixel must be identical and not just close.
    EXPECT_EQ(warped[0], before[0]);
    EXPECT_NE(recorded.find("quick_warp type 3 power    2.00000 angle_factor    2.50000\n"), std::string::npos)
        << recorded;
    // The replay has to start from the same picture, or it would warp the pixels a second time.
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);

    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    // Exact equality holds because 2 and 2.5 lose nothing in the five decimals of the text or in
    // the 1/65536 steps of the token.
    EXPECT_EQ(Read(c), warped) << "the line replays to the same pixels";
    EXPECT_EQ(again, recorded);
}

TEST_F(QuickWarpEffectTest, RefusedValuesChangeNothing) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 2);
    Write(c, before);
    // Counted once before the loop and compared after it, so a step left by any one of the cases
    // fails the test.
    const int steps = Steps(c);
    const struct {
        int16_t type;
        // Types run from 0 to 4, power must be above 0 and the angle factor may not pass 20. NaN
        // needs its own case: it compares false with every limit, so a check that only asks
        // whether a value is too small or too large would let it through.
        double power, angle;
    } cases[] = {{5, 2, 2}, {-1, 2, 2}, {0, 0, 2}, {0, 2, 25}, {4, std::nan(""), 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.type << " " << k.power << " " << k.angle);
        Fx::QuickWarpArguments args;
        args.type = k.type;
        args.power = k.power;
        args.angle_factor = k.angle;
        std::string recorded;
        EXPECT_FALSE(Run(args, &recorded));
        EXPECT_EQ(recorded.find("quick_warp"), std::string::npos);
    }
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps);
}

TEST_F(QuickWarpEffectTest, AMarblingLineGoesToItsDoorOrStopsTheScript) {
    Picture::canvas* c = Shown(8, 8);
    const Image before = Noise(8, 8, 3);
    Write(c, before);
    const std::string line = std::string(kWarpScriptHead) +
                             "apply_marbling spacing 0.5 offset 0.25 pull -1 waviness 3 wavelength 0.5 phase 0.75 "
                             "quality 2 vertical\n";
    // No door is set at this point, so the play must fail, leave the picture alone and raise
    // exactly one alert.
    EXPECT_FALSE(Play(line));
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(alerts.shown.size(), 1u) << "the user is told the command is not available";

    // The failed play left the abort flag set; it is cleared so the second play starts fresh.
    aborted = false;
    TakingMarbling door;
    Fx::MarblingScript::set(&door);
    EXPECT_TRUE(Play(line));
    ASSERT_EQ(door.taken.size(), 1u);
    const Fx::MarblingValues& v = door.taken.front();
    // The door receives whole numbers in 1/65536 units: 0.5 is 0x8000, 0.75 is 0xC000 and -1 is
    // -0x10000. Quality is a plain number, and vertical arrives as 0.
    EXPECT_EQ(v.spacing, 0x8000);
    EXPECT_EQ(v.offset, 0x4000);
    EXPECT_EQ(v.horizontal, 0);
    EXPECT_EQ(v.pull, -0x10000);
    EXPECT_EQ(v.waviness, 0x30000);
    EXPECT_EQ(v.wavelength, 0x8000);
    EXPECT_EQ(v.phase, 0xC000);
    EXPECT_EQ(v.quality, 2);
    // The picture stays as it was because this door only notes the values; playing the line draws
    // nothing by itself.
    EXPECT_EQ(Read(c), before);
}



// The line's token, its text and list, and stored tokens' text and list
// (well formed, at the ends of their ranges, past them, cut short).
TEST_F(QuickWarpEffectTest, ItsLineAndStoredTokensAreReadWrittenAndListedAsRecorded) {
    // Rounding to 1/65536 shows in the tokens: 0.12345678 * 65536 is 8090.86, stored as 8091
    // (1F9B) and printed as 0.12346, while 19.999999 rounds up to exactly 20 (00140000). A power
    // of 0.003 rounds to 197/65536, still too small, and is refused.
    const std::vector<orvella_test::LineRecordCase> lines = {
        {"quick_warp type 3 power 1.5 angle_factor 0.25\n",
         {{true, "00DD00000000001200030001800000004000",
           "3@8+2 207..5 0..0 0..0 ;5@10+4 0..0 65536..0 0..0 ;5@14+4 0..0 65536..0 0..0 ;\n"},
          {"quick_warp type 3 power    1.50000 angle_factor    0.25000\n#0",
           "3@8+2 207..5 0..0 0..0 ;5@10+4 0..0 65536..0 0..0 ;5@14+4 0..0 65536..0 0..0 ;\n"},
          ""}},
        {"quick_warp type 0 power 0.0039 angle_factor 20\n",
         {{true, "00DD00000000001200000000010000140000",
           "3@8+2 207..5 0..0 0..0 ;5@10+4 0..0 65536..0 0..0 ;5@14+4 0..0 65536..0 0..0 ;\n"},
          {"quick_warp type 0 power    0.00391 angle_factor   20.00000\n#0",
           "3@8+2 207..5 0..0 0..0 ;5@10+4 0..0 65536..0 0..0 ;5@14+4 0..0 65536..0 0..0 ;\n"},
          ""}},
        {"quick_warp type 4 power 0.12345678 angle_factor 19.999999\n",
         {{true, "00DD000000000012000400001F9B00140000",
           "3@8+2 207..5 0..0 0..0 ;5@10+4 0..0 65536..0 0..0 ;5@14+4 0..0 65536..0 0..0 ;\n"},
          {"quick_warp type 4 power    0.12346 angle_factor   20.00000\n#0",
           "3@8+2 207..5 0..0 0..0 ;5@10+4 0..0 65536..0 0..0 ;5@14+4 0..0 65536..0 0..0 ;\n"},
          ""}},
        {"quick_warp type 5 power 1 angle_factor 1\n",
         RefusedLine(kUnexplainedRefusal)},
        {"quick_warp type 1 power 0.003 angle_factor 1\n",
         RefusedLine(kUnexplainedRefusal)},
    };
    // These start from stored bytes and so reach values a line would not let through: a power of
    // 0, and 00140001, one unit past 20. Both lose their text form but are listed like a good
    // token. The last one has a length of 16 instead of 18, which cuts the angle factor in half,
    // and only its list ends in refused.
    const std::vector<orvella_test::TokenRecordCase> tokens = {
        {"00DD00000000001200030001800000004000",
         {{"quick_warp type 3 power    1.50000 angle_factor    0.25000\n#0",
           "3@8+2 207..5 0..0 0..0 ;5@10+4 0..0 65536..0 0..0 ;5@14+4 0..0 65536..0 0..0 ;\n"},
          0}},
        {"00DD00000000001200040000010000140000",
         {{"quick_warp type 4 power    0.00391 angle_factor   20.00000\n#0",
           "3@8+2 207..5 0..0 0..0 ;5@10+4 0..0 65536..0 0..0 ;5@14+4 0..0 65536..0 0..0 ;\n"},
          0}},
        {"00DD00000000001200000000000000010000",
         {{"#3",
           "3@8+2 207..5 0..0 0..0 ;5@10+4 0..0 65536..0 0..0 ;5@14+4 0..0 65536..0 0..0 ;\n"},
          0}},
        {"00DD00000000001200020014000100010000",
         {{"#3",
           "3@8+2 207..5 0..0 0..0 ;5@10+4 0..0 65536..0 0..0 ;5@14+4 0..0 65536..0 0..0 ;\n"},
          0}},
        {"00DD0000000000100002000180000001",
         {{"#3",
           "3@8+2 207..5 0..0 0..0 ;5@10+4 0..0 65536..0 0..0 ;5@14+4 0..0 65536..0 0..0 ;refused\n"},
          0}},
    };
    ExpectLineTable(lines, tokens, alerts.shown);
}

} // namespace
} // namespace effects_test
