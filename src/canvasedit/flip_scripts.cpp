// Parsing, writing and replaying the four flip tokens.
#include "canvasedit/flip_scripts.h"

#include "canvasedit/flip_operations.h"
#include "script/builtin_vocabulary.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

bool CanvasHorizontal() { return do_flip_canvas_horizontal(false); }
bool CanvasVertical() { return do_flip_canvas_vertical(false); }

// A flip that changes nothing (declined, no document) lets the playback go
// on; the flip records its own token.
template <bool (*Flip)()> bool Play(const Script::NoValues&) {
    (void)Flip();
    return true;
}

const Script::TokenDescriptor<Script::NoValues> kFlipHorizontal = Script::BareLine(kFlipHorizontalToken, "flip_horizontal"),
                                                kFlipVertical = Script::BareLine(kFlipVerticalToken, "flip_vertical"),
                                                kFlipCanvasHorizontal =
                                                    Script::BareLine(kFlipCanvasHorizontalToken, "flip_canvas_horizontal"),
                                                kFlipCanvasVertical =
                                                    Script::BareLine(kFlipCanvasVerticalToken, "flip_canvas_vertical");

} // namespace

bool proc_flip_horizontal(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kFlipHorizontal, Play<&do_flip_horizontal>, request, channel, header, text);
}
bool proc_flip_vertical(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kFlipVertical, Play<&do_flip_vertical>, request, channel, header, text);
}
bool proc_flip_canvas_horizontal(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kFlipCanvasHorizontal, Play<&CanvasHorizontal>, request, channel, header, text);
}
bool proc_flip_canvas_vertical(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleToken(kFlipCanvasVertical, Play<&CanvasVertical>, request, channel, header, text);
}

void attach_flip_script_handlers() {
    attach_script_handler("proc_flip_horizontal", proc_flip_horizontal);
    attach_script_handler("proc_flip_vertical", proc_flip_vertical);
    attach_script_handler("proc_flip_canvas_horizontal", proc_flip_canvas_horizontal);
    attach_script_handler("proc_flip_canvas_vertical", proc_flip_canvas_vertical);
}

} // namespace Zantiq::Orvella::CanvasEdit
