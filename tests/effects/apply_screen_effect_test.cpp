// Apply Screen: the pixel rule at its thresholds, a run through the manager
// in one undo step that records its line and replays to the same pixels, the
// selection's blend, records out of range and a missing channel changing
// nothing, and the line's text form and ranges.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "effects/surface/apply_screen_effect.h"
#include "imaging/apply_screen_rows.h"
#include "masks/clone_span.h"
#include "picture/picture_create.h"
#include "selection/rect_selection.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;
namespace Masks = Zantiq::Orvella::Masks;

TEST(ApplyScreenRows, ThresholdsPickTheColoursAndTheMaskByteStays) {
    const Im::ScreenColours colours{0x0000AA, 0x00BB00, 0xCC0000};
    struct Case {
        uint32_t pixel;
        uint8_t screen;
        float upper, lower;
        uint32_t out;
    } cases[] = {
        // White over screen 0 with the default thresholds (281, 204): the second colour.
        {0x00FFFFFFu, 0, 1.1f, 0.8f, 0x0000BB00u},
        {0x7FFFFFFFu, 27, 1.1f, 0.8f, 0x7F0000AAu},   // 282 > 281
        {0x12FFFFFFu, 26, 1.1f, 0.8f, 0x1200BB00u},   // 281 is not above 281
        {0xFF000000u, 204, 1.1f, 0.8f, 0xFFCC0000u},  // 204 is not above 204
        {0xFF000000u, 205, 1.1f, 0.8f, 0xFF00BB00u},
        // An upper threshold of 2 (510): the sum never exceeds it.
        {0x00FFFFFFu, 255, 2.0f, 0.8f, 0x0000BB00u},
        // The lower threshold above the upper: the upper is tested first.
        {0x00FFFFFFu, 0, 0.5f, 1.5f, 0x000000AAu},
        {0x00000000u, 0, 0.5f, 1.5f, 0x00CC0000u},
        // Rounded luminance: (30*1 + 59*1 + 11*1 + 50) / 100 = 1.
        {0x00010101u, 0, 0.0f, 0.0f, 0x000000AAu},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.pixel << " " << int(k.screen));
        uint32_t row[1] = {k.pixel};
        Im::apply_screen_row(row, &k.screen, 1, Im::screen_threshold(k.upper), Im::screen_threshold(k.lower), colours);
        EXPECT_EQ(row[0], k.out);
    }
    EXPECT_EQ(Im::screen_threshold(1.1f), 281);
    EXPECT_EQ(Im::screen_threshold(0.8f), 204);
    EXPECT_EQ(Im::screen_threshold(2.0f), 510);
    EXPECT_EQ(Im::screen_luminance(0x00FF0000u), 76); // 30 * 255 / 100, truncated
}

class ApplyScreenEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::ApplyScreenArgs>();
    }
    // What the rule gives for `before` with the image's own luminance as screen.
    static Image Screened(const Image& before, const Fx::ApplyScreenArgs& a) {
        Image out = before;
        std::vector<uint8_t> screen(out.size());
        for (size_t i = 0; i < out.size(); ++i) screen[i] = Im::screen_luminance(out[i]);
        Im::apply_screen_row(out.data(), screen.data(), int(out.size()), Im::screen_threshold(a.threshold1),
                             Im::screen_threshold(a.threshold2), {a.colour1, a.colour2, a.colour3});
        return out;
    }
    bool Run(Fx::ApplyScreenArgs& args, std::string* recorded) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_apply_screen(args);
        *recorded = channel.text();
        return applied;
    }
};

TEST_F(ApplyScreenEffectTest, ARunScreensInOneStepRecordsItsLineAndReplaysToTheSamePixels) {
    Picture::canvas* c = Shown(24, 32);
    const Image before = Noise(32, 24, 21);
    Write(c, before);
    Fx::ApplyScreenArgs args;
    args.usingSource = Fx::kScreenFromImage;
    args.threshold1 = 1.25f;
    args.threshold2 = 0.5f;
    args.colour1 = 0x00FF8040u;
    const int steps = Steps(c);
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image screened = Read(c);
    EXPECT_EQ(screened, Screened(before, args));
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_NE(recorded.find("apply_screen using 2 threshold1  1.25000 threshold2  0.50000 red1 255 green1 128 "
                            "blue1 64 red2 0 green2 128 blue2 0 red3 0 green3 0 blue3 0\n"),
              std::string::npos)
        << recorded;
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);

    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), screened);
    EXPECT_EQ(again, recorded);
    Picture::undo(false);

    // Through a selection only the selected pixels change.
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{4, 4, 12, 12}, false));
    const Image selected = Read(c);
    ASSERT_TRUE(Run(args, &recorded));
    const Image inside = Read(c);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x) {
            const size_t i = size_t(y) * 32 + size_t(x);
            if (x >= 4 && x < 12 && y >= 4 && y < 12) EXPECT_EQ(inside[i], screened[i]) << x << "," << y;
            else EXPECT_EQ(inside[i], selected[i]) << x << "," << y;
        }
}

// A line's thresholds are doubles; the effect runs with them as floats and
// a played line is recorded again with the floats' values.
TEST_F(ApplyScreenEffectTest, APlayedLineIsRecordedAgainWithItsThresholdsAsFloats) {
    Picture::canvas* c = Shown(16, 16);
    Write(c, Noise(16, 16, 5));
    const auto line = [](const char* upper, const char* lower) {
        return std::string("is_orvella_3\nscript_version_number version 15\napply_screen using 2 threshold1 ") + upper +
               " threshold2 " + lower +
               " red1 255 green1 128 blue1 64 red2 0 green2 128 blue2 0 red3 0 green3 0 blue3 0\n";
    };
    // The bytes of a session's first apply_screen token.
    const auto token = [](const std::vector<unsigned char>& bytes) {
        session_channel* channel = session_init(1, bytes.data(), bytes.size());
        token_header header{};
        std::vector<unsigned char> found;
        for (int32_t at = get_session_offset(channel); session_get_header(channel, &header) == 0 && header.token != 0;
             at = get_session_offset(channel)) {
            if (header.token == Fx::kApplyScreenToken) {
                found.assign(bytes.begin() + at, bytes.begin() + at + int32_t(header.length));
                break;
            }
            if (!skip_token(channel, &header)) break;
        }
        session_dispose(channel);
        return found;
    };
    const std::vector<unsigned char> script = orvella_test::session_from_text(line("0.3", "0.7"));
    // 0.3f and 0.7f, to the digits that give them back exactly.
    const std::vector<unsigned char> asFloats =
        token(orvella_test::session_from_text(line("0.30000001192092896", "0.69999998807907104")));
    ASSERT_FALSE(asFloats.empty());
    ASSERT_NE(token(script), asFloats);
    orvella_test::RecordingChannel channel;
    ASSERT_TRUE(playback_session(script.data(), script.size(), "screen", false));
    EXPECT_EQ(token(channel.bytes()), asFloats);
}

// The clone source a test lays.
class LaidCloneSource : public Masks::ICloneSpanSource {
public:
    Masks::clone_span_state state() override { return s; }
    Masks::clone_span_state s;
};

// From the clone source the screen is the clone source's luminance at each
// pixel, not the image's own; without a clone source it is black.
TEST_F(ApplyScreenEffectTest, FromTheCloneSourceItsLuminanceScreensThePixels) {
    Picture::canvas* c = Shown(16, 20);
    const Image before = Noise(20, 16, 31);
    Write(c, before);
    Picture::layer* source = Picture::make_picture_scrap(16, 20, 0, false);
    ASSERT_NE(source, nullptr);
    const Image sourcePixels = Noise(20, 16, 32);
    Write(source, sourcePixels);
    LaidCloneSource clone;
    clone.s.source = source;
    Masks::ICloneSpanSource* const previous = Masks::CloneSpanSource::set(&clone);
    Fx::ApplyScreenArgs args;
    args.usingSource = Fx::kScreenFromCloneSource;
    args.threshold1 = 1.25f;
    args.threshold2 = 0.5f;
    args.colour1 = 0x00FF8040u;
    args.colour3 = 0x000000FFu;
    // What the rule gives for `before` with `screen` for each pixel.
    const auto screened = [&](const std::vector<uint8_t>& screen) {
        Image out = before;
        Im::apply_screen_row(out.data(), screen.data(), int(out.size()), Im::screen_threshold(args.threshold1),
                             Im::screen_threshold(args.threshold2), {args.colour1, args.colour2, args.colour3});
        return out;
    };
    std::vector<uint8_t> byClone(before.size());
    for (size_t i = 0; i < byClone.size(); ++i) byClone[i] = Im::screen_luminance(sourcePixels[i]);
    const int steps = Steps(c);
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    EXPECT_EQ(Read(c), screened(byClone));
    EXPECT_NE(Read(c), before);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_NE(recorded.find("apply_screen using 3 "), std::string::npos) << recorded;
    Picture::undo(false);

    clone.s.source = nullptr;
    ASSERT_TRUE(Run(args, &recorded));
    EXPECT_EQ(Read(c), screened(std::vector<uint8_t>(before.size(), Im::screen_luminance(0))));
    Masks::CloneSpanSource::set(previous);
    dispose_picture(source);
}

TEST_F(ApplyScreenEffectTest, RecordsOutOfRangeAndAMissingChannelChangeNothing) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 4);
    Write(c, before);
    struct Case {
        int16_t source;
        float upper, lower;
        uint32_t colour;
    } cases[] = {
        {0, 1.1f, 0.8f, 0},          {4, 1.1f, 0.8f, 0},           {-1, 1.1f, 0.8f, 0},
        {2, 2.5f, 0.8f, 0},          {2, 1.1f, -0.1f, 0},          {2, std::nanf(""), 0.8f, 0},
        {2, 1.1f, 0.8f, 0x01000000u},
        // Channel 3 of a canvas without channels.
        {7, 1.1f, 0.8f, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.source << " " << k.upper << " " << k.lower);
        Fx::ApplyScreenArgs args;
        args.usingSource = k.source;
        args.threshold1 = k.upper;
        args.threshold2 = k.lower;
        args.colour3 = k.colour;
        const int steps = Steps(c);
        std::string recorded;
        EXPECT_FALSE(Run(args, &recorded));
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
        EXPECT_EQ(recorded.find("apply_screen"), std::string::npos);
    }
}

TEST_F(ApplyScreenEffectTest, LinesTakeTheirRangesAndTheTokenItsLength) {
    struct Case {
        const char* line;
        const char* printed; // empty: refused
    } cases[] = {
        {"apply_screen using 9 threshold1 2 threshold2 0 red1 300 green1 0 blue1 1 red2 2 green2 3 blue2 4 red3 5 "
         "green3 6 blue3 -7\n",
         "apply_screen using 9 threshold1  2.00000 threshold2  0.00000 red1 255 green1 0 blue1 1 red2 2 green2 3 "
         "blue2 4 red3 5 green3 6 blue3 0\n"},
        // A threshold the effect does not take (0 to 2) is refused as the line is read.
        {"apply_screen using 9 threshold1 3 threshold2 0.5 red1 1 green1 0 blue1 1 red2 2 green2 3 blue2 4 red3 5 "
         "green3 6 blue3 7\n",
         ""},
        {"apply_screen using 9 threshold1 1 threshold2 -1 red1 1 green1 0 blue1 1 red2 2 green2 3 blue2 4 red3 5 "
         "green3 6 blue3 7\n",
         ""},
        {"apply_screen using 40000 threshold1 1 threshold2 0.5 red1 1 green1 1 blue1 1 red2 2 green2 3 blue2 4 red3 5 "
         "green3 6 blue3 7\n",
         ""},
        {"apply_screen using 1 threshold1 1 threshold2 0.5 red1 1 green1 1 blue1 1\n", ""},
        {"apply_screen threshold1 1 using 1 threshold2 0.5 red1 1 green1 1 blue1 1 red2 2 green2 3 blue2 4 red3 5 "
         "green3 6 blue3 7\n",
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        const std::vector<unsigned char> bytes =
            orvella_test::session_from_text(std::string("is_orvella_3\nscript_version_number version 15\n") + k.line,
                                            &read);
        EXPECT_EQ(read, *k.printed != 0);
        const std::string text = orvella_test::session_to_text(bytes);
        if (*k.printed) EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else EXPECT_EQ(text.find("apply_screen"), std::string::npos) << text;
    }
    // Colours, two thresholds in the session's 12-byte form and the source: 46 bytes.
    Fx::ApplyScreenArgs args;
    orvella_test::RecordingChannel channel;
    Fx::rec_apply_screen(args);
    const std::vector<unsigned char> bytes = channel.bytes();
    const unsigned char head[] = {0, 15, 0, 0, 0, 0, 0, 46};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head)), bytes.end());
}

} // namespace
} // namespace effects_test
