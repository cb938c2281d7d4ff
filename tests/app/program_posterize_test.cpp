// Posterize in the started program: the menu item runs the remembered level
// count and the "posterize" line its own, each in one undo step and the same
// every run; a line with a count the effect refuses stops its script.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace program_posterize_test {

using Pixels = std::vector<uint32_t>;

class ProgramPosterize : public app_test::DocumentProgramTest {
protected:
    void Ramp() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                const uint32_t v = uint32_t((x * 255) / (doc->width - 1));
                row[size_t(x)] = v << 16 | (255 - v) << 8 | v;
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    // The channel values a picture holds.
    static std::set<uint32_t> Values(const Pixels& p) {
        std::set<uint32_t> out;
        for (uint32_t v : p)
            for (int shift : {0, 8, 16}) out.insert((v >> shift) & 0xFF);
        return out;
    }
};

TEST_F(ProgramPosterize, TheMenuItemAndTheLinePosterizeTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("Posterize"), nullptr) << "registered by the started program";
    Ramp();
    const Pixels before = Read(doc);
    // The line with 3 levels.
    int steps = Steps();
    ASSERT_EQ(Play("posterize.txt", "posterize levels 3\n"), "");
    const Pixels three = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Values(three), (std::set<uint32_t>{0, 127, 255}));
    // The menu item runs the count last applied.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuTonalControl|Posterize"}), "");
    EXPECT_EQ(Read(doc), three) << "the same pixels every run";
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    // A count the effect refuses stops the script before any work.
    steps = Steps();
    (void)Play("posterize.txt", "posterize levels 200\n");
    EXPECT_FALSE(alerts.texts.empty());
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_posterize_test
