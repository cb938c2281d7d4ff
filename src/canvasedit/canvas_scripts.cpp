// Parsing, writing, replaying and listing the canvas size and crop tokens.
#include "canvasedit/canvas_scripts.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "canvasedit/canvas_size.h"
#include "picture/canvas.h"
#include "script/builtin_vocabulary.h"
#include "script/script_list.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

// One command's words, value range and list labels.
struct CanvasCommand {
    short token;
    const char* name;
    const char* keywords[4];
    short min, max;
    short labels[4];
};
constexpr CanvasCommand kCanvasSizeCommand{
    kCanvasSizeToken, "canvas_size", {"add_top", "add_left", "add_bottom", "add_right"}, -32767, 32767,
    {255, 256, 257, 258}};
constexpr CanvasCommand kCropCommand{
    kCropToken, "crop", {"cut_top", "cut_left", "cut_bottom", "cut_right"}, 0, 32767, {403, 404, 405, 406}};

bool ReadValues(session_channel* channel, int16_t values[4]) {
    return session_get_bytes(channel, reinterpret_cast<char*>(values), 8, 1) == 0;
}

bool Handle(const CanvasCommand& command, short request, session_channel* channel, char** text) {
    int16_t values[4] = {0, 0, 0, 0};
    switch (request) {
    case kRequestParse: {
        for (int i = 0; i < 4; ++i)
            if (!kw_short(text, command.keywords[i], &values[i], command.min, command.max)) return false;
        if (!assure_eol(text)) return false;
        const token_header h{uint16_t(command.token), 0, 16};
        if (channel) {
            token_put_inner(channel, reinterpret_cast<const char*>(&h), 8, 6);
            token_put_inner(channel, reinterpret_cast<const char*>(values), 8, 1);
        }
        return true;
    }
    case kRequestWrite: {
        if (!ReadValues(channel, values)) return false;
        char line[160];
        std::snprintf(line, sizeof line, "%s %s %d %s %d %s %d %s %d\n", command.name, command.keywords[0], values[0],
                      command.keywords[1], values[1], command.keywords[2], values[2], command.keywords[3], values[3]);
        script_output(line);
        return true;
    }
    case kRequestReplay: {
        if (!ReadValues(channel, values)) return false;
        // A token from a session file or the socket may carry what no line
        // parses to (a negative cut grows the canvas): its values are held
        // to the line's range, as the parser holds them.
        for (int16_t& v : values) v = std::clamp(v, command.min, command.max);
        const int sign = command.token == kCropToken ? -1 : 1;
        // A size that does not apply changes nothing; the playback goes on.
        canvas_size_of(canvas::GetCanvasMainBuffer(), true,
                       Margins{short(sign * values[0]), short(sign * values[1]), short(sign * values[2]),
                               short(sign * values[3])},
                       true);
        return true;
    }
    case kRequestList:
        for (int i = 0; i < 4; ++i) {
            add_sl_short(command.labels[i], get_session_offset(channel), command.min, command.max);
            if (session_get_bytes(channel, reinterpret_cast<char*>(&values[i]), 2, 1) != 0) return false;
        }
        return true;
    default:
        return true;
    }
}

} // namespace

bool proc_canvas_size(short request, session_channel* channel, token_header*, char** text, bool) {
    return Handle(kCanvasSizeCommand, request, channel, text);
}

bool proc_crop(short request, session_channel* channel, token_header*, char** text, bool) {
    return Handle(kCropCommand, request, channel, text);
}

void attach_canvas_script_handlers() {
    attach_script_handler("proc_canvas_size", proc_canvas_size);
    attach_script_handler("proc_crop", proc_crop);
}

} // namespace Zantiq::Orvella::CanvasEdit
