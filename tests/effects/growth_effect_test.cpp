// Growth's walks and drawing: the ranges, the ring distances adding up to
// the size, the trunks of one level spread evenly without jitter, coinciding
// forks at a fork angle of 0, the walk fixed by the stream's state at its
// start, a preview that is the same for the same settings, growths drawn
// in their colour with mask bytes kept, in one undo step, and recorded as a
// line that replays to the same pixels.
#include "effects_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "effects/esoterica/growth_dialog.h"
#include "effects/esoterica/growth_effect.h"
#include "effects/focus/focus_filter_commands.h"
#include "support/alert_recorder.h"
#include "support/session_text.h"
#include "utility/random.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace effects_test {
namespace {

namespace Im = Zantiq::Orvella::Imaging;

TEST(GrowthSettingsTest, EachValueIsAcceptedWithinItsBoundsIncluded) {
    struct Case {
        float Fx::GrowthSettings::*field;
        float least, most;
    } cases[] = {{&Fx::GrowthSettings::flatness, 0.0f, 1.5f},  {&Fx::GrowthSettings::thinout, 0.0f, 1.5f},
                 {&Fx::GrowthSettings::random, 0.0f, 1.0f},    {&Fx::GrowthSettings::thickness, 0.0f, 0.33f},
                 {&Fx::GrowthSettings::branch, 1.0f, 20.0f},   {&Fx::GrowthSettings::maxLevel, 1.0f, 11.0f},
                 {&Fx::GrowthSettings::fork, 0.0f, 3.1f},      {&Fx::GrowthSettings::forkRatio, 0.0f, 1.5f}};
    EXPECT_TRUE(Fx::growth_settings_valid(Fx::GrowthSettings{}));
    for (const Case& c : cases) {
        for (const float v : {c.least, c.most}) {
            Fx::GrowthSettings s;
            s.*(c.field) = v;
            EXPECT_TRUE(Fx::growth_settings_valid(s)) << v;
        }
        for (const float v : {c.least - 0.01f, c.most + 0.01f, std::nanf("")}) {
            Fx::GrowthSettings s;
            s.*(c.field) = v;
            EXPECT_FALSE(Fx::growth_settings_valid(s)) << v;
        }
    }
}

TEST(GrowthTreeTest, TheRingDistancesOfAllLevelsAddUpToTheSize) {
    Fx::GrowthSettings s;
    s.flatness = 0.5f, s.maxLevel = 3.0f, s.thickness = 0.25f;
    Fx::GrowthTree tree(s);
    tree.setSize(175 << 16);
    // 1 + 0.5 + 0.25 = 1.75 rings of the first distance.
    EXPECT_EQ(tree.initialRingDistance(), 100 << 16);
    EXPECT_EQ(tree.initialHalfWidth(), (175 << 16) / 4);
}

TEST(GrowthTreeTest, OneLevelWithoutJitterSpreadsTheTrunksEvenlyFromHalfASectorOn) {
    for (const bool fractal : {false, true}) {
        SCOPED_TRACE(fractal);
        Fx::GrowthSettings s;
        s.maxLevel = 1.0f, s.branch = 3.0f, s.random = 0.0f, s.fractal = fractal;
        Fx::GrowthTree tree(s);
        tree.setSize(60 << 16);
        ::Zantiq::Orvella::Utility::seed = 5;
        const Im::FixedPoint centre{100 << 16, 80 << 16};
        const std::vector<Fx::GrowthSegment> lines = tree.walk(centre);
        ASSERT_EQ(lines.size(), 3u) << "three trunks, nothing more";
        for (size_t i = 0; i < lines.size(); ++i) {
            const double angle = (double(i) + 0.5) * 2.0 * M_PI / 3.0;
            EXPECT_EQ(lines[i].from.x, centre.x);
            EXPECT_EQ(lines[i].from.y, centre.y);
            EXPECT_NEAR(lines[i].to.x / 65536.0, 100.0 + 60.0 * std::cos(angle), 0.01) << i;
            EXPECT_NEAR(lines[i].to.y / 65536.0, 80.0 + 60.0 * std::sin(angle), 0.01) << i;
        }
    }
}

// The branch and level counts are the settings rounded, halves up: 2.5
// branches grow three trunks, 1.5 levels two rings (three children each on
// the second ring of a radial growth, two forks on a fractal one).
TEST(GrowthTreeTest, TheBranchAndLevelCountsAreRoundedFromAHalf) {
    struct Case {
        float branch, maxLevel;
        bool fractal;
        size_t lines;
    } cases[] = {
        {2.5f, 1.0f, false, 3u}, {2.49f, 1.0f, false, 2u}, {1.5f, 1.0f, true, 2u}, {1.49f, 1.0f, true, 1u},
        {1.0f, 1.5f, false, 4u}, {1.0f, 1.49f, false, 1u}, {1.0f, 1.5f, true, 3u},
    };
    for (const Case& k : cases) {
        Fx::GrowthSettings s;
        s.branch = k.branch, s.maxLevel = k.maxLevel, s.fractal = k.fractal, s.random = 0.0f;
        Fx::GrowthTree tree(s);
        tree.setSize(40 << 16);
        ::Zantiq::Orvella::Utility::seed = 9;
        EXPECT_EQ(tree.walk({0, 0}).size(), k.lines) << k.branch << " branches, " << k.maxLevel << " levels, fractal "
                                                     << k.fractal;
    }
}

TEST(GrowthTreeTest, AForkAngleOfNoughtMakesEachForksChildrenCoincide) {
    Fx::GrowthSettings s;
    s.maxLevel = 4.0f, s.branch = 2.0f, s.fork = 0.0f, s.random = 1.0f;
    Fx::GrowthTree tree(s);
    tree.setSize(50 << 16);
    ::Zantiq::Orvella::Utility::seed = 77;
    const std::vector<Fx::GrowthSegment> lines = tree.walk({0, 0});
    // Two trunks, each with 2 + 4 + 8 lines below it.
    ASSERT_EQ(lines.size(), 2u * 15u);
    int forks = 0;
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        // A fork's second child starts where its first child did.
        for (size_t j = i + 1; j < lines.size(); ++j)
            if (lines[j].from.x == lines[i].from.x && lines[j].from.y == lines[i].from.y && i > 0) {
                EXPECT_EQ(lines[j].to.x, lines[i].to.x);
                EXPECT_EQ(lines[j].to.y, lines[i].to.y);
                ++forks;
                break;
            }
    }
    EXPECT_GT(forks, 8);
}

TEST(GrowthTreeTest, TheWalkIsFixedByTheStreamsStateAtItsStart) {
    for (const bool fractal : {false, true}) {
        Fx::GrowthSettings s;
        s.fractal = fractal, s.maxLevel = 5.0f;
        Fx::GrowthTree tree(s);
        tree.setSize(80 << 16);
        ::Zantiq::Orvella::Utility::seed = 1234;
        const std::vector<Fx::GrowthSegment> first = tree.walk({10 << 16, 10 << 16});
        ::Zantiq::Orvella::Utility::seed = 1234;
        const std::vector<Fx::GrowthSegment> again = tree.walk({10 << 16, 10 << 16});
        ::Zantiq::Orvella::Utility::seed = 1235;
        const std::vector<Fx::GrowthSegment> other = tree.walk({10 << 16, 10 << 16});
        ASSERT_EQ(first.size(), again.size());
        bool differs = false;
        for (size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(first[i].to.x, again[i].to.x);
            EXPECT_EQ(first[i].to.y, again[i].to.y);
            differs = differs || first[i].to.x != other[i].to.x;
        }
        EXPECT_TRUE(differs) << fractal;
    }
}

TEST(GrowthPreviewTest, TheSameSettingsGiveTheSamePreviewAndLeaveTheStreamAlone) {
    Fx::GrowthSettings s;
    ::Zantiq::Orvella::Utility::seed = 42;
    const std::vector<uint32_t> first = Fx::growth_preview_pixels(s, 0x00204080u);
    EXPECT_EQ(::Zantiq::Orvella::Utility::seed, 42);
    ::Zantiq::Orvella::Utility::seed = 9999;
    EXPECT_EQ(Fx::growth_preview_pixels(s, 0x00204080u), first);
    int covered = 0;
    for (const uint32_t p : first) covered += (p >> 24) == 255 && (p & 0xFFFFFFu) == 0x204080u;
    EXPECT_GT(covered, 200) << "lines in the colour";
    // Centred: lines above and below the middle row.
    int upper = 0, lower = 0;
    for (size_t i = 0; i < first.size(); ++i)
        if ((first[i] >> 24) != 0) (i / Fx::kGrowthPreviewEdge < Fx::kGrowthPreviewEdge / 2 ? upper : lower) += 1;
    EXPECT_GT(upper, 500);
    EXPECT_GT(lower, 500);
    EXPECT_EQ(first.front(), 0x00FFFFFFu) << "white around them";
    s.fractal = false;
    EXPECT_NE(Fx::growth_preview_pixels(s, 0x00204080u), first);
}

class GrowthEffectTest : public EffectsTest {};

TEST_F(GrowthEffectTest, GrowthsAreDrawnInTheirColoursWithMaskBytesKeptInOneStep) {
    const int w = 64, h = 48;
    Picture::canvas* c = Shown(h, w);
    Image start(size_t(w) * h, 0x00FFFFFFu);
    for (size_t i = 0; i < start.size(); ++i) start[i] |= uint32_t(i % 5) << 24;
    Write(c, start);
    Fx::GrowthArguments a;
    Fx::Growth g;
    g.centre = {20 << 16, 20 << 16};
    g.size = 15 << 16;
    g.seed = 3;
    g.settings.thickness = 0.2f; // lines 6 pixels wide at the centre
    g.colour = 0x00C01010u;
    a.growths.push_back(g);
    g.centre = {48 << 16, 30 << 16};
    g.colour = 0x001010C0u;
    a.growths.push_back(g);
    const int steps = Steps(c);
    ASSERT_TRUE(Fx::run_focus_filter(Fx::kGrowthName, &a, Fx::kGrowthUndoCode));
    EXPECT_EQ(Steps(c), steps + 1);
    const Image out = Read(c);
    int red = 0, blue = 0;
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(out[i] >> 24, start[i] >> 24) << i;
        const int x = int(i % size_t(w));
        if ((out[i] & 0xFFFFFFu) == 0xC01010u) {
            ++red;
            EXPECT_LT(x, 40);
        }
        if ((out[i] & 0xFFFFFFu) == 0x1010C0u) {
            ++blue;
            EXPECT_GT(x, 28);
        }
    }
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
    Picture::undo(false);
    EXPECT_EQ(Read(c), start);
    // No growth: nothing to keep.
    Fx::GrowthArguments none;
    EXPECT_FALSE(Fx::run_focus_filter(Fx::kGrowthName, &none, Fx::kGrowthUndoCode));
    EXPECT_EQ(Steps(c), steps);
}

// A run records every growth it drew as the "growth" line; the line draws
// them again as one step, whatever the program's stream holds, and records
// itself again.
TEST_F(GrowthEffectTest, ARunRecordsItsGrowthsAsALineThatReplaysToTheSamePixels) {
    AttachDeclaredLines<Fx::GrowthLine>();
    Picture::canvas* c = Shown(40, 50);
    const Image start = Noise(50, 40, 4);
    Write(c, start);
    Fx::GrowthArguments a;
    Fx::Growth g;
    g.centre = {(20 << 16) + 0x4000, 18 << 16};
    g.size = (12 << 16) + 0x8001;
    g.seed = 19088743;
    g.settings.fractal = false;
    g.settings.random = 0.8f;
    g.colour = 0x002A63B5u;
    a.growths.push_back(g);
    g.centre = {40 << 16, 30 << 16};
    g.settings.hardEdges = false;
    g.seed = -5;
    a.growths.push_back(g);
    std::string recorded;
    {
        orvella_test::RecordingChannel channel;
        ASSERT_TRUE(Fx::run_focus_filter(Fx::kGrowthName, &a, Fx::kGrowthUndoCode));
        recorded = channel.text();
    }
    const Image drawn = Read(c);
    EXPECT_NE(drawn, start);
    EXPECT_NE(recorded.find("growth growths 2\n  growth_at x 20.2500000000 y 18.0000000000 size 12.5000152588 seed "
                            "19088743 red 42 green 99 blue 181 flatness 0.75 thinout 0.75 random 0.800000012 "
                            "thickness 0.0599999987 branches 3 levels 8 fork 1 fork_ratio 1 hard_edges 1 fractal 0\n"),
              std::string::npos)
        << recorded;
    EXPECT_NE(recorded.find("hard_edges 0 fractal 0\nend_growth\n"), std::string::npos) << recorded;
    Picture::undo(false);
    ASSERT_EQ(Read(c), start);
    const int steps = Steps(c);
    Utility::rnd();
    std::string again;
    ASSERT_TRUE(Play(recorded, &again));
    EXPECT_EQ(Read(c), drawn);
    EXPECT_EQ(Steps(c), steps + 1);
    EXPECT_EQ(again, recorded);
}

// A growth line whose value (in its continuation line) is no number, an
// infinity, ±1e30, one below its least, one above its most or -1 is refused
// as it is read, the alert naming the line and the field, unless the growth
// takes it: no value is held to a range, none plays into a growth that is
// then refused without a word.
TEST_F(GrowthEffectTest, EachValueOfAGrowthLineOutsideWhatTheGrowthTakesIsRefusedWithItsAlert) {
    AttachDeclaredLines<Fx::GrowthLine>();
    orvella_test::ShippedStrings strings;
    orvella_test::InstalledAlertPresenter alerts;
    const std::string head = "growth growths 1\n  growth_at";
    const struct {
        const char* field;
        double least, most;
        const char* named = nullptr; // the field the alert names, when not this one
    } fields[] = {
        {"x", -32768, 32767.99998}, {"y", -32768, 32767.99998}, {"size", 0, 32767.99998},
        {"seed", -2147483648.0, 2147483647.0}, {"flatness", 0, 1.5}, {"thinout", 0, 1.5}, {"random", 0, 1},
        {"thickness", 0, 0.33}, {"branches", 1, 20}, {"levels", 1, 11}, {"fork", 0, 3.1}, {"fork_ratio", 0, 1.5},
        {"hard_edges", 0, 1}, {"fractal", 0, 1}, {"red", 0, 255, "red green blue"},
        {"green", 0, 255, "red green blue"}, {"blue", 0, 255, "red green blue"},
    };
    const char* const values[] = {"x 20.25", "y 18", "size 12.5", "seed 19088743", "red 42", "green 99",
                                  "blue 181", "flatness 0.75",
                                  "thinout 0.75", "random 0.8", "thickness 0.06", "branches 3", "levels 8",
                                  "fork 1", "fork_ratio 1", "hard_edges 1", "fractal 0"};
    const auto line_giving = [&](const std::string& field, const std::string& value) {
        std::string line = head;
        for (const char* v : values) {
            const std::string kv = v;
            const std::string name = kv.substr(0, kv.find(' '));
            line += " " + (name == field ? name + " " + value : kv);
        }
        return line + "\nend_growth\n";
    };
    Picture::canvas* c = Shown(40, 60);
    const Image start = Noise(60, 40, 2);
    Write(c, start);
    for (const auto& f : fields) {
        std::vector<std::pair<std::string, double>> tried = {
            {"nan", NAN}, {"inf", INFINITY}, {"-inf", -INFINITY}, {"1e30", 1e30}, {"-1e30", -1e30}, {"-1", -1}};
        char text[64];
        std::snprintf(text, sizeof text, "%.17g", f.least - 1);
        tried.push_back({text, f.least - 1});
        std::snprintf(text, sizeof text, "%.17g", f.most + 1);
        tried.push_back({text, f.most + 1});
        for (const auto& [written, value] : tried) {
            const std::string line = line_giving(f.field, written);
            SCOPED_TRACE(line);
            alerts.shown.clear();
            bool read = false;
            (void)orvella_test::session_from_text(line, &read);
            if (value >= f.least && value <= f.most) {
                EXPECT_TRUE(read) << "a value the growth takes is read";
                EXPECT_TRUE(alerts.shown.empty());
                continue;
            }
            EXPECT_FALSE(read);
            EXPECT_EQ(alerts.shown.size(), 1u) << "never refused without a word";
            if (alerts.shown.empty()) continue;
            const std::string named = f.named != nullptr ? f.named : f.field;
            EXPECT_NE(alerts.shown.back().find("growth_at " + named + " (line 2)"), std::string::npos)
                << alerts.shown.back();
        }
    }
    EXPECT_EQ(Read(c), start);
    // A stored growth of a size below 0, which no line gives, stops the
    // playback with the alert, the picture untouched.
    bool read = false;
    std::vector<unsigned char> stored = orvella_test::session_from_text(line_giving("", ""), &read);
    ASSERT_TRUE(read);
    const unsigned char size[] = {0x00, 0x0C, 0x80, 0x00};
    const auto at = std::search(stored.begin(), stored.end(), std::begin(size), std::end(size));
    ASSERT_NE(at, stored.end());
    std::fill(at, at + 2, 0xFF);
    std::fill(at + 2, at + 4, 0x00);
    alerts.shown.clear();
    EXPECT_FALSE(playback_session(stored.data(), stored.size(), "growth", false));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_EQ(alerts.shown.back(),
              "The recorded script stops: The value is outside the range of the setting: growth size.");
    EXPECT_EQ(Read(c), start);
}

} // namespace
} // namespace effects_test
