// The script step list: one walk over a stored script that turns its tokens
// into numbered lines, and the services built on it (counting, fetching a
// line by number, the selection kept in the tokens' headers, the mark of the
// step where playback is paused, editing a value and the step clipboard).
#pragma once

#include "content/types/script_item.h"
#include "script/script_list.h"
#include "script/session_channel.h"

#include <cstdint>
#include <functional>

// The header argument bits the list keeps in the stored script.
enum : uint16_t { kStepOpen = 0x8000, kStepSelected = 0x4000 };

using script_walk_proc = std::function<short(script_list_element* line, short index)>;

// The step list of the listed script: the walk or edit in progress, the
// selection summary and the step marked for paused playback.
struct script_step_list {
    // The script the script list shows (-1 for none): the script store's
    // current script, which selecting a script in its library sets.
    struct current_script_number {
        operator short() const { return Zantiq::Orvella::Content::ScriptStore::Current(); }
        current_script_number& operator=(short number) {
            Zantiq::Orvella::Content::ScriptStore::SetCurrent(number);
            return *this;
        }
    } current_script;
    // The channel of the walk or edit in progress; null otherwise.
    session_channel* scr_chan = nullptr;
    // Set by a walk callback to end the walk after the current token.
    bool sl_abort = false;

    // The selection summary of the listed script.
    bool sel_virgin = true;
    short sel_n_sel = 0;
    short sel_first_index = 0;
    short sel_last_index = 0;
    int32_t sel_start_offset = 0;
    bool script_is_selected = false;

    // The line last marked by paused playback (-1 for none), the playback
    // position being marked, and the line just marked.
    short scr_playback_last_index = -1;
    int32_t spp_offset = 0;
    short spp_new_index = 0;
};

// The program's step list (the script list shows one script at a time).
script_step_list& script_steps();

// Walks script `script` of the current library, calling `proc` with each
// shown line and its number. The number of lines shown; -1 when a damaged or
// end-marking header or a callback ended the walk; 0 when the script could
// not be opened.
short for_all_script_list_elements(short script, script_walk_proc proc, short level, bool writable, bool show_all);
short number_of_script_elements();
// Copies the line numbered `index` (every command's values listed) into
// `out`; `out` is left as it was when there is no such line.
void get_indexed_script_element_full(short index, script_list_element* out);
void scr_reset(bool);
short find_first_selected(script_list_element* line, short index);
void deselect_script_proc();
short deselect_script_element(script_list_element* line, short index);
void close_script_btn_proc();

// Marks the step the paused playback plays next; the number of the marked line.
short scr_playback_paused();
short spp_proc(script_list_element* line, short index);

// Whether a line stands for a whole token (a command, a group marker or a
// parameter change) rather than one of its values.
inline bool is_token_line(const script_list_element& line) {
    return line.element_kind == kElementCommand || line.element_kind == kElementParameter;
}

// Sets or clears the selected bit of the header at the line's offset in
// the step list's channel, leaving the channel where it was and updating the line's flag.
// Shows scripting errors 22 to 24 when the header cannot be positioned at,
// read or written.
void set_step_selected(script_list_element* line, bool selected);

// Moves the bytes of the open library channel `channel` (a script of `size`
// bytes) from `from` to the end so they begin at `to`, through a bounded work
// buffer, and cuts the script when it shrinks. False (the script unchanged
// where nothing was moved yet) when a piece could not be read or written.
bool move_script_tail(session_channel* channel, int32_t size, int32_t from, int32_t to);
