// Played strokes of the tools that paint with a brush of their own (the
// eraser, dodge, burn): the program run headless paints each such stroke with
// the tool's brush, not with the main brush, and the main brush paints again
// once the tool's stroke has ended.
#include "program_fixture.h"
#include "program_run.h"

#include "tools/brush_substitution.h"
#include "tools/eraser_tool.h"

#include <gtest/gtest.h>

#include <string>

namespace program_tool_brush_playback_test {

namespace Tools = Zantiq::Orvella::Tools;

// A brush-tool stroke along row 30, the tool's stroke down column 60 across
// it (from the blank row 5 to row 55), then a brush-tool stroke along row 70.
std::string CrossingStrokes(int tool) {
    auto point = [](int x, int y, int t) {
        return "pnt x " + std::to_string(x) + ".0 y " + std::to_string(y) + ".0 time " + std::to_string(t) +
               " prs 1.0\n";
    };
    return "new_tool 1\nstroke_start\n" + point(10, 30, 100) + point(60, 30, 101) + point(110, 30, 102) +
           "stroke_end\nnew_tool " + std::to_string(tool) + "\nstroke_start\n" + point(60, 5, 110) +
           point(60, 30, 111) + point(60, 55, 112) + "stroke_end\nnew_tool 1\nstroke_start\n" +
           point(10, 70, 120) + point(110, 70, 121) + "stroke_end\n";
}

class ToolBrushPlayback : public app_test::ProgramTest {};

TEST_F(ToolBrushPlayback, AToolsPlayedStrokePaintsWithTheToolsBrushAndTheMainBrushComesBack) {
    // The main brush would paint the blank column above the first stroke dark;
    // none of these tools' brushes paints on white there.
    const struct {
        int tool;
        bool erasesTheCrossing; // the first stroke's pixels under the tool's stroke
    } cases[] = {{Tools::kEraserToolNumber, true}, {21, false}, {22, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        app_test::Headless headless;
        const std::string name = "tool" + std::to_string(c.tool);
        const std::string script = scratch.write(
            name + ".txt", "is_orvella_3\nscript_version_number version 15\n" + CrossingStrokes(c.tool));
        const std::string path = scratch.path() + "/" + name + ".png";
        const app_test::ProgramRun run =
            app_test::RunProgramOutput("--play '" + script + "' --save '" + path + "'", scratch.path());
        ASSERT_EQ(run.status, 0) << run.err;
        app_test::SavedRgb saved;
        ASSERT_TRUE(saved.read(path));
        EXPECT_LT(saved.lightness(20, 30), 128) << "the first stroke";
        EXPECT_GT(saved.lightness(60, 10), 250) << "the tool's stroke on blank paper";
        if (c.erasesTheCrossing) EXPECT_GT(saved.lightness(60, 30), 240) << "the crossing, erased";
        EXPECT_LT(saved.lightness(60, 70), 128) << "the brush tool's stroke after the tool's";
        EXPECT_LT(saved.lightness(20, 70), 128) << "the brush tool's stroke after the tool's";
    }
}

// In the started program: the eraser's brush is switched in for a played
// stroke only, and stays in when the script ends inside a stroke.
class ToolBrushPlaybackState : public app_test::OwnStartProgramTest {};

TEST_F(ToolBrushPlaybackState, TheEraserBrushIsInForTheStrokeOnlyUnlessPlaybackEndsInside) {
    ASSERT_EQ(Play("new_tool 28\nstroke_start\npnt x 20.0 y 20.0 time 100 prs 1.0\n"
                   "pnt x 40.0 y 20.0 time 101 prs 1.0\nstroke_end\n"),
              "");
    Tools::BrushSubstitution* substitution = Tools::BrushSubstitution::existing();
    ASSERT_NE(substitution, nullptr);
    EXPECT_TRUE(substitution->hasSubstitution()) << "the eraser stays the current tool";
    EXPECT_FALSE(substitution->active()) << "the main brush is back after the stroke";

    ASSERT_EQ(Play("open.txt", "stroke_start\npnt x 20.0 y 40.0 time 100 prs 1.0\n"
                               "pnt x 40.0 y 40.0 time 101 prs 1.0\n"),
              "");
    EXPECT_TRUE(substitution->active()) << "a stroke left open keeps the eraser's brush in";
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

} // namespace program_tool_brush_playback_test
