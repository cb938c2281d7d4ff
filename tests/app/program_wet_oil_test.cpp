// Wet oil in the started program without a window: a script paints a stroke
// of a lattice oil brush on the document, which lifts the canvas into wet oil
// under a temporary layer; the script's ticks flow the oil until it rests and
// it ends rendered into the canvas with the temporary layer gone; Undo brings
// back the pixels from before the stroke.
#include "app/shell.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"
#include "wet/lattice_engine.h"
#include "wet/water_color_layer.h"

#include <gtest/gtest.h>

#include <string>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_wet_oil_test {

class ProgramWetOil : public app_test::DocumentProgramTest {
protected:
    // Plays `lines` as a script of the first version (whose colour and
    // method lines the strokes of the recorder use); the answer.
    std::string PlayLines(const std::string& name, const std::string& lines) {
        const std::string path = scratch.write(name, "is_orvella_3\nscript_version_number version 1\n" + lines);
        return shell->handle({"play", path});
    }
    uint32_t Pixel(int x, int y) {
        unsigned int pixel = 0;
        EXPECT_TRUE(tile_store::get_row(doc->pixel_db.get(), y, x, 1, &pixel));
        return pixel & 0x00FFFFFFu;
    }
    // A stroke of a lattice oil brush.
    static std::string Stroke() {
        std::string lines = "dab_type 0\nmethod 30\nstroke_start\n";
        for (int i = 0; i < 16; ++i)
            lines += "pnt x " + std::to_string(40 + 8 * i) + ".000000 y 60.000000 time " + std::to_string(100 + i) +
                     " prs 1.000000\n";
        lines += "stroke_end\n";
        return lines;
    }
    static std::string Ticks(int n) {
        std::string lines;
        for (int i = 0; i < n; ++i) lines += "diffuse_water_color_layer\n";
        return lines;
    }
};

TEST_F(ProgramWetOil, AStrokeLiftsTheCanvasFlowsAndEndsInIt) {
    const std::vector<uint32_t> before = Read(doc);
    LBM_Watercolor* e = LBM_Watercolor::instance();
    ASSERT_EQ(PlayLines("stroke.txt", Stroke()), "");
    // The stroke painted on a temporary layer over the canvas.
    water_color_layer* l = as_water_color_layer(doc->selected_cruiser);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->is_wet_oil, 1);
    EXPECT_TRUE(e->m_IsOil);
    EXPECT_EQ(e->m_OilOwner, doc);
    EXPECT_NE(Pixel(100, 60), before[size_t(60) * doc->width + 100]) << "the oil shows on the canvas at once";

    ASSERT_EQ(PlayLines("ticks.txt", Ticks(400)), "");
    EXPECT_FALSE(e->m_IsOil) << "the oil came to rest and was finished";
    EXPECT_EQ(as_water_color_layer(doc->selected_cruiser), nullptr);
    for (Utility::queue* q = doc->children.next; q != &doc->children; q = q->next)
        EXPECT_EQ(as_water_color_layer(Picture::cruiser::FromLink(q)), nullptr) << "the temporary layer is gone";
    // The current colour's oil lies in the canvas on the stroke's line.
    const uint32_t painted = Pixel(100, 60), paper = before[size_t(60) * doc->width + 100] & 0x00FFFFFFu;
    auto lightness = [](uint32_t p) { return int(p >> 16 & 255) + int(p >> 8 & 255) + int(p & 255); };
    EXPECT_LT(lightness(painted), lightness(paper) - 150) << std::hex << painted;
    EXPECT_EQ(Pixel(400, 300), before[size_t(300) * doc->width + 400]) << "far away the canvas is untouched";

    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_FALSE(e->m_IsOil);
    EXPECT_TRUE(Read(doc) == before) << "undo brings back the canvas from before the stroke";
    EXPECT_EQ(as_water_color_layer(doc->selected_cruiser), nullptr);

    // Redo brings the oil back into the canvas.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Redo"}), "");
    EXPECT_EQ(Pixel(100, 60), painted);
    EXPECT_EQ(Pixel(400, 300), before[size_t(300) * doc->width + 400]);
}

} // namespace program_wet_oil_test
