// Parsing, writing and replaying the four flip tokens.
#include "canvasedit/flip_scripts.h"

#include "canvasedit/flip_operations.h"
#include "brush/engine/chosen_brush.h"
#include "script/builtin_vocabulary.h"
#include "script/playback.h"
#include "script/token_descriptor.h"

namespace Zantiq::Orvella::CanvasEdit {

namespace {

// Connects the four flip tokens to the flip commands. Each handler passes its request to the
// shared token code with two things: a bare token descriptor and an instance of Play whose
// template argument is the command to run. The two canvas wrappers exist because those commands
// take a rotation flag first; they fix it to false, so a played line is a complete flip with its
// own undo entry and token, not half of a 180-degree turn. The handlers get no calls by name until
// attach_flip_script_handlers has run.
bool CanvasHorizontal(const BrushDef::BrushDefinition* brush) { return do_flip_canvas_horizontal(false, brush); }
bool CanvasVertical(const BrushDef::BrushDefinition* brush) { return do_flip_canvas_vertical(false, brush); }

// A flip that changes nothing (declined, no document) lets the playback go
// on; the flip records its own token. It runs with the brush the playback
// hands the line.
template <bool (*Flip)(const BrushDef::BrushDefinition*)> bool Play(const Script::NoValues&, const playback_state* state) {
    (void)Flip(state != nullptr && state->brush != nullptr ? &state->brush->definition() : nullptr);
    return true;
}

// The numbers come from the script rows in flip_operations.h (horizontal 46, vertical 45), but the
// keywords are spelled again here and must stay equal to those in the rows.
const Script::TokenDescriptor<Script::NoValues> kFlipHorizontal = Script::BareLine(kFlipHorizontalToken, "flip_horizontal"),
                                                kFlipVertical = Script::BareLine(kFlipVerticalToken, "flip_vertical"),
                                                kFlipCanvasHorizontal =
                                                    Script::BareLine(kFlipCanvasHorizontalToken, "flip_canvas_horizontal"),
                                                kFlipCanvasVertical =
                                                    Script::BareLine(kFlipCanvasVerticalToken, "flip_canvas_vertical");

} // namespace

bool proc_flip_horizontal(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleTokenWith(kFlipHorizontal, Play<&do_flip_horizontal>, request, channel, header, text);
}
bool proc_flip_vertical(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleTokenWith(kFlipVertical, Play<&do_flip_vertical>, request, channel, header, text);
}
bool proc_flip_canvas_horizontal(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleTokenWith(kFlipCanvasHorizontal, Play<&CanvasHorizontal>, request, channel, header, text);
}
bool proc_flip_canvas_vertical(short request, session_channel* channel, token_header* header, char** text, bool) {
    return Script::HandleTokenWith(kFlipCanvasVertical, Play<&CanvasVertical>, request, channel, header, text);
}

// Handlers are attached by string, so the compiler cannot notice a misspelling; each string equals
// the first field of its row in flip_operations.h.
void attach_flip_script_handlers() {
    attach_script_handler("proc_flip_horizontal", proc_flip_horizontal);
    attach_script_handler("proc_flip_vertical", proc_flip_vertical);
    attach_script_handler("proc_flip_canvas_horizontal", proc_flip_canvas_horizontal);
    attach_script_handler("proc_flip_canvas_vertical", proc_flip_canvas_vertical);
}

} // namespace Zantiq::Orvella::CanvasEdit
