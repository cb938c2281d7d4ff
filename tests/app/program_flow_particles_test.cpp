// The shipped flow particle variants in the started program without a
// window: a script of strokes with "Flow Particles" paints along and around
// the strokes; the saved picture has the same bytes on a second run and on
// one thread as on four; a particle-count line in the script changes it; the
// thick variant paints through the dynamic stamp.
#include "picture/canvas.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_flow_particles_test {

class ProgramFlowParticles : public app_test::DocumentProgramTest {
protected:
    // Two strokes of `variant`: one across the document at row 120, one
    // down column 300; `settings` are script lines played after the variant.
    static std::string Strokes(const char* variant, const std::string& settings = "") {
        std::ostringstream lines;
        lines << "start_random 4242\n";
        lines << "variant \"Orvella Brushes\" \"Particles\" \"" << variant << "\"\n" << settings;
        lines << "stroke_start\n";
        for (int i = 0; i < 50; ++i)
            lines << "pnt x " << 60 + 4 * i << ".0 y 120.0 time " << 100 + i << " prs 0.8\n";
        lines << "stroke_end\nstroke_start\n";
        for (int i = 0; i < 30; ++i)
            lines << "pnt x 300.0 y " << 60 + 4 * i << ".0 time " << 200 + i << " prs 0.8\n";
        lines << "stroke_end\n";
        return lines.str();
    }
    // Plays the strokes on a new document, saves it and answers the saved
    // file's bytes; the document's pixels in `pixels`.
    std::string PaintAndSave(const std::string& script, const std::string& name, std::vector<uint32_t>& pixels) {
        EXPECT_EQ(Play(name + "_new.txt",
                       "new_3 \"Flow\" width 400 height 240 resolution   72.00000 width_unit 1 height_unit 1 "
                       "resolution_unit 1 paper_color red 255 green 255 blue 255 movie 0 frames 1\n"),
                  "");
        Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
        EXPECT_NE(c, nullptr);
        if (c == nullptr) return {};
        EXPECT_EQ(Play(name + ".txt", script), "");
        pixels = Read(c);
        const std::string path = scratch.path() + "/" + name + ".png";
        EXPECT_EQ(shell->handle({"save", path}), "");
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Pixels that are no longer the white of a new document, inside and
    // outside a box.
    static void Count(Picture::canvas* c, const std::vector<uint32_t>& p, int left, int top, int right, int bottom,
                      int& inside, int& outside) {
        inside = outside = 0;
        for (int y = 0; y < c->height; ++y)
            for (int x = 0; x < c->width; ++x) {
                if ((p[size_t(y) * size_t(c->width) + size_t(x)] & 0x00FFFFFFu) == 0x00FFFFFFu) continue;
                (x >= left && x < right && y >= top && y < bottom ? inside : outside)++;
            }
    }
};

TEST_F(ProgramFlowParticles, StrokesPaintAlongThePathTheSameOnEveryRun) {
    const int threads = omp_get_max_threads();
    omp_set_num_threads(4);
    std::vector<uint32_t> pixels;
    const std::string first = PaintAndSave(Strokes("Flow Particles"), "first", pixels);
    ASSERT_FALSE(first.empty()) << "the picture was saved";
    Picture::canvas* c = Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(c, nullptr);
    // Paint along the horizontal stroke (x 60 … 256, y 120) and around it.
    int along = 0, away = 0;
    Count(c, pixels, 60, 100, 256, 140, along, away);
    EXPECT_GT(along, 1000) << "the particles painted along the stroke";
    int band = 0, rest = 0;
    Count(c, pixels, 20, 60, 300, 180, band, rest);
    int column = 0, notColumn = 0;
    Count(c, pixels, 270, 40, 330, 200, column, notColumn);
    EXPECT_GT(column, 500) << "the second stroke painted down its column";
    // The particles drift off the path but stay near it.
    EXPECT_LT(rest - column, band / 2);

    std::vector<uint32_t> again;
    EXPECT_TRUE(PaintAndSave(Strokes("Flow Particles"), "second", again) == first) << "a second run";
    EXPECT_TRUE(again == pixels) << "pixels of a second run";
    omp_set_num_threads(1);
    EXPECT_TRUE(PaintAndSave(Strokes("Flow Particles"), "one", again) == first) << "one thread";
    omp_set_num_threads(threads);

    // More particles paint another picture, and more of it.
    std::vector<uint32_t> more;
    EXPECT_TRUE(PaintAndSave(Strokes("Flow Particles", "ds_speckle_count 0.9\n"), "more", more) != first);
    int moreAlong = 0, moreAway = 0;
    Count(Picture::canvas::GetCanvasMainBuffer(), more, 60, 100, 256, 140, moreAlong, moreAway);
    EXPECT_GT(moreAlong + moreAway, along + away);
}

TEST_F(ProgramFlowParticles, TheThickVariantStampsAlongThePath) {
    std::vector<uint32_t> pixels;
    ASSERT_FALSE(PaintAndSave(Strokes("Thick Flow Particles"), "thick", pixels).empty());
    int along = 0, away = 0;
    Count(Picture::canvas::GetCanvasMainBuffer(), pixels, 40, 80, 280, 160, along, away);
    EXPECT_GT(along, 500);
}

} // namespace program_flow_particles_test
