// The "undo" and "redo" script lines, handed to the picture model's own faces
// of the two commands: they name the keyword, token and flags, check a line,
// give the line's text and perform the step.
#include "script/undo_tokens.h"

#include "picture/undo.h"
#include "picture/undo_neighbour.h"
#include "script/script_out.h"
#include "script/script_parsers.h"
#include "script/session.h"

namespace {

using undo_face = bool (*)(short, const char*, undo_script_io*);

bool undoRedoToken(undo_face face, script_handler self, short request, session_channel* channel, char** text) {
    undo_script_io io;
    face(0, nullptr, &io);
    switch (request) {
    case kRequestRegister:
        register_keyword(io.keyword, self);
        register_token(short(io.token), self, short(io.token_flags));
        return true;
    case kRequestParse:
        // The token carries nothing: the line holds the keyword alone.
        if (!assure_eol(text) || !face(1, *text, &io)) return false;
        rec_token_direct(channel, short(io.token));
        return true;
    case kRequestWrite:
        if (!face(2, nullptr, &io)) return false;
        script_output(io.text.c_str());
        return true;
    case kRequestReplay:
        return face(3, nullptr, &io);
    default:
        return true;
    }
}

// The undo services whose recorder is the script session.
class ScriptUndoRecorder : public IUndoServices {
public:
    void rec_token(int token) override { ::rec_token(short(token)); }
};

} // namespace

void attach_undo_recorder() {
    static ScriptUndoRecorder recorder;
    IUndoServices* before = Neighbour<IUndoServices>::set(&recorder);
    if (before && before != &recorder) Neighbour<IUndoServices>::set(before);
}

bool proc_undo(short request, session_channel* channel, token_header*, char** text, bool) {
    return undoRedoToken(&proc_undo, &proc_undo, request, channel, text);
}

bool proc_redo(short request, session_channel* channel, token_header*, char** text, bool) {
    return undoRedoToken(&proc_redo, &proc_redo, request, channel, text);
}
