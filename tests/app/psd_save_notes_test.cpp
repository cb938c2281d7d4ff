// Where nobody is asked, what a PSD save changes of the layers (methods
// written as their nearest modes, shapes, text, watercolour, liquid-ink and
// plug-in layers as pixels, impasto depth and wet paint lost) and what
// opening a PSD could not keep are told: headless through the shell's report
// (standard error), and over the socket in the request's reply after "ok".
#include "app/headless_documents.h"
#include "app/request_server.h"
#include "app/shell.h"
#include "color/color_area.h"
#include "formats/format_test_pictures.h"
#include "picture/canvas.h"
#include "program_fixture.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace app_test {
namespace {

namespace App = Zantiq::Orvella::App;
namespace Pictures = Zantiq::Orvella::Picture;
using App::RequestAnswer;

using PsdSaveNotes = ShellProgramTest;

// Two layers the user gave Gel and Colorize (methods 1 and 2 of the Layers
// panel), and a rectangle shape.
const char* const kLayersPsdCannotKeep =
    "is_orvella_3\n"
    "script_version_number version 15\n"
    "rectangle_selection top 0 left 0 bottom 30 right 60\n"
    "float_selection top 0 left 0 bottom 30 right 60 rectangular\n"
    "floating_name_and_options \"Wash\" top 0 left 0 algorithm 1\n"
    "rectangle_selection top 40 left 10 bottom 60 right 50\n"
    "float_selection top 40 left 10 bottom 60 right 50 rectangular\n"
    "floating_name_and_options \"Tint\" top 40 left 10 algorithm 2\n"
    "make_shape type 101 top 4 left 6 bottom 40 right 50 flags 0\n";

std::vector<std::string> LinesNaming(const std::vector<std::string>& lines, const std::string& path) {
    std::vector<std::string> found;
    for (const std::string& line : lines)
        if (line.find(path) != std::string::npos) found.push_back(line);
    return found;
}

TEST_F(PsdSaveNotes, ASavedPsdSaysWhatItChangedOnTheCommandLineAndInTheReply) {
    const std::string script = scratch.write("layers.txt", kLayersPsdCannotKeep);
    ASSERT_TRUE(shell->launch({{"play", script}}));
    Pictures::canvas* document = Pictures::canvas::GetCanvasMainBuffer();
    ASSERT_NE(document, nullptr);
    const std::string shape = Pictures::cruiser::FromLink(document->children.prev)->name.GetUTF8();
    const auto expectChanges = [&](const std::string& told, const std::string& path) {
        EXPECT_EQ(told.rfind(path + ": the layers are saved, but not all as they are: ", 0), 0u) << told;
        EXPECT_NE(told.find("the text and shape layer \u201C" + shape + "\u201D becomes a pixel layer of what it shows"),
                  std::string::npos)
            << told;
        EXPECT_NE(told.find("PSD has no mode for the composite methods \u201CGel\u201D and \u201CColorize\u201D: they "
                            "are written as the nearest PSD modes (Gel as Multiply, Colorize as Color)"),
                  std::string::npos)
            << told;
    };

    // Headless, as `--save` runs it: one report.
    reporter.lines.clear();
    const std::string headless = scratch.path() + "/headless.psd";
    ASSERT_EQ(shell->handle({"save", headless}), "");
    const std::vector<std::string> said = LinesNaming(reporter.lines, headless);
    ASSERT_EQ(said.size(), 1u);
    expectChanges(said[0], headless);
    EXPECT_TRUE(bool(document->changes)) << "what the file changed is still only in the document";

    // Over the socket: in the reply, on one line after "ok".
    const std::string remote = scratch.path() + "/remote.psd";
    const RequestAnswer answer = shell->answerRemote({"save", remote});
    EXPECT_EQ(answer.error, "");
    expectChanges(answer.told, remote);
    const std::string reply = App::ReplyLine(answer);
    EXPECT_EQ(reply.rfind("ok " + remote + ": ", 0), 0u) << reply;
    EXPECT_EQ(reply.find('\n'), std::string::npos);

    // A flat picture's name asks for the flattened picture: nothing to say.
    const RequestAnswer png = shell->answerRemote({"save", scratch.path() + "/flat.png"});
    EXPECT_EQ(png.error, "");
    EXPECT_EQ(png.told, "");
    EXPECT_EQ(App::ReplyLine(png), "ok");
}

TEST_F(PsdSaveNotes, APsdKeepingEveryLayerSaysNothing) {
    ASSERT_TRUE(shell->launch({{"open", orvella_test::test_data_path("layered_psd/gimp_layers.psd")}}));
    reporter.lines.clear();
    const RequestAnswer answer = shell->answerRemote({"save", scratch.path() + "/kept.psd"});
    EXPECT_EQ(answer.error, "");
    EXPECT_EQ(answer.told, "");
    EXPECT_EQ(App::ReplyLine(answer), "ok");
    ASSERT_EQ(shell->handle({"save", scratch.path() + "/kept_again.psd"}), "");
    EXPECT_TRUE(reporter.lines.empty()) << reporter.lines.front();
}

// Every kind of paint or layer a PSD cannot keep as it is is named in the
// note of the save, the picture it is on with it; a plain layer with a mask
// inside a group is kept whole and says nothing.
class PsdSaveLosses : public DocumentProgramTest {
protected:
    void SetUp() override {
        DocumentProgramTest::SetUp();
        // The colour lines belong to the colour area, which the started
        // window registers.
        Zantiq::Orvella::Color::RegisterColorArea();
    }
};

std::string Stroke(int y) {
    std::string s = "stroke_start\n";
    for (int i = 0; i < 20; ++i)
        s += "pnt x " + std::to_string(20 + 6 * i) + ".0 y " + std::to_string(y) + ".0 time " + std::to_string(100 + i) +
             " prs 1.0\n";
    return s + "stroke_end\n";
}

TEST_F(PsdSaveLosses, TheNoteNamesEveryKindThePsdCannotKeep) {
    const std::string layer = "create_floater x 0 y 0 width 200 height 150\n";
    const struct {
        const char* kind;
        std::string lines;
        const char* note; // empty: the PSD keeps everything
    } table[] = {
        {"wet digital watercolour on the canvas",
         "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Soft Wash\"\n" + Stroke(60),
         "PSD keeps no wet paint: the digital watercolour still wet on \u201CCanvas\u201D is written as it looks, dry"},
        {"wet digital watercolour on a layer",
         layer + "variant \"Orvella Brushes\" \"Digital Watercolor\" \"Soft Wash\"\n" + Stroke(60),
         "the digital watercolour still wet on \u201CLayer 1\u201D"},
        {"impasto depth on the canvas",
         "impasto_toggle visible 1\nvariant \"Orvella Brushes\" \"Impasto\" \"Thick Impasto\"\n" + Stroke(60),
         "PSD keeps no impasto depth: \u201CCanvas\u201D is written as the pixels alone, without the relief"},
        {"impasto depth on a layer",
         "impasto_toggle visible 1\n" + layer + "variant \"Orvella Brushes\" \"Impasto\" \"Thick Impasto\"\n" +
             Stroke(60),
         "PSD keeps no impasto depth: \u201CLayer 1\u201D is written"},
        {"watercolour layer",
         "create_new_water_color_layer\nvariant \"Orvella Brushes\" \"Digital Watercolor\" \"Runny Wash\"\n" +
             Stroke(60),
         "the watercolour layer \u201CWatercolor Layer 1\u201D becomes a pixel layer of what it shows"},
        {"liquid-ink layer", "variant \"Orvella Brushes\" \"Liquid Ink\" \"Smooth Ink\"\n" + Stroke(60),
         "the liquid-ink layer \u201CLiquid Ink Layer 1\u201D becomes a pixel layer of what it shows"},
        {"shape", "make_shape type 101 top 4 left 6 bottom 40 right 50 flags 0\n",
         "the text and shape layer \u201C"},
        {"a plain layer with a mask in a group",
         layer + "color red 255 green 0 blue 0\nfill with 0\nnew_layer_mask\nfloating_group_items\n", ""},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.kind);
        ASSERT_NE(App::NewHeadlessDocument(), nullptr);
        ASSERT_EQ(Play(row.lines), "");
        const RequestAnswer answer = shell->answerRemote({"save", scratch.path() + "/losses.psd"});
        EXPECT_EQ(answer.error, "");
        if (*row.note == 0) {
            EXPECT_EQ(answer.told, "");
            continue;
        }
        EXPECT_NE(answer.told.find(row.note), std::string::npos) << answer.told;
        EXPECT_TRUE(bool(Pictures::canvas::GetCanvasMainBuffer()->changes)) << "what the file lost is still only in the document";
    }
}

// The note of a PSD opened over the socket goes into the reply of its
// "open": what was left out, and a file opened as its merged picture alone.
TEST_F(PsdSaveNotes, TheNoteOfAnOpenedPsdGoesIntoTheReply) {
    ASSERT_TRUE(shell->launch({}));
    format_tests::PsdRecord base;
    base.name = "Base";
    base.right = 2;
    base.bottom = 2;
    for (int id : {-1, 0, 1, 2}) base.channels.push_back({id, std::vector<uint8_t>(4, 200)});
    format_tests::PsdRecord curves;
    curves.name = "Curves 1";
    curves.blocks.push_back({"curv", std::vector<uint8_t>(4, 0)});
    const std::vector<uint8_t> adjusted = format_tests::LayeredPsd(2, 2, 3, 3, {base, curves});
    std::vector<uint8_t> damaged = format_tests::LayeredPsd(2, 2, 3, 3, {base});
    damaged[26 + 4 + 4 + 4 + 4 + 2 + 17] = 99; // the first record's channel count
    const struct {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* note;
    } table[] = {
        {"adjusted.psd", adjusted, "layer \"Curves 1\": a curves adjustment layer (left out)"},
        {"damaged.psd", damaged, "its layers cannot be read (the PSD file's layer 1 has a damaged channel count): "
                                 "only the merged picture the file keeps of them is opened"},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.name);
        const std::string path = scratch.write(row.name, std::string(row.bytes.begin(), row.bytes.end()));
        Pictures::canvas* before = Pictures::canvas::GetCanvasMainBuffer();
        const RequestAnswer answer = shell->answerRemote({"open", path});
        EXPECT_EQ(answer.error, "");
        EXPECT_NE(Pictures::canvas::GetCanvasMainBuffer(), before) << "the file opened";
        EXPECT_EQ(answer.told.rfind(path + ": ", 0), 0u) << answer.told;
        EXPECT_NE(answer.told.find(row.note), std::string::npos) << answer.told;
        EXPECT_EQ(App::ReplyLine(answer).rfind("ok " + path, 0), 0u);
    }
}

} // namespace
} // namespace app_test
