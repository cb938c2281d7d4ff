// The shipped spring particle variants in the started program: a script of
// strokes paints trails and links along the drag and nothing far from it,
// the saved and reopened picture holds them, the same strokes repeat bit for
// bit on one thread and on four, and the net's geometry changes the picture.
#include "app/shell.h"
#include "brush/particles/particle_ghost.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace Brush = Zantiq::Orvella::Brush;

namespace program_spring_particles_test {

// A stroke of a shipped spring variant from (x0, y0) to (x1, y1), one point
// every 4 pixels.
std::string SpringStroke(const char* variant, int x0, int y0, int x1, int y1, int time) {
    std::ostringstream lines;
    lines << "variant \"Orvella Brushes\" \"Particles\" \"" << variant << "\"\nstroke_start\n";
    const int steps = std::max(std::abs(x1 - x0), std::abs(y1 - y0)) / 4;
    for (int i = 0; i <= steps; ++i)
        lines << "pnt x " << x0 + (x1 - x0) * i / steps << ".0 y " << y0 + (y1 - y0) * i / steps
              << ".0 time " << time + i << " prs 0.8\n";
    lines << "stroke_end\n";
    return lines.str();
}

constexpr const char* kNewDocument =
    "new_3 \"Springs\" width 400 height 200 resolution   72.00000 width_unit 1 height_unit 1 "
    "resolution_unit 1 paper_color red 255 green 255 blue 255 movie 0 frames 1\n";

class ProgramSpringParticles : public app_test::DocumentProgramTest {
protected:
    // A new white document with `strokes` played on it, saved and opened
    // again; the opened picture's pixels.
    std::vector<uint32_t> PaintSaved(const std::string& strokes, const char* file) {
        EXPECT_EQ(Play("new.txt", kNewDocument), "");
        doc = canvas::GetCanvasMainBuffer();
        EXPECT_EQ(Play("strokes.txt", strokes), "");
        const std::string path = scratch.path() + "/" + file;
        EXPECT_EQ(shell->handleRemote({"save", path}), "");
        EXPECT_EQ(shell->handle({"open", path}), "");
        canvas* opened = canvas::GetCanvasMainBuffer();
        EXPECT_NE(opened, nullptr);
        if (!opened) return {};
        EXPECT_EQ(opened->width, 400);
        return Read(opened);
    }
    static bool Painted(const std::vector<uint32_t>& px, int x, int y) {
        return (px[size_t(y) * 400 + size_t(x)] & 0x00FFFFFFu) != 0x00FFFFFFu;
    }
    static int Count(const std::vector<uint32_t>& px, int left, int top, int right, int bottom) {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) n += Painted(px, x, y);
        return n;
    }
};

// The wheel (radius 24, rim at 12 pixels) dragged along y = 100 leaves its
// rim's links where it starts and the trails and links of the particles it
// drags in a band around the drag, along all of it, and nothing far away.
TEST_F(ProgramSpringParticles, StrokePaintsTrailsAndLinksAlongTheDrag) {
    const std::vector<uint32_t> px = PaintSaved(SpringStroke("Spring Particles", 60, 100, 340, 100, 100),
                                                "wheel.rif");
    ASSERT_EQ(px.size(), 400u * 200u);
    // The net trails behind the brush, so the last stretch holds less.
    for (int x = 60; x < 300; x += 20) {
        SCOPED_TRACE(x);
        EXPECT_GT(Count(px, x, 60, x + 20, 140), 10) << "each stretch of the drag is painted";
    }
    // The wheel's anchor is not drawn and its rim hangs off the drag line:
    // paint lies above and below the line, not only on it.
    EXPECT_GT(Count(px, 60, 60, 340, 96), 50) << "above the drag";
    EXPECT_GT(Count(px, 60, 104, 340, 140), 50) << "below the drag";
    EXPECT_GT(Count(px, 45, 86, 75, 114), 60) << "the wheel's rim where the stroke starts";
    EXPECT_EQ(Count(px, 0, 0, 400, 20) + Count(px, 0, 180, 400, 200), 0) << "nothing far from the drag";
    EXPECT_EQ(Count(px, 0, 0, 20, 200) + Count(px, 380, 0, 400, 200), 0) << "nothing beyond its ends";
}

// The thick variant hands the net to the dynamic stamp: its particles are
// stamped along the drag as soft speckles instead of drawn as lines.
TEST_F(ProgramSpringParticles, ThickVariantStampsTheNetAlongTheDrag) {
    const std::vector<uint32_t> px =
        PaintSaved(SpringStroke("Thick Spring Particles", 60, 100, 340, 100, 100), "thick.rif");
    ASSERT_EQ(px.size(), 400u * 200u);
    for (int x = 60; x < 300; x += 40) EXPECT_GT(Count(px, x, 70, x + 40, 130), 40) << x;
    EXPECT_EQ(Count(px, 0, 0, 400, 40) + Count(px, 0, 160, 400, 200), 0) << "nothing far from the drag";
    const std::vector<uint32_t> lines =
        PaintSaved(SpringStroke("Spring Particles", 60, 100, 340, 100, 100), "lines.rif");
    EXPECT_FALSE(px == lines);
}

// What the brush ghost is told while a spring stroke paints.
class RecordingGhost : public Brush::IParticleGhost {
public:
    void ShowSprings(unsigned count, const float* xy, unsigned springCount, const uint32_t* pairs) override {
        ++shown;
        particles = count;
        springs = springCount;
        for (unsigned i = 0; i < springCount * 2; ++i) pairsInRange &= pairs[i] < count;
        if (count > 0) lastAnchorX = xy[0];
    }
    void Clear(Brush::ParticleGhostKind kind) override { cleared += kind == Brush::ParticleGhostKind::Spring; }
    int shown = 0, cleared = 0;
    unsigned particles = 0, springs = 0;
    bool pairsInRange = true;
    float lastAnchorX = 0.0f;
};

// The ghost sees the net and its shown springs at every step, the anchor on
// the brush, and is cleared when the stroke ends.
TEST_F(ProgramSpringParticles, GhostShowsTheNetWhilePainting) {
    RecordingGhost ghost;
    Brush::IParticleGhost* before = Brush::ParticleGhost::set(&ghost);
    const std::string result = Play("ghost.txt", SpringStroke("Spring Particles", 60, 100, 340, 100, 100));
    Brush::ParticleGhost::set(before);
    ASSERT_EQ(result, "");
    // "particle-count" 0.1 on the wheel: 0.1 x 60 + 4 = 10 particles, nine
    // spokes and nine rim springs shown.
    EXPECT_EQ(ghost.particles, 10u);
    EXPECT_EQ(ghost.springs, 18u);
    EXPECT_TRUE(ghost.pairsInRange);
    EXPECT_GT(ghost.shown, 20) << "a report at every tracked sample";
    EXPECT_FLOAT_EQ(ghost.lastAnchorX, 340.0f) << "the anchor ends on the brush";
    EXPECT_GE(ghost.cleared, 1);
}

// The same script (line and thick variants) on one thread, on four and once
// more on one gives the same saved pixels; a ring net instead of the wheel
// paints differently.
TEST_F(ProgramSpringParticles, RepeatsBitForBitAndGeometryChangesThePicture) {
    const std::string strokes = SpringStroke("Spring Particles", 40, 60, 360, 150, 100) +
                                SpringStroke("Spring Particles", 50, 160, 330, 40, 300) +
                                SpringStroke("Spring Nucleus", 200, 30, 210, 170, 500) +
                                SpringStroke("Thick Spring Particles", 60, 100, 340, 110, 700);
    const int saved = omp_get_max_threads();
    std::vector<std::vector<uint32_t>> runs;
    for (int threads : {1, 4, 1}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        runs.push_back(PaintSaved(strokes, "threads.rif"));
    }
    omp_set_num_threads(saved);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_GT(Count(runs[0], 0, 0, 400, 200), 1000) << "the strokes painted";
    EXPECT_TRUE(runs[0] == runs[1]) << "four threads painted different pixels";
    EXPECT_TRUE(runs[0] == runs[2]) << "a second run painted different pixels";

    const std::vector<uint32_t> wheel =
        PaintSaved(SpringStroke("Spring Particles", 60, 100, 340, 100, 100), "wheel.rif");
    const std::vector<uint32_t> chain =
        PaintSaved(SpringStroke("Spring Chain", 60, 100, 340, 100, 100), "chain.rif");
    EXPECT_GT(Count(chain, 0, 0, 400, 200), 200) << "the ring paints too";
    EXPECT_FALSE(wheel == chain) << "the geometry changes the picture";
}

} // namespace program_spring_particles_test
