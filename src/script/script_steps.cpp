// The walk over a stored script that numbers its lines, the selection
// summary, deselection, and the mark of the step where playback is paused.
// The selection lives in bit 14 of each token header's argument, so it is
// written into the stored script itself.
#include "script/script_steps.h"
#include "script/script_state.h"

#include "resources/alerts.h"
#include "script/playback.h"
#include "script/script_commands.h"
#include "content/types/script_item.h"
#include "script/session.h"
#include "script/simple_params.h"
#include "script/vocabulary.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

using Zantiq::Orvella::Script::ScriptCommandHost;

// Reads a stored script token by token and turns it into numbered lines. One walk does the reading
// and passes a copy of each line to a callback; counting, fetching a line, summing up the
// selection, deselecting and marking the paused step are all runs of that walk. While it runs, the
// walk puts its channel in the shared step list, and the callbacks that change header bits write
// through that channel, so they work only inside a walk opened as writable. After such changes the
// selection summary is rebuilt from the stored bits. Moving the tail of a script is separate and
// works on a channel the caller supplies.
script_step_list& script_steps() { return script_state().steps; }

namespace {

// The parameter number n of a parameter-change token may be listed: a simple
// parameter, or a registry entry whose long flag matches the token form and
// which has a handler. 0 listable, 1 stop quietly, 2 stop with error 17.
int parameter_listable(short n, uint16_t type) {
    // Simple parameters are accepted before the registry is looked at, so they need neither a
    // table entry nor a matching token form.
    if (IsSimpleParam(n)) return 0;
    const parameter_table_entry* pn_table = script_vocabulary().pn_table;
    if (!pn_table || n < 0 || n >= kParameterTableSize) return 2;
    const parameter_table_entry& e = pn_table[n];
    // Token type 5 goes with entries whose bit 0 is set, the other form with entries where it is
    // clear; a mismatch ends the walk without an error.
    if (((e.flags & 0x0001) != 0) != (type == 5)) return 1;
    return e.handler ? 0 : 2;
}

// Nothing is checked here: call it only for a number that is not a simple parameter and for which
// parameter_listable returned 0.
script_handler parameter_handler(short n) { return script_vocabulary().pn_table[n].handler; }

// Null stands for a missing table, a type past its end or an empty entry alike; the walk reports
// each of these as error 19.
script_handler token_handler(uint16_t type) {
    const token_table_entry* to_table = script_vocabulary().to_table;
    if (!to_table || type >= kTokenTableSize) return nullptr;
    return to_table[type].handler;
}

// The offset of the group end that closes the group starting at `offset`:
// the first group-end header met stepping token by token, or the offset at
// which a header could not be read.
int32_t find_group_end(session_channel* c, int32_t offset) {
    // With a group header of length 8 at 100, a step of length 20 at 108 and the end at 128, the
    // result is 128. The channel is left moved, so callers must address it again.
    int32_t at = offset;
    while (true) {
        if (!session_address(c, at)) return at;
        token_header h;
        if (session_get_header(c, &h) != 0) return at;
        if (h.token == 3) return at;
        at += int32_t(h.length);
    }
}

void menu_update() { ScriptCommandHost().MenuUpdate(); }

// The menu is updated last, so that it is refreshed from the cleared state.
void close_listed_script(script_step_list& steps) {
    steps.current_script = -1;
    steps.scr_playback_last_index = -1;
    steps.script_is_selected = false;
    menu_update();
}

} // namespace

// Returns the number of lines, 0 when the session cannot be opened, or -1 when sl_abort was set,
// be it by a header status of -1 or by the callback itself. The callback's return value is
// ignored: setting sl_abort is its way to stop, and since that is tested only between tokens,
// further lines of the current token may still arrive.
short for_all_script_list_elements(short script, script_walk_proc proc, short level, bool writable, bool show_all) {
    script_step_list& steps = script_steps();
    script_list_builder& list = script_list();
    steps.sl_abort = false;
    session_channel* const saved = steps.scr_chan;
    session_channel* c = session_init(script_sessions().session_storage_type, script, 1, nullptr);
    if (!c) return 0;
    if (c->kind == kSessionLibrary && !c->buffer) {
        session_dispose(c);
        return 0;
    }
    // Callbacks reach the channel through scr_chan; the former one is put back at the end.
    steps.scr_chan = c;
    if (writable) c->flags |= kChannelWritable;

    short& script_group_level = list.script_group_level;
    script_display_levels& display_element = list.display_element;
    script_group_level = level;
    list.sl_index = 0;
    // The walk's callback sees a copy of each line, so it may change it freely.
    list.sl_elt_proc = [&proc](const script_list_element& line, short index, short) {
        if (!proc) return;
        script_list_element copy = line;
        proc(&copy, index);
    };
    display_element[level] = true;

    while (!steps.sl_abort) {
        const int32_t offset = get_session_offset(c);
        const session_channel* always = script_sessions().always_recording_channel;
        if (always && always->script_number == steps.current_script) break;
        token_header h;
        // Status -1 makes the whole walk count as aborted, while another non-zero status simply
        // ends it and keeps the count.
        const short status = session_get_header(c, &h);
        if (status == -1) {
            steps.sl_abort = true;
            break;
        }
        if (status != 0) break;
        const bool open = (h.flags & kStepOpen) != 0;
        const bool selected = (h.flags & kStepSelected) != 0;
        short J = script_group_level;
        bool failed = false;
        bool listed = false;
        if (is_parameter_change_token(h.token)) {
            const short n = decode_parameter_number(h.flags);
            const int listable = parameter_listable(n, h.token);
            if (listable == 1) break;
            if (listable == 2) {
                error_scripting(17);
                break;
            }
            add_sl_parameter(n, offset, h.token == 5, open, selected);
            J = script_group_level;
            listed = true;
        } else if (h.token == 1) {
            // For a group from 100 whose end header is at 128, a closed group becomes one line of
            // 36 bytes and reading resumes at 136. An open one becomes a line for its 8-byte
            // header alone, and the walk steps inside one level deeper.
            const int32_t end = find_group_end(c, offset);
            if (open) {
                session_address(c, offset + 8);
                add_sl_command(1, offset, 8, false, true, selected);
                ++script_group_level;
                display_element[script_group_level] = true;
            } else {
                add_sl_command(1, offset, end + 8 - offset, false, false, selected);
                session_address(c, end + 8);
            }
            continue;
        } else {
            if (!token_handler(h.token)) {
                error_scripting(19);
                break;
            }
            if (display_element[J]) add_sl_command(short(h.token), offset, int(h.length), (h.flags & 1) != 0, open, selected);
            // A group end lowers J, so the level finishes one below where it stood: at level 2, J
            // becomes 1, the level is 2 during listing and 1 after the decrement below. An
            // ordinary token at level 1 lists its content at 2 and returns to 1.
            if (h.token == 3) --J;
            listed = true;
        }
        if (listed) {
            // A closed step keeps its content lines hidden unless show_all is set; its handler is
            // then not called.
            const bool show = show_all || open;
            display_element[J + 1] = show;
            script_group_level = short(J + 1);
            if (show) {
                if (is_parameter_change_token(h.token) && IsSimpleParam(decode_parameter_number(h.flags)))
                    failed = !GetSimpleParam(decode_parameter_number(h.flags))->ListGenerate(c, &h);
                else if (script_handler handler = is_parameter_change_token(h.token)
                                                      ? parameter_handler(decode_parameter_number(h.flags))
                                                      : token_handler(h.token))
                    failed = !handler(kRequestList, c, &h, nullptr, false);
            }
        }
        // Listing the content may have moved the channel, so the next token is addressed from this
        // one's start and length.
        session_address(c, offset + int32_t(h.length));
        --script_group_level;
        if (failed) {
            error_scripting(20);
            break;
        }
    }

    session_dispose(c);
    steps.scr_chan = saved;
    // The stored callback refers to this call's proc and must not outlive it.
    list.sl_elt_proc = nullptr;
    return steps.sl_abort ? -1 : list.sl_index;
}

// With no callback the builder only counts, a closed step as a single line. The result is 0 with
// no script listed and -1 when the walk aborted.
short number_of_script_elements() {
    script_step_list& steps = script_steps();
    if (steps.current_script == -1) return 0;
    return for_all_script_list_elements(steps.current_script, nullptr, 0, false, false);
}

// Numbering here includes the content lines of closed steps, unlike the walks that pass false for
// show_all, so indexes from the two kinds are not interchangeable. When no line has the index, out
// stays untouched.
void get_indexed_script_element_full(short index, script_list_element* out) {
    auto fetch = [index, out](script_list_element* line, short at) -> short {
        if (at == index && out) *out = *line;
        return 1;
    };
    for_all_script_list_elements(script_steps().current_script, fetch, 1, false, true);
}

short find_first_selected(script_list_element* line, short index) {
    script_step_list& steps = script_steps();
    if (line->flags & 2) {
        if (steps.sel_virgin) {
            steps.sel_virgin = false;
            steps.sel_first_index = index;
            steps.sel_start_offset = line->value_offset;
        }
        steps.sel_last_index = index;
        ++steps.sel_n_sel;
    }
    return 1;
}

// Rebuilds the summary from the bits stored in the script. When nothing is selected, the first and
// last indexes keep their old values, so test script_is_selected before using them.
void scr_reset(bool) {
    script_step_list& steps = script_steps();
    steps.script_is_selected = false;
    if (steps.current_script != -1) {
        steps.sel_n_sel = 0;
        steps.sel_virgin = true;
        for_all_script_list_elements(steps.current_script, find_first_selected, 1, false, false);
        steps.script_is_selected = !steps.sel_virgin;
    }
    menu_update();
}

// The line must be a token line, since its offset is taken as that of an 8-byte header; the
// callers check this first.
void set_step_selected(script_list_element* line, bool selected) {
    session_channel* c = script_steps().scr_chan;
    if (!c) return;
    const int32_t back = get_session_offset(c);
    if (!session_address(c, line->value_offset)) error_scripting(22);
    token_header h;
    if (session_get_bytes(c, reinterpret_cast<char*>(&h), 8, 6) != 0) error_scripting(23);
    if (selected)
        h.flags |= kStepSelected;
    else
        h.flags &= uint16_t(~kStepSelected);
    if (!session_address(c, line->value_offset)) error_scripting(22);
    // The write is judged by how far the channel advanced, which must be exactly the header's
    // eight bytes.
    const int32_t before = get_session_offset(c);
    session_put_bytes(c, reinterpret_cast<char*>(&h), 8, 6);
    if (get_session_offset(c) != before + 8) error_scripting(24);
    // The walk that called back continues on this same channel, so its position is restored.
    session_address(c, back);
    // The caller's copy of the line follows the stored bit, so a later test in the same callback
    // sees the change.
    if (selected)
        line->flags |= 2;
    else
        line->flags &= uint16_t(~2);
}

short deselect_script_element(script_list_element* line, short) {
    if ((line->flags & 2) && is_token_line(*line)) set_step_selected(line, false);
    return 1;
}

void deselect_script_proc() {
    script_step_list& steps = script_steps();
    if (steps.current_script != -1) {
        // A counting walk goes first, so a script that cannot be walked to its end is left before
        // any header is written.
        if (number_of_script_elements() == -1) return;
        for_all_script_list_elements(steps.current_script, deselect_script_element, 1, true, false);
    }
    scr_reset(false);
}

void close_script_btn_proc() { close_listed_script(script_steps()); }

// ---- paused playback ----

short spp_proc(script_list_element* line, short index) {
    script_step_list& steps = script_steps();
    // If playback is still paused at the same line, its mark is cleared here and set again below.
    if (index == steps.scr_playback_last_index && (line->flags & 2) && is_token_line(*line))
        set_step_selected(line, false);
    // The first line at or past the paused offset is the one to mark: with lines at 0, 40 and 72
    // and an offset of 40, the second is taken and the walk stops.
    if (line->value_offset < steps.spp_offset) return 1;
    if (is_token_line(*line) && !(line->flags & 2)) set_step_selected(line, true);
    steps.spp_new_index = index;
    steps.sl_abort = true;
    return 1;
}

short scr_playback_paused() {
    script_step_list& steps = script_steps();
    const playback_state* top = script_playback().global_pbs;
    if (!top || !top->channel) return steps.scr_playback_last_index;
    session_channel* played = top->channel;
    if (played->kind != kSessionLibrary || played->script_number == -1) {
        // Not a stored script: nothing is listed or marked.
        if (steps.current_script != -1) close_listed_script(steps);
        return steps.scr_playback_last_index;
    }
    // Playback has moved to a script that is not listed: it becomes the current one, is
    // test-walked, and loses its stored selection so that only the paused step will be marked.
    if (steps.current_script == -1 || steps.current_script != played->script_number) {
        close_listed_script(steps);
        steps.current_script = played->script_number;
        if (number_of_script_elements() == -1) {
            close_listed_script(steps);
            return steps.scr_playback_last_index;
        }
        for_all_script_list_elements(steps.current_script, deselect_script_element, 1, true, false);
        // Kept now because scr_reset runs a walk of its own, which clears sl_abort.
        const bool aborted_deselect = steps.sl_abort;
        scr_reset(false);
        if (aborted_deselect || steps.sl_abort) {
            close_listed_script(steps);
            return steps.scr_playback_last_index;
        }
    }
    steps.spp_offset = get_session_offset(played);
    for_all_script_list_elements(steps.current_script, spp_proc, 1, true, false);
    // The marking walk changed only header bits, so the summary has to be gathered again.
    scr_reset(false);
    steps.scr_playback_last_index = steps.spp_new_index;
    return steps.scr_playback_last_index;
}

// ---- moving the rest of a script ----

bool move_script_tail(session_channel* c, int32_t size, int32_t from, int32_t to) {
    // Piece sizes are cast to short for the session calls, so this must stay at or below 32767.
    constexpr int32_t kPiece = 32000;
    // An unchanged position counts as success with nothing to do; a start beyond the size or a
    // negative offset is refused.
    if (from == to || from > size || from < 0 || to < 0) return from == to;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kPiece]);
    if (!buffer) return false;
    const int32_t count = size - from;
    const int32_t d = to - from;
    auto piece = [&](int32_t at, int32_t n) {
        if (!script_session_address(c, at)) return false;
        if (!script_session_get_bytes(c, buffer.get(), short(n))) return false;
        if (!script_session_address(c, at + d)) return false;
        // As with headers, a write counts as done only if the offset advanced by the full piece.
        const int before = get_script_session_offset(c);
        script_session_put_bytes(c, buffer.get(), short(n));
        return get_script_session_offset(c) == before + n;
    };
    if (d > 0) {
        // Grow first: if the room cannot be had, the script is left as it was.
        if (!script_session_address(c, size + d)) {
            if (script_session_address(c, size)) script_session_truncate(c);
            return false;
        }
        // Growing copies from the back, so no piece overwrites bytes still to be read. Moving
        // 10000 to 10004 in a script of 80000 bytes takes 32000 at 48000, 32000 at 16000, then
        // 6000 at 10000.
        int32_t left = count;
        while (left > 0) {
            const int32_t n = std::min(left, kPiece);
            left -= n;
            if (!piece(from + left, n)) return false;
        }
        return true;
    }
    // Shrinking copies from the front for the same reason, as each piece lands on bytes already
    // moved or given up.
    int32_t done = 0;
    while (done < count) {
        const int32_t n = std::min(count - done, kPiece);
        if (!piece(from + done, n)) return false;
        done += n;
    }
    // The cut comes last, since the old end still holds bytes to be moved until the loop is done.
    // The length in the holding token's header is left to the caller.
    if (!script_session_address(c, size + d)) return false;
    script_session_truncate(c);
    return true;
}
