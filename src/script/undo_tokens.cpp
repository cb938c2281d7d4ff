// The "undo" and "redo" script lines, handed to the picture model's own faces
// of the two commands: they name the keyword, token and flags, check a line,
// give the line's text and perform the step.
#include "script/undo_tokens.h"

#include "picture/undo.h"
#include "picture/undo_neighbour.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"
#include "script/token_descriptor.h"
#include "script/vocabulary.h"
#include "script/script_state.h"

namespace Picture = Zantiq::Orvella::Picture;

namespace {

using undo_face = bool (*)(short, const char*, Picture::undo_script_io*);

bool undoRedoToken(undo_face face, script_handler self, short request, session_channel* channel,
                   token_header* header, char** text) {
    Picture::undo_script_io io;
    face(0, nullptr, &io);
    if (request == kRequestRegister) {
        register_keyword(io.keyword, self);
        register_token(short(io.token), self, short(io.token_flags));
        return true;
    }
    // The token carries nothing: the line holds the keyword alone.
    const auto line = Zantiq::Orvella::Script::BareLine(short(io.token), io.keyword);
    return Zantiq::Orvella::Script::HandleTokenWith(
        line, [&](const Zantiq::Orvella::Script::NoValues&, const playback_state*) { return face(3, nullptr, &io); },
        request, channel, header, text);
}

// The undo services whose recorder is the script session.
class ScriptUndoRecorder : public Picture::IUndoServices {
public:
    void rec_token(int token) override { ::rec_token(short(token)); }
};

} // namespace

void attach_undo_recorder() {
    script_library_state& state = script_state();
    ScriptUndoRecorder& recorder = state.services.held<ScriptUndoRecorder>();
    Picture::IUndoServices* before = register_service<Picture::IUndoServices>(state, recorder);
    if (before && before != &recorder) Registered<Picture::IUndoServices>::set(before);
}

bool proc_undo(short request, session_channel* channel, token_header* header, char** text, bool) {
    return undoRedoToken(&Picture::proc_undo, &proc_undo, request, channel, header, text);
}

bool proc_redo(short request, session_channel* channel, token_header* header, char** text, bool) {
    return undoRedoToken(&Picture::proc_redo, &proc_redo, request, channel, header, text);
}
