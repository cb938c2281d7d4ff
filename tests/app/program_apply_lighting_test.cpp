// Apply Lighting in the started program: the menu item lights the document
// with the default lights and the "apply_lighting" line with its own, each in
// one undo step and the same every run; a line with a light line missing
// changes nothing.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_apply_lighting_test {

using Pixels = std::vector<uint32_t>;

class ProgramApplyLighting : public app_test::DocumentProgramTest {
protected:
    void Grey() {
        const Pixels row(size_t(doc->width), 0x00A0A0A0u);
        for (int y = 0; y < doc->height; ++y)
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    uint32_t At(const Pixels& p, int x, int y) const { return p[size_t(y) * size_t(doc->width) + size_t(x)]; }
};

TEST_F(ProgramApplyLighting, TheMenuItemAndTheLineLightTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("ApplyLighting"), nullptr) << "registered by the started program";
    Grey();
    const Pixels before = Read(doc);
    int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Apply_Lighting"}), "");
    const Pixels menu = Read(doc);
    EXPECT_NE(menu, before);
    EXPECT_EQ(Steps(), steps + 1);
    // The middle is lit above the ambient light alone (0.89 x 0.56 of 160 = 80).
    EXPECT_GT(At(menu, doc->width / 2, doc->height / 2) & 0xFF, 80u);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    // A red light straight above the middle over no ambient light: the
    // middle turns red, the corners dark.
    const std::string line = "apply_lighting exposure 1.00 ambient red 0.00 green 0.00 blue 0.00 lights 1\n"
                             "  light x 0.50 y 0.50 dist 0.50 vx 0.00 vy 0.00 vz 1.00 spread 0.50 brightness 1.00 "
                             "color red 255 green 0 blue 0\nend_lighting\n";
    steps = Steps();
    ASSERT_EQ(Play("lighting.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    const uint32_t middle = At(first, doc->width / 2, doc->height / 2);
    EXPECT_NEAR(int((middle >> 16) & 0xFF), 0xA0, 6) << "about its colour once at the lit spot";
    EXPECT_EQ(middle & 0xFFFF, 0u);
    EXPECT_EQ(At(first, 0, 0) & 0xFFFFFF, 0u);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("lighting.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // Two lights counted, one given: the line does not read and nothing changes.
    steps = Steps();
    (void)Play("short.txt", "apply_lighting exposure 1 ambient red 0 green 0 blue 0 lights 2\n"
                            "  light x 0.5 y 0.5 dist 0.5 vx 0 vy 0 vz 1 spread 0.5 brightness 1 "
                            "color red 255 green 0 blue 0\nend_lighting\n");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_apply_lighting_test
