// Camera Motion Blur through the manager: a run records its line with the
// path as hexadecimal bytes, which replays to the same pixels; lines and
// tokens whose bytes are malformed, short or of another count are refused;
// records the effect refuses change nothing.
#include "effects_fixture.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "effects/focus/camera_motion_blur_effect.h"
#include "effects/focus/focus_filter_commands.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// Goes in front of each tested line, because the text reader is given a whole script and not a
// single line.
constexpr const char* kCameraScriptHead = "is_orvella_3\nscript_version_number version 15\n";

class CameraMotionBlurEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::CameraMotionBlurArguments>();
    }
    // Upright stripes three pixels wide: x 0 to 2 is dark, 3 to 5 light, and so on. A path that
    // runs mostly sideways crosses their edges, so a blur is sure to change pixels.
    static Image Stripes(int width, int height) {
        Image out(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[size_t(y * width + x)] = (x / 3) % 2 ? 0x00E0C0A0u : 0x00204060u;
        return out;
    }
    // The channel is open before the filter starts and for the whole run, since a line is only
    // recorded while one is listening. The text is handed out only if the caller asks for it.
    bool Run(Fx::CameraMotionBlurArguments& args, std::string* recorded = nullptr) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_focus_filter(Fx::kCameraMotionBlurName, &args, Fx::kCameraMotionBlurToken);
        if (recorded) *recorded = channel.text();
        return applied;
    }
};

TEST_F(CameraMotionBlurEffectTest, ARunRecordsThePathAsHexWhichReplaysToTheSamePixels) {
    Picture::canvas* c = Shown(12, 20);
    const Image before = Stripes(20, 12);
    Write(c, before);
    Fx::CameraMotionBlurArguments args;
    args.bias = 0.0;
    // Coordinates are 16.16 fixed point: 2 << 16 is two pixels and 1 << 15 is half a pixel.
    args.path = {{0, 0}, {2 << 16, 0}, {4 << 16, 1 << 15}};
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image once = Read(c);
    // Without this, an effect that did nothing would pass the replay comparison further down.
    EXPECT_NE(once, before);
    // Three points: one line of 24 bytes.
    EXPECT_NE(recorded.find("path_blur bias  0.00000 size 24\n"
                            "  hex_data  000000000000000000020000000000000004000000008000\n"),
              std::string::npos)
        << recorded;
    // The replay has to start from the unblurred pixels; played over the blurred ones it would
    // blur twice.
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), once);
    // Playing the line records the same text again, so nothing is lost or rounded between the
    // bytes and their hexadecimal form.
    EXPECT_EQ(again, recorded);
}

// In a line a bias of 7 is limited to 1 and still read, while a record run directly with 1.01 is
// refused. Size 0 needs no hex_data line. The refused rows have a digit G, four bytes of the eight
// promised, no bytes, and no size.
TEST_F(CameraMotionBlurEffectTest, LinesReadTheirBytesOrAreRefused) {
    const struct {
        const char* lines;
        const char* printed; // empty: refused
    } cases[] = {
        {"path_blur bias 0.25 size 8\n  hex_data  00 01 00 00 00 02 00 00\n",
         "path_blur bias  0.25000 size 8\n  hex_data  0001000000020000\n"},
        {"path_blur bias 7 size 0\n", "path_blur bias  1.00000 size 0\n"},
        // Bytes over two lines.
        {"path_blur bias 0 size 8\n  hex_data  00010000\n  hex_data  00020000\n", "hex_data  0001000000020000\n"},
        {"path_blur bias 0 size 8\n  hex_data  000100000002000G\n", ""},
        {"path_blur bias 0 size 8\n  hex_data  00010000\n", ""},
        {"path_blur bias 0 size 8\n", ""},
        {"path_blur bias 0\n", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.lines);
        bool read = false;
        const std::vector<unsigned char> bytes =
            orvella_test::session_from_text(std::string(kCameraScriptHead) + k.lines, &read);
        EXPECT_EQ(read, *k.printed != 0);
        // Refused lines are converted back as well, to show that no part of the token was left in
        // the stream.
        const std::string text = orvella_test::session_to_text(bytes);
        if (*k.printed)
            EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("path_blur"), std::string::npos) << text;
    }
}

// The token is first built from a valid line and then altered in one byte, so the count is its
// only flaw.
TEST_F(CameraMotionBlurEffectTest, ATokenWhoseCountDisagreesWithItsLengthIsRefused) {
    bool read = false;
    std::vector<unsigned char> bytes = orvella_test::session_from_text(
        std::string(kCameraScriptHead) + "path_blur bias 0 size 8\n  hex_data  0001000000020000\n", &read);
    ASSERT_TRUE(read);
    // Header 259, length 32; then the bias of 12 bytes and the count.
    const unsigned char head[] = {1, 3, 0, 0, 0, 0, 0, 32};
    const auto at = std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head));
    ASSERT_NE(at, bytes.end());
    // The count is four bytes, high byte first, at offsets 20 to 23, after 8 bytes of header and
    // 12 of bias. Its low byte is 8 here. The length of 32 is left alone, so a count of 200 claims
    // far more than the 8 bytes that follow.
    ASSERT_EQ(at[8 + 12 + 3], 8);
    at[8 + 12 + 3] = 200;
    EXPECT_EQ(orvella_test::session_to_text(bytes).find("hex_data"), std::string::npos);
}

TEST_F(CameraMotionBlurEffectTest, RecordsTheEffectRefusesChangeNothing) {
    Picture::canvas* c = Shown(10, 10);
    const Image before = Stripes(10, 10);
    Write(c, before);
    const int steps = Steps(c);
    // The values lie just outside 0 to 1 on each side. NaN is tried as well because a plain
    // comparison with either limit is false for it.
    for (const double bias : {-0.01, 1.01, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(bias);
        Fx::CameraMotionBlurArguments args;
        args.bias = bias;
        EXPECT_FALSE(Run(args));
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
    }
    Fx::CameraMotionBlurArguments tooLong;
    // One point more than the 500 a path may hold.
    tooLong.path.assign(501, Im::CameraPoint{});
    EXPECT_FALSE(Run(tooLong));
    EXPECT_EQ(Read(c), before);
}

} // namespace
} // namespace effects_test
