// Recording sessions: the user's recording started and stopped with the
// recording controls, and the background recording that runs while the
// "scripting-alway-recording" setting is on. Each opens with a block that
// lets playback rebuild the conditions of the recording.
#pragma once

#include "platform/core/registered.h"

#include "platform/classic/quickdraw.h"
#include "script/session_channel.h"

#include <memory>
#include <string>

namespace Zantiq::Orvella::DataBinding {
template <class T> class DataSource;
}

namespace Zantiq::Orvella::Script {

// What recording asks of the document, the brushes, the content libraries
// and the preferences. The default records no initial state of its own.
class IRecordingHost {
public:
    virtual ~IRecordingHost() = default;
    // The selection's bounds when the document has a rectangle selection.
    virtual bool RectangleSelection(Rect&) { return false; }
    // The initial-state block (brush variant, paper, libraries, tool,
    // options) into the channel, or broadcast when it is null.
    virtual void RecordInitialState(session_channel*) {}
    // The document's symmetry (the colours come from IRecordedColors).
    virtual void RecordColorsAndSymmetry(session_channel*) {}
    // The size, resolution and paper of the document a full recording
    // starts on, from which its replay gets the same document.
    virtual void RecordStartDocument(session_channel*) {}
    // The document's selected layers and its current one, which a full
    // recording's strokes go into.
    virtual void RecordCurrentLayer(session_channel*) {}
    // Days background recordings are kept.
    virtual short KeepDays() { return 7; }
    // The artist's name, a length-prefixed string; empty by default.
    virtual std::string ArtistName() { return std::string(); }
    // Asks for a script name in the "Script New Name" dialog bound to
    // "Dialog-Script-New-Name"; 1 is OK.
    virtual int RunNameDialog() { return 0; }
    virtual void ShowMessage(const std::wstring&) {}
    // The script's icon from the current document (by default through the
    // script item itself).
    virtual void CaptureThumbnail(short script);
};
// Registered by the library that implements it; tests register their own.
using RecordingHostSlot = Registered<IRecordingHost>;
IRecordingHost& RecordingHost();

// The current main and background colours a full recording opens with, so
// its replay paints in them; the colour area registers them (Registered<>).
// Default: no colours are recorded.
class IRecordedColors {
public:
    virtual ~IRecordedColors() = default;
    virtual void RecordCurrentColors(session_channel*) {}
    // A recording starts: whichever colour is picked next is recorded, even
    // one the running recordings already know.
    virtual void RecordingStarted() {}
};

} // namespace Zantiq::Orvella::Script

// The recording sessions: the user's recording, started and stopped with the
// recording controls, and the background recording.
struct always_recording_switch;

struct script_recording_state {
    session_channel* rec_chan = nullptr;
    bool full_recording = false;
    session_channel* always_chan = nullptr;
    // The recording option: a full recording opens with the initial state.
    bool record_state = true;
    // The background-recording setting and its listener, made on first use.
    std::shared_ptr<always_recording_switch> background;
};

// The program's recording sessions.
script_recording_state& script_recording();

session_channel* start_recording_session(bool full);
// Ends a session. A recording that ran out of memory is not kept: its script
// is deleted and the user is told, so a cut-short script is never saved as
// whole. False when the script was not kept.
bool end_recording_session(session_channel* channel, bool ask);
bool ask_script_name(std::wstring& name, bool ask);
void start_always_recording();
void delete_expired_sessions();
void terminate_scripts();
void record_state_stuff();
void record_state_stuff_direct(session_channel* channel);
void rec_script_version_number_direct(session_channel* channel, short version);
void rec_playback(const unsigned char* name);

// The background-recording setting "scripting-alway-recording" (made on
// first use, with its listener that starts and ends the background session).
Zantiq::Orvella::DataBinding::DataSource<bool>& always_recording_setting();
// Drops the setting and its listener (shut-down and tests).
void release_always_recording_setting();
