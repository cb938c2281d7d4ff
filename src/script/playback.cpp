// Playback of recorded scripts, one token per step, on a stack of playbacks.
#include "platform/core/registered.h"
#include "script/script_state.h"
#include "script/playback.h"
#include "script/script_controls.h"

#include "brush/engine/chosen_brush.h"
#include "picture/canvas.h"
#include "platform/classic/events.h"
#include "resources/alerts.h"
#include "script/recording.h"
#include "content/types/script_item.h"
#include "script/session.h"
#include "script/simple_params.h"
#include "script/vocabulary.h"
#include "utility/tile_memory.h"

#include <cstring>
#include <new>

namespace Zantiq::Orvella::Script {
UInt32 IPlaybackHost::Ticks() { return TickCount(); }
bool IPlaybackHost::UndoQueueNotEmpty() {
    Picture::canvas* document = ActiveDocument();
    return document != nullptr && !emptyqueue(document->get_undo_stack());
}
IPlaybackHost& PlaybackHost() { return Registered<IPlaybackHost>::get(); }

} // namespace Zantiq::Orvella::Script

using Zantiq::Orvella::Script::PlaybackHost;

script_playback_state& script_playback() { return script_state().playback; }

namespace {

// A frame was saved by the step now running; its stroke tokens open an undo entry.
bool isStrokeToken(uint16_t t) {
    return t == 2 || t == 3 || t == 53 || t == 295 || t == 296 || t == 334 || t == 335;
}

void restoreSymmetry() {
    if (PlaybackHost().ActiveDocument()) PlaybackHost().RestoreSymmetry();
}

// Steps 2 to 12 of a start, shared by both forms; the channel is open.
bool pushState(session_channel* channel, short mode, const unsigned char* name) {
    // Takes over the channel: on a false return it has already been disposed of or stopped here,
    // so the caller must not use it again.
    script_playback_state& pb = script_playback();
    auto& host = PlaybackHost();
    auto* state = new (std::nothrow) playback_state();
    if (!state) {
        session_dispose(channel);
        return false;
    }
    state->doc = host.ActiveDocument();
    state->brush = &Zantiq::Orvella::Brush::ChosenBrush::get();
    state->mode = mode;
    state->channel = channel;
    host.SuppressStrokePreview(true);
    if (channel->kind == kSessionLibrary) host.LayersInitialize();
    state->next = pb.global_pbs;
    pb.global_pbs = state;
    // A flag left set by an earlier abort would make playback_stop unwind the whole stack when
    // this script ends.
    aborted = false;
    pb.full_playback = true;
    PlaybackStarts::get().rec_playback(name);
    // The old value is kept per playback, so unwinding restores it level by level. If it is false
    // at first, the outer state keeps false and a nested one keeps true; popping both gives true,
    // then false.
    state->saved_suspend = pb.playback_suspend_broadcasting;
    pb.playback_suspend_broadcasting = true;
    state->last_frame_ticks = host.Ticks();
    if (pb.save_frames_on_playback) {
        bool ok = true;
        if (!state->doc) {
            stop_alert(173);
            ok = false;
        } else {
            if (host.HasMarqueeSelection()) state->mapped = true;
            ok = host.StartFrameOutput();
        }
        if (!ok) {
            // The state is already on the stack, so it has to be unwound rather than just deleted;
            // true also ends the playbacks beneath it.
            restoreSymmetry();
            playback_stop(true);
            return false;
        }
    }
    return true;
}

// Passes over a token without playing it. An offset that did not move gives false, which ends the
// playback instead of reading the same token for ever; a length of 8 counts as progress
// regardless.
bool skipAndReturn(session_channel* c, token_header* h) {
    const int before = get_session_offset(c);
    skip_token(c, h);
    return h->length == 8 || get_session_offset(c) != before;
}

} // namespace

bool playback_init(short script_no, short mode) {
    if (!Zantiq::Orvella::Content::ScriptStore::GetItemByScriptNo(script_no)) return false;
    auto& host = PlaybackHost();
    if (host.ActiveDocument()) host.SaveSymmetry();
    unsigned char name[256] = {};
    session_channel* c = session_init(script_sessions().session_storage_type, script_no, mode, name);
    if (!c) return false;
    return pushState(c, mode, name);
}

bool playback_init(const unsigned char* bytes, unsigned long length, const std::string& name, short mode) {
    auto& host = PlaybackHost();
    if (host.ActiveDocument()) host.SaveSymmetry();
    session_channel* c = session_init(kSessionMemory, bytes, length);
    if (!c) return false;
    unsigned char pname[256];
    // Builds a length-prefixed name, cut to what one length byte can hold: a name of 300 bytes
    // gives pname[0] = 255 and fills pname[1] to pname[255].
    const size_t n = name.size() < 255 ? name.size() : 255;
    pname[0] = uint8_t(n);
    std::memcpy(pname + 1, name.data(), n);
    return pushState(c, mode, pname);
}

// Plays at most one token. True asks the caller to step again, false tells it to stop. A step can
// push or pop playbacks, so the caller passes the current stack top each time.
bool playback_step(playback_state* state, bool pump_events) {
    script_playback_state& pb = script_playback();
    if (!state) return false;
    auto& host = PlaybackHost();
    bool frameJustSaved = false;
    // Unsigned subtraction keeps the interval right when the tick counter wraps: from 0xFFFFFFF0
    // to 0x00000010 is 32 ticks.
    if (pb.save_frames_on_playback && state->doc && host.DocumentChanged() &&
        host.Ticks() - state->last_frame_ticks >= UInt32(pb.frame_time_delta)) {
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
    // Events handled above may have stopped the playback, which deletes its state, so this test
    // has to come before the state's channel is read.
    if (pb.in_playback_stop || !pb.global_pbs || !script_vocabulary().to_table) return false;

    session_channel* c = state->channel;
    token_header h;
    if (session_get_header(c, &h) != 0) {
        // A damaged header ends the reading too, but does not count as played out; PlayNested
        // builds its answer on this.
        state->played_out = !session_header_damaged();
        // A finished nested script pops only itself, and playback_stop's true, given when there
        // was no abort, lets the next step go on with the outer script. The bottom playback stays
        // on the stack, so its caller can read played_out before stopping it.
        if (state == pb.global_pbs && state->next) {
            restoreSymmetry();
            return playback_stop(false);
        }
        return false;
    }
    if (frameJustSaved && isStrokeToken(h.token)) host.StartUndoForPainting();

    const token_table_entry& slot = script_vocabulary().to_table[h.token];
    const uint16_t req = slot.requirements;
    if ((req & kNeedsDocument) && !host.ActiveDocument()) {
        stop_alert(173);
        // With this set, playback_stop unwinds every level and answers false.
        aborted = true;
        return false;
    }
    // A missing selection, clipboard or undo step only passes over the line and the script goes
    // on, unlike a missing document, which aborts it.
    const bool skip = ((req & kNeedsFloater) && !host.HasFloatingSelection()) ||
                      ((req & kNeedsSelectionOrFloater) && !host.HasSelection() && !host.HasFloatingSelection()) ||
                      ((req & kNeedsNonMarqueeSelection) && !(host.HasSelection() && !host.HasMarqueeSelection())) ||
                      ((req & kNeedsClipboard) && !host.ClipboardHasContent()) ||
                      ((req & kNeedsUndo) && !host.UndoQueueNotEmpty()) ||
                      ((req & kNeedsWatercolorLayer) && !host.CurrentLayerIsWatercolor());
    if (skip) return skipAndReturn(c, &h);
    pb.single_stepping_continue = (req & kNoSingleStepStop) != 0;

    // On a replay request the handler's text argument carries the playback state instead of text.
    char* asText = reinterpret_cast<char*>(state);
    if (is_parameter_change_token(h.token)) {
        const short p = decode_parameter_number(h.flags);
        if (IsSimpleParam(p)) return GetSimpleParam(p)->Playback(c, state, &h);
        if (p < 0 || p >= kParameterTableSize) return false;
        const parameter_table_entry& e = script_vocabulary().pn_table[p];
        // Bit 0 of the entry must agree with the token: an entry with the bit set is played only
        // by token 5, one without it only by the other parameter tokens.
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
        if (pb.save_frames_on_playback) {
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
    // Both bits, 1 and 8, must be set: flags of 0x000B clear the mapping, 0x0001 keeps it.
    if ((slot.flags & 0x0009) == 0x0009) state->mapped = false;
    // The handler may have changed the active document, and the next step's frame check tests
    // state->doc.
    state->doc = host.ActiveDocument();
    return true;
}

// Pops the top playback, or all of them if asked to or aborted. False means an abort was pending;
// true is also the answer when nothing runs or a stop is already under way.
bool playback_stop(bool all) {
    script_playback_state& pb = script_playback();
    auto& host = PlaybackHost();
    restoreSymmetry();
    if (pb.in_playback_stop || !pb.global_pbs) return true;
    host.ModalMenuState(false);
    pb.in_playback_stop = true;
    if (host.ActiveDocument() && pb.global_pbs->channel && pb.global_pbs->channel->kind == kSessionLibrary)
        host.RefreshThumbnail(pb.global_pbs->channel);
    // Read now, because the loop clears aborted once the stack is empty.
    const bool wasAborted = aborted;
    do {
        playback_state* top = pb.global_pbs;
        session_term(top->channel);
        pb.playback_suspend_broadcasting = top->saved_suspend;
        if (pb.save_frames_on_playback) host.FramePageUp();
        pb.global_pbs = top->next;
        if (!pb.global_pbs) {
            pb.full_playback = false;
            aborted = false;
        }
        delete top->channel;
        delete top;
    } while ((all || aborted) && pb.global_pbs);
    pb.in_playback_stop = false;
    host.SuppressStrokePreview(false);
    return !wasAborted;
}


namespace {

// Plays a nested script to its end, blocking, with the outer playback put
// aside meanwhile; `stopped` is the answer when the script was stopped. A
// line that refused or stopped the playback short of its end fails it.
template <class Start>
bool PlayNested(Start start, bool pump_events, bool stopped) {
    script_playback_state& pb = script_playback();
    playback_state* saved = pb.global_pbs;
    // With the stack emptied the nested playback has no next, so its end cannot pop into the outer
    // script, and playback_stop(true) cannot free the outer states.
    pb.global_pbs = nullptr;
    if (!start()) {
        pb.global_pbs = saved;
        return false;
    }
    while (playback_step(pb.global_pbs, pump_events)) {
    }
    // A stop during the step has already freed the nested states, so there is no played_out left
    // to read.
    if (pb.in_playback_stop || !pb.global_pbs) {
        pb.global_pbs = saved;
        return stopped;
    }
    restoreSymmetry();
    // Read before playback_stop deletes the state. The stop stands first in the && below so that
    // it runs whatever this holds.
    const bool playedOut = pb.global_pbs->played_out;
    const bool result = playback_stop(true) && playedOut;
    pb.global_pbs = saved;
    // Emptying the nested stack turned full_playback off, though the outer script is still
    // running.
    if (saved) pb.full_playback = true;
    return result;
}

} // namespace

bool playback_session(short script_no, short mode, bool pump_events) {
    return PlayNested([&] { return playback_init(script_no, mode); }, pump_events, false);
}

bool playback_session(const unsigned char* bytes, unsigned long length, const std::string& name, bool pump_events,
                      short mode) {
    return PlayNested([&] { return playback_init(bytes, length, name, mode); }, pump_events, true);
}

namespace {

// Ends the running playback with the symmetry it started with.
void StopPlayback() {
    restoreSymmetry();
    if (!script_playback().in_playback_stop) playback_stop(true);
}

// Tells the playback controls whether the session ended or paused a step.
void TellControls(Zantiq::Orvella::Script::IPlaybackHost& host) {
    script_playback_state& pb = script_playback();
    if (!pb.global_pbs)
        host.SessionFinished();
    else if (pb.single_stepping && !pb.single_stepping_continue)
        host.SessionExitSingleStep();
}

} // namespace

// True means the event was used, even if the step failed and ended the playback; false means no
// playback was on.
bool handleScriptStepEvent() {
    script_playback_state& pb = script_playback();
    if (!pb.full_playback) return false;
    auto& host = PlaybackHost();
    host.EraseGhost();
    if (!playback_step(pb.global_pbs, false)) StopPlayback();
    TellControls(host);
    return true;
}

void handleScriptStopEvent() {
    StopPlayback();
    TellControls(PlaybackHost());
}

void Zantiq::Orvella::Script::IPlaybackHost::SessionFinished() { session_finished(); }
void Zantiq::Orvella::Script::IPlaybackHost::SessionExitSingleStep() { session_exit_playback_single_step(); }

void setFullPlayback(bool on) { script_playback().full_playback = on; }
bool isFullPlayback() { return script_playback().full_playback; }

void session_options_set_data(short tenths, bool record_initial_state, bool save_frames) {
    script_playback_state& pb = script_playback();
    pb.save_frames_on_playback = save_frames;
    // A tenth of a second is 6 ticks: 25 tenths are stored as 150, and session_options_get_SecData
    // divides back to 25.
    pb.frame_time_delta = tenths * 6;
    script_recording().record_state = record_initial_state;
}
short session_options_get_SecData() { return short(script_playback().frame_time_delta / 6); }
bool session_options_get_SaveFramesOnPlayback() { return script_playback().save_frames_on_playback; }
bool session_options_get_RecordInitialState() { return script_recording().record_state; }

int GetScriptVersionNumber() { return script_playback().script_version; }
void SetScriptVersionNumber(int version) { script_playback().script_version = version; }
