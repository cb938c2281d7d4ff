// Parsing, writing and replaying the four flip tokens.
#include "canvasedit/flip_scripts.h"

#include "canvasedit/flip_operations.h"
#include "script/builtin_vocabulary.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/vocabulary.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

struct FlipCommand {
    short token;
    const char* line;
    bool (*replay)();
};

bool CanvasHorizontal() { return do_flip_canvas_horizontal(false); }
bool CanvasVertical() { return do_flip_canvas_vertical(false); }

constexpr FlipCommand kCommands[] = {
    {kFlipHorizontalToken, "flip_horizontal\n", &do_flip_horizontal},
    {kFlipVerticalToken, "flip_vertical\n", &do_flip_vertical},
    {kFlipCanvasHorizontalToken, "flip_canvas_horizontal\n", &CanvasHorizontal},
    {kFlipCanvasVerticalToken, "flip_canvas_vertical\n", &CanvasVertical},
};

bool Handle(const FlipCommand& command, short request, session_channel* channel, char** text) {
    switch (request) {
    case kRequestParse:
        // The keyword stands alone on its line.
        if (!assure_eol(text)) return false;
        if (channel) rec_token_direct(channel, command.token);
        return true;
    case kRequestWrite:
        script_output(command.line);
        return true;
    case kRequestReplay:
        // A flip that changes nothing (declined, no document) lets the
        // playback go on; the flip records its own token.
        (void)command.replay();
        return true;
    default:
        return true;
    }
}

} // namespace

bool proc_flip_horizontal(short request, session_channel* channel, token_header*, char** text, bool) {
    return Handle(kCommands[0], request, channel, text);
}
bool proc_flip_vertical(short request, session_channel* channel, token_header*, char** text, bool) {
    return Handle(kCommands[1], request, channel, text);
}
bool proc_flip_canvas_horizontal(short request, session_channel* channel, token_header*, char** text, bool) {
    return Handle(kCommands[2], request, channel, text);
}
bool proc_flip_canvas_vertical(short request, session_channel* channel, token_header*, char** text, bool) {
    return Handle(kCommands[3], request, channel, text);
}

void attach_flip_script_handlers() {
    attach_script_handler("proc_flip_horizontal", proc_flip_horizontal);
    attach_script_handler("proc_flip_vertical", proc_flip_vertical);
    attach_script_handler("proc_flip_canvas_horizontal", proc_flip_canvas_horizontal);
    attach_script_handler("proc_flip_canvas_vertical", proc_flip_canvas_vertical);
}

} // namespace Zantiq::Orvella::CanvasEdit
