// Handlers of the play, pause, single-step, stop and record controls. Every
// handler asks the current tool first; a refusal only resets the control.
#include "script/script_controls.h"

#include "databinding/data_source.h"
#include "platform/strings/kvo_string.h"
#include "platform/strings/string_table.h"
#include "resources/string_lists.h"
#include "resources/substitution.h"
#include "script/playback.h"
#include "script/pascal_text.h"
#include "script/recording.h"
#include "script/script_commands.h"
#include "content/types/script_item.h"
#include "script/script_steps.h"
#include "script/session.h"

#include <cstring>
#include <fstream>
#include <sys/stat.h>

namespace store = Zantiq::Orvella::Content::ScriptStore;
using Zantiq::Orvella::DataBinding::DataSource;
using Zantiq::Orvella::Script::IScriptCommandHost;
using Zantiq::Orvella::Script::PlaybackHost;
using Zantiq::Orvella::Script::ScriptCommandHost;

namespace {

// Play, pause, single step and stop pass this same code through tool_accepts, so the current tool
// cannot tell from it which control was used.
constexpr int kControlsStateChange = 842;

void category(short number, bool value) { ScriptCommandHost().UpdateBool(number, value); }
void menus() { ScriptCommandHost().MenuUpdate(); }
void modal_menu_state(bool on) { PlaybackHost().ModalMenuState(on); }

// A paused playback still counts as running. Pausing clears the full playback flag and sets
// play_paused, so testing isFullPlayback() alone would take a paused script for an idle player.
bool playback_running() { return isFullPlayback() || script_playback().play_paused; }

// Undoes a pause and clears the paused category, but leaves the playing category to the caller.
// The play handler was reached by switching that control on; the pause handler has to switch it on
// itself.
void resume_playback() {
    modal_menu_state(true);
    script_playback().play_paused = false;
    setFullPlayback(true);
    category(kCategoryScriptPaused, false);
}

// The number of the script to play: the current script, else the one of
// the current library named as the last session, or 0 for a script held in
// memory; -1 when there is none.
short script_to_play() {
    // The sources are tried in order of precedence: a session held in memory wins over the
    // library, whatever script is current there.
    if (script_sessions().session_storage_type != 0) return 0;
    // A current number may point at no item, so the item is looked up too. When it is gone, the
    // name left by set_script is searched for in the current library.
    if (const short current = store::Current(); current >= 0 && store::GetItemByScriptNo(current)) return current;
    auto* lib = Zantiq::Orvella::Content::ScriptItemLibrary::Current();
    return lib ? store::LookupNamedScript(*lib, Zantiq::Orvella::Script::fromPascal(script_playback().cur_session_name))
               : -1;
}

// Starts the current script; false (the control reset) when it cannot.
bool start_playback(short control) {
    // Shared by play and single step; `control` is the category of the one that was pressed.
    // Single stepping is switched off here, so a caller that wants it sets it after this returns
    // true.
    const short script = script_to_play();
    if (script == -1) {
        category(kCategoryScriptPlaying, false);
        // With no script to play, the playing category is reset as well as the pressed control.
        // The test avoids sending the same reset twice when play was the one pressed.
        if (control != kCategoryScriptPlaying) category(control, false);
        return false;
    }
    if (!playback_init(script, 1)) {
        category(control, false);
        return false;
    }
    // Playback state changes only after playback_init has succeeded, so a failed start leaves the
    // menus and flags as they were.
    modal_menu_state(true);
    script_playback().single_stepping = false;
    script_playback().play_paused = false;
    return true;
}

// Does nothing while no script is running or paused, so set_script and sessions_library_btn_proc
// can call it without testing first.
void stop_playback() {
    if (!playback_running()) return;
    // The open stroke has to end before playback_stop, while the playback it belongs to still
    // exists. session_finished comes last and resets the flags and controls.
    if (script_playback().global_pbs) ScriptCommandHost().EndPlaybackStroke();
    playback_stop(true);
    session_finished();
}

// A refusal switches the pressed control back off, since the user interface may already show it
// on. Zero means there is no category to reset, which is the case for stop.
bool tool_accepts(short control) {
    if (ScriptCommandHost().AcceptStateChange(kControlsStateChange)) return true;
    if (control != 0) category(control, false);
    return false;
}

// The channel comes first because full_recording is derived from it. The category is sent even
// when the start fails, which turns the record control back off.
void start_full_recording() {
    script_recording().rec_chan = start_recording_session(script_recording().record_state);
    // Without a channel (no script library, no memory) nothing would be
    // kept: the controls do not show a recording that records nothing.
    script_recording().full_recording = script_recording().rec_chan != nullptr;
    category(kCategoryScriptRecording, script_recording().full_recording);
}

// `keep` is handed to end_recording_session, which gets the channel before the flag is cleared.
// The callers here test full_recording, not the channel, to decide whether there is a recording to
// end.
void end_full_recording(bool keep) {
    end_recording_session(script_recording().rec_chan, keep);
    script_recording().full_recording = false;
    category(kCategoryScriptRecording, false);
}

} // namespace

// Shows a playback that has started, clearing any pause or single step left from before. It does
// not set the full playback flag itself.
void session_begin() {
    script_playback().single_stepping = false;
    script_playback().play_paused = false;
    category(kCategoryScriptPlaying, true);
    category(kCategoryScriptPaused, false);
    category(kCategoryScriptSingleStep, false);
}

// Clearing both the full playback flag and play_paused makes playback_running() false, so a second
// stop does nothing. The menus are updated last, when the state is settled.
void session_finished() {
    setFullPlayback(false);
    script_playback().single_stepping = false;
    script_playback().play_paused = false;
    category(kCategoryScriptPlaying, false);
    category(kCategoryScriptPaused, false);
    category(kCategoryScriptSingleStep, false);
    menus();
}

// Turns a finished single step into a pause. With play_paused set, the next single step continues
// this playback instead of starting the script again, and play resumes it.
void session_exit_playback_single_step() {
    script_playback().play_paused = true;
    setFullPlayback(false);
    script_playback().single_stepping = false;
    category(kCategoryScriptPlaying, false);
    category(kCategoryScriptSingleStep, false);
    category(kCategoryScriptPaused, true);
    modal_menu_state(false);
    scr_playback_paused();
}

// Switching the play control off does nothing here; stop is what ends a playback. Switching it on
// resumes a paused script from where it stands, and otherwise starts the current one.
void session_play_changeproc(button_2_state_object*, bool on) {
    if (!tool_accepts(kCategoryScriptPlaying) || !on) return;
    if (script_playback().play_paused) {
        resume_playback();
        return;
    }
    start_playback(kCategoryScriptPlaying);
}

void session_pause_changeproc(button_2_state_object*, bool on) {
    if (!tool_accepts(kCategoryScriptPaused)) return;
    if (on) {
        // There is nothing to pause when no script is in full playback, so the control goes back
        // off and the state stays as it was.
        if (!isFullPlayback()) {
            category(kCategoryScriptPaused, false);
            return;
        }
        modal_menu_state(false);
        // The two flags change together: play_paused keeps playback_running() true once the full
        // playback flag is down, so stop and single step still see a playback.
        script_playback().play_paused = true;
        setFullPlayback(false);
        script_playback().single_stepping = false;
        category(kCategoryScriptPlaying, false);
        category(kCategoryScriptPaused, true);
        scr_playback_paused();
    } else if (script_playback().play_paused) {
        resume_playback();
        // resume_playback does not touch the playing category, and pausing had cleared it, so it
        // is shown again here.
        category(kCategoryScriptPlaying, true);
    }
}

void session_single_step_changeproc(button_2_state_object*, bool on) {
    if (!tool_accepts(kCategoryScriptSingleStep) || !on) return;
    // A script that is playing or paused goes on from its place with single_stepping set. Full
    // playback is switched on for the step, while the playing and paused categories both stay off.
    if (playback_running()) {
        modal_menu_state(true);
        setFullPlayback(true);
        script_playback().play_paused = false;
        script_playback().single_stepping = true;
        category(kCategoryScriptPaused, false);
        category(kCategoryScriptPlaying, false);
        return;
    }
    if (start_playback(kCategoryScriptSingleStep)) {
        // Set after the start because start_playback clears single_stepping on its way.
        script_playback().single_stepping = true;
        script_playback().play_paused = false;
    }
}

// Recording takes precedence over playback: when both are active, the first stop ends and keeps
// the recording and returns, and a second one stops the playback.
void session_stop_changeproc(button_2_state_object*, bool on) {
    if (!tool_accepts(0) || !on) return;
    if (script_recording().full_recording) {
        if (script_playback().global_pbs) ScriptCommandHost().EndPlaybackStroke();
        end_full_recording(true);
        return;
    }
    stop_playback();
}

// Makes `name`, a Pascal string, the script that script_to_play falls back on. A running playback
// is stopped first, before the shared name changes under it.
void set_script(const unsigned char* name) {
    stop_playback();
    unsigned char* cur_session_name = script_playback().cur_session_name;
    // The first byte is the length, so a name of 5 characters copies 6 bytes. The destination must
    // have room for the length byte and up to 255 characters.
    std::memcpy(cur_session_name, name, size_t(name[0]) + 1);
    unsigned char shown[256] = {0};
    std::wstring text;
    // Only the shown text goes through substitution. The stored name stays as given, because the
    // library lookup in script_to_play uses it.
    if (CStringSubstitution::getInstance()->getDisplayString(cur_session_name, shown))
        text = static_cast<std::wstring>(TKvoStringUTF8(shown));
    else
        text = static_cast<std::wstring>(TKvoStringUTF8(cur_session_name));
    ScriptCommandHost().UpdateText(kCategoryCurrentScript, text);
}

// `keep` matters only when a recording is running; starting one ignores it.
void toggle_full_recording(bool keep) {
    if (script_recording().full_recording)
        end_full_recording(keep);
    else
        start_full_recording();
}

// Unlike the toggle, this ends with a new recording started, or at least tried. One already
// running is kept, not discarded.
void new_script_btn_proc() {
    if (script_recording().full_recording) end_full_recording(true);
    start_full_recording();
}

bool sessions_library_btn_proc() {
    // Playback stops before the dialog is shown, so cancelling the dialog still leaves the script
    // stopped.
    stop_playback();
    IScriptCommandHost& host = ScriptCommandHost();
    const std::wstring title = Zantiq::Orvella::Platform::String::Table::instance()->getString(
        std::string("Open Library Dialog|Title-Open-Scripts"));
    const std::string path = host.AskOpenFileTitled(title, "ZK7W");
    if (path.empty()) return false;
    // The folder is remembered without its trailing slash: "/a/b/lib" gives "/a/b". A path with no
    // slash leaves the remembered folder alone.
    const size_t slash = path.find_last_of('/');
    if (slash != std::string::npos) host.SetScriptsFolder(path.substr(0, slash));
    // A library file of the old single-file form becomes a script library
    // of its own; the file itself is only read.
    open_session_file(path);
    // True says that a file was chosen, not that it opened; open_session_file shows its own reason
    // when it fails.
    return true;
}

namespace {

// Ties an item type number to the string list and entry that hold its name.
struct LostItemType {
    short type;
    short list;
    short entry;
};
// Type 2, for example, is named by entry 25 of list 400. A type without a row here, such as 7,
// leaves the type name empty.
constexpr LostItemType kLostItemTypes[] = {{1, 1, 289},  {2, 400, 25}, {3, 400, 28},  {4, 1, 233},
                                           {5, 400, 27}, {6, 400, 26}, {8, 1, 358},   {9, 400, 29},
                                           {10, 400, 135}, {11, 400, 136}};

// The search goes on after the inserted text, so a replacement that itself contains the marker is
// not expanded again and cannot loop forever. The marker must not be empty, as an empty one
// matches at every position.
void replace_marker(std::wstring& text, const std::wstring& marker, const std::wstring& with) {
    for (size_t at = text.find(marker); at != std::wstring::npos; at = text.find(marker, at + with.size()))
        text.replace(at, marker.size(), with);
}

} // namespace

// Looks up the type's name and passes on to the overload that takes it as text. An unlisted type
// gives an empty name, and the question is still asked.
bool handle_lost_lib_item(short type, unsigned char* name, short mode) {
    std::wstring type_name;
    for (const LostItemType& t : kLostItemTypes)
        if (t.type == type) GetIndexString(type_name, t.list, t.entry);
    return handle_lost_lib_item(type_name, name, mode);
}

// Asks whether to go on without the item; true means continue. The data sources are locals, so
// they exist just as long as the modal dialog that shows them.
bool handle_lost_lib_item(const std::wstring& type_name, unsigned char* name, short) {
    using Zantiq::Orvella::Platform::String::Table;
    Table* table = Table::instance();
    std::wstring instruction = table->getString(L"Handle-Lost-Library-Items", L"LostLibraryInstruction");
    DataSource<std::wstring> continueButton(
        "Button-Continue", table->getString(L"Handle-Lost-Library-Items", L"ButtonContinue"), false);
    DataSource<std::wstring> stopButton("Button-Stop",
                                        table->getString(L"Handle-Lost-Library-Items", L"ButtonStop"), false);
    unsigned char shown[256] = {0};
    std::wstring item;
    // The substituted name is preferred and the raw one is the fallback. A null name leaves the
    // item text empty.
    if (name && CStringSubstitution::getInstance()->getDisplayString(name, shown))
        item = static_cast<std::wstring>(TKvoStringUTF8(shown));
    else if (name)
        item = static_cast<std::wstring>(TKvoStringUTF8(name));
    replace_marker(instruction, L"{-}", item);
    replace_marker(instruction, L"{*}", type_name);
    DataSource<std::wstring> instructionSource("Lost-Library-Instruction", instruction, false);
    // Any answer but 1 counts as stop, including the 0 of the default headless host.
    return ScriptCommandHost().RunModalDialog("Handle Lost Library Items") == 1;
}

// A null channel is ignored. The channel supplies the script number; the second argument is not
// used.
void save_session_thumbnail(session_channel* channel, unsigned char*) {
    if (channel) ScriptCommandHost().CaptureThumbnail(channel->script_number);
}

bool session_mouse_event(EventRecord*) { return true; }

// ---- Script Options ----

namespace Zantiq::Orvella::Script {

// The values given here last until execute() loads the current options over them. Keeping the
// struct in this file spares the header the data source types.
struct ScriptOptionsDlg::Sources {
    DataSource<float> secData{"Dlg-Script-Options-SecData-Edit", 10.0f, false};
    DataSource<bool> recordInitialState{"Dlg-Script-Options-RecordInitialState", true, false};
    DataSource<bool> saveFrames{"Dlg-Script-Options-SaveFramesOnPlayback", false, false};
};

ScriptOptionsDlg::ScriptOptionsDlg() : m_sources(new Sources) {}
// The dialog is the one owner of its sources; copying is deleted in the class, so they cannot be
// freed twice.
ScriptOptionsDlg::~ScriptOptionsDlg() { delete m_sources; }

bool ScriptOptionsDlg::execute() {
    Sources& s = *m_sources;
    const float tenths = float(session_options_get_SecData());
    // A source is written only when its value differs, so an unchanged option sets off no change.
    // The same holds for the two below.
    if (s.secData.getValue() != tenths) s.secData.setValue(tenths, nullptr);
    if (s.recordInitialState.getValue() != session_options_get_RecordInitialState())
        s.recordInitialState.setValue(session_options_get_RecordInitialState(), nullptr);
    if (s.saveFrames.getValue() != session_options_get_SaveFramesOnPlayback())
        s.saveFrames.setValue(session_options_get_SaveFramesOnPlayback(), nullptr);
    // Anything but OK returns before the options are stored. Edits left in the sources are
    // replaced by the stored options at the next execute().
    if (ScriptCommandHost().RunModalDialog("Script_Options") != 1) return false;
    // A negative time, or one the 16-bit option cannot hold, is kept within it.
    float entered = s.secData.getValue();
    // Written as a negated test so that NaN, which fails every comparison, also becomes 0. The
    // limits must come before the cast to short, which is undefined for values out of range: 40000
    // becomes 32767, and 12.7 is cut to 12.
    if (!(entered >= 0.0f)) entered = 0.0f;
    if (entered > 32767.0f) entered = 32767.0f;
    session_options_set_data(short(entered), s.recordInitialState.getValue(), s.saveFrames.getValue());
    return true;
}

} // namespace Zantiq::Orvella::Script

void script_options_dlg() {
    Zantiq::Orvella::Script::ScriptOptionsDlg dialog;
    dialog.execute();
}
