// Depth of Field in the started program: the menu item blurs the document
// by its luminance in one undo step, and the "variable_blur_concentration"
// line blurs it the same way every run.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_depth_of_field_test {

using Pixels = std::vector<uint32_t>;

class ProgramDepthOfField : public app_test::DocumentProgramTest {
protected:
    // Vertical stripes of two luminances, which steer the lens.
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

TEST_F(ProgramDepthOfField, TheMenuItemAndTheLineBlurTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("DepthOfField"), nullptr) << "registered by the started program";
    Stripes();
    const Pixels before = Read(doc);
    int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuFocus|Depth_Of_Field"}), "");
    EXPECT_NE(Read(doc), before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    const std::string line = "variable_blur_concentration maximum 6 minimum 1 using 2\n";
    steps = Steps();
    ASSERT_EQ(Play("depth.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_NE(first, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("depth.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_depth_of_field_test
