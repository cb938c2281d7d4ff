// Apply Lighting: sampling a rectangle into buffers of every shape, a run
// through the manager in one undo step that records its lines and replays
// to the same pixels, records out of range changing nothing, and the line's
// ranges, light lines and token length.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "effects/surface/apply_lighting_effect.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;
using Zantiq::Orvella::Platform::ImageBuffer;

// A picture whose pixel at (x, y) holds x in red and y in green.
Image Places(int width, int height) {
    Image out(size_t(width) * size_t(height));
    // Each coordinate gets one byte, so both sides must stay at 256 or less. A larger y would
    // spill into red and a larger x into the top byte, and a sampled pixel would no longer name
    // its place.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) out[size_t(y) * size_t(width) + size_t(x)] = uint32_t(x) << 16 | uint32_t(y) << 8;
    return out;
}

class ApplyLightingEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::ApplyLightingArguments>();
    }
    // Returns the effect's own answer and fills the text whether or not it applied, so a test can
    // also check that a refused run left no line. The channel has to exist before the run to catch
    // what it records.
    bool Run(const Fx::ApplyLightingArguments& args, std::string* recorded) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_apply_lighting(args);
        *recorded = channel.text();
        return applied;
    }
};

// The ends of the rectangle land on the ends of the buffer and the rest is spread evenly and
// rounded. Three columns over 4 to 23 step by 19 / 2, so the middle one is 13.5, taken as 14. A
// single column has no step and takes (4 + 23) / 2 = 13, rounded down, which is why the two
// middles differ.
TEST_F(ApplyLightingEffectTest, SamplingMapsTheEndsToTheEndsAndASingleRowOrColumnToTheMiddle) {
    // Shown takes the height before the width, the reverse of Places and Noise.
    Picture::canvas* c = Shown(20, 30);
    Write(c, Places(30, 20));
    const Rect rect{2, 4, 12, 24}; // top, left, bottom, right: 20 columns, 10 rows
    struct Case {
        unsigned long w, h;
        std::vector<int> columns, rows; // the picture's columns and rows sampled
    } cases[] = {
        {20, 10, {4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23},
         {2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {3, 2, {4, 14, 23}, {2, 11}},
        {1, 1, {13}, {6}},
        {4, 1, {4, 10, 17, 23}, {6}},
        {1, 3, {13}, {2, 7, 11}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.w << "x" << k.h);
        ImageBuffer buffer;
        // The fill shows up a pixel that was never written: it reads as red 173 and green 190,
        // well outside the columns 4 to 23 and rows 2 to 11 that can be sampled.
        buffer.makeSolidPicture(k.w, k.h, 0xDEADBEEFu);
        Fx::cl_sample_pixmap(c, rect, buffer);
        for (unsigned long r = 0; r < k.h; ++r)
            for (unsigned long col = 0; col < k.w; ++col) {
                const uint32_t v = buffer.pixels[r * k.w + col];
                EXPECT_EQ(int((v >> 16) & 0xFF), k.columns[col]) << "column " << col;
                EXPECT_EQ(int((v >> 8) & 0xFF), k.rows[r]) << "row " << r;
            }
    }
}

TEST_F(ApplyLightingEffectTest, ARunLightsInOneStepRecordsItsLinesAndReplaysToTheSamePixels) {
    Picture::canvas* c = Shown(24, 32);
    const Image before = Noise(32, 24, 62);
    Write(c, before);
    // The ambient colour travels as a float. A 24-bit colour fits a float's mantissa exactly, so
    // 0xFF8000 arrives without rounding.
    Fx::ApplyLightingArguments args(1.5f, 0.25f, float(0x00FF8000u));
    // The arguments are place x and y, distance, direction x, y and z, spread, brightness and
    // colour, as the recorded line below shows. Both directions have length 1, here 0.36 + 0.64.
    args.lights.add(Fx::FireflyRecord::create(0.25f, 0.5f, 0.5f, 0.6f, 0.0f, 0.8f, 0.7f, 1.0f, 0x00FF0000u));
    args.lights.add(Fx::FireflyRecord::create(0.75f, 0.25f, 1.0f, 0.0f, 0.0f, 1.0f, 1.2f, 0.5f, 0x000000FFu));
    // What the light model gives for the whole picture.
    ImageBuffer source, expected;
    source.makeSolidPicture(32, 24, 0);
    expected.makeSolidPicture(32, 24, 0);
    // A raw copy of 32 * 24 pixels, so the source has to be given its size first.
    std::copy(before.begin(), before.end(), source.pixels);
    ASSERT_TRUE(Im::light_image(source, expected, args.lights, args.exposure, args.ambientRed, args.ambientGreen,
                                args.ambientBlue));
    // Counted after the picture is written, so that the difference later is the run's own step.
    const int steps = Steps(c);
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image lit = Read(c);
    EXPECT_EQ(lit, Image(expected.pixels, expected.pixels + before.size()));
    EXPECT_EQ(Steps(c), steps + 1);
    // The ambient level is scaled by each channel of its colour: red 0.25 * 255 / 255 = 0.25,
    // green 0.25 * 128 / 255 = 0.1254902, blue 0. The lights follow in the order they were added.
    EXPECT_NE(recorded.find("apply_lighting exposure  1.50 ambient red  0.25 green 0.1254902 blue  0.00 lights 2\n"
                            "  light x  0.25 y  0.50 dist  0.50 vx  0.60 vy  0.00 vz  0.80 spread  0.70 "
                            "brightness  1.00 color red 255 green 0 blue 0\n"
                            "  light x  0.75 y  0.25 dist  1.00 vx  0.00 vy  0.00 vz  1.00 spread  1.20 "
                            "brightness  0.50 color red 0 green 0 blue 255\n"
                            "end_lighting\n"),
              std::string::npos)
        << recorded;
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);

    // The printed lines play back (to two decimals) and record the same text.
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    // Only a change is asked for here, not equality with the first run, because the values have
    // been through rounded text.
    EXPECT_NE(Read(c), before);
    EXPECT_EQ(again, recorded);
    const Image replayed = Read(c);
    // Both plays must start from the same pixels; without this undo the second would light an
    // already lit picture.
    Picture::undo(false);
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), replayed) << "the same pixels every run";
}

// Each case puts one value out of range and keeps the others valid, so a refusal can only come
// from the value it names.
TEST_F(ApplyLightingEffectTest, RecordsOutOfRangeChangeNothing) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 7);
    Write(c, before);
    // NaN compares false with both bounds, so a test for "below the least or above the most" would
    // let it through.
    const float nan = std::nanf("");
    struct Case {
        const char* what;
        float exposure, ambient, x, distance, spread, brightness;
        uint32_t colour;
        int lights;
    } cases[] = {
        {"exposure", 2.5f, 0.5f, 0.5f, 1, 0.5f, 1, 0, 1},
        {"exposure NaN", nan, 0.5f, 0.5f, 1, 0.5f, 1, 0, 1},
        {"ambient", 1, 1.5f, 0.5f, 1, 0.5f, 1, 0, 1},
        {"place", 1, 0.5f, std::numeric_limits<float>::infinity(), 1, 0.5f, 1, 0, 1},
        {"distance", 1, 0.5f, 0.5f, -1, 0.5f, 1, 0, 1},
        {"spread", 1, 0.5f, 0.5f, 1, -0.5f, 1, 0, 1},
        {"brightness", 1, 0.5f, 0.5f, 1, 0.5f, 2.5f, 0, 1},
        {"colour", 1, 0.5f, 0.5f, 1, 0.5f, 1, 0x01000000u, 1},
        {"lights", 1, 0.5f, 0.5f, 1, 0.5f, 1, 0, Fx::kMostLightingLights + 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The constructor gets a valid ambient level, and red alone is then overwritten, so green
        // and blue stay at 0.5 in the ambient case.
        Fx::ApplyLightingArguments args(k.exposure, 0.5f, float(0xFFFFFF));
        args.ambientRed = k.ambient;
        for (int i = 0; i < k.lights; ++i)
            args.lights.add(
                Fx::FireflyRecord::create(k.x, 0.5f, k.distance, 0, 0, 1, k.spread, k.brightness, k.colour));
        const int steps = Steps(c);
        std::string recorded;
        EXPECT_FALSE(Run(args, &recorded));
        // The picture is written once before the loop, so this also keeps the starting pixels
        // right for the next case.
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
        EXPECT_EQ(recorded.find("apply_lighting"), std::string::npos);
    }
}

// Two treatments meet here. Exposure, ambient, distance, spread, brightness and colours are pulled
// into range, such as exposure 5 to 2 and red 300 to 255, while a place or direction beyond 1000
// either way refuses the whole line.
TEST_F(ApplyLightingEffectTest, LinesTakeTheirRangesLightLinesAndTheirClosingLine) {
    const std::string head = "is_orvella_3\nscript_version_number version 15\n";
    struct Case {
        const char* lines;
        const char* printed; // empty: refused
    } cases[] = {
        {"apply_lighting exposure 5 ambient red -1 green 0.5 blue 2 lights 1\n"
         "light x 9 y -2 dist 0 vx 1 vy 0 vz 0 spread 0 brightness 3 color red 300 green -4 blue 7\n"
         "end_lighting\n",
         "apply_lighting exposure  2.00 ambient red  0.00 green  0.50 blue  1.00 lights 1\n"
         "  light x  9.00 y -2.00 dist 0.0999 vx  1.00 vy  0.00 vz  0.00 spread  0.00 brightness  2.00 "
         "color red 255 green 0 blue 7\nend_lighting\n"},
        {"apply_lighting exposure 1 ambient red 0 green 0 blue 0 lights 0\nend_lighting\n",
         "apply_lighting exposure  1.00 ambient red  0.00 green  0.00 blue  0.00 lights 0\nend_lighting\n"},
        // No closing line; a light line of another keyword; fewer light lines than counted.
        {"apply_lighting exposure 1 ambient red 0 green 0 blue 0 lights 0\n", ""},
        {"apply_lighting exposure 1 ambient red 0 green 0 blue 0 lights 1\n"
         "lamp x 0 y 0 dist 1 vx 0 vy 0 vz 1 spread 1 brightness 1 color red 1 green 1 blue 1\nend_lighting\n",
         ""},
        {"apply_lighting exposure 1 ambient red 0 green 0 blue 0 lights 2\n"
         "light x 0 y 0 dist 1 vx 0 vy 0 vz 1 spread 1 brightness 1 color red 1 green 1 blue 1\nend_lighting\n",
         ""},
        // A place or a direction is taken as written: one beyond 1000 is refused.
        {"apply_lighting exposure 1 ambient red 0 green 0 blue 0 lights 1\n"
         "light x 1000.5 y 0 dist 1 vx 0 vy 0 vz 1 spread 1 brightness 1 color red 1 green 1 blue 1\nend_lighting\n",
         ""},
        {"apply_lighting exposure 1 ambient red 0 green 0 blue 0 lights 1\n"
         "light x 0 y 0 dist 1 vx 0 vy 0 vz -1001 spread 1 brightness 1 color red 1 green 1 blue 1\nend_lighting\n",
         ""},
        {"apply_lighting exposure 1 ambient red 0 green 0 blue 0 lights 1\n"
         "light x 1000 y -1000 dist 1 vx 0 vy 0 vz 1 spread 1 brightness 1 color red 1 green 1 blue 1\nend_lighting\n",
         "apply_lighting exposure  1.00 ambient red  0.00 green  0.00 blue  0.00 lights 1\n"
         "  light x 1000.00 y -1000.00 dist  1.00"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.lines);
        bool read = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(head + k.lines, &read);
        EXPECT_EQ(read, *k.printed != 0);
        // Refused lines are turned back into text too, to show that no part of the command stayed
        // in the session.
        const std::string text = orvella_test::session_to_text(bytes);
        // A substring is searched for, so the expected text may stop early, as the last case does
        // after its distance.
        if (*k.printed) EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else EXPECT_EQ(text.find("apply_lighting"), std::string::npos) << text;
    }
    // Four floats and a count, then 36 bytes a light.
    struct Length {
        int lights;
        unsigned char low;
    } lengths[] = {{0, 26}, {2, 98}};
    // The length counts the 8-byte token head as well: 8 + 4 * 4 + 2 = 26 with no lights, and 26 +
    // 2 * 36 = 98 with two. It is stored high byte first, and both values fit the lowest byte.
    for (const Length& k : lengths) {
        Fx::ApplyLightingArguments args;
        for (int i = 0; i < k.lights; ++i) args.lights.add(Fx::FireflyRecord::create(0, 0, 1, 0, 0, 1, 1, 1, 0));
        orvella_test::RecordingChannel channel;
        Fx::rec_lighting(args);
        const std::vector<unsigned char> bytes = channel.bytes();
        const unsigned char tokenHead[] = {0, 62, 0, 0, 0, 0, 0, k.low};
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(tokenHead), std::end(tokenHead)), bytes.end())
            << k.lights;
    }
}

TEST_F(ApplyLightingEffectTest, TheDefaultLightsAreTheSurfaceLightingsAimedAtTheMiddle) {
    const Fx::ApplyLightingArguments args = Fx::default_apply_lighting();
    EXPECT_FLOAT_EQ(args.exposure, 0.89f);
    EXPECT_FLOAT_EQ(args.ambientRed, 0.56f);
    EXPECT_EQ(args.ambientColour, 0xFFFFFFu);
    // An empty list would let the loop below pass without checking a single light.
    ASSERT_FALSE(args.lights.getList().empty());
    for (const auto& l : args.lights.getList()) {
        EXPECT_FLOAT_EQ(l->x, 0.5f);
        EXPECT_NEAR(l->vx * l->vx + l->vy * l->vy + l->vz * l->vz, 1.0, 1e-5);
        EXPECT_GT(l->vz, 0.0f) << "above the picture";
    }
    // The defaults have to pass the effect's own range check, or a run started with them would be
    // refused.
    EXPECT_TRUE(Fx::ApplyLightingEffect().acceptsArguments(&args));
}

} // namespace
} // namespace effects_test
