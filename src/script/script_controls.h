// The script playback and recording controls: play, pause, single step,
// stop and record, the state they share with the player and the recorder,
// the update categories that show it, opening a script library file, the
// question about a library item that a playing script cannot find, and the
// Script Options dialog.
#pragma once

#include <string>

struct EventRecord;
struct session_channel;
struct button_2_state_object;

// Update categories of the controls' state.
enum : short {
    kCategoryCurrentScript = 147,
    kCategoryScriptPaused = 291,
    kCategoryScriptPlaying = 292,
    kCategoryScriptRecording = 293,
    kCategoryScriptSingleStep = 294,
};


void session_begin();
void session_finished();
void session_exit_playback_single_step();
void session_play_changeproc(button_2_state_object*, bool on);
void session_pause_changeproc(button_2_state_object*, bool on);
void session_single_step_changeproc(button_2_state_object*, bool on);
void session_stop_changeproc(button_2_state_object*, bool on);
void set_script(const unsigned char* name);
void toggle_full_recording(bool keep);
void new_script_btn_proc();
bool sessions_library_btn_proc();
bool handle_lost_lib_item(short type, unsigned char* name, short mode);
bool handle_lost_lib_item(const std::wstring& type_name, unsigned char* name, short mode);
void save_session_thumbnail(session_channel* channel, unsigned char*);
bool session_mouse_event(EventRecord*);

// Whether a path holds a script library, is empty, or does not exist: the
// only files opening a library may (re)create. Any other file is left alone.
bool may_become_script_library(const std::string& path);

namespace Zantiq::Orvella::Script {

// The Script Options dialog: three data sources bound to the player's
// recording and playback options while the dialog object lives.
class ScriptOptionsDlg {
public:
    ScriptOptionsDlg();
    ~ScriptOptionsDlg();
    ScriptOptionsDlg(const ScriptOptionsDlg&) = delete;
    ScriptOptionsDlg& operator=(const ScriptOptionsDlg&) = delete;
    // Shows "Script_Options"; on OK stores the options and answers true.
    bool execute();

private:
    struct Sources;
    Sources* m_sources;
};

} // namespace Zantiq::Orvella::Script

void script_options_dlg();
