// Camera Motion Blur in the started program: the menu item blurs the
// document along its default straight path in one undo step, and the
// "path_blur" line blurs it along its stored path the same way every run.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_camera_motion_blur_test {

using Pixels = std::vector<uint32_t>;

class ProgramCameraMotionBlur : public app_test::DocumentProgramTest {
protected:
    // Vertical stripes, which a sideways path smears.
    void Stripes() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = (x / 3) % 2 ? 0x00E0C0A0u : 0x00204060u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
};

TEST_F(ProgramCameraMotionBlur, TheMenuItemAndTheLineBlurTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("CameraMotionBlur"), nullptr) << "registered by the started program";
    Stripes();
    const Pixels before = Read(doc);
    int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuFocus|Camera_Motion_Blur"}), "");
    EXPECT_NE(Read(doc), before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    const std::string line = "path_blur bias 0.5 size 24\n"
                             "  hex_data  00000000000000000005000000000000000A000000000000\n";
    steps = Steps();
    ASSERT_EQ(Play("camera.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_NE(first, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("camera.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_camera_motion_blur_test
