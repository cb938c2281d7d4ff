// Dye Concentration in the started program: the menu item deepens the
// document's dye with the default factor and the "adjust_dye_concentration"
// line fades it with its own, each in one undo step and the same every run;
// a line whose source is the list's number 0 changes nothing.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_dye_concentration_test {

using Pixels = std::vector<uint32_t>;

class ProgramDyeConcentration : public app_test::DocumentProgramTest {
protected:
    void Tint() {
        const Pixels row(size_t(doc->width), 0x00806040u);
        for (int y = 0; y < doc->height; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    static int Sum(uint32_t p) { return int(((p >> 16) & 255) + ((p >> 8) & 255) + (p & 255)); }
};

TEST_F(ProgramDyeConcentration, TheMenuItemAndTheLineChangeTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("DyeConcentration"), nullptr) << "registered by the started program";
    Tint();
    const Pixels before = Read(doc);
    int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Dye_Concentration"}), "");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_LT(Sum(Read(doc)[0]), Sum(before[0])) << "a deeper dye is darker";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    const std::string line = "adjust_dye_concentration maximum 0.25 minimum 0.25 using 1\n";
    steps = Steps();
    ASSERT_EQ(Play("dye.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_GT(Sum(first[0]), Sum(before[0])) << "a fainter dye is lighter";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("dye.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    steps = Steps();
    ASSERT_EQ(Play("dye.txt", "adjust_dye_concentration maximum 2 minimum 1 using 5\n"), "");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_dye_concentration_test
