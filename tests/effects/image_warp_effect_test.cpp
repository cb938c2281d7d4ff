// Image Warp through the framework and its script line: warps added from a
// drag against the effect rectangle, a run in one undo step that records its
// line and replays to the same pixels, refused lists changing nothing, the
// selection limiting the change, and the line's text form, clamps, 2.30
// fractions (each read back written again the same) and stored length.
#include "effects_fixture.h"

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "effects/focus/focus_filter_commands.h"
#include "effects/surface/image_warp_effect.h"
#include "effects/surface/image_warp_script.h"
#include "selection/rect_selection.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

// Set in front of a bare script line so that it can be read as a whole session.
constexpr const char* kImageWarpHead = "is_orvella_3\nscript_version_number version 15\n";

// Returns what follows the version line. Text without that line comes back whole, and so does text
// that ends inside it: find then gives npos, and npos + 1 wraps round to 0.
std::string ImageWarpBody(const std::string& text) {
    const size_t at = text.find("script_version_number");
    return at == std::string::npos ? text : text.substr(text.find('\n', at) + 1);
}

// Takes a line through one full trip, text to session and back to text, so the result shows the
// values as they were stored. The read flag is filled by the inner call and tells a refusal from a
// line that merely printed differently.
std::string ImageWarpPrinted(const std::string& line, bool* read) {
    return ImageWarpBody(orvella_test::session_to_text(orvella_test::session_from_text(kImageWarpHead + line, read)));
}

class ImageWarpEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        (void)manager->registerEffect(Fx::kImageWarpName, std::make_unique<Fx::ImageWarpEffect>());
        AttachDeclaredLines<Fx::ImageWarpArguments>();
    }
    // The channel has to exist before the filter runs, since it collects what the run records. Its
    // text is handed back even when the run is refused, so a caller can check that nothing was
    // recorded.
    bool Run(Fx::ImageWarpArguments& args, std::string* recorded) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_focus_filter(Fx::kImageWarpName, &args, Fx::kImageWarpToken);
        *recorded = channel.text();
        return applied;
    }
};

TEST_F(ImageWarpEffectTest, AWarpFromADragIsNormalisedAgainstTheEffectRectangle) {
    Fx::ImageWarpArguments a;
    EXPECT_FALSE(a.addWarpFunc(Fx::ImageWarpFunction::Smooth, 10, 10, 20, 10, 1.0f)) << "no rectangle yet";
    EXPECT_TRUE(a.warpFuncs.empty());
    a.effectRect = Rect{0, 0, 50, 100}; // 100 wide, 50 high: the square starts 25 above
    a.hasEffectRect = true;
    // The square is 100 on a side, so the start (50, 25) becomes 50/100 and (25 + 25)/100. The
    // offset points from the drag's end back to its start, scaled by the strength: (50 - 40) * 0.5
    // / 100 = 0.05. The radius leaves the strength out: 10 / 100 = 0.1.
    ASSERT_TRUE(a.addWarpFunc(Fx::ImageWarpFunction::Smooth, 50, 25, 40, 25, 0.5f));
    ASSERT_TRUE(a.addWarpFunc(Fx::ImageWarpFunction::Linear, 30, 30, 30, 40, 0.0f));
    const auto& f = a.warpFuncs[0];
    EXPECT_EQ(f.kind, 1);
    EXPECT_DOUBLE_EQ(f.centerX, 0.5);
    EXPECT_DOUBLE_EQ(f.centerY, 0.5);
    EXPECT_NEAR(f.offsetX, 0.05, 1e-9) << "as the line carries it";
    EXPECT_DOUBLE_EQ(f.offsetY, 0.0);
    EXPECT_NEAR(f.radius, 0.1, 1e-9);
    // The stored radius is already rounded to what a line can carry, and the inverse is taken from
    // that rounded value. Rounding later would make a live run and its replay work with slightly
    // different numbers.
    EXPECT_EQ(f.radius, Fx::image_warp_carried(f.radius));
    EXPECT_EQ(f.inverseRadiusSquared, 1.0 / (f.radius * f.radius));
    // Strength 0: no displacement, the radius of the drag all the same.
    EXPECT_EQ(a.warpFuncs[1].offsetX, 0.0);
    EXPECT_EQ(a.warpFuncs[1].offsetY, 0.0);
    EXPECT_NEAR(a.warpFuncs[1].radius, 0.1, 1e-9);
    // The list holds 255 warps at most.
    while (a.warpFuncs.size() < Fx::kImageWarpMostWarps)
        ASSERT_TRUE(a.addWarpFunc(Fx::ImageWarpFunction::Linear, 1, 1, 2, 2, 1.0f));
    // The assertion inside the loop also ends it: a refusal below the limit would leave the size
    // unchanged and the loop would not finish.
    EXPECT_FALSE(a.addWarpFunc(Fx::ImageWarpFunction::Linear, 1, 1, 2, 2, 1.0f));
}

TEST_F(ImageWarpEffectTest, ARunWarpsInOneStepRecordsItsLineAndReplaysToTheSamePixels) {
    Picture::canvas* c = Shown(32, 32);
    Image before = Noise(32, 32, 4);
    // The top byte gets a value that changes from pixel to pixel, so the later check on it would
    // notice a mask that moved along with the colours.
    for (size_t i = 0; i < before.size(); ++i) before[i] |= uint32_t(i * 5 % 256) << 24;
    Write(c, before);
    const int steps = Steps(c);
    Fx::ImageWarpArguments args;
    // importWarpFunc takes fractions of the square directly, so no effect rectangle has to be set
    // first. These values are multiples of 1/16, exact both as 2.30 fractions and in ten printed
    // decimals, which lets the recorded text be compared character by character.
    args.importWarpFunc(0, 0.5, 0.5, 0.125, 0.0625, 0.3125);
    args.importWarpFunc(2, 0.25, 0.625, -0.0625, 0.125, 0.1875);
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image warped = Read(c);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_NE(warped, before);
    // On 32 pixels the warps are centred at (16, 16) and (8, 20) with radii 10 and 6, while the
    // corner is more than 21 pixels from either centre.
    EXPECT_EQ(warped[0], before[0]) << "a corner no warp reaches";
    for (size_t i = 0; i < before.size(); ++i) ASSERT_EQ(warped[i] >> 24, before[i] >> 24) << "the canvas's mask";
    EXPECT_NE(recorded.find("image_warp fields 2\n"
                            "  vector_field type 0 x 0.5000000000 y 0.5000000000 dx 0.1250000000 dy 0.0625000000 "
                            "radius 0.3125000000\n"
                            "  vector_field type 2 x 0.2500000000 y 0.6250000000 dx -0.0625000000 dy 0.1250000000 "
                            "radius 0.1875000000\n"
                            "end_image_warp\n"),
              std::string::npos)
        << recorded;
    // The replay must start from the unwarped picture, or it would warp the result a second time.
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), warped) << "the line replays to the same pixels";
    EXPECT_EQ(again, recorded);
    Picture::undo(false);

    // Through a selection only the selected pixels change.
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{8, 8, 24, 24}, false));
    // Read once the selection is in place, so the comparison below covers the run alone. The
    // selection's far edges are exclusive: columns and rows 8 to 23 may change.
    const Image selected = Read(c);
    ASSERT_TRUE(Run(args, &recorded));
    const Image inside = Read(c);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (x < 8 || x >= 24 || y < 8 || y >= 24)
                ASSERT_EQ(inside[size_t(y * 32 + x)], selected[size_t(y * 32 + x)]) << x << "," << y;
    EXPECT_NE(inside, selected);
}

TEST_F(ImageWarpEffectTest, ListsTheEffectRefusesChangeNothing) {
    Picture::canvas* c = Shown(16, 16);
    const Image before = Noise(16, 16, 8);
    Write(c, before);
    const int steps = Steps(c);
    Fx::ImageWarpArguments empty;
    Fx::ImageWarpArguments unknown;
    unknown.importWarpFunc(0, 0.5, 0.5, 0.1, 0, 0.3);
    // Kind 3 follows a warp that is acceptable by itself, so an unchanged picture shows that the
    // list is refused as a whole and not run up to the bad entry.
    unknown.importWarpFunc(3, 0.5, 0.5, 0.1, 0, 0.3);
    for (Fx::ImageWarpArguments* a : {&empty, &unknown}) {
        std::string recorded;
        EXPECT_FALSE(Run(*a, &recorded));
        EXPECT_EQ(recorded.find("image_warp"), std::string::npos);
    }
    Fx::ImageWarpEffect effect;
    // Recording is asked for directly here, without a run before it, and has to refuse the same
    // list.
    EXPECT_FALSE(effect.record(&unknown));
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps);
}

TEST_F(ImageWarpEffectTest, TheLineIsHeldToItsRangesAndNeedsEveryWarpItCounts) {
    const struct Case {
        const char* line;
        // An empty list is readable as a line although the effect will not run it. A count larger
        // than the warps that follow, a missing field and a missing end line are refusals.
        const char* printed; // empty: refused
    } cases[] = {
        {"image_warp fields 1\n  vector_field type 1 x 0.5 y 0.25 dx -0.125 dy 0 radius 1\nend_image_warp\n",
         "image_warp fields 1\n  vector_field type 1 x 0.5000000000 y 0.2500000000 dx -0.1250000000 "
         "dy 0.0000000000 radius 1.0000000000\nend_image_warp\n"},
        {"image_warp fields 1\n  vector_field type 300 x 9 y -9 dx 0 dy 0 radius 0.5\nend_image_warp\n",
         "image_warp fields 1\n  vector_field type 255 x 1.9999999990686774 y -1.0000000000 dx 0.0000000000 "
         "dy 0.0000000000 radius 0.5000000000\nend_image_warp\n"},
        {"image_warp fields 0\nend_image_warp\n", "image_warp fields 0\nend_image_warp\n"},
        {"image_warp fields 2\n  vector_field type 0 x 0.5 y 0.5 dx 0 dy 0 radius 0.5\nend_image_warp\n", ""},
        {"image_warp fields 1\nend_image_warp\n", ""},
        {"image_warp fields 1\n  vector_field type 0 x 0.5 y 0.5 dx 0 dy 0\nend_image_warp\n", ""},
        {"image_warp fields 1\n  vector_field type 0 x 0.5 y 0.5 dx 0 dy 0 radius 0.5\n", ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        const std::string printed = ImageWarpPrinted(k.line, &read);
        EXPECT_EQ(read, *k.printed != 0);
        if (*k.printed) EXPECT_EQ(printed, k.printed);
    }
    // Values travel as 2.30 fractions to the nearest 2^-30; one read back is
    // written again as the same fraction, and 2 is held to 32 bits.
    const struct {
        // 0.1 * 2^30 is 107374182.4 and rounds down. 2.0 would give 2147483648, one more than a
        // signed 32-bit number holds, so it stops at 2147483647.
        double value;
        int32_t fraction;
    } fractions[] = {{1.0, 1073741824}, {-1.0, -1073741824}, {0.1, 107374182}, {2.0, 2147483647}, {0.0, 0}};
    for (const auto& k : fractions) {
        SCOPED_TRACE(k.value);
        EXPECT_EQ(Fx::image_warp_fraction(k.value), k.fraction);
        EXPECT_EQ(Fx::image_warp_fraction(Fx::image_warp_value(k.fraction)), k.fraction);
    }
    EXPECT_EQ(Fx::image_warp_carried(5.0), Fx::image_warp_value(2147483647));
    // The lower limit is -1, not the -2 that 32 bits could hold. NaN, which has no place in the
    // range, becomes 0.
    EXPECT_EQ(Fx::image_warp_carried(-5.0), -1.0);
    EXPECT_EQ(Fx::image_warp_carried(std::nan("")), 0.0);
    // Three warps: a header length of 76.
    Fx::ImageWarpArguments three;
    for (int i = 0; i < 3; ++i) three.importWarpFunc(0, 0.5, 0.5, 0.1, 0, 0.3);
    orvella_test::RecordingChannel channel;
    Fx::recordImageWarp(three);
    const std::vector<unsigned char> bytes = channel.bytes();
    bool found = false;
    // The bound adds to i because subtracting 10 from the unsigned size would wrap for a short
    // buffer. The length counts its own header: 8 bytes, 2 for the number of warps and 3 * 22 for
    // the warps make 76.
    for (size_t i = 0; i + 10 <= bytes.size(); ++i)
        if (bytes[i] == 0 && bytes[i + 1] == 113) {
            EXPECT_EQ((bytes[i + 4] << 24) | (bytes[i + 5] << 16) | (bytes[i + 6] << 8) | bytes[i + 7], 76);
            EXPECT_EQ((bytes[i + 8] << 8) | bytes[i + 9], 3);
            found = true;
            break;
        }
    // Without this, a stream in which the token was not found would pass with none of its bytes
    // checked.
    EXPECT_TRUE(found);
}

} // namespace
} // namespace effects_test
