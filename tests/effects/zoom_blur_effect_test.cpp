// Zoom Blur through the manager: a run records its line, which replays to the
// same pixels; lines hold their values to their ranges and the token keeps
// its length; refused amounts change nothing; only the selection changes; a
// run the user stops answers that it failed and leaves nothing.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "effects/focus/focus_filter_commands.h"
#include "effects/focus/zoom_blur_effect.h"
#include "resources/common_routines.h"
#include "resources/event_clock.h"
#include "resources/progress.h"
#include "selection/rect_selection.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

// Lines written by hand in these tests get these two lines in front before they are read or
// played; recorded text is played just as it was captured.
constexpr const char* kZoomScriptHead = "is_orvella_3\nscript_version_number version 15\n";

// A test writes the rings, runs the filter through the manager, and then compares pixels, step
// count and recorded text. Undo puts the first pixels back between runs, so each result is
// measured from the same start.
class ZoomBlurEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::ZoomBlurArguments>();
    }
    // Rings of two colours around (9, 7), so every radial smear shows.
    static Image Rings(int width, int height) {
        // The squared distance from (9, 7) is divided by 9 in whole numbers and its parity picks
        // the colour. At (12, 7) that is 9 / 9 = 1, odd, so 0x00E0C0A0; at (14, 7) it is 25 / 9 =
        // 2, even, so 0x00204060. The top byte stays 0 in both.
        Image out(size_t(width) * size_t(height));
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[size_t(y * width + x)] = ((x - 9) * (x - 9) + (y - 7) * (y - 7)) / 9 % 2 ? 0x00E0C0A0u : 0x00204060u;
        return out;
    }
    // The channel has to exist before the filter runs to catch its line, and its text is copied
    // out before it goes away. The text is handed over whether or not the run succeeded, which
    // lets the tests of refused and stopped runs check that no line was recorded.
    bool Run(Fx::ZoomBlurArguments& args, std::string* recorded = nullptr) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_focus_filter(Fx::kZoomBlurName, &args, Fx::kZoomBlurToken);
        if (recorded) *recorded = channel.text();
        return applied;
    }
};

TEST_F(ZoomBlurEffectTest, ARunRecordsItsLineWhichReplaysToTheSamePixels) {
    // The canvas is given height first and the rings width first: both are 20 columns by 16 rows.
    Picture::canvas* c = Shown(16, 20);
    const Image before = Rings(20, 16);
    Write(c, before);
    Fx::ZoomBlurArguments args;
    args.amount = 0.5;
    args.centreX = Fixed(9);
    args.centreY = Fixed(7.5);
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image once = Read(c);
    // Without this, an effect that did nothing would pass the replay comparison below.
    EXPECT_NE(once, before);
    EXPECT_NE(recorded.find("zoom_blur amount  0.50000 in 1 cen_x 9.0000 cen_y 7.5000\n"), std::string::npos)
        << recorded;
    // The replay must start from the untouched pixels; on top of the first run it would smear an
    // already smeared picture.
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), once);
    EXPECT_EQ(again, recorded);
}

// Three runs are compared with one another: neither centre value set, both set to the middle, and
// only one set.
TEST_F(ZoomBlurEffectTest, WithoutACentreTheMiddleOfTheTargetIsTaken) {
    Picture::canvas* c = Shown(16, 20);
    const Image before = Rings(20, 16);
    Write(c, before);
    Fx::ZoomBlurArguments unset;
    std::string recorded;
    ASSERT_TRUE(Run(unset, &recorded));
    const Image middle = Read(c);
    Picture::undo(false);
    // Its line's text plays back to the middle again.
    ASSERT_TRUE(Play(recorded));
    EXPECT_EQ(Read(c), middle) << recorded;
    Picture::undo(false);
    Fx::ZoomBlurArguments given;
    // The target is 20 wide and 16 high, so its middle is (10, 8).
    given.centreX = Fixed(10);
    given.centreY = Fixed(8);
    ASSERT_TRUE(Run(given));
    EXPECT_EQ(Read(c), middle);
    Picture::undo(false);
    // Only one of the two unset: the value is a place like any other.
    Fx::ZoomBlurArguments half;
    // centreX keeps its unset value, which now counts as a real column far outside the picture, so
    // the smear differs from the one around the middle.
    half.centreY = Fixed(8);
    ASSERT_TRUE(Run(half));
    EXPECT_NE(Read(c), middle);
}

// Each case goes from text to session bytes and back to text. Amount and in are held to 0 to 1 (3
// becomes 1, -2 becomes 0), while the centre may lie outside the picture, even at negative places.
// A missing, swapped, extra or unreadable word refuses the whole line instead of filling in a
// default.
TEST_F(ZoomBlurEffectTest, LinesHoldTheirValuesToTheirRanges) {
    const struct {
        const char* values;
        const char* printed; // empty: refused
    } cases[] = {
        {"amount 0.25 in 0 cen_x 100 cen_y 50", "zoom_blur amount  0.25000 in 0 cen_x 100.0000 cen_y 50.0000\n"},
        {"amount 3 in 7 cen_x -4.5 cen_y 0", "zoom_blur amount  1.00000 in 1 cen_x -4.5000 cen_y 0.0000\n"},
        {"amount -1 in -2 cen_x 0 cen_y 0", "zoom_blur amount  0.00000 in 0 cen_x 0.0000 cen_y 0.0000\n"},
        // The centre as the text of an unset one prints it (read back as the
        // unset value); one too far for 16.16 is refused, its line's reader
        // holding none.
        {"amount 0.1 in 0 cen_x 32768.0000 cen_y 32768.0000",
         "zoom_blur amount  0.10000 in 0 cen_x 32768.0000 cen_y 32768.0000\n"},
        {"amount 0.1 in 0 cen_x 0 cen_y 99999999", ""},
        {"amount 0.1 in 0 cen_x -99999999 cen_y 0", ""},
        {"amount 0.5 in 1 cen_x 3", ""},
        {"amount 0.5 in 1 cen_y 3 cen_x 3", ""},
        {"amount 0.5 in 1 cen_x 3 cen_y 3 extra", ""},
        {"amount x in 1 cen_x 3 cen_y 3", ""},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.values);
        bool read = false;
        const std::vector<unsigned char> bytes =
            orvella_test::session_from_text(std::string(kZoomScriptHead) + "zoom_blur " + k.values + "\n", &read);
        // The first character of printed is tested: an empty string starts with its terminating
        // zero and marks a line that must not be read.
        EXPECT_EQ(read, *k.printed != 0);
        const std::string text = orvella_test::session_to_text(bytes);
        if (*k.printed)
            EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else
            EXPECT_EQ(text.find("zoom_blur"), std::string::npos) << text;
    }
    // The header, the amount as a double of twelve bytes, in and the centre: 30 bytes.
    orvella_test::RecordingChannel channel;
    // The line is recorded directly, with default arguments and without running the filter, so no
    // canvas is needed.
    Fx::rec_zoom_blur(Fx::ZoomBlurArguments{});
    const std::vector<unsigned char> bytes = channel.bytes();
    const unsigned char head[] = {1, 2, 0, 0, 0, 0, 0, 30};
    // The search accepts the header at whatever offset the channel holds it, so bytes recorded
    // ahead of the line do not matter.
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(head), std::end(head)), bytes.end());
}

TEST_F(ZoomBlurEffectTest, AmountsOutsideZeroToOneChangeNothing) {
    Picture::canvas* c = Shown(12, 12);
    const Image before = Rings(12, 12);
    Write(c, before);
    // Counted after the picture is written, so that a difference later can only come from a run.
    const int steps = Steps(c);
    // Both ends are missed by a hundredth. NaN needs its own case because every ordered comparison
    // with it is false, so a check that only asks for below 0 or above 1 would let it through.
    for (const double amount : {-0.01, 1.01, std::numeric_limits<double>::quiet_NaN()}) {
        SCOPED_TRACE(amount);
        Fx::ZoomBlurArguments args;
        args.amount = amount;
        std::string recorded;
        EXPECT_FALSE(Run(args, &recorded));
        EXPECT_EQ(recorded.find("zoom_blur"), std::string::npos);
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
    }
}

// The ends of the amount run: 1 (the whole smear) from the menu and from a
// line that asks for more, which the line holds to 1; 0 runs as well.
TEST_F(ZoomBlurEffectTest, TheLargestAmountRunsFromTheMenuAndFromALine) {
    Picture::canvas* c = Shown(12, 12);
    const Image before = Rings(12, 12);
    Write(c, before);
    const int steps = Steps(c);
    Fx::ZoomBlurArguments args;
    args.amount = 1.0;
    args.centreX = Fixed(6);
    args.centreY = Fixed(6);
    std::string recorded;
    ASSERT_TRUE(Run(args, &recorded));
    const Image smeared = Read(c);
    EXPECT_NE(smeared, before) << "the pixels change";
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_NE(recorded.find("zoom_blur amount  1.00000 in 1 cen_x 6.0000 cen_y 6.0000\n"), std::string::npos)
        << recorded;
    Picture::undo(false);
    // A line's 3 is held to 1 before the run, so both lines must give the menu's pixels, whereas
    // the same excess passed directly as an argument is refused. The undo at the end of each pass
    // brings the step count back for the next.
    for (const char* amount : {"1", "3"}) {
        SCOPED_TRACE(amount);
        ASSERT_TRUE(Play(std::string(kZoomScriptHead) + "zoom_blur amount " + amount + " in 1 cen_x 6 cen_y 6\n"));
        EXPECT_EQ(Read(c), smeared);
        EXPECT_EQ(Steps(c), steps + 1);
        Picture::undo(false);
    }
    // An amount of 0 counts as a run that was applied: it answers true and adds its own step.
    args.amount = 0.0;
    EXPECT_TRUE(Run(args, &recorded));
    EXPECT_EQ(Steps(c), steps + 1);
}

TEST_F(ZoomBlurEffectTest, OnlyTheSelectedPixelsChangeAndEachKeepsItsMaskByte) {
    Picture::canvas* c = Shown(16, 16);
    Image before = Rings(16, 16);
    // The top byte cycles through 0 to 6, so neighbours in a row differ, and so do neighbours in a
    // column (16 % 7 = 2). A mask byte smeared along with the colour would therefore show.
    for (size_t i = 0; i < before.size(); ++i)
        before[i] |= uint32_t(i % 7) << 24;
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{4, 4, 12, 12}, false));
    Write(c, before);
    Fx::ZoomBlurArguments args;
    // The centre is left unset. The canvas and the selection share the same middle, (8, 8), so
    // this test does not depend on which of them is taken.
    args.amount = 0.8;
    ASSERT_TRUE(Run(args));
    const Image after = Read(c);
    bool changed = false;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const size_t i = size_t(y * 16 + x);
            // The right and bottom edges are exclusive: columns and rows 4 to 11 are selected.
            const bool inside = x >= 4 && x < 12 && y >= 4 && y < 12;
            if (!inside) EXPECT_EQ(after[i], before[i]) << x << "," << y;
            changed = changed || after[i] != before[i];
            EXPECT_EQ(after[i] >> 24, before[i] >> 24) << x << "," << y;
        }
    // Guards against a run that touches nothing, which would satisfy both checks in the loop.
    EXPECT_TRUE(changed);
}

TEST_F(ZoomBlurEffectTest, ARunTheUserStopsFailsAndLeavesNeitherPixelsNorStepNorLine) {
    Picture::canvas* c = Shown(30, 36);
    const Image before = Rings(36, 30);
    Write(c, before);
    const int steps = Steps(c);
    // These are globals shared with other tests, so their values are kept and put back after the
    // run. The run is made with stopping allowed and progress not suppressed.
    const bool allowed = g_abortOperationIsAllowed, suppressed = wk_suppress_progress;
    g_abortOperationIsAllowed = true;
    wk_suppress_progress = false;
    // Says no five times and yes from the sixth question on, so the stop arrives after the run has
    // begun asking and not at its first question.
    struct ZoomCancelLater : IEventClock {
        int asked = 0;
        bool user_cancelled() override { return ++asked > 5; }
    } cancelling;
    EventClock::set(&cancelling);
    Fx::ZoomBlurArguments args;
    args.amount = 0.6;
    std::string recorded;
    const bool applied = Run(args, &recorded);
    // The clock points at a local object, so it is taken out before that object goes out of scope,
    // and before the checks below read the canvas.
    EventClock::set(nullptr);
    g_abortOperationIsAllowed = allowed;
    wk_suppress_progress = suppressed;
    EXPECT_FALSE(applied) << "the effect answers what its pass did";
    // Shows that the run got as far as the yes, and so did not fail earlier for some other reason.
    EXPECT_GT(cancelling.asked, 5);
    EXPECT_EQ(Read(c), before);
    EXPECT_EQ(Steps(c), steps);
    EXPECT_EQ(recorded.find("zoom_blur"), std::string::npos) << recorded;
}

} // namespace
} // namespace effects_test
