// Script library commands and recording sessions: naming and replacing
// scripts, the information dialog's data sources, opening library files,
// the opening block of a session, background recording and expiry.
#include "script_text_fixture.h"

#include "content/content_test_support.h"

#include "databinding/data_source.h"
#include "databinding/data_source_registry.h"
#include "script/playback.h"
#include "script/recording.h"
#include "script/script_commands.h"
#include "script/script_steps.h"
#include "platform/core/kvo_counted.h"
#include "platform/file/kvo_file.h"

#include <cstring>
#include <functional>
#include <map>
#include "support/test_support.h"

namespace script_test {
namespace {

using Zantiq::Orvella::DataBinding::DataSourceRegistry;
using Zantiq::Orvella::DataBinding::TypedDataSource;

std::wstring stringSource(const std::string& name) {
    auto* s = dynamic_cast<TypedDataSource<std::wstring>*>(DataSourceRegistry::instance()->find(name, false));
    return s ? s->getValue() : L"<none>";
}
// ASSERT_NE needs a function that returns void and leaves only this helper. The calling test goes
// on after the failure, but the null source is not written to.
void setStringSource(const std::string& name, const std::wstring& value) {
    auto* s = dynamic_cast<TypedDataSource<std::wstring>*>(DataSourceRegistry::instance()->find(name, false));
    ASSERT_NE(s, nullptr) << name;
    s->setValue(value, nullptr);
}

// Answers dialogs from a script of replies; records what each showed.
class Host : public Zantiq::Orvella::Script::IScriptCommandHost, public Zantiq::Orvella::Script::IRecordingHost {
public:
    // Both kinds of dialog take their answer from the same queue, so the replies of a test must
    // stand in the order in which the dialogs open.
    int RunModalDialog(const std::string& layout) override { return reply(layout); }
    int RunNameDialog() override { return reply("Script New Name"); }
    std::string AskOpenFile(short, const std::string&) override { return openPath; }
    std::string AskOpenFileTitled(const std::wstring& title, const std::string& type) override {
        openTitle = title;
        openType = type;
        return openPath;
    }
    std::string AskSaveFile(short, const std::string& proposed) override {
        proposedName = proposed;
        return savePath;
    }
    void SessionBegin() override { ++begun; }
    // The rectangle is filled in either way; only the result says whether there is a selection.
    bool RectangleSelection(Rect& r) override {
        r = Rect{1, 2, 3, 4};
        return rectSelection;
    }
    void ShowMessage(const std::wstring& text) override { messages.push_back(text); }

    // Notes the layout and runs the next queued answer, which may fill in fields before it returns
    // the button. With the queue empty the answer is 0, cancel, so an unexpected dialog closes
    // instead of looping.
    int reply(const std::string& layout) {
        shown.push_back(layout);
        if (replies.empty()) return 0;
        // Copied out first, because the erase below destroys the queued function before it is
        // called.
        auto r = replies.front();
        replies.erase(replies.begin());
        return r();
    }
    std::vector<std::function<int()>> replies;
    std::vector<std::string> shown;
    std::vector<std::wstring> messages;
    std::string openPath, savePath, proposedName, openType;
    std::wstring openTitle;
    int begun = 0;
    bool rectSelection = false;
};

// Runs the library commands against a scratch script store, with one fake host installed for both
// the command and the recording slot.
class Commands : public ScriptText {
protected:
    void SetUp() override {
        ScriptText::SetUp();
        Zantiq::Orvella::Script::ScriptCommandHostSlot::set(&host);
        Zantiq::Orvella::Script::RecordingHostSlot::set(&host);
        // Minus one stands for no current script; the value is global and would otherwise carry
        // over from the test before.
        script_steps().current_script = -1;
    }
    void TearDown() override {
        while (script_playback().global_pbs) playback_stop(true);
        // Comes after the playbacks are stopped and before the hosts are removed, so whatever the
        // release still triggers finds a host in its slot.
        release_always_recording_setting();
        Zantiq::Orvella::Script::ScriptCommandHostSlot::set(nullptr);
        Zantiq::Orvella::Script::RecordingHostSlot::set(nullptr);
        ScriptText::TearDown();
    }
    // Records a finished script with the given tokens and name and returns its number. The single
    // default token matters: a script without any would be deleted as empty by the expiry.
    short named(const char* name, std::initializer_list<short> tokens = {200}) {
        session_channel* c = token_start(0, 1);
        for (short t : tokens) rec_token_direct(c, t);
        token_end(c);
        // A Pascal string, with the length in the first byte and the text after it. The 32 bytes
        // leave room for names of up to 31 characters.
        unsigned char p[32] = {uint8_t(std::strlen(name))};
        std::memcpy(p + 1, name, std::strlen(name));
        library->SetScriptName(c->script_number, p);
        // The number is read while the channel still exists, as the next line disposes of it.
        const short n = c->script_number;
        session_dispose(c);
        return n;
    }
    // Makes a reply that types a name into the dialog and closes it with the given button, 1 for
    // OK and 0 for cancel. The text is captured by value, because the reply runs long after this
    // call has returned.
    static std::function<int()> name(const std::wstring& value, int result = 1) {
        return [value, result] {
            setStringSource("Dialog-Script-Name", value);
            return result;
        };
    }
    Host host;
};

TEST_F(Commands, SelectedScriptNumber) {
    EXPECT_EQ(slib_dialog(), -1);
    const short a = named("Alpha");
    EXPECT_EQ(slib_dialog(), a) << "a finished recording is the current script";
    // Making a script makes it the current one, even without recording into it. A selection in the
    // list then takes precedence over the current script.
    const short b = library->MakeNewScript();
    EXPECT_EQ(slib_dialog(), b);
    library->SetSelected(a);
    EXPECT_EQ(slib_dialog(), a);
}

TEST_F(Commands, RenameToOwnNameAsksNothing) {
    const short n = named("Alpha");
    library->SetSelected(n);
    // The name already exists in the library, but it belongs to the script being renamed, so it
    // must not count as a clash.
    host.replies = {name(L"Alpha")};
    EXPECT_EQ(rename_script(), 0);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(library->GetDisplayName(n), "Alpha");
}

TEST_F(Commands, RenameOverAnotherScript) {
    const short a = named("Alpha");
    const short b = named("Beta");
    library->SetSelected(a);
    // Declined replace, then cancelled: both scripts stay.
    host.replies = {name(L"Beta"), name(L"Beta", 0)};
    // Answer 2 declines the replacement, which brings the name dialog up again; the second reply
    // cancels it. Only the first round raises an alert, hence the count of one.
    alerts.answer = 2;
    EXPECT_EQ(rename_script(), 0);
    EXPECT_EQ(alerts.shown.size(), 1u);
    // From here on the question is answered with yes, for the accepted rename at the end.
    alerts.answer = 1;
    EXPECT_TRUE(library->HasScript(b));
    EXPECT_EQ(library->GetDisplayName(a), "Alpha");
    // Accepted: the other script goes, the name is taken.
    host.replies = {name(L"Beta")};
    EXPECT_EQ(rename_script(), 0);
    EXPECT_FALSE(library->HasScript(b));
    EXPECT_EQ(library->GetDisplayName(a), "Beta");
}

TEST_F(Commands, RecordingScriptIsNeverReplaced) {
    const short a = named("Alpha");
    session_channel* rec = token_start(0, 1); // flag 256 while written
    // The name with its length byte of 4 in front. The escape ends before the L, since L is not a
    // hexadecimal digit.
    unsigned char p[] = "\x04Live";
    library->SetScriptName(rec->script_number, p);
    library->SetSelected(a);
    // The first name belongs to the script still being recorded, so the dialog has to come back
    // and take the second one. That is why two dialogs are expected below.
    host.replies = {name(L"Live"), name(L"Other")};
    EXPECT_EQ(rename_script(), 0);
    EXPECT_EQ(host.shown.size(), 2u);
    EXPECT_TRUE(library->HasScript(rec->script_number));
    EXPECT_EQ(library->GetDisplayName(a), "Other");
    token_end(rec);
    session_dispose(rec);
}

TEST_F(Commands, InformationDialogSources) {
    const auto bytes = fromText("artist_name \"Ann\"\nstart_time date Tue, Dec 15, 2026 time 2:05 PM\nstroke_start\n");
    session_channel* c = token_start(0, 1);
    // Puts the tokens made from the text into the recording in one piece, so that the script holds
    // exactly these bytes and its size can be compared with them.
    token_put_inner(c, reinterpret_cast<const char*>(bytes.data()), short(bytes.size()), 0);
    token_end(c);
    library->SetSelected(c->script_number);
    std::map<std::string, std::wstring> seen;
    host.replies = {[&seen] {
        for (const char* n : {"Script-Infor-Dialog-Script-Name", "Script-Infor-Dialog-Date-Recorded",
                              "Script-Infor-Dialog-Artist-Name", "Script-Infor-Dialog-Size-In-Bytes"})
            seen[n] = stringSource(n);
        return 1;
    }};
    EXPECT_TRUE(get_session_info());
    EXPECT_EQ(seen["Script-Infor-Dialog-Artist-Name"], L"Ann");
    EXPECT_EQ(seen["Script-Infor-Dialog-Date-Recorded"], L"12/15/26  2:05 PM");
    // The size shown is that of the recorded tokens, not of the text they were made from.
    EXPECT_EQ(seen["Script-Infor-Dialog-Size-In-Bytes"], std::to_wstring(bytes.size()));
    EXPECT_EQ(stringSource("Script-Infor-Dialog-Artist-Name"), L"<none>"); // gone with the dialog
    // Without an artist name nothing is shown.
    const short bare = named("Bare");
    library->SetSelected(bare);
    host.shown.clear();
    // The script has a token but no artist name, so the command answers false before any dialog
    // comes up.
    EXPECT_FALSE(get_session_info());
    EXPECT_TRUE(host.shown.empty());
    session_dispose(c);
}

TEST_F(Commands, ImportAndExportThroughTheDialogs) {
    // The file name, extension included, becomes the proposed script name, and the export proposes
    // it again.
    host.openPath = data.write("My Strokes.txt", "stroke_start\nstroke_end\n");
    host.replies = {[] { return 1; }}; // keeps the proposed name
    EXPECT_TRUE(import_script());
    ASSERT_EQ(library->GetNumberScripts(), 1);
    const short n = library->ScriptNumbers()[0];
    EXPECT_EQ(library->GetDisplayName(n), "My Strokes.txt");
    library->SetSelected(n);
    host.savePath = data / "out.txt";
    EXPECT_TRUE(export_script());
    EXPECT_EQ(host.proposedName, "My Strokes.txt");
    // The text must survive the way into tokens and back unchanged.
    EXPECT_EQ(ScratchFolder::read(host.savePath), "stroke_start\nstroke_end\n");
    // Exported text carries the text creator and type where the file system keeps them.
    TKvoCountedPtr<TKvoFile> file;
    TKvoFile::Create(&file);
    TKvoStringUTF8 saved;
    saved.FromUTF8(host.savePath.c_str());
    file->SetWithFullPathName(saved, false);
    APIFileInfo info;
    ASSERT_EQ(file->GetFileInfo(info), kKvoNoErr);
    // A file system that does not keep these codes reports a type of 0, and the check is then left
    // out.
    if (info.fileType != 0) {
        EXPECT_EQ(info.creator, FourCC("ttxt"));
        EXPECT_EQ(info.fileType, FourCC("TEXT"));
    }
    // An empty path is how the fake reports a cancelled file dialog.
    host.openPath.clear();
    EXPECT_FALSE(import_script()); // cancelled
}

// An old single-file library is converted into a new script library, which
// becomes current; the file itself is only read, and a file that is not such
// a library changes nothing and says so.
TEST_F(Commands, OldLibrariesAreConvertedThenOpened) {
    using Zantiq::Orvella::Content::ScriptItemLibrary;
    const std::string seeds = orvella_test::test_data_path("../../fuzz/corpus/legacy_script_file/");
    // The sample is copied into the scratch folder first, so the conversion works on a copy and
    // the name of the new library can be chosen here.
    const std::string old = data.write("Old Walks.scripts", ScratchFolder::read(seeds + "paged_two_scripts"));
    const std::string before = ScratchFolder::read(old);
    host.openPath = old;
    import_legacy_script_library();
    EXPECT_EQ(host.openType, "KWXM");
    EXPECT_EQ(host.openTitle, L"Import an Old Script Library");
    ScriptItemLibrary* converted = ScriptItemLibrary::Current();
    // The fixture's own library must no longer be current. The new one takes its key from the file
    // name without the extension.
    ASSERT_NE(converted, library->get());
    EXPECT_EQ(converted->GetKey(), L"Old Walks");
    EXPECT_EQ(converted->ItemCount(), 2u);
    EXPECT_GE(slib_dialog(), 0) << "its first script is the current one";
    EXPECT_EQ(ScratchFolder::read(old), before);

    // Three files that must be refused: plain text, and two damaged samples from the same folder
    // as the good one. After each, the library converted above must still be current and the file
    // unchanged.
    for (const char* foreign : {"notes.txt", "paged_tail_off", "paged_map_outside"}) {
        const std::string bytes = std::string(foreign) == "notes.txt" ? std::string("not a library")
                                                                     : ScratchFolder::read(seeds + foreign);
        host.openPath = data.write(foreign, bytes);
        // Emptied for each file, so that an alert from the one before cannot satisfy the check.
        alerts.shown.clear();
        import_legacy_script_library();
        EXPECT_EQ(ScriptItemLibrary::Current(), converted) << foreign;
        // A damaged table is told through the content reports instead.
        if (std::string(foreign) != "paged_map_outside") EXPECT_FALSE(alerts.shown.empty()) << foreign;
        EXPECT_EQ(ScratchFolder::read(host.openPath), bytes) << foreign;
    }
    host.openPath.clear();
    import_legacy_script_library(); // cancelled: nothing happens
    EXPECT_EQ(ScriptItemLibrary::Current(), converted);
}

TEST_F(Commands, TheUsersLibraryIsMadeOnFirstUse) {
    // Released before the next line builds its successor. An assignment alone would construct the
    // new store while the old one was still alive.
    library.reset();
    library = std::make_unique<orvella_test::ScratchScriptStore>(data.folder("first-use"), L"");
    using Zantiq::Orvella::Content::ScriptItemLibrary;
    ASSERT_EQ(ScriptItemLibrary::Current(), nullptr);
    // Without a current library token_start gives no channel, so callers have to be ready for
    // null.
    EXPECT_EQ(token_start(0, 1), nullptr) << "no library: nothing records";
    ASSERT_TRUE(open_default_script_library());
    ScriptItemLibrary* made = ScriptItemLibrary::Current();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(open_default_script_library()) << "a second call keeps it";
    EXPECT_EQ(ScriptItemLibrary::Current(), made);
    // A finished recording is in the library's store at once.
    session_channel* c = token_start(0, 1);
    rec_token_direct(c, 1);
    token_end(c);
    // The number and the bytes are taken before the reload, to be compared with what comes back
    // from the store afterwards.
    const short number = c->script_number;
    session_dispose(c);
    const auto recorded = library->ReadScriptBytes(number);
    ASSERT_FALSE(recorded.empty());
    // Reads the library again, so the comparison below is with what was stored when the recording
    // ended. The script is looked up by position, so the test does not rely on its number staying
    // the same.
    made->Reload();
    namespace store = Zantiq::Orvella::Content::ScriptStore;
    ASSERT_EQ(store::GetNumberScripts(), 1);
    EXPECT_EQ(library->ReadScriptBytes(store::GetNthItem(0)->GetScriptNo(false)), recorded);
}

TEST_F(Commands, SessionOpeningBlock) {
    session_channel* c = start_recording_session(false);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->flags & kChannelReceives, kChannelReceives);
    token_end(c);
    auto bytes = library->ReadScriptBytes(c->script_number);
    // Without a selection the script is 10 + 10 + 22 = 42 bytes. The second token therefore starts
    // at byte 10, and the check below covers its 10 bytes.
    ASSERT_EQ(bytes.size(), 10u + 10 + 22);
    EXPECT_EQ(std::vector<unsigned char>(bytes.begin() + 10, bytes.begin() + 20),
              hex({0x00, 0x0D, 0, 0, 0, 0, 0, 0x0A, 0, 0}));
    delete_last_recording(c);
    session_dispose(c);

    // A rectangle selection, together with the argument true, adds two tokens of 16 bytes each.
    // They start at bytes 42 and 58, and as the token number ends in a token's second byte, 54 is
    // found at byte 43 and 105 at byte 59.
    host.rectSelection = true;
    c = start_recording_session(true);
    token_end(c);
    bytes = library->ReadScriptBytes(c->script_number);
    ASSERT_EQ(bytes.size(), 10u + 10 + 22 + 16 + 16);
    EXPECT_EQ(bytes[43], 54);
    EXPECT_EQ(bytes[59], 105);
    session_dispose(c);
}

TEST_F(Commands, EndingASessionNamesOrDeletesIt) {
    session_channel* c = start_recording_session(false);
    // With false no dialog opens and the script is kept under a default name.
    EXPECT_TRUE(end_recording_session(c, false));
    EXPECT_EQ(library->GetNumberScripts(), 1);
    EXPECT_EQ(library->GetDisplayName(0), "Untitled");
    EXPECT_TRUE(host.shown.empty());

    c = start_recording_session(false);
    // Cancelling the name dialog throws the recording away, so the library still holds only the
    // script from the first part.
    host.replies = {[] { return 0; }};
    EXPECT_FALSE(end_recording_session(c, true)); // cancelled: deleted
    EXPECT_EQ(library->GetNumberScripts(), 1);

    c = start_recording_session(false);
    // One character more than the 31 that a name may have. The first reply gets a message and the
    // dialog returns; the second is accepted at exactly the limit.
    const std::wstring longName(32, L'n');
    host.replies = {[&] {
                        setStringSource("Dialog-Script-New-Name", longName);
                        return 1;
                    },
                    [&] {
                        setStringSource("Dialog-Script-New-Name", std::wstring(31, L'n'));
                        return 1;
                    }};
    EXPECT_TRUE(end_recording_session(c, true));
    EXPECT_EQ(host.messages.size(), 1u);
    // Looked up with its length byte in front. The temporary string lives until the end of the
    // full expression, so the pointer stays valid during the call.
    EXPECT_EQ(library->LookupNamedScript(reinterpret_cast<const unsigned char*>(
                  (std::string(1, char(31)) + std::string(31, 'n')).c_str())),
              1);
}

TEST_F(Commands, NameClashWithoutAskingEndsInsteadOfLooping) {
    const short shown = named("Untitled");
    session_channel* c = start_recording_session(false);
    // The new recording is current; the user picks the other script again.
    EXPECT_EQ(script_steps().current_script, c->script_number);
    // Now the script named "Untitled" is the selected one while the new recording is about to take
    // the same default name. With no dialog to ask for another, the clash cannot be settled by
    // trying again.
    library->SetSelected(shown);
    EXPECT_TRUE(end_recording_session(c, false));
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("script list"), std::string::npos);
    EXPECT_TRUE(library->HasScript(script_steps().current_script)); // the shown script is never replaced
    // Both the earlier script and the new recording are kept.
    EXPECT_EQ(library->GetNumberScripts(), 2);
}

TEST_F(Commands, ARecordingThatRanOutOfMemoryIsNotKept) {
    session_channel* c = start_recording_session(false);
    // Sets the two flags by hand, so the failure can be tested without using up any memory.
    c->flags |= kChannelClosed | kChannelOutOfMemory; // as a page that could not be had leaves it
    // The result is false and the unfinished script is deleted, with one alert to explain why.
    EXPECT_FALSE(end_recording_session(c, false));
    EXPECT_EQ(library->GetNumberScripts(), 0);
    ASSERT_EQ(alerts.shown.size(), 1u);
    EXPECT_NE(alerts.shown[0].find("ran out of memory"), std::string::npos);
}

TEST_F(Commands, BackgroundRecordingFollowsTheSetting) {
    auto& setting = always_recording_setting();
    // Changing the setting is enough: its change starts the background channel, and setting it
    // back to false closes it.
    setting.setValue(true, nullptr);
    ASSERT_NE(script_recording().always_chan, nullptr);
    EXPECT_EQ(library->GetScriptFlags(script_recording().always_chan->script_number) & 1, 1);
    // Number and name are taken now, because always_chan is null once the setting is off.
    const short n = script_recording().always_chan->script_number;
    const std::string name = library->GetDisplayName(n);
    rec_token(200);
    setting.setValue(false, nullptr);
    EXPECT_EQ(script_recording().always_chan, nullptr);
    EXPECT_TRUE(host.shown.empty());
    EXPECT_EQ(library->GetDisplayName(n), name);
    // The recording keeps the name it was given at the start, which contains a slash, and no
    // dialog asks for another.
    EXPECT_NE(name.find('/'), std::string::npos);
}

TEST_F(Commands, ExpiryDeletesOldBackgroundAndEmptyScripts) {
    const short old = named("old");
    const short mine = named("mine");
    Zantiq::Orvella::Content::dsf_script_header h;
    // Both scripts get the same old time, so age alone cannot explain why only one of them goes.
    for (short n : {old, mine}) {
        library->GetScriptHeader(n, h);
        h.timestamp = 1000; // long ago
        library->PutScriptHeader(n, h);
    }
    // Flag 1 marks a background recording, as the test of the setting shows. The other script is
    // just as old but was made by the user, and must stay.
    library->SetScriptFlags(old, 1);
    // Started and ended without a token. It is new and not flagged, so it goes only because it is
    // empty.
    session_channel* empty = token_start(0, 1);
    token_end(empty);
    delete_expired_sessions();
    EXPECT_FALSE(library->HasScript(old));
    EXPECT_TRUE(library->HasScript(mine));
    EXPECT_FALSE(library->HasScript(empty->script_number));
    session_dispose(empty);
}

// At start-up the expiry judges a library of many stored scripts by the
// headers their store holds: the empty ones and the old background
// recordings leave it in one store transaction, and no script's data is
// loaded to tell.
TEST_F(Commands, ExpiryOfAStoredLibraryIsOneTransactionAndLoadsNoScript) {
    namespace content = Zantiq::Orvella::Content;
    content::ScriptItemLibrary& scripts = *library->get();
    // Builds a script directly from header values instead of recording it, which lets a test set
    // size, flags and age freely. A page is made only when there are bytes to hold, and a
    // timestamp of 0 leaves the one the new header came with.
    const auto make = [&](const std::wstring& key, int32_t bytes, int16_t flags, uint32_t timestamp) {
        auto* script = new content::Script(key);
        script->MakeNewScriptHeader();
        if (bytes > 0) script->GetNewScriptPage();
        script->Header()->size = bytes;
        script->Header()->flags = flags;
        if (timestamp) script->Header()->timestamp = timestamp;
        scripts.Add(script, false);
        return script;
    };
    std::vector<content::Script*> stored;
    // A thousand empty scripts make the count of store writes meaningful: one write per script
    // would be seen at once.
    for (int i = 0; i < 1000; ++i) stored.push_back(make(L"Empty " + std::to_wstring(i), 0, 0, 0));
    // Has bytes and no background flag, so neither reason for deletion applies. The next one
    // differs in its flag and its old time.
    content::Script* kept = make(L"kept", 10, 0, 0);
    content::Script* oldBackground = make(L"old background", 10, content::kScriptAutoRecorded, 1000);
    stored.push_back(kept);
    stored.push_back(oldBackground);
    {
        // Saves all the scripts in one batch, which is written with the commit.
        content::DBLibraryItem::StoreBatch batch(scripts, L"Default.script");
        for (content::Script* script : stored) batch.Save(*script);
        batch.Commit();
    }
    // Drops the loaded data, so that any script found with data later must have been loaded by the
    // expiry. The qualified name calls the base class version directly, without virtual dispatch.
    for (content::Script* script : stored) script->DBLibraryItem::ReleaseData();
    scripts.UpdateList();
    const short mine = named("mine");
    // The numbers are read now, as the old background script is gone from the library after the
    // expiry.
    const short keptNumber = kept->GetScriptNo(false), oldNumber = oldBackground->GetScriptNo(false);
    const std::wstring store = scripts.GetWritePath() + L"Default.script";
    // Taken last before the call, so that the writes of the set-up and of the script just recorded
    // are not counted.
    const uint32_t writes = content_test::StoreWrites(store);

    delete_expired_sessions();
    EXPECT_EQ(content_test::StoreWrites(store), writes + 1) << "one transaction for every script that goes";
    // The kept script and the one recorded last; the thousand empty ones and the old background
    // recording are gone.
    EXPECT_EQ(scripts.ItemCount(), 2u);
    EXPECT_TRUE(library->HasScript(keptNumber));
    EXPECT_TRUE(library->HasScript(mine));
    EXPECT_FALSE(library->HasScript(oldNumber));
    EXPECT_FALSE(kept->HasData()) << "its header was read from the store";
    EXPECT_EQ(content::DBLibraryItem::ListStore(store).indexes.size(), 2u) << "the rows of the two kept";
}

TEST_F(Commands, PlaybackCommandHandsOverToTheControls) {
    const short n = named("Play");
    library->SetSelected(n);
    // Only starts the playback. The session has begun and full playback is still on when the
    // command returns, so the test has to end it with terminate_scripts.
    do_playback_script();
    EXPECT_EQ(host.begun, 1);
    EXPECT_TRUE(isFullPlayback());
    terminate_scripts();
    EXPECT_FALSE(isFullPlayback());
}

} // namespace
} // namespace script_test
