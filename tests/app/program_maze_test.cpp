// Maze in the started program: Effects > Esoterica > Maze draws the
// remembered (at first the default) maze and the "maze" line its own, each in
// one undo step and the same every run; a line whose thickness the effect
// cannot take stops its script and changes nothing.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace program_maze_test {

using Pixels = std::vector<uint32_t>;

class ProgramMaze : public app_test::DocumentProgramTest {
protected:
    int Steps() { return countqueue(&doc->undo_queue); }
    static std::set<uint32_t> Colours(const Pixels& p) {
        std::set<uint32_t> out;
        for (uint32_t v : p) out.insert(v & 0xFFFFFFu);
        return out;
    }
};

TEST_F(ProgramMaze, TheMenuItemAndTheLineDrawTheirMazeInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("Maze"), nullptr) << "registered by the started program";
    const Pixels before = Read(doc);

    // The menu item's default maze: black walls on white, the same every run.
    int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Maze"}), "");
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(first, before);
    EXPECT_TRUE(Colours(first).count(0x000000u) && Colours(first).count(0xFFFFFFu));
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Maze"}), "");
    EXPECT_EQ(Read(doc), first) << "seeded from its settings, never the clock";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // The line draws its own maze with its solution, and the menu item then
    // runs those settings.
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
    ASSERT_EQ(shell->handle({"command", "MenuEsoterica|Maze"}), "");
    EXPECT_EQ(Read(doc), played);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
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
