// Zoom Blur, Depth of Field and Camera Motion Blur in the started program:
// their menu items open their dialogs, and each line blurs the document the
// same way every run.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_focus_blurs_test {

using Pixels = std::vector<uint32_t>;

class ProgramFocusBlurs : public app_test::DocumentProgramTest {
protected:
    // Vertical stripes of two luminances: each blur smears them, and their
    // luminance steers the lens.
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

TEST_F(ProgramFocusBlurs, EachMenuItemAndLineBlurTheDocumentInOneStep) {
    const struct {
        const char* effect;
        const char* item; // null: the item opens a dialog
        const char* line;
    } blurs[] = {
        {"ZoomBlur", nullptr, "zoom_blur amount 0.7 in 0 cen_x 5 cen_y 6\n"},
        {"DepthOfField", nullptr, "variable_blur_concentration maximum 6 minimum 1 using 2\n"},
        {"CameraMotionBlur", nullptr,
         "path_blur bias 0.5 size 24\n  hex_data  00000000000000000005000000000000000A000000000000\n"},
    };
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    Stripes();
    const Pixels before = Read(doc);
    for (const auto& blur : blurs) {
        SCOPED_TRACE(blur.effect);
        ASSERT_NE(manager->findEffect(blur.effect), nullptr) << "registered by the started program";
        int steps = Steps();
        if (blur.item != nullptr) {
            ASSERT_EQ(shell->handle({"command", blur.item}), "");
            EXPECT_NE(Read(doc), before);
            EXPECT_EQ(Steps(), steps + 1);
            ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
            EXPECT_EQ(Read(doc), before);
        }

        steps = Steps();
        ASSERT_EQ(Play("blur.txt", blur.line), "");
        const Pixels first = Read(doc);
        EXPECT_NE(first, before);
        EXPECT_EQ(Steps(), steps + 1);
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Read(doc), before);
        ASSERT_EQ(Play("blur.txt", blur.line), "");
        EXPECT_EQ(Read(doc), first) << "the same pixels every run";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Read(doc), before);
        EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
    }
}

} // namespace program_focus_blurs_test
