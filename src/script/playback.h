// The playback engine: a stack of running playbacks, each a token stream
// played one token per step through the handlers of the token table, with
// the requirement checks, frame saving and the idle-driven and blocking modes.
#pragma once

#include "picture/picture_forward.h"
#include "platform/classic/mac_types.h"
#include "platform/classic/quickdraw.h"
#include "platform/core/registered.h"
#include "resources/common_routines.h"
#include "script/session_channel.h"

#include <string>

namespace Zantiq::Orvella::Brush {
class IChosenBrush;
}

namespace Zantiq::Orvella::Script {

// What playback asks of the document, the frame stack, the menus and the
// tools above it. The default answers as a program with no document open,
// and of an active document that a host names, whether it can undo.
class IPlaybackHost {
public:
    virtual ~IPlaybackHost() = default;
    virtual Picture::canvas* ActiveDocument() { return nullptr; }
    virtual bool HasFloatingSelection() { return false; }
    virtual bool HasSelection() { return false; }
    virtual bool HasMarqueeSelection() { return false; }
    virtual Rect SelectionRect() { return Rect{0, 0, 0, 0}; }
    virtual bool ClipboardHasContent() { return false; }
    // The active document's undo queue holds a step.
    virtual bool UndoQueueNotEmpty();
    virtual bool CurrentLayerIsWatercolor() { return false; }
    virtual bool DocumentChanged() { return false; }
    virtual void SaveSymmetry() {}
    virtual void RestoreSymmetry() {}
    virtual void SuppressStrokePreview(bool) {}
    virtual void ModalMenuState(bool) {}
    virtual void LayersInitialize() {}
    virtual bool StartFrameOutput() { return true; }
    virtual bool FramePageUp() { return true; }
    virtual void NewFrameSelectAll() {}
    virtual void StartUndoForPainting() {}
    virtual void PumpEvents() {}
    virtual bool TestAbort() { return false; }
    virtual void RefreshThumbnail(session_channel*) {}
    virtual void EraseGhost() {}
    // Tell the playback controls (by default the program's own controls).
    virtual void SessionFinished();
    virtual void SessionExitSingleStep();
    virtual UInt32 Ticks();
};

// Registered by the library that implements it; tests register their own.
using PlaybackHostSlot = Registered<IPlaybackHost>;
IPlaybackHost& PlaybackHost();

} // namespace Zantiq::Orvella::Script

struct playback_state {
    playback_state* next = nullptr;
    Fixed ref_origin_h = 0;
    Fixed ref_origin_v = 0;
    Fixed scale_h = 0;
    Fixed scale_v = 0;
    Fixed dest_origin_h = 0;
    Fixed dest_origin_v = 0;
    UInt32 last_frame_ticks = 0;
    Zantiq::Orvella::Picture::canvas* doc = nullptr;
    session_channel* channel = nullptr;
    short mode = 1;
    bool versioned = false;
    bool mapped = false;
    bool saved_suspend = false;
    short script_version = 0;
    // Its tokens were read to the end: no line refused or stopped it.
    bool played_out = false;
    // The chosen brush the played lines paint and work with, handed to each
    // line in its state (null outside a playback).
    Zantiq::Orvella::Brush::IChosenBrush* brush = nullptr;
};

// The playback session: the stack of running playbacks, the controls' pause
// and single-step switches and the session options. `aborted` (the player's
// abort flag) is the process-wide user-abort flag of resources/common_routines.h.
struct script_playback_state {
    playback_state* global_pbs = nullptr; // the playback running, the top of the stack
    // The script the controls play (length-prefixed), chosen by set_script.
    unsigned char cur_session_name[256] = {0};
    bool play_paused = false;
    bool in_playback_stop = false;
    // A playback runs: the layer panel does not record its selections.
    bool playback_suspend_broadcasting = false;
    // A script is being played, stepped by the program's idle time.
    bool full_playback = false;
    bool single_stepping = false;
    // The step now playing does not stop a single step.
    bool single_stepping_continue = false;
    // The playback options: save a frame every frame_time_delta ticks while
    // playing.
    bool save_frames_on_playback = false;
    int frame_time_delta = 60;
    // The version new scripts carry: 1 until start-up sets the major version.
    int script_version = 1;
};

// The program's playback session.
script_playback_state& script_playback();

bool playback_init(short script_no, short mode);
// A script held in memory; `mode` as for a library script (3: applied to
// each frame of a movie, where lines that open, close or make documents are
// refused).
bool playback_init(const unsigned char* bytes, unsigned long length, const std::string& name, short mode = 1);
bool playback_step(playback_state* state, bool pump_events);
bool playback_stop(bool all);
bool playback_session(short script_no, short mode, bool pump_events);
bool playback_session(const unsigned char* bytes, unsigned long length, const std::string& name, bool pump_events,
                      short mode = 1);
bool handleScriptStepEvent();
void handleScriptStopEvent();
void setFullPlayback(bool on);
bool isFullPlayback();
void session_options_set_data(short tenths, bool record_initial_state, bool save_frames);
short session_options_get_SecData();
bool session_options_get_SaveFramesOnPlayback();
bool session_options_get_RecordInitialState();
// The version written into new scripts: the major version number.
int GetScriptVersionNumber();
void SetScriptVersionNumber(int version);

// Told the name (a length-prefixed string) of every playback that starts, so
// that a recorder of nested playbacks records it; by default nobody is told.
// Waiting for: the recording of nested playbacks.
class IPlaybackStarts {
public:
    virtual ~IPlaybackStarts() = default;
    virtual void rec_playback(const unsigned char*) {}
};
using PlaybackStarts = Registered<IPlaybackStarts>;
