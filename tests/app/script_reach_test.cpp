// Script lines played in the started program reach their handlers: the
// layer method lines set the current layer's methods, and the document's
// own lines (delete, delay, mask view, grid paper) play instead of being
// refused.
#include "app/headless_documents.h"
#include "app/quit.h"
#include "app/shell.h"
#include "brushparams/brush_parameters.h"
#include "content/types/script_item.h"
#include "picture/picture.h"
#include "picture/tile_store.h"
#include "script/playback.h"
#include "script/recording.h"
#include "script/session.h"
#include "support/session_text.h"
#include "tools/dropper_tool.h"
#include "picture/canvas.h"
#include "program_fixture.h"

#include "rip/combine_methods.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tile_store = Zantiq::Orvella::Picture::tile_store;

namespace script_reach_test {

using namespace Zantiq::Orvella;

class ScriptReach : public app_test::ShellProgramTest {
protected:
    void SetUp() override {
        ShellProgramTest::SetUp();
        ASSERT_TRUE(shell->launch({}));
        ASSERT_NE(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr);
    }
    // Plays a script of these lines (after the header and version line);
    // the program's answer, empty when it played.
    std::string Play(const std::string& name, int version, const std::string& lines) {
        const std::string path = scratch.write(name, "is_orvella_3\nscript_version_number version " +
                                                         std::to_string(version) + "\n" + lines);
        return shell->handle({"play", path});
    }

};

TEST_F(ScriptReach, LayerMethodLinesSetTheCurrentLayersMethods) {
    struct Case {
        int version;
        const char* lines;
        int method, depth;
    };
    // Scripts before version 5 number the composite methods from 1 (version 5
    // numbers them as today); a depth method beyond the four is read and refused.
    const Case cases[] = {
        {6, "compositing_method 3\ndepth_compositing_method 2\n", 3, 2},
        {4, "compositing_method 3\n", 2, 0},
        {5, "compositing_method 3\n", 3, 0},
        {6, "compositing_method 5\ndepth_compositing_method 4\n", 5, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
        Zantiq::Orvella::Picture::canvas* doc = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
        auto* current = dynamic_cast<Zantiq::Orvella::Picture::layer*>(doc->selected_cruiser);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(Play("methods" + std::to_string(n++) + ".txt", c.version, c.lines), "");
        EXPECT_EQ(current->composite_method, c.method);
        EXPECT_EQ(current->depth_method, c.depth);
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A method line whose number names no method, in the numbering of its
// script's version, or lies outside the line's range, is refused with the
// script reader's alert for a value out of range and changes nothing; the
// same number in the other numbering is a method.
TEST_F(ScriptReach, LayerMethodLinesRefuseNumbersThatNameNoMethod) {
    struct Case {
        int version;
        const char* line;
        bool refused;
    };
    const Case cases[] = {
        {6, "compositing_method 7\n", true},  {6, "compositing_method 10\n", true},
        {6, "compositing_method 16\n", true}, {6, "compositing_method 20\n", true},
        {6, "compositing_method 27\n", true}, {6, "compositing_method -1\n", true},
        {5, "compositing_method 7\n", true},  {4, "compositing_method 8\n", true},
        {4, "compositing_method 11\n", true}, {4, "compositing_method 17\n", true},
        {4, "compositing_method 21\n", true}, {4, "compositing_method 27\n", true},
        {4, "compositing_method 7\n", false}, {6, "depth_compositing_method 5\n", true},
        {6, "depth_compositing_method -1\n", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + ": " + c.line);
        ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
        auto* current = dynamic_cast<Zantiq::Orvella::Picture::layer*>(
            Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer()->selected_cruiser);
        ASSERT_NE(current, nullptr);
        alerts.texts.clear();
        const std::string answer = Play("refused" + std::to_string(n++) + ".txt", c.version, c.line);
        if (c.refused) {
            EXPECT_NE(answer, "");
            ASSERT_EQ(alerts.texts.size(), 1u);
            EXPECT_NE(alerts.texts[0].find("outside the range"), std::string::npos) << alerts.texts[0];
            EXPECT_EQ(current->composite_method, 0);
            EXPECT_EQ(current->depth_method, 0);
        } else {
            EXPECT_EQ(answer, "");
            EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
            EXPECT_EQ(current->composite_method, Umbral::MergeModes::alg_pseudocolor);
        }
    }
}

// A version-5 script's "compositing_method 3" sets the third method of
// today's numbering (3) on the current layer, and a version-4 script's sets
// method 2, whether the text is played, or played while recording and the
// recording replayed from the script library: the recording carries the
// played script's version line and the method numbered as that script does.
TEST_F(ScriptReach, APlayedCompositeMethodIsNumberedByItsScriptsVersionAndReplaysAsSet) {
    ASSERT_TRUE(App::InstallHeadlessPlayback());
    const auto current = [] { return dynamic_cast<Zantiq::Orvella::Picture::layer*>(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer()->selected_cruiser); };
    const struct Case {
        int version;
        int method;
        const char* recorded;
    } cases[] = {
        {4, 2, "script_version_number version 4\ncompositing_method 3\n"},
        {5, 3, "script_version_number version 5\ncompositing_method 3\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
        ASSERT_NE(current(), nullptr);
        ASSERT_EQ(shell->handle({"command", "MenuScriptsPal|Record_Script"}), "");
        ASSERT_TRUE(script_recording().full_recording);
        EXPECT_EQ(Play("method" + std::to_string(c.version) + ".txt", c.version, "compositing_method 3\n"), "");
        EXPECT_EQ(current()->composite_method, c.method) << "played";
        EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
        ASSERT_EQ(shell->handle({"command", "MenuScriptsPal|Record_Script"}), "");
        const short number = Content::ScriptStore::Current();
        ASSERT_GE(number, 0);
        const std::string text = orvella_test::session_to_text(Content::ScriptStore::ReadScriptBytes(number));
        EXPECT_NE(text.find(c.recorded), std::string::npos) << text;

        ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
        ASSERT_TRUE(App::PlayLibraryScript(number));
        EXPECT_EQ(current()->composite_method, c.method) << "the recording replayed";
    }
}

// The started program writes its own major version into what it records,
// so its recordings replay as they were made: a composite method recorded
// stays that method, where a script of an older version is read the old way.
TEST_F(ScriptReach, RecordingsCarryTheProgramsVersionAndReplayAsMade) {
    EXPECT_EQ(GetScriptVersionNumber(), 15);
    ASSERT_TRUE(App::InstallHeadlessPlayback()); // the script vocabulary
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    const short storage = script_sessions().session_storage_type;
    script_sessions().session_storage_type = 1; // a recording in memory
    session_channel* channel = start_recording_session(false);
    script_sessions().session_storage_type = storage;
    ASSERT_NE(channel, nullptr);
    // What picking the third composite method in the Layers panel records.
    constexpr short kCompositeMethodParameter = 74;
    rec_short_parameter_change(kCompositeMethodParameter, 3);
    token_end(channel);
    const auto* start = reinterpret_cast<const unsigned char*>(*channel->buffer);
    const std::vector<unsigned char> bytes(start, start + channel_bytes_written(channel));
    session_dispose(channel);
    const std::string text = orvella_test::session_to_text(bytes);
    EXPECT_NE(text.find("script_version_number version 15\n"), std::string::npos) << text;
    ASSERT_NE(text.find("compositing_method 3\n"), std::string::npos) << text;

    for (const auto& [script, method] : {std::pair<std::string, int>{text, 3},
                                         {"is_orvella_3\nscript_version_number version 4\ncompositing_method 3\n", 2}}) {
        ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
        auto* current = dynamic_cast<Zantiq::Orvella::Picture::layer*>(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer()->selected_cruiser);
        ASSERT_NE(current, nullptr);
        EXPECT_EQ(shell->handle({"play", scratch.write("again.txt", script)}), "");
        EXPECT_EQ(current->composite_method, method) << script;
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// Played without a window, a selection tool's line selects and the paint
// bucket's click fills through it, with the current colour.
TEST_F(ScriptReach, SelectionAndBucketLinesPaintWithoutAWindow) {
    Zantiq::Orvella::Picture::canvas* c = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    Tools::DropperColors::get().SetRGB(0x00C81E1Eu, 0);
    EXPECT_EQ(Play("bucket.txt", 15,
                   "new_tool 4\n"
                   "rectangle_selection top 10 left 20 bottom 30 right 50 style 0 antialias 1\n"
                   "new_tool 30\n"
                   "paint_bucket_options_5 layer 0 with 0 tolerance 32 feather 0 antialias 1\n"
                   "paint_bucket_click_3 x 25 y 15\n"),
              "");
    const auto at = [c](int x, int y) {
        unsigned int v = 0;
        EXPECT_TRUE(tile_store::get_row(c->pixel_db.get(), y, x, 1, &v));
        return v & 0x00FFFFFFu;
    };
    EXPECT_EQ(at(25, 15), 0xC81E1Eu);
    EXPECT_EQ(at(49, 29), 0xC81E1Eu);
    EXPECT_EQ(at(19, 15), 0xFFFFFFu);
    EXPECT_EQ(at(25, 30), 0xFFFFFFu);
}

TEST_F(ScriptReach, DocumentLinesPlayInTheStartedProgram) {
    for (const char* line : {"delay 0\n", "view_mask is_on 1\n", "delete\n"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(Play("document.txt", 6, line), "");
    }
    EXPECT_TRUE(alerts.texts.empty()) << alerts.texts.front();
}

// A new document line makes its document on the paper it names.
TEST_F(ScriptReach, NewDocumentLineMakesItsDocumentOnItsPaper) {
    EXPECT_EQ(Play("new.txt", 6,
                   "new_3 \"Tinted\" width 40 height 30 resolution 72.00000 width_unit 1 height_unit 1 "
                   "resolution_unit 1 paper_color red 250 green 240 blue 220 movie 0 frames 1\n"),
              "");
    Zantiq::Orvella::Picture::canvas* made = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->width, 40);
    EXPECT_EQ(made->paper_color & 0x00FFFFFFu, 0x00FAF0DCu);
    uint32_t pixel = 0;
    ASSERT_TRUE(tile_store::get_row(made->pixel_db.get(), 10, 10, 1, &pixel));
    EXPECT_EQ(pixel & 0x00FFFFFFu, 0x00FAF0DCu);
}

// The size step's and the size spread's lines set their settings; a value
// outside the range is not taken.
TEST_F(ScriptReach, SizeLinesSetTheirSettings) {
    struct Case {
        const char* line;
        const char* outOfRange;
        int32_t BrushParameterValues::*field;
        int32_t value; // 16.16
    };
    const Case cases[] = {
        {"percent_of_size_slider 1.05000\n", "percent_of_size_slider 3.00000\n",
         &BrushParameterValues::global_radius_log, 68813},
        {"plus_or_minus_size_slider 0.50000\n", "plus_or_minus_size_slider 1.50000\n",
         &BrushParameterValues::radius_variance, 32768},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Play("size.txt", 6, c.line), "");
        EXPECT_NEAR(brush_parameter_values().*c.field, c.value, 1);
        Play("size_out.txt", 6, c.outOfRange);
        EXPECT_NEAR(brush_parameter_values().*c.field, c.value, 1);
    }
    // The spread moves the smallest radius: e^-1 of the largest.
    EXPECT_NEAR(brush_parameter_values().global_min_radius_fraction, 24109, 2);
}

// A line whose command refuses fails the script instead of passing as
// played: collapse of a single layer that is not a group.
TEST_F(ScriptReach, RefusedLayerCommandFailsItsLine) {
    ASSERT_EQ(shell->handle({"command", "MenuLayers|New_Layer"}), "");
    Zantiq::Orvella::Picture::canvas* doc = Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer();
    ASSERT_NE(doc->selected_cruiser, nullptr);
    doc->selected_cruiser->selected = false; // nothing selected to collapse
    EXPECT_NE(Play("collapse.txt", 6, "collapse\n"), "");
}

// A quit command asked over the socket while a document has changes is
// refused, and the answer says so.
TEST_F(ScriptReach, QuitCommandRefusedIsAnsweredAsRefused) {
    EXPECT_EQ(Play("strokes.txt", 6,
                   "stroke_start\npnt x 10.0 y 10.0 time 100 prs 1.0\npnt x 30.0 y 10.0 time 101 prs 1.0\n"
                   "stroke_end\n"),
              "");
    ASSERT_TRUE(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer()->changes);
    for (const char* name : {"MenuFile|Quit", "MenuFile|Exit"}) {
        EXPECT_NE(shell->handle({"command", name}), "") << name;
        EXPECT_NE(shell->handleRemote({"command", name}), "") << name;
        EXPECT_FALSE(were_done);
        EXPECT_NE(Zantiq::Orvella::Picture::canvas::GetCanvasMainBuffer(), nullptr);
    }
}

} // namespace script_reach_test
