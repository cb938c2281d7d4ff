// What a brush keeps from one stroke to the next in the running program (a
// deformable head kept while its settings stay, a digital oil's running
// noise) leaves a stroke's pixels as a new program playing the same lines
// paints them after the brush selector's sample stroke or after a script's
// seed, for every shipped variant, and a knife's strokes raise the depth
// they lay.
#include "program_fixture.h"
#include "program_run.h"
#include "shipped_variants.h"

#include "brush/engine/active_brush.h"
#include "brush/engine/brush_engine.h"
#include "brush/engine/engine_context.h"
#include "color/current_color.h"
#include "picture/canvas.h"
#include "picture/impasto_shading.h"
#include "picture/tile_store.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace program_variant_carry_over_test {

class VariantCarryOver : public app_test::OwnStartProgramTest {
protected:
    // The colour a new program paints with (its settings' first colour),
    // read by the engine through the words the program's colour area binds
    // at start-up (this start has no colour area).
    void SetUp() override {
        app_test::OwnStartProgramTest::SetUp();
        constexpr uint32_t kFirstColour = 0x2A63B5;
        Zantiq::Orvella::Color::CurrentColor& colours = Zantiq::Orvella::Color::CurrentColor::instance();
        colours.setForeRGB(kFirstColour);
        Zantiq::Orvella::Brush::set_brush_state_cur_color(Zantiq::Orvella::Brush::ActiveBrushOwner::get().brush(),
                                                          kFirstColour);
        Zantiq::Orvella::Brush::EngineContext& context = Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().context;
        contextBefore = context;
        context.current_hsv = &colours.foreHSV;
        context.current_rgb = &colours.foreRGB;
        context.current_background_rgb = &colours.backRGB;
    }
    void TearDown() override {
        Zantiq::Orvella::Brush::ActiveBrushOwner::get().engine().context = contextBefore;
        app_test::OwnStartProgramTest::TearDown();
    }
    Zantiq::Orvella::Brush::EngineContext contextBefore;
    static std::string NewDocument() {
        return "new_3 \"Carry\" width 240 height 160 resolution   72.00000 width_unit 1 height_unit 1 "
               "resolution_unit 1 paper_color red 255 green 255 blue 255 movie 0 frames 1\n";
    }
    static std::string Choose(const std::string& category, const std::string& variant) {
        return "variant \"Orvella Brushes\" \"" + category + "\" \"" + variant + "\"\n";
    }
    // Three strokes whose points fall between pixels, with their seeds.
    static std::string Strokes() {
        std::ostringstream lines;
        lines << "start_random 11 23\n";
        for (int s = 0; s < 3; ++s) {
            lines << "stroke_start\n";
            for (int i = 0; i <= 30; ++i)
                lines << "pnt x " << 20.37 + 6.13 * i << " y " << 30.71 + 45 * s + (i % 10) * 1.59 << " time "
                      << 100 * s + i << " prs " << 0.35 + 0.02 * i << "\n";
            lines << "stroke_end\n";
        }
        return lines.str();
    }
    // The picture this program saves now.
    app_test::SavedRgb Saved(const std::string& name) {
        const std::string path = scratch.path() + "/" + name;
        EXPECT_EQ(shell->handle({"save", path}), "");
        app_test::SavedRgb saved;
        EXPECT_TRUE(saved.read(path)) << name;
        return saved;
    }
    // The picture a new program saves after playing `lines`.
    app_test::SavedRgb Replayed(const std::string& lines, const std::string& name) {
        app_test::Headless headless;
        const std::string script =
            scratch.write(name + ".txt", "is_orvella_3\nscript_version_number version 15\n" + lines);
        const std::string path = scratch.path() + "/" + name;
        const app_test::ProgramRun run =
            app_test::RunProgramOutput("--play '" + script + "' --save '" + path + "'", scratch.path());
        EXPECT_EQ(run.status, 0) << run.err;
        app_test::SavedRgb saved;
        EXPECT_TRUE(saved.read(path)) << name;
        return saved;
    }
    static int Differing(const app_test::SavedRgb& a, const app_test::SavedRgb& b) {
        if (a.rgb.size() != b.rgb.size()) return -1;
        int n = 0;
        for (size_t i = 0; i < a.rgb.size(); i += 3)
            n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
        return n;
    }
    static int Painted(const app_test::SavedRgb& a) {
        int n = 0;
        for (size_t i = 0; i < a.rgb.size(); i += 3) n += a.rgb[i] != 255 || a.rgb[i + 1] != 255 || a.rgb[i + 2] != 255;
        return n;
    }
};

// The selector paints its sample stroke with the chosen variant at its own
// size: the document's strokes after it paint from the head they had.
TEST_F(VariantCarryOver, AStrokeAfterTheSelectorsSampleStrokePaintsAsAFreshReplay) {
    for (const auto& [category, variant] : std::vector<std::pair<std::string, std::string>>{
             {"Basic Round", "Round"}, {"Bristle Oils", "Digital Oil"}, {"Bristle Oils", "Deformable Round"}}) {
        SCOPED_TRACE(variant);
        const std::string lines = NewDocument() + Choose(category, variant) + Strokes();
        ASSERT_EQ(Play(NewDocument() + Choose(category, variant)), "");
        ASSERT_EQ(shell->handle({"stroke-preview", scratch.path() + "/sample.stk"}), "");
        ASSERT_EQ(Play(Strokes()), "");
        const app_test::SavedRgb live = Saved("live.png");
        const app_test::SavedRgb fresh = Replayed(lines, "fresh.png");
        EXPECT_GT(Painted(fresh), 2000) << "the strokes painted";
        EXPECT_EQ(Differing(live, fresh), 0) << "the live strokes painted other pixels";
    }
}

// A digital oil's noise and side run on from stroke to stroke; a script's
// seed (a recording's start) starts them again, so strokes painted after
// other digital oil strokes paint as a new program playing their lines.
TEST_F(VariantCarryOver, StrokesAfterTheSeedPaintAsAFreshReplayWhateverDigitalOilPaintedBefore) {
    for (const auto& [category, variant] : std::vector<std::pair<std::string, std::string>>{
             {"Bristle Oils", "Digital Oil"}, {"Sketch_Pad", "Oil"}}) {
        SCOPED_TRACE(variant);
        ASSERT_EQ(Play(NewDocument() + Choose(category, variant) + Strokes()), "");
        const std::string lines = NewDocument() + Choose("Sketch_Pad", "Oil") + Strokes();
        ASSERT_EQ(Play(lines), "");
        const app_test::SavedRgb live = Saved("live.png");
        const app_test::SavedRgb fresh = Replayed(lines, "fresh.png");
        EXPECT_GT(Painted(fresh), 2000) << "the strokes painted";
        EXPECT_EQ(Differing(live, fresh), 0) << "the live strokes painted other pixels";
    }
}

// Strokes of `count` points (at least 2) from (x0, y0) to (x1, y1), their
// points between pixels, the pressure rising from `pressure`.
std::string StrokeLines(double x0, double y0, double x1, double y1, double pressure, int count) {
    std::ostringstream lines;
    lines << "stroke_start\n";
    for (int i = 0; i < count; ++i) {
        const double t = double(i) / (count - 1);
        lines << "pnt x " << x0 + (x1 - x0) * t + 0.37 << " y " << y0 + (y1 - y0) * t + 0.71 << " time " << i
              << " prs " << pressure + 0.3 * t << "\n";
    }
    lines << "stroke_end\n";
    return lines.str();
}

// What every shipped variant keeps from stroke to stroke (a deformable
// head's bend, a bristle's paint, a particle's or an oil's running noise)
// starts again at a script's seed, as at a recording's start: the same lines
// after the seed paint the same pixels whatever the variant painted before
// it, in two ways that leave its brush differently.
TEST_F(VariantCarryOver, EveryShippedVariantPaintsAfterTheSeedAsAfterOtherStrokesBefore) {
    const std::string before[2] = {StrokeLines(10, 10, 110, 70, 0.2, 12) + StrokeLines(110, 20, 10, 70, 0.6, 12),
                                   StrokeLines(110, 70, 10, 10, 0.9, 12)};
    const std::vector<shipped_variants::Variant> variants = shipped_variants::ShippedVariants();
    ASSERT_GT(variants.size(), 60u);
    for (const shipped_variants::Variant& v : variants) {
        SCOPED_TRACE(v.Key());
        const std::string choose = Choose(v.category, v.name);
        const std::string newDocument =
            "new_3 \"Carry\" width 120 height 80 resolution   72.00000 width_unit 1 height_unit 1 "
            "resolution_unit 1 paper_color red 255 green 255 blue 255 movie 0 frames 1\n";
        std::string ground;
        for (const shipped_variants::Ground& g : shipped_variants::GroundOf(v.Key())) {
            const size_t slash = std::string(g.variant).find('/');
            ground += Choose(std::string(g.variant).substr(0, slash), std::string(g.variant).substr(slash + 1)) +
                      StrokeLines(10, 40, 110, 40, 0.9, 10);
        }
        const std::string lines = newDocument + "start_random 11 23\n" + ground + choose +
                                  StrokeLines(15, 15, 105, 60, 0.4, 14) + StrokeLines(100, 15, 20, 65, 0.5, 14);
        std::vector<uint32_t> painted[2];
        for (int k = 0; k < 2; ++k) {
            ASSERT_EQ(Play(newDocument + ground + choose + before[k]), "");
            ASSERT_EQ(Play(lines), "");
            painted[k] = app_test::CompositeOf(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer());
        }
        ASSERT_EQ(painted[0].size(), size_t(120 * 80));
        size_t differing = 0;
        for (size_t i = 0; i < painted[0].size(); ++i) differing += painted[0][i] != painted[1][i];
        EXPECT_EQ(differing, 0u) << "the lines after the seed painted other pixels";
    }
}

// A knife's bristles raise ridges in the depth plane as they lay their
// colour, with no view on screen having loaded the plane's cells first.
TEST_F(VariantCarryOver, AKnifeStrokeRaisesItsRidgesInTheDepthPlane) {
    ASSERT_EQ(Play(NewDocument() + Choose("Impasto", "Impasto Knife") + Strokes()), "");
    Zantiq::Orvella::Picture::canvas* document = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    ASSERT_TRUE(document->depth_db.valid()) << "the stroke made the depth plane";
    std::vector<uint32_t> row(size_t(document->width));
    int raised = 0;
    for (int y = 0; y < document->height; ++y) {
        ASSERT_TRUE(Zantiq::Orvella::Picture::tile_store::get_row(document->depth_db.get(), y, 0, document->width,
                                                                  row.data()));
        for (uint32_t word : row) raised += (word & 0xFFFF) != Zantiq::Orvella::Picture::kDepthFlat;
    }
    EXPECT_GT(raised, 1000) << "depth words the knife raised";
}

} // namespace program_variant_carry_over_test
