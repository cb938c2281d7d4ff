// The orbit particle variants in the started program without a window: a
// script picks a shipped variant of the Particles category and plays a
// stroke, and the saved picture shows paint along the path and around it;
// the same script saves the same bytes on a second run and on one thread as
// on four; a particle-count line in the script (the speckle count, which
// particle variants take as their particle count) changes the picture.
#include "program_fixture.h"
#include "brush/engine/engine_context.h"

#include <gtest/gtest.h>
#include <omp.h>
#include <png.h>

#include "support/current_brush.h"
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace program_orbit_particles_test {

// A saved PNG's pixels, and whether one of them is painted.
struct SavedPng : app_test::SavedRgb {
    bool painted(int x, int y) const {
        const uint8_t* p = at(x, y);
        return p[0] + p[1] + p[2] < 3 * 245;
    }
};

class ProgramOrbitParticles : public app_test::DocumentProgramTest {
protected:
    // A new white 400 x 200 document, `extra` lines after choosing the
    // variant, then a stroke along row 100 from x 40 to 340, a point every
    // 4 pixels; saved and read back.
    SavedPng PaintAndSave(const char* variant, const std::string& extra, const std::string& name) {
        std::ostringstream lines;
        lines << "new_3 \"Orbit\" width 400 height 200 resolution   72.00000 width_unit 1 height_unit 1 "
                 "resolution_unit 1 paper_color red 255 green 255 blue 255 movie 0 frames 1\n"
              << "variant \"Orvella Brushes\" \"Particles\" \"" << variant << "\"\n"
              << extra << "stroke_start\n";
        for (int i = 0; i <= 75; ++i)
            lines << "pnt x " << 40 + 4 * i << ".0 y 100.0 time " << 100 + i << " prs 0.8\n";
        lines << "stroke_end\n";
        SavedPng saved;
        EXPECT_EQ(Play(name + ".txt", lines.str()), "");
        const std::string path = scratch.path() + "/" + name + ".png";
        EXPECT_EQ(shell->handle({"save", path}), "");
        EXPECT_TRUE(saved.read(path)) << path;
        return saved;
    }
};

TEST_F(ProgramOrbitParticles, ShippedVariantsPaintAlongAndAroundTheStroke) {
    for (const char* variant : {"Orbit Particles", "Thick Orbit Particles"}) {
        SCOPED_TRACE(variant);
        const SavedPng saved = PaintAndSave(variant, "", "along");
        ASSERT_EQ(saved.width, 400);
        int onPath = 0, around = 0, far = 0;
        std::vector<int> columns(8, 0);
        for (int y = 0; y < saved.height; ++y)
            for (int x = 0; x < saved.width; ++x) {
                if (!saved.painted(x, y)) continue;
                const int off = std::abs(y - 100);
                if (off <= 2) ++onPath;
                else if (off <= 40) ++around;
                else ++far;
                if (x >= 40 && x < 360 && off <= 40) ++columns[size_t((x - 40) / 40)];
            }
        EXPECT_GT(onPath, 100) << "paint on the path";
        EXPECT_GT(around, 100) << "the swarm orbits off the path";
        EXPECT_EQ(far, 0) << "nothing far from the brush";
        for (size_t c = 0; c + 1 < columns.size(); ++c) EXPECT_GT(columns[c], 10) << "band " << c;
    }
}

TEST_F(ProgramOrbitParticles, TheSameScriptSavesTheSameBytesOnOneAndFourThreads) {
    const int threads = omp_get_max_threads();
    std::vector<SavedPng> runs;
    for (int count : {1, 4, 1}) {
        SCOPED_TRACE(count);
        omp_set_num_threads(count);
        runs.push_back(PaintAndSave("Orbit Particles", "ds_speckle_count 1.0\n", "threads" + std::to_string(count)));
    }
    omp_set_num_threads(threads);
    ASSERT_EQ(runs.size(), 3u);
    ASSERT_FALSE(runs[0].rgb.empty());
    EXPECT_TRUE(runs[0].rgb == runs[1].rgb) << "four threads painted different pixels";
    EXPECT_TRUE(runs[0].rgb == runs[2].rgb) << "a second run painted different pixels";
}

TEST_F(ProgramOrbitParticles, AParticleCountLineChangesThePicture) {
    const SavedPng few = PaintAndSave("Orbit Particles", "ds_speckle_count 0.0\n", "few");
    EXPECT_EQ(active_brush().bdef.particle_count, 0.0f) << "the line set the variant's count";
    const SavedPng many = PaintAndSave("Orbit Particles", "ds_speckle_count 0.9\n", "many");
    ASSERT_EQ(few.rgb.size(), many.rgb.size());
    EXPECT_FALSE(few.rgb == many.rgb);
    int fewPainted = 0, manyPainted = 0;
    for (int y = 0; y < few.height; ++y)
        for (int x = 0; x < few.width; ++x) {
            fewPainted += few.painted(x, y);
            manyPainted += many.painted(x, y);
        }
    EXPECT_GT(fewPainted, 0) << "one particle still paints its path";
    EXPECT_GT(manyPainted, 2 * fewPainted) << "a swarm of 230 covers more";
}

} // namespace program_orbit_particles_test
