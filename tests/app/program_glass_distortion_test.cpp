// Glass Distortion in the started program: the "glass_distortion" line
// distorts the document in one undo step, the same way every run; a line the
// effect refuses changes nothing and leaves no step. (The menu item opens the
// dialog: program_glass_distortion_dialog_test.cpp.)
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_glass_distortion_test {

using Pixels = std::vector<uint32_t>;

class ProgramGlassDistortion : public app_test::DocumentProgramTest {
protected:
    // Diagonal stripes, so every displacement shows.
    void Stripes() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x)
                row[size_t(x)] = ((x + y) / 3) % 2 ? 0x00E0C0A0u : 0x00204060u;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
};

TEST_F(ProgramGlassDistortion, TheLineDistortsTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("GlassDistortion"), nullptr)
        << "registered by the started program";
    Stripes();
    const Pixels before = Read(doc);
    const std::string line =
        "glass_distortion scale 3 using 1 normalize 0 nsamples 4 inv 1 direc 1 quality 2 "
        "soften 2.5 map 1 behind 0\n";
    const int steps = Steps();
    ASSERT_EQ(Play("glass.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_NE(first, before);
    EXPECT_EQ(Steps(), steps + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("glass.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramGlassDistortion, ALineTheEffectRefusesChangesNothing) {
    Stripes();
    const Pixels before = Read(doc);
    const int steps = Steps();
    ASSERT_EQ(Play("glass.txt", "glass_distortion scale 2 using 6 normalize 0 nsamples 1\n"), "");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_glass_distortion_test
