// Woodcut in the started program: Effects > Surface Control > Woodcut and
// the "woodcut" line each cut the document in one undo step, the same every
// run; the item runs the values of the last run; a line out of range changes
// nothing.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace program_woodcut_test {

using Pixels = std::vector<uint32_t>;

class ProgramWoodcut : public app_test::DocumentProgramTest {
protected:
    // Dark on the left, a light orange on the right.
    void Halves() {
        Pixels row(size_t(doc->width), 0x00F0A060u);
        for (int x = 0; x < doc->width / 2; ++x) row[size_t(x)] = 0x00202040u;
        for (int y = 0; y < doc->height; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    void Undo() { ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), ""); }
};

// Two colours, the dark one filled with blue and the light one with white.
std::string WoodcutLine(const char* blackEdge) {
    return std::string("woodcut black_edge ") + blackEdge +
           " erosion_time 2 erosion_edge 2 heaviness 0.5 color_source 2 n_colors 2 color_edge 3 "
           "output_black 1 output_color 1\n"
           "  match_color red 32 green 32 blue 64\n  match_color red 240 green 160 blue 96\n"
           "  fill_color red 0 green 0 blue 255\n  fill_color red 255 green 255 blue 255\n"
           "end_woodcut\n";
}

TEST_F(ProgramWoodcut, TheItemAndTheLineCutTheDocumentInOneStepEachTheSameEveryRun) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("Woodcut"), nullptr) << "registered by the started program";
    Halves();
    const Pixels before = Read(doc);

    int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Woodcut"}), "");
    EXPECT_NE(Read(doc), before);
    EXPECT_EQ(Steps(), steps + 1);
    Undo();
    EXPECT_EQ(Read(doc), before);

    steps = Steps();
    ASSERT_EQ(Play("woodcut.txt", WoodcutLine("20")), "");
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    // Every pixel is a shade of the two fills under the grey cut: blue ones
    // have no red or green, white ones are grey.
    std::set<uint32_t> kinds;
    for (uint32_t p : first) {
        const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        ASSERT_TRUE((r == 0 && g == 0) || (r == g && g == b)) << std::hex << p;
        kinds.insert(r == 0 && g == 0 && b > 0 ? 1u : 2u);
    }
    EXPECT_EQ(kinds.size(), 2u) << "both fills are used";
    Undo();
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("woodcut.txt", WoodcutLine("20")), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    Undo();

    // The item runs what the last woodcut ran.
    ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Woodcut"}), "");
    EXPECT_EQ(Read(doc), first);
    Undo();

    // A black edge below 1 is refused by the effect: nothing changes.
    steps = Steps();
    (void)Play("refused.txt", WoodcutLine("0.5"));
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_woodcut_test
