// Playback of recorded scripts, one token per step, on a stack of playbacks.
#include "platform/core/registered.h"
#include "script/playback.h"
#include "script/script_controls.h"

#include "picture/canvas.h"
#include "platform/classic/events.h"
#include "resources/alerts.h"
#include "script/script_library.h"
#include "script/session.h"
#include "script/simple_params.h"
#include "script/vocabulary.h"
#include "utility/tile_memory.h"

#include <cstring>
#include <new>

namespace Zantiq::Orvella::Script {
UInt32 IPlaybackHost::Ticks() { return TickCount(); }
bool IPlaybackHost::UndoQueueNotEmpty() {
    canvas* document = ActiveDocument();
    return document != nullptr && !emptyqueue(document->get_undo_stack());
}
void RegisterPlaybackHost(IPlaybackHost* host) { Registered<IPlaybackHost>::set(host); }
IPlaybackHost& PlaybackHost() { return Registered<IPlaybackHost>::get(); }

} // namespace Zantiq::Orvella::Script

using Zantiq::Orvella::Script::PlaybackHost;

playback_state* global_pbs = nullptr;
bool play_paused = false;
bool in_playback_stop = false;
bool save_frames_on_playback = false;
int frame_time_delta = 60;
bool single_stepping = false;
bool single_stepping_continue = false;
bool record_state = true;

namespace {

bool s_full_playback = false;
// The version new scripts carry: 1 until start-up sets the major version.
int g_script_version = 1;
void (*g_rec_playback)(const unsigned char*) = nullptr;

// A frame was saved by the step now running; its stroke tokens open an undo entry.
bool isStrokeToken(uint16_t t) {
    return t == 2 || t == 3 || t == 53 || t == 295 || t == 296 || t == 334 || t == 335;
}

void restoreSymmetry() {
    if (PlaybackHost().ActiveDocument()) PlaybackHost().RestoreSymmetry();
}

// Steps 2 to 12 of a start, shared by both forms; the channel is open.
bool pushState(session_channel* channel, short mode, const unsigned char* name) {
    auto& host = PlaybackHost();
    auto* state = new (std::nothrow) playback_state();
    if (!state) {
        session_dispose(channel);
        return false;
    }
    state->doc = host.ActiveDocument();
    state->mode = mode;
    state->channel = channel;
    host.SuppressStrokePreview(true);
    if (channel->kind == kSessionLibrary) host.LayersInitialize();
    state->next = global_pbs;
    global_pbs = state;
    aborted = false;
    s_full_playback = true;
    if (g_rec_playback) g_rec_playback(name);
    state->saved_suspend = playback_suspend_broadcasting;
    playback_suspend_broadcasting = true;
    state->last_frame_ticks = host.Ticks();
    if (save_frames_on_playback) {
        bool ok = true;
        if (!state->doc) {
            stop_alert(173);
            ok = false;
        } else {
            if (host.HasMarqueeSelection()) state->mapped = true;
            ok = host.StartFrameOutput();
        }
        if (!ok) {
            restoreSymmetry();
            playback_stop(true);
            return false;
        }
    }
    return true;
}

bool skipAndReturn(session_channel* c, token_header* h) {
    const int before = get_session_offset(c);
    skip_token(c, h);
    return h->length == 8 || get_session_offset(c) != before;
}

} // namespace

void set_rec_playback_hook(void (*hook)(const unsigned char*)) { g_rec_playback = hook; }

bool playback_init(short script_no, short mode) {
    auto* lib = Zantiq::Orvella::Content::ScriptLibrary::Current();
    if (!lib || !lib->HasScript(script_no)) return false;
    auto& host = PlaybackHost();
    if (host.ActiveDocument()) host.SaveSymmetry();
    unsigned char name[256] = {};
    session_channel* c = session_init(session_storage_type, script_no, mode, name);
    if (!c) return false;
    return pushState(c, mode, name);
}

bool playback_init(const unsigned char* bytes, unsigned long length, const std::string& name) {
    auto& host = PlaybackHost();
    if (host.ActiveDocument()) host.SaveSymmetry();
    session_channel* c = session_init(kSessionMemory, bytes, length);
    if (!c) return false;
    unsigned char pname[256];
    const size_t n = name.size() < 255 ? name.size() : 255;
    pname[0] = uint8_t(n);
    std::memcpy(pname + 1, name.data(), n);
    return pushState(c, 1, pname);
}

bool playback_step(playback_state* state, bool pump_events) {
    if (!state) return false;
    auto& host = PlaybackHost();
    bool frameJustSaved = false;
    if (save_frames_on_playback && state->doc && host.DocumentChanged() &&
        host.Ticks() - state->last_frame_ticks >= UInt32(frame_time_delta)) {
        if (!host.FramePageUp()) return false;
        if (state->mapped) host.NewFrameSelectAll();
        state->last_frame_ticks = host.Ticks();
        frameJustSaved = true;
    }
    Zantiq::Orvella::Utility::TileMemoryPrep(300000);
    if (pump_events) {
        host.PumpEvents();
        if (host.TestAbort()) return false;
    }
    if (in_playback_stop || !global_pbs || !to_table) return false;

    session_channel* c = state->channel;
    token_header h;
    if (session_get_header(c, &h) != 0) {
        if (state == global_pbs && state->next) {
            restoreSymmetry();
            return playback_stop(false);
        }
        return false;
    }
    if (frameJustSaved && isStrokeToken(h.token)) host.StartUndoForPainting();

    const token_table_entry& slot = to_table[h.token];
    const uint16_t req = slot.requirements;
    if ((req & kNeedsDocument) && !host.ActiveDocument()) {
        stop_alert(173);
        aborted = true;
        return false;
    }
    const bool skip = ((req & kNeedsFloater) && !host.HasFloatingSelection()) ||
                      ((req & kNeedsSelectionOrFloater) && !host.HasSelection() && !host.HasFloatingSelection()) ||
                      ((req & kNeedsNonMarqueeSelection) && !(host.HasSelection() && !host.HasMarqueeSelection())) ||
                      ((req & kNeedsClipboard) && !host.ClipboardHasContent()) ||
                      ((req & kNeedsUndo) && !host.UndoQueueNotEmpty()) ||
                      ((req & kNeedsWatercolorLayer) && !host.CurrentLayerIsWatercolor());
    if (skip) return skipAndReturn(c, &h);
    single_stepping_continue = (req & kNoSingleStepStop) != 0;

    char* asText = reinterpret_cast<char*>(state);
    if (h.token == 5 || h.token == 6 || h.token == 349) {
        const short p = decode_parameter_number(h.flags);
        if (IsSimpleParam(p)) return GetSimpleParam(p)->Playback(c, state, &h);
        if (p < 0 || p >= kParameterTableSize) return false;
        const parameter_table_entry& e = pn_table[p];
        if (((e.flags & 1) != 0) != (h.token == 5)) return false;
        if (!e.handler) {
            skip_token(c, &h);
            return false;
        }
        return e.handler(kRequestReplay, c, &h, &asText, false);
    }
    if (slot.flags & 0x0001) {
        if (state->mode == 3) {
            stop_alert(307);
            aborted = true;
            return false;
        }
        if (save_frames_on_playback) {
            stop_alert(404);
            aborted = true;
            return false;
        }
    }
    if (h.token == 57 && host.TestAbort()) return false;
    if (!slot.handler) {
        skip_token(c, &h);
        return false;
    }
    if (!slot.handler(kRequestReplay, c, &h, &asText, false)) return false;
    if ((slot.flags & 0x0009) == 0x0009) state->mapped = false;
    state->doc = host.ActiveDocument();
    return true;
}

bool playback_stop(bool all) {
    auto& host = PlaybackHost();
    restoreSymmetry();
    if (in_playback_stop || !global_pbs) return true;
    host.ModalMenuState(false);
    in_playback_stop = true;
    if (host.ActiveDocument() && global_pbs->channel && global_pbs->channel->kind == kSessionLibrary)
        host.RefreshThumbnail(global_pbs->channel);
    const bool wasAborted = aborted;
    do {
        playback_state* top = global_pbs;
        session_term(top->channel);
        playback_suspend_broadcasting = top->saved_suspend;
        if (save_frames_on_playback) host.FramePageUp();
        global_pbs = top->next;
        if (!global_pbs) {
            s_full_playback = false;
            aborted = false;
        }
        delete top->channel;
        delete top;
    } while ((all || aborted) && global_pbs);
    in_playback_stop = false;
    host.SuppressStrokePreview(false);
    return !wasAborted;
}


namespace {

// Plays a nested script to its end, blocking, with the outer playback put
// aside meanwhile; `stopped` is the answer when the script was stopped.
template <class Start>
bool PlayNested(Start start, bool pump_events, bool stopped) {
    playback_state* saved = global_pbs;
    global_pbs = nullptr;
    if (!start()) {
        global_pbs = saved;
        return false;
    }
    while (playback_step(global_pbs, pump_events)) {
    }
    if (in_playback_stop || !global_pbs) {
        global_pbs = saved;
        return stopped;
    }
    restoreSymmetry();
    const bool result = playback_stop(true);
    global_pbs = saved;
    if (saved) s_full_playback = true;
    return result;
}

} // namespace

bool playback_session(short script_no, short mode, bool pump_events) {
    return PlayNested([&] { return playback_init(script_no, mode); }, pump_events, false);
}

bool playback_session(const unsigned char* bytes, unsigned long length, const std::string& name, bool pump_events) {
    return PlayNested([&] { return playback_init(bytes, length, name); }, pump_events, true);
}

namespace {

// Ends the running playback with the symmetry it started with.
void StopPlayback() {
    restoreSymmetry();
    if (!in_playback_stop) playback_stop(true);
}

// Tells the playback controls whether the session ended or paused a step.
void TellControls(Zantiq::Orvella::Script::IPlaybackHost& host) {
    if (!global_pbs)
        host.SessionFinished();
    else if (single_stepping && !single_stepping_continue)
        host.SessionExitSingleStep();
}

} // namespace

bool handleScriptStepEvent() {
    if (!s_full_playback) return false;
    auto& host = PlaybackHost();
    host.EraseGhost();
    if (!playback_step(global_pbs, false)) StopPlayback();
    TellControls(host);
    return true;
}

void handleScriptStopEvent() {
    StopPlayback();
    TellControls(PlaybackHost());
}

void Zantiq::Orvella::Script::IPlaybackHost::SessionFinished() { session_finished(); }
void Zantiq::Orvella::Script::IPlaybackHost::SessionExitSingleStep() { session_exit_playback_single_step(); }

void setFullPlayback(bool on) { s_full_playback = on; }
bool isFullPlayback() { return s_full_playback; }

void session_options_set_data(short tenths, bool record_initial_state, bool save_frames) {
    save_frames_on_playback = save_frames;
    frame_time_delta = tenths * 6;
    record_state = record_initial_state;
}
short session_options_get_SecData() { return short(frame_time_delta / 6); }
bool session_options_get_SaveFramesOnPlayback() { return save_frames_on_playback; }
bool session_options_get_RecordInitialState() { return record_state; }

int GetScriptVersionNumber() { return g_script_version; }
void SetScriptVersionNumber(int version) { g_script_version = version; }
