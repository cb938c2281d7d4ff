// Maze through the effects framework: a run draws the built maze in its two
// colours at the rectangle's corner in one undo step, records its line and
// replays to the same pixels; a selection limits the walls; the solution is
// red; a rectangle too small or a maze whose arrays are refused changes
// nothing after its alert; and the line's ranges and token.
#include "effects_fixture.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "effects/esoterica/maze_effect.h"
#include "imaging/maze.h"
#include "resources/alerts.h"
#include "script/playback.h"
#include "selection/rect_selection.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

// Runs the maze effect on a shown canvas and compares the pixels, undo steps, alerts and recorded
// line with values the tests work out themselves. A test fills the canvas with Masked noise, calls
// Run with Settings, and reads the canvas back to compare it with Expected, which paints the same
// maze pixel by pixel. Playback tests feed a line or stored bytes to the script player instead and
// look for the same picture. The alert presenter sits in a slot shared by the program, so it must
// be swapped in after the base set-up and put back before the base tear-down.
class MazeEffectTest : public EffectsTest {
protected:
    void SetUp() override {
        EffectsTest::SetUp();
        AttachDeclaredLines<Fx::MazeArguments>();
        // The slot hands back the presenter it held, and TearDown needs that pointer. The recorder
        // is a member of this fixture, so a slot left pointing at it would dangle once the test
        // ends.
        previousAlerts = Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
    }
    void TearDown() override {
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(previousAlerts);
        EffectsTest::TearDown();
    }
    // The two colours have six different bytes, so a swapped channel or colour shows up in the
    // recorded line: 0x102030 prints as 16 32 48 and 0xE0D0C0 as 224 208 192. The pattern fields
    // keep their defaults.
    static Fx::MazeSettings Settings(int thickness, int32_t seed, bool solve = false) {
        Fx::MazeSettings s;
        s.thickness = int16_t(thickness);
        s.seed = seed;
        s.showSolution = solve ? 1 : 0;
        s.mazeColour = 0x102030;
        s.backgroundColour = 0xE0D0C0;
        return s;
    }
    // The channel lives just for this call, and its text is copied out whether or not the effect
    // applied, so a refused run can be checked for having recorded nothing.
    bool Run(const Fx::MazeSettings& s, std::string* recorded) {
        orvella_test::RecordingChannel channel;
        const bool applied = Fx::run_maze(s);
        *recorded = channel.text();
        return applied;
    }
    // The picture a maze of `s` gives over `before` (width x height), every
    // pixel keeping its mask byte; the solution's squares red.
    static Image Expected(const Image& before, int width, int height, const Fx::MazeSettings& s) {
        // The expected picture comes from the same maze builder with the same seed, so this checks
        // how squares become pixels and not how the passages are carved.
        Im::Maze m;
        Im::MazeSpec spec;
        // Rows come from the height and columns from the width; swapping them would still pass on
        // a square canvas, which is why some tests use 30 by 24.
        spec.postRows = Im::Maze::posts_along(height, s.thickness);
        spec.postColumns = Im::Maze::posts_along(width, s.thickness);
        spec.seed = s.seed;
        spec.solve = s.showSolution != 0;
        // EXPECT and not ASSERT, since a fatal assertion cannot return from a function that yields
        // a value.
        EXPECT_EQ(m.build(spec), Im::MazeBuild::built);
        std::set<std::pair<int, int>> red;
        // Positions are (row, column) pairs, the order in which the lookup below asks for them.
        for (const auto& p : m.solution_positions()) red.insert(p);
        Image out = before;
        const int t = s.thickness;
        // The loop ends where the maze does, so pixels right of it and below it stay as they were
        // in `before`. At thickness 3, 24 pixels of height fit 4 posts, 2 x 3 x 4 - 3 = 21, and
        // the last 3 rows are left alone.
        for (int y = 0; y < m.rows() * t; ++y)
            for (int x = 0; x < m.columns() * t; ++x) {
                // Each square of the maze is t by t pixels: with t = 3, x = 7 falls in column 2,
                // which spans pixels 6 to 8.
                const int r = y / t, c = x / t;
                // Red is tested first, so a square on the solution is red whatever the wall test
                // would say.
                const uint32_t colour = red.count({r, c}) != 0 ? 0xFF0000u
                                        : m.wall(r, c)         ? s.mazeColour
                                                               : s.backgroundColour;
                uint32_t& p = out[size_t(y) * size_t(width) + size_t(x)];
                p = (p & 0xFF000000u) | colour;
            }
        return out;
    }
    static Image Masked(int width, int height, unsigned seed) {
        Image image = Noise(width, height, seed);
        // 13 shares no factor with 256, so any 256 pixels in a row have 256 different values
        // merged into their top bytes. A draw that overwrote the mask byte would then differ from
        // the expected picture.
        for (size_t i = 0; i < image.size(); ++i) image[i] |= uint32_t(i * 13 % 256) << 24;
        return image;
    }

    orvella_test::ShippedStrings strings;
    orvella_test::RecordingAlertPresenter alerts;
    Zantiq::Orvella::Resources::IAlertPresenter* previousAlerts = nullptr;
};

TEST_F(MazeEffectTest, ARunDrawsTheMazeInOneStepRecordsItsLineAndReplaysToTheSamePixels) {
    // 2 x 3 x 5 - 3 = 27 pixels across fit 5 posts exactly; 3 of the 30 stay.
    Picture::canvas* c = Shown(24, 30);
    const Image before = Masked(30, 24, 11);
    Write(c, before);
    const int steps = Steps(c);
    const Fx::MazeSettings s = Settings(3, 2024);
    std::string recorded;
    ASSERT_TRUE(Run(s, &recorded));
    const Image drawn = Read(c);
    EXPECT_EQ(drawn, Expected(before, 30, 24, s));
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_NE(recorded.find("maze patterned 0 patnum 0 show_solution 0 seed 2024 thickness 3 red1 16 green1 32 "
                            "blue1 48 red2 224 green2 208 blue2 192\n"),
              std::string::npos)
        << recorded;
    // Undoing first proves that the single step holds the whole change, and gives the playback
    // below the same starting pixels as the first run.
    Picture::undo(false);
    EXPECT_EQ(Read(c), before);

    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), drawn);
    // Playing the line records it anew, and the text must come out identical, so a recording can
    // be replayed and recorded repeatedly without drifting.
    EXPECT_EQ(again, recorded);
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(MazeEffectTest, TheSolutionIsPaintedRedFromEntranceToExit) {
    Picture::canvas* c = Shown(41, 41);
    const Image before = Masked(41, 41, 5);
    Write(c, before);
    const Fx::MazeSettings s = Settings(1, 77, true);
    std::string recorded;
    ASSERT_TRUE(Run(s, &recorded));
    const Image drawn = Read(c);
    EXPECT_EQ(drawn, Expected(before, 41, 41, s));
    // At thickness 1 a square is one pixel, and 41 = 2 x 21 - 1 fits 21 posts exactly, so the maze
    // fills the canvas. Index 1 is row 0, column 1, an opening in the top border; the exit is row
    // 40, column 39, in the bottom one.
    EXPECT_EQ(drawn[1] & 0xFFFFFFu, 0xFF0000u) << "the entrance";
    EXPECT_EQ(drawn[size_t(40) * 41 + 39] & 0xFFFFFFu, 0xFF0000u) << "the exit";
    EXPECT_NE(recorded.find("show_solution 1"), std::string::npos);
}

TEST_F(MazeEffectTest, ASelectionLimitsTheWalls) {
    Picture::canvas* c = Shown(20, 20);
    Write(c, Masked(20, 20, 3));
    ASSERT_TRUE(Zantiq::Orvella::Selection::make_new_rect_selection(c, Rect{2, 2, 18, 18}, false));
    // The baseline is read after the selection is made, so whatever making it does to the pixels
    // is not counted as the maze's work.
    const Image selected = Read(c);
    const Fx::MazeSettings s = Settings(2, 9);
    std::string recorded;
    ASSERT_TRUE(Run(s, &recorded));
    const Image drawn = Read(c);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            const size_t i = size_t(y) * 20 + size_t(x);
            // Right and bottom are exclusive: the selection holds pixels 2 to 17 each way, and 18
            // and 19 must stay untouched.
            if (x < 2 || y < 2 || x >= 18 || y >= 18) EXPECT_EQ(drawn[i], selected[i]) << x << "," << y;
        }
    // Without this check a run that drew nothing at all would pass the loop above.
    EXPECT_NE(drawn, selected);
}

TEST_F(MazeEffectTest, ARunThatCannotDrawChangesNothingAfterItsAlert) {
    struct Case {
        const char* what;
        int thickness;
        unsigned refused;
        bool solve;
        const char* alert;
    } cases[] = {
        {"fewer than two posts across", 4, 0, false, "1_577"},
        {"the path buffer refused", 1, Im::kMazePathArray, true, "1_11"},
        {"the nets refused", 1, Im::kMazeNetArray, false, "1_11"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        alerts.shown.clear();
        Picture::canvas* c = Shown(10, 11);
        const Image before = Masked(11, 10, 1);
        Write(c, before);
        auto* effect = dynamic_cast<Fx::MazeEffect*>(manager->findEffect(Fx::kMazeName));
        ASSERT_NE(effect, nullptr);
        // The refusal is set on the maze object that the registered effect owns, so it would
        // outlast this case. It is cleared right after the run, before the checks that could end
        // the test early.
        effect->maze().refusedArrays = k.refused;
        const int steps = Steps(c);
        std::string recorded;
        EXPECT_FALSE(Run(Settings(k.thickness, 3, k.solve), &recorded));
        effect->maze().refusedArrays = 0;
        EXPECT_EQ(Read(c), before);
        EXPECT_EQ(Steps(c), steps);
        EXPECT_EQ(recorded.find("maze"), std::string::npos);
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0], orvella_test::RecordingAlertPresenter::textOf(k.alert));
        // The comparison above would also hold if both sides were the same placeholder, so a text
        // containing "missing" is ruled out separately.
        EXPECT_EQ(alerts.shown[0].find("missing"), std::string::npos) << alerts.shown[0];
    }
}

TEST_F(MazeEffectTest, ALineHoldsItsValuesToTheirRangesAndTheTokenIsTwentyEightBytes) {
    const std::string head = "is_orvella_3\nscript_version_number version 15\n";
    const std::string rest = " red1 1 green1 2 blue1 3 red2 4 green2 5 blue2 6\n";
    // An out-of-range pattern number or switch is pulled into range, while a bad thickness, a
    // missing value or an extra one refuses the line. 70000 does not fit the 16-bit thickness,
    // whose largest value, 32767, is accepted.
    struct Case {
        std::string line;
        const char* printed; // empty: refused
    } cases[] = {
        {"maze patterned 1 patnum 2 show_solution 1 seed -99 thickness 7" + rest,
         "maze patterned 1 patnum 2 show_solution 1 seed -99 thickness 7"},
        // A pattern above 2 is the last one; booleans above 1 are 1.
        {"maze patterned 5 patnum 9 show_solution 3 seed 0 thickness 1" + rest,
         "maze patterned 1 patnum 2 show_solution 1 seed 0 thickness 1"},
        {"maze patterned 0 patnum -4 show_solution 0 seed 2147483647 thickness 32767" + rest,
         "maze patterned 0 patnum 0 show_solution 0 seed 2147483647 thickness 32767"},
        // A thickness below 1 would divide by nothing: refused.
        {"maze patterned 0 patnum 0 show_solution 0 seed 1 thickness 0" + rest, ""},
        {"maze patterned 0 patnum 0 show_solution 0 seed 1 thickness -3" + rest, ""},
        {"maze patterned 0 patnum 0 show_solution 0 seed 1 thickness 70000" + rest, ""},
        {"maze patterned 0 patnum 0 show_solution 0 seed 1\n", ""},
        {"maze patterned 0 patnum 0 show_solution 0 seed 1 thickness 2" + std::string(" red1 1\n"), ""},
        {"maze patterned 0 patnum 0 show_solution 0 seed 1 thickness 2 red1 1 green1 2 blue1 3 red2 4 "
         "green2 5 blue2 6 extra 1\n",
         ""},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.line);
        bool read = false;
        const std::vector<unsigned char> bytes = orvella_test::session_from_text(head + k.line, &read);
        EXPECT_EQ(read, *k.printed != 0);
        // The bytes are turned back into text, so `printed` shows the values as stored after
        // clamping. It stops before the colours and is looked for as a part of the text.
        const std::string text = orvella_test::session_to_text(bytes);
        if (*k.printed) EXPECT_NE(text.find(k.printed), std::string::npos) << text;
        else EXPECT_EQ(text.find("maze"), std::string::npos) << text;
    }
    Fx::MazeSettings s;
    s.seed = 0x01020304;
    s.mazeColour = 0x0A0B0C;
    orvella_test::RecordingChannel channel;
    Fx::rec_maze(s);
    const std::vector<unsigned char> bytes = channel.bytes();
    // Numbers are stored high byte first. 1, 4 is 0x0104 = 260, the token number the next test
    // patches, and 28 is the length including the 8 header bytes: three shorts, the 4-byte seed,
    // the short thickness and two 4-byte colours make the other 20. Thickness 8 and the white
    // background are defaults.
    const unsigned char token[] = {1, 4, 0, 0, 0, 0, 0, 28, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 0, 8, 0, 10, 11, 12,
                                   0, 0xFF, 0xFF, 0xFF};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(token), std::end(token)), bytes.end());
}

// A stored token may hold a switch as any 16-bit value: one of 5 draws the
// maze the switch on draws and is recorded again as 1.
TEST_F(MazeEffectTest, AStoredSwitchOfFiveDrawsAsOnAndIsRecordedAgainAsOne) {
    const std::string line = "is_orvella_3\nscript_version_number version 15\n"
                             "maze patterned 1 patnum 1 show_solution 1 seed 7 thickness 3 red1 16 green1 32 "
                             "blue1 48 red2 224 green2 208 blue2 192\n";
    Picture::canvas* c = Shown(24, 30);
    const Image before = Masked(30, 24, 11);
    Write(c, before);
    std::string recorded;
    ASSERT_TRUE(Play(line, &recorded));
    const Image drawn = Read(c);
    ASSERT_NE(drawn, before);
    // Text cannot carry a 5 this far, because reading a line turns a switch above 1 into 1, so the
    // value is patched into the finished bytes.
    const std::vector<unsigned char> once = orvella_test::session_from_text(line);
    // Patterned follows the header; the solution switch the pattern number.
    for (const uint32_t at : {8u, 12u}) {
        SCOPED_TRACE(at);
        Write(c, before);
        const std::vector<unsigned char> stored = orvella_test::session_with_short(once, 260, at, 5);
        // Shows that the patch really changed a byte; otherwise the loop would replay the
        // unpatched session and prove nothing.
        ASSERT_NE(stored, once);
        orvella_test::RecordingChannel channel;
        EXPECT_TRUE(playback_session(stored.data(), stored.size(), "maze", false));
        EXPECT_EQ(channel.text(), recorded);
        EXPECT_EQ(Read(c), drawn);
    }
    EXPECT_TRUE(alerts.shown.empty());
}

TEST_F(MazeEffectTest, StoredTokensOutsideTheRangesAreRefused) {
    // Each entry breaks one value: the pattern number as 3 and as -1, outside 0 to 2, then the
    // thickness as 0. Such values are refused here, whereas a text line has its pattern number
    // clamped.
    for (const Fx::MazeSettings& bad : {Fx::MazeSettings{0, 0, 3, 1, 8, 0, 0xFFFFFF},
                                        Fx::MazeSettings{0, 0, -1, 1, 8, 0, 0xFFFFFF},
                                        Fx::MazeSettings{0, 0, 0, 1, 0, 0, 0xFFFFFF}}) {
        EXPECT_FALSE(Fx::maze_settings_valid(bad));
        Fx::MazeArguments args;
        args.maze = bad;
        EXPECT_FALSE(manager->findEffect(Fx::kMazeName)->acceptsArguments(&args));
    }
    EXPECT_TRUE(Fx::maze_settings_valid(Fx::MazeSettings{}));
}

// The dialog's background starts at 0xFFFFFFFF: a colour's top byte goes
// into the arguments and the token as it is, the pixels keep their own mask
// byte, and the recorded token plays back to the same maze.
TEST_F(MazeEffectTest, AColoursTopByteIsCarriedButNeverDrawn) {
    Picture::canvas* c = Shown(24, 30);
    const Image before = Masked(30, 24, 7);
    Write(c, before);
    Fx::MazeSettings s = Settings(3, 5);
    s.mazeColour = 0xFF102030u;
    s.backgroundColour = 0xFFFFFFFFu;
    // Expected merges the colour into the pixel with an OR, so a colour with 0xFF on top would
    // force the mask byte to 0xFF. The plain copy gives the picture in which the masks survive.
    Fx::MazeSettings plain = s;
    plain.mazeColour = 0x102030u;
    plain.backgroundColour = 0xFFFFFFu;
    EXPECT_TRUE(Fx::maze_settings_valid(s));
    orvella_test::RecordingChannel channel;
    ASSERT_TRUE(Fx::run_maze(s));
    const Image drawn = Read(c);
    EXPECT_EQ(drawn, Expected(before, 30, 24, plain));
    const std::vector<unsigned char> bytes = channel.bytes();
    const unsigned char colours[] = {0xFF, 0x10, 0x20, 0x30, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_NE(std::search(bytes.begin(), bytes.end(), std::begin(colours), std::end(colours)), bytes.end())
        << "the token carries both top bytes";
    // Playing over the finished maze would leave the same pixels even if playback did nothing, so
    // the picture is put back first.
    Picture::undo(false);
    ASSERT_EQ(Read(c), before);
    ASSERT_TRUE(playback_session(bytes.data(), bytes.size(), "maze", false));
    EXPECT_EQ(Read(c), drawn) << "the stored token plays";
    EXPECT_TRUE(alerts.shown.empty());
}

} // namespace
} // namespace effects_test
