// Colour Overlay in the started program: the menu item tints the document
// with the current colour and the "color_overlay_with_color" line with its
// own, each in one undo step and the same every run.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_color_overlay_test {

using Pixels = std::vector<uint32_t>;

class ProgramColorOverlay : public app_test::DocumentProgramTest {
protected:
    void Ramp() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                const uint32_t v = uint32_t((x * 255) / (doc->width - 1));
                row[size_t(x)] = v << 16 | v << 8 | v;
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
};

TEST_F(ProgramColorOverlay, TheMenuItemAndTheLineTintTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("ColorOverlay"), nullptr) << "registered by the started program";
    Ramp();
    const Pixels before = Read(doc);
    int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Color_Overlay"}), "");
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    // A full red coat weighed by the image's luminance: black stays black,
    // white turns red.
    const std::string line = "color_overlay_with_color opacity 1 using 3 model 1 red1 255 green1 0 blue1 0\n";
    steps = Steps();
    ASSERT_EQ(Play("overlay.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(first[0] & 0xFFFFFFu, 0u);
    EXPECT_EQ(first[size_t(doc->width) - 1] & 0xFFFFFFu, 0xFF0000u);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("overlay.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_color_overlay_test
