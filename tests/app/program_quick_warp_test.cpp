// Quick Warp in the started program: the menu item runs the default sphere
// and the "quick_warp" line its own shape, each as one undo step and the same
// pixels every run; a marbling line stops its script with an alert and
// changes nothing.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_quick_warp_test {

using Pixels = std::vector<uint32_t>;

class ProgramQuickWarp : public app_test::DocumentProgramTest {
protected:
    void Stripes() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = 0xFF000000u | uint32_t(((x / 7 + y / 5) % 2) * 255) << 8 | uint32_t(x % 256);
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
};

TEST_F(ProgramQuickWarp, TheMenuItemAndTheLineWarpTheDocumentInOneStep) {
    ASSERT_NE(Zantiq::Orvella::Effects::EffectsManager::getInstance()->findEffect("QuickWarp"), nullptr);
    Stripes();
    const Pixels before = Read(doc);
    int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Quick_Warp"}), "");
    const Pixels sphere = Read(doc);
    EXPECT_NE(sphere, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    // The menu item's settings written as a line give the same pixels.
    ASSERT_EQ(Play("quick_warp type 0 power 2 angle_factor 2\n"), "");
    EXPECT_EQ(Read(doc), sphere);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    steps = Steps();
    ASSERT_EQ(Play("quick_warp type 4 power 0.5 angle_factor 0.1\n"), "");
    const Pixels ripple = Read(doc);
    EXPECT_NE(ripple, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    ASSERT_EQ(Play("quick_warp type 4 power 0.5 angle_factor 0.1\n"), "");
    EXPECT_EQ(Read(doc), ripple) << "the same pixels every run";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    // A marbling line stops the script with an alert; nothing changes.
    steps = Steps();
    (void)Play("apply_marbling spacing 0.5 offset 0 pull 1 waviness 1 wavelength 0.5 phase 0 quality 1 vertical\n");
    EXPECT_FALSE(alerts.texts.empty());
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_quick_warp_test
