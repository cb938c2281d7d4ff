// Custom Tile in the started program: the menu item tiles the document in one
// undo step with the remembered settings (the defaults at first, then those
// of the last line played), and the "custom_tile" line tiles it the same way
// every run.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace program_custom_tile_test {

using Pixels = std::vector<uint32_t>;

class ProgramCustomTile : public app_test::DocumentProgramTest {
protected:
    // Diagonal bands: every tile and every joint shows.
    void Bands() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = ((x + y) / 4) % 3 == 0 ? 0x00E0C0A0u : 0x00204060u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    std::string Tile() {
        const int steps = Steps();
        const std::string answer = shell->handle({"command", "MenuEsoterica|Custom_Tile"});
        EXPECT_EQ(Steps(), steps + 1) << "one undo step";
        return answer;
    }
};

TEST_F(ProgramCustomTile, TheMenuItemAndTheLineTileTheDocumentInOneStep) {
    ASSERT_NE(Zantiq::Orvella::Effects::EffectsManager::getInstance()->findEffect("CustomTile"), nullptr)
        << "registered by the started program";
    Bands();
    const Pixels before = Read(doc);
    // The defaults take the clone source's luminance, which is the document itself.
    ASSERT_EQ(Tile(), "");
    EXPECT_NE(Read(doc), before);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    const std::string line = "custom_tile using 0 red1 200 green1 10 blue1 10 use_grout 1 blur_radius 1 "
                             "blur_passes 1 thickness 2 brick_width 9 brick_height 5 angle 0 scale 10 threshold 128\n";
    int steps = Steps();
    ASSERT_EQ(Play("tile.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_NE(first, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("tile.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    // The menu item now runs the line's settings.
    ASSERT_EQ(Tile(), "");
    EXPECT_EQ(Read(doc), first);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_custom_tile_test
