// Auto-painting in the started program: on a clone, the play button (as the
// socket presses it) paints cloner strokes over the whole document that take
// the source's colours, as one undo step; the same seed paints the same
// pixels whatever the thread count; the stopped state follows, and quitting
// is held while a run plays.
#include "app/missing_services.h"
#include "app/shell.h"
#include "autopaint/autopainting.h"
#include "brush/engine/chosen_brush.h"
#include "brush/engine/engine_context.h"
#include "picture/canvas.h"
#include "picture/tile_store.h"
#include "picture/undo_names.h"
#include "platform/strings/string_conversions.h"
#include "program_fixture.h"
#include "script/auto_playback.h"
#include "utility/random.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <functional>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace Utility = Zantiq::Orvella::Utility;

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace program_autopainting_test {

namespace AP = Zantiq::Orvella::AutoPaint;
using Pixels = std::vector<uint32_t>;

// Colours are 0x00RRGGBB: kRed is 200, 10, 20 and kBlue is 20, 48, 180. The tests mask pixels with
// 0xFFFFFF before comparing with them, so the top byte plays no part.
constexpr uint32_t kRed = 0x00C80A14u, kBlue = 0x001430B4u;

// Holds two documents: doc, the striped clone source, and clone, the white canvas that the runs
// paint. The settings are changed in the shared AutoPainting instance, so each test has to hand
// them back.
class ProgramAutoPainting : public app_test::DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The source: red and blue bands.
        Pixels row(size_t(doc->width));
        for (int y = 0; y < doc->height; ++y) {
            // Bands are 20 pixels wide: x 0 to 19 is red, 20 to 39 blue, 40 to 59 red again.
            for (int x = 0; x < doc->width; ++x) row[size_t(x)] = (x / 20) % 2 ? kBlue : kRed;
            ASSERT_TRUE(tile_store::put_row(doc->pixel_db.get(), y, 0, doc->width, row.data()));
        }
        // Its clone, with the cloner brush.
        ASSERT_EQ(Play("clone.txt", "quick_clone clear_image 1 tracing_paper 0 switch_brush 1 clone_color 1\n"), "");
        // The quick clone makes its new document the current one, so the canvas is fetched again;
        // the check that it differs from doc proves a clone was really made.
        clone = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(clone, doc);
        // A replayed quick clone keeps the image: painted white here; a cloner
        // that lays the source's colours unmixed.
        ASSERT_EQ(Play("white.txt", "edit_fill apreture_type 0 amount 1 red1 255 green1 255 blue1 255\n"
                                    "variant \"Orvella Brushes\" \"Cloners\" \"Straight Cloner\"\nclone_type 0\n"),
                  "");
        ASSERT_NE(Picture::clone_source, nullptr);
        AP::AutoPaintingSettings& s = AP::AutoPainting::instance()->settings();
        // s is a reference into the shared instance, so this copy has to be taken before the
        // assignments below overwrite the values.
        saved = s;
        s.sourceCopy = false;
        s.randomStrokes = false;
        s.speed = 0x10000;
        s.numberOfStrokes = 0x400; // a little above the least density
        s.pressure = s.length = 0x10000;
    }
    void TearDown() override {
        // Without this the speed, stroke count and smart settings of one test would carry over
        // into later ones in the same process.
        AP::AutoPainting::instance()->settings() = saved;
        DocumentProgramTest::TearDown();
    }
    // Tests compare this count before and after an action, so steps already in the queue do not
    // matter.
    int Steps() { return countqueue(&clone->undo_queue); }
    // One run from the given seed, pressed as the socket presses the button.
    Pixels Run(int from) {
        // The seed is set right before the press, so two calls with the same number start the
        // generator alike. The pixels are read as soon as the command returns, so the run has to
        // be finished by then.
        Utility::seed = from;
        Utility::random_going = true;
        EXPECT_EQ(shell->handle({"command", "AP Play Script"}), "");
        return Read(clone);
    }
    Picture::canvas* clone = nullptr;
    AP::AutoPaintingSettings saved;
};

// Starts from a clone proven white, so a pixel that is not white afterwards must come from the
// run.
TEST_F(ProgramAutoPainting, APlayedRunPaintsTheSourceColoursAllOverAsOneStep) {
    const Pixels white = Read(clone);
    for (uint32_t p : white) ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu);
    const int steps = Steps();
    const Pixels painted = Run(31);

    int red = 0, blue = 0, other = 0, rows[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < painted.size(); ++i) {
        const uint32_t p = painted[i] & 0xFFFFFF;
        if (p == 0xFFFFFF) continue;
        const size_t y = i / size_t(clone->width);
        // Sorts the pixel's row into one of four horizontal quarters. With a height of 100, y 24
        // gives 0, y 25 gives 1 and y 99 gives 3; since y stays below the height, the index never
        // reaches 4.
        ++rows[y * 4 / size_t(clone->height)];
        // Exact matches are needed here, so a colour mixed from both bands or with the white paper
        // does not count as red or blue.
        if (p == kRed) ++red;
        else if (p == kBlue) ++blue;
        else ++other;
    }
    EXPECT_GT(red, 0);
    EXPECT_GT(blue, 0) << "cloner strokes take the source's colours";
    for (int q : rows) EXPECT_GT(q, 0) << "strokes lie all over the document";
    EXPECT_EQ(Steps(), steps + 1) << "the run is one undo step";
    EXPECT_EQ(w_to_utf8(undo_entry_name(clone->get_latest_commited_undo())), "Auto Playback")
        << "the Edit menu's undo item names the run";
    EXPECT_FALSE(AP::AutopaintingPlaying().getValue());
    EXPECT_TRUE(AP::AutopaintingEnabled().getValue());
    EXPECT_FALSE(Registered<Zantiq::Orvella::App::IPlaybackState>::get()
                     .autopaintingOrUnderpaintingPlaying());

    // One undo must bring back all the pixels, compared here with their top byte too; a run split
    // over several steps would leave some paint behind.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    EXPECT_EQ(Read(clone), white);
    // The message after the check is evaluated only when the check fails, so front() is not called
    // on an empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();

    // The brush paints as before after a run.
    std::string stroke = "stroke_start\n";
    // Twenty points along y 50, from x 20 to x 115, with times 100 to 119.
    for (int i = 0; i < 20; ++i)
        stroke += "pnt x " + std::to_string(20 + 5 * i) + ".0 y 50.0 time " + std::to_string(100 + i) + " prs 1.0\n";
    ASSERT_EQ(Play("stroke.txt", stroke + "stroke_end\n"), "");
    EXPECT_NE(Read(clone), white) << "a stroke after the run paints";
}

// Runs one seed with one thread and again with four, so strokes whose random draws depended on
// thread scheduling would show up as different pixels.
TEST_F(ProgramAutoPainting, TheSameSeedPaintsTheSamePixelsOnAnyThreadCount) {
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const Pixels first = Run(77);
    // The second run has to start from the same white clone; otherwise it would paint over the
    // first one's strokes.
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    omp_set_num_threads(4);
    const Pixels second = Run(77);
    omp_set_num_threads(threads);
    EXPECT_EQ(first, second);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    // Guards the equality above: if the seed were ignored, both earlier runs would match for the
    // wrong reason.
    EXPECT_NE(Run(78), first) << "another seed, other strokes";
}

// Paints random strokes first and smart strokes afterwards from the same seed, 55, so a smart run
// that fell back to random strokes would repeat the first picture and be caught.
TEST_F(ProgramAutoPainting, SmartStrokesPaintTheirPassesNotRandomStrokesTheSameOnAnyThreadCount) {
    const Pixels white = Read(clone);
    AP::AutoPaintingSettings& s = AP::AutoPainting::instance()->settings();
    s.smartStrokes = s.smartSettings = false;
    const int before = Steps();
    const Pixels random = Run(55);
    ASSERT_EQ(Steps(), before + 1);
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");

    s.smartStrokes = true;
    s.smartSettings = true;
    AP::SmartStrokesStyle& style = s.smartStrokesStyle;
    // Resets the whole style first; with passCount 1, only the entries at index 0 are then filled
    // in.
    style = AP::SmartStrokesStyle{};
    style.passCount = 1;
    style.loops[0] = 0x10000;
    // Sizes and lengths are stored shifted left by 16 bits, so a brush size of 4 is held as
    // 262144.
    style.brushSize[0] = 4 << 16;
    style.avgStrokeLength[0] = 5 << 16;
    style.minStrokeLength[0] = 2 << 16;
    style.maxStrokeLength[0] = 8 << 16;
    style.randStrokeLength[0] = 0x4000;
    style.strokeSampling[0] = 0x4000;
    style.gradientThreshold[0] = 15 << 16;
    style.detailsThreshold[0] = 0x10000;
    style.color[0] = AP::SmartStrokeColor{};
    ASSERT_TRUE(AP::SmartStrokes::get().available());

    const int steps = Steps();
    const int threads = omp_get_max_threads();
    omp_set_num_threads(1);
    const Pixels smart = Run(55);
    EXPECT_EQ(Steps(), steps + 1) << "the run is one undo step";
    ASSERT_EQ(shell->handle({"command", "MenuEdit|Undo"}), "");
    omp_set_num_threads(4);
    const Pixels again = Run(55);
    omp_set_num_threads(threads);
    EXPECT_EQ(smart, again) << "the same seed, the same strokes";
    // Two runs that painted nothing would also be equal, so the result is compared with the blank
    // clone as well.
    EXPECT_NE(smart, white) << "the passes paint";
    EXPECT_NE(smart, random) << "a smart run does not fall back to random strokes";
    int painted = 0, sourceColours = 0;
    for (uint32_t p : smart) {
        if ((p & 0xFFFFFF) == 0xFFFFFF) continue;
        ++painted;
        if ((p & 0xFFFFFF) == kRed || (p & 0xFFFFFF) == kBlue) ++sourceColours;
    }
    EXPECT_GT(painted, 0);
    EXPECT_GT(sourceColours, 0) << "the strokes take the clone source's colours";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// The program's hand over the chosen brush, the changes that pass its door
// counted, each with the clone option it leaves.
struct CountingHand : Zantiq::Orvella::Brush::IChosenBrush {
    // Keeps a reference, not a copy: the wrapped brush has to outlive this object.
    explicit CountingHand(IChosenBrush& program) : program(program) {}
    const Zantiq::Orvella::Brush::ActiveBrush& brush() override { return program.brush(); }
    // The edit is forwarded first and the option read afterwards, so each entry is the value the
    // change left behind, in the order the changes came.
    void change(const std::function<void(Zantiq::Orvella::Brush::ActiveBrush&)>& edit, bool bind) override {
        program.change(edit, bind);
        clone_options.push_back(program.definition().clone_sample);
    }
    Zantiq::Orvella::Brush::stroke_context& start_stroke() override { return program.start_stroke(); }
    IChosenBrush& program;
    std::vector<int> clone_options;
};

// A smart pass that takes its colours from the clone changes the brush's
// clone option through the chosen brush's door, and gives it back there.
TEST_F(ProgramAutoPainting, SmartPassesChangeTheCloneOptionThroughTheChosenBrushsDoor) {
    namespace Brush = Zantiq::Orvella::Brush;
    namespace BrushDef = Zantiq::Orvella::BrushDef;
    AP::AutoPaintingSettings& s = AP::AutoPainting::instance()->settings();
    s.smartStrokes = s.smartSettings = true;
    AP::SmartStrokesStyle& style = s.smartStrokesStyle;
    style = AP::SmartStrokesStyle{};
    style.passCount = 1;
    style.loops[0] = 0x10000;
    style.brushSize[0] = 4 << 16;
    style.avgStrokeLength[0] = 5 << 16;
    style.minStrokeLength[0] = 2 << 16;
    style.maxStrokeLength[0] = 8 << 16;
    style.strokeSampling[0] = 0x4000;
    style.gradientThreshold[0] = 15 << 16;
    style.detailsThreshold[0] = 0x10000;
    style.color[0].fromClone = 1;
    style.color[0].value = 1;
    // Set to 0 before the counting hand is installed, so this change is not recorded and a 1 in
    // the list can come only from the run.
    Brush::ChosenBrush::get().choose([](BrushDef::BrushDefinition& b) { b.clone_sample = 0; }, false);
    CountingHand hand(Brush::ChosenBrush::get());
    // set() returns the hand that was installed before, which is kept so that it can be put back
    // after the run.
    Brush::IChosenBrush* const program = Brush::ChosenBrush::set(&hand);
    (void)Run(21);
    // Put back before the checks, because a failing ASSERT leaves the test at once and the program
    // would keep a pointer to the destroyed local hand.
    Brush::ChosenBrush::set(program);
    // Taking the option and giving it back are two changes; the size check also keeps front() and
    // back() off an empty list.
    ASSERT_GE(hand.clone_options.size(), 2u);
    EXPECT_EQ(hand.clone_options.front(), 1) << "the pass takes the clone's colours";
    EXPECT_EQ(hand.clone_options.back(), 0) << "the option given back";
    EXPECT_EQ(Brush::ChosenBrush::get().definition().clone_sample, 0);
}

// With no run to stop, the command must still be answered as a success, while neither pixels nor
// undo steps change.
TEST_F(ProgramAutoPainting, TheStopButtonDuringNoRunOnlyOffersPlayAgain) {
    const Pixels before = Read(clone);
    const int steps = Steps();
    ASSERT_EQ(shell->handle({"command", "AP Stop Script"}), "");
    EXPECT_EQ(Read(clone), before);
    EXPECT_EQ(Steps(), steps);
    EXPECT_NE(shell->handle({"command", "AutoPaint Stroke"}), "") << "a control with a value is not a request";
}

} // namespace program_autopainting_test
