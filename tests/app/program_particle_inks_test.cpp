// The shipped liquid-ink particle variants in the started program without a
// window: a played stroke of each makes the liquid-ink layer it needs and
// inks along its path in the saved picture; the saved bytes are the same on
// one thread as on four.
#include "picture/canvas.h"
#include "program_fixture.h"
#include "wet/liquid_ink_layer.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_particle_inks_test {

// The saved picture decoded to RGB.
struct Saved : app_test::SavedRgb {
    bool dark(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[0] + p[1] + p[2] < 3 * 200;
    }
};

class ProgramParticleInks : public app_test::DocumentProgramTest {
protected:
    // A stroke of `variant` across the document at row 120.
    static std::string Stroke(const std::string& variant) {
        std::ostringstream lines;
        lines << "start_random 4242\n";
        lines << "variant \"Orvella Brushes\" \"Particles\" \"" << variant << "\"\nstroke_start\n";
        for (int i = 0; i < 50; ++i)
            lines << "pnt x " << 60 + 4 * i << ".0 y 120.0 time " << 100 + i << " prs 0.8\n";
        lines << "stroke_end\n";
        return lines.str();
    }
    // Plays the stroke on a new document and saves it: the saved bytes.
    std::string PaintAndSave(const std::string& variant, const std::string& name) {
        EXPECT_EQ(Play(name + "_new.txt",
                       "new_3 \"Ink\" width 400 height 240 resolution   72.00000 width_unit 1 height_unit 1 "
                       "resolution_unit 1 paper_color red 255 green 255 blue 255 movie 0 frames 1\n"),
                  "");
        doc = Picture::canvas::GetCanvasMainBuffer();
        EXPECT_NE(doc, nullptr);
        if (doc == nullptr) return {};
        EXPECT_EQ(Play(name + ".txt", Stroke(variant)), "");
        const std::string path = scratch.path() + "/" + name + ".png";
        EXPECT_EQ(shell->handle({"save", path}), "");
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(ProgramParticleInks, EachInkVariantInksAlongItsStrokeOnTheLayerMadeForIt) {
    const int threads = omp_get_max_threads();
    for (const char* variant : {"Ink Orbit Particles", "Ink Flow Particles", "Ink Spring Particles"}) {
        SCOPED_TRACE(variant);
        omp_set_num_threads(4);
        const std::string four = PaintAndSave(variant, "four");
        ASSERT_FALSE(four.empty()) << "the picture was saved";
        EXPECT_NE(as_liquid_ink_layer(doc->selected_cruiser), nullptr)
            << "the stroke made a liquid-ink layer and painted on it";
        Saved saved;
        ASSERT_TRUE(saved.read(scratch.path() + "/four.png"));
        // Ink along the stroke (x 60 … 256, y 120), little far from it.
        int along = 0, away = 0, columns = 0;
        for (int x = 60; x < 256; x += 8) {
            bool column = false;
            for (int y = 0; y < saved.height; ++y)
                if (saved.dark(x, y)) {
                    (y >= 80 && y < 170 ? along : away)++;
                    column = column || (y >= 80 && y < 170);
                }
            columns += column;
        }
        EXPECT_GE(columns, 20) << "ink in most columns along the stroke";
        EXPECT_GT(along, 200);
        EXPECT_LT(away, along / 10);
        // Strands, not one solid blob: the band around the stroke is not
        // covered whole.
        int band = 0;
        for (int y = 100; y < 140; ++y)
            for (int x = 80; x < 240; ++x) band += saved.dark(x, y);
        EXPECT_LT(band, 160 * 40 * 9 / 10);
        omp_set_num_threads(1);
        EXPECT_TRUE(PaintAndSave(variant, "one") == four) << "one thread saves the same bytes";
    }
    omp_set_num_threads(threads);
}

} // namespace program_particle_inks_test
