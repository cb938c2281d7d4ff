// Auto Playback in the started program: the recorded stroke painted again at
// random points as one undo step, and the replayed "auto_playback" line,
// which paints the same pixels every time the same seed starts the script.
#include "program_auto_playback_fixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace Picture = Zantiq::Orvella::Picture;

namespace program_auto_playback_test {

// Recording paints the stroke too, so the picture and the step count are taken after RecordStroke;
// taken earlier, the recorded stroke would pass for playback.
TEST_F(ProgramAutoPlayback, TheCommandPaintsTheRecordedStrokeAsOneStepThatUndoes) {
    RecordStroke();
    const Pixels original = Read(doc);
    const int steps = Steps();
    // Cleared here so that a true flag further down can only come from the playback.
    doc->changes = false;

    ASSERT_EQ(shell->handle({"command", kAutoPlayback}), "");
    const Pixels painted = Read(doc);
    EXPECT_GT(Differing(original, painted), 0) << "the stroke was painted again";
    EXPECT_EQ(Steps(), steps + 1) << "the whole run is one step";
    EXPECT_TRUE(bool(doc->changes));
    EXPECT_FALSE(recorded_stroke().stroke_playback) << "the playback mode is as it was";

    ASSERT_EQ(shell->handle({"command", kUndo}), "");
    EXPECT_EQ(Read(doc), original);
    EXPECT_EQ(Steps(), steps);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramAutoPlayback, ReplayedRunsAreOneStepAndPaintTheSamePixelsForTheSameSeed) {
    // The seed line comes first so that every random draw in the script follows from it.
    // StrokeLines ends with a newline, which puts auto_playback on a line of its own.
    const std::string script = "start_random 7\nstroke_record\n" + StrokeLines(30, 40) + "auto_playback 40\n";
    const Pixels blank = Read(doc);
    const int steps = Steps();
    ASSERT_EQ(Play("first.txt", script), "");
    const Pixels first = Read(doc);
    // The recorded stroke painted once, then forty copies: far more than the stroke alone.
    EXPECT_GT(Differing(blank, first), 0);
    EXPECT_EQ(Steps(), steps + 2) << "the recorded stroke and the run, one step each";

    ASSERT_EQ(shell->handle({"command", kUndo}), "");
    const Pixels strokeOnly = Read(doc);
    // Differing counts changed pixels, not strokes, so copies that overlap count once; the run has
    // to change more pixels than the single stroke did.
    EXPECT_GT(Differing(strokeOnly, first), Differing(blank, strokeOnly))
        << "forty strokes painted more than the one";
    ASSERT_EQ(shell->handle({"command", kUndo}), "");
    EXPECT_EQ(Read(doc), blank);

    for (const char* name : {"second", "third"}) {
        // The new document has the same size because the pixel vectors are compared whole, length
        // included.
        Picture::canvas* fresh = Zantiq::Orvella::App::NewHeadlessDocument(doc->width, doc->height, name);
        ASSERT_NE(fresh, nullptr);
        ASSERT_EQ(Picture::canvas::GetCanvasMainBuffer(), fresh);
        ASSERT_EQ(Play(std::string(name) + ".txt", script), "");
        EXPECT_EQ(Read(fresh), first) << name << " run of the same script";
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

TEST_F(ProgramAutoPlayback, ACountOfZeroOrLessPaintsNothingAndLeavesNoStep) {
    // A stroke is recorded first, so an unchanged picture is due to the count and not to having
    // nothing to play.
    ASSERT_EQ(Play("record.txt", "stroke_record\n" + StrokeLines(30, 40)), "");
    const Pixels recorded = Read(doc);
    const int steps = Steps();
    for (const char* count : {"0", "-3"}) {
        doc->changes = false;
        ASSERT_EQ(Play("zero.txt", std::string("start_random 7\nauto_playback ") + count + "\n"), "");
        EXPECT_EQ(Read(doc), recorded) << count;
        EXPECT_EQ(Steps(), steps) << count;
        EXPECT_FALSE(bool(doc->changes)) << count;
    }
}

} // namespace program_auto_playback_test
