// Apply Screen and the image-effect script lines in the started program:
// the menu item and the "apply_screen" line each screen the document in one
// undo step, the same every run; a line of an effect the program lacks stops
// its script with the alert that names it and changes nothing.
#include "effects/effects_manager.h"
#include "effects/image_effect_scripts.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace program_apply_screen_test {

using Pixels = std::vector<uint32_t>;

class ProgramApplyScreen : public app_test::DocumentProgramTest {
protected:
    void Ramp() {
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (int x = 0; x < doc->width; ++x) {
                const uint32_t v = uint32_t((x * 255) / (doc->width - 1));
                row[size_t(x)] = v << 16 | v << 8 | v;
            }
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
    // The colours a picture holds, its mask bytes dropped.
    static std::set<uint32_t> Colours(const Pixels& p) {
        std::set<uint32_t> out;
        for (uint32_t v : p) out.insert(v & 0xFFFFFFu);
        return out;
    }
};

TEST_F(ProgramApplyScreen, TheMenuItemAndTheLineScreenTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("ApplyScreen"), nullptr) << "registered by the started program";
    Ramp();
    const Pixels before = Read(doc);
    // The menu item with the default settings: white, green and black over the paper grain.
    int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Apply_Screen"}), "");
    const Pixels menu = Read(doc);
    EXPECT_NE(menu, before);
    EXPECT_EQ(Steps(), steps + 1);
    for (uint32_t colour : Colours(menu))
        EXPECT_TRUE(colour == 0xFFFFFFu || colour == 0x008000u || colour == 0x000000u) << std::hex << colour;
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    // The line with the image's own luminance as screen: the ramp's two ends
    // take the first and last colours.
    const std::string line = "apply_screen using 2 threshold1 1.2 threshold2 0.6 red1 250 green1 0 blue1 0 red2 0 "
                             "green2 250 blue2 0 red3 0 green3 0 blue3 250\n";
    steps = Steps();
    ASSERT_EQ(Play("screen.txt", line), "");
    const Pixels first = Read(doc);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Colours(first), (std::set<uint32_t>{0xFA0000u, 0x00FA00u, 0x0000FAu}));
    EXPECT_EQ(first[0] & 0xFFFFFFu, 0x0000FAu);
    EXPECT_EQ(first[size_t(doc->width) - 1] & 0xFFFFFFu, 0xFA0000u);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);
    ASSERT_EQ(Play("screen.txt", line), "");
    EXPECT_EQ(Read(doc), first) << "the same pixels every run";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramApplyScreen, ALineOfAnEffectNotInTheProgramStopsItsScript) {
    // Blobs as a program without it answers: its door's headless default.
    namespace Fx = Zantiq::Orvella::Effects;
    Fx::IBlobsScript missing;
    struct DoorBack {
        Fx::IBlobsScript* was;
        ~DoorBack() { Fx::BlobsScript::set(was); }
    } back{Fx::BlobsScript::set(&missing)};
    Ramp();
    const Pixels before = Read(doc);
    const int steps = Steps();
    (void)Play("blobs.txt",
               "blobs numberOfBlobs 10 minSize 2 maxSize 8 subsample 1\n"
               "apply_screen using 2 threshold1 1.2 threshold2 0.6 red1 250 green1 0 blue1 0 red2 0 green2 250 "
               "blue2 0 red3 0 green3 0 blue3 250\n");
    ASSERT_EQ(alerts.texts.size(), 1u);
    EXPECT_NE(alerts.texts.front().find("blobs"), std::string::npos) << alerts.texts.front();
    EXPECT_EQ(Read(doc), before) << "the line after it is not played";
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_apply_screen_test
