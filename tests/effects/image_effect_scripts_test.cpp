// The image-effect script lines: each line is held to its ranges and prints
// back as its table says, a printed line reads back to the same token bytes
// (blobs with its random-seed switch, older lines without it), the stored
// forms of blobs and woodcut are checked whole, a played token reaches its
// effect's door with its values and is recorded again, and an effect the
// program lacks stops the script with an alert and changes nothing.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "effects/esoterica/blobs_effect.h"
#include "effects/esoterica/pop_art_fill_effect.h"
#include "effects/surface/woodcut_effect.h"
#include "effects/focus/motion_blur_effect.h"
#include "effects/tonal/brightness_contrast_effect.h"
#include "effects/focus/image_processing_effects.h"
#include "resources/alerts.h"
#include "resources/common_routines.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace effects_test {
namespace {

constexpr const char* kScriptHead = "is_orvella_3\nscript_version_number version 15\n";

// Script text without its header lines.
std::string Body(const std::string& text) {
    const size_t at = text.find("script_version_number");
    const size_t from = at == std::string::npos ? 0 : text.find('\n', at) + 1;
    return text.substr(from);
}

// The text a session of the line prints back.
std::string Printed(const std::string& line, bool* read = nullptr) {
    const std::vector<unsigned char> bytes = orvella_test::session_from_text(kScriptHead + line, read);
    return Body(orvella_test::session_to_text(bytes));
}

// The session bytes of the line's first token.
std::vector<unsigned char> TokenBytes(const std::string& line) {
    std::vector<unsigned char> bytes = orvella_test::session_from_text(kScriptHead + line);
    return bytes;
}

// The length of the session's last token before its end.
uint32_t LengthOfLast(const std::vector<unsigned char>& bytes) {
    session_channel* channel = session_init(1, bytes.data(), bytes.size());
    token_header header{};
    uint32_t last = 0;
    while (session_get_header(channel, &header) == 0 && header.token != 0) {
        last = header.length;
        if (!skip_token(channel, &header)) break;
    }
    session_dispose(channel);
    return last;
}

class KeyedAlerts : public Zantiq::Orvella::Resources::IAlertPresenter {
public:
    signed char showMessage(const std::wstring& text, int) override {
        shown.push_back(std::string(text.begin(), text.end()));
        return 1;
    }
    signed char showKeyedMessage(const std::string& key, int, const std::string& a, const std::string&,
                                 const std::string&) override {
        shown.push_back(key + " " + a);
        return 1;
    }
    std::vector<std::string> shown;
};

// A door that takes every played value and says the effect ran.
template <class Interface, class Values> struct TakingDoor : Interface {
    Fx::ScriptedEffectRun play(const Values& v) override {
        taken.push_back(v);
        return Fx::ScriptedEffectRun::applied;
    }
    std::vector<Values> taken;
};

class ImageEffectScriptsTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        Fx::attach_declared_effects();
        AttachDeclaredLines<Fx::SoftenArguments, Fx::SharpenArguments, Fx::HighpassArguments>();
        previousAlerts = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(previousAlerts);
        aborted = false;
        EffectsTest::TearDown();
    }
    KeyedAlerts alerts;
    Zantiq::Orvella::Resources::IAlertPresenter* previousAlerts = nullptr;
};

TEST_F(ImageEffectScriptsTest, LinesAreHeldToTheirRangesAndPrintAsWritten) {
    struct Case {
        const char* line;
        const char* printed; // empty: refused
    } cases[] = {
        {"motion_blur radius 10 angle 1.5708 thinness 0.5\n",
         "motion_blur radius   10.00000 angle    1.57080 thinness    0.50000\n"},
        {"motion_blur radius 0 angle 3 thinness 0\n",
         "motion_blur radius    1.00000 angle    3.00000 thinness    0.00990\n"},
        {"brightness_contrast brightness 150 contrast -3.5\n",
         "brightness_contrast brightness 100.00000 contrast -3.50000\n"},
        {"pop_art using 5 scale 1.5 red1 255 green1 0 blue1 300 red2 1 green2 2 blue2 3 inverted 2 contrast 9\n",
         "pop_art using 3 scale  1.5 red1 255 green1 0 blue1 255 red2 1 green2 2 blue2 3 inverted 1 contrast  4.0\n"},
        {"blobs numberOfBlobs 10 minSize 2 maxSize 8 subsample 1 usingCurrent 1 blobSeed 77 randSeed 1\n",
         "blobs numberOfBlobs   10.00000 minSize    2.00000 maxSize    8.00000 subsample    1.00000 usingCurrent 1 "
         "blobSeed 77 randSeed 1 \n"},
        // An older line: no switch, no seed, no random-seed keyword.
        {"blobs numberOfBlobs 0 minSize 2 maxSize 8000 subsample 1\n",
         "blobs numberOfBlobs    1.00000 minSize    2.00000 maxSize 1000.00000 subsample    1.00000 usingCurrent 0 "
         "randSeed 0 \n"},
        {"woodcut black_edge 1 erosion_time 30 erosion_edge 2 heaviness 0.5 color_source 1 n_colors 2 color_edge 3 "
         "output_black 1 output_color 0\n"
         "  match_color red 1 green 2 blue 3\n  match_color red 4 green 5 blue 6\n"
         "  fill_color red 7 green 8 blue 9\n  fill_color red 10 green 11 blue 300\nend_woodcut\n",
         "woodcut black_edge  1.00000 erosion_time 20 erosion_edge  2.00000 heaviness  0.50000 color_source 1 "
         "n_colors 2 color_edge  3.00000 output_black 1 output_color 0\n"
         "  match_color red 1 green 2 blue 3\n  match_color red 4 green 5 blue 6\n"
         "  fill_color red 7 green 8 blue 9\n  fill_color red 10 green 11 blue 255\nend_woodcut\n"},
        {"motion_blur radius 10 angle 1\n", ""},
        // An angle held to the line's end (pi + 0.001), past what the effect
        // takes (3.142), is refused as the line is read.
        {"motion_blur radius 0 angle 9 thinness 0\n", ""},
        {"brightness_contrast contrast 1 brightness 1\n", ""},
        {"blobs numberOfBlobs 10 minSize 2 maxSize 8 subsample 1 extra 1\n", ""},
        {"blobs numberOfBlobs 10 minSize 2 maxSize 8 subsample 1 randSeed 1 usingCurrent 1\n", ""},
        {"woodcut black_edge 1 erosion_time 3 erosion_edge 2 heaviness 0.5 color_source 1 n_colors 2 color_edge 3 "
         "output_black 1 output_color 0\n  match_color red 1 green 2 blue 3\n  fill_color red 7 green 8 blue 9\n"
         "end_woodcut\n",
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        const std::string printed = Printed(k.line, &read);
        EXPECT_EQ(read, *k.printed != 0);
        if (*k.printed) {
            EXPECT_EQ(printed, k.printed);
            // The printed text reads back and prints the same.
            EXPECT_EQ(Printed(printed), printed);
        } else {
            EXPECT_EQ(printed.find(std::string(k.line).substr(0, 5)), std::string::npos) << printed;
        }
    }
}

// A recorded blobs token, printed, reads back to the same bytes: the
// printer's "randSeed" is a keyword the reader takes.
// Each value of a woodcut's head and colour lines at no number, the
// infinities, ±1e30, one below its least, one above its most and -1: held to
// the line's range as the keyword readers hold a value, when the woodcut
// takes what it is held to; otherwise refused as it is read, the alert
// naming the line and the field (an edge held to 0, which the woodcut does
// not take, a count of colours that is not the lines that follow).
TEST_F(ImageEffectScriptsTest, AWoodcutValueIsHeldToWhatTheWoodcutTakesOrRefusedWithItsAlert) {
    orvella_test::ShippedStrings strings;
    orvella_test::InstalledAlertPresenter alerts;
    const struct {
        const char* field;
        double least, most;     // what the line holds a value to
        double takenFrom;       // the least the woodcut takes
        const char* named;      // the line and the field the alert names
        bool held = true;       // a value beyond the ends is held to them
    } fields[] = {
        {"black_edge", 0, 100, 1, "woodcut black_edge"},
        {"erosion_time", 0, 20, 0, "woodcut erosion_time"},
        {"erosion_edge", 0, 100, 1, "woodcut erosion_edge"},
        {"heaviness", 0, 1, 0, "woodcut heaviness"},
        {"color_source", 0, 2, 0, "woodcut color_source"},
        {"n_colors", 1, 256, 1, "woodcut n_colors", false},
        {"color_edge", 0, 100, 1, "woodcut color_edge"},
        {"output_black", 0, 1, 0, "woodcut output_black"},
        {"output_color", 0, 1, 0, "woodcut output_color"},
        {"match_color red", 0, 255, 0, "match_color red green blue"},
        {"fill_color blue", 0, 255, 0, "fill_color red green blue"},
    };
    const std::string line = "woodcut black_edge 1 erosion_time 3 erosion_edge 2 heaviness 0.5 color_source 1 "
                             "n_colors 1 color_edge 3 output_black 1 output_color 0\n"
                             "  match_color red 1 green 2 blue 3\n  fill_color red 7 green 8 blue 9\nend_woodcut\n";
    for (const auto& f : fields) {
        // The field's keyword and the number after it, in the line.
        const std::string field = f.field;
        const std::string key = field.substr(field.rfind(' ') + 1) + " ";
        // The line it stands in: the head, or a colour line.
        const std::string section = field.find(' ') == std::string::npos ? "woodcut" : field.substr(0, field.find(' '));
        const size_t at = line.find(key, line.find(section)) + key.size();
        const size_t end = line.find_first_of(" \n", at);
        char text[64];
        std::vector<std::pair<std::string, double>> tried = {{"nan", NAN},   {"inf", INFINITY}, {"-inf", -INFINITY},
                                                             {"1e30", 1e30}, {"-1e30", -1e30},  {"-1", -1}};
        std::snprintf(text, sizeof text, "%.17g", f.least - 1);
        tried.push_back({text, f.least - 1});
        std::snprintf(text, sizeof text, "%.17g", f.most + 1);
        tried.push_back({text, f.most + 1});
        for (const auto& [written, value] : tried) {
            const std::string given = line.substr(0, at) + written + line.substr(end);
            SCOPED_TRACE(given);
            alerts.shown.clear();
            bool read = false;
            const std::string printed = Printed(given, &read);
            const double held = std::clamp(value, f.least, f.most);
            const bool takes = std::isfinite(value) && f.held && held >= f.takenFrom;
            if (read) {
                EXPECT_TRUE(takes) << "read into a woodcut that refuses it";
                EXPECT_TRUE(alerts.shown.empty());
                const size_t printed_at = printed.find(key, printed.find(section)) + key.size();
                EXPECT_NEAR(std::strtod(printed.c_str() + printed_at, nullptr), held, 1e-5) << printed;
                continue;
            }
            EXPECT_EQ(alerts.shown.size(), 1u) << "never refused without a word";
            if (alerts.shown.empty()) continue;
            EXPECT_NE(alerts.shown.back().find(std::string(": ") + f.named + " (line "), std::string::npos)
                << alerts.shown.back();
        }
    }
}

// A stored woodcut the woodcut would not take (an edge of 0.5, no colours,
// a colour word beyond 24 bits, an edge of no number) is refused as it is
// played, the alert naming the line and the field; the whole token plays.
TEST_F(ImageEffectScriptsTest, AStoredWoodcutOutsideWhatTheWoodcutTakesIsRefusedWithItsAlert) {
    orvella_test::ShippedStrings strings;
    orvella_test::InstalledAlertPresenter alerts;
    const auto big = [](std::vector<unsigned char>& b, uint32_t v, int n) {
        for (int shift = 8 * (n - 1); shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
    };
    const struct {
        uint32_t edge;     // the black edge's float bits
        int16_t colours;   // the count
        uint32_t fill;     // the one fill colour
        const char* says;  // empty: it plays
    } cases[] = {
        {0x40000000u, 1, 0x070809u, ""},
        {0x3F000000u, 1, 0x070809u, "woodcut black_edge"},
        {0x7FC00000u, 1, 0x070809u, "woodcut black_edge"},
        {0x40000000u, 0, 0x070809u, "woodcut n_colors"},
        {0x40000000u, 1, 0x01070809u, "fill_color red green blue"},
    };
    TakingDoor<Fx::IWoodcutScript, Fx::WoodcutValues> door;
    Fx::IWoodcutScript* was = Fx::WoodcutScript::set(&door);
    for (const auto& k : cases) {
        SCOPED_TRACE(k.says);
        std::vector<unsigned char> token;
        big(token, 303, 2), big(token, 0, 2), big(token, uint32_t(34 + 8 * k.colours), 4);
        big(token, k.edge, 4), big(token, 0x40000000u, 4), big(token, 0x3F000000u, 4), big(token, 0x40400000u, 4);
        big(token, 3, 2), big(token, uint16_t(k.colours), 2), big(token, 1, 2), big(token, 1, 2), big(token, 0, 2);
        for (int i = 0; i < k.colours; ++i) big(token, 0x010203u, 4);
        for (int i = 0; i < k.colours; ++i) big(token, k.fill, 4);
        session_channel* channel = session_init(1, token.data(), token.size());
        token_header header{};
        ASSERT_EQ(session_get_header(channel, &header), 0);
        alerts.shown.clear();
        door.taken.clear();
        aborted = false;
        const bool played = Fx::proc_woodcut(kRequestReplay, channel, &header, nullptr, false);
        session_dispose(channel);
        EXPECT_EQ(played, *k.says == 0);
        EXPECT_EQ(door.taken.size(), *k.says == 0 ? 1u : 0u);
        EXPECT_EQ(aborted, *k.says != 0);
        aborted = false;
        if (*k.says == 0) {
            EXPECT_TRUE(alerts.shown.empty());
            continue;
        }
        ASSERT_EQ(alerts.shown.size(), 1u) << "never refused without a word";
        EXPECT_EQ(alerts.shown.back(), std::string("The recorded script stops: The value is outside the range of the "
                                                   "setting: ") + k.says + ".");
    }
    Fx::WoodcutScript::set(was);
}

TEST_F(ImageEffectScriptsTest, APrintedBlobsLineReadsBackToItsToken) {
    for (const wchar_t* seed : {L"4242", L""}) {
        SCOPED_TRACE(testing::Message() << (*seed ? "with a seed" : "without"));
        Fx::BlobsValues a;
        a.numberOfBlobs = 12.0f;
        a.minSize = 3.0f;
        a.maxSize = 40.0f;
        a.subsample = 2.0f;
        a.usingCurrent = 2;
        a.blobSeed = seed;
        a.randSeed = 1;
        std::vector<unsigned char> recorded;
        {
            orvella_test::RecordingChannel channel;
            Fx::rec_blobs(a);
            recorded = channel.bytes();
        }
        const std::string text = orvella_test::session_to_text(recorded);
        ASSERT_NE(text.find("randSeed 1"), std::string::npos) << text;
        bool read = false;
        const std::vector<unsigned char> again = orvella_test::session_from_text(text, &read);
        EXPECT_TRUE(read) << text;
        EXPECT_EQ(orvella_test::session_to_text(again), text);
        // With a seed the token is the recorded one byte for byte; without,
        // the 28-byte form without the seed field.
        if (*seed) EXPECT_EQ(again, recorded);
        else EXPECT_EQ(again.size(), recorded.size() - 4);
    }
}

TEST_F(ImageEffectScriptsTest, TokensTakeTheirLengthsAndStoredFormsAreCheckedWhole) {
    struct Case {
        const char* line;
        uint32_t length;
    } cases[] = {
        {"motion_blur radius 10 angle 1.5708 thinness 0.5\n", 20},
        {"brightness_contrast brightness 1 contrast 2\n", 16},
        {"pop_art using 1 scale 1 red1 1 green1 2 blue1 3 red2 4 green2 5 blue2 6 inverted 0 contrast 1\n", 28},
        {"blobs numberOfBlobs 10 minSize 2 maxSize 8 subsample 1\n", 28},
        {"blobs numberOfBlobs 10 minSize 2 maxSize 8 subsample 1 usingCurrent 1 blobSeed 9\n", 32},
        {"woodcut black_edge 1 erosion_time 3 erosion_edge 2 heaviness 0.5 color_source 1 n_colors 1 color_edge 3 "
         "output_black 1 output_color 0\n  match_color red 1 green 2 blue 3\n  fill_color red 7 green 8 blue 9\n"
         "end_woodcut\n",
         42},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        EXPECT_EQ(LengthOfLast(TokenBytes(k.line)), k.length);
    }
    // A woodcut whose count says more colours than its length holds, a
    // blobs token of no form's length and a motion blur token cut short
    // (the next token's bytes after it) are refused unread.
    struct Stored {
        std::vector<unsigned char> token;
        script_handler handler;
    };
    const auto big = [](std::vector<unsigned char>& b, uint32_t v, int n) {
        for (int shift = 8 * (n - 1); shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
    };
    std::vector<unsigned char> woodcut, blobs, motion;
    big(motion, 9, 2), big(motion, 0, 2), big(motion, 16, 4), big(motion, 0x41200000u, 4), big(motion, 0, 4);
    big(motion, 67, 2), big(motion, 0, 2), big(motion, 16, 4), big(motion, 0, 4), big(motion, 0, 4);
    big(woodcut, 303, 2), big(woodcut, 0, 2), big(woodcut, 42, 4);
    for (int i = 0; i < 4; ++i) big(woodcut, 0, 4);
    big(woodcut, 1, 2), big(woodcut, 2, 2), big(woodcut, 1, 2), big(woodcut, 0, 2), big(woodcut, 0, 2);
    big(woodcut, 0, 4), big(woodcut, 0, 4);
    big(blobs, 60, 2), big(blobs, 0, 2), big(blobs, 30, 4);
    for (int i = 0; i < 5; ++i) big(blobs, 0x41200000u, 4);
    big(blobs, 0, 2);
    TakingDoor<Fx::IWoodcutScript, Fx::WoodcutValues> woodcutDoor;
    TakingDoor<Fx::IBlobsScript, Fx::BlobsValues> blobsDoor;
    TakingDoor<Fx::IMotionBlurScript, Fx::MotionBlurValues> motionDoor;
    Fx::IMotionBlurScript* wasMotion = Fx::MotionBlurScript::set(&motionDoor);
    Fx::IWoodcutScript* wasWoodcut = Fx::WoodcutScript::set(&woodcutDoor);
    Fx::IBlobsScript* wasBlobs = Fx::BlobsScript::set(&blobsDoor);
    for (const Stored& s :
         {Stored{woodcut, Fx::proc_woodcut}, Stored{blobs, Fx::proc_blobs}, Stored{motion, Fx::proc_motion_blur}}) {
        for (short request : {kRequestWrite, kRequestReplay, kRequestList}) {
            // The script list reads a cut motion blur token as far as it goes.
            if (request == kRequestList && s.handler == Fx::proc_motion_blur) continue;
            session_channel* channel = session_init(1, s.token.data(), s.token.size());
            token_header header{};
            ASSERT_EQ(session_get_header(channel, &header), 0);
            EXPECT_FALSE(s.handler(request, channel, &header, nullptr, false)) << request;
            session_dispose(channel);
        }
    }
    Fx::WoodcutScript::set(wasWoodcut);
    Fx::BlobsScript::set(wasBlobs);
    Fx::MotionBlurScript::set(wasMotion);
    EXPECT_TRUE(motionDoor.taken.empty());
    EXPECT_TRUE(woodcutDoor.taken.empty());
    EXPECT_TRUE(blobsDoor.taken.empty());
}

// A stored pop_art token may hold its inverted switch as any 16-bit value:
// one of 5 reaches the effect as on and is recorded again as 1.
TEST_F(ImageEffectScriptsTest, AStoredInvertedSwitchOfFivePlaysAsOnAndIsRecordedAgainAsOne) {
    Shown(8, 8);
    TakingDoor<Fx::IPopArtScript, Fx::PopArtValues> popArt;
    auto* was = Fx::PopArtScript::set(&popArt);
    const std::string line =
        "pop_art using 2 scale 0.5 red1 255 green1 128 blue1 0 red2 0 green2 0 blue2 255 inverted 1 contrast 1.5\n";
    const std::vector<unsigned char> once = TokenBytes(line);
    // The switch follows the header, the source, the scale and the two colours.
    const std::vector<unsigned char> stored = orvella_test::session_with_short(once, 275, 8 + 2 + 4 + 4 + 4, 5);
    ASSERT_NE(stored, once);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        EXPECT_TRUE(playback_session(stored.data(), stored.size(), "pop art", false));
        recorded = channel.text();
    }
    Fx::PopArtScript::set(was);
    EXPECT_EQ(Body(recorded), Printed(line));
    ASSERT_EQ(popArt.taken.size(), 1u);
    EXPECT_EQ(popArt.taken[0].inverted, 1);
}

TEST_F(ImageEffectScriptsTest, PlayedTokensReachTheirEffectsAndAreRecordedAgain) {
    Shown(8, 8);
    TakingDoor<Fx::IMotionBlurScript, Fx::MotionBlurValues> motion;
    TakingDoor<Fx::IBrightnessContrastScript, Fx::BrightnessContrastValues> correction;
    TakingDoor<Fx::IPopArtScript, Fx::PopArtValues> popArt;
    TakingDoor<Fx::IWoodcutScript, Fx::WoodcutValues> woodcut;
    TakingDoor<Fx::IBlobsScript, Fx::BlobsValues> blobs;
    auto* m = Fx::MotionBlurScript::set(&motion);
    auto* c = Fx::BrightnessContrastScript::set(&correction);
    auto* p = Fx::PopArtScript::set(&popArt);
    auto* w = Fx::WoodcutScript::set(&woodcut);
    auto* b = Fx::BlobsScript::set(&blobs);
    const std::string lines[] = {
        "motion_blur radius 10 angle 1.5708 thinness 0.5\n",
        "brightness_contrast brightness -20 contrast 30\n",
        "pop_art using 2 scale 0.5 red1 255 green1 128 blue1 0 red2 0 green2 0 blue2 255 inverted 2 contrast 1.5\n",
        "woodcut black_edge 1 erosion_time 3 erosion_edge 2 heaviness 0.5 color_source 1 n_colors 3 color_edge 3 "
        "output_black 1 output_color 0\n"
        "  match_color red 1 green 0 blue 0\n  match_color red 2 green 0 blue 0\n  match_color red 3 green 0 blue 0\n"
        "  fill_color red 0 green 0 blue 1\n  fill_color red 0 green 0 blue 2\n  fill_color red 0 green 0 blue 3\n"
        "end_woodcut\n",
        "blobs numberOfBlobs 10 minSize 2 maxSize 8 subsample 1 usingCurrent 1 blobSeed 77 randSeed 1\n"};
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        std::string recorded;
        EXPECT_TRUE(Play(kScriptHead + line, &recorded)) << (alerts.shown.empty() ? "" : alerts.shown[0]);
        // It ran once and recorded its line again, as the text gave it.
        EXPECT_EQ(Body(recorded), Printed(line));
    }
    Fx::MotionBlurScript::set(m);
    Fx::BrightnessContrastScript::set(c);
    Fx::PopArtScript::set(p);
    Fx::WoodcutScript::set(w);
    Fx::BlobsScript::set(b);
    ASSERT_EQ(motion.taken.size(), 1u);
    EXPECT_EQ(motion.taken[0].radius, 10.0f);
    EXPECT_EQ(motion.taken[0].angle, 1.5708f);
    EXPECT_EQ(motion.taken[0].thinness, 0.5f);
    ASSERT_EQ(correction.taken.size(), 1u);
    EXPECT_EQ(correction.taken[0].brightness, -20.0f);
    ASSERT_EQ(popArt.taken.size(), 1u);
    EXPECT_TRUE(popArt.taken[0].inverted) << "any value but 0 is inverted";
    EXPECT_EQ(popArt.taken[0].first_colour, 0xFF8000u);
    EXPECT_EQ(popArt.taken[0].second_colour, 0x0000FFu);
    ASSERT_EQ(woodcut.taken.size(), 1u);
    EXPECT_EQ(woodcut.taken[0].n_colors, 3.0f);
    EXPECT_EQ(woodcut.taken[0].color_source, 1);
    EXPECT_EQ(woodcut.taken[0].match_colors[2], 0x030000u);
    EXPECT_EQ(woodcut.taken[0].fill_colors[2], 0x000003u);
    EXPECT_TRUE(woodcut.taken[0].output_black);
    ASSERT_EQ(blobs.taken.size(), 1u);
    EXPECT_EQ(blobs.taken[0].blobSeed, L"77");
    EXPECT_EQ(blobs.taken[0].usingCurrent, 1);
    EXPECT_EQ(blobs.taken[0].randSeed, 1);
}

// A 26-byte blobs token (an older recording) plays with the current-image
// switch 0 and a seed drawn from the program's stream.
TEST_F(ImageEffectScriptsTest, AShortBlobsTokenDrawsItsSeed) {
    const auto big = [](std::vector<unsigned char>& b, uint32_t v, int n) {
        for (int shift = 8 * (n - 1); shift >= 0; shift -= 8) b.push_back(uint8_t(v >> shift));
    };
    std::vector<unsigned char> token;
    big(token, 60, 2), big(token, 0, 2), big(token, 26, 4);
    for (uint32_t f : {0x41200000u, 0x40000000u, 0x41000000u, 0x3F800000u}) big(token, f, 4); // 10, 2, 8, 1
    big(token, 3, 2);
    TakingDoor<Fx::IBlobsScript, Fx::BlobsValues> blobs;
    auto* was = Fx::BlobsScript::set(&blobs);
    const int expected = Utility::random_step(Utility::start_rnd());
    session_channel* channel = session_init(1, token.data(), token.size());
    token_header header{};
    ASSERT_EQ(session_get_header(channel, &header), 0);
    EXPECT_TRUE(Fx::proc_blobs(kRequestReplay, channel, &header, nullptr, false));
    session_dispose(channel);
    Fx::BlobsScript::set(was);
    ASSERT_EQ(blobs.taken.size(), 1u);
    EXPECT_EQ(blobs.taken[0].usingCurrent, 0);
    EXPECT_EQ(blobs.taken[0].blobSeed, std::to_wstring(expected));
    EXPECT_EQ(blobs.taken[0].randSeed, 1);
    EXPECT_EQ(blobs.taken[0].numberOfBlobs, 10.0f);
    // Its text is the form without the seed.
    // In place of a 28-byte token of a session.
    std::vector<unsigned char> session = TokenBytes("blobs numberOfBlobs 1 minSize 1 maxSize 1 subsample 1\n");
    const unsigned char head28[] = {0, 60, 0, 0, 0, 0, 0, 28};
    const auto at = std::search(session.begin(), session.end(), std::begin(head28), std::end(head28));
    ASSERT_NE(at, session.end());
    const auto from = session.erase(at, at + 28);
    session.insert(from, token.begin(), token.end());
    const std::string text = orvella_test::session_to_text(session);
    EXPECT_NE(text.find("usingCurrent 0 randSeed 3 \n"), std::string::npos) << text;
}

// Each stored form of a blobs token prints as the line it holds and that
// line reads back: the long form and the form without the seed to their own
// bytes, the oldest (without the seed and the current-image switch) to the
// form without the seed, its switch printed and stored as 0.
TEST_F(ImageEffectScriptsTest, EachStoredBlobsFormPrintsItsLineWhichReadsBack) {
    const auto big = [](std::vector<unsigned char>& b, uint32_t v, int n) {
        for (int shift = 8 * (n - 1); shift >= 0; shift -= 8)
            b.push_back(uint8_t(v >> shift));
    };
    // A token of 10 blobs of 2 to 8 pixels, 1 sample, the random seed on;
    // a switch or seed below 0 is left out.
    const auto token = [&](int current, int64_t seed) {
        std::vector<unsigned char> t;
        big(t, 60, 2), big(t, 0, 2), big(t, 26 + (current >= 0 ? 2 : 0) + (seed >= 0 ? 4 : 0), 4);
        for (uint32_t f : {0x41200000u, 0x40000000u, 0x41000000u, 0x3F800000u})
            big(t, f, 4);
        if (current >= 0) big(t, uint32_t(current), 2);
        if (seed >= 0) big(t, uint32_t(seed), 4);
        big(t, 1, 2);
        return t;
    };
    // A session holding the token in place of a 28-byte one.
    const std::vector<unsigned char> base =
        TokenBytes("blobs numberOfBlobs 1 minSize 1 maxSize 1 subsample 1\n");
    const auto session = [&](const std::vector<unsigned char>& t) {
        std::vector<unsigned char> s = base;
        const unsigned char head28[] = {0, 60, 0, 0, 0, 0, 0, 28};
        const auto at = std::search(s.begin(), s.end(), std::begin(head28), std::end(head28));
        EXPECT_NE(at, s.end());
        if (at == s.end()) return s;
        s.insert(s.erase(at, at + 28), t.begin(), t.end());
        return s;
    };
    const std::string numbers = "blobs numberOfBlobs   10.00000 minSize    2.00000 maxSize    "
                                "8.00000 subsample    1.00000 ";
    const struct {
        const char* what;
        std::vector<unsigned char> stored;
        std::string printed;
        std::vector<unsigned char> readBack;
    } cases[] = {
        {"32 bytes", token(2, 77), numbers + "usingCurrent 2 blobSeed 77 randSeed 1 \n",
         token(2, 77)},
        {"28 bytes", token(2, -1), numbers + "usingCurrent 2 randSeed 1 \n", token(2, -1)},
        {"26 bytes", token(-1, -1), numbers + "usingCurrent 0 randSeed 1 \n", token(0, -1)},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        const std::string text = orvella_test::session_to_text(session(k.stored));
        EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        bool read = false;
        const std::vector<unsigned char> again = orvella_test::session_from_text(text, &read);
        EXPECT_TRUE(read) << text;
        EXPECT_EQ(again, session(k.readBack)) << text;
    }
}

// Woodcut, Brightness and Contrast and Blobs are not in the program: each
// line stops the script with the alert that names it, and nothing changes.
TEST_F(ImageEffectScriptsTest, AnEffectNotInTheProgramStopsTheScriptAndChangesNothing) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 5);
    Write(c, before);
    const char* lines[] = {
        "brightness_contrast brightness 10 contrast 10\n",
        "blobs numberOfBlobs 10 minSize 2 maxSize 8 subsample 1\n",
        "woodcut black_edge 1 erosion_time 3 erosion_edge 2 heaviness 0.5 color_source 1 n_colors 1 color_edge 3 "
        "output_black 1 output_color 0\n  match_color red 1 green 2 blue 3\n  fill_color red 7 green 8 blue 9\n"
        "end_woodcut\n",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        alerts.shown.clear();
        aborted = false;
        const int steps = Steps(c);
        std::string recorded;
        EXPECT_FALSE(Play(std::string(kScriptHead) + line + "soften aperture_type 1 amount 3\n", &recorded));
        EXPECT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(Read(c), before) << "the soften after it is not played";
        EXPECT_EQ(Steps(c), steps);
        EXPECT_EQ(Body(recorded), "") << "nothing recorded";
    }
}

} // namespace
} // namespace effects_test
