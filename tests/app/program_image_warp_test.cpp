// Image Warp in the started program: the "image_warp" line warps the
// document as one undo step and the same pixels every run; a line with a
// profile the effect does not have changes nothing.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_image_warp_test {

using Pixels = std::vector<uint32_t>;

class ProgramImageWarp : public app_test::DocumentProgramTest {
protected:
    void Checks() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = 0xFF000000u | uint32_t(((x / 9 + y / 9) % 2) * 255) << 16 | uint32_t(y % 256);
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
};

constexpr const char* kTwoWarps = "image_warp fields 2\n"
                                  "  vector_field type 0 x 0.5 y 0.5 dx 0.05 dy 0 radius 0.2\n"
                                  "  vector_field type 1 x 0.4 y 0.6 dx 0 dy -0.05 radius 0.1\n"
                                  "end_image_warp\n";

TEST_F(ProgramImageWarp, TheLineWarpsTheDocumentInOneStep) {
    ASSERT_NE(Zantiq::Orvella::Effects::EffectsManager::getInstance()->findEffect("ImageWarp"), nullptr);
    Checks();
    const Pixels before = Read(doc);
    int steps = Steps();
    ASSERT_EQ(Play(kTwoWarps), "");
    const Pixels warped = Read(doc);
    EXPECT_NE(warped, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play(kTwoWarps), "");
    EXPECT_EQ(Read(doc), warped) << "the same pixels every run";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    steps = Steps();
    (void)Play("image_warp fields 1\n  vector_field type 5 x 0.5 y 0.5 dx 0.1 dy 0 radius 0.3\nend_image_warp\n");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_image_warp_test
