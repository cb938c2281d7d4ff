// Apply Surface Texture in the started program: the menu item gives the
// document relief with the default settings and both script lines with their
// own, each in one undo step and the same pixels every run.
#include "effects/effects_manager.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace program_surface_texture_test {

using Pixels = std::vector<uint32_t>;

class ProgramSurfaceTexture : public app_test::DocumentProgramTest {
protected:
    void Speckle() {
        std::mt19937 random(12);
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            for (uint32_t& p : row) p = uint32_t(random()) & 0x00FFFFFFu;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
    }
    int Steps() { return countqueue(&doc->undo_queue); }
};

TEST_F(ProgramSurfaceTexture, TheMenuItemAndBothLinesChangeTheDocumentInOneStep) {
    auto* manager = Zantiq::Orvella::Effects::EffectsManager::getInstance();
    ASSERT_NE(manager->findEffect("ApplySurfaceTexture"), nullptr) << "registered by the started program";
    Speckle();
    const Pixels before = Read(doc);
    int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "MenuSurfaceControl|Apply_Surface_Tex"}), "");
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_NE(Read(doc), before);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(doc), before);

    const std::string lines[] = {
        "new_apply_surface_texture using 3 amount 120 picture 3000 shine 2000 zscale 0 exposure 1.1 nlights 2 "
        "refl 0 soften 2.5 inv 1\n"
        "light brightness 0.9 conc 12 dir_x -0.5 dir_y 0.5 dir_z 0.707 red 1 green 0.8 blue 0.6\n"
        "light brightness 0.4 conc 30 dir_x 0.6 dir_y -0.2 dir_z 0.775 red 0.5 green 0.5 blue 1\n"
        "end_apply_surface_texture\n",
        "apply_surface_texture amount 80 light_direction 5 using 3 shiny\n",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line);
        steps = Steps();
        ASSERT_EQ(Play("surface.txt", line), "");
        const Pixels first = Read(doc);
        EXPECT_EQ(Steps(), steps + 1);
        EXPECT_NE(first, before);
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
        EXPECT_EQ(Read(doc), before);
        ASSERT_EQ(Play("surface.txt", line), "");
        EXPECT_EQ(Read(doc), first) << "the same pixels every run";
        ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    }

    // Twenty-one lights are more than the environment holds: the line is
    // held to twenty and twenty light lines must follow, so one light short
    // of that refuses the script and nothing changes.
    std::string many = "new_apply_surface_texture using 3 amount 100 picture 4096 shine 1434 zscale 0 exposure 1 "
                       "nlights 21 refl 0 soften 0 inv 0\n";
    for (int i = 0; i < 19; ++i) many += "light brightness 0.1 conc 5 dir_x 0 dir_y 0.5 dir_z 0.8 red 1 green 1 blue 1\n";
    many += "end_apply_surface_texture\n";
    steps = Steps();
    EXPECT_NE(Play("surface.txt", many), "");
    EXPECT_EQ(Read(doc), before);
    EXPECT_EQ(Steps(), steps);
}

} // namespace program_surface_texture_test
