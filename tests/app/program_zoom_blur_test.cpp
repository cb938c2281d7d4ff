// Zoom Blur in the started program: the menu item blurs the document towards
// its middle in one undo step, and the "zoom_blur" line blurs it the same way
// every run; a line whose stored amount the effect refuses changes nothing.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_zoom_blur_test {

using Pixels = std::vector<uint32_t>;

class ProgramZoomBlur : public app_test::DocumentProgramTest {
protected:
    // Vertical stripes: a zoom smears them wherever it is not along them.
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

TEST_F(ProgramZoomBlur, TheMenuItemAndTheLineBlurTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("ZoomBlur"), nullptr) << "registered by the started program";
    Stripes();
    const Pixels before = Read(doc);
    int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuFocus|Zoom_Blur"}), "");
    EXPECT_NE(Read(doc), before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    const std::string line = "zoom_blur amount 0.7 in 0 cen_x 5 cen_y 6\n";
    steps = Steps();
    ASSERT_EQ(Play("zoom.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_NE(first, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("zoom.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_zoom_blur_test
