// The script faces of the Delete command, the playback pause and the mask
// view switch.
#include <cstdio>

#include "document/edit_commands.h"
#include "document/grid_paper.h"
#include "picture/canvas.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::Document {

namespace {

void putHeader(session_channel* channel, short token, uint16_t flags, uint32_t length) {
    const token_header h{uint16_t(token), flags, length};
    token_put_inner(channel, reinterpret_cast<const char*>(&h), 8, 6);
}

bool readShort(session_channel* channel, short* value) {
    return session_get_bytes(channel, reinterpret_cast<char*>(value), 2, 1) == 0;
}

// The playing session's state: the player hands it over in place of the text.
const playback_state* playingState(char** text) {
    return text ? reinterpret_cast<const playback_state*>(*text) : nullptr;
}

} // namespace

bool proc_backspace(short request, session_channel* channel, token_header* header, char** text,
                    bool alternate) {
    switch (request) {
    case kRequestParse:
        if (!assure_eol(text)) return false;
        putHeader(channel, kDeleteToken, alternate ? 1 : 0, 8);
        return true;
    case kRequestWrite:
        script_output(header && (header->flags & 1) ? "delete_btn\n" : "delete\n");
        return true;
    case kRequestReplay: {
        const bool button = header && (header->flags & 1);
        // Scripts before version 6 knew one Delete, which the button form
        // of later scripts narrows to the floating layers.
        const playback_state* state = playingState(text);
        const bool newer = state && state->script_version > 5;
        if (newer)
            do_pixel_delete(canvas::GetCanvasMainBuffer(), button, false);
        else
            do_pixel_delete(canvas::GetCanvasMainBuffer(), false, true);
        rec_backspace(button);
        return true;
    }
    default:
        return true;
    }
}

bool proc_delay(short request, session_channel* channel, token_header*, char** text, bool) {
    switch (request) {
    case kRequestParse:
        input_short_parameter(channel, *text, kDelayParameter);
        return !err_abort;
    case kRequestWrite: {
        short seconds = 0;
        if (!readShort(channel, &seconds)) return false;
        char line[32];
        std::snprintf(line, sizeof line, "delay %d\n", seconds);
        script_output(line);
        return true;
    }
    case kRequestReplay: {
        short seconds = 0;
        if (!readShort(channel, &seconds)) return false;
        EditCommandHost::get().delayTicks(seconds * 60);
        rec_delay(seconds);
        return true;
    }
    case kRequestList: {
        add_sl_short(98, get_session_offset(channel), 1, 0);
        short seconds = 0;
        return readShort(channel, &seconds);
    }
    default:
        return true;
    }
}

bool proc_view_mask(short request, session_channel* channel, token_header*, char** text, bool) {
    switch (request) {
    case kRequestParse: {
        // The switch is 0 or 1; any other value is refused, not clamped.
        short on = 0;
        if (!kw_short(text, "is_on", &on, 1, 0)) return false;
        if (on < 0 || on > 1) return script_parse_fail(kErrNumberTooLarge);
        if (!assure_eol(text)) return false;
        putHeader(channel, kViewMaskToken, 0, 10);
        token_put_inner(channel, reinterpret_cast<const char*>(&on), 2, 1);
        return true;
    }
    case kRequestWrite: {
        short on = 0;
        if (!readShort(channel, &on)) return false;
        char line[40];
        std::snprintf(line, sizeof line, "view_mask is_on %d\n", on);
        script_output(line);
        return true;
    }
    case kRequestReplay: {
        // Older versions switched the mask view here; the value is read past.
        short on = 0;
        return readShort(channel, &on);
    }
    case kRequestList: {
        add_sl_short(106, get_session_offset(channel), 0, 1);
        short on = 0;
        return readShort(channel, &on);
    }
    default:
        return true;
    }
}

void attach_document_script_handlers() {
    attach_script_handler("proc_backspace", proc_backspace);
    attach_script_handler("proc_delay", proc_delay);
    attach_script_handler("proc_view_mask", proc_view_mask);
    attach_script_handler("proc_grid_paper", proc_grid_paper);
}

} // namespace Zantiq::Orvella::Document
