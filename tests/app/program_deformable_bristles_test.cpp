// The shipped deformable bristle variant in the started program without a
// window: a stroke of "Deformable Round" played as script lines paints a
// footprint other than the same brush without the deformable head, the
// same pixels on one thread as on four and run after run; its sliders'
// script lines change the stroke. A classic dab brush with the deformable
// switch on paints at the tip of a bristle spine.
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "program_fixture.h"

#include <gtest/gtest.h>

#include <omp.h>

#include "support/current_brush.h"
#include <sstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_deformable_bristles_test {

class ProgramDeformableBristles : public app_test::DocumentProgramTest {
protected:
    // A fresh white document of 320 x 160.
    void NewDocument() {
        ASSERT_EQ(Play("new.txt", "new_3 \"Bristles\" width 320 height 160 resolution   72.00000 width_unit 1 "
                                  "height_unit 1 resolution_unit 1 paper_color red 255 green 255 blue 255 "
                                  "movie 0 frames 1\n"),
                  "");
        doc = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(doc, nullptr);
    }
    // The pixels after `variant` (then `settings`) paints one curved stroke
    // into a fresh document.
    std::vector<uint32_t> Paint(const char* variant, const std::string& settings = "") {
        return PaintIn("Bristle Oils", variant, settings);
    }
    std::vector<uint32_t> PaintIn(const char* category, const char* variant, const std::string& settings = "") {
        NewDocument();
        std::ostringstream lines;
        lines << "variant \"Orvella Brushes\" \"" << category << "\" \"" << variant << "\"\n" << settings;
        lines << "start_random 7 7\nstroke_start\n";
        for (int i = 0; i <= 60; ++i)
            lines << "pnt x " << 30 + 4 * i << ".0 y " << 80 + (i % 20 < 10 ? i % 10 : 10 - i % 10) * 3
                  << ".0 time " << 100 + i << " prs 0.9\n";
        lines << "stroke_end\n";
        EXPECT_EQ(Play("stroke.txt", lines.str()), "");
        return Read(doc);
    }
    static int Painted(const std::vector<uint32_t>& pixels) {
        int n = 0;
        for (uint32_t p : pixels) n += (p & 0x00FFFFFFu) != 0x00FFFFFFu;
        return n;
    }
    static int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        int n = 0;
        for (size_t i = 0; i < a.size() && i < b.size(); ++i) n += ((a[i] ^ b[i]) & 0x00FFFFFFu) != 0;
        return n;
    }
};

// The first stroke after the program starts meets bristles that have not
// painted yet (the plain bristle tools too), and the head keeps its bend
// from stroke to stroke while its settings stay: each run compared follows
// one stroke and a head built anew (a setting changed and the variant
// chosen again), so every one starts from the same head and bristles.
TEST_F(ProgramDeformableBristles, TheDeformableHeadPaintsItsOwnFootprintTheSameOnAnyThreadCount) {
    Paint("Deformable Round");
    const int saved = omp_get_max_threads();
    std::vector<std::vector<uint32_t>> runs;
    for (int threads : {1, 4, 1}) {
        SCOPED_TRACE(threads);
        omp_set_num_threads(threads);
        ASSERT_EQ(Play("rebuild.txt", "length_slider 0.4\n"), "");
        runs.push_back(Paint("Deformable Round"));
        EXPECT_NE(active_brush().bdef.behavior_flags & 0x400000, 0) << "the variant asks for the head";
    }
    omp_set_num_threads(saved);
    Paint("Round Bristle");
    const std::vector<uint32_t> plain = Paint("Round Bristle");
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_GT(Painted(runs[0]), 500) << "the deformable stroke painted";
    EXPECT_GT(Painted(plain), 500);
    EXPECT_GT(Differing(runs[0], plain), 200) << "the bristles lag and splay: another footprint";
    EXPECT_TRUE(runs[0] == runs[1]) << "four threads painted other pixels";
    EXPECT_TRUE(runs[0] == runs[2]) << "a second run painted other pixels";
}

// The first stroke of a bristle variant after start-up paints what the same
// stroke paints later on a fresh document: nothing the first stroke sets up
// on the way changes its own pixels.
TEST_F(ProgramDeformableBristles, TheFirstStrokeAfterStartUpPaintsAsALaterOne) {
    const std::vector<uint32_t> first = Paint("Round Bristle");
    const std::vector<uint32_t> later = Paint("Round Bristle");
    EXPECT_GT(Painted(first), 500) << "the stroke painted";
    EXPECT_EQ(Differing(first, later), 0) << "the first stroke painted other pixels";
}

// The stroke reaches the saved picture: the file holds the document's pixels.
TEST_F(ProgramDeformableBristles, TheSavedPictureHoldsTheStroke) {
    const std::vector<uint32_t> painted = Paint("Deformable Round");
    const std::string path = scratch.path() + "/deformable.png";
    ASSERT_EQ(shell->handle({"save", path}), "");
    app_test::SavedRgb saved;
    ASSERT_TRUE(saved.read(path));
    ASSERT_EQ(saved.width, 320);
    ASSERT_EQ(saved.height, 160);
    const std::vector<uint8_t>& rgb = saved.rgb;
    int marked = 0, unlike = 0;
    for (size_t i = 0; i < painted.size(); ++i) {
        const uint8_t* p = &rgb[3 * i];
        const uint32_t file = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        marked += file != 0xFFFFFFu;
        unlike += file != (painted[i] & 0x00FFFFFFu);
    }
    EXPECT_GT(marked, 500) << "the saved picture shows the stroke";
    EXPECT_EQ(unlike, 0) << "the saved pixels are the painted ones";
}

TEST_F(ProgramDeformableBristles, TheHeadSlidersChangeTheStroke) {
    const std::vector<uint32_t> base = Paint("Deformable Round");
    struct Case {
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {"length", "length_slider 0.4\n"},
        {"height", "height_min_slider 100 percent\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint32_t> changed = Paint("Deformable Round", c.line);
        EXPECT_GT(Differing(base, changed), 50);
    }
}

// A classic dab brush with the deformable switch on paints each point at the
// tip of a bristle spine that bends and lags behind the pen: another stroke
// than the plain brush's, the same on every run.
TEST_F(ProgramDeformableBristles, AClassicDabBrushWithTheSwitchPaintsAtTheSpinesTip) {
    const std::vector<uint32_t> plain = PaintIn("Basic Round", "Round");
    const std::vector<uint32_t> bent = PaintIn("Basic Round", "Round", "deformable_brush checked\n");
    EXPECT_NE(active_brush().bdef.behavior_flags & 0x400000, 0) << "the switch is on";
    EXPECT_GT(Painted(bent), 500) << "the stroke painted";
    EXPECT_GT(Differing(bent, plain), 200) << "the dabs follow the spine's tip";
    EXPECT_TRUE(PaintIn("Basic Round", "Round", "deformable_brush checked\n") == bent) << "a second run";
}

} // namespace program_deformable_bristles_test
