// What a recording starts from in the started program: a full recording
// opens with the size, resolution and paper of its document; replayed on a
// program just started it gets the same document, on a document with work
// it paints as it finds it. File > New first offers the document the
// program starts with.
#include "app/file_commands.h"
#include "app/headless_documents.h"
#include "document/new_document_dialog.h"
#include "picture/canvas.h"
#include "program_fixture.h"
#include "script/recording.h"
#include "script/script_in.h"
#include "script/session.h"
#include "script/session_channel.h"
#include "support/session_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace program_recording_start_test {

namespace Orvella = Zantiq::Orvella;
namespace Picture = Zantiq::Orvella::Picture;

class ProgramRecordingStart : public app_test::OwnStartProgramTest {
protected:
    // A full recording of nothing on the document in front, as its text.
    std::string RecordedText() {
        const short storage = script_sessions().session_storage_type;
        script_sessions().session_storage_type = 1; // a recording in memory
        session_channel* channel = start_recording_session(true);
        script_sessions().session_storage_type = storage;
        EXPECT_NE(channel, nullptr);
        if (channel == nullptr) return {};
        token_end(channel);
        const auto* start = reinterpret_cast<const unsigned char*>(*channel->buffer);
        const std::vector<unsigned char> bytes(start, start + channel_bytes_written(channel));
        session_dispose(channel);
        EXPECT_TRUE(Orvella::App::InstallHeadlessPlayback()); // the script vocabulary
        return orvella_test::session_to_text(bytes);
    }
};

TEST_F(ProgramRecordingStart, ARecordingReplaysOntoTheDocumentItStartedOn) {
    Orvella::App::NewDocumentSettings settings;
    settings.width = 320;
    settings.height = 200;
    settings.resolution = 300.0;
    settings.sizeUnit = 1;
    settings.resolutionUnit = 1;
    settings.paper = 0x00F0E0D0u;
    settings.name = "Sky";
    ASSERT_NE(Orvella::App::TheFileCommands().makeNewDocument(settings), nullptr);
    const std::string text = RecordedText();
    const std::string line =
        "start_document width 320 height 200 resolution  300.00000 resolution_unit 1 paper_color red 240 green 224 "
        "blue 208\n";
    const size_t at = text.find(line);
    ASSERT_NE(at, std::string::npos) << text;
    // Before the seeds and the state, which a new document must not disturb.
    EXPECT_LT(at, text.find("start_random")) << text;
    const std::string script = scratch.write("recorded.txt", text);

    const struct {
        const char* name;
        short width, height;
        uint32_t paper;
        bool worked;
        short playedWidth;
        float playedResolution;
    } cases[] = {
        // The program just started: its document is of its own size.
        {"a new program", Orvella::App::kNewDocumentWidth, Orvella::App::kNewDocumentHeight, 0x00FFFFFFu, false, 320,
         300.0f},
        // The same size and paper: that document takes the resolution.
        {"the same size", 320, 200, 0x00F0E0D0u, false, 320, 300.0f},
        // A document with work is painted on as it is found.
        {"a painted document", 500, 400, 0x00FFFFFFu, true, 500, 72.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
        Picture::canvas* start = Orvella::App::NewHeadlessDocument(c.width, c.height, {}, c.paper);
        ASSERT_NE(start, nullptr);
        if (c.worked) start->changes = true;
        EXPECT_EQ(shell->handle({"play", script}), "");
        const Picture::canvas* played = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(played, nullptr);
        EXPECT_EQ(played->width, c.playedWidth);
        EXPECT_EQ(played->resolution, c.playedResolution);
        if (!c.worked) {
            EXPECT_EQ(played->height, 200);
            EXPECT_EQ(played->paper_color, 0x00F0E0D0u);
        }
    }
}

// File > New first offers the size and resolution of the document the
// program starts with, so a recording made on either replays alike.
TEST_F(ProgramRecordingStart, FileNewFirstOffersTheStartUpDocument) {
    const Orvella::Document::NewDocumentDialogData offered;
    EXPECT_EQ(offered.width(), float(doc->width));
    EXPECT_EQ(offered.height(), float(doc->height));
    EXPECT_EQ(offered.resolution(), doc->resolution);
}

// A start line outside its ranges is refused, the line and the field named,
// and the document stays as it was.
TEST_F(ProgramRecordingStart, AStartLineOutsideItsRangesIsRefusedNamingItsField) {
    const struct {
        const char* values;
        const char* field;
    } cases[] = {
        {"width 0 height 97 resolution 72 resolution_unit 1 paper_color red 16 green 16 blue 16", "start_document width"},
        {"width 97 height 97 resolution 0.5 resolution_unit 1 paper_color red 16 green 16 blue 16",
         "start_document resolution"},
        {"width 97 height 97 resolution 72 resolution_unit 3 paper_color red 16 green 16 blue 16",
         "start_document resolution_unit"},
        {"width 97 height 97 resolution 72 resolution_unit 1 paper_color red 300 green 16 blue 16",
         "start_document red"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.values);
        ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
        ASSERT_NE(Orvella::App::NewHeadlessDocument(50, 40, {}, 0x00FFFFFFu), nullptr);
        const std::string script = scratch.write("start.txt", std::string("start_document ") + c.values + "\n");
        reporter.lines.clear();
        EXPECT_NE(shell->handle({"play", script}), "");
        std::string said;
        for (const std::string& line : reporter.lines) said += line + "\n";
        EXPECT_NE(said.find(c.field), std::string::npos) << said;
        const Picture::canvas* document = Picture::canvas::GetCanvasMainBuffer();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(document->width, 50);
        EXPECT_EQ(document->height, 40);
    }
}

// An effect's value held at its range's end plays, and the playback says so:
// on the shell's report headless, in the reply over the socket.
TEST_F(ProgramRecordingStart, AnEffectsValueHeldAtItsEndIsToldOnPlayAndInTheReply) {
    ASSERT_TRUE(Orvella::App::CloseEveryDocumentUnasked());
    ASSERT_NE(Orvella::App::NewHeadlessDocument(30, 20, {}, 0x00FFFFFFu), nullptr);
    const std::string script = scratch.write("held.txt", "motion_blur radius 101 angle 0 thinness 0.5\n");
    reporter.lines.clear();
    EXPECT_EQ(shell->handle({"play", script}), "");
    ASSERT_EQ(reporter.lines.size(), 1u);
    EXPECT_EQ(reporter.lines[0], "the script " + script + ", line 1: motion_blur radius 101 is held at 100");
    reporter.lines.clear();
    const Orvella::App::RequestAnswer reply = shell->answerRemote({"play", script});
    // The running program's log keeps what the reply told, as it keeps a
    // request's other reports.
    EXPECT_EQ(reporter.lines,
              std::vector<std::string>{"the script " + script + ", line 1: motion_blur radius 101 is held at 100"});
    EXPECT_EQ(reply.error, "");
    EXPECT_EQ(reply.told, "the script " + script + ", line 1: motion_blur radius 101 is held at 100");
    // A value inside its range tells nothing.
    const std::string inside = scratch.write("inside.txt", "motion_blur radius 100 angle 0 thinness 0.5\n");
    const Orvella::App::RequestAnswer quiet = shell->answerRemote({"play", inside});
    EXPECT_EQ(quiet.error, "");
    EXPECT_EQ(quiet.told, "");
}

// A script without a version line, read after one with it, reads in the
// default numbering: the version read does not stay for the next script.
TEST_F(ProgramRecordingStart, AScriptsVersionDoesNotStayForTheNextScript) {
    const std::string versioned = scratch.write("versioned.txt", "script_version_number version 1\n");
    const std::string bare = scratch.write("bare.txt", "\n");
    EXPECT_EQ(shell->handle({"play", versioned}), "");
    EXPECT_EQ(script_reader().script_version, 1);
    EXPECT_EQ(shell->handle({"play", bare}), "");
    EXPECT_EQ(script_reader().script_version, 0);
}

} // namespace program_recording_start_test
