// The playback and recording controls, opening a script library file, the
// lost-item question and the Script Options dialog, headless through their
// update categories and data sources.
#include "script_text_fixture.h"

#include "script/playback.h"
#include "script/recording.h"
#include "script/script_commands.h"
#include "script/script_controls.h"

#include <cstring>
#include <fstream>
#include <functional>
#include <map>

namespace script_test {
namespace {

// Stands in for the user interface: it keeps the last value sent to each category and replies to
// questions from fields that the test sets beforehand.
class ControlsHost : public Zantiq::Orvella::Script::IScriptCommandHost {
public:
    int RunModalDialog(const std::string& name) override {
        shown.push_back(name);
        // With no answer set every dialog returns 0, which the tests use as cancel.
        return answer ? answer(name) : 0;
    }
    // A category that was never updated has no entry, so the map's size tells how many controls
    // were touched. Reading a missing one with [] would add it as false.
    void UpdateBool(short category, bool value) override { categories[category] = value; }
    void UpdateText(short category, const std::wstring& text) override { texts[category] = text; }
    bool AcceptStateChange(int code) override {
        lastChange = code;
        return accept;
    }
    std::string AskOpenFileTitled(const std::wstring&, const std::string& type) override {
        openType = type;
        return openPath;
    }
    // Runs in place of the dialog, so it can read and change the dialog's data sources at the
    // moment a user would, and its result is the button pressed.
    std::function<int(const std::string&)> answer;
    std::vector<std::string> shown;
    std::map<short, bool> categories;
    std::map<short, std::wstring> texts;
    bool accept = true;
    int lastChange = 0;
    std::string openPath;
    std::string openType;
};

std::vector<unsigned char> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
}

// A command that needs nothing and does nothing when played.
bool plain_command(short, session_channel*, token_header*, char**, bool) { return true; }
// Tests that only need something to step through record this token, since its handler succeeds at
// once and leaves no trace.
constexpr short kPlainCommand = 300;

class Controls : public ScriptText {
protected:
    void SetUp() override {
        ScriptText::SetUp();
        // The entry is written straight into the table with no flags or requirements, so no
        // missing document or selection can stop the script.
        script_vocabulary().to_table[kPlainCommand] = token_table_entry{plain_command, 0, 0};
        Zantiq::Orvella::Script::ScriptCommandHostSlot::set(&host);
        // Recording and playback state is shared by the whole process, so it is put back to idle
        // before each test.
        script_recording().full_recording = false;
        script_recording().rec_chan = nullptr;
        script_playback().play_paused = false;
        script_playback().single_stepping = false;
        setFullPlayback(false);
    }
    void TearDown() override {
        // Playback is stopped while the host is still attached, and the slot is cleared before the
        // host member goes away.
        playback_stop(true);
        setFullPlayback(false);
        script_playback().play_paused = false;
        Zantiq::Orvella::Script::ScriptCommandHostSlot::set(nullptr);
        ScriptText::TearDown();
    }
    // A named library script of a few tokens, made the current script.
    void namedScript(const char* name) {
        session_channel* c = token_start(0, 1);
        for (int i = 0; i < 3; ++i) rec_token_direct(c, kPlainCommand);
        token_end(c);
        unsigned char p[32] = {uint8_t(std::strlen(name))};
        std::memcpy(p + 1, name, std::strlen(name));
        library->SetScriptName(c->script_number, p);
        Zantiq::Orvella::Content::dsf_script_header h;
        // The header arrives in a local variable, so a changed timestamp counts only once
        // PutScriptHeader writes it back. A timestamp already set is left alone.
        library->GetScriptHeader(c->script_number, h);
        if (h.timestamp == 0) {
            h.timestamp = 1;
            library->PutScriptHeader(c->script_number, h);
        }
        session_dispose(c);
        // The script is selected by name, so this has to come after SetScriptName.
        set_script(p);
    }
    ControlsHost host;
};

TEST_F(Controls, PauseWithoutPlaybackOnlyResetsItsControl) {
    session_pause_changeproc(nullptr, true);
    // The whole map is compared, which proves that the paused control was set back to false and no
    // other control was touched.
    EXPECT_EQ(host.categories, (std::map<short, bool>{{kCategoryScriptPaused, false}}));
    EXPECT_FALSE(script_playback().play_paused);
    EXPECT_FALSE(isFullPlayback());
}

TEST_F(Controls, AToolThatRefusesLeavesEverythingAsItWas) {
    namedScript("walk");
    host.accept = false;
    session_play_changeproc(nullptr, true);
    // The play control asks the host before it starts anything, so a refusal leaves no session and
    // only returns its own control to false.
    EXPECT_EQ(host.lastChange, 842);
    EXPECT_EQ(host.categories[kCategoryScriptPlaying], false);
    EXPECT_EQ(script_playback().global_pbs, nullptr);
    session_stop_changeproc(nullptr, true); // stop does nothing at all
    // The one entry is the playing control from the refused start; the refused stop added none.
    EXPECT_EQ(host.categories.size(), 1u);
}

TEST_F(Controls, PlayPauseSingleStepAndResume) {
    namedScript("walk");
    // Making the script current has already sent its name to the display.
    EXPECT_EQ(host.texts[kCategoryCurrentScript], L"walk");
    session_play_changeproc(nullptr, true);
    ASSERT_NE(script_playback().global_pbs, nullptr);
    EXPECT_TRUE(isFullPlayback());
    session_pause_changeproc(nullptr, true);
    EXPECT_TRUE(script_playback().play_paused);
    // Pausing turns full playback off but keeps the session and its position, which the single
    // step below continues from.
    EXPECT_FALSE(isFullPlayback());
    EXPECT_TRUE(host.categories[kCategoryScriptPaused]);
    EXPECT_FALSE(host.categories[kCategoryScriptPlaying]);
    // Single step while paused: one command at full playback.
    session_single_step_changeproc(nullptr, true);
    // A step lifts the pause and turns full playback on for one command, with single_stepping
    // marking that the pause must return.
    EXPECT_TRUE(script_playback().single_stepping);
    EXPECT_TRUE(isFullPlayback());
    EXPECT_FALSE(script_playback().play_paused);
    // One event plays one command and then restores the pause by itself; the test makes no further
    // call to the controls.
    ASSERT_TRUE(handleScriptStepEvent());
    EXPECT_TRUE(script_playback().play_paused); // the step ended: paused again
    EXPECT_FALSE(script_playback().single_stepping);
    EXPECT_TRUE(host.categories[kCategoryScriptPaused]);
    // Pause off resumes.
    session_pause_changeproc(nullptr, false);
    EXPECT_FALSE(script_playback().play_paused);
    EXPECT_TRUE(isFullPlayback());
    EXPECT_TRUE(host.categories[kCategoryScriptPlaying]);
    // One of the three commands was used up by the single step, so this plays the remaining two
    // and the end. The session is checked first because the last event removes it.
    while (script_playback().global_pbs && handleScriptStepEvent()) {
    }
    EXPECT_FALSE(host.categories[kCategoryScriptPlaying]);
}

TEST_F(Controls, UnknownScriptNameLeavesTheStateIdle) {
    // The first byte gives the length, so the name needs no closing zero.
    const unsigned char missing[] = {4, 'n', 'o', 'n', 'e'};
    set_script(missing);
    session_single_step_changeproc(nullptr, true);
    EXPECT_EQ(script_playback().global_pbs, nullptr);
    // The name is accepted when set and fails only when a session should start. The step must then
    // undo its own flag, or the next playback would stop after one command.
    EXPECT_FALSE(script_playback().single_stepping);
    EXPECT_FALSE(host.categories[kCategoryScriptPlaying]);
    EXPECT_FALSE(host.categories[kCategoryScriptSingleStep]);
}

TEST_F(Controls, StopEndsTheRecordingFirstThenThePlayback) {
    namedScript("walk");
    session_play_changeproc(nullptr, true);
    ASSERT_NE(script_playback().global_pbs, nullptr);
    // Recording can begin while a script is playing, so both are active when stop is pressed.
    toggle_full_recording(true);
    EXPECT_TRUE(script_recording().full_recording);
    EXPECT_TRUE(host.categories[kCategoryScriptRecording]);
    session_stop_changeproc(nullptr, true);
    EXPECT_FALSE(script_recording().full_recording);
    EXPECT_FALSE(host.categories[kCategoryScriptRecording]);
    // The first stop ends only the recording and leaves the playback alone; it takes a second one
    // to end that.
    EXPECT_NE(script_playback().global_pbs, nullptr);
    session_stop_changeproc(nullptr, true);
    EXPECT_EQ(script_playback().global_pbs, nullptr);
    EXPECT_FALSE(isFullPlayback());
}

// Recording needs a script library to record into: without one the
// controls do not show a recording that keeps nothing.
TEST_F(Controls, RecordingWithoutALibraryDoesNotStart) {
    // The old store is destroyed before the new one is built. Assigning directly would construct
    // the new store while the old one was still alive.
    library.reset();
    library = std::make_unique<orvella_test::ScratchScriptStore>(data.folder("no-library"), L"");
    toggle_full_recording(true);
    EXPECT_FALSE(script_recording().full_recording);
    EXPECT_EQ(script_recording().rec_chan, nullptr);
    EXPECT_FALSE(host.categories[kCategoryScriptRecording]);
    // The same call succeeds once a library is back, which shows that its absence was the reason
    // for the refusal above.
    library.reset();
    library = std::make_unique<orvella_test::ScratchScriptStore>(data.folder("library"));
    toggle_full_recording(true);
    EXPECT_TRUE(script_recording().full_recording);
    toggle_full_recording(false);
    EXPECT_FALSE(script_recording().full_recording);
}

// The open-library button converts a library file of the earlier
// single-file form into a script library; any other file is refused and
// left exactly as it was.
TEST_F(Controls, OpeningALibraryFileNeverChangesIt) {
    using Zantiq::Orvella::Content::ScriptItemLibrary;
    const std::string seeds = orvella_test::test_data_path("../../fuzz/corpus/legacy_script_file/");
    struct Case {
        const char* what;
        std::string content; // "-" for no file at all
        bool converts;
    };
    const Case cases[] = {{"no file", "-", false},
                          {"empty file", "", false},
                          {"small unrelated file", "just some notes", false},
                          {"large unrelated file", std::string(70000, 'z'), false},
                          {"earlier library", orvella_test::ScratchFolder::read(seeds + "own_two_scripts"), true}};
    for (const Case& c : cases) {
        // The case's index in the array makes each file name unique. This works because the loop
        // takes each case by reference.
        const std::string path = data.path() + "/lib-" + std::to_string(&c - cases);
        // An empty content still creates a file of no bytes, while "-" creates none, so the two
        // cases stay distinct.
        if (c.content != "-") std::ofstream(path, std::ios::binary) << c.content;
        ScriptItemLibrary* before = ScriptItemLibrary::Current();
        host.openPath = path;
        // The result is true even for a refused file. It is false only at the end of the test,
        // where no path was chosen.
        EXPECT_TRUE(sessions_library_btn_proc()) << c.what;
        EXPECT_EQ(host.openType, "ZK7W");
        // Whether a conversion took place is read from the current library being replaced or not.
        EXPECT_EQ(ScriptItemLibrary::Current() != before, c.converts) << c.what;
        if (c.converts) EXPECT_EQ(ScriptItemLibrary::Current()->ItemCount(), 2u);
        struct stat st;
        if (c.content == "-") {
            EXPECT_NE(::stat(path.c_str(), &st), 0) << c.what << ": no file is made";
        } else {
            const auto bytes = fileBytes(path);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.content) << c.what;
        }
    }
    host.openPath.clear();
    EXPECT_FALSE(sessions_library_btn_proc());
}

TEST_F(Controls, LostItemQuestionNamesTheItemAndItsType) {
    std::wstring instruction;
    host.answer = [&](const std::string& name) {
        EXPECT_EQ(name, "Handle Lost Library Items");
        // The text has to be fetched while the dialog is running, so it is copied out to be
        // checked after the call.
        instruction = source<std::wstring>("Lost-Library-Instruction")->getValue();
        EXPECT_EQ(source<std::wstring>("Button-Continue")->getValue(), L"Continue");
        return 1;
    };
    unsigned char name[] = {5, 'C', 'h', 'a', 'l', 'k'};
    EXPECT_TRUE(handle_lost_lib_item(L"paper", name, 0));
    EXPECT_NE(instruction.find(L"paper “Chalk”"), std::wstring::npos);
    // Button 1 continues and gives true; button 2 gives false, and so does the 0 returned when no
    // answer is set.
    host.answer = [](const std::string&) { return 2; };
    EXPECT_FALSE(handle_lost_lib_item(L"paper", name, 0));
    host.answer = nullptr;
    EXPECT_FALSE(handle_lost_lib_item(short(99), name, 0));
}

TEST_F(Controls, ScriptOptionsShowAndStoreTheOptions) {
    session_options_set_data(10, true, false);
    float shownTime = 0;
    // The starting values are the opposite of what is expected, so the checks below can pass only
    // if the dialog's sources really supplied them.
    bool shownRecord = false, shownSave = true;
    host.answer = [&](const std::string& name) {
        EXPECT_EQ(name, "Script_Options");
        shownTime = source<float>("Dlg-Script-Options-SecData-Edit")->getValue();
        shownRecord = source<bool>("Dlg-Script-Options-RecordInitialState")->getValue();
        shownSave = source<bool>("Dlg-Script-Options-SaveFramesOnPlayback")->getValue();
        // The time loses its fraction when stored: 2.5 becomes 2, kept as 2 * 6 = 12 ticks, and
        // the next opening of the dialog shows 2.
        source<float>("Dlg-Script-Options-SecData-Edit")->setValue(2.5f, nullptr);
        source<bool>("Dlg-Script-Options-SaveFramesOnPlayback")->setValue(true, nullptr);
        return 1;
    };
    script_options_dlg();
    EXPECT_EQ(shownTime, 10.0f);
    EXPECT_TRUE(shownRecord);
    EXPECT_FALSE(shownSave);
    EXPECT_EQ(script_playback().frame_time_delta, 12);
    EXPECT_TRUE(session_options_get_SaveFramesOnPlayback());
    host.answer = [&](const std::string&) {
        shownTime = source<float>("Dlg-Script-Options-SecData-Edit")->getValue();
        source<float>("Dlg-Script-Options-SecData-Edit")->setValue(99.0f, nullptr);
        // The edit to 99 was made in the dialog's source, but on cancel it is dropped and the
        // interval stays at 12.
        return 0; // cancel
    };
    script_options_dlg();
    EXPECT_EQ(shownTime, 2.0f);
    EXPECT_EQ(script_playback().frame_time_delta, 12);
    // The options are shared state, so they are set back to the values the test began with.
    session_options_set_data(10, true, false);
}

} // namespace
} // namespace script_test
