// Copying steps gathers the first unbroken run of selected steps into the
// scrap; removing moves the rest of the script down over each selected run;
// pasting opens a gap in front of the one selected step.
#include "script/script_clipboard.h"

#include "resources/alerts.h"
#include "script/script_commands.h"
#include "script/script_library.h"
#include "script/script_steps.h"
#include "script/session.h"

#include <algorithm>

using Zantiq::Orvella::Content::ScriptLibrary;
using Zantiq::Orvella::Script::ScriptCommandHost;

namespace {

std::vector<unsigned char> script_list_scrap; // its size() is the allocation
bool script_list_scrap_exists = false;
int32_t script_list_scrap_length = 0;
int32_t sls_allocation = 0;
bool sls_error = false;
int32_t g_scrap_limit = 0;

bool last_copy_first = true;
int32_t last_copy_end = 0;
bool within_span = false;
int32_t span_start_offset = 0;
int32_t span_end_offset = 0;

// The extent of a step: a closed group's line runs through its end token;
// any other token line is its header's length.
int32_t step_extent(session_channel* c, const script_list_element& line) {
    token_header h;
    const int32_t back = get_session_offset(c);
    session_address(c, line.value_offset);
    const bool read = session_get_bytes(c, reinterpret_cast<char*>(&h), 8, 6) == 0;
    session_address(c, back);
    if (!read) return line.value_size;
    if (h.token == 1 && line.element_kind == kElementCommand && !(line.flags & 1)) return line.value_size;
    return int32_t(h.length);
}

bool grow_scrap(int32_t used, int32_t piece) {
    const int32_t wanted = std::max(sls_allocation + 512, used + piece + 512);
    if (g_scrap_limit > 0 && wanted > g_scrap_limit) return false;
    try {
        script_list_scrap.resize(size_t(wanted));
    } catch (const std::bad_alloc&) {
        return false;
    }
    sls_allocation = wanted;
    return true;
}

void find_selection() {
    sel_n_sel = 0;
    sel_virgin = true;
    for_all_script_list_elements(current_script, find_first_selected, 1, false, false);
}

void discard_scrap() {
    script_list_scrap.clear();
    script_list_scrap.shrink_to_fit();
    script_list_scrap_exists = false;
    script_list_scrap_length = 0;
}

void copy_selection() {
    discard_scrap();
    sls_error = false;
    sls_allocation = 512;
    if (g_scrap_limit > 0 && g_scrap_limit < 512) {
        sls_error = true;
    } else {
        script_list_scrap.resize(512);
        script_list_scrap_exists = true;
    }
    script_list_scrap_length = 0;
    last_copy_first = true;
    for_all_script_list_elements(current_script, copy_script_element, 1, false, false);
    if (sls_error) {
        discard_scrap();
        return;
    }
    script_list_scrap.resize(size_t(script_list_scrap_length));
    script_list_scrap.shrink_to_fit();
}

// Removes each run of selected steps in turn. A run that cannot be moved
// ends the removal, so the loop always ends and the script stays whole.
void remove_selection() {
    while (!sel_virgin) {
        within_span = false;
        for_all_script_list_elements(current_script, clear_script_element, 1, true, false);
        if (!within_span) break;
        ScriptLibrary* lib = ScriptLibrary::Current();
        session_channel* c = session_init(session_storage_type, current_script, 1, nullptr);
        if (!c || !lib) {
            session_dispose(c);
            break;
        }
        scr_chan = c;
        c->flags |= kChannelWritable;
        const int32_t size = lib->GetScriptSize(current_script);
        const bool moved = move_script_tail(c, size, span_end_offset, span_start_offset);
        session_dispose(c);
        scr_chan = nullptr;
        if (!moved) break;
        find_selection();
    }
}

struct BusyCursor {
    BusyCursor() { ScriptCommandHost().SetCursor(4); }
    ~BusyCursor() { ScriptCommandHost().SetCursor(0); }
};

} // namespace

short copy_script_element(script_list_element* line, short) {
    if (!(line->flags & 2) || !is_token_line(*line)) return 1;
    if (!last_copy_first && line->value_offset != last_copy_end) {
        error_scripting(25);
        return 1;
    }
    session_channel* c = scr_chan;
    const int32_t back = get_session_offset(c);
    const int32_t extent = step_extent(c, *line);
    if (!session_address(c, line->value_offset)) error_scripting(22);
    unsigned char piece[256];
    int32_t left = extent;
    while (left > 0) {
        const int32_t n = std::min<int32_t>(left, 256);
        if (session_get_bytes(c, reinterpret_cast<char*>(piece), short(n), 0) != 0) error_scripting(23);
        if (!sls_error) {
            if (sls_allocation - script_list_scrap_length <= n && !grow_scrap(script_list_scrap_length, n))
                sls_error = true;
            if (!sls_error) {
                std::copy(piece, piece + n, script_list_scrap.begin() + script_list_scrap_length);
                script_list_scrap_length += n;
            }
        }
        left -= n;
    }
    session_address(c, back);
    last_copy_first = false;
    last_copy_end = line->value_offset + extent;
    return 1;
}

short clear_script_element(script_list_element* line, short) {
    if (!is_token_line(*line)) return 1;
    if (line->flags & 2) {
        if (!within_span) {
            within_span = true;
            span_start_offset = line->value_offset;
        }
        span_end_offset = line->value_offset + step_extent(scr_chan, *line);
    } else if (within_span) {
        sl_abort = true;
    }
    return 1;
}

void copy_script_btn_proc() {
    if (current_script == -1) return;
    BusyCursor busy;
    find_selection();
    if (!sel_virgin) copy_selection();
    scr_reset(false);
}

void cut_script_btn_proc() {
    if (current_script == -1) return;
    BusyCursor busy;
    find_selection();
    if (!sel_virgin) {
        copy_selection();
        remove_selection();
    }
    scr_reset(false);
}

void clear_script_btn_proc() {
    if (current_script == -1) return;
    BusyCursor busy;
    find_selection();
    if (!sel_virgin) remove_selection();
    scr_reset(false);
}

void paste_script_btn_proc() {
    if (current_script == -1) return;
    if (!script_list_scrap_exists || script_list_scrap_length == 0) return;
    BusyCursor busy;
    ScriptLibrary* lib = ScriptLibrary::Current();
    if (!lib || !lib->HasScript(current_script)) return;
    const int32_t size = lib->GetScriptSize(current_script);
    int32_t at = 0;
    if (size > 0) {
        find_selection();
        if (sel_n_sel != 1) return;
        at = sel_start_offset;
    }
    // Deselect before this channel is opened, so its pages hold the cleared bits.
    if (number_of_script_elements() != -1)
        for_all_script_list_elements(current_script, deselect_script_element, 1, true, false);
    session_channel* c = session_init(session_storage_type, current_script, 1, nullptr);
    if (!c) return;
    scr_chan = c;
    c->flags |= kChannelWritable;
    if (at >= 0 && at <= size && move_script_tail(c, size, at, at + script_list_scrap_length)) {
        script_session_address(c, at);
        int32_t done = 0;
        while (done < script_list_scrap_length) {
            const int32_t n = std::min<int32_t>(script_list_scrap_length - done, 32000);
            script_session_put_bytes(c, reinterpret_cast<const char*>(script_list_scrap.data() + done), short(n));
            done += n;
        }
    }
    session_dispose(c);
    scr_chan = nullptr;
    scr_reset(false);
}

std::vector<unsigned char> script_list_scrap_bytes() {
    return std::vector<unsigned char>(script_list_scrap.begin(), script_list_scrap.begin() + script_list_scrap_length);
}
int32_t script_list_scrap_size() { return script_list_scrap_length; }
void set_script_scrap_limit(int32_t bytes) { g_scrap_limit = bytes; }
