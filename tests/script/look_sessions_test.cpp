// Looks as recorded sessions: capture from the recorded state, playback of
// that state, the text form written and read back, and the refusals that
// leave the look and the session settings as they were.
#include "script_text_fixture.h"

#include "content/types/look_item.h"
#include "script/look_sessions.h"
#include "script/playback.h"
#include "script/recording.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace script_test {
namespace {

namespace fs = std::filesystem;
using Zantiq::Orvella::Content::Look;

// The state a capture records: one simple parameter line.
struct StateHost : Zantiq::Orvella::Script::IRecordingHost {
    // Whole tokens, already in their byte form, that are put into the channel as they are.
    std::vector<unsigned char> state;
    // With no channel or an empty state nothing is recorded. The size is passed as a short, so the
    // state must stay below 32768 bytes.
    void RecordInitialState(session_channel* channel) override {
        if (channel && !state.empty())
            token_put_inner(channel, reinterpret_cast<const char*>(state.data()), short(state.size()), 0);
    }
};

// Read in binary so that line ends and zero bytes arrive unchanged; a file that cannot be opened
// reads as the empty string.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Copies the look's bytes, so that a snapshot can be compared after later operations on the look.
// A look without data gives an empty vector.
std::vector<unsigned char> DataOf(Look& look) {
    unsigned long size = 0;
    const unsigned char* data = look.GetData(size);
    return data ? std::vector<unsigned char>(data, data + size) : std::vector<unsigned char>();
}

class LookSessions : public ScriptText {
protected:
    void SetUp() override {
        ScriptText::SetUp();
        Zantiq::Orvella::Script::RecordingHostSlot::set(&host);
        Zantiq::Orvella::Script::AttachLookSessions();
        // The line can be parsed only once the base fixture is set up. It is the state each
        // Capture in these tests records.
        host.state = fromText("wet_opacity 0.25\n");
        // A fatal failure in SetUp skips the test body, which would otherwise run with nothing to
        // record.
        ASSERT_FALSE(host.state.empty());
        // The process id keeps test processes that run at the same time out of each other's files.
        folder = fs::temp_directory_path() / ("look_sessions_" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // Known values for the two settings, checked again in TearDown, so an operation that
        // changes one and does not restore it fails the test that ran it.
        script_sessions().session_storage_type = 0;
        script_playback().save_frames_on_playback = true;
    }
    void TearDown() override {
        // Every operation puts the session settings back.
        EXPECT_EQ(script_sessions().session_storage_type, 0);
        EXPECT_TRUE(script_playback().save_frames_on_playback);
        // Playback settings are shared beyond this fixture, so the flag is lowered again, after
        // the check above has read it.
        script_playback().save_frames_on_playback = false;
        fs::remove_all(folder);
        Zantiq::Orvella::Script::DetachLookSessions();
        // The slot points at the host member, so it is emptied before the fixture is destroyed.
        Zantiq::Orvella::Script::RecordingHostSlot::set(nullptr);
        ScriptText::TearDown();
    }
    StateHost host;
    fs::path folder;
};

TEST_F(LookSessions, ACapturedLookWritesItsTextReadsBackAndPlaysTheStateBack) {
    Look look(L"Chalky");
    std::string error;
    ASSERT_TRUE(look.Capture(error)) << error;
    const std::vector<unsigned char> captured = DataOf(look);

    const fs::path file = folder / "chalky.txt";
    ASSERT_TRUE(look.ExportToTextFile(file.wstring(), error)) << error;
    const std::string text = ReadFile(file);
    const std::string version = "script_version_number version " + std::to_string(GetScriptVersionNumber());
    // A search backwards from position 0 can match only at the very start, so this requires the
    // text to open with the marker line and the version line after it.
    EXPECT_EQ(text.rfind("is_orvella_3\n" + version, 0), 0u) << text;
    EXPECT_NE(text.find("wet_opacity"), std::string::npos) << text;

    Look back(L"Back");
    ASSERT_TRUE(back.ImportFromTextFile(file.wstring(), nullptr, error)) << error;
    // The round trip is exact: the imported bytes equal those captured, not just the same
    // settings.
    EXPECT_EQ(DataOf(back), captured);

    // Zeroed first, so that the 0.25 found afterwards can only have come from playing the look.
    g_simple.opacity = 0;
    EXPECT_TRUE(back.Install());
    EXPECT_NEAR(g_simple.opacity, 0.25f, 1e-4f);
    // Installing again plays it again.
    g_simple.opacity = 0;
    EXPECT_TRUE(back.Install());
    EXPECT_NEAR(g_simple.opacity, 0.25f, 1e-4f);
}

TEST_F(LookSessions, RefusalsLeaveTheLookAsItWas) {
    Look empty(L"Empty");
    std::string error;
    // Nothing to write or play.
    EXPECT_FALSE(empty.ExportToTextFile((folder / "none.txt").wstring(), error));
    // The refusal must come without leaving an empty file behind.
    EXPECT_FALSE(fs::exists(folder / "none.txt"));
    EXPECT_FALSE(empty.Install());

    Look look(L"Kept");
    ASSERT_TRUE(look.Capture(error)) << error;
    const std::vector<unsigned char> kept = DataOf(look);
    // The parent folder does not exist, so the file cannot be opened for writing.
    EXPECT_FALSE(look.ExportToTextFile((folder / "no such folder" / "x.txt").wstring(), error));

    // The text is a std::string so that it can carry a zero byte. The binary case gives its
    // length, 13 + 1 + 16 = 30, because building it from the bare literal would stop at the zero.
    const struct {
        const char* name;
        std::string text;
    } refused[] = {
        {"unknown.txt", "is_orvella_3\nno_such_line 12\n"},
        {"binary.txt", std::string("is_orvella_3\n\0wet_opacity 0.5\n", 30)},
        {"empty.txt", ""},
    };
    for (const auto& c : refused) {
        const fs::path file = folder / c.name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // the import reads it.
        std::ofstream(file, std::ios::binary) << c.text;
        // Cleared so that the message checked below belongs to this case and not to an earlier
        // one.
        error.clear();
        EXPECT_FALSE(look.ImportFromTextFile(file.wstring(), nullptr, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
        // Even the file whose first line is valid must leave no part of itself in the look.
        EXPECT_EQ(DataOf(look), kept) << c.name;
    }
    EXPECT_FALSE(look.ImportFromTextFile((folder / "missing.txt").wstring(), nullptr, error));
    EXPECT_EQ(DataOf(look), kept);
    // No session is left open by a refused read.
    EXPECT_EQ(script_sessions().session_channels.next, &script_sessions().session_channels);
}

} // namespace
} // namespace script_test
