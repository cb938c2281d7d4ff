// Maze in the started program: Effects > Esoterica > Maze opens its dialog,
// which previews, cancels, applies and records the maze of the values it
// keeps, Reset going back to the first ones; the "maze" line draws its own,
// each in one undo step and the same every run; a line whose thickness the
// effect cannot take stops its script and changes nothing.
#include "answering_dialogs.h"
#include "databinding/events.h"
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace program_maze_test {

using Pixels = std::vector<uint32_t>;

class ProgramMaze : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        dialogs.install();
        dialogs.resettable = {"Maze-Dialog-Patterned", "Maze-Dialog-PatternNumber", "Maze-Dialog-DisplaySolution",
                              "Maze-Dialog-Seed",      "Maze-Dialog-Thickness",     "Maze-Dialog-Color",
                              "Maze-Dialog-Background"};
    }
    void TearDown() override {
        dialogs.uninstall();
        DocumentProgramTest::TearDown();
    }
    static auto* Seed() { return app_test::RegisteredSource<float>("Maze-Dialog-Seed"); }
    static auto* Thickness() { return app_test::RegisteredSource<float>("Maze-Dialog-Thickness"); }
    static auto* Colour() { return app_test::RegisteredSource<unsigned int>("Maze-Dialog-Color"); }
    int Steps() { return countqueue(&doc->undo_queue); }
    static std::set<uint32_t> Colours(const Pixels& p) {
        std::set<uint32_t> out;
        for (uint32_t v : p) out.insert(v & 0xFFFFFFu);
        return out;
    }
    app_test::AnsweringDialogHost dialogs;
};

TEST_F(ProgramMaze, TheMenuItemAndTheLineDrawTheirMazeInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("Maze"), nullptr) << "registered by the started program";
    const Pixels before = Read(doc);

    // The menu item's dialog at its first values: black walls on white,
    // previewed at once; Cancel leaves the document as it was.
    int steps = Steps();
    Pixels opening;
    dialogs.work = [&] {
        EXPECT_TRUE(Seed() && Thickness() && Colour()) << "the dialog's values are registered while it shows";
        if (!Seed() || !Thickness() || !Colour()) return 0;
        EXPECT_EQ(Seed()->getValue(), 1.0f);
        EXPECT_EQ(Thickness()->getValue(), 4.0f);
        opening = Read(doc);
        return 0;
    };
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Maze"}), "");
    ASSERT_EQ(dialogs.asked.size(), 1u) << "the menu item answers";
    EXPECT_EQ(dialogs.asked[0], L"EffectsManager/FX Maze Dialog");
    EXPECT_NE(opening, before) << "the opening values preview at once";
    EXPECT_TRUE(Colours(opening).count(0x000000u) && Colours(opening).count(0xFFFFFFu));
    EXPECT_EQ(Read(doc), before) << "Cancel changes nothing";
    EXPECT_EQ(Steps(), steps);

    // Another seed, thickness and colour, OK: one step, recorded.
    std::string recorded;
    dialogs.work = [&] {
        if (!Seed() || !Thickness() || !Colour()) return 0;
        Seed()->setValue(12.7f, nullptr);
        Thickness()->setValue(5.5f, nullptr);
        Colour()->setValue(0x00204060u, nullptr);
        return 1;
    };
    {
        orvella_test::RecordingChannel channel;
        ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Maze"}), "");
        recorded = channel.text();
    }
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_TRUE(Colours(first).count(0x204060u) && Colours(first).count(0xFFFFFFu));
    EXPECT_NE(recorded.find("maze patterned 0 patnum 0 show_solution 0 seed 12 thickness 5 red1 32 green1 64 "
                            "blue1 96 red2 255 green2 255 blue2 255\n"),
              std::string::npos)
        << recorded;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before) << "undo restores exactly";
    ASSERT_EQ(Play("maze.txt", recorded), "");
    EXPECT_EQ(Read(doc), first) << "the recorded line draws the same maze";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // Reopened: the values come back and OK gives the same maze again;
    // Reset then goes back to the opening values.
    float keptSeed = 0;
    dialogs.work = [&] {
        keptSeed = Seed() ? Seed()->getValue() : 0.0f;
        return 1;
    };
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Maze"}), "");
    EXPECT_EQ(keptSeed, 12.7f);
    EXPECT_EQ(Read(doc), first) << "seeded from its settings, never the clock";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    Pixels reset;
    dialogs.work = [&] {
        auto* handler = Zantiq::Orvella::DataBinding::EventResponderRegistry::instance()->find("onResetEffect");
        EXPECT_NE(handler, nullptr);
        if (handler) handler->onEvent(nullptr, nullptr, nullptr);
        EXPECT_EQ(Seed() ? Seed()->getValue() : 0.0f, 1.0f);
        reset = Read(doc);
        return 0;
    };
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Maze"}), "");
    EXPECT_EQ(reset, opening) << "the preview after Reset is the first opening's";
    EXPECT_EQ(Read(doc), before);

    // The line draws its own maze with its solution.
    steps = Steps();
    const std::string line =
        "maze patterned 1 patnum 1 show_solution 1 seed 31 thickness 3 red1 0 green1 0 blue1 128 red2 255 "
        "green2 255 blue2 0\n";
    ASSERT_EQ(Play("maze.txt", line), "");
    const Pixels played = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    const std::set<uint32_t> colours = Colours(played);
    EXPECT_TRUE(colours.count(0x000080u) && colours.count(0xFFFF00u) && colours.count(0xFF0000u));
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    // A thickness of 0 stops the script before any work.
    steps = Steps();
    (void)Play("maze.txt", "maze patterned 0 patnum 0 show_solution 0 seed 1 thickness 0 red1 0 green1 0 "
                           "blue1 0 red2 9 green2 9 blue2 9\n");
    EXPECT_FALSE(alerts.texts.empty());
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_maze_test
