// Depth of Field through the manager: a run records its line, which replays
// to the same pixels; lines hold their values to their ranges; records the
// effect refuses, and a steering source it does not know, change nothing;
// the least radius of 1 keeps the picture; only the selection changes.
#include "effects_fixture.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "effects/depth_of_field_effect.h"
#include "effects/focus_filter_commands.h"
#include "selection/rect_selection.h"
#include "support/session_text.h"

namespace effects_test {
namespace {

constexpr const char* kDepthScriptHead = "is_orvella_3\nscript_version_number version 15\n";

class DepthOfFieldEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        Fx::attach_depth_of_field_effect();
    }
    // A dark and light checkerboard of 3-pixel squares.
    static Image Checks(int width, int height) {
        Image out(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[size_t(y * width + x)] = (x / 3 + y / 3) % 2 ? 0x00E0C0A0u : 0x00204060u;
        return out;
    }
    bool Run(Fx::DepthOfFieldArguments& args, std::string* recorded = nullptr) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_focus_filter(Fx::kDepthOfFieldName, &args, Fx::kDepthOfFieldToken);
        if (recorded) *recorded = channel.text();
        return applied;
    }
};

TEST_F(DepthOfFieldEffectTest, ARunRecordsItsLineWhichReplaysToTheSamePixels) {
    canvas* c = Shown(16, 20);
    const Image before = Checks(20, 16);
    Write(c, before);
    Fx::DepthOfFieldArguments args;
    args.maximum = 4.5f;
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image once = Read(c);
    EXPECT_NE(once, before);
    EXPECT_NE(recorded.find("variable_blur_concentration maximum    4.500 minimum    1.000 using 2\n"),
              std::string::npos)
        << recorded;
    undo(false);
    EXPECT_EQ(Read(c), before);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), once);
    EXPECT_EQ(again, recorded);
}

TEST_F(DepthOfFieldEffectTest, LinesHoldTheirValuesToTheirRanges) {
    const struct {
        const char* values;
        const char* printed; // empty: refused
    } cases[] = {
        {"maximum 20 minimum 1 using 2", "variable_blur_concentration maximum   20.000 minimum    1.000 using 2\n"},
        // The line reads a using of 0 as 1 and holds larger ones to 8.
        {"maximum 3 minimum 2 using 0", "maximum    3.000 minimum    2.000 using 1\n"},
        {"maximum 3 minimum 2 using 30", "using 8\n"},
        // Radii have no range of their own in the line.
        {"maximum 0.25 minimum 250 using 2", "maximum    0.250 minimum  250.000 using 2\n"},
        {"maximum 3 minimum 2", ""},
        {"maximum 3 minimum 2 using 2 extra", ""},
        {"minimum 2 maximum 3 using 2", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.values);
        bool read = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(
            std::string(kDepthScriptHead) + "variable_blur_concentration " + k.values + "\n", &read);
        EXPECT_EQ(read, *k.printed != 0);
        const std::string text = orvella_test::session_to_text(bytes);
        if (*k.printed)
            EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("variable_blur_concentration"), std::string::npos) << text;
    }
    orvella_test::RecordingChannel channel;
    Fx::DepthOfFieldArguments args;
    Fx::rec_depth_of_field(args);
    const std::vector<unsigned char> bytes = channel.bytes();
    // The header, both radii in 16.16 and the source: 18 bytes.
    const unsigned char token[] = {1, 1, 0, 0, 0, 0, 0, 18, 0, 20, 0, 0, 0, 1, 0, 0, 0, 2};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(token), std::end(token)), bytes.end());
}

TEST_F(DepthOfFieldEffectTest, RecordsTheEffectRefusesChangeNothing) {
    canvas* c = Shown(12, 12);
    const Image before = Checks(12, 12);
    Write(c, before);
    const int steps = Steps(c);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float maximum, minimum;
        int16_t usingSource;
    } cases[] = {{0.5f, 1, 2}, {20, 101, 2}, {nan, 1, 2}, {20, 1, -1}, {20, 1, 11},
                 // In range, but no source the effect knows.
                 {20, 1, 4}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.maximum << " " << k.minimum << " " << k.usingSource);
        Fx::DepthOfFieldArguments args;
        args.maximum = k.maximum;
        args.minimum = k.minimum;
        args.usingSource = k.usingSource;
        std::string recorded;
        EXPECT_FALSE(Run(args, &recorded));
        EXPECT_EQ(recorded.find("variable_blur_concentration"), std::string::npos);
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
    }
}

TEST_F(DepthOfFieldEffectTest, TheLeastRadiusKeepsThePictureAndTheSelectionBoundsTheBlur) {
    canvas* c = Shown(16, 16);
    Image before = Checks(16, 16);
    for (size_t i = 0; i < before.size(); ++i)
        before[i] |= uint32_t(i % 5) << 24;
    ASSERT_TRUE(selection::make_new_rect_selection(c, Rect{4, 4, 12, 12}, false));
    Write(c, before);
    // No steering: every pixel takes the least radius, 1 pixel.
    Fx::DepthOfFieldArguments flat;
    flat.usingSource = Fx::kDepthFromNothing;
    flat.minimum = 1.0f;
    ASSERT_TRUE(Run(flat));
    EXPECT_EQ(Read(c), before);
    Fx::DepthOfFieldArguments args;
    args.usingSource = Fx::kDepthFromNothing;
    args.minimum = 3.0f;
    ASSERT_TRUE(Run(args));
    const Image after = Read(c);
    bool changed = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const size_t i = size_t(y * 16 + x);
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            if (!inside) EXPECT_EQ(after[i], before[i]) << x << "," << y;
            changed = changed || after[i] != before[i];
            EXPECT_EQ(after[i] >> 24, before[i] >> 24) << x << "," << y;
        }
    EXPECT_TRUE(changed);
}

} // namespace
} // namespace effects_test
