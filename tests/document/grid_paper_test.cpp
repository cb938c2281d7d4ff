// Grid paper painted into pixels, its script command, and the grid kind's
// preference text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "document/edit_commands.h"
#include "document/grid_paper.h"
#include "document/grid_type.h"
#include "document_fixture.h"
#include "platform/prefvalues/qzv_pref.h"
#include "resources/alerts.h"
#include "script/playback.h"
#include "script/script_in.h"
#include "script/script_out.h"
#include "script/session.h"
#include "script/vocabulary.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"
#include "support/test_support.h"
#include "utility/color_mix.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace {

// The top byte of a pixel is its mask and is 0 in these three colours, so pixels take the pattern
// in full and can be compared as whole values.
constexpr uint32_t kLine = 0x00102030u;
constexpr uint32_t kBack = 0x00F0F0F0u;
constexpr uint32_t kOld = 0x00445566u;

class GridPaperTest : public doc_test::DocumentTest {
protected:
    Picture::picture* Paper(int side, uint32_t fill = kOld) { return MakeCanvas(side, side, fill); }
    // Sets only what the tests vary. Spacing and offset keep their defaults, 12 and 0, and the
    // line positions expected below depend on them.
    static GridPaperArguments Grid(int16_t kind, float thickness = 1.0f) {
        GridPaperArguments a;
        a.kind = kind;
        a.thickness = thickness;
        a.line_color = kLine;
        a.background_color = kBack;
        return a;
    }
    // The tile store takes the row before the column, unlike this helper. If the read fails the
    // test is marked as failed and 0 is returned.
    static uint32_t At(Picture::picture* p, int x, int y) {
        uint32_t v = 0;
        EXPECT_TRUE(tile_store::get_row(p->pixel_db.get(), y, x, 1, &v));
        return v;
    }
    static void Put(Picture::picture* p, int x, int y, uint32_t v) {
        ASSERT_TRUE(tile_store::put_row(p->pixel_db.get(), y, x, 1, &v));
    }
    // Rect is filled in the order top, left, bottom, right, so the height comes before the width.
    static Rect Whole(Picture::picture* p) { return Rect{0, 0, p->height, p->width}; }
};

TEST_F(GridPaperTest, EachKindPaintsItsLinesHalfAThicknessBeforeTheirPositions) {
    // Spacing 12 from 0: the lines of 0, 12 and 24 fall on -1 (clipped), 11
    // and 23.
    const std::set<int> lines{11, 23};
    struct Case {
        int16_t kind;
        std::function<bool(int x, int y)> onLine;
    };
    // Kind 1 paints where either coordinate is on a line and kind 4 only where both are, which
    // leaves single dots. Kinds 0 and 7 have no lines, yet the call still succeeds and fills the
    // rectangle with the background.
    const Case cases[] = {
        {1, [&](int x, int y) { return lines.count(x) || lines.count(y); }},
        {2, [&](int x, int) { return lines.count(x) > 0; }},
        {3, [&](int, int y) { return lines.count(y) > 0; }},
        {4, [&](int x, int y) { return lines.count(x) && lines.count(y); }},
        {0, [](int, int) { return false; }},
        {7, [](int, int) { return false; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.kind);
        Picture::picture* p = Paper(24);
        ASSERT_NE(p, nullptr);
        Rect r = Whole(p);
        ASSERT_TRUE(do_grid_paper(p, Grid(k.kind), &r, false));
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 24; ++x)
                ASSERT_EQ(At(p, x, y), k.onLine(x, y) ? kLine : kBack) << x << "," << y;
    }
}

TEST_F(GridPaperTest, ThicknessRoundsHalvesDown) {
    struct Case {
        float thickness;
        std::set<int> columns;
    };
    // A line starts at its position less half the thickness, rounded down. For 3.0 that is 12 -
    // 1.5 = 10.5, so columns 10 to 12 are painted; the line at 0 keeps only column 0, and the one
    // at 24 keeps 22 and 23.
    const Case cases[] = {
        {1.0f, {11, 23}},
        {1.5f, {11, 23}},         // one pixel
        {1.6f, {0, 11, 12, 23}},  // two pixels from 0.8 before each position
        {3.0f, {0, 10, 11, 12, 22, 23}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.thickness);
        Picture::picture* p = Paper(24);
        ASSERT_NE(p, nullptr);
        Rect r = Whole(p);
        ASSERT_TRUE(do_grid_paper(p, Grid(2, k.thickness), &r, false));
        std::set<int> painted;
        // Kind 2 draws vertical lines only, so one row is enough to see which columns were
        // painted.
        for (int x = 0; x < 24; ++x)
            if (At(p, x, 5) == kLine) painted.insert(x);
        EXPECT_EQ(painted, k.columns);
    }
}

// Both prepared pixels lie between the lines, so the pattern offers them the background colour.
// With replaceAll the colour is replaced whatever the mask says, but the mask byte itself survives
// in both modes.
TEST_F(GridPaperTest, MaskBytesDecideWhatTakesThePattern) {
    for (const bool replaceAll : {false, true}) {
        SCOPED_TRACE(replaceAll);
        Picture::picture* p = Paper(24);
        ASSERT_NE(p, nullptr);
        Put(p, 2, 2, 0xFF445566u); // protected
        Put(p, 3, 2, 0x80445566u); // half
        Rect r = Whole(p);
        ASSERT_TRUE(do_grid_paper(p, Grid(1), &r, replaceAll));
        if (replaceAll) {
            EXPECT_EQ(At(p, 2, 2), 0xFF000000u | kBack);
            EXPECT_EQ(At(p, 3, 2), 0x80000000u | kBack);
        } else {
            EXPECT_EQ(At(p, 2, 2), 0xFF445566u);
            const uint32_t mixed = At(p, 3, 2);
            EXPECT_EQ(mixed >> 24, 0x80u);
            // The weight of the pattern falls as the mask rises. 257 stretches a byte to 16 bits
            // (257 * 255 = 65535), so mask 0x80 leaves 65535 - 32896 = 32639, about half, and mask
            // 0xFF would leave 0.
            EXPECT_EQ(mixed & 0x00FFFFFFu,
                      Utility::mix_colors(0x00445566u, kBack, uint16_t(65535 - 257 * 128)));
            // These two checks make sure that the pixel was really blended, in case the mixing
            // function simply returned one of its inputs.
            EXPECT_NE(mixed & 0x00FFFFFFu, kBack);
            EXPECT_NE(mixed & 0x00FFFFFFu, kOld);
        }
    }
}

TEST_F(GridPaperTest, TransparentPaperKeepsThePixelsBetweenTheLines) {
    Picture::picture* p = Paper(24);
    ASSERT_NE(p, nullptr);
    // Transparency affects only the background: columns and rows 11 and 23 are still drawn, while
    // (12, 12), just past a crossing, keeps its old colour.
    GridPaperArguments a = Grid(1);
    a.transparent = true;
    Rect r = Whole(p);
    ASSERT_TRUE(do_grid_paper(p, a, &r, false));
    EXPECT_EQ(At(p, 11, 3), kLine);
    EXPECT_EQ(At(p, 3, 23), kLine);
    EXPECT_EQ(At(p, 3, 3), kOld);
    EXPECT_EQ(At(p, 12, 12), kOld);
}

TEST_F(GridPaperTest, OnlyTheRectangleIsPaintedAndLinesFollowTheCanvasPosition) {
    Picture::picture* p = Paper(24);
    ASSERT_NE(p, nullptr);
    p->h = 5; // the picture's pixel 0 lies at canvas x 5
    // The right edge is 12 in picture pixels, not canvas pixels. The next line, at canvas x 23,
    // would fall on picture column 18, but that is outside the rectangle and stays untouched.
    Rect r{0, 0, 24, 12};
    ASSERT_TRUE(do_grid_paper(p, Grid(2), &r, false));
    EXPECT_EQ(At(p, 6, 0), kLine); // canvas x 11
    EXPECT_EQ(At(p, 5, 0), kBack);
    EXPECT_EQ(At(p, 18, 0), kOld); // beyond the rectangle
    p->h = 0;
}

TEST_F(GridPaperTest, AFarOffOffsetStillPaintsEveryRowOnce) {
    Picture::picture* p = Paper(24);
    ASSERT_NE(p, nullptr);
    GridPaperArguments a = Grid(1);
    // Neighbouring floats near 1e20 are millions of millions apart, so adding a spacing of 12
    // changes nothing, and the value does not fit an int either. A loop that steps from line to
    // line in such numbers might never end.
    a.offset_x = 1e20f; // far beyond the float's whole-pixel precision
    a.offset_y = -1e20f;
    Rect r = Whole(p);
    ASSERT_TRUE(do_grid_paper(p, a, &r, false));
    // The exact columns cannot be predicted at this precision, so only the range is checked. The
    // upper bound of 24 allows for row 5 lying wholly on a horizontal line.
    int lines = 0;
    for (int x = 0; x < 24; ++x) lines += At(p, x, 5) == kLine ? 1 : 0;
    EXPECT_GE(lines, 1);
    EXPECT_LE(lines, 24);
}

TEST_F(GridPaperTest, UnsoundSettingsPaintNothing) {
    Picture::picture* p = Paper(24);
    ASSERT_NE(p, nullptr);
    struct Case {
        const char* what;
        std::function<void(GridPaperArguments&)> spoil;
    };
    // Each case spoils one field of an otherwise valid grid, so a refusal can be traced to that
    // field.
    const Case cases[] = {
        {"no spacing", [](GridPaperArguments& a) { a.spacing_x = 0; }},
        {"below a pixel", [](GridPaperArguments& a) { a.spacing_y = 0.5f; }},
        {"negative", [](GridPaperArguments& a) { a.spacing_x = -12; }},
        {"not a number", [](GridPaperArguments& a) { a.offset_y = std::nanf(""); }},
        {"too thick", [](GridPaperArguments& a) { a.thickness = 1e30f; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GridPaperArguments a = Grid(1);
        k.spoil(a);
        Rect r = Whole(p);
        EXPECT_FALSE(do_grid_paper(p, a, &r, false));
        // With valid settings (11, 11) would be on a line and (0, 0) on the background, so both
        // would have changed. Finding the old colour shows that the refusal came before any
        // painting.
        EXPECT_EQ(At(p, 11, 11), kOld);
        EXPECT_EQ(At(p, 0, 0), kOld);
    }
    Rect r = Whole(p);
    EXPECT_FALSE(do_grid_paper(nullptr, Grid(1), &r, false));
    EXPECT_FALSE(do_grid_paper(p, Grid(1), nullptr, false));
}

// ---- the script command

using Alerts = orvella_test::RecordingAlertPresenter;

// Takes the place of the effect that paints, keeping the arguments of each run. Clearing succeed
// makes a run report failure although it is still recorded.
class RecordingEffect : public IGridPaperEffect {
public:
    bool runGridPaper(const GridPaperArguments& a) override {
        ran.push_back(a);
        return succeed;
    }
    std::vector<GridPaperArguments> ran;
    bool succeed = true;
};

class DocumentOpen : public Zantiq::Orvella::Script::IPlaybackHost {
public:
    // Playback only needs a document that is not null. The returned pointer is this object's own
    // address and not a real canvas, so it must not be dereferenced.
    Picture::canvas* ActiveDocument() override { return reinterpret_cast<Picture::canvas*>(this); }
};

class GridPaperScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The alert recorder goes in first, so that messages raised while the script tables are
        // being set up are caught too.
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(&alerts);
        reset_session_channels();
        ASSERT_TRUE(initialize_scripts());
        Zantiq::Orvella::Document::attach_document_script_handlers();
        GridPaperEffect::set(&effect);
        Zantiq::Orvella::Script::PlaybackHostSlot::set(&player);
    }
    // Playback is stopped before the host, the effect and the script tables it uses are taken
    // away. The slots are then emptied, because they point at members of this fixture.
    void TearDown() override {
        while (script_playback().global_pbs) playback_stop(true);
        Zantiq::Orvella::Script::PlaybackHostSlot::set(nullptr);
        GridPaperEffect::set(nullptr);
        kill_all_sessions();
        terminate_script_tables();
        Zantiq::Orvella::Resources::AlertPresenterSlot::set(nullptr);
    }
    // As a member, this sets the environment variable before SetUp runs, so it is in place when
    // the scripts are initialized.
    orvella_test::ScopedEnv resources{"ORVELLA_RESOURCES", orvella_test::resources_dir()};
    Alerts alerts;
    RecordingEffect effect;
    DocumentOpen player;
};

// The numbers are padded exactly as the writer pads them, because the test looks for this very
// text in the output. Most fields have values of their own, so that swapped fields would show.
const char kScript[] =
    "grid_paper kind 4 offset x    1.500 y   -2.000 spacing x   12.000 y   20.000 thickness    1.600 units x 1 y 2 "
    "thickness 3 transparent\n"
    "grid_paper2 color red 16 green 32 blue 48 background_color red 240 green 241 blue 242\n";

TEST_F(GridPaperScriptTest, TheTwoLinesMakeOneTokenThatWritesAndPlaysBack) {
    bool ok = false;
    const auto bytes = orvella_test::session_from_text(kScript, &ok);
    ASSERT_TRUE(ok) << (alerts.shown.empty() ? "" : alerts.shown.back());
    // Token 74, flags 0, length 46, stored big-endian.
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin(), bytes.begin() + 8),
              (std::vector<unsigned char>{0, 74, 0, 0, 0, 0, 0, 46}));
    const std::string text = orvella_test::session_to_text(bytes);
    // Searches for the commands instead of comparing the whole text, so the session may contain
    // other lines around them.
    EXPECT_NE(text.find(kScript), std::string::npos) << text;

    EXPECT_TRUE(playback_session(bytes.data(), bytes.size(), "s", false));
    ASSERT_EQ(effect.ran.size(), 1u);
    const GridPaperArguments& a = effect.ran[0];
    EXPECT_EQ(a.kind, 4);
    EXPECT_EQ(a.offset_x, 1.5f);
    EXPECT_EQ(a.offset_y, -2.0f);
    EXPECT_EQ(a.spacing_x, 12.0f);
    EXPECT_EQ(a.spacing_y, 20.0f);
    EXPECT_EQ(a.thickness, 1.6f);
    // The three decimal components are packed as red, green, blue: 16, 32 and 48 become 0x10, 0x20
    // and 0x30.
    EXPECT_EQ(a.line_color, 0x102030u);
    EXPECT_EQ(a.background_color, 0xF0F1F2u);
    EXPECT_EQ(a.units_x, 1);
    EXPECT_EQ(a.units_y, 2);
    EXPECT_EQ(a.thickness_units, 3);
    EXPECT_TRUE(a.transparent);
}

TEST_F(GridPaperScriptTest, IncompleteCommandsAreRefused) {
    // This line and the next form a valid pair without the optional last word. They are accepted
    // first, so the refusals below come from what each case removes or adds.
    const std::string first = "grid_paper kind 1 offset x 0 y 0 spacing x 12 y 12 thickness 1 units x 1 y 1 thickness 1\n";
    const std::string second = "grid_paper2 color red 0 green 0 blue 0 background_color red 255 green 255 blue 255\n";
    bool ok = false;
    orvella_test::session_from_text(first + second, &ok);
    EXPECT_TRUE(ok); // without "transparent"
    // The cases are a missing second line, another command in its place, a first line cut short,
    // one without its kind, a second line without the background colour, and one with an extra
    // number. For the last, substr drops the newline so that the 7 stays on the same line.
    for (const std::string& text :
         {first, first + "delete\n", std::string("grid_paper kind 1\n") + second,
          "grid_paper offset x 0 y 0 spacing x 12 y 12 thickness 1 units x 1 y 1 thickness 1\n" + second,
          first + "grid_paper2 color red 0 green 0 blue 0\n", first + second.substr(0, second.size() - 1) + " 7\n"}) {
        SCOPED_TRACE(text);
        // Set to true before each call, so a false afterwards can only come from that call.
        ok = true;
        orvella_test::session_from_text(text, &ok);
        EXPECT_FALSE(ok);
    }
}

TEST_F(GridPaperScriptTest, AFailedEffectStopsThePlayback) {
    bool ok = false;
    // The script holds the command twice. When the first run reports failure the second must not
    // start, so exactly one run is recorded.
    const auto bytes = orvella_test::session_from_text(std::string(kScript) + kScript, &ok);
    ASSERT_TRUE(ok);
    effect.succeed = false;
    playback_session(bytes.data(), bytes.size(), "s", false);
    EXPECT_EQ(effect.ran.size(), 1u);
    EXPECT_FALSE(IGridPaperEffect().runGridPaper(GridPaperArguments())); // headless: no effect to run
}

// ---- the grid kind's preference text

TEST(GridTypeText, KindsReadBackAndOthersAreRefused) {
    struct Case {
        GridType kind;
        const wchar_t* text;
    };
    const Case cases[] = {{gk_rectangular, L"gk_rectangular"},
                          {gk_vert_lines, L"gk_vert_lines"},
                          {gk_horiz_lines, L"gk_horiz_lines"},
                          {gk_dots, L"gk_dots"}};
    for (const Case& k : cases) {
        EXPECT_EQ(QzvPref::ToString(k.kind), k.text);
        EXPECT_EQ(QzvPref::FromString<GridType>(k.text), k.kind);
    }
    // Kinds without a name of their own are written as the rectangular grid.
    EXPECT_EQ(QzvPref::ToString(gk_none), L"gk_rectangular");
    EXPECT_EQ(QzvPref::ToString(GridType(9)), L"gk_rectangular");
    // Names must match exactly: a different case, a trailing space, a number and the name of the
    // kind without a grid are all refused. Writing is more lenient, so gk_none does not survive a
    // round trip.
    for (const wchar_t* bad : {L"", L"gk_none", L"GK_DOTS", L"gk_dots ", L"2"})
        EXPECT_THROW(QzvPref::FromString<GridType>(bad), QzvPref::Detail::BadConversion) << bad;
    const QzvPref::Detail::ConversionPolicy<GridType> policy;
    // Clone hands over a new object, which the unique_ptr deletes. The copy is then used through
    // the interface, to show that it still converts to GridType.
    std::unique_ptr<QzvPref::Detail::IConversionPolicy> copy(policy.Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSerializable());
    EXPECT_EQ(copy->FromString(L"gk_dots").Get<GridType>(), gk_dots);
    EXPECT_EQ(sizeof(GridType), 1u);
}

} // namespace
