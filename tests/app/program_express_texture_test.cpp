// Express Texture in the started program: the menu item turns the document
// grey by the paper with the default settings in one undo step, and the
// "express_texture" line does the same every run; a line whose source names
// no texture changes nothing and leaves no step.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_express_texture_test {

using Pixels = std::vector<uint32_t>;

class ProgramExpressTexture : public app_test::DocumentProgramTest {
protected:
    // Colour bands across the document.
    void Bands() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = (x / 5) % 2 ? 0x00C03020u : 0x002050A0u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    static bool Grey(uint32_t p) {
        return ((p >> 16) & 255) == ((p >> 8) & 255) && ((p >> 8) & 255) == (p & 255);
    }
};

TEST_F(ProgramExpressTexture, TheMenuItemAndTheLineExpressTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("ExpressTexture"), nullptr) << "registered by the started program";
    Bands();
    const Pixels before = Read(doc);
    int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Express_Texture"}), "");
    const Pixels menu = Read(doc);
    EXPECT_NE(menu, before);
    for (const uint32_t p : menu) ASSERT_TRUE(Grey(p)) << std::hex << p;
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    // The image's own luminance as its texture.
    const std::string line = "express_texture using 2 thresh1 0.9 thresh2 0.5 contrast 2\n";
    steps = Steps();
    ASSERT_EQ(Play("express.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_NE(first, before);
    for (const uint32_t p : first) ASSERT_TRUE(Grey(p)) << std::hex << p;
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("express.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramExpressTexture, ALineWhoseSourceNamesNoTextureChangesNothing) {
    Bands();
    const Pixels before = Read(doc);
    const int steps = Steps();
    ASSERT_EQ(Play("express.txt", "express_texture using 4 thresh1 1 thresh2 1 contrast 1\n"), "");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_express_texture_test
