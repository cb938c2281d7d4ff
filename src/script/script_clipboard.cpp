// Copying steps gathers the first unbroken run of selected steps into the
// scrap; removing moves the rest of the script down over each selected run;
// pasting opens a gap in front of the one selected step.
#include "script/script_clipboard.h"
#include "script/script_state.h"

#include "resources/alerts.h"
#include "script/script_commands.h"
#include "content/types/script_item.h"
#include "script/script_steps.h"
#include "script/session.h"

#include <algorithm>

using Zantiq::Orvella::Script::ScriptCommandHost;

namespace {

// Copies, cuts, clears and pastes script steps by walking the step list and moving bytes within
// the script's session. A command first looks for the selection, then starts walks whose callbacks
// keep their progress in the shared clipboard state. The copy callback appends bytes to the scrap,
// while the clear callback only measures one run, which remove_selection then closes up. Both
// callbacks read through the step list's scr_chan, so that channel must be open while they run.
// Offsets are valid only until the next move, which is why the selection is searched again after
// each removed run.
script_step_clipboard& step_clipboard() { return script_state().clipboard; }

// The extent of a step: a closed group's line runs through its end token;
// any other token line is its header's length.
int32_t step_extent(session_channel* c, const script_list_element& line) {
    token_header h;
    // The channel's position is saved and put back, so measuring a step does not disturb whoever
    // is reading from the same channel.
    const int32_t back = get_session_offset(c);
    session_address(c, line.value_offset);
    const bool read = session_get_bytes(c, reinterpret_cast<char*>(&h), 8, 6) == 0;
    session_address(c, back);
    // Without a readable header, the size noted in the list line is the best extent available.
    if (!read) return line.value_size;
    // A closed group must count with everything up to its end token; its header's own length would
    // leave the steps inside behind.
    if (h.token == 1 && line.element_kind == kElementCommand && !(line.flags & 1)) return line.value_size;
    return int32_t(h.length);
}

bool grow_scrap(script_step_clipboard& clip, int32_t used, int32_t piece) {
    // Growth leaves at least 512 bytes beyond the piece: with 512 allocated, 500 used and a piece
    // of 256, the larger of 1024 and 1268 is taken. A limit of 0 means none.
    const int32_t wanted = std::max(clip.sls_allocation + 512, used + piece + 512);
    if (clip.scrap_limit > 0 && wanted > clip.scrap_limit) return false;
    try {
        // resize keeps the bytes copied so far, and if it throws the vector is unchanged, so the
        // recorded allocation still holds.
        clip.script_list_scrap.resize(size_t(wanted));
    } catch (const std::bad_alloc&) {
        return false;
    }
    clip.sls_allocation = wanted;
    return true;
}

// Finds the selection summary; whether a step is selected.
bool find_selection() {
    script_step_list& steps = script_steps();
    // The walk gathers its summary into these fields, so leftovers of an earlier search would be
    // taken for a current selection.
    steps.sel_n_sel = 0;
    steps.sel_virgin = true;
    for_all_script_list_elements(steps.current_script, find_first_selected, 1, false, false);
    return !steps.sel_virgin;
}

void discard_scrap(script_step_clipboard& clip) {
    clip.script_list_scrap.clear();
    // clear alone keeps the capacity; this asks for the memory to be given back as well.
    clip.script_list_scrap.shrink_to_fit();
    clip.script_list_scrap_exists = false;
    clip.script_list_scrap_length = 0;
}

void copy_selection(script_step_clipboard& clip) {
    discard_scrap(clip);
    clip.sls_error = false;
    clip.sls_allocation = 512;
    // A limit below the first block of 512 bytes fails the copy at once; the walk still runs, but
    // the callback stores nothing.
    if (clip.scrap_limit > 0 && clip.scrap_limit < 512) {
        clip.sls_error = true;
    } else {
        clip.script_list_scrap.resize(512);
        clip.script_list_scrap_exists = true;
    }
    clip.script_list_scrap_length = 0;
    clip.last_copy_first = true;
    for_all_script_list_elements(script_steps().current_script, copy_script_element, 1, false, false);
    // A copy that ran out of room is dropped whole, so a paste cannot insert part of a selection.
    if (clip.sls_error) {
        discard_scrap(clip);
        return;
    }
    // From here the vector holds exactly the copied bytes, without the spare room used while
    // growing.
    clip.script_list_scrap.resize(size_t(clip.script_list_scrap_length));
    clip.script_list_scrap.shrink_to_fit();
}

// Removes each run of selected steps in turn. A run that cannot be moved
// ends the removal, so the loop always ends and the script stays whole.
void remove_selection(script_step_clipboard& clip) {
    script_step_list& steps = script_steps();
    while (!steps.sel_virgin) {
        clip.within_span = false;
        for_all_script_list_elements(steps.current_script, clear_script_element, 1, true, false);
        // The search reported a selection but the walk found no run, so another round would change
        // nothing.
        if (!clip.within_span) break;
        session_channel* c = session_init(script_sessions().session_storage_type, steps.current_script, 1, nullptr);
        if (!c) {
            session_dispose(c);
            break;
        }
        steps.scr_chan = c;
        c->flags |= kChannelWritable;
        const int32_t size = Zantiq::Orvella::Content::ScriptStore::GetScriptSize(steps.current_script);
        // Everything behind the run is moved onto its start: in a script of 1000 bytes with a run
        // from 200 to 300, the 700 bytes at 300 move to 200.
        const bool moved = move_script_tail(c, size, clip.span_end_offset, clip.span_start_offset);
        session_dispose(c);
        steps.scr_chan = nullptr;
        if (!moved) break;
        // The move shifted the later steps, so the remaining selection is found afresh at its new
        // offsets.
        find_selection();
    }
}

// Tying the cursor to scope restores it on the early returns as well.
struct BusyCursor {
    BusyCursor() { ScriptCommandHost().SetCursor(4); }
    ~BusyCursor() { ScriptCommandHost().SetCursor(0); }
};

} // namespace

short copy_script_element(script_list_element* line, short) {
    if (!(line->flags & 2) || !is_token_line(*line)) return 1;
    script_step_clipboard& clip = step_clipboard();
    // Copied steps must touch: after one from 100 to 140, the next must start at 140. A step at
    // 200 reports an error and is skipped, and since the recorded end stays at 140, later ones are
    // refused too.
    if (!clip.last_copy_first && line->value_offset != clip.last_copy_end) {
        error_scripting(25);
        return 1;
    }
    session_channel* c = script_steps().scr_chan;
    const int32_t back = get_session_offset(c);
    const int32_t extent = step_extent(c, *line);
    if (!session_address(c, line->value_offset)) error_scripting(22);
    unsigned char piece[256];
    int32_t left = extent;
    while (left > 0) {
        const int32_t n = std::min<int32_t>(left, 256);
        if (session_get_bytes(c, reinterpret_cast<char*>(piece), short(n), 0) != 0) error_scripting(23);
        if (!clip.sls_error) {
            // An exact fit also grows the scrap: with 512 allocated, 256 used and 256 to add, it
            // becomes 1024.
            if (clip.sls_allocation - clip.script_list_scrap_length <= n &&
                !grow_scrap(clip, clip.script_list_scrap_length, n))
                clip.sls_error = true;
            if (!clip.sls_error) {
                std::copy(piece, piece + n, clip.script_list_scrap.begin() + clip.script_list_scrap_length);
                clip.script_list_scrap_length += n;
            }
        }
        left -= n;
    }
    session_address(c, back);
    clip.last_copy_first = false;
    clip.last_copy_end = line->value_offset + extent;
    return 1;
}

short clear_script_element(script_list_element* line, short) {
    // Lines that are not tokens are passed over, so they do not split a run of selected steps.
    if (!is_token_line(*line)) return 1;
    script_step_clipboard& clip = step_clipboard();
    script_step_list& steps = script_steps();
    if (line->flags & 2) {
        if (!clip.within_span) {
            clip.within_span = true;
            clip.span_start_offset = line->value_offset;
        }
        clip.span_end_offset = line->value_offset + step_extent(steps.scr_chan, *line);
    } else if (clip.within_span) {
        // The first unselected step after the run ends the walk; any later run is left to the next
        // round of remove_selection.
        steps.sl_abort = true;
    }
    return 1;
}

void copy_script_btn_proc() {
    if (script_steps().current_script == -1) return;
    BusyCursor busy;
    if (find_selection()) copy_selection(step_clipboard());
    scr_reset(false);
}

void cut_script_btn_proc() {
    if (script_steps().current_script == -1) return;
    BusyCursor busy;
    if (find_selection()) {
        copy_selection(step_clipboard());
        remove_selection(step_clipboard());
    }
    scr_reset(false);
}

void clear_script_btn_proc() {
    if (script_steps().current_script == -1) return;
    BusyCursor busy;
    if (find_selection()) remove_selection(step_clipboard());
    scr_reset(false);
}

void paste_script_btn_proc() {
    script_step_list& steps = script_steps();
    if (steps.current_script == -1) return;
    const script_step_clipboard& clip = step_clipboard();
    if (!clip.script_list_scrap_exists || clip.script_list_scrap_length == 0) return;
    BusyCursor busy;
    namespace store = Zantiq::Orvella::Content::ScriptStore;
    if (!store::GetItemByScriptNo(steps.current_script)) return;
    const int32_t size = store::GetScriptSize(steps.current_script);
    int32_t at = 0;
    // An empty script has no step to select, so the paste goes to offset 0. Otherwise exactly one
    // step must be selected, as it fixes where the gap opens.
    if (size > 0) {
        find_selection();
        if (steps.sel_n_sel != 1) return;
        at = steps.sel_start_offset;
    }
    // Deselect before this channel is opened, so its pages hold the cleared bits.
    if (number_of_script_elements() != -1)
        for_all_script_list_elements(steps.current_script, deselect_script_element, 1, true, false);
    session_channel* c = session_init(script_sessions().session_storage_type, steps.current_script, 1, nullptr);
    if (!c) return;
    steps.scr_chan = c;
    c->flags |= kChannelWritable;
    const int32_t length = clip.script_list_scrap_length;
    // The gap is opened before anything is written, or the paste would overwrite steps: with at
    // 300 and a length of 80, the tail moves to 380 and the scrap fills 300 to 379.
    if (at >= 0 && at <= size && move_script_tail(c, size, at, at + length)) {
        script_session_address(c, at);
        int32_t done = 0;
        while (done < length) {
            // The count is passed as a short, which ends at 32767, so a longer scrap is written in
            // pieces of at most 32000 bytes.
            const int32_t n = std::min<int32_t>(length - done, 32000);
            const auto* piece = reinterpret_cast<const char*>(clip.script_list_scrap.data() + done);
            script_session_put_bytes(c, piece, short(n));
            done += n;
        }
    }
    session_dispose(c);
    steps.scr_chan = nullptr;
    scr_reset(false);
}

std::vector<unsigned char> script_list_scrap_bytes() {
    const script_step_clipboard& clip = step_clipboard();
    // The recorded length bounds the copy rather than size(), because the vector has spare room
    // while a copy is growing it.
    return std::vector<unsigned char>(clip.script_list_scrap.begin(),
                                      clip.script_list_scrap.begin() + clip.script_list_scrap_length);
}
int32_t script_list_scrap_size() { return step_clipboard().script_list_scrap_length; }
void set_script_scrap_limit(int32_t bytes) { step_clipboard().scrap_limit = bytes; }
